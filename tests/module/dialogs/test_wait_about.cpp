// The wait form's elapsed time and the about box's texts.

#include "ScreenShots.h"
#include "module/dialogs/UGnAcerc.h"
#include "module/dialogs/UGnEspera.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/QtPrinters.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TTimer.h"
#include "platform/ui/UITestFixture.h"

#include <QRegularExpression>

using namespace dialogs_test;

namespace {

// Checks the wait form and the about box through the captions they show. The wait form's start
// time is moved back by hand and its timer ticked directly, so no test has to sleep, while the
// conversion to text is checked separately with plain numbers. The about box is filled first, then
// shown modally; its captions are copied while it is open, its own button closes it, and the
// caller frees it after further checks.
class WaitFormTest : public UITest {};

TEST_F(WaitFormTest, OneTickAfterASecondShowsOneSecond) {
    EnsureGuiApplication();
    auto* form = CreateForm<TFrmEspera>();
    // The timer must stay off until Show, which starts it and records the start time.
    EXPECT_FALSE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 1000);
    form->Label1->SetCaption(QStringLiteral("Exportando a Access, espere un momento por favor."));
    const QDateTime before = Now();
    form->Show();
    EXPECT_TRUE(form->Timer1->Enabled());
    // The start time is only known to lie between the moment before Show and now, so it is checked
    // from both sides.
    EXPECT_GE(form->gDtHorInic, before);
    EXPECT_LE(form->gDtHorInic, Now());
    EXPECT_EQ(form->LblTimeEllapsed->Caption(), QString());

    // As if the timer's interval had passed once since the form appeared.
    form->gDtHorInic = Now().addMSecs(-1000);
    // Tick runs the handler at once. Any delay since the line above only adds to the 1000 ms, so
    // the text holds unless nearly another second passes.
    form->Timer1->Tick();
    EXPECT_EQ(form->LblTimeEllapsed->Caption(), QStringLiteral("0h:00m:01s"));
    SaveScreen(form->Widget(), QStringLiteral("dialogs_espera"));
    form->Free();
}

// Part seconds are dropped, not rounded: 59999 ms gives 59 s. 3723000 ms is 3600 + 120 + 3
// seconds, hence 1h:02m:03s. Hours do not wrap into days, so 25 stays 25, and a negative time
// shows as zero.
TEST(WaitFormElapsed, HoursMinutesAndSeconds) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {
        {0, "0h:00m:00s"},     {999, "0h:00m:00s"},     {59999, "0h:00m:59s"},
        {60000, "0h:01m:00s"}, {3723000, "1h:02m:03s"}, {(25 * 3600 + 59 * 60 + 9) * 1000LL, "25h:59m:09s"},
        {-5000, "0h:00m:00s"}, // a clock set back while waiting
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFrmEspera::ElapsedText(c.ms), QString::fromLatin1(c.text)) << c.ms;
}

class AboutBoxTest : public UITest {
protected:
    /// Shows the box with these arguments and returns it as it was while shown (still alive).
    TFrmGnAcerc* Show(const QString& application, const QString& file) {
        auto* box = CreateForm<TFrmGnAcerc>();
        // The server's version and date come first and the client's second; swapping the pairs
        // would still compile, and only the version test would notice.
        box->PGn_Acercade(application, file, QStringLiteral("14.0.3.1"), QStringLiteral("02/11/2026"),
                          QStringLiteral("14.0.2.7"), QStringLiteral("28/10/2026"));
        driver.AnswerModal(
            [&](TCustomForm& form) {
                shown = QStringList{box->LblCaption->Caption(), box->lblArchivo->Caption()};
                if (screen) SaveScreen(form.Widget(), QStringLiteral("dialogs_acerca"));
                // The click itself has to close the box. The answer returns mrNone so that the
                // mrOk expected from ShowModal can only come from the button.
                static_cast<TFrmGnAcerc&>(form).OKButton->Click();
                return mrNone;
            },
            QStringLiteral("TFrmGnAcerc"));
        EXPECT_EQ(box->ShowModal(), mrOk);
        return box;
    }
    // Title and file captions, in that order, as read while the box was open.
    QStringList shown;
    // Set before Show by the one test that saves the screen.
    bool screen = false;
};

