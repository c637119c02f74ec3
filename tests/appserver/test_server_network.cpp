// The server over TCP and TLS on loopback: requests, refused frames, numbering from many clients
// and two server instances, and a bounded load of clients editing the same rows.

#include "appserver/InProcessTransport.h"
#include "appserver/NetworkServer.h"
#include "appserver/support/SelfSignedTls.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TFMTBCDField.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/remote/WireFormat.h"
#include "platform/rtl/Exceptions.h"
#include "appserver/support/ServerProcess.h"
#include "test_server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <atomic>
#include <set>
#include <thread>

using namespace server_test;

namespace {

// Starts real servers on loopback ports and works them with ordinary clients, raw sockets and
// threads. RunningServer builds the core and the network layer and collects the log; LoggedIn
// connects to it by name and passes both log-ins, while HelloFrame, ClosedByServer and
// ClosingReason serve the tests that write frames themselves. In the tests with many clients each
// thread has its own connection and result slot, and the totals are compared after the threads are
// joined. GoogleTest owns the environment registered here and sets it up before the first test.
[[maybe_unused]] ::testing::Environment* const gQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment("test_appserver_server"));

/// A server on a free loopback port whose log lines the test can read.
struct RunningServer {
    // Log is set before Listen so that no line is missed. Port 0 lets the system choose a free
    // port and Listen returns the one it got, so several servers can run side by side. The
    // callback holds this, so the object has to stay where it was built.
    explicit RunningServer(const QString& url, NetworkServerOptions net = {}) {
        AppServerOptions options;
        options.DatabaseUrl = url;
        Core = std::make_shared<AppServerCore>(options);
        Server = std::make_unique<NetworkServer>(Core, net);
        Server->Log = [this](const QString& line) {
            QMutexLocker lock(&LogLock);
            Lines << line;
        };
        Port = Server->Listen(QHostAddress::LocalHost, 0);
    }
    QString Name() const { return QStringLiteral("127.0.0.1:%1").arg(Port); }
    // Returns a copy made under the lock, so a test can search it while the server goes on
    // writing.
    QStringList Log() {
        QMutexLocker lock(&LogLock);
        return Lines;
    }

    // The log outlives the server, which writes to it until it is closed.
    QMutex LogLock;
    QStringList Lines;
    std::shared_ptr<AppServerCore> Core;
    // Members are destroyed from the last to the first: the server goes before the core it uses,
    // and both before the lines and the lock that its callback needs.
    std::unique_ptr<NetworkServer> Server;
    quint16 Port = 0;
};

// Throws when the program log-in fails, unlike an EXPECT: the worker threads catch the exception
// and keep its text for the main thread to report.
std::unique_ptr<TRemoteAppServer> LoggedIn(const QString& name, const TConnectOptions& options = {}) {
    auto server = ConnectAppServer(name, options);
    const QString session = server->LogIn(QStringLiteral("ADMIN"), kAdminPassword);
    QVariantList args{LoginRequest(session, QStringLiteral("ADMIN"), kAdminPassword, 1), Unassigned(),
                      QString()};
    if (server->Call(QStringLiteral("ProgramLogin"), args).toInt() != 0)
        throw Exception(QStringLiteral("ProgramLogin: ") + args.value(2).toString());
    return server;
}

/// True when the server closes the raw connection within a few seconds; received gets what it
/// sent before.
bool ClosedByServer(QTcpSocket& socket, QByteArray* received = nullptr) {
    // Waits in steps of 100 ms for up to 5 seconds. Each turn reads before it looks at the state,
    // so bytes that arrive together with the close still reach the caller.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        socket.waitForReadyRead(100);
        const QByteArray bytes = socket.readAll();
        if (received) received->append(bytes);
        if (socket.state() == QAbstractSocket::UnconnectedState) return true;
    }
    return false;
}

