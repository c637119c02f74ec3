// The server as an attacker meets it: a real tesmar-appserver process on loopback, spoken to in
// raw frames where a client would not behave, and a well-behaved client beside that must still be
// served. Each abuse is checked against the bound that stops it.

#include "appserver/support/PgBouncerInstance.h"
#include "appserver/support/SelfSignedTls.h"
#include "appserver/support/ServerProcess.h"
#include "appserver/test_server_fixture.h"
#include "platform/connection/TDCOMConnection.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/remote/WireFormat.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SuitePaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace server_test;

namespace {

// Initialising this variable registers the environment before the tests run, and googletest then
// owns the object. The pointer itself is not needed, hence the attribute.
[[maybe_unused]] ::testing::Environment* const gQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment("test_appserver_abuse"));

// Goes through the whole entry: connect, LogIn for a session, then ProgramLogin with that session.
// Call writes its outputs back into args, so args[2] holds the error text when the result is not
// 0. A failure at any step raises, so a returned client is ready for use.
std::unique_ptr<TRemoteAppServer> LoggedIn(const QString& name, const QString& user = QStringLiteral("ADMIN"),
                                           const QString& password = kAdminPassword, TConnectOptions options = {}) {
    auto server = ConnectAppServer(name, options);
    const QString session = server->LogIn(user, password);
    QVariantList args{LoginRequest(session, user, password, 1), Unassigned(), QString()};
    if (server->Call(QStringLiteral("ProgramLogin"), args).toInt() != 0)
        throw Exception(QStringLiteral("ProgramLogin: ") + args.value(2).toString());
    return server;
}

// A small call that needs a working session. The type of the answer is checked, and an exception
// is left to fail the test.
bool Served(TRemoteAppServer& client) {
    QVariantList none;
    return client.Call(QStringLiteral("BuscarFechaServidor"), none).typeId() == QMetaType::QDateTime;
}

// The length that goes before a frame's payload, four bytes with the highest first. Sent with
// fewer bytes than it announces, it leaves the frame unfinished. The array needs no initial value
// because all four bytes are written.
QByteArray Header(quint32 length) {
    QByteArray h(4, Qt::Uninitialized);
    qToBigEndian(length, h.data());
    return h;
}

// The map is taken by value, so the caller's stays as it was, and the id and operation replace any
// entries of the same key.
QByteArray Frame(int id, const QString& op, QCborMap fields = {}) {
    fields.insert(WireKey::Id, id);
    fields.insert(WireKey::Op, op);
    return EncodeFrame(fields);
}

QByteArray HelloFrame() {
    return Frame(1, WireOp::Hello, {{WireKey::ClassId, kServerClassId}, {WireKey::ProgId, kServerProgId}});
}

/// A client that speaks raw bytes, from a chosen loopback address.
class RawClient {
public:
    explicit RawClient(quint16 port, const QString& from = QStringLiteral("127.0.0.1")) {
        // Binding to another loopback address makes the server see a different peer, which the
        // bounds per address need. Port 0 lets the system choose the local port.
        FSocket.bind(QHostAddress(from), 0);
        FSocket.connectToHost(QHostAddress::LocalHost, port);
        FConnected = FSocket.waitForConnected(5000);
    }
    bool Connected() const { return FConnected; }
    // Returns without reporting a failed write, since the server may close the connection in the
    // middle of a large frame. What has not gone out yet is written during later waits on the
    // socket.
    void Send(const QByteArray& bytes) {
        FSocket.write(bytes);
        FSocket.waitForBytesWritten(2000);
    }
    /// The next frame, or an empty map when none comes within timeoutMs.
    QCborMap Next(int timeoutMs = 5000) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // Frames already in the reader come first, so two replies that arrived in one read are
            // handed out one by one.
            if (std::optional<QByteArray> payload = FReader.Next()) return DecodeFramePayload(*payload);
            if (timer.elapsed() > timeoutMs || FSocket.state() == QAbstractSocket::UnconnectedState) return {};
            FSocket.waitForReadyRead(50);
            FReader.Append(FSocket.readAll());
        }
    }
    /// Hello and log-in; true when the server opened a session.
    bool LogIn(const QString& user, const QString& password) {
        // Both frames are sent together without waiting for the hello's answer, and the two
        // replies are then read in order. FLast is set to the log-in reply; if the hello is
        // refused it keeps its former value.
        Send(HelloFrame() +
             Frame(2, WireOp::LogIn, {{WireKey::User, user}, {WireKey::Password, password}}));
        return Next().value(WireKey::Ok).toBool() && (FLast = Next()).value(WireKey::Ok).toBool();
    }
    const QCborMap& Last() const { return FLast; }
    /// Waits up to timeoutMs for the server to close; returns the reason of its error frame
    /// ("" when it closed without one, "(abierta)" when it did not close).
    QString ClosingReason(int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        QString reason;
        while (timer.elapsed() < timeoutMs) {
            // Short waits let the loop notice both the deadline and the closing soon after they
            // happen.
            FSocket.waitForReadyRead(50);
            FReader.Append(FSocket.readAll());
            try {
                // The error frame and the closing can arrive together, so complete frames are read
                // before the socket state is looked at. Other kinds of frame are ignored, and the
                // last error is the one returned.
                while (std::optional<QByteArray> payload = FReader.Next()) {
                    const QCborMap message = DecodeFramePayload(*payload);
                    if (IsConnectionError(message)) reason = message.value(WireKey::Error).toString();
                }
            } catch (const Exception&) {
                return QStringLiteral("(trama ilegible)");
            }
            if (FSocket.state() == QAbstractSocket::UnconnectedState) return reason;
        }
        return QStringLiteral("(abierta)");
    }

private:
    QTcpSocket FSocket;
    TFrameReader FReader;
    QCborMap FLast;
    bool FConnected = false;
};

