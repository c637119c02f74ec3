/*
 * Writes an .xlsx workbook through libxlsxwriter. After construction, AddSheet must come before
 * any cell or width call, because those go to the sheet added last. Rows are flushed as the
 * writing moves on, so cells have to be written in ascending row order. Only Close keeps the file;
 * an object destroyed without it deletes what was written. Rows and columns count from 0 in calls
 * and from 1 in error messages.
 */
#include "platform/office/TXlsxWorkbook.h"

#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <xlsxwriter.h>

void TXlsxWorkbook::TWorkbookCloser::operator()(lxw_workbook* workbook) const {
    workbook_close(workbook);
}

TXlsxWorkbook::TXlsxWorkbook(const QString& fileName) : FFileName(fileName) {
    lxw_workbook_options options{};
    // Exports can reach a million rows; rows go to a temporary file as they are finished.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    FWorkbook.reset(workbook_new_opt(fileName.toLocal8Bit().constData(), &options));
    if (!FWorkbook)
        throw Exception(QStringLiteral("No se pudo crear el libro de Excel \"%1\".").arg(fileName));
}

TXlsxWorkbook::~TXlsxWorkbook() {
    if (!FWorkbook) return;
    // Abandoned half way: the library must still be closed to free it, but its file is not kept.
    FWorkbook.reset();
    // Closing the workbook is what writes the file, so the removal has to follow it.
    QFile::remove(FFileName);
}

void TXlsxWorkbook::AddSheet(const QString& title) {
    FSheet = workbook_add_worksheet(FWorkbook.get(), ValidSheetName(title).toUtf8().constData());
    if (!FSheet)
        throw Exception(QStringLiteral("No se pudo agregar la hoja \"%1\" al libro de Excel.").arg(title));
}

// Makes a title acceptable to Excel: "a/b" becomes "a_b". A name already used in the workbook is
// not changed here; the library refuses it and AddSheet raises.
QString TXlsxWorkbook::ValidSheetName(const QString& title) {
    QString name = title;
    for (QChar& ch : name)
        if (QStringLiteral("[]:*?/\\").contains(ch)) ch = QLatin1Char('_');
    name = name.left(31);
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    // Runs after the cut to 31 characters, which can leave an apostrophe at the end that was in
    // the middle before.
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    if (name.trimmed().isEmpty()) name = QStringLiteral("Hoja1");
    return name;
}

void TXlsxWorkbook::SetColumnWidth(int col, double width) {
    Check(worksheet_set_column(FSheet, lxw_col_t(col), lxw_col_t(col), width, nullptr),
          QStringLiteral("ancho de la columna %1").arg(col + 1));
}

void TXlsxWorkbook::WriteString(int row, int col, const QString& text, const QString& numFormat) {
    Check(worksheet_write_string(FSheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                                 Format(numFormat)),
          QStringLiteral("celda (%1, %2)").arg(row + 1).arg(col + 1));
}

void TXlsxWorkbook::WriteNumber(int row, int col, double value, const QString& numFormat) {
    Check(worksheet_write_number(FSheet, lxw_row_t(row), lxw_col_t(col), value, Format(numFormat)),
          QStringLiteral("celda (%1, %2)").arg(row + 1).arg(col + 1));
}

void TXlsxWorkbook::WriteBoolean(int row, int col, bool value, const QString& numFormat) {
    Check(worksheet_write_boolean(FSheet, lxw_row_t(row), lxw_col_t(col), value ? 1 : 0, Format(numFormat)),
          QStringLiteral("celda (%1, %2)").arg(row + 1).arg(col + 1));
}

void TXlsxWorkbook::WriteDateTime(int row, int col, const QDateTime& value, const QString& numFormat) {
    // Excel has no date type: the cell holds a plain number, and only the number format makes it
    // show as a date.
    WriteNumber(row, col, ExcelSerial(value), numFormat);
}

void TXlsxWorkbook::WriteBlank(int row, int col, const QString& numFormat) {
    // A blank cell exists only to carry a format, so without one there is nothing to write.
    if (numFormat.isEmpty()) return;
    Check(worksheet_write_blank(FSheet, lxw_row_t(row), lxw_col_t(col), Format(numFormat)),
          QStringLiteral("celda (%1, %2)").arg(row + 1).arg(col + 1));
}

void TXlsxWorkbook::Close() {
    // Releasing first means the workbook is closed exactly once, and the destructor, finding no
    // workbook, leaves the file in place. This holds when saving fails too.
    const lxw_error error = workbook_close(FWorkbook.release());
    if (error != LXW_NO_ERROR)
        throw Exception(QStringLiteral("No se pudo guardar el libro de Excel \"%1\": %2")
                            .arg(FFileName, QString::fromUtf8(lxw_strerror(error))));
}

double TXlsxWorkbook::ExcelSerial(const QDateTime& value) {
    // Excel counts a 29 February 1900 that never existed; starting at this day makes serials agree
    // from 1 March 1900 on. Noon of that day gives 61 + 43200000 / 86400000 = 61.5.
    static const QDate kEpoch(1899, 12, 30);
    const double days = double(kEpoch.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    return days + fraction;
}

lxw_format* TXlsxWorkbook::Format(const QString& numFormat) {
    if (numFormat.isEmpty()) return nullptr;
    // One format object per distinct string, shared by its cells, instead of a new one for every
    // cell. The workbook owns them and frees them when it closes.
    auto it = FFormats.constFind(numFormat);
    if (it != FFormats.constEnd()) return it.value();
    lxw_format* format = workbook_add_format(FWorkbook.get());
    format_set_num_format(format, numFormat.toUtf8().constData());
    FFormats.insert(numFormat, format);
    return format;
}

void TXlsxWorkbook::Check(int error, const QString& what) const {
    if (error == LXW_NO_ERROR) return;
    throw Exception(QStringLiteral("No se pudo escribir %1 en el libro de Excel: %2")
                        .arg(what, QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}
