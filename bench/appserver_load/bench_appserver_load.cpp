// One server over PostgreSQL with a pool of 16 database connections, under 16 and then 1,000
// concurrent sessions that each make round trips as fast as they can. Printed: round-trip p50 and
// p99 with 1,000 sessions against 16 (the ratio it is judged by), the server's resident memory,
// and the most PostgreSQL connections the server held. The server is the real program, started
// next to this one; the database the private test instance.

#include "appserver/test_server_fixture.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace server_test;
using Clock = std::chrono::steady_clock;

namespace {

// Starts the server as a child process and loads it in two phases of Run, first with kFew sessions
// and then with kMany, against the same process. In Run each thread opens one session, waits until
// all have tried to open theirs, then calls in a closed loop until the main thread sets stop.
// Meanwhile the main thread samples the server's memory and its PostgreSQL connections. Latencies
// stay inside each thread until it ends and are merged under a lock, so Run sorts them only after
// joining. The exit status judges the connection count against kPool, not the latencies.
constexpr int kPool = 16;
constexpr int kFew = 16;
constexpr int kMany = 1000;
constexpr auto kPhase = std::chrono::seconds(10);

// Reads the kernel's VmRSS line, which is in kB: "VmRSS:   204800 kB" gives 204800 / 1024 = 200.
// The result is -1 when the process is gone or the line is missing; Run takes a maximum that
// starts at 0, so a -1 never replaces a real sample.
double ResidentMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// The figures of one phase: latencies in milliseconds over the calls that succeeded, and the
// highest sampled memory and connection count.
struct Phase {
    double P50 = 0, P99 = 0, MemoryMiB = 0;
    int DatabaseConnections = 0;
    qint64 RoundTrips = 0;
};

// The lambda captures these locals by reference, which holds because every thread is joined before
// Run returns.
Phase Run(const QString& name, int sessions, qint64 serverPid, SqlBackend& monitor) {
    std::mutex lock;
    std::vector<double> latencies;
    std::atomic<bool> stop{false};
    std::atomic<int> ready{0}, failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < sessions; ++i) {
        // Each session is opened and used on its own thread, where its socket lives.
        threads.emplace_back([&] {
            std::unique_ptr<TRemoteAppServer> c;
            try {
                TConnectOptions options;
                // Two minutes, because with kMany sessions the log-ins queue for kPool workers.
                options.TimeoutMs = 120000;
                c = ConnectAppServer(name, options);
                const QString session = c->LogIn(QStringLiteral("ADMIN"), kAdminPassword);
                QVariantList args{LoginRequest(session, QStringLiteral("ADMIN"), kAdminPassword, 1), Unassigned(),
                                  QString()};
                c->Call(QStringLiteral("ProgramLogin"), args);
            } catch (const Exception& e) {
                std::fprintf(stderr, "  sesión sin abrir: %s\n", qPrintable(e.Message()));
                ++failures;
            }
            // Counted after a failed opening too: otherwise the other threads and the main thread
            // would wait for this session forever.
            ++ready;
            while (ready < sessions)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::vector<double> mine;
            // A thread whose connection failed has a null c and makes no calls.
            while (c && !stop) {
                QVariantList none;
                const auto start = Clock::now();
                try {
                    c->Call(QStringLiteral("BuscarFechaServidor"), none);
                } catch (const Exception&) {
                    // A failed call is counted but leaves no latency, so it enters neither the
                    // percentiles nor RoundTrips.
                    ++failures;
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            // The guard is declared after c, so it is released before the connection is closed,
            // and closing does not hold up the other threads.
            std::lock_guard guard(lock);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    while (ready < sessions)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Phase phase;
    const auto end = Clock::now() + kPhase;
    // About 40 samples in ten seconds; peaks between two samples are not seen. The query leaves
    // out the monitor's own connection, so the count covers the others on this database.
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        phase.MemoryMiB = std::max(phase.MemoryMiB, ResidentMiB(serverPid));
        const SqlResult r = monitor.Execute(QStringLiteral(
            "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()"));
        phase.DatabaseConnections = std::max(phase.DatabaseConnections, r.Rows.first().first().toInt());
    }
    stop = true;
    for (std::thread& t : threads)
        t.join();
    std::sort(latencies.begin(), latencies.end());
    phase.RoundTrips = qint64(latencies.size());
    if (!latencies.empty()) {
        // With 1000 sorted latencies, P50 is the one at index 500 and P99 the one at index 990.
        phase.P50 = latencies[latencies.size() / 2];
        phase.P99 = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    if (failures) std::printf("  %d llamadas fallaron\n", failures.load());
    return phase;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString url = NewServerDatabase(true);
    std::unique_ptr<SqlBackend> monitor = OpenSqlBackend(url);
    // Listening on port 0 makes the system pick a free port; the probe is closed again so that the
    // server can bind that number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    const QString name = QStringLiteral("127.0.0.1:%1").arg(port);

    // The log of a thousand connections is not the measure: it goes to a file.
    QTemporaryDir logDir;
    const QString logFile = logDir.filePath(QStringLiteral("server.log"));
    QProcess server;
    server.setStandardOutputFile(logFile);
    server.setStandardErrorFile(logFile);
    // The server is looked up in the directory of this executable, whatever the working directory.
    // Both connection limits are well above kMany, and the one per address matters because all
    // sessions come from 127.0.0.1.
    server.start(QDir(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()).filePath(QStringLiteral("tesmar-appserver")),
                 {QStringLiteral("--db"), url, QStringLiteral("--listen"), name, QStringLiteral("--db-pool"),
                  QString::number(kPool), QStringLiteral("--workers"), QString::number(kPool),
                  QStringLiteral("--max-connections"), QStringLiteral("4000"),
                  QStringLiteral("--max-connections-per-address"), QStringLiteral("4000"),
                  QStringLiteral("--login-timeout"), QStringLiteral("300")});
    if (!server.waitForStarted(10000)) {
        std::fprintf(stderr, "tesmar-appserver no arrancó\n");
        return 1;
    }
    // waitForStarted only tells that the process runs. That it accepts connections is read from
    // its log, polled for up to 200 x 50 ms = 10 seconds.
    for (int i = 0; i < 200; ++i) {
        QFile log(logFile);
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("escuchando")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    const Phase few = Run(name, kFew, server.processId(), *monitor);
    const Phase many = Run(name, kMany, server.processId(), *monitor);
    ::kill(pid_t(server.processId()), SIGTERM);
    server.waitForFinished(30000);

    std::printf("%d sesiones:   p50 %.2f ms, p99 %.2f ms, %lld llamadas, servidor %.0f MiB, %d conexiones "
                "PostgreSQL\n",
                kFew, few.P50, few.P99, static_cast<long long>(few.RoundTrips), few.MemoryMiB, few.DatabaseConnections);
    std::printf("%d sesiones: p50 %.2f ms, p99 %.2f ms, %lld llamadas, servidor %.0f MiB, %d conexiones "
                "PostgreSQL (pool de %d)\n",
                kMany, many.P50, many.P99, static_cast<long long>(many.RoundTrips), many.MemoryMiB,
                many.DatabaseConnections, kPool);
    // Both phases last the same time, so the quotient of their call counts is the quotient of
    // their throughput: 60000 calls against 40000 print 1.50x.
    std::printf("razón %d/%d sesiones: p50 %.1fx, p99 %.1fx; rendimiento %.2fx\n", kMany, kFew,
                many.P50 / few.P50, many.P99 / few.P99, double(many.RoundTrips) / double(few.RoundTrips));
    return many.DatabaseConnections <= kPool ? 0 : 1;
}
