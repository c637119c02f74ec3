// The date button and its calendar window, answered through the test UI driver: the chosen
// date goes to Fecha and, as the data source allows, to the field; a cancel gives "Unknown".

#include "module/controls/UDateInfo.h"
#include "module/controls/ZsFecha.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/DbCtrlsTestUtil.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TMonthCalendar.h"
#include "platform/ui/TSpeedButton.h"

class DateButtonTest : public DbCtrlsTest {
protected:
    void SetUp() override {
        DbCtrlsTest::SetUp();
        savedFormat = FormatSettings.ShortDateFormat;
        FormatSettings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        cds->Close();
        cds->FieldDefs().Clear();
        cds->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        cds->FieldDefs().Add(QStringLiteral("FEC_ALER"), TFieldType::ftString, 10);
        cds->CreateDataSet();
        cds->AppendRecord({1, QStringLiteral("05/03/2024")});
        cds->MergeChangeLog();
        button = new TZsFecha(form.get());
        button->SetParent(form.get());
        button->OnClick = [this](TComponent*) { clicked << button->Fecha(); };
    }
    void TearDown() override {
        FormatSettings.ShortDateFormat = savedFormat;
        DbCtrlsTest::TearDown();
    }
    /// The user picks `date` in the calendar and accepts (by a double click on the day).
    void PickDate(const QDate& date, QDate* shown = nullptr) {
        driver.AnswerModal(
            [date, shown](TCustomForm& f) {
                auto& window = static_cast<TTesmarDate&>(f);
                if (shown) *shown = window.MnthClndrTesmar->Date();
                window.MnthClndrTesmar->SetDate(date);
                window.MnthClndrTesmar->DblClick();
                return mrNone;
            },
            QStringLiteral("TTesmarDate"));
    }
    void CancelCalendar() {
        driver.AnswerModal(
            [](TCustomForm& f) {
                static_cast<TTesmarDate&>(f).SpeedButton1->Click();
                return mrNone;
            },
            QStringLiteral("TTesmarDate"));
    }
    QString Fec() const { return cds->FieldByName(QStringLiteral("FEC_ALER"))->AsString(); }

    QString savedFormat;
    TZsFecha* button = nullptr;
    QStringList clicked;
};

TEST_F(DateButtonTest, LooksAsTheSuiteWants) {
    EXPECT_EQ(button->Width(), 28);
    EXPECT_EQ(button->Height(), 28);
    EXPECT_TRUE(button->Flat());
    EXPECT_EQ(button->NumGlyphs(), 2);
    EXPECT_EQ(button->Glyph()->Width(), 50);
    EXPECT_EQ(button->Glyph()->Height(), 25);

    TTesmarDate window;
    EXPECT_EQ(window.Caption(), QStringLiteral("Tesmar Calendario"));
    EXPECT_EQ(window.BorderStyle(), bsNone);
    EXPECT_EQ(window.ClientWidth(), 220);
    EXPECT_EQ(window.ClientHeight(), 228);
    EXPECT_EQ(window.BtnAceptar->Caption(), QStringLiteral("&Aceptar"));
    EXPECT_TRUE(window.BtnAceptar->Default());
    EXPECT_EQ(window.SpeedButton1->Caption(), QStringLiteral("X"));
    EXPECT_EQ(window.MnthClndrTesmar->BoundsRect(), QRect(8, 31, 204, 158));
}

TEST_F(DateButtonTest, WithoutDataSourceOnlyFechaChanges) {
    QDate shown;
    PickDate(QDate(2025, 12, 24), &shown);
    button->Click();
    EXPECT_EQ(shown, QDate::currentDate()); // a blank Fecha opens on today
    EXPECT_EQ(button->Fecha(), QStringLiteral("24/12/2025"));
    EXPECT_EQ(clicked, QStringList{QStringLiteral("24/12/2025")});

    // The next click opens on the date chosen last.
    PickDate(QDate(2026, 1, 2), &shown);
    button->Click();
    EXPECT_EQ(shown, QDate(2025, 12, 24));
    EXPECT_EQ(button->Fecha(), QStringLiteral("02/01/2026"));
}

TEST_F(DateButtonTest, CancelGivesUnknownLeavesTheFieldAndStillClicks) {
    button->SetDataSource(dts);
    button->SetDatField(QStringLiteral("FEC_ALER"));
    QDate shown;
    driver.AnswerModal(
        [&shown](TCustomForm& f) {
            shown = static_cast<TTesmarDate&>(f).MnthClndrTesmar->Date();
            return mrCancel; // closed some other way than by accepting
        },
        QStringLiteral("TTesmarDate"));
    button->Click();
    EXPECT_EQ(shown, QDate(2024, 3, 5)); // opened on the field's date
    EXPECT_EQ(button->Fecha(), QStringLiteral("Unknown"));
    EXPECT_EQ(Fec(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("Unknown")});

    // The "X" button cancels too; a field text "Unknown" opens the calendar on today.
    cds->Edit();
    cds->FieldByName(QStringLiteral("FEC_ALER"))->SetAsString(QStringLiteral("Unknown"));
    cds->Post();
    CancelCalendar();
    button->Click();
    EXPECT_EQ(button->Fecha(), QStringLiteral("Unknown"));
    EXPECT_EQ(Fec(), QStringLiteral("Unknown"));
}

TEST_F(DateButtonTest, FieldIsWrittenAsTheDataSourceAllows) {
    button->SetDataSource(dts);
    button->SetDatField(QStringLiteral("FEC_ALER"));
    // AutoEdit on: browsing, the dataset goes into edit mode and takes the date.
    PickDate(QDate(2024, 4, 9));
    button->Click();
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(Fec(), QStringLiteral("09/04/2024"));
    cds->Post();

    // AutoEdit off: browsing or editing, only Fecha changes; inserting, the field takes it.
    dts->SetAutoEdit(false);
    struct Case {
        TDataSetState state;
        QString field;
    };
    for (const Case& c :
         {Case{dsBrowse, QStringLiteral("09/04/2024")}, Case{dsEdit, QStringLiteral("09/04/2024")},
          Case{dsInsert, QStringLiteral("11/11/2024")}}) {
        if (c.state == dsEdit) cds->Edit();
        if (c.state == dsInsert) cds->Append();
        PickDate(QDate(2024, 11, 11));
        button->Click();
        EXPECT_EQ(button->Fecha(), QStringLiteral("11/11/2024"));
        EXPECT_EQ(cds->State(), c.state);
        EXPECT_EQ(Fec(), c.field) << int(c.state);
        cds->Cancel();
    }
}

TEST_F(DateButtonTest, BlankShortDateFormatBecomesDayMonthYear) {
    FormatSettings.ShortDateFormat = QStringLiteral("  ");
    PickDate(QDate(2024, 2, 29));
    button->Click();
    EXPECT_EQ(FormatSettings.ShortDateFormat, QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(button->Fecha(), QStringLiteral("29/02/2024"));

    // A Fecha that is not a date opens the calendar on today.
    button->SetFecha(QStringLiteral("mañana"));
    QDate shown;
    PickDate(QDate(2024, 3, 1), &shown);
    button->Click();
    EXPECT_EQ(shown, QDate::currentDate());
}

TEST_F(DateButtonTest, GetDateCutsTheAnswerToTheCapacity) {
    TTesmarDate window;
    driver.AnswerModal(mrCancel, QStringLiteral("TTesmarDate"));
    QString date = QStringLiteral("01/01/2020");
    window.GetDate(date, 3);
    EXPECT_EQ(date, QStringLiteral("Unk"));
}
