// tolvo-service --listen HOST:PORT --definitions DIR
// The translation web service; prints the address it listens on once it is ready.

#include "tolvo/TTolvoService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvo-service"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Translation web service (SOAP 1.1 over HTTP)."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("listen"), QStringLiteral("Address and port; port 0 picks a free one."),
                      QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8085")});
    parser.addOption({QStringLiteral("definitions"),
                      QStringLiteral("Folder of the definitions, DIR/<language>/<program>.json."),
                      QStringLiteral("dir"), QStringLiteral("definitions")});
    parser.addOption({QStringLiteral("max-request-bytes"),
                      QStringLiteral("Largest request body accepted; a larger one gets 413."),
                      QStringLiteral("bytes"), QString::number(TTolvoService::DefaultMaxRequestBytes)});
    parser.process(app);

    QTextStream err(stderr);
    const QString listen = parser.value(QStringLiteral("listen"));
    // The last colon separates the port, so the colons of an IPv6 host stay in the host part; its
    // brackets are removed below.
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    // Read as uint so that 70000 is seen as out of range and not cut down to 16 bits. A port that
    // is no number leaves portOk false.
    const uint port = colon < 0 ? 0 : listen.mid(colon + 1).toUInt(&portOk);
    QString host = colon < 0 ? QString() : listen.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    QHostAddress address(host);
    // QHostAddress parses numeric addresses and looks up no names, so "localhost:8085" is refused
    // here. Exit code 2 stands for a bad option, 1 for a port that cannot be opened.
    if (colon < 0 || !portOk || port > 65535 || address.isNull()) {
        err << "tolvo-service: --listen expects HOST:PORT, got \"" << listen << "\"\n";
        return 2;
    }
    const QString folder = parser.value(QStringLiteral("definitions"));
    // Checked at the start, so a mistyped folder stops the program instead of showing up as
    // missing definitions in the answers.
    if (!QDir(folder).exists()) {
        err << "tolvo-service: the definitions folder \"" << folder << "\" does not exist\n";
        return 2;
    }

    bool limitOk = false;
    const qint64 maxRequestBytes = parser.value(QStringLiteral("max-request-bytes")).toLongLong(&limitOk);
    // 0 is accepted and then lets through empty bodies only.
    if (!limitOk || maxRequestBytes < 0) {
        err << "tolvo-service: --max-request-bytes expects a number of bytes\n";
        return 2;
    }

    TTolvoService service(folder);
    // The cast loses nothing after the range check above. bound differs from port when port 0 was
    // asked for.
    const quint16 bound = service.Listen(address, quint16(port), maxRequestBytes);
    if (bound == 0) {
        err << "tolvo-service: cannot listen on " << listen << "\n";
        return 1;
    }
    std::printf("tolvo-service listening on http://%s:%u/ZWsTolvo.svc\n",
                qPrintable(address.protocol() == QAbstractSocket::IPv6Protocol
                               ? u'[' + address.toString() + u']'
                               : address.toString()),
                unsigned(bound));
    // Output to a pipe is held in a buffer, and exec does not return while the service runs;
    // without the flush a parent process waiting for this line would not see it.
    std::fflush(stdout);
    return app.exec();
}
