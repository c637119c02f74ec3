// Starts the embedded default under $TESMAR_ROOT, as a program of the suite does, and logs in with
// the initial password it finds; prints the session id. Used to start two programs at once.

#include "appserver/EmbeddedServer.h"
#include "platform/connection/TDCOMConnection.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        TDCOMConnection::SetEmbeddedServerStarter([] { StartEmbeddedServer(); });
        TDCOMConnection connection;
        connection.Open();
        QFile file(EmbeddedPasswordFile());
        if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("no password file"));
        const QString password = QString::fromUtf8(file.readAll()).trimmed();
        std::printf("%s\n", qPrintable(connection.LogIn(QStringLiteral("ADMIN"), password)));
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
}
