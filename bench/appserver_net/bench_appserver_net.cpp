// The network server against the floor of its transport and its database:
//   dispatch-tcp  a dispatch round trip over TCP, against a raw TCP echo of the same request bytes;
//   fetch-tcp     a fetch of the 16-column table with timestamps (100k rows, bench/BenchTable.h)
//                 over TCP, against a libsqlite3 step loop building the same values.
// Both sides of each ratio run in this process, on loopback, in the same run.

#include "appserver/AppServerCore.h"
#include "appserver/DatabaseSetup.h"
#include "appserver/NetworkServer.h"
#include "appserver/PasswordHash.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/remote/WireFormat.h"

#include "BenchRatio.h"
#include "BenchTable.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QDate>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVariant>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Measures the server through a real client connection and, beside it, the bare transport and the
// bare database. The benchmark functions receive only a State, so they reach the one Fixture that
// main builds through gFixture, which has to be set before the benchmarks run. The Fixture fills a
// SQLite file, starts the server on it, logs a client in and starts an echo thread. The two server
// benchmarks share that client, while the raw ones use the echo thread and a read-only connection
// to the same file. RatioReporter collects the times, from which main prints the two ratios.
struct Fixture {
    // Declared first and so destroyed last: the directory with the database file outlives the
    // server core that uses it.
    QTemporaryDir Dir;
    QString Path;
    std::shared_ptr<AppServerCore> Core;
    std::unique_ptr<NetworkServer> Server;
    std::unique_ptr<TRemoteAppServer> Client;
    int EchoListener = -1;
    quint16 EchoPort = 0;
    std::thread EchoThread;
    std::unique_ptr<QTcpSocket> EchoClient;