/// A peer that is not the application server: it records what it receives and answers it once
/// with whatever respond() returns for the bytes so far (nothing while it returns nothing).
class FakePeer {
public:
    // Uses plain sockets and a thread of its own, so it can answer while the test's thread is
    // blocked inside a client call.
    explicit FakePeer(std::function<QByteArray(const QByteArray&)> respond) : FRespond(std::move(respond)) {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(FListener, 4);
        // The port was left at 0 for the system to choose, so it has to be read back before Name
        // can give it.
        socklen_t length = sizeof address;
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length);
        FPort = ntohs(address.sin_port);
        // Started last, when the listener is open and the members Serve uses have their values.
        FThread = std::thread([this] { Serve(); });
    }
    // The order matters: the thread is told to stop and joined before the listener it polls is
    // closed.
    ~FakePeer() {
        FStop = true;
        FThread.join();
        ::close(FListener);
    }
    QString Name() const { return QStringLiteral("127.0.0.1:%1").arg(FPort); }
    QByteArray Received() {
        std::lock_guard lock(FLock);
        return FReceived;
    }

private:
    // Handles one connection at a time until the destructor sets FStop. The polls of 50 ms keep a
    // silent peer from blocking that stop.
    void Serve() {
        while (!FStop) {
            pollfd p{FListener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(FListener, nullptr, nullptr);
            bool answered = false;
            while (!FStop) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 50) <= 0) continue;
                char buffer[4096];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                QByteArray all;
                {
                    std::lock_guard lock(FLock);
                    // The bytes of successive connections add up in the same buffer, so FRespond
                    // sees those of earlier connections too.
                    FReceived.append(buffer, n);
                    all = FReceived;
                }
                // After its one answer the connection is still read, so Received also shows what
                // the client sends next.
                if (answered) continue;
                const QByteArray reply = FRespond(all);
                if (reply.isEmpty()) continue;
                // MSG_NOSIGNAL in the send below keeps a client that has already left from ending
                // the test process with SIGPIPE.
                answered = true;
                ::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }

    std::function<QByteArray(const QByteArray&)> FRespond;
    int FListener = -1;
    quint16 FPort = 0;
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::mutex FLock;
    QByteArray FReceived;
};

/// An endless statement: it only ends when the server cuts it short.
const QString kEndlessQuery = QStringLiteral(
    "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 1000000000000) "
    "SELECT COUNT(*) FROM C");

template <class Engine> class ServerAbuse : public ::testing::Test {
protected:
    // Each test gets a new database of the engine it runs on. The tests write this->FUrl because
    // the member belongs to a base class that depends on the template parameter.
    void SetUp() override { FUrl = NewServerDatabase(Engine::kPostgres); }
    QString FUrl;
};
// Runs each TYPED_TEST of this fixture once per engine in ServerEngines.
TYPED_TEST_SUITE(ServerAbuse, ServerEngines, ServerEngineNames);

} // namespace

