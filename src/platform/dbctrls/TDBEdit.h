#pragma once
// A one-line edit of one field: shows the field's DisplayText (its Text while focused), puts the
// dataset into edit mode when the user types (AutoEdit of the data source), and writes the text
// back through UpdateRecord on leaving the control, on Enter and when the record is posted.

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/ui/TEdit.h"

class TField;

class TDBEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBEdit(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value) { FDataLink.SetDataSource(value); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& value) { FDataLink.SetFieldName(value); }
    /// The link's read-only flag: the field is shown, never edited.
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool value);
    TField* Field() const { return FDataLink.Field(); }
    TFieldDataLink* DataLink() { return &FDataLink; }
    /// A printable key puts the record in edit once the key handlers have let it through.
    bool KeyPress(QChar& Key) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();
    void SetFocused(bool value);
    /// Leaving the control: the edit goes into the field; on failure the focus stays.
    void ExitControl();

    TFieldDataLink FDataLink;
    bool FFocused = false;
    bool FShowing = false;
    bool FExiting = false; // leaving is being checked (and a refusal may be on screen)
};
