#include "appserver/SqliteBackend.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <sqlite3.h>

namespace {

// Prepared statements kept per text; beyond this many the cache starts again (client SQL is
// mostly composed text, so old entries are rarely reused).
constexpr qsizetype kStatementCacheLimit = 256;

/// UPPER and LOWER over the whole of Unicode ("ñandú" -> "ÑANDÚ"); the built-ins fold ASCII only.
void UnicodeCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

QString ColumnText(sqlite3_stmt* s, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                             sqlite3_column_bytes(s, i));
}

} // namespace

void SqliteBackend::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void SqliteBackend::StmtFinalizer::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

SqliteBackend::SqliteBackend(const QString& path, const SqlLimits& limits) : FLimits(limits) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    FDb.reset(raw); // a handle comes back even on failure and must be closed
    if (rc != SQLITE_OK)
        throw EDatabaseError(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory"));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, qMax(0, FLimits.LockTimeoutMs));
    // Checked every few thousand steps of the engine: a statement past its time is interrupted.
    sqlite3_progress_handler(raw, 4000, &SqliteBackend::OnProgress, this);
    static int upperTag = 1;
    for (const char* name : {"UPPER", "LOWER"}) {
        const bool upper = qstrcmp(name, "UPPER") == 0;
        if (sqlite3_create_function_v2(raw, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                       upper ? &upperTag : nullptr, UnicodeCase, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            Fail();
    }
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                               "PRAGMA foreign_keys=OFF", "PRAGMA case_sensitive_like=ON"}) {
        if (sqlite3_exec(raw, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
    }
}

SqliteBackend::~SqliteBackend() {
    FStatements.clear(); // statements before the connection
}

int SqliteBackend::OnProgress(void* self) {
    auto* backend = static_cast<SqliteBackend*>(self);
    if (backend->FInterrupted.load()) return 1;
    if (backend->FDeadline.time_since_epoch().count() != 0 &&
        std::chrono::steady_clock::now() > backend->FDeadline) {
        backend->FTimedOut = true;
        return 1;
    }
    return 0;
}

void SqliteBackend::Interrupt() {
    FInterrupted = true;
    sqlite3_interrupt(FDb.get());
}

void SqliteBackend::Fail(const QString& context) const {
    const int code = sqlite3_errcode(FDb.get()) & 0xff;
    QString message = QString::fromUtf8(sqlite3_errmsg(FDb.get()));
    const int extended = sqlite3_extended_errcode(FDb.get());
    // "UNIQUE constraint failed: T.A, T.B"
    const QString prefix = QStringLiteral("constraint failed: ");
    if (code == SQLITE_INTERRUPT)
        message = FTimedOut ? SqlTimeoutMessage(FLimits.StatementTimeoutMs) : SqlCancelledMessage();
    else if (code == SQLITE_BUSY)
        message = SqlLockTimeoutMessage(FLimits.LockTimeoutMs);
    else if ((extended == SQLITE_CONSTRAINT_PRIMARYKEY || extended == SQLITE_CONSTRAINT_UNIQUE) &&
             message.contains(prefix)) {
        QString table;
        QStringList columns;
        for (const QString& column : message.mid(message.indexOf(prefix) + prefix.size()).split(u',')) {
            table = column.trimmed().section(u'.', 0, 0);
            columns << column.trimmed().section(u'.', 1);
        }
        message = DuplicateKeyMessage(table, columns);
    }
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    throw EDatabaseError(message);
}

SqliteBackend::Statement& SqliteBackend::Prepare(const QString& sql) {
    if (FSchemaChanged) {
        FStatements.clear();
        FSchemaChanged = false;
    }
    if (auto it = FStatements.find(sql); it != FStatements.end()) return **it;

    const SqlTranslation tr = TranslateSqlParams(sql, SqlPlaceholderStyle::QuestionNumber);
    if (tr.MultipleStatements) throw EDatabaseError(QStringLiteral("Only one SQL statement is allowed"));
    const QByteArray utf8 = tr.Sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(FDb.get(), utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                           &tail) != SQLITE_OK)
        Fail();
    auto st = std::make_shared<Statement>();
    st->Stmt.reset(raw);
    // Whatever the engine did not read is a further statement (text this scanner reads otherwise).
    if (tail && !QByteArray(tail).trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Only one SQL statement is allowed"));
    if (!raw) throw EDatabaseError(QStringLiteral("Empty SQL statement"));
    st->ParamNames = tr.ParamNames;
    st->ReadOnly = sqlite3_stmt_readonly(raw) != 0;
    st->SchemaChange = IsSqlSchemaChange(tr.Sql);

    const int columns = sqlite3_column_count(raw);
    for (int i = 0; i < columns; ++i) {
        const char* decl = sqlite3_column_decltype(raw, i);
        TFieldDesc f = decl ? FieldFromDeclaredType(QString::fromUtf8(decl)) : TFieldDesc();
        f.Name = QString::fromUtf8(sqlite3_column_name(raw, i)).toUpper();
        SqlColumnOrigin origin;
        if (const char* table = sqlite3_column_table_name(raw, i)) {
            const char* column = sqlite3_column_origin_name(raw, i);
            origin.Table = QString::fromUtf8(table).toUpper();
            origin.Column = QString::fromUtf8(column).toUpper();
            int notNull = 0, primaryKey = 0;
            if (sqlite3_table_column_metadata(FDb.get(), sqlite3_column_database_name(raw, i), table, column,
                                              nullptr, nullptr, &notNull, &primaryKey,
                                              nullptr) == SQLITE_OK) {
                f.Required = notNull != 0;
                f.InKey = primaryKey != 0;
            }
        }
        using enum TFieldType;
        ColumnKind kind = ColumnKind::Dynamic;
        switch (f.DataType) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
            kind = ColumnKind::Int32;
            break;
        case ftLargeint:
            kind = ColumnKind::Int64;
            break;
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftFMTBcd:
            kind = ColumnKind::Double;
            break;
        case ftBoolean:
            kind = ColumnKind::Bool;
            break;
        case ftDate:
            kind = ColumnKind::Date;
            break;
        case ftDateTime:
        case ftTimeStamp:
            kind = ColumnKind::DateTime;
            break;
        case ftTime:
            kind = ColumnKind::Time;
            break;
        case ftFixedChar:
        case ftFixedWideChar:
            kind = ColumnKind::Fixed;
            break;
        case ftBlob:
        case ftBytes:
        case ftVarBytes:
        case ftGraphic:
            kind = ColumnKind::Blob;
            break;
        case ftUnknown:
            kind = ColumnKind::Dynamic;
            break;
        default:
            kind = ColumnKind::Text;
            break;
        }
        st->Fields << f;
        st->Origins << origin;
        st->Kinds.push_back(kind);
    }
    if (FStatements.size() >= kStatementCacheLimit) FStatements.clear();
    return **FStatements.insert(sql, st);
}

void SqliteBackend::Bind(Statement& st, const QList<TParamValue>& params) {
    sqlite3_stmt* s = st.Stmt.get();
    for (qsizetype n = 0; n < st.ParamNames.size(); ++n) {
        const QString& name = st.ParamNames[n];
        const TParamValue* p = FindSqlParam(params, name, n);
        if (!p) throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));

        const int index = int(n + 1);
        const QVariant& v = p->Value;
        int rc = SQLITE_OK;
        auto bindText = [&](const QString& text) {
            const QByteArray utf8 = text.toUtf8();
            return sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        TFieldType type = p->DataType;
        if (type == TFieldType::ftUnknown) {
            switch (v.typeId()) {
            case QMetaType::Bool:
                type = TFieldType::ftBoolean;
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                type = TFieldType::ftLargeint;
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                type = TFieldType::ftFloat;
                break;
            case QMetaType::QDate:
                type = TFieldType::ftDate;
                break;
            case QMetaType::QDateTime:
                type = TFieldType::ftDateTime;
                break;
            case QMetaType::QTime:
                type = TFieldType::ftTime;
                break;
            case QMetaType::QByteArray:
                type = TFieldType::ftBlob;
                break;
            default:
                type = TFieldType::ftString;
                break;
            }
        }
        using enum TFieldType;
        if (VarIsClear(v)) {
            rc = sqlite3_bind_null(s, index);
        } else if (type == ftDate) {
            rc = bindText(
                SqlDateText(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate()));
        } else if (type == ftDateTime || type == ftTimeStamp) {
            // Midnight is written as the bare date, so that a date-time compares with a DATE
            // column as the server databases compare them (and sorts before the same day's times).
            const QDateTime stamp =
                v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            rc = bindText(stamp.time() == QTime(0, 0) ? SqlDateText(stamp.date()) : SqlDateTimeText(stamp));
        } else if (type == ftTime) {
            const QTime t = v.toTime();
            rc = bindText(t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")));
        } else if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint ||
                   type == ftAutoInc) {
            rc = sqlite3_bind_int64(s, index, v.toLongLong());
        } else if (type == ftBoolean) {
            rc = sqlite3_bind_int(s, index, v.toBool() ? 1 : 0);
        } else if (type == ftFloat || type == ftCurrency || type == ftBCD || type == ftFMTBcd) {
            rc = sqlite3_bind_double(s, index, v.toDouble());
        } else if (type == ftBlob || type == ftBytes || type == ftVarBytes || type == ftGraphic) {
            const QByteArray bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(s, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
        } else if (type == ftFixedChar || type == ftFixedWideChar) {
            // Fixed strings are kept without their padding, so that LIKE and functions see them
            // as the server databases do.
            rc = bindText(SqlTrimFixed(v.toString()));
        } else {
            rc = bindText(v.toString());
        }
        if (rc != SQLITE_OK) Fail();
    }
}

SqlResult SqliteBackend::Execute(const QString& sql, const QList<TParamValue>& params) {
    FTimedOut = false;
    FDeadline = FLimits.StatementTimeoutMs > 0
                    ? std::chrono::steady_clock::now() + std::chrono::milliseconds(FLimits.StatementTimeoutMs)
                    : std::chrono::steady_clock::time_point{};
    struct DeadlineEnd {
        SqliteBackend* B;
        ~DeadlineEnd() { B->FDeadline = {}; }
    } deadlineEnd{this};
    if (FInterrupted.load()) throw EDatabaseError(SqlCancelledMessage());
    Statement& st = Prepare(sql);
    sqlite3_stmt* s = st.Stmt.get();
    struct Resetter {
        sqlite3_stmt* S;
        ~Resetter() {
            sqlite3_reset(S);
            sqlite3_clear_bindings(S);
        }
    } resetter{s};
    Bind(st, params);

    SqlResult result;
    result.Fields = st.Fields;
    result.Origins = st.Origins;
    // A schema changed by another connection re-prepares the statement underneath; never read
    // past the columns it has now.
    const int columns = qMin(int(st.Kinds.size()), sqlite3_column_count(s));
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            const int storage = sqlite3_column_type(s, i);
            if (storage == SQLITE_NULL) {
                row << Null();
                continue;
            }
            switch (st.Kinds[size_t(i)]) {
            case ColumnKind::Int32:
                row << QVariant(qint32(sqlite3_column_int64(s, i)));
                break;
            case ColumnKind::Int64:
                row << QVariant(qint64(sqlite3_column_int64(s, i)));
                break;
            case ColumnKind::Double:
                row << QVariant(sqlite3_column_double(s, i));
                break;
            case ColumnKind::Bool:
                row << QVariant(sqlite3_column_int(s, i) != 0);
                break;
            case ColumnKind::Date:
                row << QVariant(SqlParseDate(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                             sqlite3_column_bytes(s, i)));
                break;
            case ColumnKind::DateTime:
                row << QVariant(SqlParseDateTime(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                                 sqlite3_column_bytes(s, i)));
                break;
            case ColumnKind::Time:
                row << QVariant(QTime::fromString(ColumnText(s, i), Qt::ISODateWithMs));
                break;
            case ColumnKind::Text:
                row << QVariant(ColumnText(s, i));
                break;
            case ColumnKind::Fixed:
                row << QVariant(SqlTrimFixed(ColumnText(s, i)));
                break;
            case ColumnKind::Blob: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(s, i));
                row << QVariant(QByteArray(data, sqlite3_column_bytes(s, i)));
                break;
            }
            case ColumnKind::Dynamic:
                switch (storage) {
                case SQLITE_INTEGER:
                    row << QVariant(qint64(sqlite3_column_int64(s, i)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(s, i));
                    break;
                case SQLITE_BLOB: {
                    const auto* data = static_cast<const char*>(sqlite3_column_blob(s, i));
                    row << QVariant(QByteArray(data, sqlite3_column_bytes(s, i)));
                    break;
                }
                default:
                    row << QVariant(ColumnText(s, i));
                    break;
                }
                break;
            }
        }
        result.Rows << std::move(row);
    }
    if (rc != SQLITE_DONE) Fail();
    if (!st.ReadOnly) result.RowsAffected = sqlite3_changes64(FDb.get());
    // The cached statements' column plans may no longer fit their tables; they are dropped
    // before the next statement (not now: this one is still in use).
    if (st.SchemaChange) FSchemaChanged = true;

    // Columns without a declared type (expressions, parameters) take the type of their values.
    for (int i = 0; i < columns; ++i) {
        if (st.Kinds[size_t(i)] != ColumnKind::Dynamic) continue;
        TFieldDesc& f = result.Fields[i];
        f.DataType = TFieldType::ftString;
        int longest = 1;
        for (const QVariantList& row : result.Rows) {
            const QVariant& v = row[i];
            if (VarIsNull(v)) continue;
            if (v.typeId() == QMetaType::LongLong)
                f.DataType = TFieldType::ftLargeint;
            else if (v.typeId() == QMetaType::Double)
                f.DataType = TFieldType::ftFloat;
            else if (v.typeId() == QMetaType::QByteArray)
                f.DataType = TFieldType::ftBlob;
            else
                longest = qMax(longest, int(v.toString().size()));
            if (f.DataType != TFieldType::ftString) break;
        }
        if (f.DataType == TFieldType::ftString) f.Size = longest;
    }
    return result;
}