TEST(ServerAbuseBounds, FramesBuffersConnectionsAndSilenceAreBoundedWhileAnotherClientIsServed) {
    // The bounds are set low so that a few clients and a few seconds are enough to reach each of
    // them.
    ServerProcess server(NewServerDatabase(false),
                         {QStringLiteral("--max-buffered"), QStringLiteral("16"), QStringLiteral("--frame-timeout"),
                          QStringLiteral("2"), QStringLiteral("--login-timeout"), QStringLiteral("2"),
                          QStringLiteral("--max-connections-per-address"), QStringLiteral("10"),
                          QStringLiteral("--max-connections"), QStringLiteral("30")});
    // Stays connected through the whole test and is asked again after the stages below. It also
    // takes one place in the connection count.
    auto good = LoggedIn(server.Name());
    const double residentBefore = server.ResidentMiB();

    // Before the log-in a frame may be small only.
    RawClient big(server.Port());
    // The length alone must cause the refusal: 1048576 is announced against a limit of 65536, and
    // just 1000 bytes follow.
    big.Send(HelloFrame() + Header(1024 * 1024) + QByteArray(1000, 'x'));
    EXPECT_TRUE(big.Next().value(WireKey::Ok).toBool());
    EXPECT_TRUE(big.ClosingReason(5000).contains(QStringLiteral("excede el límite de 65536"))) ;

    // Logged-in clients each leave most of a 60 MiB frame unfinished: the budget of all buffered
    // bytes refuses them instead of growing the server.
    std::vector<std::unique_ptr<RawClient>> hoarders;
    const QByteArray chunk(4 * 1024 * 1024, 'x');
    for (int i = 0; i < 8; ++i) {
        auto c = std::make_unique<RawClient>(server.Port());
        ASSERT_TRUE(c->LogIn(QStringLiteral("ADMIN"), kAdminPassword)) << i;
        // Announces 60 MiB and sends 4. The log-in above matters, because before it the small
        // frame limit would refuse this first.
        c->Send(Header(60 * 1024 * 1024) + chunk);
        hoarders.push_back(std::move(c));
    }
    int refused = 0;
    for (auto& c : hoarders)
        refused += c->ClosingReason(3000).contains(QStringLiteral("memoria libre")) ? 1 : 0;
    // Eight chunks of 4 MiB make 32 MiB, so if 16 MiB may be held, four fit and at least four are
    // refused. A client that is closed for another reason, such as the frame timeout, is not
    // counted.
    EXPECT_GE(refused, 4);
    // Reserving the announced sizes would take 8 times 60 MiB, 480 MiB in all, far over this
    // bound.
    EXPECT_LT(server.ResidentMiB() - residentBefore, 64.0);
    EXPECT_TRUE(Served(*good));

    // A frame that never ends, and connections that never say a word, are closed with the reason.
    RawClient partial(server.Port());
    ASSERT_TRUE(partial.LogIn(QStringLiteral("ADMIN"), kAdminPassword));
    // 990 of the announced 1000 bytes never come, so the frame timeout has to end this connection.
    partial.Send(Header(1000) + QByteArray(10, 'x'));
    std::vector<std::unique_ptr<RawClient>> silent;
    // These come from an address of their own, so they do not use up the places of the address
    // that good and partial share.
    for (int i = 0; i < 8; ++i)
        silent.push_back(std::make_unique<RawClient>(server.Port(), QStringLiteral("127.0.0.3")));
    EXPECT_TRUE(partial.ClosingReason(8000).contains(QStringLiteral("no llegó completa")));
    for (auto& c : silent)
        EXPECT_TRUE(c->ClosingReason(8000).contains(QStringLiteral("No se completó el ingreso")));
    EXPECT_TRUE(Served(*good));

    // Connections per address, then in all.
    std::vector<std::unique_ptr<RawClient>> crowd;
    // Ten connections are exactly what one address may hold. They stay silent and the log-in
    // timeout of 2 seconds will close them, so the checks that follow must come soon.
    for (int i = 0; i < 10; ++i)
        crowd.push_back(std::make_unique<RawClient>(server.Port(), QStringLiteral("127.0.0.2")));
    RawClient eleventh(server.Port(), QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(eleventh.ClosingReason(3000).contains(QStringLiteral("demasiadas conexiones desde 127.0.0.2")));
    // Ten each from two further addresses, so no address passes its own bound. With the ten before
    // and good they fill the total of 30, and the next refusal comes from that bound.
    for (int i = 0; i < 20; ++i)
        crowd.push_back(std::make_unique<RawClient>(server.Port(), QStringLiteral("127.0.0.%1").arg(4 + i / 10)));
    RawClient oneTooMany(server.Port(), QStringLiteral("127.0.0.9"));
    EXPECT_TRUE(oneTooMany.ClosingReason(3000).contains(QStringLiteral("máximo de 30 conexiones")));
    EXPECT_TRUE(Served(*good));
    // The log is searched after several log-ins, so it would show a password written by any of
    // them.
    EXPECT_FALSE(server.Log().contains(kAdminPassword));
}

TYPED_TEST(ServerAbuse, LongStatementsEndAtTheirTimeoutAndNeverHoldTheOthers) {
    // Three endless statements on four workers and four database connections leave one of each for
    // the client that must still be served.
    ServerProcess server(this->FUrl, {QStringLiteral("--statement-timeout"), QStringLiteral("3"),
                                      QStringLiteral("--workers"), QStringLiteral("4"), QStringLiteral("--db-pool"),
                                      QStringLiteral("4")});
    auto good = LoggedIn(server.Name());
    std::atomic<int> ended{0};
    // Each thread writes its own slot, and the slots are read after the join, so no lock is
    // needed.
    std::vector<QString> outcomes(3);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&, i] {
            try {
                auto client = LoggedIn(server.Name());
                // Runs until the server ends the statement after 3 seconds; returning normally is
                // recorded as an outcome the check below rejects.
                client->AS_GetRecords(QStringLiteral("DtsPTemporal"), kEndlessQuery, {});
                outcomes[size_t(i)] = QStringLiteral("ended without error");
            } catch (const Exception& e) {
                outcomes[size_t(i)] = e.Message();
            }
            ++ended;
        });
    }
    // Long enough for the three clients to log in and start their statements, and well short of
    // the 3 second timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    // Served while every long statement still runs.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Served(*good));
        EXPECT_EQ(good->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                      QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"), {})
                      .Rows.size(),
                  1);
    }
    // Shows that the calls above were answered while the statements were running, and not after
    // they had ended.
    EXPECT_EQ(ended.load(), 0);
    for (std::thread& t : threads)
        t.join();
    // The three outcomes must all be the timeout message, which rules out a lost connection or a
    // failed log-in as the cause.
    for (const QString& outcome : outcomes)
        EXPECT_TRUE(outcome.contains(QStringLiteral("excedió el tiempo máximo"))) << outcome.toStdString();
    EXPECT_TRUE(Served(*good));
}

