#include "appserver/SqliteBackend.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// Prepared statements kept per text; beyond this many the cache starts again (client SQL is
// mostly composed text, so old entries are rarely reused).
constexpr qsizetype kStatementCacheLimit = 256;
/// Significant digits every double holds exactly through decimal text.
constexpr int kExactDoubleDigits = 15;

/// UPPER and LOWER over the whole of Unicode ("ñandú" -> "ÑANDÚ"); the built-ins fold ASCII only.
void UnicodeCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // NULL must stay NULL, as with the built-in functions; reading it as text would turn it into
    // an empty string.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    // One callback serves both functions: UPPER is registered with a non-null user pointer, LOWER
    // with null.
    const bool upper = sqlite3_user_data(ctx) != nullptr;
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because out is destroyed on return.
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

/// tesmar_empresa(COD_EMPR): the company is one of the access's (any company without access).
void CompanyAllowed(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* access = *static_cast<const SqlAccess* const*>(sqlite3_user_data(ctx));
    if (!access) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const bool allowed = sqlite3_value_type(argv[0]) != SQLITE_NULL &&
                         access->Companies.contains(int(sqlite3_value_int64(argv[0])));
    sqlite3_result_int(ctx, allowed ? 1 : 0);
}

/// tesmar_propio(COD_USUA): the row belongs to the access's user (every row without access).
void OwnRow(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* access = *static_cast<const SqlAccess* const*>(sqlite3_user_data(ctx));
    if (!access) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const bool own = text && QString::fromUtf8(text).trimmed().toUpper() == access->User;
    sqlite3_result_int(ctx, own ? 1 : 0);
}

const QString kCompanyRefusal = QStringLiteral("No tiene permiso para escribir datos de otra empresa");

