// tesmar-appserver --db sqlite:PATH|postgresql://... --listen HOST:PORT [--tls-cert F --tls-key F
//                  [--tls-only]] [limits, see --help]
// Serves until SIGINT or SIGTERM; then stops accepting, lets running calls end within the grace
// time, cancels the rest and exits.

#include "appserver/AppServerCore.h"
#include "appserver/NetworkServer.h"
#include "platform/rtl/Exceptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <csignal>
#include <functional>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Read end, then write end. The pair is global because a signal handler gets nothing but the
// signal number; both stay -1 until main creates the pipe, which it does before it installs
// OnSignal.
int gSignalPipe[2] = {-1, -1};

// The value of the byte means nothing: its arrival alone ends the watcher thread's read in main,
// and that starts the shutdown.
void OnSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: wake the main loop through the pipe.
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

/// A numeric setting: its option, help text, where its value goes, default and least value.
struct Limit {
    // Option name without the dashes. It is read as Latin-1 while Help is read as UTF-8, so
    // accented letters belong only in Help.
    const char* Name;
    const char* Help;
    // Takes the value in the option's unit, converts it and stores it. The setters in main capture
    // its option structs by reference, so the table must not outlive them.
    std::function<void(qint64)> Set;
    qint64 Default; // in the option's unit
    // Inclusive: a value equal to it is accepted. Where 0 has a use, as in --shutdown-grace, the
    // minimum is 0.
    qint64 Minimum;
};

