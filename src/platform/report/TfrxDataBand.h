#pragma once
// A band printed once per row of its report dataset.

#include "platform/report/TfrxBand.h"

class TfrxDBDataset;

class TfrxDataBand : public TfrxBand {
    Q_OBJECT
    Q_PROPERTY(QString DataSetName READ DataSetName WRITE SetDataSetName)

public:
    explicit TfrxDataBand(TComponent* AOwner = nullptr) : TfrxBand(AOwner) {}

    const QString& DataSetName() const { return FDataSetName; }
    void SetDataSetName(const QString& value) { FDataSetName = value; }
    void SetDataSet(TfrxDBDataset* dataSet);
    /// The report dataset of that user name the report knows, or null.
    TfrxDBDataset* DataSet() const;

private:
    QString FDataSetName;
};