/// The reason of the error frame a server sent before closing, empty when there was none.
QString ClosingReason(const QByteArray& received) {
    // Goes through the complete frames in order and keeps the text of the last connection error. A
    // frame that cannot be decoded ends the search, and what was found up to then is returned.
    TFrameReader reader;
    reader.Append(received);
    QString reason;
    try {
        while (std::optional<QByteArray> payload = reader.Next()) {
            const QCborMap message = DecodeFramePayload(*payload);
            if (IsConnectionError(message)) reason = message.value(QStringLiteral("error")).toString();
        }
    } catch (const Exception&) {
    }
    return reason;
}

// Leaves out the version that the hello in the dispatch tests carries; the server accepts it like
// this, as the slow connection further down shows.
QByteArray HelloFrame() {
    return EncodeFrame(QCborMap{{QStringLiteral("id"), 1},
                                {QStringLiteral("op"), WireOp::Hello},
                                {QStringLiteral("classId"), kServerClassId},
                                {QStringLiteral("progId"), kServerProgId}});
}

template <class Engine> class ServerNetwork : public ::testing::Test {
protected:
    // Only the database is prepared here. The tests start their own servers, since one of them
    // needs two on the same database.
    void SetUp() override { FUrl = NewServerDatabase(Engine::kPostgres); }
    QString FUrl;
};

TYPED_TEST_SUITE(ServerNetwork, ServerEngines, ServerEngineNames);

TYPED_TEST(ServerNetwork, FetchApplyAndDispatchOverTcp) {
    RunningServer running(this->FUrl);
    auto server = LoggedIn(running.Name());
    // Plain TCP does not count as private, whereas the in-process connection does.
    EXPECT_FALSE(server->IsPrivate());

    const QString sql = QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, ACT_HORA FROM SO_UBIFI WHERE "
                                       "COD_EMPR = :PSM_COD_EMPR ORDER BY RMT_UBIF");
    const QList<TParamValue> params{{QStringLiteral("PSM_COD_EMPR"), TFieldType::ftSmallint, 1}};
    TDataPacketData packet = server->AS_GetRecords(QStringLiteral("DtsPTemporal"), sql, params);
    ASSERT_EQ(packet.Rows.size(), 3);
    // ACT_HORA is empty in this row and has to arrive as null, so the stamp set on another row
    // below is a real change.
    EXPECT_TRUE(VarIsNull(packet.Rows[0][3]));

    const QDateTime stamp(QDate(2026, 7, 8), QTime(9, 10, 11));
    TDeltaPacket delta;
    delta.Fields = packet.Fields;
    // One record of each kind: the modified one has old and new values, the inserted one only new
    // values, the deleted one only the old row.
    delta.Records = {{TUpdateStatus::usModified,
                      packet.Rows[1],
                      {Unassigned(), Unassigned(), QStringLiteral("Calle ñ"), stamp}},
                     {TUpdateStatus::usInserted, {}, {1, 30, QStringLiteral("Nueva"), Null()}},
                     {TUpdateStatus::usDeleted, packet.Rows[2], {}}};
    int errorCount = -1;
    // A limit of 0 tolerates no error, so the three changes are expected to go through together.
    EXPECT_TRUE(server->AS_ApplyUpdates(QStringLiteral("DtsPTemporal"), sql, delta, 0, errorCount).isEmpty());
    EXPECT_EQ(errorCount, 0);
    packet = server->AS_GetRecords(QStringLiteral("DtsPTemporal"), sql, params);
    // One row was added and one deleted, so there are 3 again; number 30 is the highest and comes
    // last.
    ASSERT_EQ(packet.Rows.size(), 3);
    EXPECT_EQ(packet.Rows[1][2].toString(), QStringLiteral("Calle ñ"));
    EXPECT_EQ(packet.Rows[1][3].toDateTime(), stamp);
    EXPECT_EQ(packet.Rows[2][1].toInt(), 30);

    // The length of the byte array is given because its first byte is zero; taken as a C string it
    // would be empty.
    QVariantList args{
        QVariantList{QStringLiteral("Eco"), Null(), Unassigned(), QVariantList{QByteArray("\0\1", 2)}},
        Unassigned()};
    EXPECT_EQ(server->Call(QStringLiteral("Generic"), args).toInt(), 0);
    const QVariantList reply = args[1].toList();
    // The empty error text and the three values sent, which are therefore found from index 1 on.
    ASSERT_EQ(reply.size(), 4);
    EXPECT_TRUE(VarIsNull(reply[1]));
    EXPECT_TRUE(VarIsEmpty(reply[2]));
    EXPECT_EQ(reply[3].toList().value(0).toByteArray(), QByteArray("\0\1", 2));
    EXPECT_TRUE(running.Log().join(u'\n').contains(QStringLiteral("conexión aceptada")));
    // The log-in went through this server, so its log is searched to make sure the password was
    // not written there.
    EXPECT_FALSE(running.Log().join(u'\n').contains(kAdminPassword));
}

