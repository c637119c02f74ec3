/*
 * Runs SQL with named parameters on one libpq connection and turns the text results into typed
 * rows and field descriptions. Execute is the main path. While an access is set, it checks the
 * statement, makes sure a transaction carries the client role and settings, calls Run and checks
 * the command the engine reports; without one it only aligns the transaction and calls Run. Run
 * reconnects if needed, encodes the values and sends a cached prepared statement or, behind a
 * transaction pooler, an unnamed one. Check turns a failed result into the exception users read.
 * Interrupt works from another thread while a statement runs.
 */
#include "appserver/PostgresBackend.h"

#include "appserver/PostgresRights.h"
#include "appserver/SqlText.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <optional>
#include <vector>

namespace {

// Type oids of the built-in types (pg_type.h).
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kUnknown = 705,
    kBpchar = 1042,
    kVarchar = 1043,
    kDate = 1082,
    kTime = 1083,
    kTimestamp = 1114,
    kTimestampTz = 1184,
    kNumeric = 1700
};

// Bounds three caches: the translations of a thread, the prepared statements of a connection and
// the checked client texts. Each is emptied whole when it reaches the limit, with no eviction of
// single entries.
constexpr qsizetype kStatementCacheLimit = 256;

/// The parameter type sent for a value. Strings go untyped so that the server takes the type of
/// the column they meet (a CHAR column compares blank-padded, as it should).
Oid ParamType(const TParamValue& p) {
    using enum TFieldType;
    // The declared type decides. Only ftUnknown leaves this switch to have its type taken from the
    // value; a declared type without a case, such as ftString, returns 0 even when the value is a
    // number.
    switch (p.DataType) {
    case ftSmallint:
        return kInt2;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return kInt4;
    case ftLargeint:
        return kInt8;
    case ftFloat:
    case ftCurrency:
        return kFloat8;
    case ftBCD:
    case ftFMTBcd:
        return kNumeric;
    case ftBoolean:
        return kBool;
    case ftDate:
        return kDate;
    case ftTime:
        return kTime;
    case ftDateTime:
    case ftTimeStamp:
        return kTimestamp;
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftGraphic:
        return kBytea;
    case ftUnknown:
        break;
    default:
        return 0;
    }
    // The switch below has no case for decimals, so they are recognised before it.
    if (VarIsBcd(p.Value)) return kNumeric;
    switch (p.Value.typeId()) {
    case QMetaType::Bool:
        return kBool;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return kInt4;
    // An unsigned 32-bit value may not fit int4: 4294967295 is past 2147483647, so it travels as
    // int8.
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return kInt8;
    case QMetaType::Double:
    case QMetaType::Float:
        return kFloat8;
    case QMetaType::QDate:
        return kDate;
    case QMetaType::QTime:
        return kTime;
    case QMetaType::QDateTime:
        return kTimestamp;
    case QMetaType::QByteArray:
        return kBytea;
    default:
        return 0;
    }
}

/// The text (or, for bytea, binary) form of a parameter value for its type.
QByteArray ParamText(Oid type, const QVariant& v) {
    // The type must be the one ParamType gave for the same value: Run sends bytea in binary format
    // and everything else as text, and the bytes made here have to agree with that.
    switch (type) {
    case kBool:
        return v.toBool() ? "t" : "f";
    case kInt2:
    case kInt4:
    case kInt8:
        return QByteArray::number(v.toLongLong());
    case kFloat8:
        // Seventeen significant digits bring a double back unchanged: 0.1 goes out as
        // 0.10000000000000001 and is read as the same double.
        return QByteArray::number(v.toDouble(), 'g', 17);
    case kNumeric:
        // Every digit, as text: a numeric never goes through a double.
        if (const auto decimal = VarToBcd(v)) return decimal->ToString().toLatin1();
        return QByteArray::number(v.toDouble(), 'g', 17);
    case kDate:
        // A date and time sent to a date parameter loses its time here; the timestamp case does
        // the reverse and gives a plain date midnight.
        return SqlDateUtf8(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
    case kTimestamp:
        return SqlDateTimeUtf8(v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                              : v.toDateTime());
    case kTime:
        return v.toTime().toString(Qt::ISODateWithMs).toLatin1();
    case kBytea:
        return v.toByteArray();
    default:
        // Untyped values end here. UTF-8 matches the client_encoding the constructor asks for.
        return v.toString().toUtf8();
    }
}

QByteArray DecodeBytea(const char* text, int length) {
    // The hex form: for \x4869 the length is 6, the four characters after the prefix are decoded
    // and two bytes result, 0x48 and 0x69. Text without the prefix is in the older escape form and
    // goes to libpq.
    if (length >= 2 && text[0] == '\\' && text[1] == 'x')
        return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
    size_t size = 0;
    // libpq allocates this buffer and expects text that ends with a zero byte, as result values
    // do. The bytes are copied before PQfreemem releases it.
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
    QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(size));
    PQfreemem(raw);
    return bytes;
}

/// A numeric exactly; NaN, the infinities and numbers past 38 digits as the nearest double.
QVariant NumericValue(const char* text, int length) {
    if (const auto decimal = TBcd::TryParse(QString::fromLatin1(text, length))) return VarFromBcd(*decimal);
    // fromRawData wraps the result's own memory without a copy, so the number is read at once and
    // the wrapper is not kept.
    return QByteArray::fromRawData(text, length).toDouble();
}

