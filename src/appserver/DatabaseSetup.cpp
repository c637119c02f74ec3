#include "appserver/DatabaseSetup.h"

#include "appserver/SqlText.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString ToEngineDialect(const QString& engine, const QString& script) {
    if (engine == u"PostgreSQL") {
        static const QRegularExpression blob(QStringLiteral(R"(\bBLOB\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        return MapSqlCode(
            script, [](const QString& code) { return QString(code).replace(blob, QStringLiteral("BYTEA")); });
    }
    if (engine == u"SQLite") {
        static const QRegularExpression fixed(QStringLiteral(R"(\b((?:CHAR|CHARACTER)\s*\(\s*\d+\s*\)))"),
                                              QRegularExpression::CaseInsensitiveOption);
        return MapSqlCode(script, [](const QString& code) {
            return QString(code).replace(fixed, QStringLiteral("\\1 COLLATE RTRIM"));
        });
    }
    return script;
}

} // namespace

void CreateSchema(SqlBackend& db, const QString& schemaSql) {
    db.ExecuteScript(ToEngineDialect(db.EngineName(), schemaSql));
}

void LoadTableRows(SqlBackend& db, const QString& table, const QStringList& columns,
                   const QList<QVariantList>& rows) {
    if (!IsSqlIdentifier(table)) throw EDatabaseError(QStringLiteral("Invalid table name: %1").arg(table));
    const QList<TFieldDesc> tableColumns = db.TableColumns(table);
    if (tableColumns.isEmpty()) throw EDatabaseError(QStringLiteral("Table not found: %1").arg(table));
    QList<TFieldDesc> targets;
    QStringList names, placeholders;
    for (const QString& column : columns) {
        const QString name = column.toUpper();
        auto it = std::find_if(tableColumns.begin(), tableColumns.end(),
                               [&](const TFieldDesc& f) { return f.Name == name; });
        if (it == tableColumns.end())
            throw EDatabaseError(QStringLiteral("Column not found: %1.%2").arg(table, column));
        targets << *it;
        names << it->Name;
        placeholders << QStringLiteral(":C%1").arg(targets.size());
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table.toUpper(), names.join(u", "), placeholders.join(u", "));
    QList<TParamValue> params;
    for (qsizetype i = 0; i < targets.size(); ++i)
        params << TParamValue{QStringLiteral("C%1").arg(i + 1), targets[i].DataType, QVariant()};
    db.Begin();
    try {
        for (const QVariantList& row : rows) {
            if (row.size() != targets.size())
                throw EDatabaseError(QStringLiteral("Row of %1 has %2 values for %3 columns")
                                         .arg(table)
                                         .arg(row.size())
                                         .arg(targets.size()));
            for (qsizetype i = 0; i < targets.size(); ++i)
                params[i].Value = row[i];
            db.Execute(sql, params);
        }
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

QString ReadSchemaFile() {
    // The build copies db/*.sql next to the programs; installed trees keep the same layout.
    QStringList candidates{QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() +
                               QStringLiteral("/db/schema.sql"),
                           QDir::currentPath() + QStringLiteral("/db/schema.sql")};
#ifdef TESMAR_SOURCE_DB_DIR
    candidates << QStringLiteral(TESMAR_SOURCE_DB_DIR "/schema.sql");
#endif
    for (const QString& path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
    }
    throw EInOutError(QStringLiteral("Schema file not found: db/schema.sql"));
}
