// tesmar-menu: log in to the suite, choose a program, run it inside this window.

#include "menu/TLoginDialog.h"
#include "menu/TMenuSession.h"
#include "menu/TMenuWindow.h"
#include "platform/remote/TTransport.h"
#include "platform/ui/NetworkWait.h"
#include "platform/ui/TApplication.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QLocale>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tesmar-menu"));
    // The program's description: the modules take it as their title (message boxes, notes).
    SetProgramDescription(QStringLiteral("Tesmar HCM"));
    // The suite speaks Spanish: calendars, month names and number editors follow it.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Colombia));
    LoadSpanishQtTranslations();
    // Waits for the server show the wait form, whose Cancel ends them.
    SetNetworkWaitHook({&NetworkWaiting, &NetworkWaitDone});

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Menú de Tesmar HCM"));
    parser.addHelpOption();
    const QCommandLineOption server(
        QStringLiteral("server"),
        QStringLiteral("Servidor de aplicaciones (host:puerto); en blanco, la base de "
                       "demostración de este equipo."),
        QStringLiteral("HOST:PORT"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Usuario propuesto."),
                                  QStringLiteral("USER"));
    parser.addOption(server);
    parser.addOption(user);
    parser.process(app);

    TMenuSession session;
    TLoginDialog login(session, parser.value(server));
    if (parser.isSet(user)) login.SetUser(parser.value(user));
    if (login.exec() != QDialog::Accepted) return 0;

    TMenuWindow window(session);
    window.show();
    return app.exec();
}