/// Field type, size and precision from the result column's type and modifier.
TFieldDesc FieldFromType(Oid type, int modifier, bool fromTable) {
    TFieldDesc f;
    using enum TFieldType;
    switch (type) {
    case kBpchar:
        f.DataType = ftFixedChar;
        // The modifier of a character type is its declared length plus 4: char(20) comes as 24 and
        // gives 20. Without a length it is -1 and Size stays 0.
        f.Size = modifier > 4 ? modifier - 4 : 0;
        break;
    case kVarchar:
        f.DataType = ftString;
        // Size 0, for a varchar without a limit, is replaced in Execute by the length of the
        // longest value.
        f.Size = modifier > 4 ? modifier - 4 : 0;
        break;
    case kText:
        // Only text found as a column in the catalog becomes a memo. The text of an expression,
        // such as a concatenation, is a plain string whose Size Execute fills in from the rows.
        f.DataType = fromTable ? ftMemo : ftString;
        break;
    case kInt2:
        f.DataType = ftSmallint;
        break;
    case kInt4:
        f.DataType = ftInteger;
        break;
    case kInt8:
    case kOid:
        f.DataType = ftLargeint;
        break;
    case kFloat4:
    case kFloat8:
        f.DataType = ftFloat;
        break;
    case kNumeric:
        f.DataType = ftFMTBcd;
        // numeric(10,2) has the modifier 655366; less 4 that is 10 * 65536 + 2, so Size becomes 10
        // and Precision 2. Without a modifier they are 32 and 0.
        f.Size = modifier > 4 ? ((modifier - 4) >> 16) & 0xffff : 32;
        f.Precision = modifier > 4 ? (modifier - 4) & 0xffff : 0;
        break;
    case kDate:
        f.DataType = ftDate;
        break;
    case kTime:
        f.DataType = ftTime;
        break;
    case kTimestamp:
    case kTimestampTz:
        f.DataType = ftDateTime;
        break;
    case kBytea:
        f.DataType = ftBlob;
        break;
    case kBool:
        f.DataType = ftBoolean;
        break;
    default:
        // Other types arrive in their text form, which Execute reads as UTF-8 in its own default
        // case.
        f.DataType = ftString;
        break;
    }
    return f;
}

/// A refusal of the engine (insufficient_privilege) in the words users read.
QString PermissionMessage(const QString& message) {
    // Both patterns match the engine's English wording. A server that reports in another language
    // matches neither, and the user gets the general sentence at the end.
    static const QRegularExpression denied(
        QStringLiteral("^permission denied for (table|view|function|schema|language|sequence|large object|column) (.+)$"));
    static const QRegularExpression policy(QStringLiteral("^new row violates row-level security policy.*\"(.+)\"$"));
    if (const auto m = denied.match(message); m.hasMatch()) {
        static const QHash<QString, QString> nouns{
            {QStringLiteral("table"), QStringLiteral("la tabla")},       {QStringLiteral("view"), QStringLiteral("la vista")},
            {QStringLiteral("function"), QStringLiteral("la función")},  {QStringLiteral("schema"), QStringLiteral("el esquema")},
            {QStringLiteral("language"), QStringLiteral("el lenguaje")}, {QStringLiteral("sequence"), QStringLiteral("la secuencia")},
            {QStringLiteral("large object"), QStringLiteral("el objeto grande")},
            {QStringLiteral("column"), QStringLiteral("la columna")}};
        // "permission denied for table clientes" becomes "No tiene permiso para usar la tabla
        // CLIENTES".
        return QStringLiteral("No tiene permiso para usar %1 %2").arg(nouns.value(m.captured(1)), m.captured(2).toUpper());
    }
    if (const auto m = policy.match(message); m.hasMatch())
        return QStringLiteral("No tiene permiso para escribir esos datos en la tabla %1").arg(m.captured(1).toUpper());
    return QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor");
}

} // namespace

void PostgresBackend::ConnCloser::operator()(pg_conn* c) const {
    PQfinish(c);
}
void PostgresBackend::ResultClearer::operator()(pg_result* r) const {
    PQclear(r);
}

void PostgresBackend::CancelFreer::operator()(pg_cancel* c) const {
    PQfreeCancel(c);
}

// The settings the value conversions rely on.
constexpr const char* kValueFormats[][2] = {
    {"DateStyle", "ISO, YMD"}, {"IntervalStyle", "iso_8601"}, {"standard_conforming_strings", "on"}};

