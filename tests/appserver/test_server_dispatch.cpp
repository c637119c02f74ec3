// The server's sessions, log-in and dispatch methods, through the in-process transport (the same
// frames as the network, without sockets), on SQLite and PostgreSQL.

#include "appserver/InProcessTransport.h"
#include "appserver/ServerConnection.h"
#include "platform/remote/TRemoteAppServer.h"
#include "platform/remote/WireFormat.h"
#include "test_server_fixture.h"

#include <QCborArray>
#include <QRegularExpression>
#include <QThread>

using namespace server_test;

namespace {

// Drives an AppServerCore through in-process clients over a database made for the test, once per
// engine, and checks both what the client gets back and what ends up in the tables. SetUp makes
// the database and the core, Connect adds a client that has not logged in, and LoggedIn takes one
// through LogIn and then ProgramLogin. Db and Scalar read the tables over a backend of their own,
// past the server. Call writes results back into the argument list it is given, so the tests keep
// that list in a variable and read its later elements after the call.
template <class Engine> class ServerDispatch : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the core and its database are set up again
    // each time. The URL is kept because Db() and the test with a second core must open the same
    // database.
    void SetUp() override {
        FUrl = NewServerDatabase(Engine::kPostgres);
        AppServerOptions options;
        options.DatabaseUrl = FUrl;
        FCore = std::make_shared<AppServerCore>(options);
    }

    // Every call wraps a new transport around the one FCore: the clients have separate connections
    // and log-in states but talk to the same server core.
    std::unique_ptr<TRemoteAppServer> Connect() {
        return std::make_unique<TRemoteAppServer>(std::make_unique<InProcessTransport>(FCore));
    }

    /// A connection past the host log-in and the program log-in of the given user.
    std::unique_ptr<TRemoteAppServer> LoggedIn(const QString& user = QStringLiteral("ADMIN"),
                                               const QString& password = kAdminPassword, int company = 1) {
        // The order matters: LogIn yields the session that the ProgramLogin request must carry. A
        // code other than 0 is recorded with EXPECT and the client is returned all the same,
        // because the ASSERT macros cannot be used in a function that returns a value.
        auto server = Connect();
        const QString session = server->LogIn(user, password);
        QVariantList args{LoginRequest(session, user, password, company), Unassigned(), QString()};
        const int code = server->Call(QStringLiteral("ProgramLogin"), args).toInt();
        EXPECT_EQ(code, 0) << args.value(2).toString().toStdString();
        return server;
    }

    // Gives the first column of the first row. With no rows it gives an invalid QVariant, which
    // toInt() turns into 0 and toString() into an empty text, so a missing row shows up as a
    // failed comparison in tests that expect a real value.
    QVariant Scalar(const QString& sql, const QList<TParamValue>& params = {}) {
        const SqlResult r = Db().Execute(sql, params);
        return r.Rows.isEmpty() ? QVariant() : r.Rows.first().first();
    }

    // Opens the backend at the first use and keeps it for the rest of the test. It is separate
    // from the core, so the tests see what was written to the database and not what the server
    // holds in memory.
    SqlBackend& Db() {
        if (!FDb) FDb = OpenSqlBackend(FUrl);
        return *FDb;
    }

    QString FUrl;
    std::shared_ptr<AppServerCore> FCore;
    std::unique_ptr<SqlBackend> FDb;
};

TYPED_TEST_SUITE(ServerDispatch, ServerEngines, ServerEngineNames);

TYPED_TEST(ServerDispatch, HostLogInOpensAStoredSession) {
    auto server = this->Connect();
    EXPECT_THROW(server->LogIn(QStringLiteral("ADMIN"), QStringLiteral("wrong")), Exception);
    EXPECT_THROW(server->LogIn(QStringLiteral("NADIE"), kAdminPassword), Exception);
    // The name is given in lower case on purpose: the log-in accepts it, and the session row read
    // below must hold it as ADMIN.
    const QString session = server->LogIn(QStringLiteral("admin"), kAdminPassword);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(session).hasMatch())
        << session.toStdString();
    // The session is looked up with a bound parameter, and trimmed() makes the comparison hold
    // whether or not the engine pads the column with blanks.
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT COD_USUA FROM SV_SESIO WHERE IDE_SESI = :S"),
                           {{QStringLiteral("S"), TFieldType::ftString, session}})
                  .toString()
                  .trimmed(),
              QStringLiteral("ADMIN"));
    // Only a salted hash is stored.
    const SqlResult stored = this->Db().Execute(
        QStringLiteral("SELECT SAL_CLAV, HAS_CLAV, ITE_CLAV FROM SV_CLAVE WHERE COD_USUA = 'ADMIN'"));
    // The lines below index Rows[0], so a wrong row count has to end the test here.
    ASSERT_EQ(stored.Rows.size(), 1);
    EXPECT_FALSE(stored.Rows[0][1].toString().contains(kAdminPassword));
    // Column 2 is ITE_CLAV, the iteration count stored beside the salt and the hash; fewer than
    // 100000 fails.
    EXPECT_GE(stored.Rows[0][2].toInt(), 100000);
    // Two users must not share a salt, or equal passwords would give equal hashes.
    EXPECT_NE(
        stored.Rows[0][0].toString(),
        this->Scalar(QStringLiteral("SELECT SAL_CLAV FROM SV_CLAVE WHERE COD_USUA = 'ANA'")).toString());
}

