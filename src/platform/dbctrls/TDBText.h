/*
 * Ties a label to a field in one direction: the link calls DataChange, which sets the caption, and
 * nothing is written back.
 */
#pragma once
// A label that shows the DisplayText of one field.

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/ui/TLabel.h"

class TDBText : public TLabel {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)

public:
    explicit TDBText(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value) { FDataLink.SetDataSource(value); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& value) { FDataLink.SetFieldName(value); }
    // Null while the link has no field, in which case the caption is empty.
    TField* Field() const { return FDataLink.Field(); }

private:
    void DataChange();

    TFieldDataLink FDataLink;
};
