#pragma once
// TscExcelExport: copies the chosen fields of a dataset, every record, into a new Excel workbook.
// The .xlsx file is written directly (no Excel program is driven), with Excel's number formats
// per column, and shown afterwards with the desktop's default application.

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TComponent.h"

#include <QVariant>

class TDataSet;
class TField;
class TStrings;
class TStringList;
class TXlsxWorkbook;

TESMAR_DECLARE_EXCEPTION(EMaxColumnsReached, Exception)

/// The sheet limits of an Excel version.
struct RecRestriccionesExcel {
    int MaxNumRows = 0;
    int MaxNumCols = 0;
};

class TscExcelExport : public TComponent {
    Q_OBJECT
    Q_PROPERTY(bool ExcelVisible READ ExcelVisible WRITE SetExcelVisible)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString WorkSheetTitle READ WorkSheetTitle WRITE SetWorkSheetTitle)
    Q_PROPERTY(bool ShowExcelAfterExport READ ShowExcelAfterExport WRITE SetShowExcelAfterExport)

public:
    explicit TscExcelExport(TComponent* AOwner = nullptr);
    ~TscExcelExport() override;

    TDataSet* Dataset() const { return FDataSet; }
    void SetDataset(TDataSet* value);
    /// Names of the fields to export, in column order.
    TStrings* Campos() const;
    void SetCampos(const TStrings& value);
    /// Kept for callers that set it; the workbook is only shown once it is complete.
    bool ExcelVisible() const { return FMostrarExcel; }
    void SetExcelVisible(bool value) { FMostrarExcel = value; }
    /// Where the workbook is saved; blank asks for a file.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    const QString& WorkSheetTitle() const { return FWorkSheetTitle; }
    void SetWorkSheetTitle(const QString& value) { FWorkSheetTitle = value; }
    bool ShowExcelAfterExport() const { return FShowExcelAfterExport; }
    void SetShowExcelAfterExport(bool value) { FShowExcelAfterExport = value; }

    /// True when the workbook was written (false when the user cancelled the file dialog).
    bool ExportDataSet();
    /// Why the written workbook could not be shown; empty when it was, or was not to be.
    const QString& ErrorApertura() const { return FStErrorApertura; }

    /// The version found by the last export (99: none installed) and its limits.
    int ExcelVersion() const { return FIntExcelVersion; }
    const RecRestriccionesExcel& ExcelRestrictions() const { return FRecExcelRestrictions; }
    static RecRestriccionesExcel RestriccionesDeVersion(int version);

    /// The Excel code of a date/time format written the host platform's way ("dd/mm/yyyy hh:nn").
    static QString ExcelDateTimeFormat(const QString& format);
    /// The number format of the column of `field` (empty: Excel's default).
    static QString ColumnFormat(const TField* field);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void CheckCanExport() const;
    void DetectarVersionExcel();
    bool AskFileName();
    void FillWorkbook(TXlsxWorkbook& workbook);
    void FillRows(TXlsxWorkbook& workbook, const QList<TField*>& fields, const QStringList& formats);
    QVariant CellValue(const TField* field) const;

    TStringList* FCampos;
    TDataSet* FDataSet = nullptr;
    bool FMostrarExcel = false;
    int FIntExcelVersion = 99;
    RecRestriccionesExcel FRecExcelRestrictions;
    QString FFileName;
    QString FStErrorApertura;
    QString FWorkSheetTitle;
    bool FShowExcelAfterExport = true;
};
