/*
 * Writes the records of a dataset into one table of a new SQLite database chosen in a save dialog.
 * ExportarDataSet drives the work: it creates the table from ColumnDefinition, reads the finished
 * table's columns back, and then binds each record to one prepared INSERT inside a single
 * transaction. The type names that ColumnDefinition writes steer the later conversion of values,
 * so the two must change together. The dataset has to be set beforehand, or the export throws.
 */
#include "module/outputs/UZAccessExport.h"

#include "module/dialogs/UGnEspera.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/office/TDatabaseFile.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TSaveDialog.h"

namespace {

// Midnight of 30 December 1899 is day zero of the TDateTime count, so a date stored as the number
// 0 reads back as this value.
const QDateTime& ZeroDate() {
    static const QDateTime kZero(QDate(1899, 12, 30), QTime(0, 0));
    return kZero;
}

} // namespace

// The dialog gets this component as its owner, which is why the destructor deletes only FCampos.
TZAccessExport::TZAccessExport(TComponent* AOwner)
    : TComponent(AOwner), FSaveDialog(new TSaveDialog(this)), FCampos(new TStringList) {
    FSaveDialog->SetName(QStringLiteral("FSaveDialog"));
    // No maintained library writes Access files here: the file is an SQLite database, and its
    // name and filter say so.
    FSaveDialog->SetFilter(QStringLiteral("Base de Datos SQLite (*.db)|*.db"));
    FSaveDialog->SetDefaultExt(QStringLiteral("db"));
}

TZAccessExport::~TZAccessExport() {
    delete FCampos;
}

// The free notification registered here lets Notification run when the dataset is destroyed first;
// the old dataset's is withdrawn so that it no longer reports to this component.
void TZAccessExport::SetDataset(TDataSet* value) {
    if (FDataSet == value) return;
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
    FDataSet = value;
    if (FDataSet) FDataSet->FreeNotification(this);
}

TStrings* TZAccessExport::Campos() const {
    return FCampos;
}

void TZAccessExport::SetCampos(const TStrings& value) {
    FCampos->Assign(value);
}

void TZAccessExport::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Clearing the pointer turns a later export into the "no ha sido asignada" exception instead
    // of a read through a dangling pointer.
    if (operation == TOperation::opRemove && component == FDataSet) FDataSet = nullptr;
}

QString TZAccessExport::ColumnDefinition(const TField* field) {
    const QString name = TDatabaseFile::QuoteName(field->FieldName());
    // ExportarDataSet compares the declared types with the literal names DATETIME and DOUBLE, so
    // renaming either here would switch off its conversion there.
    switch (field->DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
        return name + QStringLiteral(" VARCHAR (") + QString::number(field->Size()) + QLatin1Char(')');
    case TFieldType::ftSmallint:
        return name + QStringLiteral(" SMALLINT");
    case TFieldType::ftInteger:
        return name + QStringLiteral(" INTEGER");
    case TFieldType::ftFloat:
        return name + QStringLiteral(" DOUBLE");
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return name + QStringLiteral(" DATETIME");
    case TFieldType::ftBlob:
        return name + QStringLiteral(" LONGBINARY");
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
        return name + QStringLiteral(" MEMO");
    default:
        // An empty definition makes ExportarDataSet leave the column out of the table, and with it
        // out of the INSERT.
        return QString();
    }
}

bool TZAccessExport::ExportarDataSet() {
    if (!FDataSet) throw Exception(QStringLiteral("Propiedad Dataset no ha sido asignada."));
    if (!FSaveDialog->Execute()) return false;
    const QString fileName = FSaveDialog->FileName();

    TScopedForm<TFrmEspera> espera(new TFrmEspera(nullptr));
    espera->Label1->SetCaption(QStringLiteral("Exportando MS Access, espere por favor."));
    espera->Show();
    Application->ProcessMessages();

    TDatabaseFile database(fileName);
    // Afterwards the dataset stands on its first record.
    TOnExit top([this] {
        try {
            FDataSet->First();
        } catch (const Exception&) {
            // Going back to the top is a courtesy; the export's own outcome is what the caller sees.
        }
    });
    // Declared after top, so it is destroyed first: the return to the first record happens once
    // the silencing has ended.
    const TDataSet::TSilenced quiet(FDataSet, true);
    const QString table = TDatabaseFile::QuoteName(FDataSet->Name());
    try {

        QStringList definitions;
        for (int i = 0; i < FCampos->Count(); ++i) {
            TField* field = FDataSet->FindField(FCampos->Strings(i));
            // Names the dataset does not know and fields that are not plain data, such as
            // calculated or lookup ones, are skipped without an error.
            if (!field || field->FieldKind() != fkData) continue;
            const QString definition = ColumnDefinition(field);
            if (!definition.isEmpty()) definitions.append(definition);
        }
        database.Execute(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") +
                         definitions.join(QLatin1Char(',')) + QLatin1Char(')'));

        // The new table's own columns, by position, say which field goes where and how.
        TDatabaseFile::TStatement columns = database.Prepare(QStringLiteral(" SELECT * FROM ") + table);
        // The three lists run in parallel, one entry per table column, so c picks both the field
        // and its conversion.
        QList<TField*> fields;
        QStringList types;
        QStringList places;
        for (int c = 0; c < columns.ColumnCount(); ++c) {
            fields.append(FDataSet->FieldByName(columns.ColumnName(c)));
            types.append(columns.ColumnDeclType(c).toUpper());
            places.append(QStringLiteral("?"));
        }
        TDatabaseFile::TStatement insert =
            database.Prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" VALUES (") +
                             places.join(QLatin1Char(',')) + QLatin1Char(')'));

        // Without an open transaction SQLite commits after every INSERT, which is far slower for
        // many records.
        database.Execute(QStringLiteral("BEGIN"));
        int record = 0;
        FDataSet->First();
        while (!FDataSet->Eof()) {
            for (int c = 0; c < fields.size(); ++c) {
                const TField* field = fields[c];
                QVariant value;
                if (types[c] == QLatin1String("DATETIME")) {
                    // An empty date, or the zero date some programs store for it, stays empty.
                    value =
                        !field->IsNull() && field->AsDateTime() > ZeroDate()
                            ? QVariant(field->AsDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                            : Null();
                } else if (types[c] == QLatin1String("DOUBLE")) {
                    // A null number is stored as 0, unlike a null date, which stays null.
                    value = field->IsNull() ? 0.0 : field->AsFloat();
                } else {
                    value = field->AsVariant();
                }
                insert.Bind(c + 1, value);
            }
            insert.Execute();
            if (++record % 1000 == 0) Application->ProcessMessages();
            FDataSet->Next();
        }
        database.Execute(QStringLiteral("COMMIT"));
    } catch (const EAbort&) {
        // Passed on unchanged, so that a caller can still recognise a silent abort by its class.
        throw;
    } catch (const Exception& e) {
        // Only the message survives: a derived exception class reaches the caller as a plain
        // Exception.
        throw Exception(e.Message());
    }
    return true;
}
