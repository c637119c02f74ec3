// The baseline of start-to-grid, started as a process like the host: a bare Qt program that
// reads the names of the location grid with one libsqlite3 query and shows them in a table view.
// Usage: bench_start_bare DATABASE; prints "filas N NS" once the table is drawn with its N rows,
// NS the monotonic clock in nanoseconds.

#include "LocationNames.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

namespace {

/// The least a Qt table of text rows needs: the rows and their count.
class RowsModel : public QAbstractTableModel {
public:
    RowsModel(QList<QStringList> rows, int columns) : FRows(std::move(rows)), FColumns(columns) {}
    int rowCount(const QModelIndex&) const override { return int(FRows.size()); }
    int columnCount(const QModelIndex&) const override { return FColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(FRows[index.row()][index.column()]) : QVariant();
    }

private:
    QList<QStringList> FRows;
    int FColumns;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, kLocationNamesSql, -1, &s, nullptr) != SQLITE_OK) return 1;
    const int columns = sqlite3_column_count(s);
    QList<QStringList> values;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        values << row;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    RowsModel model(std::move(values), columns);
    QTableView view;
    view.resize(1100, 720);
    view.setModel(&model);
    view.show();
    view.grab();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::printf("filas %d %lld\n", model.rowCount({}),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stdout);
    return 0;
}
