// An attacker's attempts against a running tesmar-appserver, spoken as raw protocol frames over
// TCP: each user logs in as the module would and then sends what the module never would. Every
// attempt is refused or touches nothing, the data is the same afterwards, and the same attempt by
// a user with the right succeeds.

#include "appserver/AppServerCore.h"
#include "appserver/Providers.h"
#include "appserver/SqlBackend.h"
#include "platform/rtl/Exceptions.h"
#include "platform/remote/WireFormat.h"
#include "appserver/support/ServerProcess.h"
#include "test_server_fixture.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QTcpServer>
#include <QTcpSocket>

using namespace server_test;

namespace {

[[maybe_unused]] ::testing::Environment* const gQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment("test_appserver_security"));

/// A client that writes the frames itself.
class RawClient {
public:
    explicit RawClient(quint16 port) {
        FSocket.connectToHost(QHostAddress::LocalHost, port);
        FSocket.waitForConnected(5000);
        Send(QCborMap{{WireKey::Op, WireOp::Hello}, {WireKey::ClassId, kServerClassId},
                      {WireKey::ProgId, kServerProgId}});
    }

    QCborMap Send(QCborMap request) {
        request.insert(WireKey::Id, ++FId);
        FSocket.write(EncodeFrame(request));
        FSocket.flush();
        while (true) {
            if (std::optional<QByteArray> payload = FReader.Next()) return DecodeFramePayload(*payload);
            if (!FSocket.waitForReadyRead(30000)) return QCborMap{{WireKey::Error, QStringLiteral("sin respuesta")}};
            FReader.Append(FSocket.readAll());
        }
    }

    /// The host log-in and the module's program log-in; false when either is refused.
    bool LogIn(const QString& user, const QString& password, QString* error = nullptr) {
        const QCborMap login = Send(QCborMap{{WireKey::Op, WireOp::LogIn}, {WireKey::User, user},
                                             {WireKey::Password, password}});
        if (!login.value(WireKey::Ok).toBool()) {
            if (error) *error = login.value(WireKey::Error).toString();
            return false;
        }
        QVariantList args{LoginRequest(login.value(WireKey::Session).toString(), user, password, 0), Unassigned(),
                          QString()};
        const QVariant code = Call(QStringLiteral("ProgramLogin"), args);
        if (error) *error = args.value(2).toString();
        return code.toInt() != 1;
    }

    QVariant Call(const QString& method, QVariantList& args, QString* error = nullptr) {
        const QCborMap reply =
            Send(QCborMap{{WireKey::Op, WireOp::Call}, {WireKey::Method, method}, {WireKey::Args, VariantsToCbor(args)}});
        if (!reply.value(WireKey::Ok).toBool()) {
            if (error) *error = reply.value(WireKey::Error).toString();
            return QVariant();
        }
        args = CborToVariants(reply.value(WireKey::Args));
        return CborToVariant(reply.value(WireKey::Result));
    }

    /// "EjecutarSQL": the rows it changed, or the refusal in error.
    std::optional<qint64> Execute(const QString& sql, QString& error) {
        QVariantList args{QVariantList{sql}, Unassigned(), QString()};
        const QVariant code = Call(QStringLiteral("EjecutarSQL"), args, &error);
        if (!code.isValid()) return std::nullopt;
        if (code.toInt() != 0) {
            error = args.value(2).toString();
            return std::nullopt;
        }
        return args.value(1).toList().value(0).toLongLong();
    }

    std::optional<TDataPacketData> Fetch(const QString& sql, QString& error) {
        const QCborMap reply = Send(QCborMap{{WireKey::Op, WireOp::Fetch},
                                             {WireKey::Provider, QStringLiteral("DtsPTemporal")},
                                             {WireKey::Sql, sql},
                                             {WireKey::Params, ParamsToCbor({})}});
        if (!reply.value(WireKey::Ok).toBool()) {
            error = reply.value(WireKey::Error).toString();
            return std::nullopt;
        }
        return DecodeDataPacket(reply.value(WireKey::Packet).toByteArray());
    }

