#pragma once
// TZAccessExport: copies the chosen data fields of a dataset, every record, into one table of a
// new database file (an SQLite file, whichever extension the user chose).

#include "platform/rtl/TComponent.h"

#include <QStringList>

class TDataSet;
class TField;
class TSaveDialog;
class TStrings;
class TStringList;

class TZAccessExport : public TComponent {
    Q_OBJECT

public:
    explicit TZAccessExport(TComponent* AOwner = nullptr);
    ~TZAccessExport() override;

    TDataSet* Dataset() const { return FDataSet; }
    void SetDataset(TDataSet* value);
    TStrings* Campos() const;
    void SetCampos(const TStrings& value);
    TSaveDialog* SaveDialog() const { return FSaveDialog; }

    /// True when the database file was written (false when the user cancelled the file dialog).
    bool ExportarDataSet();

    /// The column definition of a field ("NOM_CAMP VARCHAR (20)"); empty for a type the
    /// database file does not take.
    static QString ColumnDefinition(const TField* field);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TSaveDialog* FSaveDialog;
    TDataSet* FDataSet = nullptr;
    TStringList* FCampos;
};
