#pragma once
// An application server held in memory, for the dataset tests: tables behind provider names, each
// keyed by its key columns (InKey; every column when none). Updates are checked as a resolver
// would: a modified or deleted row is found by its old key, a modification also needs the old
// values of the changed columns to match, and an insert must not repeat a key; each failure is a
// record error with the row's current values. An apply over the error limit changes nothing.

#include "platform/remote/ProviderTypes.h"

#include <QMap>
#include <functional>

class TMemoryAppServer : public IAppServer {
public:
    struct Table {
        QList<TFieldDesc> Fields;
        QList<QVariantList> Rows;
    };

    /// Adds or replaces the table served by `providerName`.
    void AddTable(const QString& providerName, const QList<TFieldDesc>& fields,
                  const QList<QVariantList>& rows = {});
    /// Raises EDatabaseError for an unknown provider.
    Table& TableOf(const QString& providerName);

    /// Every row of the provider's table; a parameter named as a column (or as one after a
    /// prefix such as "P_" or "PSM_") keeps only the rows holding its value there.
    TDataPacketData AS_GetRecords(const QString& providerName, const QString& commandText,
                                  const QList<TParamValue>& params) override;
    QList<TRecordError> AS_ApplyUpdates(const QString& providerName, const QString& commandText,
                                        const TDeltaPacket& delta, int maxErrors, int& errorCount) override;
    /// Calls OnCall; Unassigned when it is not set.
    QVariant Call(const QString& method, QVariantList& args) override;

    std::function<QVariant(const QString& method, QVariantList& args)> OnCall;
    int GetRecordsCount = 0;
    int ApplyCount = 0;
    /// The last delta received.
    TDeltaPacket LastDelta;

private:
    QMap<QString, Table> FTables;
};