void SqliteBackend::ExecuteScript(const QString& script) {
    FStatements.clear();
    for (const QString& statement : SplitSqlScript(script)) {
        const QByteArray utf8 = statement.toUtf8();
        if (sqlite3_exec(FDb.get(), utf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(statement.left(80));
    }
}

void SqliteBackend::Begin() {
    Execute(QStringLiteral("BEGIN IMMEDIATE"));
}
void SqliteBackend::Commit() {
    Execute(QStringLiteral("COMMIT"));
}
void SqliteBackend::Rollback() {
    // A failed statement may already have ended the transaction; rolling back then is no error.
    if (!sqlite3_get_autocommit(FDb.get())) Execute(QStringLiteral("ROLLBACK"));
}

bool SqliteBackend::InTransaction() const {
    return !sqlite3_get_autocommit(FDb.get());
}

QList<TFieldDesc> SqliteBackend::TableColumns(const QString& table) {
    const SqlResult r =
        Execute(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(:T)"),
                {TParamValue{QStringLiteral("T"), TFieldType::ftString, table}});
    QList<TFieldDesc> columns;
    for (const QVariantList& row : r.Rows) {
        TFieldDesc f = FieldFromDeclaredType(row[1].toString());
        f.Name = row[0].toString().toUpper();
        f.Required = row[2].toLongLong() != 0;
        f.InKey = row[3].toLongLong() != 0;
        columns << f;
    }
    return columns;
}

QStringList SqliteBackend::PrimaryKey(const QString& table) {
    const SqlResult r =
        Execute(QStringLiteral("SELECT name FROM pragma_table_info(:T) WHERE pk > 0 ORDER BY pk"),
                {TParamValue{QStringLiteral("T"), TFieldType::ftString, table}});
    QStringList key;
    for (const QVariantList& row : r.Rows)
        key << row[0].toString().toUpper();
    return key;
}
