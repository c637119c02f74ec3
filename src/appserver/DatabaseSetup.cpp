/*
 * Creates and upgrades database schemas from SQL scripts and bulk-loads table rows. The two
 * upgrade functions compare a script with what the database reports, gather the statements it
 * lacks and hand them to CreateSchema in one go, so an error while gathering leaves the database
 * untouched. CreateSchema is where the scripts are put into the engine's dialect, which means
 * callers pass them as written. LoadTableRows stands apart: it builds its own parameterised
 * INSERTs and manages its own transaction.
 */
#include "appserver/DatabaseSetup.h"

#include "appserver/SqlText.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Rewrites column types for the engine. On SQLite "CHAR(10)" becomes "CHAR(10) COLLATE RTRIM"; the
// leading word boundary keeps VARCHAR(10) from matching.
QString ToEngineDialect(SqlDialect dialect, const QString& script) {
    if (dialect == SqlDialect::PostgreSQL) {
        static const QRegularExpression blob(QStringLiteral(R"(\bBLOB\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
        return MapSqlCode(
            script, dialect, [](const QString& code) { return QString(code).replace(blob, QStringLiteral("BYTEA")); });
    }
    static const QRegularExpression fixed(QStringLiteral(R"(\b((?:CHAR|CHARACTER)\s*\(\s*\d+\s*\)))"),
                                          QRegularExpression::CaseInsensitiveOption);
    return MapSqlCode(script, dialect, [](const QString& code) {
        return QString(code).replace(fixed, QStringLiteral("\\1 COLLATE RTRIM"));
    });
}

// Drops whole lines that start with "--" after blanks, so that commas, parentheses and words in
// them are not taken for part of the statement by the parsing below.
QString WithoutCommentLines(const QString& statement) {
    QStringList code;
    for (const QString& line : statement.split(u'\n'))
        if (!line.trimmed().startsWith(QStringLiteral("--"))) code << line;
    return code.join(u'\n');
}

// One column as the script declares it: Name in upper case, Type with everything after the name
// except NOT NULL, such as a DEFAULT.
struct TDeclaredColumn {
    QString Name;
    QString Type;
    bool Required = false;
};

/// The column definitions of a CREATE TABLE, table constraints left out.
QList<TDeclaredColumn> DeclaredColumns(const QString& createStatement) {
    const QString code = WithoutCommentLines(createStatement);
    const qsizetype open = code.indexOf(u'(');
    // The last closing parenthesis ends the list, since types and constraints may hold parentheses
    // of their own.
    const qsizetype close = code.lastIndexOf(u')');
    if (open < 0 || close < open) return {};
    QStringList items;
    int depth = 0;
    QString item;
    for (const QChar c : code.mid(open + 1, close - open - 1)) {
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        // Only a comma outside inner parentheses ends a definition. "ID INTEGER NOT NULL, VAL
        // NUMERIC(10,2), PRIMARY KEY (ID)" gives three items: the comma in (10,2) is met at depth
        // 1 and kept.
        if (c == u',' && depth == 0) {
            items << item.simplified();
            item.clear();
        } else {
            item += c;
        }
    }
    // No comma follows the last definition, so it is added here. Simplifying leaves single blanks,
    // which the split into name and type relies on.
    items << item.simplified();
    static const QStringList constraints{QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                         QStringLiteral("FOREIGN"), QStringLiteral("CHECK"),
                                         QStringLiteral("CONSTRAINT")};
    static const QRegularExpression notNull(QStringLiteral(R"(\bNOT\s+NULL\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<TDeclaredColumn> columns;
    for (const QString& definition : std::as_const(items)) {
        const QString name = definition.section(u' ', 0, 0).toUpper();
        if (name.isEmpty() || constraints.contains(name)) continue;
        QString type = definition.section(u' ', 1);
        // An inline PRIMARY KEY counts as required too. A DEFAULT makes no difference to this
        // flag.
        const bool required = type.contains(notNull) || type.contains(QStringLiteral("PRIMARY KEY"), Qt::CaseInsensitive);
        type.remove(notNull);
        columns << TDeclaredColumn{name, type.simplified(), required};
    }
    return columns;
}

} // namespace

QString CreatedTableName(const QString& createStatement) {
    // Takes the third word before the first parenthesis, so the statement must read "CREATE TABLE
    // name (".
    return WithoutCommentLines(createStatement).section(u'(', 0, 0).simplified().section(u' ', 2, 2).toUpper();
}

void AddMissingColumns(SqlBackend& db, const QString& schemaSql) {
    QStringList script;
    for (const QString& statement : SplitSqlScript(schemaSql, db.Dialect())) {
        if (SqlLeadingKeyword(statement, db.Dialect()) != u"CREATE" ||
            !SqlMentions(statement, QStringLiteral("TABLE"), db.Dialect()))
            continue;
        const QString table = CreatedTableName(statement);
        // The name is written into the ALTER TABLE text, where it cannot be a bound parameter.
        if (!IsSqlIdentifier(table)) continue;
        const QList<TFieldDesc> existing = db.TableColumns(table);
        // No columns means the table does not exist; creating it is left to the caller.
        if (existing.isEmpty()) continue;
        for (const TDeclaredColumn& column : DeclaredColumns(statement)) {
            // The declared name is upper case and the comparison is exact, so it relies on
            // TableColumns reporting upper-case names.
            if (std::any_of(existing.begin(), existing.end(),
                            [&](const TFieldDesc& f) { return f.Name == column.Name; }))
                continue;
            // The table's rows are not counted, so an empty table is refused as well. Nothing has
            // been run yet at this point.
            if (column.Required)
                throw EDatabaseError(QStringLiteral("La tabla %1 no tiene la columna obligatoria %2; no se puede "
                                                    "agregar a una tabla con datos")
                                         .arg(table, column.Name));
            script << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column.Name, column.Type);
        }
    }
    // Going through CreateSchema gives an added CHAR or BLOB column the same engine type as one
    // made with its table.
    if (!script.isEmpty()) CreateSchema(db, script.join(QStringLiteral(";\n")));
}

void CreateMissingIndexes(SqlBackend& db, const QString& schemaSql) {
    QStringList script;
    for (const QString& statement : SplitSqlScript(schemaSql, db.Dialect())) {
        if (SqlLeadingKeyword(statement, db.Dialect()) != u"CREATE" ||
            !SqlMentions(statement, QStringLiteral("INDEX"), db.Dialect()))
            continue;
        // "CREATE INDEX name ON table (...)"
        const QStringList words = WithoutCommentLines(statement).section(u'(', 0, 0).simplified().split(u' ');
        // For "CREATE INDEX IX_A ON T (COL)" the words before the parenthesis are five, with the
        // index name at 2, ON at 3 and the table at 4. Statements of another shape are passed
        // over.
        if (words.size() < 5 || words.at(3).toUpper() != u"ON") continue;
        const QString index = words.at(2).toUpper(), table = words.at(4).toUpper();
        if (!IsSqlIdentifier(index) || db.TableColumns(table).isEmpty()) continue;
        // Looked up rather than left to IF NOT EXISTS, which on PostgreSQL locks the table first.
        const QString lookup =
            db.Dialect() == SqlDialect::PostgreSQL
                ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE UPPER(indexname) = :PST_NOM_INDI "
                                 "AND schemaname = ANY (current_schemas(false))")
                : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND UPPER(name) = :PST_NOM_INDI");
        // The index is matched by name alone, so a changed definition under an existing name is
        // not applied.
        if (db.Execute(lookup, {{QStringLiteral("PST_NOM_INDI"), TFieldType::ftString, index}}).Rows.isEmpty())
            script << statement;
    }
    if (!script.isEmpty()) CreateSchema(db, script.join(QStringLiteral(";\n")));
}

void CreateSchema(SqlBackend& db, const QString& schemaSql) {
    db.ExecuteScript(ToEngineDialect(db.Dialect(), schemaSql));
}

void LoadTableRows(SqlBackend& db, const QString& table, const QStringList& columns,
                   const QList<QVariantList>& rows) {
    if (!IsSqlIdentifier(table)) throw EDatabaseError(QStringLiteral("Invalid table name: %1").arg(table));
    const QList<TFieldDesc> tableColumns = db.TableColumns(table);
    if (tableColumns.isEmpty()) throw EDatabaseError(QStringLiteral("Table not found: %1").arg(table));
    // Keeps the descriptions in the caller's column order, which is also the order of the values
    // in each row; their types go to the parameters.
    QList<TFieldDesc> targets;
    QStringList names;
    for (const QString& column : columns) {
        const QString name = column.toUpper();
        auto it = std::find_if(tableColumns.begin(), tableColumns.end(),
                               [&](const TFieldDesc& f) { return f.Name == name; });
        if (it == tableColumns.end())
            throw EDatabaseError(QStringLiteral("Column not found: %1.%2").arg(table, column));
        targets << *it;
        names << it->Name;
    }
    // Rows go in batches of one multi-row INSERT each: one round trip per batch instead of per row
    // is what makes a large load fast on a server database.
    const qsizetype width = targets.size();
    // Caps a batch at 100 rows and about 1000 parameters: 5 columns give 100 rows, 30 columns give
    // 33. The inner qMax avoids dividing by zero, the outer one keeps at least one row for very
    // wide tables.
    const qsizetype batchRows = qMax<qsizetype>(1, qMin<qsizetype>(100, 1000 / qMax<qsizetype>(1, width)));
    auto batchSql = [&](qsizetype count) {
        QStringList tuples;
        for (qsizetype r = 0; r < count; ++r) {
            QStringList values;
            // Parameters are numbered row after row from 1: with 3 columns, the first value of the
            // second row is :C4.
            for (qsizetype c = 0; c < width; ++c)
                values << QStringLiteral(":C%1").arg(r * width + c + 1);
            tuples << u'(' + values.join(u", ") + u')';
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(table.toUpper(), names.join(u", "), tuples.join(u", "));
    };
    const QString fullBatch = batchSql(batchRows);
    // Built once for a full batch; later batches overwrite only the values. The position modulo
    // the width picks the column's type.
    QList<TParamValue> params;
    for (qsizetype i = 0; i < batchRows * width; ++i)
        params << TParamValue{QStringLiteral("C%1").arg(i + 1), targets[i % width].DataType, QVariant()};
    db.Begin();
    try {
        for (qsizetype first = 0; first < rows.size(); first += batchRows) {
            const qsizetype count = qMin(batchRows, rows.size() - first);
            for (qsizetype r = 0; r < count; ++r) {
                const QVariantList& row = rows[first + r];
                // Checked before the values are copied, as a longer row would spill into the next
                // row's parameters. The throw undoes the batches already inserted.
                if (row.size() != width)
                    throw EDatabaseError(QStringLiteral("Row of %1 has %2 values for %3 columns")
                                             .arg(table)
                                             .arg(row.size())
                                             .arg(width));
                for (qsizetype c = 0; c < width; ++c)
                    params[r * width + c].Value = row[c];
            }
            if (count == batchRows) {
                db.Execute(fullBatch, params);
            } else {
                // The last, shorter batch needs its own text and only the leading parameters, as
                // the rest still hold the previous batch's values. With 5 columns, 250 rows go as
                // 100, 100 and 50, the last with 250 parameters.
                db.Execute(batchSql(count), params.mid(0, count * width));
            }
        }
        db.Commit();
    } catch (...) {
        // Undoes the whole load, then passes the original error on to the caller.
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
    // The first file that opens wins, so a copy next to the program takes precedence over one
    // under the working directory.
    for (const QString& path : candidates) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
    }
    throw EInOutError(QStringLiteral("Schema file not found: db/schema.sql"));
}
