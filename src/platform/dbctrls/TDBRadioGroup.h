#pragma once
// A radio group over one field: the button whose value equals the field's text is checked; the
// value of button i is Values[i], or its caption Items[i] when Values has no entry i. A user's
// choice puts the dataset into edit mode (or is undone) and is written on leaving or posting.

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TRadioGroup.h"

class TDBRadioGroup : public TRadioGroup {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString Value READ Value WRITE SetValue)

public:
    explicit TDBRadioGroup(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value) { FDataLink.SetDataSource(value); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& value) { FDataLink.SetFieldName(value); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value) { FDataLink.SetReadOnly(value); }
    TField* Field() const { return FDataLink.Field(); }
    /// The stored values of the buttons (Items' captions where missing).
    TStringList* Values() { return &FValues; }
    /// The value of the checked button; setting it checks the button of that value (none when
    /// no button has it).
    QString Value() const { return FValue; }
    void SetValue(const QString& value);

    void Click() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString ButtonValue(int index) const;
    void DataChange();
    void UpdateData();

    TFieldDataLink FDataLink;
    TStringList FValues;
    QString FValue;
    bool FShowing = false;
};