TYPED_TEST(ServerDispatch, ProgramLogInReplyForAValidSession) {
    auto server = this->Connect();
    const QString session = server->LogIn(QStringLiteral("ADMIN"), kAdminPassword);
    // Element 0 is the request; elements 1 and 2 are places that the call fills with the reply and
    // the error text.
    QVariantList args{LoginRequest(session, QStringLiteral("ADMIN"), kAdminPassword, 1), Unassigned(),
                      QString()};
    ASSERT_EQ(server->Call(QStringLiteral("ProgramLogin"), args).toInt(), 0);
    ASSERT_EQ(args.size(), 3);
    // The request itself also comes back. Its element 2 is the password, after the session and the
    // user, and the server must have blanked it.
    EXPECT_EQ(args[0].toList().value(2).toString(), QString()) << "the password must not come back";
    const QVariantList reply = args[1].toList();
    // The client reads the reply by position, so its length is fixed; the indexes below go up to
    // 15.
    ASSERT_EQ(reply.size(), 16);
    EXPECT_EQ(reply[0].toString(), TypeParam::kPostgres ? QStringLiteral("PG") : QStringLiteral("SQLITE"));
    EXPECT_FALSE(reply[1].toString().isEmpty());
    EXPECT_FALSE(reply[4].toBool());
    EXPECT_TRUE(reply[6].toBool());
    // The company codes and the names in the next element are two comma lists matched by position:
    // 1 goes with the first name and 2 with the second.
    EXPECT_EQ(reply[7].toString(), QStringLiteral("1,2"));
    // A comma inside a company name would shift the pairs the client builds.
    EXPECT_EQ(reply[8].toString(), QStringLiteral("EMPRESA UNO,EMPRESA  DOS"));
    EXPECT_EQ(reply[9].toString(), kAppServerVersion);
    // In a Qt format MM is the month and mm the minutes, hence the upper case here, although the
    // reply's own format text in element 13 is written dd/mm/yyyy.
    EXPECT_EQ(QDate::fromString(reply[10].toString(), QStringLiteral("dd/MM/yyyy")), QDate::currentDate());
    // The text starts with the company the log-in ended up in: 1 here, while the same user
    // entering company 2 gets 2CSSSSSSSSS in ProgramLogInOutcomes.
    EXPECT_EQ(reply[11].toString(), QStringLiteral("1CSSSSSSSSS"));
    // The type is checked and not just the value, because toInt() would also accept a number sent
    // as text.
    EXPECT_EQ(reply[12].typeId(), QMetaType::Int);
    EXPECT_EQ(reply[13].toString(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_GE(reply[14].toInt(), 1);
    EXPECT_EQ(reply[15].typeId(), QMetaType::Bool);
    EXPECT_FALSE(reply[15].toBool());
}

// Runs a table of log-ins and checks three outcomes. Code 0 is a full log-in. Code 1 is a refusal
// with an error text and leaves the connection without rights. Code 2 still carries the full
// reply, for a verified password whose session is not valid for that user or whose user has no
// rights for the program.
TYPED_TEST(ServerDispatch, ProgramLogInOutcomes) {
    // Sessions other than the caller's own fresh one.
    auto other = this->Connect();
    const QString anaSession = other->LogIn(QStringLiteral("ANA"), kAnaPassword);
    auto expiring = this->Connect();
    const QString expired = expiring->LogIn(QStringLiteral("ADMIN"), kAdminPassword);
    // Moves the expiry to a minute ago straight in the table, which spares the test a wait. The
    // server has to notice it from the stored row when the session is presented.
    this->Db().Execute(
        QStringLiteral("UPDATE SV_SESIO SET FEC_EXPI = :T WHERE IDE_SESI = :S"),
        {{QStringLiteral("T"), TFieldType::ftDateTime, QDateTime::currentDateTime().addSecs(-60)},
         {QStringLiteral("S"), TFieldType::ftString, expired}});

    // Error is compared only for code 1; Blocked and Permissions only for the other codes, where
    // there is a reply to read them from.
    struct Case {
        const char* Label;
        QString Session, User, Password;
        int Company;
        QString Program;
        int Code;
        QString Error; // part of the error text for code 1
        bool Blocked;
        QString Permissions;
    };
    const QString admin = QStringLiteral("ADMIN");
    const QString pelmar = QStringLiteral("ZPelmar");
    // Several rows present the same ANA session from different connections and expect code 0, so
    // using a session once must not use it up. ANA asking for company 2 or 0 ends up in company 1,
    // as the leading 1 of the permissions shows.
    const Case cases[] = {
        {"wrong password",
         anaSession,
         QStringLiteral("ANA"),
         QStringLiteral("nope"),
         1,
         pelmar,
         1,
         QStringLiteral("Usuario o clave inválidos"),
         false,
         {}},
        {"unknown user",
         anaSession,
         QStringLiteral("NADIE"),
         kAnaPassword,
         1,
         pelmar,
         1,
         QStringLiteral("Usuario o clave inválidos"),
         false,
         {}},
        {"no user", anaSession, QString(), kAnaPassword, 1, pelmar, 1, QStringLiteral("usuario"), false, {}},
        {"company without right takes the user's first",
         anaSession,
         QStringLiteral("ANA"),
         kAnaPassword,
         2,
         pelmar,
         0,
         {},
         false,
         QStringLiteral("1DSNSSSNNNN")},
        {"unknown program",
         anaSession,
         QStringLiteral("ANA"),
         kAnaPassword,
         1,
         QStringLiteral("ZNada"),
         1,
         QStringLiteral("ZNada"),
         false,
         {}},
        {"type D user",
         anaSession,
         QStringLiteral("ana"),
         kAnaPassword,
         1,
         pelmar,
         0,
         {},
         false,
         QStringLiteral("1DSNSSSNNNN")},
        {"company 0 takes the first",
         anaSession,
         QStringLiteral("ANA"),
         kAnaPassword,
         0,
         pelmar,
         0,
         {},
         false,
         QStringLiteral("1DSNSSSNNNN")},
        {"session of another user",
         anaSession,
         admin,
         kAdminPassword,
         2,
         pelmar,
         2,
         {},
         false,
         QStringLiteral("2CSSSSSSSSS")},
        {"expired session",
         expired,
         admin,
         kAdminPassword,
         1,
         pelmar,
         2,
         {},
         false,
         QStringLiteral("1CSSSSSSSSS")},
        {"no session",
         QString(),
         admin,
         kAdminPassword,
         1,
         pelmar,
         2,
         {},
         false,
         QStringLiteral("1CSSSSSSSSS")},
        {"malformed session",
         QStringLiteral("' OR 1=1 --"),
         admin,
         kAdminPassword,
         1,
         pelmar,
         2,
         {},
         false,
         QStringLiteral("1CSSSSSSSSS")},
        {"inactive user",
         QString(),
         QStringLiteral("LUIS"),
         QStringLiteral("clave-luis"),
         1,
         pelmar,
         1,
         QStringLiteral("está inactivo"),
         true,
         {}},
        {"no rights for the program",
         QString(),
         QStringLiteral("SINPERM"),
         QStringLiteral("clave-sin"),
         1,
         pelmar,
         2,
         {},
         true,
         QStringLiteral("1ANNNNNNNNN")},
    };
    for (const Case& c : cases) {
        // A new connection for each row: a log-in that succeeded in one row would otherwise give
        // the next one rights and hide a refusal that failed to happen.
        auto server = this->Connect();
        QVariantList args{LoginRequest(c.Session, c.User, c.Password, c.Company, c.Program), Unassigned(),
                          QString()};
        const int code = server->Call(QStringLiteral("ProgramLogin"), args).toInt();
        EXPECT_EQ(code, c.Code) << c.Label << ": " << args.value(2).toString().toStdString();
        QVariantList time;
        // After a refusal there is no reply to examine. What counts is that the connection gained
        // nothing, so even asking for the server's date must throw.
        if (c.Code == 1) {
            EXPECT_TRUE(args[2].toString().contains(c.Error))
                << c.Label << ": " << args[2].toString().toStdString();
            EXPECT_THROW(server->Call(QStringLiteral("BuscarFechaServidor"), time), Exception) << c.Label;
            continue;
        }
        const QVariantList reply = args[1].toList();
        ASSERT_EQ(reply.size(), 16) << c.Label;
        EXPECT_EQ(reply[4].toBool(), c.Blocked) << c.Label;
        // Element 3 must hold text exactly when element 4 says the user is blocked.
        EXPECT_EQ(reply[3].toString().isEmpty(), !c.Blocked) << c.Label;
        EXPECT_EQ(reply[11].toString(), c.Permissions) << c.Label;
        // A verified password authenticates the connection even without a valid session.
        EXPECT_EQ(server->Call(QStringLiteral("BuscarFechaServidor"), time).typeId(), QMetaType::QDateTime)
            << c.Label;
    }
}

TYPED_TEST(ServerDispatch, NothingButLogInWithoutASession) {
    auto server = this->Connect();
    // The arguments have the same shape as in the logged-in tests, so that the missing log-in is
    // the reason for the exception and not a malformed call.
    struct Call {
        const char* Method;
        QVariantList Args;
    };
    const Call calls[] = {
        {"BuscarFechaServidor", {}},
        {"AsignaEmpresa", {QVariantList{1}}},
        {"ActualizarSalidas", {QStringLiteral("ZPelmar")}},
        {"EjecutarSQL", {QVariantList{QStringLiteral("DELETE FROM SO_UBIFI")}, Unassigned(), QString()}},
        {"Generic", {QVariantList{QStringLiteral("Eco"), 1}, Unassigned()}},
        {"GenerarRMT", {QVariantList{1, QStringLiteral("SO_UBIFI"), QStringLiteral("RMT_UBIF")}}},
        {"BuscarPathProgramaArreglo",
         {QVariantList{QStringLiteral("\"ZGnCcost\"")}, QString(), QStringLiteral("C"),
          QStringLiteral("ADMIN"), Unassigned()}},
    };
    for (const Call& c : calls) {
        // Call takes the list by reference and may write into it, so each call gets a copy of the
        // constant table's entry.
        QVariantList args = c.Args;
        EXPECT_THROW(server->Call(QString::fromLatin1(c.Method), args), Exception) << c.Method;
    }
    EXPECT_THROW(
        server->AS_GetRecords(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM SV_CLAVE"), {}),
        Exception);
    int errors = 0;
    TDeltaPacket delta;
    // The delta asks to delete the row with company 1 and number 1. Only the key columns are
    // needed, as a deletion has old values and no new ones.
    delta.Fields = {{QStringLiteral("COD_EMPR"), TFieldType::ftSmallint},
                    {QStringLiteral("RMT_UBIF"), TFieldType::ftInteger}};
    delta.Records = {{TUpdateStatus::usDeleted, {1, 1}, {}}};
    EXPECT_THROW(server->AS_ApplyUpdates(QStringLiteral("DtsPTemporal"),
                                         QStringLiteral("SELECT COD_EMPR, RMT_UBIF FROM SO_UBIFI"), delta, -1,
                                         errors),
                 Exception);
    // All 4 rows are still there, so neither the DELETE sent through EjecutarSQL nor the deletion
    // in the delta took effect before its exception.
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI")).toInt(), 4);
    // Naming the server behind a bridge comes before the log-in, so it is allowed.
    QVariantList bridge{QStringLiteral("HTTP"), QStringLiteral(".")};
    EXPECT_NO_THROW(server->Call(QStringLiteral("Set_Appserver"), bridge));
    QVariantList unknown;
    // With a log-in the refusals below have another cause: a method or a provider that does not
    // exist.
    auto logged = this->LoggedIn();
    EXPECT_THROW(logged->Call(QStringLiteral("NoExiste"), unknown), Exception);
    EXPECT_THROW(logged->AS_GetRecords(QStringLiteral("DtsPNoExiste"), QStringLiteral("SELECT 1"), {}),
                 EDatabaseError);
}

// Feeds messages to ServerConnection directly, with no client in between that would send them in
// the right order. A refused identity is an ordinary reply with ok set to false; a breach of the
// protocol is an EProtocolViolation.
TEST(ServerConnectionProtocol, HelloIdentityAndOrderAreChecked) {
    const QString url = NewServerDatabase(false);
    AppServerOptions options;
    options.DatabaseUrl = url;
    AppServerCore core(options);
    auto hello = [](const QString& classId, const QString& progId) {
        return QCborMap{{QStringLiteral("id"), 1},
                        {QStringLiteral("op"), WireOp::Hello},
                        {QStringLiteral("version"), QStringLiteral("1")},
                        {QStringLiteral("classId"), classId},
                        {QStringLiteral("progId"), progId}};
    };
    {
        ServerConnection c(core, QStringLiteral("test"), true);
        // The first message on a connection must be the hello, so a log-in sent before it throws.
        EXPECT_THROW(c.Handle(QCborMap{{QStringLiteral("id"), 1}, {QStringLiteral("op"), WireOp::LogIn}}),
                     EProtocolViolation);
    }
    {
        ServerConnection c(core, QStringLiteral("test"), true);
        // The wrong class id gets a reply that names the expected program id. The connection stays
        // usable: the correct hello on the same object is accepted right after.
        const QCborMap refused =
            c.Handle(hello(QStringLiteral("{2C112C9A-E741-4559-A6C6-6398F24C4979}"), kServerProgId)).Reply;
        EXPECT_FALSE(refused.value(QStringLiteral("ok")).toBool());
        EXPECT_TRUE(refused.value(QStringLiteral("error")).toString().contains(kServerProgId));
        const QCborMap accepted = c.Handle(hello(kServerClassId, kServerProgId)).Reply;
        EXPECT_TRUE(accepted.value(QStringLiteral("ok")).toBool());
        // A reply repeats the id of its request, which is how a client can match the two.
        EXPECT_EQ(accepted.value(QStringLiteral("id")).toInteger(), 1);
        EXPECT_THROW(
            c.Handle(QCborMap{{QStringLiteral("id"), 2}, {QStringLiteral("op"), QStringLiteral("shutdown")}}),
            EProtocolViolation);
        // Without an id there is nothing to address a reply to, so this is a breach too, even
        // after an accepted hello.
        EXPECT_THROW(c.Handle(QCborMap{{QStringLiteral("op"), WireOp::Call}}), EProtocolViolation);
    }
    // The client side reports the refused identity.
    SetInProcessTransportFactory({});
    // With the factory cleared there is no server in this process to connect to, so a connection
    // without a name has to fail.
    EXPECT_THROW(ConnectAppServer(QString()), Exception);
    // From here an empty name leads to the installed in-process server. The installation is global
    // to the process, so it is removed at the end of the test to keep it from later ones.
    auto shared = InstallInProcessServer(options);
    auto server = ConnectAppServer(QStringLiteral(""));
    EXPECT_TRUE(server->IsPrivate());
    EXPECT_EQ(server->ServerVersion(), kAppServerVersion);
    RemoveInProcessServer();
}

TYPED_TEST(ServerDispatch, SessionsAreSharedByServerInstances) {
    AppServerOptions options;
    options.DatabaseUrl = this->FUrl;
    auto second = std::make_shared<AppServerCore>(options);
    // The client is a temporary and is gone at the end of this statement. The session must
    // therefore outlive the connection that opened it, as well as be known to another core on the
    // same database.
    const QString session = this->Connect()->LogIn(QStringLiteral("ADMIN"), kAdminPassword);
    TRemoteAppServer viaSecond(std::make_unique<InProcessTransport>(second));
    QVariantList args{LoginRequest(session, QStringLiteral("ADMIN"), kAdminPassword, 1), Unassigned(),
                      QString()};
    EXPECT_EQ(viaSecond.Call(QStringLiteral("ProgramLogin"), args).toInt(), 0);
}

TYPED_TEST(ServerDispatch, CompanyAndExitAreRecorded) {
    auto server = this->LoggedIn();
    // The outer list holds the call's arguments and the inner one is its single argument, a list
    // with the company code.
    QVariantList toTwo{QVariantList{2}};
    EXPECT_TRUE(VarIsEmpty(server->Call(QStringLiteral("AsignaEmpresa"), toTwo)));
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT COD_EMPR FROM SV_SESIO WHERE COD_USUA = 'ADMIN'")).toInt(),
              2);
    QVariantList toThree{QVariantList{3}};
    // Company 3 is refused for this user, and the query after it checks that the refusal left the
    // stored company at 2.
    EXPECT_THROW(server->Call(QStringLiteral("AsignaEmpresa"), toThree), Exception);
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT COD_EMPR FROM SV_SESIO WHERE COD_USUA = 'ADMIN'")).toInt(),
              2);
    QVariantList none{QVariantList{0}};
    EXPECT_NO_THROW(server->Call(QStringLiteral("AsignaEmpresa"), none));

    // "." is this computer: recorded, no bridge needed.
    QVariantList bridge{QStringLiteral("HTTP"), QStringLiteral(".")};
    server->Call(QStringLiteral("Set_Appserver"), bridge);
    const SqlResult named = this->Db().Execute(
        QStringLiteral("SELECT PRO_TOCO, NOM_SERV FROM SV_SESIO WHERE COD_USUA = 'ADMIN'"));
    ASSERT_EQ(named.Rows.size(), 1);
    EXPECT_EQ(named.Rows[0][0].toString(), QStringLiteral("HTTP"));
    EXPECT_EQ(named.Rows[0][1].toString(), QStringLiteral("."));

    QVariantList noArgs;
    // One second of slack on both sides allows for a server time that was rounded or cut to whole
    // seconds.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime now = server->Call(QStringLiteral("BuscarFechaServidor"), noArgs).toDateTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime().addSecs(1));

    // The exit time is null until the program reports its exit. Afterwards its type is checked, so
    // that a date stored as plain text would not pass.
    EXPECT_TRUE(VarIsNull(this->Scalar(QStringLiteral("SELECT FEC_SALI FROM SV_SALID"))));
    QVariantList program{QStringLiteral("ZPelmar")};
    server->Call(QStringLiteral("ActualizarSalidas"), program);
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT FEC_SALI FROM SV_SALID")).typeId(), QMetaType::QDateTime);
}

TYPED_TEST(ServerDispatch, EjecutarSQLBindsDistinctParametersInOrder) {
    auto server = this->LoggedIn();
    // Sends one statement and returns its code. The error text is copied out on success as well,
    // so the caller's variable always belongs to the last call that was given it.
    auto run = [&](const QVariantList& request, QString* error = nullptr) {
        QVariantList args{request, Unassigned(), QString()};
        const int code = server->Call(QStringLiteral("EjecutarSQL"), args).toInt();
        if (error) *error = args.value(2).toString();
        return code;
    };
    const QDateTime stamp(QDate(2026, 5, 4), QTime(3, 2, 1));
    // :PIN_RMT_UBIF appears twice but takes one value; values follow first appearance.
    EXPECT_EQ(
        run({QStringLiteral(
                 "INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF, CAS_CONT, ACT_USUA, ACT_HORA, ACT_ESTA) "
                 "VALUES (:PSM_COD_EMPR, :PIN_RMT_UBIF, :PIN_RMT_UBIF, :PST_COD_USUA, :PDT_ACT_HORA, 'A')"),
             1, 77, QStringLiteral("ADMIN"), stamp}),
        0);
    const SqlResult row = this->Db().Execute(
        QStringLiteral("SELECT CAS_CONT, ACT_USUA, ACT_HORA FROM SO_UBIFI WHERE RMT_UBIF = 77"));
    ASSERT_EQ(row.Rows.size(), 1);
    EXPECT_EQ(row.Rows[0][0].toInt(), 77);
    EXPECT_EQ(row.Rows[0][1].toString().trimmed(), QStringLiteral("ADMIN"));
    EXPECT_EQ(row.Rows[0][2].toDateTime(), stamp);

    QVariantList update{QVariantList{QStringLiteral("UPDATE SO_UBIFI SET ACT_ESTA = 'M' WHERE COD_EMPR = 1")},
                        Unassigned(), QString()};
    EXPECT_EQ(server->Call(QStringLiteral("EjecutarSQL"), update).toInt(), 0);
    // Element 0 of the result is the number of rows changed: company 1 starts with 3 rows and the
    // insert above added one.
    EXPECT_EQ(update[1].toList().value(0).toLongLong(), 4);

    QString error;
    // A second statement behind a semicolon is refused. In EjecutarSQL such failures come back as
    // code 1 with a text and not as an exception.
    EXPECT_EQ(run({QStringLiteral("DELETE FROM SO_UBIFI; DELETE FROM GN_EMPRE")}, &error), 1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(run({QStringLiteral(
                       "DELETE FROM SO_UBIFI WHERE RMT_UBIF = :PIN_RMT_UBIF AND COD_EMPR = :PSM_COD_EMPR"),
                   1},
                  &error),
              1);
    // Two distinct names but one value: the message has to mention the 2 that were needed.
    EXPECT_TRUE(error.contains(QStringLiteral("2"))) << error.toStdString();
    EXPECT_EQ(run({QStringLiteral("SELEC broken")}, &error), 1);
    EXPECT_FALSE(error.isEmpty());
    // The 4 initial rows and number 77: none of the refused statements deleted anything.
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI")).toInt(), 5);
    // A value that looks like SQL stays a value.
    EXPECT_EQ(run({QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = :PST_DIR_UBIC WHERE RMT_UBIF = 77"),
                   QStringLiteral("x'; DELETE FROM SO_UBIFI; --")}),
              0);
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI")).toInt(), 5);
}

TYPED_TEST(ServerDispatch, GenericCallsNamedFunctions) {
    auto server = this->LoggedIn();
    // Null and unassigned are different values and must stay so on the way there and back; the
    // nested list and the date check that types survive too.
    const QVariantList values{
        Null(),           Unassigned(), 3, 2.5, QStringLiteral("ñ"), QVariantList{1, QVariantList{2}},
        QDate(2026, 1, 1)};
    QVariantList request{QStringLiteral("Eco")};
    // Appending a list to a list adds its elements one by one, so the values follow the function's
    // name directly and are not nested.
    request.append(values);
    QVariantList args{request, Unassigned()};
    EXPECT_EQ(server->Call(QStringLiteral("Generic"), args).toInt(), 0);
    // The reply starts with an empty error text, so every value sits one place further on. Index 2
    // is thus the second value, the unassigned one, and is checked separately with VarIsEmpty.
    QVariantList expected{QString()};
    expected.append(values);
    EXPECT_EQ(args[1].toList(), expected);
    EXPECT_TRUE(VarIsEmpty(args[1].toList()[2]));

    QVariantList session{QVariantList{QStringLiteral("DatosSesion")}, Unassigned()};
    EXPECT_EQ(server->Call(QStringLiteral("Generic"), session).toInt(), 0);
    EXPECT_EQ(session[1].toList().value(1).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(session[1].toList().value(3).toList(), (QVariantList{1, 2}));

    QVariantList unknown{QVariantList{QStringLiteral("NoExiste"), 1}, Unassigned()};
    // An unknown function gives code 1 and a reply holding just the error text, whereas an unknown
    // method of the server throws.
    EXPECT_EQ(server->Call(QStringLiteral("Generic"), unknown).toInt(), 1);
    const QVariantList reply = unknown[1].toList();
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply[0].toString().contains(QStringLiteral("NoExiste")));
}

TYPED_TEST(ServerDispatch, GenerarRMTContinuesFromTheStoredMaximum) {
    auto server = this->LoggedIn();
    auto next = [&](const QVariant& company, const QString& table, const QString& column) {
        QVariantList args{QVariantList{company, table, column}};
        return server->Call(QStringLiteral("GenerarRMT"), args).toInt();
    };
    const QString table = QStringLiteral("SO_UBIFI"), column = QStringLiteral("RMT_UBIF");
    // Number 5 is the highest stored for company 1. The test inserts no row for 6, and still the
    // next call gives 7, so the server must remember what it has handed out.
    EXPECT_EQ(next(1, table, column), 6);
    EXPECT_EQ(next(1, table, column), 7);
    EXPECT_EQ(next(2, table, column), 10); // per company
    // A row numbered without the server is never handed out again.
    this->Db().Execute(QStringLiteral("INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF) VALUES (1, 40)"));
    EXPECT_EQ(next(1, table, column), 41);
    // Table and column in lower case continue the same series: 42 follows 41.
    EXPECT_EQ(next(1, QStringLiteral("so_ubifi"), QStringLiteral("rmt_ubif")), 42);

    const struct {
        QVariant Company;
        QString Table, Column;
    } refused[] = {{3, table, column},
                   {1, QStringLiteral("NO_TABLA"), column},
                   {1, table, QStringLiteral("NO_COLU")},
                   {1, QStringLiteral("SO_UBIFI; DELETE FROM SO_UBIFI"), column},
                   {1, table, QStringLiteral("RMT_UBIF) FROM SV_CLAVE --")}};
    // Table and column names cannot be bound as parameters, so a name that is unknown or carries
    // extra SQL has to be refused before it becomes part of a statement.
    for (const auto& r : refused)
        EXPECT_THROW(next(r.Company, r.Table, r.Column), Exception) << r.Table.toStdString();
    // The 4 initial rows and the one inserted with number 40.
    EXPECT_EQ(this->Scalar(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI")).toInt(), 5);
}

TYPED_TEST(ServerDispatch, BuscarPathProgramaArregloKeepsTheOrderOfTheCodes) {
    auto server = this->LoggedIn();
    auto paths = [&](const QString& codes) {
        QVariantList args{QVariantList{codes}, QStringLiteral("ADMIN clave-admin 1C"), QStringLiteral("C"),
                          QStringLiteral("ADMIN"), Unassigned()};
        EXPECT_EQ(server->Call(QStringLiteral("BuscarPathProgramaArreglo"), args).toInt(), 0);
        // The second argument goes in with the password inside it and is written back by the call;
        // the password must no longer be there.
        EXPECT_FALSE(args[1].toString().contains(kAdminPassword));
        return args[4].toList().value(0).toString();
    };
    EXPECT_EQ(paths(QStringLiteral("\"ZGnCcost\", \"ZNmUbifi\"")),
              QStringLiteral("C:\\Tesmar\\ZGnCcost.exe,http://intranet/ZNmUbifi"));
    EXPECT_EQ(paths(QStringLiteral("\"ZNmUbifi\", \"ZGnCcost\"")),
              QStringLiteral("http://intranet/ZNmUbifi,C:\\Tesmar\\ZGnCcost.exe"));
    // An unknown code keeps its place as an empty entry, hence the leading comma; otherwise the
    // paths would no longer line up with the codes. Codes are found regardless of case.
    EXPECT_EQ(paths(QStringLiteral("\"ZNada\", \"zgnccost\"")), QStringLiteral(",C:\\Tesmar\\ZGnCcost.exe"));
}

TYPED_TEST(ServerDispatch, FetchAndApplyInProcess) {
    auto server = this->LoggedIn();
    const QString sql = QStringLiteral(
        "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = :PSM_COD_EMPR ORDER BY RMT_UBIF");
    const TDataPacketData packet = server->AS_GetRecords(
        QStringLiteral("DtsPPelmar"), sql, {{QStringLiteral("PSM_COD_EMPR"), TFieldType::ftSmallint, 1}});
    ASSERT_EQ(packet.Rows.size(), 3);
    EXPECT_EQ(packet.Fields[1].Name, QStringLiteral("RMT_UBIF"));
    EXPECT_TRUE(packet.Fields[1].InKey);

    TDeltaPacket delta;
    delta.Fields = packet.Fields;
    // A modified record has the old row and then the new values, where unassigned means the column
    // was not touched. The first record thus changes DIR_UBIC alone.
    delta.Records = {{TUpdateStatus::usModified,
                      packet.Rows[0],
                      {Unassigned(), Unassigned(), QStringLiteral("Calle nueva")}},
                     // Stale: the row does not hold these old values.
                     {TUpdateStatus::usModified,
                      {1, 2, QStringLiteral("otra")},
                      {Unassigned(), Unassigned(), QStringLiteral("x")}}};
    int errorCount = -1;
    // With -1 as the limit of errors the good record is applied although the other one fails; the
    // error refers to its record by position, counted from 0.
    const QList<TRecordError> errors =
        server->AS_ApplyUpdates(QStringLiteral("DtsPPelmar"), sql, delta, -1, errorCount);
    EXPECT_EQ(errorCount, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].RecordIndex, 1);
    EXPECT_EQ(
        this->Scalar(QStringLiteral("SELECT DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = 1"))
            .toString(),
        QStringLiteral("Calle nueva"));
    EXPECT_EQ(
        this->Scalar(QStringLiteral("SELECT DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = 2"))
            .toString(),
        QStringLiteral("Calle 2"));
}

} // namespace

namespace {

// Uses a lifetime of 2 seconds so that the expiry can be waited for. The first call shows that the
// log-in worked; the same call after the wait must fail.
TEST(ServerSessions, AnExpiredSessionEndsTheConnectionsRights) {
    AppServerOptions options;
    options.DatabaseUrl = NewServerDatabase(false);
    options.SessionLifetimeSeconds = 2;
    auto core = std::make_shared<AppServerCore>(options);
    TRemoteAppServer server(std::make_unique<InProcessTransport>(core));
    server.LogIn(QStringLiteral("ADMIN"), kAdminPassword);
    QVariantList none;
    EXPECT_NO_THROW(server.Call(QStringLiteral("BuscarFechaServidor"), none));
    // More than a second beyond the lifetime, so the session is over even if times are kept in
    // whole seconds.
    QThread::msleep(3100);
    try {
        server.Call(QStringLiteral("BuscarFechaServidor"), none);
        ADD_FAILURE() << "the session has expired";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("expiró"))) << e.Message().toStdString();
    }
    // Expired sessions are cleared when a server starts.
    AppServerCore restarted(options);
    EXPECT_TRUE(OpenSqlBackend(options.DatabaseUrl)
                    ->Execute(QStringLiteral("SELECT * FROM SV_SESIO"))
                    .Rows.isEmpty());
}

} // namespace
