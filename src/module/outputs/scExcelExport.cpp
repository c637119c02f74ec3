/*
 * Turns a dataset into an .xlsx workbook with a title row and then a row per record. ExportDataSet
 * validates the request, looks up the installed Excel version for its sheet limits, settles the
 * file name and hands the open workbook to FillWorkbook. That writes the titles and fixes one
 * number format per column, after which FillRows moves the records through CellValue in blocks.
 * The helpers up front translate date/time formats into Excel codes, calling each other
 * recursively. The limits, the file name and the opening error are kept in members, so they
 * outlive the export.
 */
#include "module/outputs/scExcelExport.h"

#include "module/dialogs/UGnEspera.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/office/TXlsxWorkbook.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TSaveDialog.h"

#include <malloc.h>

namespace {

constexpr int kBlockRows = 20;
// Trimming is tested only when a block has just been written, so this must be a multiple of
// kBlockRows; 40000 is 2000 blocks of 20.
constexpr int kTrimEvery = 40000;
// Stays below the 32767 characters an Excel cell can hold.
constexpr int kMemoChars = 30000;

/// Gives memory the export no longer touches back to the system.
void TrimWorkingSet() {
    malloc_trim(0);
}

bool IsStringType(TFieldType type) {
    return type == TFieldType::ftString || type == TFieldType::ftFixedChar ||
           type == TFieldType::ftWideString || type == TFieldType::ftFixedWideChar;
}

bool IsMemoType(TFieldType type) {
    return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo || type == TFieldType::ftWideMemo;
}

bool IsDateTimeType(TFieldType type) {
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime ||
           type == TFieldType::ftTimeStamp;
}

/// The generic blob class only: memo and graphic fields derive from it and are exportable.
bool IsPlainBlob(const TField* field) {
    return field->ClassName() == QLatin1String("TBlobField");
}

/// Codes such as an employee or a form number are numbers that are read, not summed.
bool IsIdentifier(const TField* field) {
    static const QStringList kNames = {QStringLiteral("COD_EMPL"), QStringLiteral("COD_RESP"),
                                       QStringLiteral("COD_FREP")};
    // Upper-casing lets "Identificación" match the accented spelling and "Identificacion" the
    // other. The field name must match whole, the label only in part.
    const QString label = field->DisplayLabel().toUpper();
    return kNames.contains(field->FieldName().toUpper()) ||
           label.contains(QStringLiteral("IDENTIFICACIÓN")) ||
           label.contains(QStringLiteral("IDENTIFICACION"));
}

/// A character Excel shows as itself in a format code; the others are escaped with '\'.
QString ExcelLiteral(QChar ch) {
    static const QString kPlain = QStringLiteral("$-+/():!^&'~{}<>= ");
    return kPlain.contains(ch) ? QString(ch) : QStringLiteral("\\") + ch;
}

// Counts the same letter from i on, ignoring case: "DDmm" gives 2 at position 0. The result is at
// least 1, which keeps the caller's scan moving.
int RunLength(const QString& text, int i) {
    int n = 1;
    while (i + n < text.size() && text[i + n].toLower() == text[i].toLower())
        ++n;
    return n;
}

// Declared ahead because a token can expand into a whole format, which the same pair of functions
// then translates.
QString TranslateDateTime(const QString& format, bool& ampm, int depth);

// Consumes one token at i, moves i past it and returns its Excel code. ampm is set but not reset
// here, so a marker found in an expanded setting still reaches the outermost caller.
QString TranslateDateTimeToken(const QString& format, int& i, bool& ampm, int depth) {
    const QChar ch = format[i];
    const QChar lower = ch.toLower();
    if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
        const int end = format.indexOf(ch, i + 1);
        // Either quote character ends up as the double quote Excel expects; without a closing one
        // the literal runs to the end of the format.
        const QString literal = format.mid(i + 1, end < 0 ? -1 : end - i - 1);
        i = end < 0 ? int(format.size()) : end + 1;
        return literal.isEmpty() ? QString() : QLatin1Char('"') + literal + QLatin1Char('"');
    }
    // Has to come before the letter runs, where the "m" of the marker would be read as a month.
    // The marker itself yields nothing, since ExcelDateTimeFormat appends a single AM/PM at the
    // end.
    for (const QString& marker : {QStringLiteral("am/pm"), QStringLiteral("ampm"), QStringLiteral("a/p")}) {
        if (format.mid(i, marker.size()).toLower() == marker) {
            i += int(marker.size());
            ampm = true;
            return QString();
        }
    }
    const int run = RunLength(format, i);
    i += run;
    switch (lower.unicode()) {
    case 'd':
        // Five and six letters stand for the whole short and long date.
        if (run == 5) return TranslateDateTime(FormatSettings.ShortDateFormat, ampm, depth + 1);
        if (run >= 6) return TranslateDateTime(FormatSettings.LongDateFormat, ampm, depth + 1);
        return QString(run, QLatin1Char('d'));
    case 'm':
    case 'y':
    case 'h':
    case 's':
        return QString(run, lower);
    case 'n':
        // Excel writes minutes with "m" too and tells them from months by the neighbouring hours
        // or seconds: "hh:nn" becomes "hh:mm".
        return QString(run, QLatin1Char('m'));
    case 'z':
        return QString(run, QLatin1Char('0'));
    case 'c':
        return TranslateDateTime(FormatSettings.ShortDateFormat + QLatin1Char(' ') +
                                     FormatSettings.LongTimeFormat,
                                 ampm, depth + 1);
    case 't':
        return TranslateDateTime(run == 1 ? FormatSettings.ShortTimeFormat : FormatSettings.LongTimeFormat,
                                 ampm, depth + 1);
    case '/':
    case ':': {
        // "/" and ":" in the format stand for the locale's separators: with "." as the date
        // separator, "dd/mm" becomes "dd\.mm".
        const QChar separator =
            lower == QLatin1Char('/') ? FormatSettings.DateSeparator : FormatSettings.TimeSeparator;
        QString out;
        for (int k = 0; k < run; ++k)
            out += ExcelLiteral(separator);
        return out;
    }
    default: {
        QString out;
        // i already stands after the run, so i - run + k recovers the original characters with
        // their case.
        for (int k = 0; k < run; ++k)
            out += ExcelLiteral(format[i - run + k]);
        return out;
    }
    }
}