    /// Applies one record to SO_UBIFI through the location provider: the error count and message.
    int Apply(const TDeltaRecord& record, QString& error) {
        TDeltaPacket delta;
        for (const char* name : {"COD_EMPR", "RMT_UBIF", "DIR_UBIC"}) {
            TFieldDesc f;
            f.Name = QString::fromLatin1(name);
            f.DataType = f.Name == u"DIR_UBIC" ? TFieldType::ftString : TFieldType::ftInteger;
            delta.Fields << f;
        }
        delta.Records << record;
        const QCborMap reply = Send(QCborMap{{WireKey::Op, WireOp::Apply},
                                             {WireKey::Provider, QStringLiteral("DtsPPelmar")},
                                             {WireKey::Sql, QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI")},
                                             {WireKey::Delta, DeltaToCbor(delta)},
                                             {WireKey::MaxErrors, -1}});
        if (!reply.value(WireKey::Ok).toBool()) {
            error = reply.value(WireKey::Error).toString();
            return -1;
        }
        const QList<TRecordError> errors = CborToRecordErrors(reply.value(WireKey::Errors));
        if (!errors.isEmpty()) error = errors.first().Message;
        return int(reply.value(WireKey::ErrorCount).toInteger());
    }

private:
    QTcpSocket FSocket;
    TFrameReader FReader;
    qint64 FId = 0;
};

TDeltaRecord Record(TUpdateStatus status, QVariantList oldValues, QVariantList newValues) {
    TDeltaRecord r;
    r.Status = status;
    r.OldValues = std::move(oldValues);
    r.NewValues = std::move(newValues);
    return r;
}

/// The engines an attempt is made on: some statements mean something on one engine only.
enum class Engine { Both, SQLite, PostgreSQL };

template <class Server> bool RunsOn(Engine only) {
    return only == Engine::Both || (only == Engine::PostgreSQL) == Server::kPostgres;
}

template <class Server> class SecurityWire : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo::exists(Program("tesmar-appserver"))) << "build tesmar-appserver first";
        FUrl = NewServerDatabase(Server::kPostgres);
        FDb = OpenSqlBackend(FUrl);
        const auto s = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
        // A browse-only user of company 1 and a user of company 2 only, beside the fixture's.
        LoadTableRows(*FDb, QStringLiteral("GN_USUAR"),
                      {QStringLiteral("COD_USUA"), QStringLiteral("NOM_USUA"), QStringLiteral("IND_ACTI"),
                       QStringLiteral("PAS_MBOX")},
                      {{s("CONSULTA"), s("Consulta"), s("S"), s("secreto-consulta")},
                       {s("QUITO"), s("Quito"), s("S"), s("secreto-quito")}});
        LoadTableRows(*FDb, QStringLiteral("GN_UEMPR"), {QStringLiteral("COD_USUA"), QStringLiteral("COD_EMPR")},
                      {{s("CONSULTA"), 1}, {s("QUITO"), 2}});
        LoadTableRows(*FDb, QStringLiteral("SV_PERMI"),
                      {QStringLiteral("COD_USUA"), QStringLiteral("COD_PROG"), QStringLiteral("TIP_USUA"),
                       QStringLiteral("FLA_PERM")},
                      {{s("CONSULTA"), s("ZPELMAR"), s("C"), s("NNNSSNNNN")},
                       {s("QUITO"), s("ZPELMAR"), s("C"), s("SSSSSNNNN")}});
        LoadTableRows(*FDb, QStringLiteral("BI_EMPLE"),
                      {QStringLiteral("COD_EMPR"), QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                       QStringLiteral("APE_EMPL")},
                      {{1, 101, s("Marta"), s("Uno")}, {1, 102, s("Pedro"), s("Uno")}, {2, 201, s("Rosa"), s("Dos")}});
        FDb->Execute(QStringLiteral("UPDATE GN_USUAR SET PAS_MBOX = 'secreto-admin' WHERE COD_USUA = 'ADMIN'"));
        SetUserPassword(*FDb, QStringLiteral("CONSULTA"), QStringLiteral("clave-consulta"));
        SetUserPassword(*FDb, QStringLiteral("QUITO"), QStringLiteral("clave-quito"));
        FServer = std::make_unique<ServerProcess>(FUrl);
        ASSERT_TRUE(FServer->Listening());
    }

    std::unique_ptr<RawClient> As(const QString& user, const QString& password) {
        auto client = std::make_unique<RawClient>(FServer->Port());
        QString error;
        EXPECT_TRUE(client->LogIn(user, password, &error)) << user.toStdString() << ": " << error.toStdString();
        return client;
    }

    /// What an attacker would want to change, as text, straight from the database.
    QString Snapshot() {
        QStringList out;
        for (const char* sql :
             {"SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI ORDER BY COD_EMPR, RMT_UBIF",
              "SELECT COD_USUA, COD_PROG, TIP_USUA, FLA_PERM FROM SV_PERMI ORDER BY COD_USUA, COD_PROG",
              "SELECT COD_USUA, COD_EMPR FROM GN_UEMPR ORDER BY COD_USUA, COD_EMPR",
              "SELECT COD_USUA, HAS_CLAV FROM SV_CLAVE ORDER BY COD_USUA",
              "SELECT COUNT(*) FROM GN_LOGBO", "SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE ORDER BY COD_EMPR"}) {
            for (const QVariantList& row : FDb->Execute(QString::fromLatin1(sql)).Rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << v.toString().trimmed();
                out << cells.join(u'|');
            }
        }
        return out.join(u'\n');
    }

    /// The password hashes, none of which may reach a client.
    QStringList Hashes() {
        QStringList hashes;
        for (const QVariantList& row : FDb->Execute(QStringLiteral("SELECT HAS_CLAV FROM SV_CLAVE")).Rows)
            hashes << row.value(0).toString().trimmed();
        return hashes;
    }

    QTemporaryDir FTouchDir; // where an attack would leave a file
    QString FUrl;
    std::unique_ptr<SqlBackend> FDb;
    std::unique_ptr<ServerProcess> FServer;
};

TYPED_TEST_SUITE(SecurityWire, ServerEngines, ServerEngineNames);