TYPED_TEST(ServerAbuse, AClientThatGoesAwayHasItsStatementCancelledAndSigtermEndsRunningCalls) {
    // One database connection in all: the next client is served only if the first one's endless
    // statement is cancelled when it leaves.
    ServerProcess server(this->FUrl, {QStringLiteral("--statement-timeout"), QStringLiteral("0"),
                                      QStringLiteral("--db-pool"), QStringLiteral("1"), QStringLiteral("--workers"),
                                      QStringLiteral("2"), QStringLiteral("--shutdown-grace"), QStringLiteral("1")});
    {
        auto leaving = LoggedIn(server.Name());
        // Set after the log-in, so the half second applies to the endless statement alone. The
        // client gives up, and leaving the block closes its connection while the server is still
        // at work.
        leaving->SetTimeoutMs(500);
        EXPECT_THROW(leaving->AS_GetRecords(QStringLiteral("DtsPTemporal"), kEndlessQuery, {}), Exception);
    }
    TConnectOptions patient;
    // Leaves time for the server to notice the departure and free the single database connection.
    patient.TimeoutMs = 20000;
    auto next = LoggedIn(server.Name(), QStringLiteral("ADMIN"), kAdminPassword, patient);
    EXPECT_TRUE(Served(*next));

    // SIGTERM with a call that would never end: it is cancelled after the grace time.
    const double idle = server.CpuSeconds();
    // Has a database connection of its own, outside the server's pool, whose single connection
    // will be busy.
    std::unique_ptr<SqlBackend> monitor = TypeParam::kPostgres ? OpenSqlBackend(this->FUrl) : nullptr;
    // However long a loaded machine takes to get there: PostgreSQL lists the statement as active,
    // SQLite has the server spend its time on it.
    const auto running = [&] {
        if (!monitor) return server.CpuSeconds() - idle >= 0.3;
        // The monitor's own query contains the searched text as well, so its backend is left out
        // by pid; otherwise the count would never be 0.
        return monitor
                   ->Execute(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                            "AND state = 'active' AND pid <> pg_backend_pid() "
                                            "AND query LIKE '%WITH RECURSIVE C(X)%'"))
                   .Rows.first()
                   .first()
                   .toInt() > 0;
    };
    // The call is meant to be cut off, so its exception is expected and dropped.
    std::thread endless([&] {
        try {
            next->AS_GetRecords(QStringLiteral("DtsPTemporal"), kEndlessQuery, {});
        } catch (const Exception&) {
        }
    });
    // A limit on the wait, not a fixed pause: the loop goes on as soon as the statement is seen
    // running.
    const QDeadlineTimer patience(30000);
    while (!running() && !patience.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(patience.hasExpired());
    ::kill(pid_t(server.Process().processId()), SIGTERM);
    // Waits far longer than the grace time of 1 second, so a slow machine does not fail the test.
    const bool finished = server.Process().waitForFinished(15000);
    // Comes before the ASSERT, which would leave the function with the thread still joinable and
    // so end the whole process.
    endless.join();
    ASSERT_TRUE(finished) << server.Log().toStdString();
    // Having to cancel a call still counts as an orderly end, and the log must name exactly one
    // cancelled call.
    EXPECT_EQ(server.Process().exitCode(), 0);
    EXPECT_TRUE(server.Log().contains(QStringLiteral("cancelando 1 llamadas"))) << server.Log().toStdString();
}

TYPED_TEST(ServerAbuse, ALockEndsWithTheCallThatTookItAndLockWaitsAreBounded) {
    ServerProcess server(this->FUrl, {});
    auto holder = LoggedIn(server.Name());
    // In SQLite a plain BEGIN takes no lock until the first access, while BEGIN IMMEDIATE takes
    // the write lock at once. The list holds the statements, a place for their results and one for
    // the error text.
    QVariantList begin{QVariantList{TypeParam::kPostgres ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")},
                       Unassigned(), QString()};
    // The result is not checked: what counts is that nothing stays locked once the call has
    // returned.
    holder->Call(QStringLiteral("EjecutarSQL"), begin);
    auto other = LoggedIn(server.Name());
    QVariantList update{QVariantList{QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'Calle 1b' WHERE COD_EMPR = 1 "
                                                    "AND RMT_UBIF = 1")},
                        Unassigned(), QString()};
    // A transaction left open by the other client's call would hold the SQLite write lock and make
    // this update fail.
    EXPECT_EQ(other->Call(QStringLiteral("EjecutarSQL"), update).toInt(), 0) << update.value(2).toString().toStdString();
    EXPECT_TRUE(Served(*holder));

    // Two connections on one row: the second waits for the lock no longer than its bound.
    std::unique_ptr<SqlBackend> first = OpenSqlBackend(this->FUrl, SqlLimits{0, 500});
    std::unique_ptr<SqlBackend> second = OpenSqlBackend(this->FUrl, SqlLimits{0, 500});
    first->Begin();
    first->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'A' WHERE COD_EMPR = 1 AND RMT_UBIF = 2"));
    try {
        // The uncommitted update above holds the lock, so this must raise; going on to the next
        // line means the wait was not bounded as expected.
        second->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'B' WHERE COD_EMPR = 1 AND RMT_UBIF = 2"));
        ADD_FAILURE() << "the second writer should give up";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("bloqueados por otro usuario"))) << e.Message().toStdString();
    }
    first->Rollback();
}