// Builds the whole line first and hands it over in one fwrite, which stdio locks, so that lines
// logged at once from several threads do not mix. The core and the network server get this same
// function as their log.
void LogLine(const QString& line) {
    const QByteArray text =
        (QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + line + u'\n').toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace

// Exit codes: 2 for a bad command line, 1 when an Exception ends the start, the run or the stop,
// and 0 after an orderly stop. The command line is checked completely before the core or the
// server is built.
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
    // The default is the loopback address, so other machines can connect only when the operator
    // names another address.
    parser.addOption({QStringLiteral("listen"), QStringLiteral("Dirección y puerto (127.0.0.1:7210)"),
                      QStringLiteral("host:port"), QStringLiteral("127.0.0.1:7210")});
    parser.addOption(
        {QStringLiteral("tls-cert"), QStringLiteral("Certificado PEM del servidor"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("tls-key"), QStringLiteral("Clave privada PEM del servidor"),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("tls-only"),
                      QStringLiteral("Solo conexiones cifradas desde el primer byte (requiere --tls-cert)")});
    parser.addOption({QStringLiteral("db-pooler"),
                      QStringLiteral("PostgreSQL se alcanza a través de un agrupador de conexiones por transacción "
                                     "(PgBouncer): nada queda en una sesión entre transacciones")});

    AppServerOptions options;
    NetworkServerOptions net;
    // Only sets the default of --io-threads, which is half of it: 1 core gives 2 and so 1 thread,
    // 12 cores give 6, and 64 cores are capped at 16 and give 8.
    const int threads = qBound(2, QThread::idealThreadCount(), 16);
    // One table declares, checks and stores the numeric options, so a new one needs just an entry
    // here. The setters turn seconds into milliseconds and KiB or MiB into bytes. --workers fills
    // two fields, one for the network side and one for the core. The frame sizes are capped at
    // kMaxFrameSize and the idle time at INT_MAX: 3000000 seconds would be 3000000000 ms, more
    // than an int holds, and becomes 2147483647.
    const std::vector<Limit> limits{
        {"workers", "Llamadas atendidas a la vez", [&](qint64 v) { net.WorkerThreads = options.WorkerThreads = int(v); },
         16, 1},
        {"io-threads", "Hilos de red", [&](qint64 v) { net.IoThreads = int(v); }, threads / 2, 1},
        {"db-pool", "Conexiones a la base de datos compartidas por todos los clientes",
         [&](qint64 v) { options.DatabasePoolSize = int(v); }, 16, 1},
        {"db-wait", "Segundos que una llamada espera una conexión libre",
         [&](qint64 v) { options.DatabaseWaitMs = int(v * 1000); }, 30, 1},
        {"statement-timeout", "Segundos máximos de una sentencia SQL (0: sin límite)",
         [&](qint64 v) { options.Limits.StatementTimeoutMs = int(v * 1000); }, 60, 0},
        {"lock-timeout", "Segundos máximos de espera de un bloqueo",
         [&](qint64 v) { options.Limits.LockTimeoutMs = int(v * 1000); }, 10, 0},
        {"max-connections", "Conexiones en total", [&](qint64 v) { net.MaxConnections = int(v); }, 2000, 1},
        {"max-connections-per-address", "Conexiones desde una misma dirección",
         [&](qint64 v) { net.MaxConnectionsPerAddress = int(v); }, 200, 1},
        {"max-frame", "KiB máximos de una solicitud", [&](qint64 v) { net.MaxFrame = qMin(v * 1024, kMaxFrameSize); },
         kMaxFrameSize / 1024, 1},
        {"max-login-frame", "KiB máximos de una solicitud antes del ingreso",
         [&](qint64 v) { net.MaxFrameBeforeLogIn = qMin(v * 1024, kMaxFrameSize); }, kMaxGreetingFrameSize / 1024, 1},
        {"max-buffered", "MiB recibidos y aún no atendidos, todos los clientes",
         [&](qint64 v) { net.MaxBufferedBytes = v * 1024 * 1024; }, 512, 1},
        {"login-timeout", "Segundos para completar el ingreso tras conectar",
         [&](qint64 v) { net.LogInTimeoutMs = int(v * 1000); }, 30, 1},
        {"frame-timeout", "Segundos para recibir una solicitud completa",
         [&](qint64 v) { net.FrameTimeoutMs = int(v * 1000); }, 60, 1},
        {"idle-timeout", "Segundos de inactividad tras los que se cierra una conexión",
         [&](qint64 v) { net.IdleTimeoutMs = int(qMin<qint64>(v * 1000, INT_MAX)); }, 3600, 1},
        {"shutdown-grace", "Segundos que se esperan las llamadas en curso al detenerse",
         [&](qint64 v) { net.ShutdownGraceMs = int(v * 1000); }, 10, 0},
        {"login-attempts", "Ingresos fallidos seguidos antes de la espera",
         [&](qint64 v) { options.Throttle.FreeAttempts = int(v); }, 5, 1},
        {"login-lock-max", "Segundos máximos de espera tras ingresos fallidos",
         [&](qint64 v) { options.Throttle.MaxLockSeconds = int(v); }, 300, 1},
    };
    // The default is registered as text, so it later passes through the same parsing and range
    // check as a typed value.
    for (const Limit& limit : limits)
        parser.addOption({QString::fromLatin1(limit.Name), QString::fromUtf8(limit.Help), QStringLiteral("n"),
                          QString::number(limit.Default)});
    // Ends the process itself on --help, --version or an unknown option, so the options must all
    // be added before this.
    parser.process(app);

    if (!parser.isSet(QStringLiteral("db"))) {
        LogLine(QStringLiteral("falta --db"));
        return 2;
    }
    const QString listen = parser.value(QStringLiteral("listen"));
    // The last colon separates the port, because an IPv6 address has colons of its own:
    // "[::1]:7210" gives the host "[::1]" and the port 7210.
    const qsizetype colon = listen.lastIndexOf(u':');
    bool portOk = false;
    // Without a colon portOk stays false, so a host alone is refused below. toUShort also fails
    // above 65535.
    const quint16 port = colon < 0 ? 0 : listen.mid(colon + 1).toUShort(&portOk);
    QString host = colon < 0 ? listen : listen.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    // QHostAddress parses numeric addresses and does not look up names. "localhost" is therefore
    // translated by hand, to IPv4, and other host names give a null address and are refused.
    const QHostAddress address(host == QStringLiteral("localhost") ? QStringLiteral("127.0.0.1") : host);
    if (!portOk || address.isNull()) {
        LogLine(QStringLiteral("dirección inválida en --listen: %1").arg(listen));
        return 2;
    }

    // Goes through the whole table, options left at their default included. Text that is not a
    // whole number, such as "1.5", is refused like a value below the minimum.
    for (const Limit& limit : limits) {
        bool ok = false;
        const qint64 value = parser.value(QString::fromLatin1(limit.Name)).toLongLong(&ok);
        if (!ok || value < limit.Minimum) {
            LogLine(QStringLiteral("valor inválido en --%1: %2")
                        .arg(QString::fromLatin1(limit.Name), parser.value(QString::fromLatin1(limit.Name))));
            return 2;
        }
        limit.Set(value);
    }

    try {
        options.DatabaseUrl = parser.value(QStringLiteral("db"));
        net.CertificateFile = parser.value(QStringLiteral("tls-cert"));
        net.PrivateKeyFile = parser.value(QStringLiteral("tls-key"));
        net.TlsOnly = parser.isSet(QStringLiteral("tls-only"));
        options.Limits.TransactionPooler = parser.isSet(QStringLiteral("db-pooler"));
        // The settings must be complete by now, since the core and the server are constructed from
        // them.
        auto core = std::make_shared<AppServerCore>(options);
        core->SetLog(LogLine);
        NetworkServer server(core, net);
        server.Log = LogLine;
        server.Listen(address, port);

        // The pipe has to exist before the handlers are installed; a signal handled earlier would
        // write to descriptor -1 and be lost.
        if (::pipe(gSignalPipe) != 0)
            throw Exception(QStringLiteral("no se pudo crear la tubería de señales"));
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        // Writing to a connection that the client has closed then fails with an error instead of
        // ending the process.
        std::signal(SIGPIPE, SIG_IGN);
        // A plain thread waits for the pipe, so the signal handler never touches Qt.
        auto* watcher = QThread::create([] {
            char byte = 0;
            // A signal can interrupt the read itself. It is then repeated, and finds the byte that
            // the handler wrote.
            while (::read(gSignalPipe[0], &byte, 1) < 0 && errno == EINTR) {
            }
        });
        // The signal comes from the watcher thread while app lives in the main one, so quit is
        // queued and runs in the main loop. Even a stop signal that arrives before exec starts is
        // thus not missed. The connection must be made before the thread starts.
        QObject::connect(watcher, &QThread::finished, &app, &QCoreApplication::quit);
        watcher->start();
        app.exec();
        // finished is emitted while the thread is still winding down, and deleting a QThread that
        // is running aborts the program.
        watcher->wait();
        delete watcher;
        LogLine(QStringLiteral("deteniendo el servidor"));
        // Closed explicitly while still inside the try, so that an Exception raised by the
        // shutdown is logged and gives exit code 1.
        server.Close();
    } catch (const Exception& e) {
        LogLine(QStringLiteral("error: %1").arg(e.Message()));
        return 1;
    }
    return 0;
}
