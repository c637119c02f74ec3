/*
 * Builds a throwaway database for a test and the log-in request that fits its rows.
 * NewServerDatabase creates the schema first, then loads rows, then sets passwords, and hands back
 * just the URL, so servers and checks open their own connections to it. The two engine structs let
 * a typed gtest suite run one test body per engine through kPostgres. Assertions elsewhere count
 * on the exact rows, so adding or renumbering one can break them.
 */
#pragma once
// A small suite database for the server tests: three companies, users with and without rights,
// programs with paths, a few locations; on SQLite or on the private PostgreSQL.

#include "appserver/AppServerCore.h"
#include "appserver/DatabaseSetup.h"
#include "appserver/PasswordHash.h"
#include "appserver/support/PgTestInstance.h"
#include "platform/rtl/Variants.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace server_test {

inline const QString kAdminPassword = QStringLiteral("clave-admin");
inline const QString kAnaPassword = QStringLiteral("clave ana ñ");

/// A fresh database URL on the engine, with the suite schema, the server tables and the rows
/// the tests rely on.
inline QString NewServerDatabase(bool postgres) {
    QString url;
    if (postgres) {
        url = PgTestInstance::Shared().CreateDatabase();
    } else {
        // The static directory lives until the process ends, so files of earlier tests stay valid,
        // and the counter gives each call its own name: server1.db, then server2.db.
        static QTemporaryDir dir;
        static int count = 0;
        url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("server%1.db").arg(++count));
    }
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(url);
    CreateSchema(*db, ReadSchemaFile());
    EnsureServerSchema(*db);
    const auto s = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
    LoadTableRows(*db, QStringLiteral("GN_EMPRE"), {QStringLiteral("COD_EMPR"), QStringLiteral("NOM_EMPR")},
                  {{1, s("EMPRESA UNO")}, {2, s("EMPRESA, DOS")}, {3, s("EMPRESA TRES")}});
    // LUIS has a company, a permission row and a password like ADMIN; IND_ACTI N is what sets him
    // apart.
    LoadTableRows(*db, QStringLiteral("GN_USUAR"),
                  {QStringLiteral("COD_USUA"), QStringLiteral("NOM_USUA"), QStringLiteral("IND_ACTI")},
                  {{s("ADMIN"), s("Administrador"), s("S")},
                   {s("ANA"), s("Ana"), s("S")},
                   {s("LUIS"), s("Luis"), s("N")},
                   {s("SINPERM"), s("Sin permisos"), s("S")}});
    // ADMIN has two companies, and no user has company 3, which leaves a company to be refused.
    LoadTableRows(*db, QStringLiteral("GN_UEMPR"), {QStringLiteral("COD_USUA"), QStringLiteral("COD_EMPR")},
                  {{s("ADMIN"), 1}, {s("ADMIN"), 2}, {s("ANA"), 1}, {s("LUIS"), 1}, {s("SINPERM"), 1}});
    LoadTableRows(*db, QStringLiteral("GN_PROGR"),
                  {QStringLiteral("COD_PROG"), QStringLiteral("NOM_PROG"), QStringLiteral("RUT_PROG")},
                  {{s("ZPelmar"), s("Ubicación física"), s("zpelmar")},
                   {s("ZGnCcost"), s("Centros de costo"), s("C:\\Tesmar\\ZGnCcost.exe")},
                   {s("ZNmUbifi"), s("Ubicaciones"), s("http://intranet/ZNmUbifi")}});
    // The program is in upper case here but is ZPelmar in GN_PROGR and in LoginRequest, so a match
    // has to bridge the case. SINPERM has no row on purpose of the opening list: a user without
    // rights.
    LoadTableRows(*db, QStringLiteral("SV_PERMI"),
                  {QStringLiteral("COD_USUA"), QStringLiteral("COD_PROG"), QStringLiteral("TIP_USUA"),
                   QStringLiteral("FLA_PERM")},
                  {{s("ADMIN"), s("ZPELMAR"), s("C"), s("SSSSSSSSS")},
                   {s("ANA"), s("ZPELMAR"), s("D"), s("SNSSSNNNN")},
                   {s("LUIS"), s("ZPELMAR"), s("C"), s("SSSSSSSSS")}});
    // Company 1 has a gap and ends at 5, so its next number is 6; the 9 of company 2 must not
    // count.
    LoadTableRows(*db, QStringLiteral("SO_UBIFI"),
                  {QStringLiteral("COD_EMPR"), QStringLiteral("RMT_UBIF"), QStringLiteral("DIR_UBIC")},
                  {{1, 1, s("Calle 1")}, {1, 2, s("Calle 2")}, {1, 5, s("Calle 5")}, {2, 9, s("Avenida 9")}});
    SetUserPassword(*db, QStringLiteral("ADMIN"), kAdminPassword);
    SetUserPassword(*db, QStringLiteral("ANA"), kAnaPassword);
    SetUserPassword(*db, QStringLiteral("LUIS"), QStringLiteral("clave-luis"));
    SetUserPassword(*db, QStringLiteral("SINPERM"), QStringLiteral("clave-sin"));
    return url;
}

/// The log-in request of the module's start-up.
inline QVariantList LoginRequest(const QString& session, const QString& user, const QString& password,
                                 int company, const QString& program = QStringLiteral("ZPelmar")) {
    // The values are read by position, so keep their order and number.
    return {session,
            user,
            password,
            QStringLiteral("C"),
            company,
            program,
            QStringLiteral("127.0.0.1"),
            QStringLiteral("DCOM")};
}

struct SqliteServer {
    static constexpr bool kPostgres = false;
};
struct PostgresServer {
    static constexpr bool kPostgres = true;
};
using ServerEngines = ::testing::Types<SqliteServer, PostgresServer>;
// gtest puts this name into the test name, so a failure shows the engine and not a type index.
struct ServerEngineNames {
    template <class T> static std::string GetName(int) { return T::kPostgres ? "PostgreSQL" : "SQLite"; }
};

} // namespace server_test