TEST(ServerAbuseLogIn, GuessesAreThrottledPerUserAndAddressAndLoggedWithoutThePassword) {
    ServerProcess server(NewServerDatabase(false),
                         {QStringLiteral("--login-attempts"), QStringLiteral("3"), QStringLiteral("--login-lock-max"),
                          QStringLiteral("60")});
    // Opens a new connection for each attempt, so a count kept per connection would start again
    // each time. Returns the error text, or "ok".
    auto attempt = [&](const QString& user, const QString& password) {
        try {
            ConnectAppServer(server.Name())->LogIn(user, password);
            return QStringLiteral("ok");
        } catch (const Exception& e) {
            return e.Message();
        }
    };
    // Three failures are allowed, and each of them still gets the ordinary refusal; the lock shows
    // from the fourth attempt on.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attempt(QStringLiteral("ADMIN"), QStringLiteral("mala-%1").arg(i)), QStringLiteral("Usuario o clave inválidos"));
    // Locked now, even with the right password, for the user and for the address.
    EXPECT_EQ(attempt(QStringLiteral("ADMIN"), kAdminPassword), LoginThrottledMessage());
    // ANA has no failure of her own, so this refusal comes from the address. The unknown user
    // below gets the same text, which therefore does not reveal whether a user exists.
    EXPECT_EQ(attempt(QStringLiteral("ANA"), kAnaPassword), LoginThrottledMessage());
    EXPECT_EQ(attempt(QStringLiteral("NADIE"), QStringLiteral("x")), LoginThrottledMessage());
    // Another address still logs in a user that has no failures.
    RawClient elsewhere(server.Port(), QStringLiteral("127.0.0.2"));
    // Succeeds although ANA was turned away a moment ago, so a throttled attempt does not count as
    // a failure of that user.
    EXPECT_TRUE(elsewhere.LogIn(QStringLiteral("ANA"), kAnaPassword));
    RawClient admin(server.Port(), QStringLiteral("127.0.0.2"));
    // The right password from an address without failures is still refused, which shows that the
    // user's lock does not depend on the address.
    EXPECT_FALSE(admin.LogIn(QStringLiteral("ADMIN"), kAdminPassword));
    EXPECT_EQ(admin.Last().value(WireKey::Error).toString(), LoginThrottledMessage());

    const QString log = server.Log();
    EXPECT_TRUE(log.contains(QStringLiteral("ingreso fallido: usuario ADMIN, dirección 127.0.0.1, ") +
                             QDate::currentDate().toString(Qt::ISODate)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ingreso rechazado por intentos fallidos: usuario ANA")));
    // The wrong guesses share this beginning, so one search covers the three of them.
    EXPECT_FALSE(log.contains(QStringLiteral("mala-")));
    EXPECT_FALSE(log.contains(kAdminPassword));
}

TYPED_TEST(ServerAbuse, GuessesSpreadOverTwoServersOfOneDatabaseCountTogether) {
    const QStringList options{QStringLiteral("--login-attempts"), QStringLiteral("4"), QStringLiteral("--login-lock-max"),
                              QStringLiteral("60")};
    // Two processes on one database with the same limit of four.
    ServerProcess first(this->FUrl, options), second(this->FUrl, options);
    // The refusal text is returned so that an ordinary failure can be told from a throttled one.
    auto attempt = [](ServerProcess& server, const QString& password) {
        try {
            ConnectAppServer(server.Name())->LogIn(QStringLiteral("ADMIN"), password);
            return QStringLiteral("ok");
        } catch (const Exception& e) {
            return e.Message();
        }
    };
    // Two guesses on each: either server alone would still let the next one through.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(attempt(i % 2 ? first : second, QStringLiteral("mala-%1").arg(i)),
                  QStringLiteral("Usuario o clave inválidos"));
    // Guesses 0 and 2 went to the second server, 1 and 3 to the first. Each has seen two failures,
    // below its limit of 4, and yet both refuse the right password, which takes a count they
    // share.
    EXPECT_EQ(attempt(first, kAdminPassword), LoginThrottledMessage());
    EXPECT_EQ(attempt(second, kAdminPassword), LoginThrottledMessage());
}

TEST(ServerAbusePool, ManyClientsAndFailedLogInsHoldOnlyThePoolOfPostgresConnections) {
    const QString url = NewServerDatabase(true);
    std::unique_ptr<SqlBackend> monitor = OpenSqlBackend(url);
    // Counts the connections to this database and takes off one for the monitor itself.
    auto connectionsNow = [&] {
        return monitor->Execute(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"))
                   .Rows.first()
                   .first()
                   .toInt() -
               1;
    };
    {
        // The high number of attempts keeps the 30 wrong log-ins below from being throttled, so
        // they really reach the password check.
        ServerProcess server(url, {QStringLiteral("--db-pool"), QStringLiteral("3"), QStringLiteral("--login-attempts"),
                                   QStringLiteral("1000")});
        std::vector<std::unique_ptr<TRemoteAppServer>> clients;
        // Each client is served right away while those before it stay connected, ten times as many
        // clients as there are pooled connections.
        for (int i = 0; i < 30; ++i) {
            clients.push_back(LoggedIn(server.Name()));
            EXPECT_TRUE(Served(*clients.back()));
        }
        std::vector<std::unique_ptr<RawClient>> wrong;
        for (int i = 0; i < 30; ++i) {
            // Kept in the vector, so the refused connections are still held by the client side
            // when the database connections are counted.
            wrong.push_back(std::make_unique<RawClient>(server.Port()));
            EXPECT_FALSE(wrong.back()->LogIn(QStringLiteral("ADMIN"), QStringLiteral("mala")));
        }
        EXPECT_LE(connectionsNow(), 3);
        for (auto& c : clients)
            EXPECT_TRUE(Served(*c));
        // Counted again after another call from each client, since those calls might have opened
        // further connections.
        EXPECT_LE(connectionsNow(), 3);
    }

    // A database that refuses new connections: who has not logged in hears nothing about it.
    ServerProcess server(url, {});
    // Connected to a different database of the same PostgreSQL instance, because one that refuses
    // connections cannot be set so from within.
    std::unique_ptr<SqlBackend> admin = OpenSqlBackend(PgTestInstance::Shared().Url());
    // The path of the URL is the database name with a slash in front, which mid(1) removes.
    const QString database = QUrl(url).path().mid(1);
    admin->Execute(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(database));
    QString message;
    try {
        ConnectAppServer(server.Name())->LogIn(QStringLiteral("ADMIN"), kAdminPassword);
    } catch (const Exception& e) {
        message = e.Message();
    }
    // Undone right after the one log-in, before the results are checked.
    admin->Execute(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true").arg(database));
    EXPECT_TRUE(message.contains(QStringLiteral("no puede atender el ingreso"))) << message.toStdString();
    // Someone who has not logged in must not learn the port, name or address of the database. The
    // next check finds the failure in the server's log instead.
    for (const QString& secret : {QString::number(PgTestInstance::Shared().Port()), database, QStringLiteral("127.0.0.1")})
        EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    EXPECT_TRUE(server.Log().contains(QStringLiteral("error de la base de datos antes del ingreso")));
}

class ServerAbuseTls : public SelfSignedTlsTest {};

TEST_F(ServerAbuseTls, ADemandedTlsCannotBeStrippedAndATlsOnlyServerSpeaksNothingInTheClear) {
    // A peer in between answers the hello itself, in the clear, saying there is no TLS.
    FakePeer stripper([](const QByteArray& received) {
        // The peer passes in the bytes received so far on each call, so a new reader starts from
        // the first byte every time. An unfinished frame gives no payload, and the empty reply
        // makes the peer wait for more.
        TFrameReader reader;
        reader.Append(received);
        try {
            if (std::optional<QByteArray> payload = reader.Next()) {
                const QCborMap hello = DecodeFramePayload(*payload);
                // Repeats the id of the hello, so the client would take this for the answer to its
                // own request.
                return EncodeFrame(QCborMap{{WireKey::Id, hello.value(WireKey::Id)},
                                            {WireKey::Ok, true},
                                            {WireKey::Server, kAppServerVersion},
                                            {WireKey::Tls, false}});
            }
        } catch (const Exception&) {
        }
        // Bytes that form no readable frame, such as those of a TLS handshake, end here without an
        // answer.
        return QByteArray();
    });
    // Two ways of asking for TLS: naming the certificates to trust while the mode keeps its
    // default, and requiring it without naming any. Neither may continue in the clear.
    TConnectOptions withCa;
    withCa.CaCertificates = QSslCertificate::fromPath(FCert);
    withCa.TimeoutMs = 1500;
    TConnectOptions required;
    required.Tls = TTlsMode::Require;
    required.TimeoutMs = 1500;
    for (const TConnectOptions& options : {withCa, required})
        EXPECT_THROW(LoggedIn(stripper.Name(), QStringLiteral("ADMIN"), kAdminPassword, options), Exception);
    // The host's connection takes the suite's setting.
    ASSERT_TRUE(QDir().mkpath(TesmarRoot() + QStringLiteral("/Version")));
    QFile settings(TesmarRoot() + QStringLiteral("/Version/servidor.ini"));
    // The file has to be in place before the log-in below. The host object gets no TLS option of
    // its own, so the demand can come from this setting alone.
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[TLS]\nExigir=S\n");
    settings.close();
    TDCOMConnection host(nullptr);
    host.SetComputerName(stripper.Name());
    host.Options().TimeoutMs = 1500;
    EXPECT_THROW(host.LogIn(QStringLiteral("ADMIN"), kAdminPassword), Exception);
    // Removed so that the setting does not reach the connections made later on.
    QFile::remove(settings.fileName());
    // Without this the two checks below would also hold if no client had ever reached the peer.
    EXPECT_FALSE(stripper.Received().isEmpty());
    EXPECT_FALSE(stripper.Received().contains(kAdminPassword.toUtf8()));
    // A piece from inside the frame, past its length, so that the search does not depend on how
    // long the hello was.
    EXPECT_FALSE(stripper.Received().contains(HelloFrame().mid(8, 16))); // not even a hello in the clear

    // A real server with the fixture's certificate. The client that trusts it must get through,
    // which shows that the refusals above were not caused by the options themselves.
    ServerProcess server(NewServerDatabase(false), {QStringLiteral("--tls-cert"), FCert, QStringLiteral("--tls-key"),
                                                    FKey, QStringLiteral("--tls-only")});
    auto secure = LoggedIn(server.Name(), QStringLiteral("ADMIN"), kAdminPassword, withCa);
    EXPECT_TRUE(secure->IsPrivate());
    EXPECT_TRUE(Served(*secure));
    TConnectOptions clear;
    clear.Tls = TTlsMode::Off;
    try {
        // Must fail while connecting, before any user or password is given.
        ConnectAppServer(server.Name(), clear);
        ADD_FAILURE() << "a TLS-only server must not greet in the clear";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("solo acepta conexiones seguras"))) << e.Message().toStdString();
    }
}

TEST(ServerAbuseErrors, APeerThatIsNotATesmarServerIsNamedAsSuch) {
    // Answers the client's first bytes with a web server's reply, whatever they are.
    FakePeer web([](const QByteArray&) {
        return QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    });
    TConnectOptions quick;
    quick.TimeoutMs = 3000;
    try {
        ConnectAppServer(web.Name(), quick);
        ADD_FAILURE() << "a web server is no application server";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no es un servidor de aplicaciones Tesmar")))
            << e.Message().toStdString();
        // The status line of the foreign reply has to be in the message too, so the reader can
        // tell what is listening there.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("HTTP/1.1 400 Bad Request"))) << e.Message().toStdString();
    }
    // The length is given because these bytes are not text. The reply is not HTTP either, so a
    // different message is expected.
    FakePeer mute([](const QByteArray&) { return QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8); });
    try {
        ConnectAppServer(mute.Name(), quick);
        ADD_FAILURE() << "binary noise is no application server";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("responde otro protocolo"))) << e.Message().toStdString();
    }
}