    Fixture() {
        Path = Dir.filePath(QStringLiteral("bench.db"));
        const QString url = QStringLiteral("sqlite:") + Path;
        {
            // The block ends this connection before the server core opens the same file.
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(url);
            // The application's tables: a log-in reads its user there.
            CreateSchema(*db, ReadSchemaFile());
            EnsureServerSchema(*db);
            bench_table::Load(*db);
            // User, company, the link between both, program and permission: the rows behind the
            // log-in and the ProgramLogin call below, whose user, company 1 and program match
            // them.
            LoadTableRows(*db, QStringLiteral("GN_USUAR"), {"COD_USUA", "NOM_USUA", "IND_ACTI"},
                          {{QStringLiteral("BENCH"), QStringLiteral("Bench"), QStringLiteral("S")}});
            LoadTableRows(*db, QStringLiteral("GN_EMPRE"), {"COD_EMPR", "NOM_EMPR"}, {{1, QStringLiteral("EMPRESA")}});
            LoadTableRows(*db, QStringLiteral("GN_UEMPR"), {"COD_USUA", "COD_EMPR"}, {{QStringLiteral("BENCH"), 1}});
            LoadTableRows(*db, QStringLiteral("GN_PROGR"), {"COD_PROG", "NOM_PROG", "RUT_PROG"},
                          {{QStringLiteral("ZPelmar"), QStringLiteral("Ubicación física"), QStringLiteral("zpelmar")}});
            LoadTableRows(*db, QStringLiteral("SV_PERMI"), {"COD_USUA", "COD_PROG", "TIP_USUA", "FLA_PERM"},
                          {{QStringLiteral("BENCH"), QStringLiteral("ZPELMAR"), QStringLiteral("C"),
                            QStringLiteral("SSSSSSSSS")}});
            SetUserPassword(*db, QStringLiteral("BENCH"), QStringLiteral("bench"));
        }
        AppServerOptions options;
        options.DatabaseUrl = url;
        Core = std::make_shared<AppServerCore>(options);
        Server = std::make_unique<NetworkServer>(Core, NetworkServerOptions{});
        // Log lines are dropped, so that printing them neither costs time in the measured calls
        // nor mixes with the results.
        Server->Log = [](const QString&) {};
        // Port 0 lets the system choose; Listen returns the port the client then connects to.
        const quint16 port = Server->Listen(QHostAddress::LocalHost, 0);
        Client = ConnectAppServer(QStringLiteral("127.0.0.1:%1").arg(port));
        // Tables are read by a program that has started, as the forms do.
        const QString session = Client->LogIn(QStringLiteral("BENCH"), QStringLiteral("bench"));
        // The request is the first argument; the two after it are slots the call can fill, and the
        // third is read below as the reason of a refusal.
        QVariantList login{QVariantList{session, QStringLiteral("BENCH"), QStringLiteral("bench"), QStringLiteral("C"), 1,
                                        QStringLiteral("ZPelmar"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")},
                           QVariant(), QString()};
        if (Client->Call(QStringLiteral("ProgramLogin"), login).toInt() != 0)
            std::fprintf(stderr, "program log-in refused: %s\n", qPrintable(login.value(2).toString()));
        StartEcho();
    }

    // Order matters: the echo thread has to end before the join. Closing EchoClient makes its read
    // return 0; if the echo benchmark never ran, the thread still waits in accept, and shutting
    // the listener down wakes it. The join is needed because destroying a joinable std::thread
    // terminates the program. The client goes before the server it is connected to.
    ~Fixture() {
        EchoClient.reset();  // ends the echo thread's read loop
        ::shutdown(EchoListener, SHUT_RDWR);
        ::close(EchoListener);
        if (EchoThread.joinable()) EchoThread.join();
        Client.reset();
        Server->Close();
    }

    // A plain blocking echo: what any request/reply exchange of these bytes costs at least.
    void StartEcho() {
        // The address is left with port 0, so bind picks a free port and getsockname reads it
        // back. The socket already listens before the thread starts, so a client may connect
        // before accept is reached.
        EchoListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(EchoListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(EchoListener, 1);
        socklen_t len = sizeof addr;
        ::getsockname(EchoListener, reinterpret_cast<sockaddr*>(&addr), &len);
        EchoPort = ntohs(addr.sin_port);
        EchoThread = std::thread([this] {
            // Exactly one connection is accepted and served until it closes; a later one would get
            // no echo.
            const int fd = ::accept(EchoListener, nullptr, nullptr);
            if (fd < 0) return;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                // 0 means the client closed, a negative value an error; both end the thread.
                if (n <= 0) break;
                if (::write(fd, buffer, size_t(n)) != n) break;
            }
            ::close(fd);
        });
    }
};

// Not owned: it points to main's local Fixture and is null outside the run.
Fixture* gFixture = nullptr;

void BM_DispatchRoundTripTcp(benchmark::State& state) {
    QVariantList args;
    for (auto _ : state) {
        // Call takes the list by reference and may change it, so each request starts from an empty
        // one, like the "args" array of the raw echo.
        args.clear();
        benchmark::DoNotOptimize(gFixture->Client->Call(QStringLiteral("BuscarFechaServidor"), args));
    }
}

void BM_RawTcpEcho(benchmark::State& state) {
    // The bytes of the same dispatch request.
    const QByteArray frame =
        EncodeFrame(QCborMap{{QStringLiteral("op"), WireOp::Call},
                             {QStringLiteral("method"), QStringLiteral("BuscarFechaServidor")},
                             {QStringLiteral("args"), QCborArray()},
                             {QStringLiteral("id"), 12345}});
    // Google Benchmark may call this function several times while it looks for an iteration count.
    // The socket is kept across those calls because the echo thread accepts a single connection.
    // Connecting here also keeps it out of the timed loop.
    if (!gFixture->EchoClient) {
        gFixture->EchoClient = std::make_unique<QTcpSocket>();
        QTcpSocket* socket = gFixture->EchoClient.get();
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->connectToHost(QHostAddress::LocalHost, gFixture->EchoPort);
        socket->waitForConnected(5000);
    }
    QTcpSocket* socket = gFixture->EchoClient.get();
    for (auto _ : state) {
        socket->write(frame);
        socket->waitForBytesWritten(5000);
        qint64 got = 0;
        // TCP may deliver the echo in pieces, so their sizes are added until the whole frame is
        // back: 50 and then 30 bytes complete a frame of 80. Waiting only when nothing is buffered
        // avoids blocking for data that has already arrived.
        while (got < frame.size()) {
            if (socket->bytesAvailable() == 0) socket->waitForReadyRead(5000);
            got += socket->readAll().size();
        }
    }
}

void BM_FetchRowsTcp(benchmark::State& state) {
    for (auto _ : state) {
        const TDataPacketData packet = gFixture->Client->AS_GetRecords(
            QStringLiteral("DtsPTemporal"), QString::fromLatin1(bench_table::kFetchSql), {});
        // A run marked as failed is left out by RatioReporter, so a short fetch cannot pass for a
        // fast one. The rows are freed within the iteration here and in BM_RawSqliteLoop, so both
        // times include it.
        if (packet.Rows.size() != bench_table::kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(packet.Rows.data());
    }
}

void BM_RawSqliteLoop(benchmark::State& state) {
    sqlite3* db = nullptr;
    // Opened once outside the loop: the time covers the query and the building of the rows, not
    // the opening of the file.
    sqlite3_open_v2(gFixture->Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        const QList<QVariantList> rows = bench_table::FetchSqlite(db);
        if (rows.size() != bench_table::kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_close(db);
}

} // namespace

// Much of the work happens on other threads, which this thread's CPU time would miss, hence
// UseRealTime. The two benchmarks of a pair need the same unit, since the reporter divides times
// already converted to it: microseconds over milliseconds would be wrong by a factor of 1000.
BENCHMARK(BM_DispatchRoundTripTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawTcpEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FetchRowsTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawSqliteLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Created after app and so destroyed before it, while the Qt application object still exists.
    Fixture fixture;
    gFixture = &fixture;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the bare function names; the options set at registration are not part of them.
    reporter.PrintRatio("dispatch-tcp", "BM_DispatchRoundTripTcp", "BM_RawTcpEcho", "3");
    reporter.PrintRatio("fetch-tcp", "BM_FetchRowsTcp", "BM_RawSqliteLoop", "3");
    gFixture = nullptr;
    benchmark::Shutdown();
    return 0;
}
