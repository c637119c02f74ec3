#pragma once
// A check box over one field: checked when the field is true (a Boolean field) or its text is one
// of ValueChecked ("True" by default; several values separated by ';'). A user's toggle puts the
// dataset into edit mode (or is undone when it cannot be) and writes the first ValueChecked or
// ValueUnchecked value (Boolean fields: true / false) on leaving the box or posting.

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/ui/TCheckBox.h"

class TDBCheckBox : public TCheckBox {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString ValueChecked READ ValueChecked WRITE SetValueChecked)
    Q_PROPERTY(QString ValueUnchecked READ ValueUnchecked WRITE SetValueUnchecked)

public:
    explicit TDBCheckBox(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value) { FDataLink.SetDataSource(value); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& value) { FDataLink.SetFieldName(value); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    QString ValueChecked() const { return FValueCheck; }
    void SetValueChecked(const QString& value);
    QString ValueUnchecked() const { return FValueUncheck; }
    void SetValueUnchecked(const QString& value);
    TField* Field() const { return FDataLink.Field(); }

    void Click() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DataChange();
    void UpdateData();
    int FieldState() const;

    TFieldDataLink FDataLink;
    QString FValueCheck = QStringLiteral("True");
    QString FValueUncheck = QStringLiteral("False");
    bool FShowing = false;
};
