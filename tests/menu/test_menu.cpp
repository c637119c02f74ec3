// The host menu against the embedded demo database in a temporary suite root: log-in, the program
// list, and running the location module inside the menu's window.

#include "menu/TLoginDialog.h"
#include "menu/TMenuSession.h"
#include "menu/TMenuWindow.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/WideStrings.h"
#include "platform/remote/TTransport.h"
#include "platform/ui/NetworkWait.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Each test drives the menu's own classes in order: a TLoginDialog fills a TMenuSession, and a
// TMenuWindow is then built on the logged-in session. The fixture gives every test a fresh
// temporary suite root through TESMAR_ROOT, so the variable has to be set before a session or
// dialog is created. A first attempt with a wrong password leaves the initial password file in
// that root, and LogIn reads it and keeps the password for later users in the same test. The
// application object must exist before any widget and is shared by the whole process.
void EnsureApplication() {
    // QApplication keeps references to argc and argv for its whole life, so they are static and
    // not locals that end with this call.
    static int argc = 1;
    static char name[] = "test_menu";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Resolves the running executable through /proc, so the screenshot folder doesn't depend on the
// working directory.
QString ProgramsFolder() {
    return QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs without
        // a usable root.
        ASSERT_TRUE(root.isValid());
        qputenv("TESMAR_ROOT", root.path().toLocal8Bit());
    }
    // Runs before the root member is destroyed, so the variable never outlives the directory it
    // names.
    void TearDown() override { qunsetenv("TESMAR_ROOT"); }

    /// Logs in through the dialog; the first dialog creates the demo database.
    void LogIn(TMenuSession& session, const QString& user) {
        TLoginDialog dialog(session, QString());
        if (password.isEmpty()) password = InitialPassword();
        dialog.UserEdit()->setText(user);
        dialog.PasswordEdit()->setText(password);
        ASSERT_TRUE(dialog.TryLogIn()) << dialog.ErrorLabel()->text().toStdString();
    }

    // Empty when the file can't be opened, which LogIn treats as a password not yet known.
    // Trimming drops the line end around the stored text.
    static QString InitialPassword() {
        QFile file(TMenuSession::EmbeddedPasswordFile());
        if (!file.open(QIODevice::ReadOnly)) return QString();
        return QString::fromUtf8(file.readAll()).trimmed();
    }

    QTemporaryDir root;
    QString password;
};

TEST_F(MenuTest, FirstStartOfTheDemoTellsWhereTheInitialPasswordIs) {
    const QString file = TMenuSession::EmbeddedPasswordFile();
    EXPECT_TRUE(file.startsWith(root.path()));
    ASSERT_FALSE(QFile::exists(file));
    TMenuSession session;
    TLoginDialog dialog(session, QString());
    // The password is there to read while the dialog waits for it.
    EXPECT_FALSE(InitialPassword().isEmpty());
    EXPECT_TRUE(dialog.InfoLabel()->text().contains(file));
    EXPECT_TRUE(dialog.InfoLabel()->text().contains(QStringLiteral("Se acaba de crear")));

    dialog.UserEdit()->setText(QStringLiteral("admin"));
    dialog.PasswordEdit()->setText(QStringLiteral("adivinanza"));
    EXPECT_FALSE(dialog.TryLogIn());
    EXPECT_FALSE(dialog.ErrorLabel()->isHidden());
    EXPECT_TRUE(dialog.ErrorLabel()->text().contains(QStringLiteral("base de demostración")));
    EXPECT_FALSE(session.LoggedIn());
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    const QString screens = ProgramsFolder() + QStringLiteral("/../screens");
    QDir().mkpath(screens);
    EXPECT_TRUE(dialog.grab().save(screens + QStringLiteral("/menu-login.png")));

    dialog.PasswordEdit()->setText(InitialPassword());
    ASSERT_TRUE(dialog.TryLogIn()) << dialog.ErrorLabel()->text().toStdString();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(session.SessionId().isEmpty());
    EXPECT_EQ(session.User(), QStringLiteral("ADMIN"));
}