// Connects, prepares the cancel object and notes the search path of the log-in role, or throws
// with libpq's message. After this FConn is not null, which the other methods rely on.
PostgresBackend::PostgresBackend(const QString& url, const SqlLimits& limits) : FLimits(limits) {
    // Directly connected, the settings travel with the connection parameters, so that a
    // reconnection keeps them. A pooler refuses such parameters, and would not keep them.
    const QByteArray address = url.toUtf8();
    QByteArray options;
    if (!limits.TransactionPooler) {
        // The server splits the options at blanks, so "ISO, YMD" has to go without its blank, as
        // -c DateStyle=ISO,YMD.
        for (const auto& [name, value] : kValueFormats)
            options += QByteArray("-c ") + name + '=' + QByteArray(value).replace(", ", ",") + ' ';
        // A negative limit is sent as 0, which turns the timeout off in PostgreSQL.
        options += "-c statement_timeout=" + QByteArray::number(qMax(0, limits.StatementTimeoutMs)) +
                   " -c lock_timeout=" + QByteArray::number(qMax(0, limits.LockTimeoutMs));
    }
    // The two arrays run in parallel and libpq stops at the first null keyword. With a pooler the
    // options are empty, so the null in their place ends the list early.
    const char* keywords[] = {"dbname", "client_encoding", options.isEmpty() ? nullptr : "options", nullptr};
    const char* values[] = {address.constData(), "UTF8", options.constData(), nullptr};
    // The last argument lets dbname hold a whole connection string. Keywords listed after it win
    // over the string, so the encoding is UTF8 whatever the URL says.
    FConn.reset(PQconnectdbParams(keywords, values, 1));
    // libpq returns null only when it cannot allocate the connection object; other failures show
    // in PQstatus.
    if (!FConn) throw EDatabaseError(QStringLiteral("out of memory"));
    if (PQstatus(FConn.get()) != CONNECTION_OK) {
        QString message = QString::fromUtf8(PQerrorMessage(FConn.get())).trimmed();
        if (message.contains(QStringLiteral("unsupported startup parameter")))
            message += QStringLiteral(" (¿un agrupador de conexiones entre el servidor y PostgreSQL? "
                                      "Indíquelo con --db-pooler)");
        throw EDatabaseError(message);
    }
    RenewCancel();
    // Read before any client settings are applied, because AccessSettings puts the client views in
    // front of this path.
    const ResultPtr path = Check(ResultPtr(PQexec(FConn.get(), "SHOW search_path")));
    FSearchPath = QByteArray(PQgetvalue(path.get(), 0, 0));
}

// The settings for one transaction, or nothing when there is no pooler. They form a single SELECT
// because RunAfterSettings sends them with PQsendQueryParams, which takes one statement. The true
// in each set_config makes the value end with the transaction.
QByteArray PostgresBackend::TransactionSettings() const {
    if (!FLimits.TransactionPooler) return {};
    QByteArray sql = "SELECT ";
    for (const auto& [name, value] : kValueFormats)
        sql += QByteArray("set_config('") + name + "', '" + value + "', true), ";
    sql += "set_config('statement_timeout', '" + QByteArray::number(qMax(0, FLimits.StatementTimeoutMs)) +
           "', true), set_config('lock_timeout', '" + QByteArray::number(qMax(0, FLimits.LockTimeoutMs)) + "', true)";
    return sql;
}

// Runs the statement right after its settings, for a pooler and outside a transaction. Returns the
// result of the statement alone and throws through Check when either query fails.
PostgresBackend::ResultPtr PostgresBackend::RunAfterSettings(const QByteArray& settings, const QByteArray& sql,
                                                             int count, const unsigned int* types,
                                                             const char* const* values, const int* lengths,
                                                             const int* formats) {
    // Both go in one pipeline with a single sync: one round trip, one implicit transaction that
    // the settings end with.
    PGconn* conn = FConn.get();
    // libpq enters pipeline mode only on an idle connection, so no earlier result may still be
    // pending.
    if (PQenterPipelineMode(conn) != 1)
        throw EDatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    // The chain stops at the first part that cannot be sent. Nothing is collected then, and Check
    // below reports the connection's error.
    const bool sent = PQsendQueryParams(conn, settings.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                      PQsendQueryParams(conn, sql.constData(), count, types, values, lengths, formats, 0) == 1 &&
                      PQpipelineSync(conn) == 1;
    ResultPtr failure, result;
    if (sent) {
        // Each query's results end with a null one; the sync point ends the pipeline. The first
        // failure is what the caller hears about (a failed setting aborts the statement).
        for (int query = 0; query < 2 && PQstatus(conn) == CONNECTION_OK; ++query) {
            // A null result ends one query, not the pipeline, so the outer counter tells the
            // settings (0) from the statement (1).
            while (ResultPtr r{PQgetResult(conn)}) {
                const ExecStatusType status = PQresultStatus(r.get());
                if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                    // After a failure the server reports the queries that follow as merely
                    // aborted. Keeping the first one preserves the real cause.
                    if (!failure) failure = std::move(r);
                } else if (query == 1) {
                    result = std::move(r);
                }
            }
        }
        // The sync result has to be taken as well: libpq refuses to leave pipeline mode while
        // results remain.
        while (PQstatus(conn) == CONNECTION_OK) {
            ResultPtr r{PQgetResult(conn)};
            if (!r || PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
        }
    }
    PQexitPipelineMode(conn);
    // When both are null, the send failed or the connection dropped. Check treats a null result as
    // a fatal error.
    return Check(failure ? std::move(failure) : std::move(result));
}

// A cancel object names one server session, so it is made anew after each connection. The lock
// keeps Interrupt from using the old one while it is being freed.
void PostgresBackend::RenewCancel() {
    std::lock_guard lock(FCancelLock);
    FCancel.reset(PQgetCancel(FConn.get()));
}

// Stops the running statement from another thread. PQcancel works from the cancel object alone and
// does not touch the connection that the other thread is using. Once the flag is set, Run also
// refuses to start further statements.
void PostgresBackend::Interrupt() {
    // Set before the cancel goes out, so that when the statement fails Check already sees it and
    // does not report a timeout.
    FInterrupted = true;
    std::lock_guard lock(FCancelLock);
    if (!FCancel) return;
    char error[256];
    PQcancel(FCancel.get(), error, int(sizeof error));
}

PostgresBackend::~PostgresBackend() = default;

// Hands a successful result back to the caller and throws EDatabaseError for anything else, with
// the context, when given, in front of the message.
PostgresBackend::ResultPtr PostgresBackend::Check(ResultPtr result, const QString& context) const {
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    QString message;
    const QByteArray state = result ? QByteArray(PQresultErrorField(result.get(), PG_DIAG_SQLSTATE)) : QByteArray();
    // The engine uses 57014 (query_canceled) both for a cancel request and for statement_timeout;
    // only FInterrupted tells them apart.
    if (state == "57014") {
        message = FInterrupted.load() ? SqlCancelledMessage() : SqlTimeoutMessage(FLimits.StatementTimeoutMs);
    } else if (state == "55P03") {
        message = SqlLockTimeoutMessage(FLimits.LockTimeoutMs);
    } else if (state == "42501") {
        message = PermissionMessage(QString::fromUtf8(PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY)));
    } else if (result) {
        message = QString::fromUtf8(PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY));
        const char* detail = PQresultErrorField(result.get(), PG_DIAG_MESSAGE_DETAIL);
        if (detail) message += u'\n' + QString::fromUtf8(detail);
        const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
        const char* table = PQresultErrorField(result.get(), PG_DIAG_TABLE_NAME);
        // unique_violation; the detail reads "Key (a, b)=(1, 2) already exists."
        const QString key = detail ? QString::fromUtf8(detail) : QString();
        const bool duplicate = state && qstrcmp(state, "23505") == 0;
        if (duplicate && table && key.indexOf(u'(') >= 0 && key.indexOf(u')') > 0) {
            // With the detail "Key (a, b)=(1, 2) already exists." the first brackets are at 4 and
            // 9, so four characters from 5 are taken, "a, b", and split into a and b.
            message = DuplicateKeyMessage(
                QString::fromUtf8(table),
                key.mid(key.indexOf(u'(') + 1, key.indexOf(u')') - key.indexOf(u'(') - 1).split(QStringLiteral(", ")));
        } else if (duplicate) {
            // Under row-level security the engine leaves out the key; its index names it.
            const char* index = PQresultErrorField(result.get(), PG_DIAG_CONSTRAINT_NAME);
            // The keys were loaded by SetAccess, since a failed transaction accepts no query at
            // this point. An index that is not among them leaves the engine's own message.
            if (const auto it = FUniqueKeys.constFind(QString::fromUtf8(index ? index : ""));
                it != FUniqueKeys.constEnd())
                message = DuplicateKeyMessage(it->first, it->second);
        }
    }
    // Covers a null result and errors without a primary message, such as a lost connection.
    if (message.isEmpty()) message = QString::fromUtf8(PQerrorMessage(FConn.get())).trimmed();
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    throw EDatabaseError(message);
}

