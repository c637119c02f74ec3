/*
 * Writes a fresh SQLite file through prepared statements. The constructor opens the connection,
 * Prepare compiles SQL into a statement, and Bind followed by Execute runs that statement once per
 * row. Statements borrow the connection that the database object owns, and they read it again for
 * the error text when a call fails, so the database object must outlive their use.
 */
#include "platform/office/TDatabaseFile.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <sqlite3.h>

namespace {

[[noreturn]] void Raise(sqlite3* db) {
    throw Exception(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace

void TDatabaseFile::TCloser::operator()(sqlite3* db) const {
    // The v2 close waits for statements that are still open, so one finalized after the database
    // object is gone does no harm.
    sqlite3_close_v2(db);
}

void TDatabaseFile::TStatement::TFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

TDatabaseFile::TDatabaseFile(const QString& fileName) : FFileName(fileName) {
    // Opening would keep the tables of an existing file, so the old one has to go first.
    if (QFile::exists(fileName) && !QFile::remove(fileName))
        throw Exception(QStringLiteral("No se puede reemplazar el archivo \"%1\".").arg(fileName));
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite usually hands back a handle even when opening fails. Owning it before the check lets
    // Fail read its message and still closes it when the constructor throws.
    FDb.reset(db);
    if (rc != SQLITE_OK) {
        if (!db) throw Exception(QString::fromUtf8(sqlite3_errstr(rc)));
        Fail();
    }
}

TDatabaseFile::~TDatabaseFile() = default;

void TDatabaseFile::Execute(const QString& sql) {
    Prepare(sql).Execute();
}

TDatabaseFile::TStatement TDatabaseFile::Prepare(const QString& sql) {
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    // With no tail pointer requested, only the first statement in the text is compiled.
    if (sqlite3_prepare_v2(FDb.get(), text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK)
        Fail();
    return TStatement(FDb.get(), statement);
}

// Doubling the inner quotes keeps them from ending the identifier: a"b becomes "a""b".
QString TDatabaseFile::QuoteName(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void TDatabaseFile::Fail() const {
    Raise(FDb.get());
}

int TDatabaseFile::TStatement::ColumnCount() const {
    return sqlite3_column_count(FStatement.get());
}

QString TDatabaseFile::TStatement::ColumnName(int index) const {
    return QString::fromUtf8(sqlite3_column_name(FStatement.get(), index));
}

QString TDatabaseFile::TStatement::ColumnDeclType(int index) const {
    return QString::fromUtf8(sqlite3_column_decltype(FStatement.get(), index));
}

void TDatabaseFile::TStatement::Bind(int position, const QVariant& value) {
    sqlite3_stmt* statement = FStatement.get();
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(statement, position);
    } else {
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite take its own copy, since the local bytes are gone
            // before the statement runs. The text case below needs it for the same reason.
            rc = sqlite3_bind_blob64(statement, position, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Bool:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(statement, position, value.toLongLong());
            break;
        case QMetaType::Float:
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement, position, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, position, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) Raise(FDb);
}

void TDatabaseFile::TStatement::Execute() {
    sqlite3_stmt* statement = FStatement.get();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    // Resetting before the check leaves the statement reusable even after a failure, and the
    // connection still holds the error message. Bound values survive a reset, so a position not
    // bound again keeps its value from the previous run.
    sqlite3_reset(statement);
    if (rc != SQLITE_DONE) Raise(FDb);
}