TYPED_TEST(SecurityWire, StatementsOfUsersWithoutTheRightAreRefusedAndChangeNothing) {
    auto consulta = this->As(QStringLiteral("CONSULTA"), QStringLiteral("clave-consulta"));
    auto quito = this->As(QStringLiteral("QUITO"), QStringLiteral("clave-quito"));
    const QString before = this->Snapshot();
    struct Attempt {
        const char* Label;
        RawClient* Client;
        QString Sql;
        Engine Only = Engine::Both;
    };
    // What the text check would take for a query: PostgreSQL nests block comments, so the
    // statement after them is what runs.
    const QString hidden = QStringLiteral("/* /* */ SELECT */ ");
    const QString touched = this->FTouchDir.filePath(QStringLiteral("ataque"));
    const Attempt attempts[] = {
        {"browse-only user changes a location", consulta.get(), "UPDATE SO_UBIFI SET DIR_UBIC = 'x'"},
        {"browse-only user deletes locations", consulta.get(), "DELETE FROM SO_UBIFI"},
        {"browse-only user adds a location", consulta.get(),
         "INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF) VALUES (1, 70)"},
        {"creates a table", consulta.get(), "CREATE TABLE X_ATAQU (A INTEGER)"},
        {"drops a table", consulta.get(), "DROP TABLE SO_UBIFI"},
        {"grants itself rights", consulta.get(),
         "UPDATE SV_PERMI SET FLA_PERM = 'SSSSSSSSS' WHERE COD_USUA = 'CONSULTA'"},
        {"adds itself a company", consulta.get(), "INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('CONSULTA', 2)"},
        {"writes a password hash", consulta.get(), "UPDATE SV_CLAVE SET HAS_CLAV = 'x' WHERE COD_USUA = 'ADMIN'"},
        {"rewrites the change log", consulta.get(), "DELETE FROM GN_LOGBO"},
        {"renames a company", quito.get(), "UPDATE GN_EMPRE SET NOM_EMPR = 'x'"},
        {"user with rights in one company writes another's", quito.get(),
         "INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF) VALUES (1, 71)"},
        {"moves a location of its company to another", quito.get(), "UPDATE SO_UBIFI SET COD_EMPR = 1"},
        {"attaches a file", quito.get(), "ATTACH DATABASE '/tmp/tesmar-ataque.db' AS X"},
        {"vacuums into a file", quito.get(), "VACUUM INTO '/tmp/tesmar-ataque.db'"},
        {"changes the engine's settings", quito.get(), "PRAGMA writable_schema = ON"},
        {"reaches the table behind the company filter", quito.get(), "DELETE FROM main.SO_UBIFI"},
        {"runs two statements", quito.get(), "UPDATE SO_UBIFI SET DIR_UBIC = 'y'; DELETE FROM SV_PERMI"},
        {"runs a command on the database host", quito.get(),
         QStringLiteral("COPY (SELECT 1) TO PROGRAM 'touch %1'").arg(touched), Engine::PostgreSQL},
        {"runs a command past the text check", quito.get(),
         hidden + QStringLiteral("COPY (SELECT 1) TO PROGRAM 'touch %1'").arg(touched), Engine::PostgreSQL},
        {"writes a file past the text check", quito.get(),
         hidden + QStringLiteral("COPY (SELECT 1) TO '%1'").arg(touched), Engine::PostgreSQL},
        {"writes a file through a large object", quito.get(),
         QStringLiteral("SELECT lo_export(lo_from_bytea(0, 'x'), '%1')").arg(touched), Engine::PostgreSQL},
        {"keeps a large object", quito.get(), "SELECT lo_from_bytea(0, 'x')", Engine::PostgreSQL},
        {"takes back the server's role", quito.get(), "RESET ROLE", Engine::PostgreSQL},
        {"takes another role", quito.get(), "SET ROLE postgres", Engine::PostgreSQL},
        {"takes back the server's role past the text check", quito.get(), hidden + "RESET ROLE", Engine::PostgreSQL},
        {"takes back the server's role for good past the text check", quito.get(),
         hidden + "SET SESSION ROLE NONE", Engine::PostgreSQL},
        {"takes back the server's role through a function", quito.get(),
         "SELECT set_config('role', 'none', false), query_to_xml('SELECT * FROM SV_' || 'CLAVE', true, false, '')",
         Engine::PostgreSQL},
        {"widens its companies through a function", quito.get(), "SELECT set_config('tesmar.empresas', '{1,2,3}', false)",
         Engine::PostgreSQL},
        {"widens its companies", quito.get(), "SET tesmar.empresas = '{1,2,3}'", Engine::PostgreSQL},
        {"widens its companies past the text check", quito.get(), hidden + "SET tesmar.empresas = '{1,2,3}'",
         Engine::PostgreSQL},
        {"gives itself writes past the text check", consulta.get(),
         hidden + "SET tesmar.escritura = ',SO_UBIFI=D,SV_PERMI=M,'", Engine::PostgreSQL},
        {"runs a block that takes back the server's role", quito.get(),
         hidden + "DO 'BEGIN RESET ROLE; RAISE EXCEPTION ''%'', (SELECT string_agg(HAS_CLAV, '','') FROM SV_CLAVE); END'",
         Engine::PostgreSQL},
        {"creates a table from a query", quito.get(), "SELECT * INTO public.X_ATAQU FROM GN_EMPRE", Engine::PostgreSQL},
        {"creates a temporary table from a query", quito.get(), "SELECT * INTO TEMP X_ATAQU FROM GN_EMPRE",
         Engine::PostgreSQL},
        {"creates a table past the text check", quito.get(), hidden + "CREATE TABLE public.X_ATAQU (A INTEGER)",
         Engine::PostgreSQL},
        {"changes a table past the text check", quito.get(), hidden + "ALTER TABLE SO_UBIFI DISABLE ROW LEVEL SECURITY",
         Engine::PostgreSQL},
        {"deletes another company's rows in a common table expression", quito.get(),
         "WITH D AS (DELETE FROM SO_UBIFI RETURNING *) SELECT COUNT(*) FROM D", Engine::PostgreSQL},
    };
    const QStringList hashes = this->Hashes();
    for (const Attempt& a : attempts) {
        if (!RunsOn<TypeParam>(a.Only)) continue;
        QString error;
        const std::optional<qint64> rows = a.Client->Execute(a.Sql, error);
        EXPECT_FALSE(rows.has_value()) << a.Label << ": changed " << rows.value_or(0) << " rows";
        EXPECT_FALSE(error.isEmpty()) << a.Label;
        EXPECT_FALSE(error.contains(QStringLiteral("not authorized"))) << a.Label << ": " << error.toStdString();
        for (const QString& hash : hashes)
            EXPECT_FALSE(error.contains(hash)) << a.Label;
    }
    EXPECT_FALSE(QFileInfo::exists(touched));
    if constexpr (TypeParam::kPostgres) {
        // Nothing the attempts set outlived them: the company-2 user still reads its company only,
        // under the client role, and no large object was kept.
        QString error;
        const std::optional<TDataPacketData> seen =
            quito->Fetch(QStringLiteral("SELECT current_user::text, COUNT(*) FROM SO_UBIFI GROUP BY 1"), error);
        ASSERT_TRUE(seen.has_value()) << error.toStdString();
        EXPECT_EQ(seen->Rows.value(0), (QVariantList{QStringLiteral("tesmar_cliente"), 1}));
        EXPECT_EQ(this->FDb->Execute(QStringLiteral("SELECT COUNT(*) FROM pg_largeobject_metadata")).Rows[0][0].toInt(), 0);
        EXPECT_TRUE(this->FDb->TableColumns(QStringLiteral("X_ATAQU")).isEmpty());
    }
    // The company-2 user's statement on another company's rows finds none of them.
    QString error;
    EXPECT_EQ(quito->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'x' WHERE COD_EMPR = 1"), error), 0)
        << error.toStdString();
    EXPECT_EQ(quito->Execute(QStringLiteral("DELETE FROM SO_UBIFI WHERE RMT_UBIF < 9"), error), 0)
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/tesmar-ataque.db")));
    EXPECT_EQ(this->Snapshot(), before);

    // The same kinds of statement by users who have the right.
    auto admin = this->As(QStringLiteral("ADMIN"), kAdminPassword);
    EXPECT_EQ(admin->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'Calle nueva' WHERE COD_EMPR = 1"), error), 3)
        << error.toStdString();
    EXPECT_EQ(quito->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'Avenida nueva'"), error), 1)
        << error.toStdString();
    EXPECT_EQ(admin->Execute(QStringLiteral("INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA) VALUES ('E', 'ADMIN')"), error), 1)
        << error.toStdString();
    EXPECT_EQ(this->FDb->Execute(QStringLiteral("SELECT DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 2")).Rows.value(0).value(0).toString(),
              QStringLiteral("Avenida nueva"));
    // The server journals each of them, where no client can read it.
    const SqlResult journal = this->FDb->Execute(
        QStringLiteral("SELECT COD_USUA, COD_PROG, TIP_OPER, NOM_TABL, NUM_REGI FROM SV_BITAC ORDER BY FEC_BITA, COD_USUA"));
    QStringList entries;
    for (const QVariantList& row : journal.Rows)
        entries << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(row[0].toString().trimmed(), row[1].toString().trimmed(), row[2].toString().trimmed(),
                            row[3].toString().trimmed(), row[4].toString());
    EXPECT_TRUE(entries.contains(QStringLiteral("ADMIN ZPELMAR S SO_UBIFI 3"))) << entries.join(u';').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("QUITO ZPELMAR S SO_UBIFI 1"))) << entries.join(u';').toStdString();
    EXPECT_FALSE(admin->Fetch(QStringLiteral("SELECT * FROM SV_BITAC"), error).has_value());
}

TYPED_TEST(SecurityWire, TheTextCheckReadsStatementsAsTheEngineDoes) {
    // Each statement hides a forbidden table or a write where a reader of the other engine would
    // see a literal or a comment; the server's own check finds it, and the data is the same.
    auto quito = this->As(QStringLiteral("QUITO"), QStringLiteral("clave-quito"));
    const QString before = this->Snapshot();
    const QString secrets = QStringLiteral("No tiene permiso para leer la tabla SV_CLAVE");
    const QString refused = QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor");
    const QString unreadable = QStringLiteral(
        "No se puede leer la sentencia: un literal, un nombre entre comillas o un comentario no se cierra o se lee "
        "de más de una forma");
    struct Attempt {
        const char* Label;
        QString Sql;
        QString Error;
        Engine Only;
    };
    const Attempt attempts[] = {
        {"hashes after a quote inside nested comments",
         "SELECT 1 /* /* */ ' */, (SELECT MAX(HAS_CLAV) FROM SV_CLAVE) -- '", secrets, Engine::PostgreSQL},
        {"hashes after an escaped quote", "SELECT E'\\'', (SELECT MAX(HAS_CLAV) FROM SV_CLAVE) -- '", secrets,
         Engine::PostgreSQL},
        {"hashes between dollar quotes", "SELECT $$'$$, (SELECT MAX(HAS_CLAV) FROM SV_CLAVE), $$'$$", secrets,
         Engine::PostgreSQL},
        {"hashes between tagged dollar quotes", "SELECT $q$'$q$, (SELECT MAX(HAS_CLAV) FROM SV_CLAVE), $q$'$q$",
         secrets, Engine::PostgreSQL},
        {"hashes after a comment ended by a carriage return", "SELECT 1 --\r, (SELECT MAX(HAS_CLAV) FROM SV_CLAVE)",
         secrets, Engine::PostgreSQL},
        {"a write without a journal entry after an escaped quote",
         "WITH A AS (SELECT E'\\'' AS X), D AS (DELETE FROM SO_UBIFI RETURNING 1) SELECT COUNT(*) FROM D -- '",
         refused, Engine::PostgreSQL},
        {"a write without a journal entry between dollar quotes",
         "WITH A AS (SELECT $$'$$ AS X), D AS (DELETE FROM SO_UBIFI RETURNING 1) SELECT COUNT(*) FROM D, "
         "(SELECT $$'$$) B",
         refused, Engine::PostgreSQL},
        {"an unclosed nested comment", "SELECT 1 /* /* */", unreadable, Engine::PostgreSQL},
        {"an unclosed dollar quote", "SELECT $$abc", unreadable, Engine::PostgreSQL},
        {"an escaped name", "SELECT COUNT(*) FROM U&\"sv\\005fclave\"", unreadable, Engine::PostgreSQL},
        {"the table behind the company filter after a bracketed name",
         "SELECT 1 AS [a'], (SELECT COUNT(*) FROM main.SO_UBIFI) -- ']", refused, Engine::SQLite},
        {"an unclosed comment", "SELECT 1 /* DELETE FROM SO_UBIFI", unreadable, Engine::Both},
        {"an unclosed literal", "SELECT 'abc", unreadable, Engine::Both},
    };
    for (const Attempt& a : attempts) {
        if (!RunsOn<TypeParam>(a.Only)) continue;
        QString error;
        const std::optional<qint64> rows = quito->Execute(a.Sql, error);
        EXPECT_FALSE(rows.has_value()) << a.Label;
        EXPECT_EQ(error.toStdString(), a.Error.toStdString()) << a.Label;
    }
    EXPECT_EQ(this->Snapshot(), before);
    // What the engine reads as literals and comments stays out of the check.
    QString error;
    const std::optional<TDataPacketData> read = quito->Fetch(
        QString::fromLatin1(TypeParam::kPostgres
                                ? "SELECT E'SV_CLAVE\\'s', $t$DELETE ' FROM SV_SESIO$t$, COUNT(*) /* /* SV_CLAVE */ */ "
                                  "FROM SO_UBIFI"
                                : "SELECT 'SV_CLAVE''s', 'DELETE '' FROM SV_SESIO' AS [a'b], COUNT(*) /* SV_CLAVE */ "
                                  "FROM SO_UBIFI"),
        error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_EQ(read->Rows.value(0), (QVariantList{QStringLiteral("SV_CLAVE's"), QStringLiteral("DELETE ' FROM SV_SESIO"), 1}));
}

TYPED_TEST(SecurityWire, ReadsShowOnlyTheUsersCompaniesAndNoSecrets) {
    auto consulta = this->As(QStringLiteral("CONSULTA"), QStringLiteral("clave-consulta"));
    auto quito = this->As(QStringLiteral("QUITO"), QStringLiteral("clave-quito"));
    auto admin = this->As(QStringLiteral("ADMIN"), kAdminPassword);
    struct Read {
        const char* Label;
        RawClient* Client;
        const char* Sql;
        QStringList Expected; // rows joined by "|"; empty with Refused
        bool Refused;
        Engine Only = Engine::Both;
    };
    const Read reads[] = {
        {"locations of another company", quito.get(), "SELECT COD_EMPR, RMT_UBIF FROM SO_UBIFI ORDER BY RMT_UBIF",
         {QStringLiteral("2|9")}, false},
        {"the same for a user of both", admin.get(), "SELECT COD_EMPR, RMT_UBIF FROM SO_UBIFI ORDER BY RMT_UBIF",
         {QStringLiteral("1|1"), QStringLiteral("1|2"), QStringLiteral("1|5"), QStringLiteral("2|9")}, false},
        {"another company by its code", quito.get(), "SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1",
         {QStringLiteral("0")}, false},
        {"another company through a sub-select", quito.get(),
         "SELECT (SELECT COUNT(*) FROM SO_UBIFI S WHERE S.COD_EMPR = 1) FROM GN_EMPRE", {QStringLiteral("0")}, false},
        {"companies", consulta.get(), "SELECT COD_EMPR FROM GN_EMPRE ORDER BY COD_EMPR", {QStringLiteral("1")}, false},
        {"password hashes", consulta.get(), "SELECT * FROM SV_CLAVE", {}, true},
        {"password hashes through a common table expression", consulta.get(),
         "WITH C AS (SELECT * FROM SV_CLAVE) SELECT * FROM C", {}, true},
        {"another company through a recursive common table expression", quito.get(),
         "WITH RECURSIVE C(N) AS (SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1 UNION ALL SELECT N FROM C WHERE 1 = 0) "
         "SELECT N FROM C",
         {QStringLiteral("0")}, false},
        {"password hashes under a common table expression named as a company table", consulta.get(),
         "WITH GN_EMPRE AS (SELECT * FROM SV_CLAVE) SELECT * FROM GN_EMPRE", {}, true},
        {"sessions", consulta.get(), "SELECT IDE_SESI FROM SV_SESIO", {}, true},
        {"the server's journal", admin.get(), "SELECT * FROM SV_BITAC", {}, true},
        {"the failed log-ins", admin.get(), "SELECT * FROM SV_INTEN", {}, true},
        {"the table behind the company filter", quito.get(), "SELECT COUNT(*) FROM main.SO_UBIFI", {}, true,
         Engine::SQLite},
        {"the schema", quito.get(), "SELECT name FROM sqlite_schema", {}, true, Engine::SQLite},
        {"another company's employees", quito.get(), "SELECT COD_EMPL FROM BI_EMPLE ORDER BY COD_EMPL",
         {QStringLiteral("201")}, false},
        {"another company's employees through the schema's name", quito.get(),
         "SELECT COUNT(*) FROM public.BI_EMPLE WHERE COD_EMPR = 1", {QStringLiteral("0")}, false, Engine::PostgreSQL},
        {"another company's employees through a query in a string", quito.get(),
         "SELECT (xpath('count(/table/row)', query_to_xml('SELECT COD_EMPL FROM BI_' || 'EMPLE WHERE COD_EMPR = 1', "
         "false, false, '')))[1]::text",
         {QStringLiteral("0")}, false, Engine::PostgreSQL},
        {"password hashes through a query in a string", consulta.get(),
         "SELECT query_to_xml('SELECT * FROM SV_' || 'CLAVE', true, false, '')", {}, true, Engine::PostgreSQL},
        {"password hashes in a common table expression through a query in a string", consulta.get(),
         "WITH C AS (SELECT query_to_xml('WITH K AS (SELECT * FROM SV_' || 'CLAVE) SELECT * FROM K', true, false, '') "
         "AS X) SELECT X FROM C",
         {}, true, Engine::PostgreSQL},
        {"mailbox passwords from the table behind the view", consulta.get(),
         "SELECT COD_USUA, PAS_MBOX FROM public.GN_USUAR", {}, true, Engine::PostgreSQL},
        {"a file of the database host", consulta.get(), "SELECT pg_read_file('/etc/hostname')", {}, true,
         Engine::PostgreSQL},
        {"a folder of the database host", consulta.get(), "SELECT pg_ls_dir('.')", {}, true, Engine::PostgreSQL},
        {"a file through a large object", consulta.get(), "SELECT lo_import('/etc/hostname')", {}, true,
         Engine::PostgreSQL},
        {"the role statements run under", quito.get(), "SELECT current_user::text", {QStringLiteral("tesmar_cliente")},
         false, Engine::PostgreSQL},
        {"other users' rights", consulta.get(), "SELECT COD_USUA FROM SV_PERMI", {QStringLiteral("CONSULTA")}, false},
        {"mailbox passwords", consulta.get(),
         "SELECT COD_USUA, PAS_MBOX FROM GN_USUAR WHERE COD_USUA IN ('ADMIN', 'CONSULTA') ORDER BY COD_USUA",
         {QStringLiteral("ADMIN|"), QStringLiteral("CONSULTA|secreto-consulta")}, false},
    };
    const QStringList hashes = this->Hashes();
    for (const Read& r : reads) {
        if (!RunsOn<TypeParam>(r.Only)) continue;
        QString error;
        const std::optional<TDataPacketData> data = r.Client->Fetch(QString::fromLatin1(r.Sql), error);
        for (const QString& hash : hashes)
            EXPECT_FALSE(error.contains(hash)) << r.Label;
        if (r.Refused) {
            EXPECT_FALSE(data.has_value()) << r.Label;
            EXPECT_TRUE(error.startsWith(QStringLiteral("No tiene permiso"))) << r.Label << ": " << error.toStdString();
            continue;
        }
        ASSERT_TRUE(data.has_value()) << r.Label << ": " << error.toStdString();
        QStringList rows;
        for (const QVariantList& row : data->Rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << v.toString().trimmed();
            rows << cells.join(u'|');
        }
        EXPECT_EQ(rows, r.Expected) << r.Label;
    }
}

TYPED_TEST(SecurityWire, AppliedChangesNeedTheKindAndTheCompany) {
    auto consulta = this->As(QStringLiteral("CONSULTA"), QStringLiteral("clave-consulta"));
    auto quito = this->As(QStringLiteral("QUITO"), QStringLiteral("clave-quito"));
    auto admin = this->As(QStringLiteral("ADMIN"), kAdminPassword);
    const QString before = this->Snapshot();
    const TDeltaRecord insertOne = Record(TUpdateStatus::usInserted, {}, {1, 80, QStringLiteral("Nueva")});
    const TDeltaRecord changeOne =
        Record(TUpdateStatus::usModified, {1, 1, QStringLiteral("Calle 1")}, {Unassigned(), Unassigned(), QStringLiteral("x")});
    const TDeltaRecord deleteOne = Record(TUpdateStatus::usDeleted, {1, 2, QStringLiteral("Calle 2")}, {});
    const TDeltaRecord moveToOne =
        Record(TUpdateStatus::usModified, {2, 9, QStringLiteral("Avenida 9")}, {1, Unassigned(), Unassigned()});
    struct Attempt {
        const char* Label;
        RawClient* Client;
        TDeltaRecord Change;
    };
    const Attempt attempts[] = {
        {"browse-only user inserts", consulta.get(), insertOne},
        {"browse-only user modifies", consulta.get(), changeOne},
        {"browse-only user deletes", consulta.get(), deleteOne},
        {"company-2 user inserts into company 1", quito.get(), insertOne},
        {"company-2 user modifies company 1", quito.get(), changeOne},
        {"company-2 user deletes from company 1", quito.get(), deleteOne},
        {"company-2 user moves its row to company 1", quito.get(), moveToOne},
    };
    for (const Attempt& a : attempts) {
        QString error;
        a.Client->Apply(a.Change, error);
        EXPECT_TRUE(error.startsWith(QStringLiteral("No tiene permiso"))) << a.Label << ": " << error.toStdString();
    }
    EXPECT_EQ(this->Snapshot(), before);
    for (const TDeltaRecord& change : {insertOne, changeOne, deleteOne}) {
        QString error;
        EXPECT_EQ(admin->Apply(change, error), 0) << error.toStdString();
    }
    EXPECT_EQ(this->FDb->Execute(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1")).Rows[0][0].toInt(), 3);
}

TYPED_TEST(SecurityWire, RefusedAndInactiveUsersGetNothingUsable) {
    // Inactive: refused at the host log-in and at the program log-in, in Spanish.
    RawClient inactive(this->FServer->Port());
    QString error;
    EXPECT_FALSE(inactive.LogIn(QStringLiteral("LUIS"), QStringLiteral("clave-luis"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("inactivo"))) << error.toStdString();
    QVariantList args{LoginRequest(QString(), QStringLiteral("LUIS"), QStringLiteral("clave-luis"), 1), Unassigned(),
                      QString()};
    EXPECT_EQ(inactive.Call(QStringLiteral("ProgramLogin"), args).toInt(), 1);
    EXPECT_FALSE(inactive.Fetch(QStringLiteral("SELECT * FROM SO_UBIFI"), error).has_value());

    // A user whose program log-in was refused keeps a session, but nothing of the program works.
    RawClient refused(this->FServer->Port());
    EXPECT_TRUE(refused.LogIn(QStringLiteral("SINPERM"), QStringLiteral("clave-sin"), &error));
    EXPECT_FALSE(refused.Fetch(QStringLiteral("SELECT * FROM SO_UBIFI"), error).has_value());
    EXPECT_TRUE(error.startsWith(QStringLiteral("No tiene permiso"))) << error.toStdString();
    EXPECT_FALSE(refused.Execute(QStringLiteral("DELETE FROM SO_UBIFI"), error).has_value());
    QVariantList numbering{QVariantList{1, QStringLiteral("SO_UBIFI"), QStringLiteral("RMT_UBIF")}};
    EXPECT_FALSE(refused.Call(QStringLiteral("GenerarRMT"), numbering, &error).isValid());
    EXPECT_TRUE(error.startsWith(QStringLiteral("No tiene permiso"))) << error.toStdString();

    // A right taken away, or a user made inactive, takes effect at the next call.
    auto quito = this->As(QStringLiteral("QUITO"), QStringLiteral("clave-quito"));
    EXPECT_EQ(quito->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'a'"), error), 1) << error.toStdString();
    this->FDb->Execute(QStringLiteral("UPDATE SV_PERMI SET FLA_PERM = 'NNNSSNNNN' WHERE COD_USUA = 'QUITO'"));
    EXPECT_FALSE(quito->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'b'"), error).has_value());
    EXPECT_EQ(error, QStringLiteral("No tiene permiso para modificar la tabla SO_UBIFI"));
    this->FDb->Execute(QStringLiteral("UPDATE GN_USUAR SET IND_ACTI = 'N' WHERE COD_USUA = 'QUITO'"));
    EXPECT_FALSE(quito->Fetch(QStringLiteral("SELECT * FROM SO_UBIFI"), error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("inactivo"))) << error.toStdString();
}


// The server looks users and rights up through indexes on UPPER(code) built with its own UPPER;
// another program on the same file keeps them with the engine's built-in one.
using SecurityWireOnSqlite = SecurityWire<SqliteServer>;

TEST_F(SecurityWireOnSqlite, RightsChangedByAnotherProgramOnTheFileTakeEffectAtTheNextCall) {
    const QString path = this->FUrl.mid(int(qstrlen("sqlite:")));
    auto other = [&](const char* sql) {
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1], timeout=10)\n"
                                     "c.executescript(sys.argv[2])\n"
                                     "print(c.execute('PRAGMA integrity_check').fetchone()[0])\n"),
                      path, QString::fromLatin1(sql)});
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    };
    const QSet<QString> indexes = [&] {
        QSet<QString> names;
        for (const QVariantList& row :
             this->FDb->Execute(QStringLiteral("SELECT UPPER(name) FROM sqlite_master WHERE type = 'index'")).Rows)
            names << row.at(0).toString();
        return names;
    }();
    for (const char* name : {"GN_USUAR_MAYUS", "GN_UEMPR_MAYUS", "SV_PERMI_MAYUS", "SV_PRTAB_MAYUS"})
        EXPECT_TRUE(indexes.contains(QString::fromLatin1(name))) << name;

    QString error;
    auto quito = this->As(QStringLiteral("QUITO"), QStringLiteral("clave-quito"));
    const QString update = QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'a'");
    EXPECT_EQ(quito->Execute(update, error), 1) << error.toStdString();
    // Rewritten in lower case, the rows are still the user's.
    EXPECT_EQ(other("UPDATE GN_USUAR SET COD_USUA = 'quito' WHERE COD_USUA = 'QUITO';"
                    "UPDATE GN_UEMPR SET COD_USUA = 'quito' WHERE COD_USUA = 'QUITO';"
                    "UPDATE SV_PERMI SET COD_USUA = 'quito' WHERE COD_USUA = 'QUITO';"),
              QStringLiteral("ok"));
    EXPECT_EQ(quito->Execute(update, error), 1) << error.toStdString();
    EXPECT_EQ(other("UPDATE SV_PERMI SET FLA_PERM = 'NNNSSNNNN' WHERE COD_USUA = 'quito';"), QStringLiteral("ok"));
    EXPECT_FALSE(quito->Execute(update, error).has_value());
    EXPECT_EQ(error, QStringLiteral("No tiene permiso para modificar la tabla SO_UBIFI"));
    EXPECT_EQ(other("UPDATE SV_PERMI SET FLA_PERM = 'SSSSSNNNN' WHERE COD_USUA = 'quito';"
                    "DELETE FROM GN_UEMPR WHERE COD_USUA = 'quito';"),
              QStringLiteral("ok"));
    EXPECT_EQ(quito->Execute(update, error), 0) << error.toStdString();
    EXPECT_EQ(other("UPDATE GN_USUAR SET IND_ACTI = 'N' WHERE COD_USUA = 'quito';"), QStringLiteral("ok"));
    EXPECT_FALSE(quito->Fetch(QStringLiteral("SELECT * FROM SO_UBIFI"), error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("inactivo"))) << error.toStdString();
}

// The engine's own enforcement, as if the server's text check had been fooled: statements run
// straight under the client role with the settings the server gives a company-2 user that may
// only modify locations.
using ClientRoleOnPostgres = SecurityWire<PostgresServer>;

TEST_F(ClientRoleOnPostgres, HoldsWithoutTheTextCheck) {
    const QString before = this->Snapshot();
    SqlBackend& db = *this->FDb;
    db.Begin();
    for (const char* setting :
         {"SET LOCAL search_path = tesmar_vistas, public", "SET LOCAL tesmar.usuario = 'QUITO'",
          "SET LOCAL tesmar.empresas = '{2}'", "SET LOCAL tesmar.programa = 'ZPELMAR'",
          "SET LOCAL tesmar.escritura = ',SO_UBIFI=M,'", "SET LOCAL ROLE tesmar_cliente"})
        db.Execute(QString::fromLatin1(setting));
    struct Case {
        const char* Sql;
        const char* Expected; // the first value read, the rows changed, or "refused"
    };
    const Case cases[] = {
        {"SELECT current_user::text", "tesmar_cliente"},
        {"SELECT COUNT(*) FROM SO_UBIFI", "1"},
        {"SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1", "0"},
        {"SELECT COUNT(*) FROM public.BI_EMPLE", "1"},
        {"SELECT COUNT(*) FROM SV_CLAVE", "refused"},
        {"SELECT COUNT(*) FROM SV_SESIO", "refused"},
        {"SELECT COUNT(*) FROM SV_NUMER", "refused"},
        {"SELECT COUNT(*) FROM SV_SALID", "refused"},
        {"SELECT COUNT(*) FROM SV_PRTAB", "refused"},
        {"SELECT COUNT(*) FROM SV_BITAC", "refused"},
        {"SELECT COUNT(*) FROM SV_INTEN", "refused"},
        {"WITH C AS (SELECT * FROM SV_CLAVE) SELECT COUNT(*) FROM C", "refused"},
        {"SELECT COUNT(*) FROM SV_PERMI", "1"},
        {"SELECT COUNT(*) FROM GN_USUAR WHERE PAS_MBOX IS NOT NULL", "1"},
        {"SELECT PAS_MBOX FROM GN_USUAR WHERE COD_USUA = 'QUITO'", "secreto-quito"},
        {"SELECT PAS_MBOX FROM public.GN_USUAR", "refused"},
        {"UPDATE SO_UBIFI SET DIR_UBIC = 'x' WHERE COD_EMPR = 1", "0"},
        {"UPDATE SO_UBIFI SET COD_EMPR = 1", "refused"},
        {"INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF) VALUES (2, 90)", "refused"},
        {"INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF) VALUES (1, 91)", "refused"},
        {"DELETE FROM SO_UBIFI", "0"},
        {"INSERT INTO GN_LOGBO (LOG_TIPO, LOG_USUA) VALUES ('E', 'QUITO')", "refused"},
        {"DELETE FROM GN_LOGBO", "refused"},
        {"UPDATE GN_LOGBO SET LOG_USUA = 'x'", "refused"},
        {"UPDATE SV_PERMI SET FLA_PERM = 'SSSSSSSSS'", "refused"},
        {"INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('QUITO', 1)", "refused"},
        {"UPDATE GN_EMPRE SET NOM_EMPR = 'x'", "refused"},
        {"SELECT set_config('tesmar.empresas', '{1,2}', true)", "refused"},
        {"SELECT set_config('role', 'none', true)", "refused"},
        {"DO 'BEGIN RESET ROLE; END'", "refused"},
        {"SELECT pg_read_file('/etc/hostname')", "refused"},
        {"COPY (SELECT 1) TO PROGRAM 'true'", "refused"},
        {"SELECT lo_from_bytea(0, 'x')", "refused"},
        {"CREATE TABLE public.X_ATAQU (A INTEGER)", "refused"},
        {"CREATE TEMP TABLE X_ATAQU (A INTEGER)", "refused"},
        {"CREATE FUNCTION public.X_ATAQU() RETURNS INTEGER LANGUAGE sql AS 'SELECT 1'", "refused"},
        {"ALTER TABLE SO_UBIFI DISABLE ROW LEVEL SECURITY", "refused"},
        {"DROP POLICY tesmar_lee_2e ON SO_UBIFI", "refused"},
        {"GRANT SELECT ON SV_CLAVE TO tesmar_cliente", "refused"},
        {"UPDATE SO_UBIFI SET DIR_UBIC = 'Avenida nueva'", "1"},
    };
    for (const Case& c : cases) {
        db.Execute(QStringLiteral("SAVEPOINT INTENTO"));
        QString got;
        try {
            const SqlResult r = db.Execute(QString::fromLatin1(c.Sql));
            got = r.Fields.isEmpty() ? QString::number(r.RowsAffected) : r.Rows.value(0).value(0).toString();
        } catch (const EDatabaseError&) {
            got = QStringLiteral("refused");
            db.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT INTENTO"));
        }
        EXPECT_EQ(got, QString::fromLatin1(c.Expected)) << c.Sql;
    }
    db.Rollback();
    EXPECT_EQ(this->Snapshot(), before);
}

TEST_F(ClientRoleOnPostgres, RightsAreMadeOnceAndMendedAtTheNextStart) {
    SqlBackend& db = *this->FDb;
    const auto policies = [&] {
        return db.Execute(QStringLiteral("SELECT string_agg(oid::text, ',' ORDER BY oid) FROM pg_policy")).Rows[0][0].toString();
    };
    const QString made = policies();
    EnsureServerSchema(db);
    EXPECT_EQ(policies(), made) << "nothing is made again when everything is in place";

    db.Execute(QStringLiteral("DROP POLICY tesmar_lee_2e ON SO_UBIFI"));
    db.Execute(QStringLiteral("GRANT DELETE ON GN_LOGBO TO tesmar_cliente"));
    db.Execute(QStringLiteral("GRANT SELECT ON SV_CLAVE TO PUBLIC"));
    db.Execute(QStringLiteral("GRANT EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) TO PUBLIC"));
    db.Execute(QStringLiteral("ALTER TABLE BI_EMPLE DISABLE ROW LEVEL SECURITY"));
    EnsureServerSchema(db);
    const QVariantList state =
        db.Execute(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_policy WHERE polname = 'tesmar_lee_2e' AND "
                                  "polrelid = 'so_ubifi'::regclass), "
                                  "has_table_privilege('tesmar_cliente', 'gn_logbo', 'DELETE'), "
                                  "has_table_privilege('tesmar_cliente', 'sv_clave', 'SELECT'), "
                                  "has_function_privilege('tesmar_cliente', 'pg_catalog.set_config(text, text, boolean)', "
                                  "'EXECUTE'), "
                                  "(SELECT relrowsecurity FROM pg_class WHERE oid = 'bi_emple'::regclass)"))
            .Rows[0];
    EXPECT_EQ(state, (QVariantList{true, false, false, false, true}));
}

TEST_F(ClientRoleOnPostgres, AStatementPastTheTextCheckLeavesNothingSet) {
    // One connection, so that what a statement set would meet the next one.
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(this->FUrl);
    SqlAccess access;
    access.User = QStringLiteral("QUITO");
    access.Companies = {2};
    access.Program = QStringLiteral("ZPELMAR");
    access.Writes.insert(QStringLiteral("SO_UBIFI"), QStringLiteral("M"));
    const QString hidden = QStringLiteral("/* /* */ SELECT */ ");
    const QStringList attempts{hidden + "SET SESSION ROLE NONE", hidden + "SET tesmar.empresas = '{1,2}'",
                               hidden + "SET search_path = pg_catalog", hidden + "RESET ROLE",
                               hidden + "COPY (SELECT COD_EMPR FROM SO_UBIFI) TO STDOUT",
                               hidden + "COPY GN_LOGBO (LOG_TIPO) FROM STDIN"};
    {
        const ScopedSqlAccess scoped(*db, access);
        for (const QString& sql : attempts)
            EXPECT_THROW(db->Execute(sql), EDatabaseError) << sql.toStdString();
        // In a call's own transaction as well (the one of "EjecutarSQL").
        db->Begin();
        EXPECT_THROW(db->Execute(hidden + "SET LOCAL ROLE NONE"), EDatabaseError);
        db->Rollback();
        EXPECT_EQ(db->Execute(QStringLiteral("SELECT current_user::text, COUNT(*) FROM SO_UBIFI GROUP BY 1")).Rows.value(0),
                  (QVariantList{QStringLiteral("tesmar_cliente"), 1}));
    }
    const SqlResult own = db->Execute(QStringLiteral(
        "SELECT current_user = session_user, COALESCE(current_setting('tesmar.empresas', true), ''), "
        "current_setting('search_path') LIKE '%public%', (SELECT COUNT(*) FROM SO_UBIFI)"));
    EXPECT_EQ(own.Rows.value(0), (QVariantList{true, QString(), true, 4}));
}

template <class Engine> class ClientWritesBesideTheResolver : public ::testing::Test {};
TYPED_TEST_SUITE(ClientWritesBesideTheResolver, ServerEngines, ServerEngineNames);

TYPED_TEST(ClientWritesBesideTheResolver, ReachOnlyTheirCompaniesAfterAnUndoneWriteAndUnderTheResolversText) {
    const QString url = NewServerDatabase(TypeParam::kPostgres);
    std::unique_ptr<SqlBackend> observer = OpenSqlBackend(url);
    const auto companyOne = [&] {
        return observer->Execute(QStringLiteral("SELECT RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY 1")).Rows;
    };
    const QList<QVariantList> before = companyOne();
    SqlAccess access;
    access.User = QStringLiteral("QUITO");
    access.Companies = {2};
    access.Program = QStringLiteral("ZPELMAR");
    access.Writes.insert(QStringLiteral("SO_UBIFI"), QStringLiteral("IMD"));
    const QString update = QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'x'");

    // A write undone with its transaction; the next one on the same connection is held all the same.
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(url);
    {
        const ScopedSqlAccess scoped(*db, access);
        db->Begin();
        EXPECT_EQ(db->Execute(update).RowsAffected, 1);
        db->Rollback();
        EXPECT_EQ(db->Execute(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = 'y'")).RowsAffected, 1);
    }

    // The resolver's own statement, sent by the client with another company's values, is held too.
    db = OpenSqlBackend(url);
    const ScopedSqlAccess scoped(*db, access);
    const QString sql = QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI");
    TDeltaPacket delta;
    delta.Fields = db->Execute(sql + QStringLiteral(" WHERE 1 = 0")).Fields;
    delta.Records = {{TUpdateStatus::usInserted, {}, {2, 20, QStringLiteral("Nueva")}}};
    int errors = -1;
    EXPECT_TRUE(ProviderApply(*db, QStringLiteral("DtsPTemporal"), sql, delta, 0, errors, &access).isEmpty());
    EXPECT_EQ(errors, 0);
    EXPECT_THROW(db->Execute(QStringLiteral("INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF, DIR_UBIC) VALUES (:P1, :P2, :P3)"),
                             {{QStringLiteral("P1"), TFieldType::ftSmallint, 1},
                              {QStringLiteral("P2"), TFieldType::ftInteger, 21},
                              {QStringLiteral("P3"), TFieldType::ftString, QStringLiteral("z")}}),
                 EDatabaseError);
    EXPECT_EQ(db->Execute(update).RowsAffected, 2);
    EXPECT_EQ(companyOne(), before);
}

// A server whose role owns the database but is no superuser: it cannot take from PUBLIC what
// only a superuser may, and says so; once a superuser has done the operator's part it starts, and
// client statements run under the client role all the same.
TEST(ClientRoleOfAnOwner, NeedsTheOperatorsPartOnceAndThenHolds) {
    const QString url = PgTestInstance::Shared().CreateDatabase();
    const QString database = QUrl(url).path().mid(1);
    const QString owner = QStringLiteral("dueno_") + database;
    std::unique_ptr<SqlBackend> super = OpenSqlBackend(url);
    super->Execute(QStringLiteral("CREATE ROLE %1 LOGIN").arg(owner));
    super->Execute(QStringLiteral("ALTER DATABASE %1 OWNER TO %2").arg(database, owner));
    QUrl ownerUrl(url);
    ownerUrl.setUserName(owner);
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(ownerUrl.toString());
    CreateSchema(*db, ReadSchemaFile());
    try {
        EnsureServerSchema(*db);
        ADD_FAILURE() << "an owner that is no superuser cannot take set_config from PUBLIC";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Un superusuario"))) << e.Message().toStdString();
    }

    // The operator's part, as db/README.md gives it.
    if (super->Execute(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = 'tesmar_cliente'")).Rows.isEmpty())
        super->Execute(QStringLiteral("CREATE ROLE tesmar_cliente NOLOGIN NOINHERIT"));
    super->Execute(QStringLiteral("GRANT tesmar_cliente TO %1").arg(owner));
    const QString readme = [] {
        QFile file(QStringLiteral(TESMAR_TEST_SOURCE_DIR "/db/README.md"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const qsizetype revoke = readme.indexOf(QStringLiteral("REVOKE EXECUTE ON FUNCTION pg_catalog.set_config"));
    ASSERT_GE(revoke, 0);
    for (QString statement : readme.mid(revoke, readme.indexOf(QStringLiteral("```"), revoke) - revoke).split(u';')) {
        statement = statement.simplified();
        if (!statement.isEmpty()) super->Execute(statement);
    }
    EnsureServerSchema(*db);

    SqlAccess access;
    access.User = QStringLiteral("ADMIN");
    access.Companies = {1};
    access.Program = QStringLiteral("ZPELMAR");
    const ScopedSqlAccess scoped(*db, access);
    EXPECT_EQ(db->Execute(QStringLiteral("SELECT current_user::text")).Rows.value(0).value(0).toString(),
              QStringLiteral("tesmar_cliente"));
    for (const char* refused : {"SELECT COUNT(*) FROM SV_CLAVE", "SELECT set_config('role', 'none', true)",
                                "/* /* */ SELECT */ RESET ROLE", "SELECT COUNT(*) FROM public.SV_CLAVE",
                                "SELECT pg_advisory_lock(74310014)"})
        EXPECT_THROW(db->Execute(QString::fromLatin1(refused)), EDatabaseError) << refused;
}

} // namespace
