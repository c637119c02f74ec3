#pragma once
// Reading exported files back with other programs: a workbook through openpyxl (python3), a
// database file through the sqlite3 library. Both give plain values for the tests to compare.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

/// The first sheet of a workbook: {"sheets": [...], "max_row", "max_col",
/// "cells": {"A1": {"v": value, "f": number format, "t": openpyxl data type}}, "widths": {"B": 50}}.
/// Dates come as ISO text; cells without value and with the default format are left out.
/// On failure {"error": text}.
inline QJsonObject ReadWorkbook(const QString& path) {
    static const char* const kScript = R"PY(
import datetime, json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and c.number_format == "General":
            continue
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
            v = v.isoformat()
        cells[c.coordinate] = {"v": v, "f": c.number_format, "t": c.data_type}
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
print(json.dumps({"sheets": wb.sheetnames, "max_row": ws.max_row, "max_col": ws.max_column,
                  "cells": cells, "widths": widths}))
)PY";
    // Debian's interpreter is the one its python3-openpyxl package serves; another python3 found
    // first on PATH (a version manager's) may lack the module.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3"))
                                    ? QStringLiteral("/usr/bin/python3")
                                    : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {{"error", QString::fromUtf8(python.readAllStandardError()) + python.errorString()}};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

/// Every row of `sql` run on the database file, values as sqlite3 gives them (NULL as Null).
inline QList<QVariantList> QueryDatabase(const QString& path, const QString& sql, QString* error = nullptr) {
    QList<QVariantList> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_NULL:
                    row.append(QVariant::fromValue(nullptr));
                    break;
                case SQLITE_INTEGER:
                    row.append(qint64(sqlite3_column_int64(statement, c)));
                    break;
                case SQLITE_FLOAT:
                    row.append(sqlite3_column_double(statement, c));
                    break;
                case SQLITE_BLOB:
                    row.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                                          sqlite3_column_bytes(statement, c)));
                    break;
                default:
                    row.append(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
                }
            }
            rows.append(row);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}
