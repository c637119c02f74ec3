// Code lists and the data-aware code combo: the priority combo of the notes form ("Alta",
// "Media", "Baja" with the codes "0", "1", "2") shows, writes and edits as the suite expects.

#include "module/controls/Zdbcmcod.h"
#include "module/controls/ZsCmCod.h"
#include "module/controls/ZsLsCod.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/DbCtrlsTestUtil.h"
#include "platform/rtl/Variants.h"

#include <QComboBox>
#include <QLineEdit>

TEST(CodeLists, CodigosAreCopiedAndKeptBesideItems) {
    TZsCmbCodigo combo;
    TZsListCodigo list;
    TStringList codes(QStringList{QStringLiteral("=")});
    codes.Add(QStringLiteral("<>"));
    combo.SetCodigos(&codes);
    list.SetCodigos(&codes);
    codes.Add(QStringLiteral("LIKE")); // the caller's list stays the caller's
    EXPECT_EQ(combo.Codigos()->Count(), 2);
    EXPECT_EQ(list.Codigos()->Count(), 2);
    EXPECT_EQ(combo.GetPropValue(QStringLiteral("Codigos")).toStringList(),
              (QStringList{QStringLiteral("="), QStringLiteral("<>")}));

    // The control never realigns the lists: a missing code is the string list's index error.
    combo.Items()->Assign(
        QStringList{QStringLiteral("Igual"), QStringLiteral("Diferente"), QStringLiteral("Parecido")});
    combo.SetItemIndex(2);
    EXPECT_THROW(combo.Codigos()->Strings(combo.ItemIndex()), EStringListError);
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Codigos()->Strings(combo.ItemIndex()), QStringLiteral("<>"));
}

class PriorityComboTest : public DbCtrlsTest {
protected:
    void SetUp() override {
        DbCtrlsTest::SetUp();
        combo = new TDBCmbCodigoBox(form.get());
        combo->SetParent(form.get());
        combo->SetItemList({QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")});
        combo->SetCodigosList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
        combo->SetDataSource(dts);
        combo->SetDataField(QStringLiteral("TIPO"));
    }
    void SetTipo(const QVariant& value) {
        cds->Edit();
        cds->FieldByName(QStringLiteral("TIPO"))->SetValue(value);
        cds->Post();
    }
    QString Tipo() const { return cds->FieldByName(QStringLiteral("TIPO"))->AsString(); }

    TDBCmbCodigoBox* combo = nullptr;
};

TEST_F(PriorityComboTest, FieldValueSelectsTheEntryOfItsCode) {
    struct Case {
        QVariant value;
        int index;
    };
    for (const Case& c : {Case{QStringLiteral("1"), 1}, Case{QStringLiteral("2"), 2}, Case{Null(), -1},
                          Case{QStringLiteral("0"), 0}, Case{QStringLiteral("7"), -1}}) {
        SetTipo(c.value);
        EXPECT_EQ(combo->ItemIndex(), c.index) << c.value.toString().toStdString();
    }
    // A value that is no code leaves the field as it is until the user chooses.
    cds->Edit();
    cds->Post();
    EXPECT_EQ(Tipo(), QStringLiteral("7"));
    // Codes compare without regard to case; assigning the codes shows the field again.
    combo->SetCodigosList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("7")});
    EXPECT_EQ(combo->ItemIndex(), 2);
    SetTipo(QStringLiteral("B"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Media"));
}

TEST_F(PriorityComboTest, ChoosingWritesTheCodeOnPost) {
    SetTipo(QStringLiteral("1"));
    EXPECT_EQ(combo->Text(), QStringLiteral("Media"));
    int changes = 0;
    combo->OnChange = [&](TComponent*) { ++changes; };
    combo->Select(2); // "Baja"
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(changes, 1);
    cds->Post();
    EXPECT_EQ(Tipo(), QStringLiteral("2"));

    // Without edit mode the choice is swallowed.
    dts->SetAutoEdit(false);
    combo->Select(0);
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(Tipo(), QStringLiteral("2"));
}

TEST_F(PriorityComboTest, TypedTextIsNeverWritten) {
    SetTipo(QStringLiteral("0"));
    QLineEdit* edit = combo->ComboBox()->lineEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly()); // not editing yet
    edit->selectAll();
    TypeInto(edit, QStringLiteral("Urgente"));
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("Urgente"));
    cds->Post();
    EXPECT_EQ(Tipo(), QString()); // no entry selected: the code written is empty

    // Typing an entry's caption selects it; its code is written, never the caption.
    edit->selectAll();
    TypeInto(edit, QStringLiteral("Baja"));
    cds->Post();
    EXPECT_EQ(Tipo(), QStringLiteral("2"));

    // Escape shows the field's entry again and drops the typing.
    edit->selectAll();
    TypeInto(edit, QStringLiteral("Al"));
    PressKey(edit, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(combo->ItemIndex(), 2);
    cds->Post();
    EXPECT_EQ(Tipo(), QStringLiteral("2"));
}

TEST_F(PriorityComboTest, SimpleStyleRefusedWithAFixedDataSource) {
    combo->SetStyle(csSimple);
    EXPECT_EQ(combo->Style(), csSimple);
    combo->SetDataSourceFixed(true);
    try {
        combo->SetStyle(csSimple);
        FAIL() << "csSimple accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Valor no asignado"));
    }
    combo->SetStyle(csDropDownList);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->DataLink()->Control(), combo);
}

TEST_F(PriorityComboTest, FreedDataSourceUnbindsTheControl) {
    SetTipo(QStringLiteral("1"));
    delete dts;
    dts = nullptr;
    EXPECT_EQ(combo->DataSource(), nullptr);
    EXPECT_EQ(combo->Field(), nullptr);
    // Unbound, the control selects no entry and writes nothing.
    combo->SetCodigosList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(Tipo(), QStringLiteral("1"));
}

TEST_F(PriorityComboTest, ItemsAssignedShowTheFieldAgain) {
    SetTipo(QStringLiteral("2"));
    // Filling the entries one by one, codes still missing, reads no code.
    combo->Items()->Add(QStringLiteral("Crítica"));
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->SetItemList(
        {QStringLiteral("Crítica"), QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")});
    EXPECT_EQ(combo->ItemIndex(), 2); // the same index: the codes did not move
    combo->SetCodigosList(
        {QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->Text(), QStringLiteral("Baja"));
}

TEST_F(PriorityComboTest, OpeningTheListAsksForEditMode) {
    SetTipo(QStringLiteral("1"));
    form->Show();
    combo->SetDroppedDown(true);
    EXPECT_EQ(cds->State(), dsEdit);
    combo->SetDroppedDown(false);
    cds->Cancel();

    // Refused: the list closes showing the field's entry.
    dts->SetAutoEdit(false);
    combo->SetDroppedDown(true);
    EXPECT_EQ(cds->State(), dsBrowse);
    combo->ComboBox()->setCurrentIndex(0); // the list's highlight moved, nothing chosen
    combo->SetDroppedDown(false);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(Tipo(), QStringLiteral("1"));
}