// The caller's format is depth 0, so a setting may be expanded inside another, but a third
// expansion yields nothing and ends the recursion.
QString TranslateDateTime(const QString& format, bool& ampm, int depth) {
    // The whole-date letters refer to settings that could, in theory, refer back to themselves.
    if (depth > 2) return QString();
    QString out;
    int i = 0;
    while (i < format.size())
        out += TranslateDateTimeToken(format, i, ampm, depth);
    return out;
}

/// "#,##0." and the locale's currency decimals; no point when there are no decimals.
QString DecimalPattern(const QString& integerPart) {
    const int decimals = FormatSettings.CurrencyDecimals;
    return decimals > 0 ? integerPart + QLatin1Char('.') + QString(decimals, QLatin1Char('0')) : integerPart;
}

/// Frees the wait form however the export ends.
struct TWaitForm {
    explicit TWaitForm(const QString& text) : Form(new TFrmEspera(nullptr)) {
        Form->Label1->SetCaption(text);
        Form->Show();
        Application->ProcessMessages();
    }
    TScopedForm<TFrmEspera> Form;
};

} // namespace

TscExcelExport::TscExcelExport(TComponent* AOwner) : TComponent(AOwner), FCampos(new TStringList) {
    // FIntExcelVersion still holds its initial 99, so the limits are the workbook writer's own
    // until an export looks for Excel.
    FRecExcelRestrictions = RestriccionesDeVersion(FIntExcelVersion);
}

TscExcelExport::~TscExcelExport() {
    delete FCampos;
}