TEST(ServerNetworkFrames, BadFramesCloseOnlyThatConnection) {
    RunningServer running(NewServerDatabase(false));
    // This client stays connected through all the bad frames and makes a call after each, which
    // shows that the server closed only the offending connection.
    auto good = LoggedIn(running.Name());

    // A frame starts with its length as 4 bytes, the highest first. All four are written, so the
    // uninitialized array holds nothing left over.
    auto header = [](quint32 length) {
        QByteArray h(4, Qt::Uninitialized);
        qToBigEndian(length, h.data());
        return h;
    };
    // The first two entries are a bare header, so the length must be refused before any content
    // arrives. In "hello" the h (0x68) announces a CBOR text of 8 bytes but only 4 follow. The
    // number 17 is valid CBOR in a single byte, padded to the 2 that its header promises, but not
    // a map. The last two send a good hello first, so that the following request is what gets
    // refused.
    const struct {
        const char* Label;
        QByteArray Bytes;
    } bad[] = {
        {"oversized", header(quint32(kMaxFrameSize) + 1)},
        {"largest length", header(0xFFFFFFFFu)},
        {"not CBOR", header(5) + QByteArray("hello")},
        {"not a map", header(2) + QCborValue(17).toCbor().leftJustified(2, '\0')},
        {"before the hello",
         EncodeFrame(QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("op"), WireOp::Fetch}})},
        {"unknown request",
         HelloFrame() + EncodeFrame(QCborMap{{QStringLiteral("id"), 2},
                                             {QStringLiteral("op"), QStringLiteral("drop")}})},
        {"request without id", HelloFrame() + EncodeFrame(QCborMap{{QStringLiteral("op"), WireOp::Call}})},
    };
    for (const auto& b : bad) {
        // The log is shared by the whole loop, so the lines are counted before each case: one bad
        // connection has to add exactly one.
        const qsizetype linesBefore = running.Log().filter(QStringLiteral("Solicitud inválida")).size();
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, running.Port);
        ASSERT_TRUE(raw.waitForConnected(3000)) << b.Label;
        raw.write(b.Bytes);
        raw.waitForBytesWritten(3000);
        QByteArray received;
        // The bytes received up to the close are kept, since the error frame with the reason is
        // among them.
        EXPECT_TRUE(ClosedByServer(raw, &received)) << b.Label;
        // The client hears why before the close.
        EXPECT_TRUE(ClosingReason(received).startsWith(QStringLiteral("Solicitud inválida"))) << b.Label;
        EXPECT_EQ(running.Log().filter(QStringLiteral("Solicitud inválida")).size(), linesBefore + 1) << b.Label;
        // The other client is served as before.
        QVariantList none;
        EXPECT_EQ(good->Call(QStringLiteral("BuscarFechaServidor"), none).typeId(), QMetaType::QDateTime)
            << b.Label;
    }
    // A frame that is still arriving is not an error.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, running.Port);
    ASSERT_TRUE(slow.waitForConnected(3000));
    const QByteArray hello = HelloFrame();
    // Three bytes are not even a full length header. The server has to wait for the rest, so the
    // socket must still be open after 300 ms.
    slow.write(hello.left(3));
    slow.waitForBytesWritten(1000);
    EXPECT_FALSE(slow.waitForDisconnected(300));
    slow.write(hello.mid(3));
    ASSERT_TRUE(slow.waitForReadyRead(3000));
    TFrameReader reader;
    // The hello was sent in two parts but has to be answered like a whole one, with ok set to
    // true.
    reader.Append(slow.readAll());
    const std::optional<QByteArray> reply = reader.Next();
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(DecodeFramePayload(*reply).value(QStringLiteral("ok")).toBool());
}