TEST_F(MenuTest, AProposedUserLeavesTheKeysForThePassword) {
    TMenuSession session;
    TLoginDialog dialog(session, QString());
    dialog.SetUser(QStringLiteral("ADMIN"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secreto"));
    EXPECT_EQ(dialog.UserEdit()->text(), QStringLiteral("ADMIN"));
    EXPECT_EQ(dialog.PasswordEdit()->text(), QStringLiteral("secreto"));
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
}

TEST_F(MenuTest, StandardButtonsSpeakSpanish) {
    ASSERT_TRUE(LoadSpanishQtTranslations());
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), QStringLiteral("Sí"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
    // Loading again installs nothing twice.
    EXPECT_TRUE(LoadSpanishQtTranslations());
}

TEST_F(MenuTest, AServerThatDoesNotAnswerIsReportedInTheDialog) {
    // A port that was free a moment ago: nothing listens there.
    quint16 port = 0;
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, and
        // only the number is kept.
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    TMenuSession session;
    TLoginDialog dialog(session, QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_TRUE(dialog.InfoLabel()->isHidden());
    dialog.UserEdit()->setText(QStringLiteral("ADMIN"));
    dialog.PasswordEdit()->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.TryLogIn());
    EXPECT_FALSE(dialog.ErrorLabel()->text().isEmpty());
    EXPECT_FALSE(session.LoggedIn());
}

TEST_F(MenuTest, AServerThatAcceptsButNeverAnswersCanBeCancelledFromTheWaitForm) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    SetNetworkWaitHook({&NetworkWaiting, &NetworkWaitDone});
    TMenuSession session;
    TLoginDialog dialog(session, QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    dialog.show();
    dialog.UserEdit()->setText(QStringLiteral("ADMIN"));
    dialog.PasswordEdit()->setText(QStringLiteral("x"));

    // While the log-in waits, the wait form comes up; the user presses its Cancel.
    QString waitText;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QStringLiteral("FrmEsperaRed") || !w->isVisible()) continue;
            for (QLabel* label : w->findChildren<QLabel*>())
                waitText += label->text() + u'\n';
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BtnCancelar")), Qt::LeftButton);
            look.stop();
        }
    });
    look.start(50);
    QTest::mouseClick(dialog.LogInButton(), Qt::LeftButton);
    SetNetworkWaitHook({});

    EXPECT_TRUE(waitText.contains(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()))) << waitText.toStdString();
    EXPECT_TRUE(waitText.contains(QStringLiteral("0h:00m:0"))) << waitText.toStdString();
    // The log-in dialog stays, says what happened, and keeps what was typed.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.ErrorLabel()->text().contains(QStringLiteral("Se canceló"))) << dialog.ErrorLabel()->text().toStdString();
    EXPECT_EQ(dialog.UserEdit()->text(), QStringLiteral("ADMIN"));
    EXPECT_FALSE(session.LoggedIn());
}

TEST_F(MenuTest, EachUserSeesTheProgramsTheyHaveRightsInWithTheirCompanyString) {
    struct Case {
        const char* User;
        QStringList Programs;
        const char* CompanyString; // for ZPelmar
    };
    // SINEMPR has the program but an empty company string. INVITADO has no programs, so its null
    // string isn't reached while FindProgram returns null.
    const Case cases[] = {
        // Listed by program name.
        {"ADMIN", {"ZGnCcost", "ZBiEmple", "ZPelmar", "ZNmUbifi"}, "1CSSSSSSSSS"},
        {"DIGITA", {"ZPelmar"}, "1DNNNNNSNSN"},
        {"QUITO", {"ZPelmar"}, "2CSSSSSNNNN"},
        {"AUDITOR", {"ZPelmar"}, "1ANNNSSNNNN"},
        {"SINEMPR", {"ZPelmar"}, ""},
        {"INVITADO", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.User);
        TMenuSession session;
        LogIn(session, QString::fromLatin1(c.User));
        QStringList codes;
        for (const TMenuProgram& p : session.Programs())
            codes << p.Code;
        // Joining makes the order count too, and a failure prints both whole lists.
        EXPECT_EQ(codes.join(u','), c.Programs.join(u','));
        if (const TMenuProgram* pelmar = session.FindProgram(QStringLiteral("ZPelmar"))) {
            EXPECT_EQ(session.CompanyString(*pelmar), QString::fromLatin1(c.CompanyString));
        }

        // The window lists the same programs; only those installed here can be started.
        TMenuWindow window(session);
        // Fatal on a mismatch, because the loop below uses the row number as an index into codes.
        ASSERT_EQ(window.ProgramList()->count(), codes.size());
        for (int i = 0; i < window.ProgramList()->count(); ++i) {
            QListWidgetItem* item = window.ProgramList()->item(i);
            EXPECT_EQ(item->data(Qt::UserRole).toString(), codes[i]);
            // For ADMIN, only the third of the four rows is enabled.
            EXPECT_EQ(bool(item->flags() & Qt::ItemIsEnabled), codes[i] == QStringLiteral("ZPelmar"));
        }
        // Enter starts the first program that can run here.
        const QListWidgetItem* current = window.ProgramList()->currentItem();
        // ADMIN starts on the third row, not the first. INVITADO has no current item, so both
        // sides are empty.
        EXPECT_EQ(current ? current->data(Qt::UserRole).toString() : QString(),
                  codes.contains(QStringLiteral("ZPelmar")) ? QStringLiteral("ZPelmar") : QString());
    }
}