void TscExcelExport::SetDataset(TDataSet* value) {
    if (FDataSet == value) return;
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
    FDataSet = value;
    if (FDataSet) FDataSet->FreeNotification(this);
}

TStrings* TscExcelExport::Campos() const {
    return FCampos;
}

void TscExcelExport::SetCampos(const TStrings& value) {
    FCampos->Assign(value);
}

void TscExcelExport::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDataSet) FDataSet = nullptr;
}

RecRestriccionesExcel TscExcelExport::RestriccionesDeVersion(int version) {
    // Versions 8 to 11 (Excel 97 to 2003) have sheets of 65536 rows by 256 columns. Any other
    // number, 99 included, gets the limits of the workbook writer.
    if (version >= 8 && version <= 11) return {65536, 256};
    return {TXlsxWorkbook::MaxRows, TXlsxWorkbook::MaxCols};
}

// The order matters: the dataset is tested for null before it is used. The refusal of an empty
// field list is also what lets FillRows divide by the column count.
void TscExcelExport::CheckCanExport() const {
    if (!FDataSet) throw Exception(QStringLiteral("Propiedad Dataset no ha sido asignada."));
    if (FCampos->Count() == 0)
        throw Exception(QStringLiteral("Los campos a Exportar no han sido asignados."));
    if (FDataSet->IsEmpty())
        throw Exception(QStringLiteral("La consulta no contiene registros para exportar."));
    for (int i = 0; i < FCampos->Count(); ++i) {
        if (IsPlainBlob(FDataSet->FieldByName(FCampos->Strings(i))))
            throw Exception(
                QStringLiteral("La consulta tiene campos Binarios los cuales no pueden ser exportados "
                               "a MS Excel.\rValide por favor."));
    }
}

void TscExcelExport::DetectarVersionExcel() {
    struct {
        const char* key;
        int version;
    } const kVersions[] = {{"16.0", 16}, {"15.0", 15}, {"14.0", 14}, {"12.0", 12},
                           {"11.0", 11}, {"10.0", 10}, {"9.0", 9},   {"8.0", 8}};
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Stays 99 when no key opens. The table runs from newest to oldest and the loop stops at the
    // first hit, so with 11.0 and 16.0 both present the result is 16.
    FIntExcelVersion = 99;
    for (const auto& v : kVersions) {
        if (registry.OpenKeyReadOnly(
                QStringLiteral("\\Software\\Microsoft\\Office\\%1\\Excel").arg(QLatin1String(v.key)))) {
            FIntExcelVersion = v.version;
            break;
        }
    }
    registry.CloseKey();
    FRecExcelRestrictions = RestriccionesDeVersion(FIntExcelVersion);
}

bool TscExcelExport::AskFileName() {
    TSaveDialog dialog;
    dialog.SetTitle(QStringLiteral("Guardar Como"));
    dialog.SetFilter(QStringLiteral("Libro de Excel (*.xlsx)|*.xlsx"));
    dialog.SetDefaultExt(QStringLiteral("xlsx"));
    if (!dialog.Execute()) return false;
    // The choice stays in the member, so a later export by the same object writes to this name
    // without asking.
    FFileName = dialog.FileName();
    return true;
}

bool TscExcelExport::ExportDataSet() {
    // Cleared first, so that a message from an earlier export cannot be taken for this one's.
    FStErrorApertura.clear();
    CheckCanExport();
    TWaitForm espera(QStringLiteral("Exportando a Excel, espere por favor."));
    DetectarVersionExcel();

    // Without a name the workbook is a new document for the user to look at.
    const bool show = FShowExcelAfterExport || FFileName.trimmed().isEmpty();
    try {
        // show was settled before this line because AskFileName fills FFileName, after which a
        // request without a name could no longer be told apart.
        if (FFileName.trimmed().isEmpty() && !AskFileName()) return false;
        // The old file goes only now, so a request refused by CheckCanExport or cancelled in the
        // dialog leaves it in place.
        if (FileExists(FFileName)) DeleteFile(FFileName);
        TXlsxWorkbook workbook(FFileName);
        FillWorkbook(workbook);
        workbook.Close();
    } catch (const Exception&) {
        RaiseWithContext(QStringLiteral("Se produjo un error durante la exportación: "));
    }

    // The workbook is written: a desktop without a program for it is told, not an export error.
    if (show) ShellOpen(FFileName, &FStErrorApertura);
    return true;
}