// Passing the byte count keeps text after an embedded NUL, which a plain C string would cut off.
// The result is a copy, so it survives the next step.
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
    // A new database file is readable by its owner only; SQLite gives its journal and WAL files
    // the same mode.
    const QByteArray native = QFile::encodeName(path);
    if (!path.startsWith(u':') && !QFileInfo::exists(path)) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(native.constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    FDb.reset(raw); // a handle comes back even on failure and must be closed
    if (rc != SQLITE_OK)
        throw EDatabaseError(raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QStringLiteral("out of memory"));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, qMax(0, FLimits.LockTimeoutMs));
    // Checked every few thousand steps of the engine: a statement past its time is interrupted.
    sqlite3_progress_handler(raw, 4000, &SqliteBackend::OnProgress, this);
    static int upperTag = 1;
    // Deterministic and harmless: the indexes on UPPER(code) are built with it.
    for (const char* name : {"UPPER", "LOWER"}) {
        const bool upper = qstrcmp(name, "UPPER") == 0;
        if (sqlite3_create_function_v2(raw, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       upper ? &upperTag : nullptr, UnicodeCase, nullptr, nullptr,
                                       nullptr) != SQLITE_OK)
            Fail();
    }
    if (sqlite3_create_function_v2(raw, "tesmar_empresa", 1, SQLITE_UTF8, &FAccess, CompanyAllowed, nullptr,
                                   nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(raw, "tesmar_propio", 1, SQLITE_UTF8, &FAccess, OwnRow, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        Fail();
    sqlite3_set_authorizer(raw, &SqliteBackend::Authorize, this);
    // Reads map the file instead of copying every page through a read call, which a join over
    // tens of thousands of rows otherwise spends a third of its time on.
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF",
          "PRAGMA case_sensitive_like=ON", "PRAGMA mmap_size=268435456"}) {
        if (sqlite3_exec(raw, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
    }
}

SqliteBackend::~SqliteBackend() {
    FStatements.clear(); // statements before the connection
}

int SqliteBackend::OnProgress(void* self) {
    auto* backend = static_cast<SqliteBackend*>(self);
    if (backend->FInterrupted.load()) return 1;
    if (!backend->FTimed) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (backend->FDeadline.time_since_epoch().count() == 0) {
        backend->FDeadline = now + std::chrono::milliseconds(backend->FLimits.StatementTimeoutMs);
        return 0;
    }
    if (now > backend->FDeadline) {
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
    if (!FRefusal.isEmpty()) throw EDatabaseError(FRefusal);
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
    // A statement is authorized when it is prepared, so one prepared under an access is kept
    // for that access only.
    const QString key = FAccess ? FAccessKey + u'\x1f' + sql : sql;
    if (auto it = FStatements.find(key); it != FStatements.end()) return **it;
    if (FAccess) {
        static const QStringList allowed{QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                         QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                         QStringLiteral("DELETE"), QStringLiteral("VALUES"),
                                         QStringLiteral("(")};
        if (!SqlTextIsClosed(sql, SqlDialect::SQLite)) throw EDatabaseError(SqlUnreadableMessage());
        const QString keyword = SqlLeadingKeyword(sql, SqlDialect::SQLite);
        // Only the views are named: the tables behind them are never reached by their schema.
        if (!allowed.contains(keyword) || SqlMentions(sql, QStringLiteral("MAIN"), SqlDialect::SQLite))
            throw EDatabaseError(QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor"));
    }
    // A write to a table behind a view goes to the table itself; the view would refuse it.
    QString text = sql;
    FWriteTarget.clear();
    if (FAccess) {
        const QString keyword = SqlLeadingKeyword(sql, SqlDialect::SQLite);
        const QString target = keyword == u"INSERT" || keyword == u"UPDATE" || keyword == u"DELETE"
                                   ? ResolveSqlTable(sql, SqlDialect::SQLite)
                                   : QString();
        if (FShadowed.contains(target)) {
            FWriteTarget = target;
            text = QualifySqlTarget(sql, target, QStringLiteral("main"), SqlDialect::SQLite);
            // Client statements write a company table only with its company triggers in place;
            // the resolver checks the companies of its rows itself.
            if (FCompanyTables.contains(target) && !FAccess->CompaniesChecked) EnsureCompanyTriggers(target);
        }
    }

    const SqlTranslation tr = TranslateSqlParams(text, SqlDialect::SQLite);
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
    st->SchemaChange = IsSqlSchemaChange(tr.Sql, SqlDialect::SQLite);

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
            kind = ColumnKind::Double;
            break;
        case ftBCD:
        case ftFMTBcd:
            kind = ColumnKind::Decimal;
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
    return **FStatements.insert(key, st);
}

namespace {

/// A decimal goes in as what SQLite's NUMERIC affinity keeps without loss: an integer, or a
/// double when its digits are few enough to come back the same (text would be turned into a
/// double anyway). A decimal that neither holds is refused rather than stored rounded.
int BindDecimal(sqlite3_stmt* s, int index, const QVariant& v) {
    const auto decimal = VarToBcd(v);
    if (!decimal) return sqlite3_bind_double(s, index, v.toDouble());
    const TBcd n = decimal->Normalized();
    if (n.Scale() == 0 && n.Mantissa() >= std::numeric_limits<qint64>::min() &&
        n.Mantissa() <= std::numeric_limits<qint64>::max())
        return sqlite3_bind_int64(s, index, qint64(n.Mantissa()));
    if (n.Precision() > kExactDoubleDigits)
        throw EDatabaseError(QStringLiteral("El número %1 tiene más de %2 cifras: la base de datos SQLite "
                                            "no lo guarda exacto")
                                 .arg(n.ToString())
                                 .arg(kExactDoubleDigits));
    return sqlite3_bind_double(s, index, n.ToDouble());
}

/// A decimal column's value as it was stored: an integer, a double (its 15 digits, which are
/// what was written), or text that reads as a number.
QVariant ColumnDecimal(sqlite3_stmt* s, int i, int storage) {
    switch (storage) {
    case SQLITE_INTEGER:
        return VarFromBcd(TBcd(qint64(sqlite3_column_int64(s, i))));
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(s, i);
        if (!std::isfinite(d)) return d;
        return VarFromBcd(TBcd::FromDouble(d));
    }
    default: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                               sqlite3_column_bytes(s, i));
        if (const auto decimal = TBcd::TryParse(text)) return VarFromBcd(*decimal);
        return text;
    }
    }
}

} // namespace

void SqliteBackend::Bind(Statement& st, const QList<TParamValue>& params) {
    sqlite3_stmt* s = st.Stmt.get();
    st.Bound.resize(size_t(st.ParamNames.size()));
    for (qsizetype n = 0; n < st.ParamNames.size(); ++n) {
        const QString& name = st.ParamNames[n];
        const TParamValue* p = FindSqlParam(params, name, n);
        if (!p) throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));

        const int index = int(n + 1);
        const QVariant& v = p->Value;
        int rc = SQLITE_OK;
        auto bindUtf8 = [&](QByteArray utf8) {
            QByteArray& bound = st.Bound[size_t(n)];
            bound = std::move(utf8);
            return sqlite3_bind_text(s, index, bound.constData(), int(bound.size()), SQLITE_STATIC);
        };
        auto bindText = [&](const QString& text) { return bindUtf8(text.toUtf8()); };
        TFieldType type = p->DataType;
        if (type == TFieldType::ftUnknown && VarIsBcd(v)) type = TFieldType::ftFMTBcd;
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
            rc = bindUtf8(
                SqlDateUtf8(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate()));
        } else if (type == ftDateTime || type == ftTimeStamp) {
            // Midnight is written as the bare date, so that a date-time compares with a DATE
            // column as the server databases compare them (and sorts before the same day's times).
            const QDateTime stamp =
                v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            rc = bindUtf8(stamp.time() == QTime(0, 0) ? SqlDateUtf8(stamp.date()) : SqlDateTimeUtf8(stamp));
        } else if (type == ftTime) {
            const QTime t = v.toTime();
            rc = bindText(t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")));
        } else if (type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint ||
                   type == ftAutoInc) {
            rc = sqlite3_bind_int64(s, index, v.toLongLong());
        } else if (type == ftBoolean) {
            rc = sqlite3_bind_int(s, index, v.toBool() ? 1 : 0);
        } else if (type == ftBCD || type == ftFMTBcd) {
            rc = BindDecimal(s, index, v);
        } else if (type == ftFloat || type == ftCurrency) {
            rc = sqlite3_bind_double(s, index, v.toDouble());
        } else if (type == ftBlob || type == ftBytes || type == ftVarBytes || type == ftGraphic) {
            QByteArray& bytes = st.Bound[size_t(n)];
            bytes = v.toByteArray();
            rc = sqlite3_bind_blob64(s, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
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
    FTimed = FLimits.StatementTimeoutMs > 0;
    FDeadline = {};
    struct DeadlineEnd {
        SqliteBackend* B;
        ~DeadlineEnd() {
            B->FTimed = false;
            B->FDeadline = {};
        }
    } deadlineEnd{this};
    if (FInterrupted.load()) throw EDatabaseError(SqlCancelledMessage());
    // A transaction the engine ended by itself took the triggers it made with it.
    if (!InTransaction()) ForgetUncommittedTriggers();
    FRefusal.clear();
    Statement& st = Prepare(sql);
    sqlite3_stmt* s = st.Stmt.get();
    struct Resetter {
        Statement& St;
        ~Resetter() {
            sqlite3_reset(St.Stmt.get());
            sqlite3_clear_bindings(St.Stmt.get());
            St.Bound.clear();
        }
    } resetter{st};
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
            case ColumnKind::Decimal:
                row << ColumnDecimal(s, i, storage);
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
    for (const QString& statement : SplitSqlScript(script, SqlDialect::SQLite)) {
        const QByteArray utf8 = statement.toUtf8();
        if (sqlite3_exec(FDb.get(), utf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(statement.left(80));
    }
}

template <class Work> auto SqliteBackend::AsServer(Work work) {
    struct Restore {
        SqliteBackend* Self;
        const SqlAccess* Access;
        QString Key;
        ~Restore() {
            Self->FAccess = Access;
            Self->FAccessKey = Key;
        }
    } restore{this, FAccess, FAccessKey};
    FAccess = nullptr;
    FAccessKey.clear();
    return work();
}

void SqliteBackend::Begin() {
    AsServer([&] { Execute(QStringLiteral("BEGIN IMMEDIATE")); });
}
void SqliteBackend::Commit() {
    AsServer([&] { Execute(QStringLiteral("COMMIT")); });
    FViewsUncommitted = false;
    FTriggeredUncommitted.clear();
}
void SqliteBackend::Rollback() {
    // A failed statement may already have ended the transaction; rolling back then is no error.
    if (!sqlite3_get_autocommit(FDb.get())) AsServer([&] { Execute(QStringLiteral("ROLLBACK")); });
    ForgetUncommittedTriggers();
    if (FViewsUncommitted) {
        FViewsReady = false;
        FViewsUncommitted = false;
        FTables.clear();
        FShadowed.clear();
        FCompanyTables.clear();
        FStatements.clear();
    }
}

bool SqliteBackend::InTransaction() const {
    // SQLite leaves autocommit mode at BEGIN and returns to it when the transaction ends, so this
    // also notices a rollback made by the engine itself.
    return !sqlite3_get_autocommit(FDb.get());
}

QList<TFieldDesc> SqliteBackend::TableColumns(const QString& table) {
    // The table itself, not a view of this connection that shadows it.
    const SqlResult r = AsServer([&] {
        return Execute(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(:T, 'main')"),
                       {TParamValue{QStringLiteral("T"), TFieldType::ftString, table}});
    });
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
    const SqlResult r = AsServer([&] {
        return Execute(QStringLiteral("SELECT name FROM pragma_table_info(:T, 'main') WHERE pk > 0 ORDER BY pk"),
                       {TParamValue{QStringLiteral("T"), TFieldType::ftString, table}});
    });
    QStringList key;
    for (const QVariantList& row : r.Rows)
        key << row[0].toString().toUpper();
    return key;
}

void SqliteBackend::SetAccess(const SqlAccess* access) {
    if (access && !FViewsReady) CreateClientViews();
    FAccess = access;
    FAccessKey = access ? access->Key() : QString();
}

void SqliteBackend::CreateClientViews() {
    AsServer([&] {
        const SqlResult tables = Execute(QStringLiteral(
            "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
        QStringList script;
        for (const QVariantList& row : tables.Rows) {
            const QString table = row.at(0).toString().toUpper();
            FTables << table;
            // The server's own tables are never shown to clients, filtered or not.
            if (IsPrivateTable(table)) continue;
            QStringList shown;
            bool company = false;
            for (const TFieldDesc& c : TableColumns(table)) {
                company = company || c.Name == u"COD_EMPR";
                shown << (table == u"GN_USUAR" && c.Name == u"PAS_MBOX"
                              ? QStringLiteral("CASE WHEN tesmar_propio(COD_USUA) THEN PAS_MBOX END AS PAS_MBOX")
                              : c.Name);
            }
            QString filter;
            if (company)
                filter = QStringLiteral(" WHERE tesmar_empresa(COD_EMPR)");
            else if (table == u"SV_PERMI")
                filter = QStringLiteral(" WHERE tesmar_propio(COD_USUA)");
            else if (table != u"GN_USUAR")
                continue;
            FShadowed << table;
            if (company) FCompanyTables << table;
            script << QStringLiteral("CREATE TEMP VIEW %1 AS SELECT %2 FROM main.%1%3")
                          .arg(table, shown.join(u", "), filter);
        }
        for (const QString& statement : script) {
            const QByteArray utf8 = statement.toUtf8();
            if (sqlite3_exec(FDb.get(), utf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                Fail(statement.left(80));
        }
    });
    FStatements.clear();
    FViewsReady = true;
    // Made inside a transaction, they go if it is rolled back.
    FViewsUncommitted = InTransaction();
}

void SqliteBackend::EnsureCompanyTriggers(const QString& table) {
    if (FTriggered.contains(table)) return;
    // Rows of other companies are passed over; new values of another company stop the statement.
    const QString refuse =
        QStringLiteral("SELECT RAISE(ABORT, '%1') WHERE NOT tesmar_empresa(NEW.COD_EMPR);").arg(kCompanyRefusal);
    const QString skip = QStringLiteral("SELECT RAISE(IGNORE) WHERE NOT tesmar_empresa(OLD.COD_EMPR);");
    const QStringList script{
        QStringLiteral("CREATE TEMP TRIGGER tesmar_ins_%1 BEFORE INSERT ON main.%1 BEGIN %2 END").arg(table, refuse),
        QStringLiteral("CREATE TEMP TRIGGER tesmar_upd_%1 BEFORE UPDATE ON main.%1 BEGIN %2 %3 END")
            .arg(table, skip, refuse),
        QStringLiteral("CREATE TEMP TRIGGER tesmar_del_%1 BEFORE DELETE ON main.%1 BEGIN %2 END").arg(table, skip)};
    AsServer([&] {
        for (const QString& statement : script) {
            const QByteArray utf8 = statement.toUtf8();
            if (sqlite3_exec(FDb.get(), utf8.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                Fail(statement.left(80));
        }
    });
    FTriggered << table;
    if (InTransaction()) FTriggeredUncommitted << table;
    // Compiled before the triggers, no cached statement may be recompiled by the engine behind the
    // authorizer's back.
    FStatements.clear();
}

void SqliteBackend::ForgetUncommittedTriggers() {
    if (FTriggeredUncommitted.isEmpty()) return;
    for (const QString& table : std::as_const(FTriggeredUncommitted))
        FTriggered.remove(table);
    FTriggeredUncommitted.clear();
    FStatements.clear();
}

int SqliteBackend::Authorize(void* self, int action, const char* first, const char*, const char* schema,
                             const char* inner) {
    auto* me = static_cast<SqliteBackend*>(self);
    const SqlAccess* access = me->FAccess;
    if (!access) return SQLITE_OK;
    auto refuse = [me](const QString& why) {
        if (me->FRefusal.isEmpty()) me->FRefusal = why;
        return SQLITE_DENY;
    };
    const QString table = first ? QString::fromUtf8(first).toUpper() : QString();
    // Only this connection's views read a table of their own name. A common table expression names
    // itself here too, so a name alone proves nothing: what it reads is checked as the client's.
    const QString innerName = inner ? QString::fromUtf8(inner).toUpper() : QString();
    const bool ours = !innerName.isEmpty() && innerName == table && me->FShadowed.contains(innerName);
    // The table behind a view is reached only as the target of the statement being prepared
    // (its rows then pass the company triggers).
    const bool behindView = qstrcmp(schema, "main") == 0 && me->FShadowed.contains(table) && table != me->FWriteTarget;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
    case SQLITE_FUNCTION:
        return SQLITE_OK;
    case SQLITE_READ:
        if (ours) return SQLITE_OK;
        // A common table expression belongs to no database: it holds only what its own, checked,
        // statement read.
        if (!schema) return SQLITE_OK;
        if (IsPrivateTable(table) || !me->FTables.contains(table) || behindView)
            return refuse(QStringLiteral("No tiene permiso para leer la tabla %1").arg(table));
        if (access->Program.isEmpty() && !access->MayReadWithoutProgram(table))
            return refuse(QStringLiteral("No tiene permiso para leer la tabla %1 sin iniciar un programa").arg(table));
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        if (ours) return SQLITE_OK;
        const SqlWriteKind kind = action == SQLITE_INSERT   ? SqlWriteKind::Insert
                                  : action == SQLITE_UPDATE ? SqlWriteKind::Modify
                                                            : SqlWriteKind::Delete;
        if (IsPrivateTable(table) || !me->FTables.contains(table) || behindView || !access->MayWrite(table, kind))
            return refuse(WriteRefusal(table, kind));
        return SQLITE_OK;
    }
    default:
        return refuse(QStringLiteral("No tiene permiso para ejecutar esta sentencia en el servidor"));
    }
}
