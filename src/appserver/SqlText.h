#pragma once
// Reading SQL text the way the engine that runs it does: string literals, quoted identifiers,
// comments and "::" casts are skipped, so only real ":NAME" placeholders, real ";" separators and
// real names count. PostgreSQL nests block comments and has dollar-quoted and escape strings;
// SQLite quotes names in brackets and backquotes.

#include "platform/remote/ProviderTypes.h"

#include <QString>
#include <QStringList>
#include <functional>

/// A statement with its named placeholders replaced by numbered ones.
struct SqlTranslation {
    QString Sql;                     // placeholders as "?1".. (SQLite) or "$1".. (PostgreSQL)
    QStringList ParamNames;          // upper case; ParamNames[n - 1] is placeholder n
    bool MultipleStatements = false; // a statement follows a ";"
};

enum class SqlDialect { SQLite, PostgreSQL };

/// True when every literal, quoted name and comment of the text ends, and no part of it reads
/// differently on different versions of the engine. Client text that is not is refused with
/// SqlUnreadableMessage().
bool SqlTextIsClosed(const QString& sql, SqlDialect dialect);
QString SqlUnreadableMessage();

/// Numbers the named placeholders of one statement; a name used twice gets one number. A trailing
/// ";" is dropped.
SqlTranslation TranslateSqlParams(const QString& sql, SqlDialect dialect);

/// The statements of a script, split at ";" outside literals and comments, blank ones dropped.
QStringList SplitSqlScript(const QString& script, SqlDialect dialect);

/// The table a statement reads or writes, upper case: the first table after the outer FROM of a
/// SELECT (joins and table lists resolve to their first table), the target of INSERT INTO,
/// UPDATE or DELETE FROM. Empty when there is none (a sub-select in FROM, no FROM at all).
QString ResolveSqlTable(const QString& sql, SqlDialect dialect);

/// The statement with the first mention of table in its code (outside literals and comments)
/// written as schema.table: the target of an INSERT, UPDATE or DELETE that ResolveSqlTable found.
QString QualifySqlTarget(const QString& sql, const QString& table, const QString& schema, SqlDialect dialect);

/// True when the statement's code uses the word (upper case) as a name or keyword.
bool SqlMentions(const QString& sql, const QString& word, SqlDialect dialect);

/// The first word of a statement, upper case ("SELECT", "INSERT", "(" ...); empty for none.
QString SqlLeadingKeyword(const QString& sql, SqlDialect dialect);

/// True for a statement that changes the schema (CREATE, ALTER, DROP), after which prepared
/// statements and cached table descriptions are stale.
bool IsSqlSchemaChange(const QString& sql, SqlDialect dialect);

/// Applies map to the parts of the text outside literals, quoted identifiers and comments.
QString MapSqlCode(const QString& sql, SqlDialect dialect, const std::function<QString(const QString&)>& map);

/// The parameter named name (case-insensitive), or nullptr; callers that pass values in placeholder
/// order are found at once through position.
const TParamValue* FindSqlParam(const QList<TParamValue>& params, const QString& name, qsizetype position);

/// True for a plain identifier (letter or "_", then letters, digits, "_").
bool IsSqlIdentifier(const QString& name);

/// The field type a declared column type stands for ("CHAR(8)" is a fixed string of 8).
/// Size and precision are set for strings and numerics; an unknown name gives ftUnknown.
TFieldDesc FieldFromDeclaredType(const QString& declaredType);