TEST_F(AboutBoxTest, TitleIsTheTextAfterTheLastDash) {
    // With several dashes only the last one counts, and the spaces around the rest are trimmed.
    // Text without a dash is kept whole, and a dash at the very end leaves an empty title.
    const struct {
        const char* application;
        const char* title;
    } cases[] = {
        {"Tesmar - Ubicación Física", "Ubicación Física"},
        {"Ubicación Física", "Ubicación Física"},
        {"Salud Ocupacional - Tesmar -  Ubicación Física  ", "Ubicación Física"},
        {"Sin título -", ""},
    };
    for (const auto& c : cases) {
        TFrmGnAcerc* box =
            Show(QString::fromUtf8(c.application), QStringLiteral("/opt/tesmar/libCPelmar.so"));
        EXPECT_EQ(shown,
                  QStringList({QString::fromUtf8(c.title), QStringLiteral("/opt/tesmar/libCPelmar.so")}))
            << c.application;
        box->Free();
    }
}

TEST_F(AboutBoxTest, WithoutAFileNameShowsTheProgramInLowerCase) {
    TFrmGnAcerc* box = Show(QStringLiteral("Tesmar - Ubicación Física"), QString());
    EXPECT_EQ(shown.value(1), Application->ExeName().toLower());
    // Guards the comparison above, which two empty strings would also satisfy.
    EXPECT_FALSE(shown.value(1).isEmpty());
    box->Free();
}

TEST_F(AboutBoxTest, VersionsDatesMemoryAndDisk) {
    screen = true;
    TFrmGnAcerc* box =
        Show(QStringLiteral("Tesmar - Ubicación Física"), QStringLiteral("/opt/tesmar/libCPelmar.so"));
    EXPECT_EQ(box->nVersionCliente->Caption(), QStringLiteral("14.0.2.7"));
    EXPECT_EQ(box->nVersionServidor->Caption(), QStringLiteral("14.0.3.1"));
    EXPECT_EQ(box->LblFechaCliente->Caption(), QStringLiteral("28/10/2026"));
    EXPECT_EQ(box->LblFechaServidor->Caption(), QStringLiteral("02/11/2026"));

    // Grouped in thousands with the format's separator ('.'), as the machine reports them.
    const QRegularExpression kb(QStringLiteral("^[1-9]\\d{0,2}(\\.\\d{3})* KB$"));
    // The first group may not start with 0, so a total of zero fails, while a text such as
    // 8.123.456 KB passes.
    EXPECT_TRUE(kb.match(box->LblMemoriaTotal->Caption()).hasMatch())
        << box->LblMemoriaTotal->Caption().toStdString();
    const QRegularExpressionMatch load =
        QRegularExpression(QStringLiteral("^(\\d+) %$")).match(box->LblMemoriaUsada->Caption());
    // Stops here on a mismatch, because the captured number below would then be meaningless.
    ASSERT_TRUE(load.hasMatch()) << box->LblMemoriaUsada->Caption().toStdString();
    EXPECT_LE(load.captured(1).toInt(), 100);
    // Unlike the memory pattern, this one accepts a leading 0, so a full disk still passes.
    const QRegularExpression mb(QStringLiteral("^\\d{1,3}(\\.\\d{3})* MB libres$"));
    EXPECT_TRUE(mb.match(box->lblLibre->Caption()).hasMatch()) << box->lblLibre->Caption().toStdString();
    EXPECT_TRUE(box->LblCprght->Caption().contains(QString::number(QDate::currentDate().year())));
    box->Free();
}

} // namespace
