#pragma once
// Makes a dataset visible to reports under a user name ("QryDatos"): report expressions read its
// fields as [UserName."FIELD"] and data bands walk its rows. Every live report dataset is known
// process-wide by its user name, so that a definition loaded from a stream finds its datasets.

#include "platform/rtl/TComponent.h"

class TDataSet;

class TfrxDBDataset : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)

public:
    explicit TfrxDBDataset(TComponent* AOwner = nullptr);
    ~TfrxDBDataset() override;

    /// The name reports use; the component name when blank.
    QString UserName() const { return FUserName.isEmpty() ? Name() : FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* value);

    /// Names of the fields a report may use: the dataset's fields, else its field definitions.
    virtual QStringList GetFieldList();

    /// The live report dataset of that user name (case-insensitive), the latest created first.
    static TfrxDBDataset* Find(const QString& userName);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    QString FUserName;
    TDataSet* FDataSet = nullptr;
};
