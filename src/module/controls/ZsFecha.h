#pragma once
// TZsFecha: a flat 28 x 28 button that lets the user pick a date in the calendar window and
// writes it to a field (DatField of DataSource). Fecha keeps the last date chosen, or "Unknown"
// after a cancel; the form's OnClick handler reads it.

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/ui/TSpeedButton.h"

class TZsFecha : public TSpeedButton {
    Q_OBJECT
    Q_PROPERTY(QString Fecha READ Fecha WRITE SetFecha)
    Q_PROPERTY(QString DatField READ DatField WRITE SetDatField)
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)

public:
    explicit TZsFecha(TComponent* AOwner = nullptr);

    QString Fecha() const { return FFecha; }
    void SetFecha(const QString& value) { FFecha = value; }
    /// The bound field's name (so spelled, not DataField).
    QString DatField() const { return FDataLink.FieldName(); }
    void SetDatField(const QString& value) { FDataLink.SetFieldName(value); }
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value);

    /// Opens the calendar on the field's date (or Fecha), stores the answer in Fecha and, when it
    /// is a date, in the field; then the button's own click (OnClick).
    void Click() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QString FFecha;
    TFieldDataLink FDataLink;
};