TEST(ServerNetworkFrames, ClientReportsLostConnectionAndBadNames) {
    RunningServer running(NewServerDatabase(false));
    auto client = LoggedIn(running.Name());
    // The client is still connected at this point, so its next call meets a connection that the
    // server has ended.
    running.Server->Close();
    QVariantList none;
    try {
        client->Call(QStringLiteral("BuscarFechaServidor"), none);
        ADD_FAILURE() << "the call should fail";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Se perdió la conexión")))
            << e.Message().toStdString();
    }
    EXPECT_THROW(ConnectAppServer(running.Name()), Exception); // nobody listens now
    // A peer that accepts but never answers: the call gives up after its timeout.
    QTcpServer silent;
    // Nothing here accepts connections, but the system completes them for a listening socket. The
    // client can thus connect and send its hello, and then waits for a reply that never comes.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TConnectOptions quick;
    // Shortens the wait for the reply so that the test takes a fraction of a second.
    quick.TimeoutMs = 300;
    try {
        ConnectAppServer(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), quick);
        ADD_FAILURE() << "the hello should time out";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no respondió"))) << e.Message().toStdString();
    }
    // A port that is not a number and port 0, which cannot be connected to, are both errors of the
    // name.
    EXPECT_THROW(ConnectAppServer(QStringLiteral("127.0.0.1:notaport")), Exception);
    EXPECT_THROW(ConnectAppServer(QStringLiteral("127.0.0.1:0")), Exception);
}

// Gives the tests a suite name of their own; the certificate, the key and the directory come from
// the base class.
class ServerTls : public SelfSignedTlsTest {};

