/*
 * Declares a memo whose text follows one field. Most accessors pass straight to FDataLink, which
 * holds the source, the field name and the read-only flag.
 */
#pragma once
// A multi-line edit of one text or memo field; edits and writes back as TDBEdit does (Enter
// makes a new line here).

#include "platform/db/TDataSource.h"
#include "platform/db/TFieldDataLink.h"
#include "platform/ui/TMemo.h"

class TDBMemo : public TMemo {
    Q_OBJECT
    Q_PROPERTY(TDataSource* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
    explicit TDBMemo(TComponent* AOwner = nullptr);

    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource* value) { FDataLink.SetDataSource(value); }
    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& value) { FDataLink.SetFieldName(value); }
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    // Not a plain forward like its neighbours: the editor's own read-only state has to be
    // recomputed as well.
    void SetReadOnly(bool value);
    TField* Field() const { return FDataLink.Field(); }
    TFieldDataLink* DataLink() { return &FDataLink; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();

    TFieldDataLink FDataLink;
    // True only while DataChange sets the text, so that the textChanged handler can tell it from
    // typing.
    bool FShowing = false;
};
