#pragma once
// TDBCmbCodigoBox: a data-aware combo box that shows a text and stores the code of that text in
// its field. The field's Text selects the entry whose code (Codigos, same index as Items) equals
// it, ignoring case; the code of the selected entry is written back. Typed text is never shown
// from nor written to the field.

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TComboBox.h"

#include <QLineEdit>
#include <QPointer>

class TField;

class TDBCmbCodigoBox : public TComboBox {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QStringList Items READ ItemList WRITE SetItemList)
    Q_PROPERTY(QStringList Codigos READ CodigosList WRITE SetCodigosList)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)

public:
    explicit TDBCmbCodigoBox(TComponent* AOwner = nullptr);
    /// Frees the data link, then the codes.
    ~TDBCmbCodigoBox() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value) { FDataLink->SetDataSource(value); }
    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& value) { FDataLink->SetFieldName(value); }
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool value);
    /// The data link's field.
    TField* Field() const { return FDataLink->Field(); }
    /// What the control answers when asked for its data link.
    TFieldDataLink* DataLink() const { return FDataLink; }

    TStrings* Codigos() const { return FCodigos; }
    /// Copies the strings of `value`; the field is shown again.
    void SetCodigos(const TStrings* value);
    QStringList CodigosList() const;
    void SetCodigosList(const QStringList& value);
    /// Assigns the entries and shows the field again (changing Items() one by one does not).
    void SetItemList(const QStringList& items);

    /// csSimple is refused ("Valor no asignado") while a replicating container fixes the data source.
    void SetStyle(int value);
    bool DataSourceFixed() const { return FDataSourceFixed; }
    void SetDataSourceFixed(bool value) { FDataSourceFixed = value; }

    /// A user's choice: puts the dataset into edit mode (or is swallowed), fires the event and
    /// marks the link modified.
    void Click() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();
    /// The code of the selected entry; empty without a selection.
    QString CurrentCode() const;
    /// Sets the selection from code without touching the typed text.
    void SelectIndex(int index);
    bool HandleKeyPress(QKeyEvent* event);
    void ListShown(bool shown);

    TFieldDataLink* FDataLink;
    TStringList* FCodigos;
    QPointer<QLineEdit> FWatchedEdit;
    bool FDataSourceFixed = false;
    bool FInClick = false;
};