TEST_F(ServerTls, EncryptsWhenOfferedAndRefusesClearText) {
    NetworkServerOptions net;
    net.CertificateFile = FCert;
    net.PrivateKeyFile = FKey;
    RunningServer running(NewServerDatabase(false), net);
    ASSERT_TRUE(running.Server->OffersTls());

    TConnectOptions trusted;
    // A self-signed certificate is its own issuer, so the client can verify the server by taking
    // that certificate as its authority.
    trusted.CaCertificates = QSslCertificate::fromPath(FCert);
    // The TLS mode is left at its default: the client encrypts because the server offers it.
    auto secure = LoggedIn(running.Name(), trusted);
    EXPECT_TRUE(secure->IsPrivate());
    const TDataPacketData packet = secure->AS_GetRecords(QStringLiteral("DtsPTemporal"),
                                                         QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE"), {});
    // The two companies of the user, of the three there are.
    EXPECT_EQ(packet.Rows.size(), 2);

    // A client that will not encrypt gets no further than the hello.
    TConnectOptions clear = trusted;
    // Only the mode differs from the client above, so the refusal cannot come from the
    // certificate.
    clear.Tls = TTlsMode::Off;
    // Connecting still works, as the hello carries no password. The log-in is where the server
    // insists on TLS.
    auto plain = ConnectAppServer(running.Name(), clear);
    EXPECT_FALSE(plain->IsPrivate());
    try {
        plain->LogIn(QStringLiteral("ADMIN"), kAdminPassword);
        ADD_FAILURE() << "log-in in clear text must be refused";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TLS"))) << e.Message().toStdString();
    }
    // Without trusting the certificate the handshake fails.
    EXPECT_THROW(ConnectAppServer(running.Name()), Exception);

    // A plain server cannot satisfy a client that requires TLS.
    RunningServer clearServer(NewServerDatabase(false));
    TConnectOptions require;
    require.Tls = TTlsMode::Require;
    // The client must give up when encryption is not offered, and not continue in clear text.
    EXPECT_THROW(ConnectAppServer(clearServer.Name(), require), Exception);
    NetworkServerOptions missing;
    missing.CertificateFile = FDir.filePath(QStringLiteral("missing.pem"));
    missing.PrivateKeyFile = FKey;
    // Constructing the server with a certificate file that does not exist has to throw; starting
    // without encryption would go unnoticed.
    EXPECT_THROW(NetworkServer(clearServer.Core, missing), Exception);
}

// Decimals typed into a dataset's field reach the database and come back with every digit,
// through the client, the wire, the server and the resolver (whose WHERE finds the old value
// again). SQLite keeps integers and up to 15 significant digits; a longer decimal is a record
// error there, never a rounded row.
TYPED_TEST(ServerNetwork, DecimalsKeepEveryDigitFromFieldToDatabaseAndBack) {
    {
        // The table and its entries in SV_PRTAB are in place, and this backend is closed again,
        // before the server starts.
        std::unique_ptr<SqlBackend> db = OpenSqlBackend(this->FUrl);
        db->ExecuteScript(QStringLiteral(
            "CREATE TABLE SO_MEDIC (COD_EMPR SMALLINT NOT NULL, RMT_MEDI INTEGER NOT NULL, "
            "VAL_MEDI NUMERIC(22,4), PRIMARY KEY (COD_EMPR, RMT_MEDI));"
            "INSERT INTO SV_PRTAB (COD_PROG, NOM_TABL, TIP_ESCR, NUM_FLAG) VALUES "
            "('ZPELMAR', 'SO_MEDIC', 'I', 0), ('ZPELMAR', 'SO_MEDIC', 'M', 0);"));
    }
    // On SQLite a case with SqliteKeeps false is refused on insertion, so its row never exists
    // there and its Edited value is not used.
    struct Case {
        const char* Typed;   // into the field, "," as separator
        const char* Edited;  // what the value is changed to afterwards
        bool SqliteKeeps;
    };
    // The column holds 22 digits, 4 of them decimals, and 123456789012345678,1234 fills it
    // completely. On SQLite 12345678901234,5678 is too long with 18 digits, -99999999999,9999 just
    // fits with 15, and the long whole number is kept as an integer.
    const Case cases[] = {
        {"12345678901234,5678", "12345678901234,5679", false},
        {"-999999999999999999", "-999999999999999998", true},
        {"123456789012345678,1234", "0,0001", false},
        {"0,1", "0,3", true},
        {"-0,0015", "-99999999999,9999", true},
        {"42", "-42", true},
    };
    const bool postgres = TypeParam::kPostgres;
    const auto decimal = [](const char* typed) { return TBcd::Parse(QString::fromLatin1(typed), u','); };
    RunningServer running(this->FUrl);
    auto server = LoggedIn(running.Name());
    const QString sql =
        QStringLiteral("SELECT COD_EMPR, RMT_MEDI, VAL_MEDI FROM SO_MEDIC WHERE COD_EMPR = 1 ORDER BY RMT_MEDI");
    // Provider and statement must be set before Open, which fetches the rows. The cast gives null
    // for another field class, so it makes sure the decimals pass through a TFMTBCDField and not a
    // floating-point one.
    const auto open = [&](TClientDataSet& cds) {
        cds.SetAppServer(server.get());
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        EXPECT_NE(qobject_cast<TFMTBCDField*>(cds.FieldByName(QStringLiteral("VAL_MEDI"))), nullptr);
    };
    // The texts are typed with a comma, so the format settings are put back to their defaults
    // before a field parses them.
    ResetFormatSettings();
    int refused = 0;
    // Returns the number of errors and also counts the handler's calls in refused, which lives
    // outside because the handler refers to it. A refused record must name the exactness as its
    // reason; raCancel then drops that change.
    const auto apply = [&](TClientDataSet& cds) {
        refused = 0;
        cds.OnReconcileError = [&](TClientDataSet*, EReconcileError& e, TUpdateKind, TReconcileAction& action) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("no lo guarda exacto"))) << e.Message().toStdString();
            ++refused;
            action = raCancel;
        };
        return cds.ApplyUpdates(-1);
    };

    TClientDataSet typed;
    open(typed);
    // The keys are given in the order of the cases, so the ORDER BY brings the rows back in that
    // order and the loop below can walk both together.
    int key = 0;
    for (const Case& c : cases) {
        typed.Append();
        typed.FieldByName(QStringLiteral("COD_EMPR"))->SetAsInteger(1);
        typed.FieldByName(QStringLiteral("RMT_MEDI"))->SetAsInteger(++key);
        typed.FieldByName(QStringLiteral("VAL_MEDI"))->SetAsString(QString::fromLatin1(c.Typed));
        typed.Post();
    }
    // Comes to 0 on PostgreSQL and to 2 on SQLite, for the two cases with SqliteKeeps false.
    int expectedRefusals = 0;
    for (const Case& c : cases)
        expectedRefusals += !postgres && !c.SqliteKeeps;
    EXPECT_EQ(apply(typed), expectedRefusals);
    EXPECT_EQ(refused, expectedRefusals);

    // Fetched again: every kept value as typed; then each is changed and fetched once more.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "inserted" : "edited");
        TClientDataSet fetched;
        open(fetched);
        TField* value = fetched.FieldByName(QStringLiteral("VAL_MEDI"));
        for (const Case& c : cases) {
            // A refused row is not in the table, so the case is skipped without moving the dataset
            // on; otherwise all later rows would be compared with the wrong case.
            if (!postgres && !c.SqliteKeeps) continue;
            SCOPED_TRACE(c.Typed);
            ASSERT_FALSE(fetched.Eof());
            EXPECT_EQ(value->AsBCD(), decimal(pass == 0 ? c.Typed : c.Edited)) << value->AsString().toStdString();
            if (pass == 0) {
                fetched.Edit();
                value->SetAsString(QString::fromLatin1(c.Edited));
                fetched.Post();
            }
            fetched.Next();
        }
        // After the last case no row may be left over, which would be one that should have been
        // refused.
        EXPECT_TRUE(fetched.Eof());
        if (pass == 0) {
            // No error is allowed on either engine: an edit is found by its old value, so a digit
            // lost on the way would make it fail here.
            EXPECT_EQ(apply(fetched), 0);
        }
    }
}