// PQexec accepts several commands separated by semicolons and stops at the first that fails. Begin
// and SetUpTransaction depend on this to send their settings in one round trip.
void PostgresBackend::SimpleCommand(const char* command) {
    Check(ResultPtr(PQexec(FConn.get(), command)));
}

PostgresBackend::ResultPtr PostgresBackend::Run(const QString& sql, const QList<TParamValue>& params) {
    // A connection lost meanwhile (server restart) is re-established once; its prepared
    // statements are gone with it.
    if (FInterrupted.load()) throw EDatabaseError(SqlCancelledMessage());
    // PQstatus turns bad only after an operation has failed. The statement that meets a restarted
    // server therefore fails, and the next one reconnects here.
    Reconnect();

    // The parameter names in placeholder order, and each one's value.
    static thread_local QHash<QString, SqlTranslation> translations;
    auto t = translations.find(sql);
    if (t == translations.end()) {
        // Emptied before the insertion: doing it afterwards would leave t pointing at a deleted
        // entry.
        if (translations.size() >= kStatementCacheLimit) translations.clear();
        t = translations.insert(sql, TranslateSqlParams(sql, SqlDialect::PostgreSQL));
    }
    const SqlTranslation& tr = *t;
    if (tr.MultipleStatements) throw EDatabaseError(QStringLiteral("Only one SQL statement is allowed"));

    const int count = int(tr.ParamNames.size());
    std::vector<Oid> types(size_t(count), 0);
    // Owns the bytes that values points into, so it has to live until the statement has been sent.
    std::vector<QByteArray> texts(static_cast<size_t>(count));
    std::vector<const char*> values(size_t(count), nullptr);
    std::vector<int> lengths(size_t(count), 0), formats(size_t(count), 0);
    for (int n = 0; n < count; ++n) {
        // Looked up by name and position; a placeholder without a parameter is refused, not sent
        // as NULL.
        const TParamValue* p = FindSqlParam(params, tr.ParamNames[n], n);
        if (!p) throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(tr.ParamNames[n]));
        types[size_t(n)] = ParamType(*p);
        // The null pointer left in values is how libpq is told of an SQL NULL; the type is still
        // sent. An empty text has a non-null pointer and so stays an empty string.
        if (VarIsClear(p->Value)) continue;
        texts[size_t(n)] = ParamText(types[size_t(n)], p->Value);
        values[size_t(n)] = texts[size_t(n)].constData();
        lengths[size_t(n)] = int(texts[size_t(n)].size());
        // Only bytea goes in binary format, where libpq needs the length because the bytes may
        // contain zeros.
        formats[size_t(n)] = types[size_t(n)] == kBytea ? 1 : 0;
    }

    // Inside a transaction Begin has already sent these settings, so they go along only with a
    // statement that stands alone.
    const QByteArray settings = InTransaction() ? QByteArray() : TransactionSettings();
    if (!settings.isEmpty() || FLimits.TransactionPooler) {
        // Unnamed statements only: the next transaction may find another session.
        const QByteArray text = tr.Sql.toUtf8();
        if (!settings.isEmpty())
            return RunAfterSettings(settings, text, count, types.data(), values.data(), lengths.data(), formats.data());
        return Check(ResultPtr(PQexecParams(FConn.get(), text.constData(), count, types.data(), values.data(),
                                            lengths.data(), formats.data(), 0)));
    }
    // The parameter types are part of the key because a statement is prepared for fixed types: the
    // same text with an int4 and later an int8 value makes two entries, ending in "23," and "20,".
    QString key = tr.Sql;
    key += u'\x1f';
    for (const Oid type : types)
        key += QString::number(type) + u',';
    auto prepared = FPrepared.find(key);
    if (prepared == FPrepared.end()) {
        if (FPrepared.size() >= kStatementCacheLimit) {
            // The server forgets first. If this command fails, FPrepared is left as it was and
            // still matches the session.
            SimpleCommand("DEALLOCATE ALL");
            FPrepared.clear();
        }
        // The counter goes on rising when the cache is emptied, so a name is not used twice.
        Prepared p{"tesmar_" + QByteArray::number(++FNextStatement), tr.ParamNames};
        // Checked before the insertion, so that a statement the server refused does not stay in
        // the cache.
        Check(ResultPtr(
            PQprepare(FConn.get(), p.Name.constData(), tr.Sql.toUtf8().constData(), count, types.data())));
        prepared = FPrepared.insert(key, p);
    }
    ResultPtr result(PQexecPrepared(FConn.get(), prepared->Name.constData(), count, values.data(), lengths.data(),
                                    formats.data(), 0));
    if (const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        status == PGRES_COPY_OUT || status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
        // A COPY past the text check: libpq drops or ends its data before the next command.
        throw EDatabaseError(QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor"));
    }
    return Check(std::move(result));
}

