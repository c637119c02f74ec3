/*
 * Brings up the application server's core and answers a few questions about its database URL. The
 * constructor updates the schema and purges expired sessions over one connection of its own, and
 * only then builds the pool that later calls borrow from. That first connection and the pool's are
 * opened through OpenBackend, so they share one URL and one set of limits. The schema update
 * creates just the tables, columns and indexes it finds absent, so it can run at every start.
 */
#include "appserver/AppServerCore.h"

#include "appserver/DatabaseSetup.h"
#include "appserver/PostgresRights.h"
#include "appserver/SessionStore.h"
#include "appserver/SqlText.h"
#include "platform/rtl/Exceptions.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QUrl>
#include <ctime>

namespace {

/// Without TZ, the C library reads the zone file again for every local time it converts, which
/// made fetching date columns several times slower. Naming the system's own zone file changes
/// no time, only stops the re-reading.
void FixLocalTimeZone() {
    // The static initialiser runs once per process, however many cores are constructed. A TZ that
    // is already set to something wins.
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime"))) {
            qputenv("TZ", ":/etc/localtime");
            tzset();
        }
        return true;
    }();
    (void)done;
}

}  // namespace

AppServerCore::AppServerCore(AppServerOptions options)
    : FOptions(std::move(options)), FThrottle(FOptions.Throttle) {
    FixLocalTimeZone();
    if (FOptions.WorkerThreads < 1) FOptions.WorkerThreads = 1;
    {
        // The block closes this connection before the pool exists. The schema comes first so that
        // the purge finds its tables.
        const std::unique_ptr<SqlBackend> db = OpenBackend();
        EnsureServerSchema(*db);
        PurgeExpiredSessions(*db);
    }
    // The lambda keeps a pointer to this core, so the core must outlive the pool and stay at its
    // address.
    FPool = std::make_unique<SqlBackendPool>([this] { return OpenBackend(); }, FOptions.DatabasePoolSize,
                                             FOptions.DatabaseWaitMs);
}

std::unique_ptr<SqlBackend> AppServerCore::OpenBackend() const {
    return OpenSqlBackend(FOptions.DatabaseUrl, FOptions.Limits);
}

void AppServerCore::Log(const QString& line) const {
    if (FLog)
        FLog(line);
    else
        qInfo().noquote() << line;
}

QString AppServerCore::EngineCode() const {
    return FOptions.DatabaseUrl.startsWith(QStringLiteral("sqlite:"), Qt::CaseInsensitive)
               ? QStringLiteral("SQLITE")
               : QStringLiteral("PG");
}

QString AppServerCore::DatabaseName() const {
    // Skips the 7 characters of "sqlite:", so "sqlite:/data/demo.db" gives "demo.db".
    if (EngineCode() == QStringLiteral("SQLITE")) return QFileInfo(FOptions.DatabaseUrl.mid(7)).fileName();
    return QUrl(FOptions.DatabaseUrl).path().section(u'/', 1, 1);
}

QString AppServerCore::ServerName() const {
    if (!FOptions.ServerName.isEmpty()) return FOptions.ServerName;
    if (EngineCode() == QStringLiteral("PG")) {
        const QString host = QUrl(FOptions.DatabaseUrl).host();
        if (!host.isEmpty()) return host;
    }
    return QHostInfo::localHostName();
}

void EnsureServerSchema(SqlBackend& db) {
    // Table by table, so that a database made by an older server gains the tables added since,
    // each with its first rows.
    QStringList missing;
    QStringList script;
    for (const QString& statement : SplitSqlScript(ReadServerSchemaFile(), db.Dialect())) {
        const QString keyword = SqlLeadingKeyword(statement, db.Dialect());
        const QString table = ResolveSqlTable(statement, db.Dialect());
        if (keyword == u"CREATE" && SqlMentions(statement, QStringLiteral("TABLE"), db.Dialect())) {
            const QString created = CreatedTableName(statement);
            // An existing table stays out of the missing list, so its INSERTs are dropped below
            // and its first rows are not loaded twice. A CREATE must therefore precede its INSERTs
            // in the script.
            if (!db.TableColumns(created).isEmpty()) continue;
            missing << created;
            script << statement;
        } else if (keyword == u"INSERT" && missing.contains(table)) {
            script << statement;
        }
    }
    if (!script.isEmpty()) CreateSchema(db, script.join(QStringLiteral(";\n")));
    // Columns added since the database was made: the suite's tables and the server's own.
    AddMissingColumns(db, ReadSchemaFile());
    AddMissingColumns(db, ReadServerSchemaFile());
    // Indexes follow the columns because an index may name a column that was only just added.
    CreateMissingIndexes(db, ReadServerSchemaFile());
    EnsurePostgresClientRights(db);
}

QString ReadServerSchemaFile() {
    QStringList candidates{QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
                               QStringLiteral("/db/server.sql"),
                           QDir::currentPath() + QStringLiteral("/db/server.sql")};
#ifdef TESMAR_SOURCE_DB_DIR
    candidates << QStringLiteral(TESMAR_SOURCE_DB_DIR "/server.sql");
#endif
    for (const QString& path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
    }
    throw EInOutError(QStringLiteral("Schema file not found: db/server.sql"));
}
