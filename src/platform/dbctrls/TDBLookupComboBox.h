#pragma once
// A drop-down list of the rows of ListSource: it shows ListField and stores KeyField of the
// chosen row into DataField of DataSource. The field's value selects the row with that key.

#include "platform/db/TDataLink.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/ui/TComboBox.h"

#include <memory>

class TDBLookupComboBox : public TComboBox {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(TDataSource* ListSource READ ListSource WRITE SetListSource)
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ListField READ ListField WRITE SetListField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QVariant KeyValue READ KeyValue WRITE SetKeyValue)

public:
    explicit TDBLookupComboBox(TComponent* AOwner = nullptr);
    ~TDBLookupComboBox() override;

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value) { FDataLink.SetDataSource(value); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& value) { FDataLink.SetFieldName(value); }
    TDataSource* ListSource() const;
    void SetListSource(TDataSource* value);
    QString KeyField() const { return FKeyField; }
    void SetKeyField(const QString& value);
    /// The field shown; with several ("A;B") the first is shown.
    QString ListField() const { return FListField; }
    void SetListField(const QString& value);
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    TField* Field() const { return FDataLink.Field(); }

    /// The key of the selected row (Null when none); setting it selects the row with that key.
    QVariant KeyValue() const { return FKeyValue; }
    void SetKeyValue(const QVariant& value);
    /// Re-reads the rows of the list dataset.
    void ListChanged();

    /// A user's choice: the key goes into the field (the dataset is put into edit mode first).
    void Click() override;

private:
    class TListSourceLink;
    void DataChange();
    void ShowKey();
    void Chosen(int index);

    TFieldDataLink FDataLink;
    std::unique_ptr<TListSourceLink> FListLink;
    QString FKeyField;
    QString FListField;
    QVariantList FKeys;
    QVariant FKeyValue;
};