void TscExcelExport::FillWorkbook(TXlsxWorkbook& workbook) {
    QString title = FWorkSheetTitle.trimmed();
    if (title.isEmpty()) title = QStringLiteral("Tesmar - ") + FDataSet->Name();
    workbook.AddSheet(title);

    // Both lists are indexed by sheet column; FillRows depends on them having the same order and
    // length.
    QList<TField*> fields;
    QStringList formats;
    for (int i = 0; i < FCampos->Count(); ++i) {
        // With a limit of 256, i = 256 is the 257th field and throws.
        if (i + 1 > FRecExcelRestrictions.MaxNumCols)
            throw EMaxColumnsReached(
                Format(QStringLiteral("El número máximo de columnas (%d) ha sido alcanzado."),
                       {FRecExcelRestrictions.MaxNumCols}));
        TField* field = FDataSet->FieldByName(FCampos->Strings(i));
        fields.append(field);
        // Runs before FillRows moves the dataset, since a date/time format can depend on the
        // record that is current now.
        formats.append(ColumnFormat(field));
        workbook.WriteString(0, i,
                             field->DisplayName().isEmpty() ? field->FieldName() : field->DisplayName());
        // Sizes up to 30 keep the default width, 31 to 255 become the width itself, and larger
        // ones fall back to 30, as 255 is the widest column Excel allows.
        if (field->Size() > 30) workbook.SetColumnWidth(i, field->Size() <= 255 ? field->Size() : 30);
    }
    FillRows(workbook, fields, formats);
}

QString TscExcelExport::ColumnFormat(const TField* field) {
    const TFieldType type = field->DataType();
    // Excel's text format keeps a code such as "00123" from being shown as a number.
    if (IsStringType(type) || IsMemoType(type)) return QStringLiteral("@");
    const bool decimal = type == TFieldType::ftFloat || type == TFieldType::ftCurrency ||
                         type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd;
    const bool whole =
        type == TFieldType::ftSmallint || type == TFieldType::ftInteger || type == TFieldType::ftWord;
    // Format codes in the file are written with '.' and ','; Excel shows them with the reader's
    // own separators, so the locale's are not substituted here.
    if (decimal && !IsIdentifier(field)) {
        if (type == TFieldType::ftCurrency) {
            QString symbol = FormatSettings.CurrencyString;
            // The symbol is placed between double quotes, so a quote inside it would end the
            // literal early. A "$" with two decimals gives "$" #,##0.00.
            symbol.replace(QLatin1Char('"'), QString());
            return QLatin1Char('"') + symbol + QStringLiteral("\" ") +
                   DecimalPattern(QStringLiteral("#,##0"));
        }
        return !field->DisplayFormat().isEmpty() ? field->DisplayFormat()
                                                 : DecimalPattern(QStringLiteral("#,##0"));
    }
    // Decimal identifiers arrive here too, so without a display format a COD_EMPL of 1234567 held
    // as a float shows as 1234567 and not with separators and decimals.
    if (decimal || whole)
        return !field->DisplayFormat().isEmpty() ? field->DisplayFormat() : QStringLiteral("0");
    if (!IsDateTimeType(type)) return QString();

    QString format = field->DisplayFormat();
    if (format.isEmpty()) {
        if (type == TFieldType::ftDate) {
            format = FormatSettings.ShortDateFormat;
        } else if (type == TFieldType::ftTime) {
            format = FormatSettings.LongTimeFormat;
        } else {
            // The current record decides whether the column shows the time.
            const bool hasTime = !field->IsNull() && field->AsDateTime().time().msecsSinceStartOfDay() != 0;
            // A null or a midnight value in that record gives the date alone.
            format = hasTime
                         ? FormatSettings.ShortDateFormat + QLatin1Char(' ') + FormatSettings.LongTimeFormat
                         : FormatSettings.ShortDateFormat;
        }
    }
    return ExcelDateTimeFormat(format);
}

