// The address editor on the demo nomenclature: the drop-downs from GN_NOMEN, the address composed
// from its ten slots, complements, "Borrar", "Limpiar", accepting and cancelling.

#include "PickersFixture.h"
#include "module/data/PostgresDemo.h"

#include "module/controls/UDireccion.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

using namespace pickers_test;

template <class F> TTestUIDriver::TModalAnswer Acting(F body, int result) {
    return [body, result](TCustomForm& form) {
        body(static_cast<TFrmDireccion&>(form));
        return result;
    };
}

/// Picks the entry of a drop-down that starts with `text`, as the user does.
void Choose(TComboBox* combo, const QString& text) {
    const QStringList items = combo->ItemList();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(text)) {
            combo->Select(i);
            return;
        }
    ADD_FAILURE() << "no entry " << text.toStdString();
}

/// Types into a number box and leaves it.
void Type(TEdit* edit, const QString& text) {
    edit->SetText(text);
    ASSERT_TRUE(bool(edit->OnExit));
    edit->OnExit(edit);
}

class DireccionTest : public PickersTest {
protected:
    /// Shows the editor modally with `body` acting on it; the result of the dialog.
    int Run(const std::function<void(TFrmDireccion&)>& body, int result = mrNone) {
        editor = CreateForm<TFrmDireccion>(form, short(1), connection);
        driver.AnswerModal(Acting(body, result), QStringLiteral("TFrmDireccion"));
        return editor->ShowModal();
    }
    QString Box(TFrmDireccion& f) { return f.EdtDireccionCodificada->Text(); }

    TFrmDireccion* editor = nullptr;
};

class DireccionEnMotores : public data_test::OnBothEngines<DireccionTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, DireccionEnMotores, ::testing::Bool(), data_test::EngineName);

TEST_P(DireccionEnMotores, DropDownsComeFromTheNomenclature) {
    const auto streets = Rows(QStringLiteral("SELECT COD_NOME, NOM_NOME FROM GN_NOMEN WHERE NOM_ADIC = 'N'"));
    const auto complements = Rows(QStringLiteral("SELECT COD_NOME FROM GN_NOMEN WHERE NOM_ADIC = 'S'"));
    Run(
        [&](TFrmDireccion& f) {
            EXPECT_EQ(f.CmbIndica->Items()->Count(), streets.size());
            EXPECT_TRUE(f.CmbIndica->ItemList().contains(QStringLiteral("CL - CALLE")));
            EXPECT_EQ(f.CmbAdiComp->Items()->Count(), complements.size());
            EXPECT_TRUE(f.CmbAdiComp->ItemList().contains(QStringLiteral("AP - APARTAMENTO")));
            EXPECT_FALSE(f.CmbAdiComp->ItemList().contains(QStringLiteral("CL - CALLE")));
            EXPECT_EQ(f.CmbLetras1->Items()->Count(), 26);
            // Values are chosen from the lists only: typed keys are swallowed.
            for (TComboBox* combo : {f.CmbIndica, f.CmbLetras1, f.CmbBis, f.CmbLetras2, f.CmbUbica1,
                                     f.CmbLetras3, f.CmbUbica2, f.CmbAdiComp}) {
                QChar key('x');
                ASSERT_TRUE(bool(combo->OnKeyPress)) << combo->Name().toStdString();
                combo->OnKeyPress(combo, key);
                EXPECT_TRUE(key.isNull()) << combo->Name().toStdString();
            }
        },
        mrCancel);
}

TEST_P(DireccionEnMotores, AddressComposedFromItsSlotsComplementsAndAccept) {
    EXPECT_EQ(Run([&](TFrmDireccion& f) {
                  Choose(f.CmbIndica, QStringLiteral("CL -"));
                  EXPECT_EQ(Box(f), QStringLiteral("CL"));
                  Type(f.EdtNum1, QStringLiteral("45"));
                  Choose(f.CmbLetras1, QStringLiteral("A"));
                  Type(f.EdtNum2, QStringLiteral("23"));
                  Type(f.EdtNum3, QStringLiteral("15"));
                  Choose(f.CmbUbica2, QStringLiteral("SUR"));
                  EXPECT_EQ(Box(f), QStringLiteral("CL 45 A 23 15 SUR"));
                  Choose(f.CmbBis, QStringLiteral("Bis"));
                  Choose(f.CmbUbica1, QStringLiteral("ESTE"));
                  Choose(f.CmbLetras2, QStringLiteral("C"));
                  Choose(f.CmbLetras3, QStringLiteral("B"));
                  EXPECT_EQ(Box(f), QStringLiteral("CL 45 A Bis C ESTE 23 B 15 SUR"));

                  // Complements go after the main part; the slots do not change.
                  Choose(f.CmbAdiComp, QStringLiteral("IN -"));
                  f.EdtAdiComp->SetText(QStringLiteral("2"));
                  f.BtnAdicionar->Click();
                  Choose(f.CmbAdiComp, QStringLiteral("AP -"));
                  f.EdtAdiComp->SetText(QStringLiteral("505"));
                  f.BtnAdicionar->Click();
                  EXPECT_EQ(Box(f), QStringLiteral("CL 45 A Bis C ESTE 23 B 15 SUR IN 2 AP 505"));
                  EXPECT_EQ(f.Direccion()[9], QStringLiteral("SUR"));
                  f.BtnAceptar->Click();
                  EXPECT_EQ(f.gStDireccion, QStringLiteral("CL 45 A Bis C ESTE 23 B 15 SUR IN 2 AP 505"));
              }),
              mrOk);
    EXPECT_EQ(editor->gStDireccion, QStringLiteral("CL 45 A Bis C ESTE 23 B 15 SUR IN 2 AP 505"));
}