// Does nothing on a live connection; otherwise reconnects with the same parameters or throws. The
// records of the old session are cleared before the outcome is known, so a failed attempt leaves
// none behind.
void PostgresBackend::Reconnect() {
    if (PQstatus(FConn.get()) == CONNECTION_OK) return;
    PQreset(FConn.get());
    FPrepared.clear();
    FSettingsInForce.clear();
    if (PQstatus(FConn.get()) != CONNECTION_OK)
        throw EDatabaseError(QString::fromUtf8(PQerrorMessage(FConn.get())).trimmed());
    RenewCancel();
}

// The catalog description of a table, read once per oid. The reference points into FTables and
// holds only until that cache changes, so callers use it at once.
const PostgresBackend::CatalogTable& PostgresBackend::Table(unsigned int oid) {
    if (auto it = FTables.find(oid); it != FTables.end()) return *it;
    const QByteArray oidText = QByteArray::number(oid);
    const char* values[] = {oidText.constData()};
    ResultPtr r = Check(ResultPtr(PQexecParams(
        FConn.get(),
        "SELECT c.relname, a.attnum, a.attname, a.attnotnull, COALESCE(a.attnum = ANY(i.indkey), false) "
        "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
        "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary WHERE c.oid = $1::oid",
        1, nullptr, values, nullptr, nullptr, 0)));
    CatalogTable table;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        table.Name = QString::fromUtf8(PQgetvalue(r.get(), row, 0)).toUpper();
        CatalogColumn column{QString::fromUtf8(PQgetvalue(r.get(), row, 2)).toUpper(),
                             PQgetvalue(r.get(), row, 3)[0] == 't', PQgetvalue(r.get(), row, 4)[0] == 't'};
        // Keyed by attnum, the number PQftablecol reports. Dropped columns leave gaps, so a
        // position in a list would not match.
        table.Columns.insert(atoi(PQgetvalue(r.get(), row, 1)), column);
    }
    return *FTables.insert(oid, table);
}

void PostgresBackend::CheckClientStatement(const QString& sql) {
    // The resolver sends the same few statements for every record: each text is read once per
    // set of table rights.
    const QString key = FAccessKey + u'\x1f' + sql;
    // An empty entry means the text was allowed; any other holds the message of its refusal, which
    // is thrown again.
    if (const auto it = FCheckedStatements.constFind(key); it != FCheckedStatements.constEnd()) {
        if (!it->isEmpty()) throw EDatabaseError(*it);
        return;
    }
    if (FCheckedStatements.size() >= kStatementCacheLimit) FCheckedStatements.clear();
    try {
        CheckClientText(sql);
    } catch (const EDatabaseError& e) {
        FCheckedStatements.insert(key, e.Message());
        throw;
    }
    FCheckedStatements.insert(key, QString());
}