// Translates token by token and adds the AM/PM marker last. With "/" and ":" as separators,
// "dd/mm/yyyy hh:nn am/pm" first becomes "dd/mm/yyyy hh:mm " and, trimmed, ends as "dd/mm/yyyy
// hh:mm AM/PM".
QString TscExcelExport::ExcelDateTimeFormat(const QString& format) {
    bool ampm = false;
    QString code = TranslateDateTime(format, ampm, 0);
    if (ampm) code = code.trimmed() + QStringLiteral(" AM/PM");
    return code;
}

// The type of the returned variant tells writeBlock which kind of cell to write, so dates must
// stay date-times and text must be a string.
QVariant TscExcelExport::CellValue(const TField* field) const {
    if (field->IsNull()) return Null();
    const TFieldType type = field->DataType();
    if (IsDateTimeType(type)) return field->AsDateTime();
    // Cut first and trimmed afterwards, so blanks left at the cut disappear as well.
    if (IsMemoType(type)) return field->AsString().left(kMemoChars).trimmed();
    if (IsStringType(type)) return field->AsString().trimmed();
    return field->AsVariant();
}

void TscExcelExport::FillRows(TXlsxWorkbook& workbook, const QList<TField*>& fields,
                              const QStringList& formats) {
    const int columns = int(fields.size());
    QVariantList block;
    block.reserve(kBlockRows * columns);
    int blockFirstRow = 1; // 0-based: the row under the titles
    int record = 0;

    const auto writeBlock = [&] {
        // The last block may be short: 45 records go out as 20, 20 and 5 rows.
        const int rows = int(block.size()) / columns;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QVariant& value = block[r * columns + c];
                const int row = blockFirstRow + r;
                switch (value.typeId()) {
                case QMetaType::Nullptr:
                case QMetaType::QByteArray: // pictures have no cell form
                    workbook.WriteBlank(row, c, formats[c]);
                    break;
                case QMetaType::QDateTime:
                    workbook.WriteDateTime(row, c, value.toDateTime(), formats[c]);
                    break;
                case QMetaType::Bool:
                    workbook.WriteBoolean(row, c, value.toBool(), formats[c]);
                    break;
                // Text needs its own case: a QString also reports that it converts to double, and
                // "00123" would be written as 123.
                case QMetaType::QString:
                    workbook.WriteString(row, c, value.toString(), formats[c]);
                    break;
                default:
                    if (value.canConvert<double>())
                        workbook.WriteNumber(row, c, value.toDouble(), formats[c]);
                    else
                        workbook.WriteString(row, c, value.toString(), formats[c]);
                }
            }
        }
        // The next block starts below this one, which gives first rows 1, 21, 41 and so on.
        blockFirstRow += rows;
        block.clear();
        Application->ProcessMessages();
    };

    const TDataSet::TSilenced quiet(FDataSet);
    FDataSet->First();
    while (!FDataSet->Eof()) {
        ++record;
        // The titles take one sheet row, so a limit of 65536 admits 65535 records.
        if (record + 1 > FRecExcelRestrictions.MaxNumRows)
            throw Exception(
                QStringLiteral("Se ha sobrepasado la cantidad de registros permitidos para la versión "
                               "de Excel."));
        for (TField* field : fields)
            block.append(CellValue(field));
        // The block grows by whole records, so its size meets this value exactly.
        if (block.size() == kBlockRows * columns) {
            writeBlock();
            if (record % kTrimEvery == 0) TrimWorkingSet();
        }
        FDataSet->Next();
    }
    // Writes the records left over when the total is not a multiple of kBlockRows.
    if (!block.isEmpty()) writeBlock();
    TrimWorkingSet();
}