TEST_F(DireccionTest, RecompositionBorrarAndLimpiar) {
    Run(
        [&](TFrmDireccion& f) {
            Choose(f.CmbIndica, QStringLiteral("KR -"));
            Type(f.EdtNum1, QStringLiteral("7"));
            Type(f.EdtNum2, QStringLiteral("32"));
            Choose(f.CmbAdiComp, QStringLiteral("OF -"));
            f.EdtAdiComp->SetText(QStringLiteral("301"));
            f.BtnAdicionar->Click();
            EXPECT_EQ(Box(f), QStringLiteral("KR 7 32 OF 301"));
            // Changing a part composes the main address again and drops the complement.
            Type(f.EdtNum1, QStringLiteral("9"));
            EXPECT_EQ(Box(f), QStringLiteral("KR 9 32"));
            // An emptied box leaves its slot out.
            Type(f.EdtNum1, QString());
            EXPECT_EQ(Box(f), QStringLiteral("KR 32"));

            f.btnBorrar->Click();
            EXPECT_EQ(Box(f), QStringLiteral("KR"));
            f.btnBorrar->Click(); // one word: the box empties
            EXPECT_EQ(Box(f), QString());
            f.btnBorrar->Click();
            EXPECT_EQ(Box(f), QString());

            Type(f.EdtNum1, QStringLiteral("9"));
            Choose(f.CmbAdiComp, QStringLiteral("OF -"));
            f.EdtAdiComp->SetText(QStringLiteral("301"));
            f.btnLimpiar->Click();
            EXPECT_EQ(Box(f), QString());
            for (const QString& slot : f.Direccion())
                EXPECT_TRUE(slot.isEmpty());
            EXPECT_EQ(f.CmbAdiComp->ItemIndex(), -1);
            EXPECT_EQ(f.EdtAdiComp->Text(), QString());
            // The other controls keep showing their values.
            EXPECT_EQ(f.CmbIndica->Text(), QStringLiteral("KR - CARRERA"));
            EXPECT_EQ(f.EdtNum1->Text(), QStringLiteral("9"));
            EXPECT_EQ(f.EdtNum2->Text(), QStringLiteral("32"));

            // A detail without a type, as the first thing added, has no blank in front.
            f.EdtAdiComp->SetText(QStringLiteral("LOCAL 3"));
            f.BtnAdicionar->Click();
            EXPECT_EQ(Box(f), QStringLiteral("LOCAL 3"));
            // After other text it is a word of its own.
            f.EdtAdiComp->SetText(QStringLiteral("SOTANO"));
            f.BtnAdicionar->Click();
            EXPECT_EQ(Box(f), QStringLiteral("LOCAL 3 SOTANO"));
            // A type alone is added with its code only.
            Choose(f.CmbAdiComp, QStringLiteral("PI -"));
            f.EdtAdiComp->SetText(QString());
            f.BtnAdicionar->Click();
            EXPECT_EQ(Box(f), QStringLiteral("LOCAL 3 SOTANO PI"));
        },
        mrCancel);
    // Cancelled: nothing accepted.
    EXPECT_EQ(editor->gStDireccion, QString());
}

// Each empty box says what it takes without a letter cut off: its placeholder fits in the box's
// text area; the hover hint names it in full.
TEST_F(DireccionTest, EveryEmptyBoxShowsItsWholePlaceholder) {
    Run(
        [&](TFrmDireccion& f) {
            QStringList cut;
            for (QComboBox* combo : f.Widget()->findChildren<QComboBox*>()) {
                if (combo->placeholderText().isEmpty()) continue;
                QStyleOptionComboBox option;
                option.initFrom(combo);
                option.editable = combo->isEditable();
                const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                   QStyle::SC_ComboBoxEditField, combo);
                if (combo->fontMetrics().horizontalAdvance(combo->placeholderText()) > field.width())
                    cut << combo->placeholderText();
            }
            for (QLineEdit* edit : f.Widget()->findChildren<QLineEdit*>()) {
                if (edit->placeholderText().isEmpty()) continue;
                const QRect field =
                    edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
                if (edit->fontMetrics().horizontalAdvance(edit->placeholderText()) > field.width())
                    cut << edit->placeholderText();
            }
            EXPECT_EQ(cut.join(QStringLiteral("; ")).toStdString(), "");
            EXPECT_EQ(f.CmbUbica1->Hint(), QStringLiteral("Cuadrante"));
            EXPECT_EQ(f.EdtNum3->Hint(), QStringLiteral("Nº placa"));
        },
        mrCancel);
}

TEST_F(DireccionTest, RenderedForLooking) {
    Run(
        [&](TFrmDireccion& f) {
            Choose(f.CmbIndica, QStringLiteral("CL -"));
            Type(f.EdtNum1, QStringLiteral("45"));
            Choose(f.CmbLetras1, QStringLiteral("A"));
            Type(f.EdtNum2, QStringLiteral("23"));
            Type(f.EdtNum3, QStringLiteral("15"));
            Choose(f.CmbUbica2, QStringLiteral("SUR"));
            Choose(f.CmbAdiComp, QStringLiteral("AP -"));
            f.EdtAdiComp->SetText(QStringLiteral("505"));
            f.BtnAdicionar->Click();
            SaveScreen(f.Widget(), QStringLiteral("direccion"));
        },
        mrCancel);
}

} // namespace
