#pragma once
// The table the fetch benches read: 16 columns of the kinds a real table holds, two of them
// timestamps as every table here carries (the time of the last change), and the plain loop that
// builds the same values from libsqlite3: what a fetch costs at least.

#include "appserver/DatabaseSetup.h"
#include "appserver/SqlBackend.h"
#include "platform/rtl/DateUtils.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace bench_table {

constexpr int kRows = 100000;
constexpr const char* kFetchSql = "SELECT * FROM BN_FILAS";

inline const char* const kSchema = R"(
CREATE TABLE BN_FILAS (
  COD_EMPR SMALLINT NOT NULL, COD_FILA INTEGER NOT NULL, NOM_FILA VARCHAR(40), FIJ_FILA CHAR(8),
  NUM_FILA NUMERIC(12,2), DBL_FILA DOUBLE PRECISION, FEC_FILA DATE, HOR_FILA TIMESTAMP,
  TXT_FILA VARCHAR(60), BIG_FILA BIGINT, IND_FILA CHAR(1), CAN_FILA INTEGER, DES_FILA VARCHAR(80),
  VAL_FILA DOUBLE PRECISION, ACT_USUA VARCHAR(10), ACT_HORA TIMESTAMP,
  PRIMARY KEY (COD_EMPR, COD_FILA));
)";

enum class Kind { Integer, Float, Text, Date, Timestamp };

/// The kind of value each column becomes, in column order.
inline const std::vector<Kind>& Kinds() {
    using enum Kind;
    static const std::vector<Kind> kinds{Integer, Integer, Text, Text, Float, Float, Date, Timestamp,
                                         Text, Integer, Text, Integer, Text, Float, Text, Timestamp};
    return kinds;
}

inline QStringList Columns() {
    return {"COD_EMPR", "COD_FILA", "NOM_FILA", "FIJ_FILA", "NUM_FILA", "DBL_FILA", "FEC_FILA", "HOR_FILA",
            "TXT_FILA", "BIG_FILA", "IND_FILA", "CAN_FILA", "DES_FILA", "VAL_FILA", "ACT_USUA", "ACT_HORA"};
}

inline QVariantList Row(int i) {
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    return {1,
            i,
            QStringLiteral("Empleado número %1").arg(i),
            QStringLiteral("C%1").arg(i % 1000),
            (i % 100000) * 1.25,
            i / 7.0,
            QDate(2000, 1, 1).addDays(i % 9000),
            start.addSecs(i),
            QStringLiteral("Dirección de la sede %1, Bogotá").arg(i % 97),
            qint64(i) * 100000,
            QStringLiteral("A"),
            i % 97,
            QStringLiteral("Descripción del registro %1").arg(i),
            i * 0.5,
            QStringLiteral("ADMIN"),
            start.addSecs(i * 7)};
}

/// Creates the table in `db` and fills it with `rows` rows.
inline void Load(SqlBackend& db, int rows = kRows) {
    CreateSchema(db, QString::fromUtf8(kSchema));
    QList<QVariantList> values;
    values.reserve(rows);
    for (int i = 0; i < rows; ++i)
        values << Row(i);
    LoadTableRows(db, QStringLiteral("BN_FILAS"), Columns(), values);
}

inline int Digits(const char* text, int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i)
        n = n * 10 + (text[i] - '0');
    return n;
}

/// A date or timestamp cell, "yyyy-MM-dd[ HH:mm:ss[.zzz]]", as a date or a local date-time (made
/// with the zone read once, as the server makes them).
inline QVariant DateCell(Kind kind, const char* text, int size) {
    if (size < 10) return QVariant();
    const QDate date(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
    if (kind == Kind::Date) return date;
    const int ms = size >= 23 ? Digits(text, 20, 3) : 0;
    const QTime time = size >= 19 ? QTime(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2), ms)
                                  : QTime(0, 0);
    return LocalDateTime(date, time);
}

/// The raw floor of a fetch from SQLite: one step loop building a variant per cell.
inline QList<QVariantList> FetchSqlite(sqlite3* db, const char* sql = kFetchSql) {
    const std::vector<Kind>& kinds = Kinds();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    QList<QVariantList> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(qsizetype(kinds.size()));
        for (int c = 0; c < int(kinds.size()); ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL:
                row.append(QVariant());
                break;
            case SQLITE_INTEGER:
                row.append(kinds[size_t(c)] == Kind::Float ? QVariant(double(sqlite3_column_int64(s, c)))
                                                           : QVariant(qlonglong(sqlite3_column_int64(s, c))));
                break;
            case SQLITE_FLOAT:
                row.append(sqlite3_column_double(s, c));
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                const int size = sqlite3_column_bytes(s, c);
                if (kinds[size_t(c)] == Kind::Date || kinds[size_t(c)] == Kind::Timestamp)
                    row.append(DateCell(kinds[size_t(c)], text, size));
                else
                    row.append(QString::fromUtf8(text, size));
            }
            }
        }
        rows.append(std::move(row));
    }
    sqlite3_finalize(s);
    return rows;
}

} // namespace bench_table
