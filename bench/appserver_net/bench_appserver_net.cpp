// The network server against the floor of its transport and its database:
//   dispatch round trip over TCP   vs  a raw TCP echo of the same request bytes  (aim: within 3x)
//   fetch of 100k rows x 10 columns over TCP  vs  a raw libsqlite3 read loop    (aim: within 4x)
// Both sides of each ratio run in this process, on loopback, in the same run.

#include "appserver/AppServerCore.h"
#include "appserver/NetworkServer.h"
#include "appserver/PasswordHash.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/remote/WireFormat.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QDate>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QVariant>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRows = 100000;

struct Fixture {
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
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(url);
            EnsureServerSchema(*db);
            db->ExecuteScript(QStringLiteral("CREATE TABLE BENCH (ID INTEGER NOT NULL, COD_EMPR SMALLINT, "
                                             "NOM_BENC VARCHAR(40), VAL_BENC DOUBLE PRECISION, "
                                             "FEC_BENC DATE, CAN_BENC INTEGER, DES_BENC VARCHAR(80), "
                                             "IND_BENC CHAR(1), TOT_BENC DOUBLE PRECISION, "
                                             "OBS_BENC VARCHAR(60), PRIMARY KEY (ID))"));
            db->Begin();
            const QString insert = QStringLiteral(
                "INSERT INTO BENCH VALUES (:ID, :EMP, :NOM, :VAL, :FEC, :CAN, :DES, :IND, :TOT, :OBS)");
            for (int i = 0; i < kRows; ++i) {
                db->Execute(
                    insert,
                    {{QStringLiteral("ID"), TFieldType::ftInteger, i},
                     {QStringLiteral("EMP"), TFieldType::ftSmallint, 1 + i % 2},
                     {QStringLiteral("NOM"), TFieldType::ftString, QStringLiteral("Nombre %1").arg(i)},
                     {QStringLiteral("VAL"), TFieldType::ftFloat, i * 1.25},
                     {QStringLiteral("FEC"), TFieldType::ftDate, QDate(2020, 1, 1).addDays(i % 2000)},
                     {QStringLiteral("CAN"), TFieldType::ftInteger, i % 97},
                     {QStringLiteral("DES"), TFieldType::ftString,
                      QStringLiteral("Descripción del registro %1").arg(i)},
                     {QStringLiteral("IND"), TFieldType::ftString, QStringLiteral("S")},
                     {QStringLiteral("TOT"), TFieldType::ftFloat, i * 0.5},
                     {QStringLiteral("OBS"), TFieldType::ftString, QStringLiteral("obs")}});
            }
            db->Commit();
            SetUserPassword(*db, QStringLiteral("BENCH"), QStringLiteral("bench"));
        }
        AppServerOptions options;
        options.DatabaseUrl = url;
        Core = std::make_shared<AppServerCore>(options);
        Server = std::make_unique<NetworkServer>(Core, NetworkServerOptions{});
        Server->Log = [](const QString&) {};
        const quint16 port = Server->Listen(QHostAddress::LocalHost, 0);
        Client = ConnectAppServer(QStringLiteral("127.0.0.1:%1").arg(port));
        Client->LogIn(QStringLiteral("BENCH"), QStringLiteral("bench"));
        StartEcho();
    }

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
            const int fd = ::accept(EchoListener, nullptr, nullptr);
            if (fd < 0) return;
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                if (::write(fd, buffer, size_t(n)) != n) break;
            }
            ::close(fd);
        });
    }
};

Fixture* gFixture = nullptr;

void BM_DispatchRoundTripTcp(benchmark::State& state) {
    QVariantList args;
    for (auto _ : state) {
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
        while (got < frame.size()) {
            if (socket->bytesAvailable() == 0) socket->waitForReadyRead(5000);
            got += socket->readAll().size();
        }
    }
}

void BM_FetchRowsTcp(benchmark::State& state) {
    for (auto _ : state) {
        const TDataPacketData packet = gFixture->Client->AS_GetRecords(
            QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM BENCH"), {});
        if (packet.Rows.size() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(packet.Rows.data());
    }
}

void BM_RawSqliteLoop(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(gFixture->Path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM BENCH", -1, &stmt, nullptr);
        // The same values a client ends up holding: one variant per cell.
        QList<QVariantList> rows;
        rows.reserve(kRows);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(10);
            for (int c = 0; c < 10; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.append(qlonglong(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.append(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_NULL:
                    row.append(QVariant());
                    break;
                default:
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                                 sqlite3_column_bytes(stmt, c)));
                }
            }
            rows.append(std::move(row));
        }
        sqlite3_finalize(stmt);
        if (rows.size() != kRows) state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_close(db);
}

/// Collects the time per iteration of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) Times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> Times;
};

} // namespace

BENCHMARK(BM_DispatchRoundTripTcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawTcpEcho)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FetchRowsTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_RawSqliteLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    gFixture = &fixture;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, time] : reporter.Times)
        std::printf("%s: %.3f\n", name.c_str(), time);
    auto ratio = [&](const char* a, const char* b, double aim) {
        const auto ia = reporter.Times.find(a), ib = reporter.Times.find(b);
        if (ia == reporter.Times.end() || ib == reporter.Times.end() || ib->second <= 0) return;
        const double r = ia->second / ib->second;
        std::printf("ratio %s / %s = %.2f (aim <= %.0f)\n", a, b, r, aim);
    };
    ratio("BM_DispatchRoundTripTcp/real_time", "BM_RawTcpEcho/real_time", 3);
    ratio("BM_FetchRowsTcp/min_time:2.000/real_time", "BM_RawSqliteLoop/min_time:2.000/real_time", 4);
    gFixture = nullptr;
    benchmark::Shutdown();
    return 0;
}
