#pragma once
// The second-level data band: its rows are printed under each master row, from the detail dataset as the
// master's current row leaves it (the datasets are linked by their owners). Linked by key fields
// instead, the detail dataset holds the rows of every master row and the band prints those whose
// DetailFields equal the master's MasterFields, found through an index built once per preparation.

#include "platform/report/TfrxDataBand.h"

#include <QStringList>

class TfrxDetailData : public TfrxDataBand {
    Q_OBJECT
    Q_PROPERTY(QString DetailFields READ DetailFields WRITE SetDetailFields)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)

public:
    explicit TfrxDetailData(TComponent* AOwner = nullptr) : TfrxDataBand(AOwner) {}

    /// Fields of the detail dataset that link it, separated by ';' ("COD_EMPR;RMT_UBIF"); blank
    /// when the owners link the datasets.
    const QString& DetailFields() const { return FDetailFields; }
    void SetDetailFields(const QString& value) { FDetailFields = value; }
    /// The master dataset's fields they equal, in the same order; blank for the same names.
    const QString& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& value) { FMasterFields = value; }
    /// Both lists split, the master's filled in with the detail's names when blank.
    QStringList DetailFieldList() const { return Split(FDetailFields); }
    QStringList MasterFieldList() const {
        return FMasterFields.trimmed().isEmpty() ? DetailFieldList() : Split(FMasterFields);
    }

private:
    static QStringList Split(const QString& fields) {
        QStringList names;
        for (const QString& name : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!name.trimmed().isEmpty()) names.append(name.trimmed());
        return names;
    }

    QString FDetailFields;
    QString FMasterFields;
};