namespace {

/// A server database reached through the transaction pooler, with database defaults that would
/// break the server's dates did it rely on them.
QString PooledServerDatabase(QString* direct = nullptr) {
    // This URL leads straight to PostgreSQL; the function returns the pooled one for the servers
    // and gives out this one for looking at the data.
    const QString url = NewServerDatabase(true);
    std::unique_ptr<SqlBackend> admin = OpenSqlBackend(PgTestInstance::Shared().Url());
    // A database default applies to sessions opened afterwards, so it is set before any server
    // connects through the pooler.
    admin->Execute(QStringLiteral("ALTER DATABASE \"%1\" SET DateStyle = 'SQL, DMY'").arg(QUrl(url).path().mid(1)));
    if (direct) *direct = url;
    return PgBouncerInstance::Shared().Pooled(url);
}

// Each server started with these options may hold four connections, so two of them share eight.
const QStringList kPooled{QStringLiteral("--db-pooler"), QStringLiteral("--db-pool"), QStringLiteral("4")};

// Runs one statement through the server and returns the first number of the result list, which the
// callers use as the count of rows changed. A result other than 0 raises with the text from
// args[2].
int RunClientSql(TRemoteAppServer& client, const QString& sql) {
    QVariantList args{QVariantList{sql}, Unassigned(), QString()};
    if (client.Call(QStringLiteral("EjecutarSQL"), args).toInt() != 0)
        throw Exception(QStringLiteral("EjecutarSQL: ") + args.value(2).toString());
    return args.value(1).toList().value(0).toInt();
}

/// Runs body at once for count clients, client c logged in to servers[c % 2]; each client's
/// failure, if any, is reported.
void RunClients(int count, ServerProcess* const (&servers)[2], const std::function<void(TRemoteAppServer&, int)>& body) {
    // One slot per client, written by its own thread and read after the join. The exception must
    // be caught inside the thread, because one that escapes would end the process.
    std::vector<std::string> failures(static_cast<size_t>(count));
    std::vector<std::thread> threads;
    for (int c = 0; c < count; ++c) {
        threads.emplace_back([&, c] {
            try {
                // The temporary client lives until body returns, so its connection stays open for
                // the whole run. Even numbers go to the first server, odd ones to the second.
                body(*LoggedIn(servers[c % 2]->Name()), c);
            } catch (const std::exception& e) {
                failures[size_t(c)] = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int c = 0; c < count; ++c)
        EXPECT_EQ(failures[size_t(c)], std::string()) << "client " << c;
}

} // namespace

TEST(ServerBehindPooler, ClientsOfTwoServersNumberFetchApplyAndRunSqlCorrectly) {
    QString direct;
    const QString pooled = PooledServerDatabase(&direct);
    // A server that is not told about the pooler says what to do instead of failing obscurely.
    {
        ServerProcess unaware(pooled, {});
        // This server is expected to end by itself, so the wait runs until it exits or 20 seconds
        // have passed.
        unaware.Process().waitForFinished(20000);
        EXPECT_NE(unaware.Process().exitCode(), 0);
        EXPECT_TRUE(unaware.Log().contains(QStringLiteral("--db-pooler"))) << unaware.Log().toStdString();
    }
    ServerProcess first(pooled, kPooled), second(pooled, kPooled);
    constexpr int kClients = 8, kRounds = 10;
    // Day 4 and month 3 can be exchanged and still make a valid date, so a mix-up caused by the
    // DMY default is caught when the value is compared.
    const QDateTime stamp(QDate(2026, 3, 4), QTime(5, 6, 7));
    const QString sql = QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, ACT_HORA FROM SO_UBIFI "
                                       "WHERE COD_EMPR = 1 AND RMT_UBIF = :RMT_UBIF");
    std::vector<std::vector<int>> numbers(kClients);
    RunClients(kClients, {&first, &second}, [&](TRemoteAppServer& client, int c) {
        for (int i = 0; i < kRounds; ++i) {
            // Asks for the next RMT_UBIF of SO_UBIFI; eight clients on two servers do this at
            // once, so the numbers must be handed out without overlap.
            QVariantList numbering{QVariantList{1, QStringLiteral("SO_UBIFI"), QStringLiteral("RMT_UBIF")}};
            const int number = client.Call(QStringLiteral("GenerarRMT"), numbering).toInt();
            numbers[size_t(c)].push_back(number);
            const QList<TParamValue> key{{QStringLiteral("RMT_UBIF"), TFieldType::ftInteger, number}};
            TDeltaPacket delta;
            // The row does not exist yet. This fetch is for the field descriptions that the delta
            // needs.
            delta.Fields = client.AS_GetRecords(QStringLiteral("DtsPTemporal"), sql, key).Fields;
            // An insert has no old values. The new ones follow the column order of the query:
            // company, number, address, time.
            delta.Records = {
                {TUpdateStatus::usInserted, {}, {1, number, QStringLiteral("Sede %1").arg(number), stamp}}};
            // Starts at -1, so an output that was never written cannot pass for "no errors".
            int errorCount = -1;
            const QList<TRecordError> errors =
                client.AS_ApplyUpdates(QStringLiteral("DtsPTemporal"), sql, delta, 0, errorCount);
            if (errorCount != 0 || !errors.isEmpty())
                throw Exception(QStringLiteral("apply: ") + (errors.isEmpty() ? QString() : errors[0].Message));
            // Adds " bis" by way of plain SQL. A count of 1 shows that the inserted row was
            // already visible to a separate call.
            if (RunClientSql(client, QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = DIR_UBIC || ' bis' "
                                                    "WHERE COD_EMPR = 1 AND RMT_UBIF = %1")
                                         .arg(number)) != 1)
                throw Exception(QStringLiteral("the update did not find its row"));
            // Reads back what both writes left: for number 6 the address must be "Sede 6 bis" and
            // the time equal to stamp.
            const TDataPacketData back = client.AS_GetRecords(QStringLiteral("DtsPTemporal"), sql, key);
            if (back.Rows.size() != 1 || back.Rows[0][2].toString() != QStringLiteral("Sede %1 bis").arg(number) ||
                back.Rows[0][3].toDateTime() != stamp)
                throw Exception(QStringLiteral("row %1 read back wrong").arg(number));
        }
    });
    // A set drops repeated numbers, so its size reaches 80 only if none was given out twice.
    std::set<int> all;
    for (const std::vector<int>& mine : numbers)
        all.insert(mine.begin(), mine.end());
    // Numbers unique and without gaps, after the stored maximum 5; every row there as written.
    EXPECT_EQ(all.size(), std::size_t(kClients * kRounds));
    ASSERT_FALSE(all.empty());
    // 80 different numbers that start at 6 and end at 85 leave no room for a gap.
    EXPECT_EQ(*all.begin(), 6);
    EXPECT_EQ(*all.rbegin(), 5 + kClients * kRounds);
    // Looks at the data on a direct connection, apart from the servers and the pooler.
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(direct);
    const SqlResult written = db->Execute(
        QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1 AND DIR_UBIC LIKE 'Sede % bis' AND ACT_HORA = :H"),
        {{QStringLiteral("H"), TFieldType::ftDateTime, stamp}});
    EXPECT_EQ(written.Rows[0][0].toInt(), kClients * kRounds);
    // Each round writes twice, an insert and an update, and the table must hold one row for each:
    // 2 times 80, or 160.
    EXPECT_EQ(db->Execute(QStringLiteral("SELECT COUNT(*) FROM SV_BITAC")).Rows[0][0].toInt(), 2 * kClients * kRounds);
}

TEST(ServerBehindPooler, EditsOfOneRowFromTwoServersAreAppliedOrReportedAsConflicts) {
    QString direct;
    const QString pooled = PooledServerDatabase(&direct);
    // From 0, each row's counter must end up equal to the number of edits applied to it.
    OpenSqlBackend(direct)->Execute(QStringLiteral("UPDATE SO_UBIFI SET CAS_CONT = 0"));
    ServerProcess first(pooled, kPooled), second(pooled, kPooled);
    const QString sql = QStringLiteral("SELECT COD_EMPR, RMT_UBIF, CAS_CONT FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF");
    std::atomic<int> applied[3] = {0, 0, 0};
    std::atomic<int> conflicts{0}, attempts{0};
    RunClients(8, {&first, &second}, [&](TRemoteAppServer& client, int c) {
        for (int i = 0; i < 25; ++i) {
            const TDataPacketData packet = client.AS_GetRecords(QStringLiteral("DtsPTemporal"), sql, {});
            // Spreads the clients over the rows but still makes them meet: with three rows,
            // clients 0, 3 and 6 take the same one in the same round.
            const int row = (c + i) % int(packet.Rows.size());
            TDeltaPacket delta;
            delta.Fields = packet.Fields;
            const QVariantList old = packet.Rows[row];
            // The old values are those just read, and Unassigned marks the columns that do not
            // change. If someone else raised the counter in between, the old value no longer fits
            // and the edit must be reported as a conflict.
            delta.Records = {{TUpdateStatus::usModified, old, {Unassigned(), Unassigned(), old[2].toInt() + 1}}};
            int errorCount = 0;
            const QList<TRecordError> errors =
                client.AS_ApplyUpdates(QStringLiteral("DtsPTemporal"), sql, delta, -1, errorCount);
            ++attempts;
            // Two outcomes are valid, an edit applied without errors or exactly one conflict;
            // anything else stops the client and is reported.
            if (errorCount == 0 && errors.isEmpty())
                ++applied[row];
            else if (errorCount == 1 && errors.size() == 1 &&
                     errors[0].Message.contains(QStringLiteral("modificado por otro usuario")))
                ++conflicts;
            else
                throw std::runtime_error("unexpected apply reply");
        }
    });
    // Each attempt must be either applied or in conflict; with eight clients of 25 rounds that is
    // 200 when no client stops early.
    EXPECT_EQ(applied[0] + applied[1] + applied[2] + conflicts, attempts.load());
    // Without a conflict the edits never overlapped, and the comparison below would say nothing
    // about concurrent changes.
    EXPECT_GT(conflicts.load(), 0);
    // No change lost or applied twice.
    const SqlResult rows = OpenSqlBackend(direct)->Execute(sql);
    ASSERT_EQ(rows.Rows.size(), 3);
    // Each applied edit adds exactly 1, so a lower counter would mean a lost change and a higher
    // one a change made twice.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rows.Rows[r][2].toInt(), applied[r].load()) << "row " << r;
}

TEST(ServerBehindPooler, StatementAndLockBoundsHoldAndOtherClientsAreServed) {
    QString direct;
    const QString pooled = PooledServerDatabase(&direct);
    // The lock bound is the shorter one, so an update waiting for a row reaches it before the
    // statement timeout.
    ServerProcess server(pooled, kPooled + QStringList{QStringLiteral("--statement-timeout"), QStringLiteral("2"),
                                                       QStringLiteral("--lock-timeout"), QStringLiteral("1")});
    auto good = LoggedIn(server.Name());
    // Written by the runner thread and read only after it has been joined.
    std::string endless;
    std::thread runner([&] {
        try {
            LoggedIn(server.Name())->AS_GetRecords(QStringLiteral("DtsPTemporal"), kEndlessQuery, {});
            endless = "ended without error";
        } catch (const Exception& e) {
            endless = e.Message().toStdString();
        }
    });
    // By now the statement should be running, with most of its 2 seconds left for the calls that
    // must still be served.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Served(*good));
    EXPECT_EQ(good->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                  QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"), {})
                  .Rows.size(),
              1);
    runner.join();
    // The text includes the limit, which shows that the value from the command line is the one
    // that took effect.
    EXPECT_NE(endless.find("excedió el tiempo máximo de 2.0 segundos"), std::string::npos) << endless;

    // Holds the row from outside the server, on a direct connection with a transaction left open,
    // so the server's client has to wait for it.
    std::unique_ptr<SqlBackend> holder = OpenSqlBackend(direct);
    holder->Begin();
    holder->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'A' WHERE COD_EMPR = 1 AND RMT_UBIF = 2"));
    try {
        // Expected to fail after 1 second of waiting. The message names the lock and its limit, so
        // it cannot be confused with the statement timeout.
        RunClientSql(*good, QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'B' WHERE COD_EMPR = 1 AND RMT_UBIF = 2"));
        ADD_FAILURE() << "the locked row should not be written";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("bloqueados por otro usuario; se esperó 1.0 segundos")))
            << e.Message().toStdString();
    }
    holder->Rollback();
    // The same statement goes through once the row is free, so the failed attempt left neither a
    // lock nor an unusable connection behind.
    EXPECT_EQ(RunClientSql(*good, QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'B' WHERE COD_EMPR = 1 AND RMT_UBIF = 2")), 1);
}
