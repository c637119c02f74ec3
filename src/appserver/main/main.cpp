// tesmar-appserver --db sqlite:PATH|postgresql://... --listen HOST:PORT [--tls-cert F --tls-key F]
//                  [--workers N]
// Serves until SIGINT or SIGTERM.

#include "appserver/AppServerCore.h"
#include "appserver/NetworkServer.h"
#include "platform/rtl/Exceptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Read end and write end, shared by the signal handler and the watcher thread. Both are -1 until
// main creates the pipe, so the handler may be installed only after that.
int gSignalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: wake the main loop through the pipe.
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

// Joins time, text and line break first and writes them with one fwrite. Stdio locks the stream
// for each call, so lines from different threads do not mix.
void LogLine(const QString& line) {
    const QByteArray text =
        (QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + line + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tesmar-appserver"));
    QCoreApplication::setApplicationVersion(kAppServerVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Servidor de aplicaciones Tesmar"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Base de datos: sqlite:RUTA o postgresql://..."),
                      QStringLiteral("url")});
    parser.addOption({QStringLiteral("listen"), QStringLiteral("Dirección y puerto (127.0.0.1:7210)"),
                      QStringLiteral("host:port"), QStringLiteral("127.0.0.1:7210")});
    parser.addOption(
        {QStringLiteral("tls-cert"), QStringLiteral("Certificado PEM del servidor"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("tls-key"), QStringLiteral("Clave privada PEM del servidor"),
                      QStringLiteral("file")});
    // The default follows the processor count, kept between 2 and 16: 1 core gives 2 threads, 8
    // give 8 and 32 give 16. A number given by the user is not bounded here.
    parser.addOption({QStringLiteral("workers"), QStringLiteral("Hilos de atención"), QStringLiteral("n"),
                      QString::number(qBound(2, QThread::idealThreadCount(), 16))});
    parser.process(app);

    if (!parser.isSet(QStringLiteral("db"))) {
        LogLine(QStringLiteral("falta --db"));
        return 2;
    }
    const QString listen = parser.value(QStringLiteral("listen"));
    // Splits at the last colon because an IPv6 address contains colons itself: [::1]:7210 gives
    // the host [::1] and the port 7210.
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    // Without a colon portOk stays false, and a number above 65535 such as 70000 clears it too;
    // both are rejected below.
    const quint16 port = colon < 0 ? 0 : listen.mid(colon + 1).toUShort(&portOk);
    QString host = colon < 0 ? listen : listen.left(colon);
    // QHostAddress expects an IPv6 address without its brackets.
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    // QHostAddress parses literal addresses and looks up no names. Only localhost is translated;
    // other host names give a null address and end with exit code 2.
    const QHostAddress address(host == QStringLiteral("localhost") ? QStringLiteral("127.0.0.1") : host);
    if (!portOk || address.isNull()) {
        LogLine(QStringLiteral("dirección inválida en --listen: %1").arg(listen));
        return 2;
    }

    try {
        AppServerOptions options;
        options.DatabaseUrl = parser.value(QStringLiteral("db"));
        options.WorkerThreads = parser.value(QStringLiteral("workers")).toInt();
        auto core = std::make_shared<AppServerCore>(options);
        NetworkServerOptions netOptions;
        netOptions.WorkerThreads = options.WorkerThreads;
        netOptions.CertificateFile = parser.value(QStringLiteral("tls-cert"));
        netOptions.PrivateKeyFile = parser.value(QStringLiteral("tls-key"));
        NetworkServer server(core, netOptions);
        server.Log = LogLine;
        server.Listen(address, port);

        // Created before the handlers are installed, since OnSignal writes to it. Until then the
        // two stop signals keep their default action and end the process at once.
        if (::pipe(gSignalPipe) != 0)
            throw Exception(QStringLiteral("no se pudo crear la tubería de señales"));
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // Writing to a connection the peer has closed would otherwise end the whole process;
        // ignored, it shows up as a failed write.
        std::signal(SIGPIPE, SIG_IGN);
        // A plain thread waits for the pipe, so the signal handler never touches Qt.
        auto* watcher = QThread::create([] {
            char byte = 0;
            // Blocks until OnSignal writes its byte. A read interrupted by a signal is retried, so
            // it does not count as a request to stop.
            while (::read(gSignalPipe[0], &byte, 1) < 0 && errno == EINTR) {
            }
        });
        // The application object lives in the main thread, so quit is queued to its event loop. A
        // signal that arrives just before exec() is therefore still handled once the loop starts.
        QObject::connect(watcher, &QThread::finished, &app, &QCoreApplication::quit);
        watcher->start();
        app.exec();
        // A QThread must not be destroyed while it runs; finished is emitted slightly before the
        // thread has really ended.
        watcher->wait();
        delete watcher;
        LogLine(QStringLiteral("deteniendo el servidor"));
        server.Close();
    } catch (const Exception& e) {
        LogLine(QStringLiteral("error: %1").arg(e.Message()));
        return 1;
    }
    return 0;
}
