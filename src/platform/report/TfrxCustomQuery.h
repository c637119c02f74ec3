#pragma once
// A report dataset that runs its own SQL: the text and its parameters belong to the report's
// definition and are stored with it. How the SQL reaches a database is the descendant's business;
// descendants register their class so that a stored definition makes them again and the designer
// offers them.

#include "platform/remote/ProviderTypes.h"
#include "platform/report/TfrxDBDataset.h"

#include <QVariant>
#include <functional>

class TfrxReport;

/// A parameter of the SQL text; its value is the report expression, evaluated before the dataset
/// opens.
struct TfrxQueryParam {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    QString Expression;
    /// Taken when the expression is blank.
    QVariant Value;
};

class TfrxCustomQuery : public TfrxDBDataset {
    Q_OBJECT
    Q_PROPERTY(QStringList SQL READ SQLLines WRITE SetSQLLines)

public:
    explicit TfrxCustomQuery(TComponent* AOwner = nullptr) : TfrxDBDataset(AOwner) {}

    virtual QStringList SQLLines() const = 0;
    virtual void SetSQLLines(const QStringList& lines) = 0;
    QList<TfrxQueryParam>& Params() { return FParams; }
    const QList<TfrxQueryParam>& Params() const { return FParams; }
    /// Opens the query for a run of `report`, with its parameters bound; a detail band's query
    /// again for each row of its master.
    virtual void BeforeStartReport(TfrxReport* report) = 0;

private:
    QList<TfrxQueryParam> FParams;
};

/// A class of report datasets that a definition may hold whole.
struct TfrxDataSetClass {
    QString ClassName;
    /// What the designer offers it as.
    QString Caption;
    /// A new dataset of the class owned by `report`.
    std::function<TfrxCustomQuery*(TfrxReport& report)> Create;
};

/// Registers a class (again: replaces it).
void frxRegisterDataSetClass(const TfrxDataSetClass& dataSetClass);
const QList<TfrxDataSetClass>& frxDataSetClasses();
/// The registered class of that name, or null.
const TfrxDataSetClass* frxFindDataSetClass(const QString& className);