TEST_F(MenuTest, RunningTheLocationModuleEmbedsItsWindowAndSizesIt) {
    TMenuSession session;
    LogIn(session, QStringLiteral("ADMIN"));
    TMenuWindow window(session);
    window.show();

    EXPECT_FALSE(window.LaunchProgram(QStringLiteral("ZNmContr")));
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral("no tiene permisos")));
    EXPECT_FALSE(window.LaunchProgram(QStringLiteral("ZGnCcost")));
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral("no está instalado")));

    ASSERT_TRUE(window.LaunchProgram(QStringLiteral("ZPelmar"))) << window.StatusText().toStdString();
    QPointer<QWidget> module = window.Host().ModuleWindow();
    ASSERT_FALSE(module.isNull());
    EXPECT_EQ(module->parentWidget(), window.ModuleArea());
    EXPECT_TRUE(module->isVisible());
    EXPECT_EQ(module->windowTitle(),
              QStringLiteral("GESTION Y ADMON. DE REC. HUMANOS - Salud Ocupacional - Ubicación Física"));

    // The module's start-up ran its launch check, which used up the launch mark and the launch
    // parameters the menu left for it.
    TRegistry registry(KEY_READ);
    ASSERT_TRUE(registry.OpenKeyReadOnly(QStringLiteral("CoSymUndoAsq")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("CusVerK")), QString());
    HMODULE params = LoadLibrary(QStringLiteral("ZelParams.dll"));
    ASSERT_NE(params, nullptr) << GetLoadLibraryError().toStdString();
    auto getParams = reinterpret_cast<void (*)(BSTR*)>(GetProcAddress(params, "GetParams"));
    ASSERT_NE(getParams, nullptr);
    BSTR value = nullptr;
    getParams(&value);
    EXPECT_EQ(BSTRToQString(value), QString());
    SysFreeString(value);

    // Every resize of the menu reaches the module as its new limits.
    for (const QSize size : {QSize(1180, 760), QSize(900, 600)}) {
        window.resize(size);
        QApplication::processEvents();
        const QWidget* area = window.ModuleArea();
        SCOPED_TRACE(std::to_string(area->width()) + "x" + std::to_string(area->height()));
        EXPECT_EQ(module->maximumHeight(), area->height() - 18);
        EXPECT_EQ(module->maximumWidth(), area->width() - 2);
        EXPECT_EQ(module->geometry(), QRect(1, 18, area->width() - 2, area->height() - 18));
    }

    // The status bar follows the company the user picks inside the module.
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral("Empresa: 1 "))) << window.StatusText().toStdString();
    QComboBox* companies = nullptr;
    for (QComboBox* combo : module->findChildren<QComboBox*>())
        if (combo->count() == 2 && combo->isVisible()) companies = combo;
    ASSERT_NE(companies, nullptr);
    companies->setFocus();
    QTest::keyClick(companies, Qt::Key_Down);
    EXPECT_EQ(companies->currentIndex(), 1);
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral("Empresa: 2 "))) << window.StatusText().toStdString();

    window.resize(1180, 760);
    QApplication::processEvents();
    const QString screens = ProgramsFolder() + QStringLiteral("/../screens");
    QDir().mkpath(screens);
    EXPECT_TRUE(window.grab().save(screens + QStringLiteral("/menu-zpelmar.png")));

    window.CloseProgram();
    EXPECT_TRUE(window.StatusText().contains(QStringLiteral("Empresa: 1 "))) << window.StatusText().toStdString();
    EXPECT_TRUE(module.isNull());
    EXPECT_FALSE(window.Host().Running());
}

} // namespace