TYPED_TEST(ServerNetwork, GenerarRMTNeverRepeatsAcrossClientsAndInstances) {
    // The clients are spread over both, so the numbers can be unique only if the two servers agree
    // through the database.
    RunningServer first(this->FUrl), second(this->FUrl); // two servers on one database
    constexpr int kClients = 8, kCalls = 20;
    // Sized before the threads start: each writes to its own element, so no lock is needed and
    // nothing is moved meanwhile.
    std::vector<std::vector<int>> numbers(kClients);
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // The index is captured by value because the loop goes on changing it; the rest is
        // captured by reference and lives until the threads are joined.
        threads.emplace_back([&, c] {
            try {
                auto client = LoggedIn((c % 2 ? first : second).Name());
                for (int i = 0; i < kCalls; ++i) {
                    QVariantList args{
                        QVariantList{1, QStringLiteral("SO_UBIFI"), QStringLiteral("RMT_UBIF")}};
                    numbers[c].push_back(client->Call(QStringLiteral("GenerarRMT"), args).toInt());
                }
            } catch (const std::exception& e) {
                // An exception that left the thread's function would end the whole process, so its
                // text is kept and compared after the join.
                failures[c] = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::set<int> all;
    for (int c = 0; c < kClients; ++c) {
        EXPECT_EQ(failures[c], std::string()) << "client " << c;
        all.insert(numbers[c].begin(), numbers[c].end());
    }
    // A set drops duplicates, so its size is 8 * 20 = 160 only if no number was given twice.
    EXPECT_EQ(all.size(), std::size_t(kClients * kCalls));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(*all.begin(), 6); // after the stored maximum 5
    // The highest is 5 + 160 = 165. With 160 different numbers from 6 to 165 there is no gap
    // either.
    EXPECT_EQ(*all.rbegin(), 5 + kClients * kCalls);
}

TYPED_TEST(ServerNetwork, ConcurrentEditsAreAppliedOrReported) {
    {
        std::unique_ptr<SqlBackend> db = OpenSqlBackend(this->FUrl);
        // Starting at 0 makes the final value of each row directly comparable with the number of
        // edits applied to it.
        db->Execute(QStringLiteral("UPDATE SO_UBIFI SET CAS_CONT = 0"));
    }
    RunningServer running(this->FUrl);
    constexpr int kClients = 16;
    const QString sql = QStringLiteral(
        "SELECT COD_EMPR, RMT_UBIF, CAS_CONT FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF");
    // One counter for each of the three rows of company 1; they are atomic because all threads add
    // to them.
    std::atomic<int> applied[3] = {0, 0, 0};
    std::atomic<int> conflicts{0}, attempts{0};
    std::vector<std::string> failures(kClients);
    std::vector<std::thread> threads;
    QElapsedTimer clock;
    clock.start();
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            try {
                auto client = LoggedIn(running.Name());
                // Ends after 3 seconds or 2000 rounds, whichever comes first, so the load stays
                // bounded on a fast machine too.
                for (int i = 0; clock.elapsed() < 3000 && i < 2000; ++i) {
                    const TDataPacketData packet =
                        client->AS_GetRecords(QStringLiteral("DtsPPelmar"), sql, {});
                    // Clients start on different rows and move on each round: client 1 edits rows
                    // 1, 2, 0 and so on. With 16 clients on 3 rows, they are bound to compete for
                    // the same ones.
                    const int row = (c + i) % int(packet.Rows.size());
                    TDeltaPacket delta;
                    delta.Fields = packet.Fields;
                    const QVariantList old = packet.Rows[row];
                    // Adds one to the value just read and sends the old row along. If another
                    // client changed the row in between, the old values no longer match and the
                    // edit must come back as a record error.
                    delta.Records = {
                        {TUpdateStatus::usModified, old, {Unassigned(), Unassigned(), old[2].toInt() + 1}}};
                    int errorCount = 0;
                    const QList<TRecordError> errors =
                        client->AS_ApplyUpdates(QStringLiteral("DtsPPelmar"), sql, delta, -1, errorCount);
                    ++attempts;
                    // Only two replies are consistent: no error at all, or one counted and listed.
                    // Anything else ends this client with a failure.
                    if (errorCount == 0 && errors.isEmpty())
                        ++applied[row];
                    else if (errorCount == 1 && errors.size() == 1)
                        ++conflicts;
                    else
                        throw std::runtime_error("inconsistent apply reply");
                }
            } catch (const std::exception& e) {
                failures[c] = e.what();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int c = 0; c < kClients; ++c)
        EXPECT_EQ(failures[c], std::string()) << "client " << c;
    // Every attempt was either applied or reported; none disappeared without an answer.
    EXPECT_EQ(applied[0] + applied[1] + applied[2] + conflicts, attempts.load());
    EXPECT_GT(applied[0] + applied[1] + applied[2], 0);
    // Every applied change is in the database: none was lost or applied twice.
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(this->FUrl);
    const SqlResult rows = db->Execute(sql);
    ASSERT_EQ(rows.Rows.size(), 3);
    // Each applied edit adds exactly 1, so the stored value must equal the count. An overwritten
    // edit would leave it lower, one applied twice higher.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rows.Rows[r][2].toInt(), applied[r].load()) << "row " << r;
    // The server is still up.
    QVariantList none;
    // A new client logs in after the load, so the server must still accept connections and not
    // merely serve old ones.
    EXPECT_NO_THROW(LoggedIn(running.Name())->Call(QStringLiteral("BuscarFechaServidor"), none));
    std::printf("load: %d attempts, %d applied, %d reported as record errors\n", attempts.load(),
                applied[0] + applied[1] + applied[2], conflicts.load());
}

} // namespace

namespace {

TEST(ServerNetworkBridge, NamedServerIsReachedThroughTheLocalBridge) {
    const QString remoteUrl = NewServerDatabase(false);
    {
        const std::unique_ptr<SqlBackend> remoteDb = OpenSqlBackend(remoteUrl);
        // Company 7 is added to the remote database alone, so finding it proves where the query
        // ran. ADMIN is linked to it as well, because a user's queries show only the companies
        // that the user has.
        remoteDb->Execute(QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, NOM_EMPR) VALUES (7, 'SOLO REMOTA')"));
        remoteDb->Execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('ADMIN', 7)"));
    }
    RunningServer remote(remoteUrl);
    AppServerOptions local;
    local.DatabaseUrl = NewServerDatabase(false);
    auto core = std::make_shared<AppServerCore>(local);

    TRemoteAppServer client(std::make_unique<InProcessTransport>(core));
    QVariantList bridge{QStringLiteral("HTTP"), remote.Name()};
    // The server is named before the log-in, so the log-in and all that follows already go to the
    // remote one through the same client object.
    client.Call(QStringLiteral("Set_Appserver"), bridge);
    const QString session = client.LogIn(QStringLiteral("ADMIN"), kAdminPassword);
    QVariantList args{LoginRequest(session, QStringLiteral("ADMIN"), kAdminPassword, 1), Unassigned(),
                      QString()};
    EXPECT_EQ(client.Call(QStringLiteral("ProgramLogin"), args).toInt(), 0)
        << args.value(2).toString().toStdString();
    const TDataPacketData packet =
        client.AS_GetRecords(QStringLiteral("DtsPTemporal"),
                             QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 7"), {});
    // The local database has no company 7, so an answer from there would have no rows.
    ASSERT_EQ(packet.Rows.size(), 1);
    EXPECT_EQ(packet.Rows[0][0].toString().trimmed(), QStringLiteral("SOLO REMOTA"));
    // The remote server's log confirms that the local core connected to it over the network.
    EXPECT_TRUE(remote.Log().join(u'\n').contains(QStringLiteral("conexión aceptada")));

    // This computer needs no bridge; a server that is not there fails the call.
    TRemoteAppServer here(std::make_unique<InProcessTransport>(core));
    QVariantList blank{QStringLiteral("HTTP"), QString()};
    here.Call(QStringLiteral("Set_Appserver"), blank);
    // The session id has 32 characters, as in any direct log-in.
    EXPECT_EQ(here.LogIn(QStringLiteral("ADMIN"), kAdminPassword).size(), 32);
    TRemoteAppServer nowhere(std::make_unique<InProcessTransport>(core));
    QVariantList missing{QStringLiteral("HTTP"), QStringLiteral("127.0.0.1:1")};
    // The connection is tried while the server is being named, so the caller learns of the failure
    // there and not at the log-in.
    EXPECT_THROW(nowhere.Call(QStringLiteral("Set_Appserver"), missing), Exception);
}

} // namespace