// Returns when the text may run and throws the refusal otherwise. FAccess must be set, since a
// write asks it for the right.
void PostgresBackend::CheckClientText(const QString& sql) const {
    static const QStringList allowed{QStringLiteral("SELECT"),    QStringLiteral("WITH"),
                                     QStringLiteral("VALUES"),    QStringLiteral("INSERT"),
                                     QStringLiteral("UPDATE"),    QStringLiteral("DELETE"),
                                     QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                     QStringLiteral("ROLLBACK"),  QStringLiteral("(")};
    constexpr SqlDialect dialect = SqlDialect::PostgreSQL;
    if (!SqlTextIsClosed(sql, dialect)) throw EDatabaseError(SqlUnreadableMessage());
    const QString keyword = SqlLeadingKeyword(sql, dialect);
    // "ROLLBACK TO SAVEPOINT x" passes, but a plain ROLLBACK does not: it would end the
    // transaction that carries the client role.
    if (!allowed.contains(keyword) ||
        (keyword == u"ROLLBACK" && !SqlMentions(sql, QStringLiteral("SAVEPOINT"), dialect)))
        throw EDatabaseError(QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor"));
    // These tables are refused in reads and writes alike, before any right of the access is looked
    // at.
    for (const QString& table : {QStringLiteral("SV_CLAVE"), QStringLiteral("SV_SESIO"), QStringLiteral("SV_NUMER"),
                                 QStringLiteral("SV_SALID"), QStringLiteral("SV_BITAC"), QStringLiteral("SV_PRTAB"),
                                 QStringLiteral("SV_INTEN")})
        if (SqlMentions(sql, table, dialect))
            throw EDatabaseError(QStringLiteral("No tiene permiso para leer la tabla %1").arg(table));
    if (keyword == u"INSERT" || keyword == u"UPDATE" || keyword == u"DELETE") {
        const SqlWriteKind kind = keyword == u"INSERT"   ? SqlWriteKind::Insert
                                  : keyword == u"UPDATE" ? SqlWriteKind::Modify
                                                         : SqlWriteKind::Delete;
        // The right is asked for the table being written and for the kind that the leading keyword
        // gives.
        const QString table = ResolveSqlTable(sql, dialect);
        if (!FAccess->MayWrite(table, kind)) throw EDatabaseError(WriteRefusal(table, kind));
    } else if (SqlMentions(sql, QStringLiteral("INSERT"), dialect) || SqlMentions(sql, QStringLiteral("UPDATE"), dialect) ||
               SqlMentions(sql, QStringLiteral("DELETE"), dialect)) {
        // A write inside a query (a data-modifying WITH) is never a client's.
        throw EDatabaseError(QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor"));
    }
}

void PostgresBackend::CheckClientCommand(pg_result* result) const {
    // What the engine ran, whatever the text seemed to say: a SET, a DO or anything else that got
    // past the text check is refused, and undoing its transaction undoes what it set.
    static const QList<QByteArray> allowed{"SELECT", "INSERT", "UPDATE", "DELETE", "SAVEPOINT", "RELEASE", "ROLLBACK"};
    // The tag carries counts: "INSERT 0 5" gives INSERT. WITH and VALUES queries report SELECT,
    // which is why this list lacks them.
    const QByteArray command = QByteArray(PQcmdStatus(result)).split(' ').value(0);
    // The transaction must still be open, because the role and settings end with it. Execute
    // therefore calls this before its own Commit.
    if (!allowed.contains(command) || !InTransaction())
        throw EDatabaseError(QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor"));
}

// Runs one statement and returns its rows, fields and column origins. With an access, a statement
// outside a transaction gets one of its own, which is committed on success and undone on failure.
SqlResult PostgresBackend::Execute(const QString& sql, const QList<TParamValue>& params) {
    ResultPtr r;
    if (FAccess) {
        CheckClientStatement(sql);
        // A lost connection has to be tested first: libpq then reports an unknown transaction
        // state, which InTransaction takes for an open one.
        const bool alone = PQstatus(FConn.get()) != CONNECTION_OK || !InTransaction();
        if (alone)
            Begin();
        else
            SetUpTransaction();
        try {
            r = Run(sql, params);
            CheckClientCommand(r.get());
            // The result is already complete in client memory, so its rows can be read after the
            // commit.
            if (alone) Commit();
        } catch (...) {
            // Only a transaction begun here is undone; one opened by the caller is left for the
            // caller to roll back.
            if (alone) Rollback();
            throw;
        }
    } else {
        // Without an access this takes the client role off again when the open transaction still
        // has it from an earlier one.
        SetUpTransaction();
        r = Run(sql, params);
    }
    // Done before the catalog is consulted below, so that the columns are described as they are
    // after the change.
    if (IsSqlSchemaChange(sql, SqlDialect::PostgreSQL)) ForgetSchema();
    pg_result* res = r.get();
    SqlResult result;
    const int columns = PQnfields(res);
    std::vector<Oid> types(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        types[size_t(i)] = PQftype(res, i);
        SqlColumnOrigin origin;
        std::optional<CatalogColumn> column;
        // Expressions have no table and get an empty origin. System columns have negative numbers,
        // which Table() does not load, so they get none either.
        if (const Oid table = PQftable(res, i); table != InvalidOid) {
            const CatalogTable& t = Table(table);
            if (auto it = t.Columns.find(PQftablecol(res, i)); it != t.Columns.end()) {
                column = *it;
                origin = SqlColumnOrigin{t.Name, it->Name};
            }
        }
        TFieldDesc f = FieldFromType(types[size_t(i)], PQfmod(res, i), column.has_value());
        f.Name = QString::fromUtf8(PQfname(res, i)).toUpper();
        if (column) {
            f.Required = column->NotNull;
            f.InKey = column->InKey;
        }
        result.Fields << f;
        result.Origins << origin;
    }

    const int rows = PQntuples(res);
    result.Rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            // Has to be asked first, because PQgetvalue returns an empty string for a NULL.
            if (PQgetisnull(res, row, i)) {
                values << Null();
                continue;
            }
            const char* text = PQgetvalue(res, row, i);
            const int length = PQgetlength(res, row, i);
            switch (types[size_t(i)]) {
            case kBool:
                values << QVariant(text[0] == 't');
                break;
            case kInt2:
            case kInt4:
                values << QVariant(qint32(strtol(text, nullptr, 10)));
                break;
            case kInt8:
            case kOid:
                values << QVariant(qint64(strtoll(text, nullptr, 10)));
                break;
            case kFloat4:
            case kFloat8:
                values << QVariant(QByteArray::fromRawData(text, length).toDouble());
                break;
            case kNumeric:
                values << NumericValue(text, length);
                break;
            case kDate:
                values << QVariant(SqlParseDate(text, length));
                break;
            case kTimestamp:
            case kTimestampTz:
                values << QVariant(SqlParseDateTime(text, length));
                break;
            case kTime:
                // The server sends up to six decimals. Twelve characters keep the milliseconds:
                // "13:45:10.123456" is read as "13:45:10.123".
                values << QVariant(
                    QTime::fromString(QString::fromLatin1(text, length).left(12), Qt::ISODateWithMs));
                break;
            case kBytea:
                values << QVariant(DecodeBytea(text, length));
                break;
            case kBpchar:
                values << QVariant(SqlTrimFixed(QString::fromUtf8(text, length)));
                break;
            default:
                values << QVariant(QString::fromUtf8(text, length));
                break;
            }
        }
        result.Rows << std::move(values);
    }
    // Unsized strings of expressions take the length of their longest value.
    for (int i = 0; i < columns; ++i) {
        TFieldDesc& f = result.Fields[i];
        if (f.DataType != TFieldType::ftString || f.Size > 0) continue;
        // Starts at 1 so that a column without rows, or with only empty and null values, still
        // gets a usable size. With "ab" and "abcde" the size is 5.
        int longest = 1;
        for (const QVariantList& values : result.Rows)
            if (!VarIsNull(values[i])) longest = qMax(longest, int(values[i].toString().size()));
        f.Size = longest;
    }
    // Set only for statements that return no columns, so a query's row count does not appear as
    // affected rows.
    if (columns == 0) result.RowsAffected = QByteArray(PQcmdTuples(res)).toLongLong();
    return result;
}

// Runs the statements one by one and stops at the first failure, whose message starts with the
// first 80 characters of the statement. No transaction is opened here: earlier statements stay
// done unless the caller began one.
void PostgresBackend::ExecuteScript(const QString& script) {
    for (const QString& statement : SplitSqlScript(script, SqlDialect::PostgreSQL))
        Check(ResultPtr(PQexec(FConn.get(), statement.toUtf8().constData())), statement.left(80));
    ForgetSchema();
}

void PostgresBackend::ForgetSchema() {
    // Prepared plans of a changed table fail with "cached plan must not change result type".
    if (!FPrepared.isEmpty() && PQtransactionStatus(FConn.get()) != PQTRANS_INERROR) {
        SimpleCommand("DEALLOCATE ALL");
        FPrepared.clear();
    }
    FTables.clear();
    // Left empty, the keys are read again by the next SetAccess that sets an access.
    FUniqueKeys.clear();
}

// Opens a transaction with the connection's and the access's settings in one round trip. BEGIN
// comes first because SET LOCAL has effect only inside a transaction.
void PostgresBackend::Begin() {
    Reconnect();
    FSettingsInForce.clear();
    // The connection's own settings first; the access's end with the client role.
    QByteArray setup = TransactionSettings();
    if (!FWantedSettings.isEmpty()) setup += (setup.isEmpty() ? QByteArray() : QByteArray("; ")) + FWantedSettings;
    SimpleCommand(setup.isEmpty() ? "BEGIN" : ("BEGIN; " + setup).constData());
    // Recorded only after the server has accepted them, so that SetUpTransaction does not skip
    // settings that failed.
    FSettingsInForce = FWantedSettings;
}
void PostgresBackend::Commit() {
    // The settings were local to the transaction and end with it.
    FSettingsInForce.clear();
    SimpleCommand("COMMIT");
}
void PostgresBackend::Rollback() {
    FSettingsInForce.clear();
    // Does nothing when no transaction is open, so Execute can call it even after a Commit that
    // failed and already ended the transaction.
    if (PQtransactionStatus(FConn.get()) != PQTRANS_IDLE) SimpleCommand("ROLLBACK");
}

// Brings an open transaction into line with the access set now, since SetAccess may have been
// called after Begin. Outside a transaction there is nothing to align, and Begin will send the
// settings.
void PostgresBackend::SetUpTransaction() {
    if (PQstatus(FConn.get()) != CONNECTION_OK || !InTransaction()) {
        FSettingsInForce.clear();
        return;
    }
    // Saves a round trip for each further statement under the same access.
    if (FWantedSettings == FSettingsInForce) return;
    SimpleCommand(FWantedSettings.isEmpty() ? "SET LOCAL ROLE NONE; SET LOCAL search_path TO DEFAULT"
                                            : FWantedSettings.constData());
    FSettingsInForce = FWantedSettings;
}

// Builds the SET LOCAL commands that tell the database who the client is and what it may write.
// The switch of role stands last, so everything before it runs with the role in force until then.
QByteArray PostgresBackend::AccessSettings(const SqlAccess& access) const {
    const auto literal = [this](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // PQescapeLiteral adds the quotes itself, so the results are joined into the commands
        // without further quoting. Its buffer is copied and then freed.
        char* escaped = PQescapeLiteral(FConn.get(), utf8.constData(), size_t(utf8.size()));
        if (!escaped) throw EDatabaseError(QString::fromUtf8(PQerrorMessage(FConn.get())).trimmed());
        const QByteArray out(escaped);
        PQfreemem(escaped);
        return out;
    };
    QStringList companies;
    for (const int company : access.Companies)
        companies << QString::number(company);
    QStringList writes;
    // One entry per table and kind: a table clie with the value "AB" gives CLIE=A and CLIE=B.
    for (auto it = access.Writes.constBegin(); it != access.Writes.constEnd(); ++it)
        for (const QChar kind : it.value())
            writes << it.key().toUpper() + u'=' + kind;
    // Sorted so that equal rights give equal text, whatever order the map yields; SetUpTransaction
    // compares these texts.
    writes.sort();
    // The companies take the form of an array literal, such as {1,2}. The write list begins and
    // ends with a comma, so that each entry stands between two: ",CLIE=A,CLIE=B,".
    return "SET LOCAL search_path = " + QByteArray(kPostgresClientViews) + ", " + FSearchPath +
           "; SET LOCAL tesmar.usuario = " + literal(access.User) +
           "; SET LOCAL tesmar.empresas = " + literal(u'{' + companies.join(u',') + u'}') +
           "; SET LOCAL tesmar.programa = " + literal(access.Program) +
           "; SET LOCAL tesmar.escritura = " + literal(u',' + writes.join(u',') + u',') +
           "; SET LOCAL ROLE " + QByteArray(kPostgresClientRole);
}

// Also true in a failed transaction, which still needs its rollback, and on a lost connection, so
// callers that may meet one test PQstatus first.
bool PostgresBackend::InTransaction() const {
    return PQtransactionStatus(FConn.get()) != PQTRANS_IDLE;
}

// Goes through Execute, so under an access it runs with the client's role. The name is looked up
// in lower case among the relations visible on the search path; an unknown one gives an empty
// list.
QList<TFieldDesc> PostgresBackend::TableColumns(const QString& table) {
    const SqlResult r =
        Execute(QStringLiteral("SELECT a.attname::text, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                               "COALESCE(a.attnum = ANY(i.indkey), false) "
                               "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 "
                               "AND NOT a.attisdropped "
                               "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
                               "WHERE c.relname = lower(:T) AND c.relkind IN ('r', 'v', 'p', 'm') AND "
                               "pg_table_is_visible(c.oid) "
                               "ORDER BY a.attnum"),
                {TParamValue{QStringLiteral("T"), TFieldType::ftString, table}});
    QList<TFieldDesc> columns;
    for (const QVariantList& row : r.Rows) {
        // format_type writes the type as declared, for example "character varying(20)", so the
        // size is taken from text here and not from a modifier.
        TFieldDesc f = FieldFromDeclaredType(row[1].toString());
        f.Name = row[0].toString().toUpper();
        f.Required = row[2].toBool();
        f.InKey = row[3].toBool();
        columns << f;
    }
    return columns;
}

// The key columns in the order of the index, not of the table: a key declared on (B, A) gives B,
// A. Without a primary key the list is empty.
QStringList PostgresBackend::PrimaryKey(const QString& table) {
    const SqlResult r = Execute(
        QStringLiteral("SELECT a.attname::text FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
                       "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY(i.indkey) "
                       "WHERE i.indisprimary AND c.relname = lower(:T) AND pg_table_is_visible(c.oid) "
                       "ORDER BY array_position(i.indkey::int2[], a.attnum)"),
        {TParamValue{QStringLiteral("T"), TFieldType::ftString, table}});
    QStringList key;
    for (const QVariantList& row : r.Rows)
        key << row[0].toString().toUpper();
    return key;
}

void PostgresBackend::LoadUniqueKeys() {
    // A failed transaction refuses queries. The map stays empty then, and a later SetAccess tries
    // again.
    if (PQtransactionStatus(FConn.get()) == PQTRANS_INERROR) return;
    const ResultPtr r = Check(ResultPtr(PQexec(
        FConn.get(),
        "SELECT i.relname::text, upper(t.relname::text), string_agg(upper(a.attname::text), ',' ORDER BY k.n) "
        "FROM pg_index x JOIN pg_class i ON i.oid = x.indexrelid JOIN pg_class t ON t.oid = x.indrelid "
        "CROSS JOIN LATERAL unnest(x.indkey::int2[]) WITH ORDINALITY k(att, n) "
        "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = k.att "
        "WHERE x.indisunique AND t.relnamespace = current_schema()::regnamespace GROUP BY 1, 2")));
    // Maps each index name to its table and its columns in key order. Expressions in an index have
    // no attribute and are left out of the list.
    for (int row = 0; row < PQntuples(r.get()); ++row)
        FUniqueKeys.insert(QString::fromUtf8(PQgetvalue(r.get(), row, 0)),
                           {QString::fromUtf8(PQgetvalue(r.get(), row, 1)),
                            QString::fromUtf8(PQgetvalue(r.get(), row, 2)).split(u',')});
}

// Keeps the pointer, so the access must stay valid until it is replaced or set to null. The
// settings text is built now but sent by the next Begin or Execute; a later change to the access
// reaches it only through another call.
void PostgresBackend::SetAccess(const SqlAccess* access) {
    // Loaded ahead of need, because Check cannot query for the keys once a statement has failed.
    if (access && FUniqueKeys.isEmpty()) LoadUniqueKeys();
    FAccess = access;
    FAccessKey = access ? access->Key() : QString();
    FWantedSettings = access ? AccessSettings(*access) : QByteArray();
}
