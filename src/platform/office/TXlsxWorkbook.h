#pragma once
// A new .xlsx workbook with one sheet, written with libxlsxwriter. Rows and columns are 0-based.
// Cells are written top down (the workbook keeps memory flat by flushing each finished row), and
// each cell can carry an Excel number format code ("@", "#,##0.00", "dd/mm/yyyy hh:mm:ss").
// Failures raise Exception with the library's reason.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class TXlsxWorkbook {
public:
    /// Starts the workbook; nothing is on disk until Close.
    explicit TXlsxWorkbook(const QString& fileName);
    /// When Close was not reached, frees the workbook and removes whatever file it left.
    ~TXlsxWorkbook();

    TXlsxWorkbook(const TXlsxWorkbook&) = delete;
    TXlsxWorkbook& operator=(const TXlsxWorkbook&) = delete;

    /// Adds the sheet every later call writes to, under ValidSheetName(title).
    void AddSheet(const QString& title);
    /// A name Excel accepts: at most 31 characters, none of []:*?/\ (each becomes "_"), not
    /// starting or ending with an apostrophe, not blank ("Hoja1" then).
    static QString ValidSheetName(const QString& title);

    void SetColumnWidth(int col, double width);

    void WriteString(int row, int col, const QString& text, const QString& numFormat = QString());
    void WriteNumber(int row, int col, double value, const QString& numFormat = QString());
    void WriteBoolean(int row, int col, bool value, const QString& numFormat = QString());
    /// Stores the date as Excel's serial day number; the format decides how it shows.
    void WriteDateTime(int row, int col, const QDateTime& value, const QString& numFormat);
    /// An empty cell that keeps the column's format; without a format nothing is written.
    void WriteBlank(int row, int col, const QString& numFormat);

    /// Writes the file; raises Exception when it cannot be written.
    void Close();

    /// Excel's serial number of a moment: days since 30/12/1899, the time as the fraction.
    static double ExcelSerial(const QDateTime& value);

    /// Rows and columns of a sheet in current Excel.
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxCols = 16384;

private:
    struct TWorkbookCloser {
        void operator()(lxw_workbook* workbook) const;
    };

    lxw_format* Format(const QString& numFormat);
    void Check(int error, const QString& what) const;

    QString FFileName;
    std::unique_ptr<lxw_workbook, TWorkbookCloser> FWorkbook;
    lxw_worksheet* FSheet = nullptr;
    QHash<QString, lxw_format*> FFormats;
};
