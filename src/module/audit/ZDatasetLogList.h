#pragma once
// The change logs of several datasets, all writing under one user code. The list does not own
// its logs: each belongs to the owner given at creation and is freed with it.

#include "module/audit/ZDatasetLog.h"

#include <QList>
#include <QPointer>

class TZDatasetLogList {
public:
    TZDatasetLogList(TComponent* AOwner, const QString& AUsua);

    /// The log of the dataset, enabled and with the list's user code; a new one (owned by the
    /// list's owner, or by the application when there is none) when the dataset has none yet.
    /// Returns its position.
    int Add(TDataSet* const Dataset);
    /// Position of the first log watching the dataset; -1 when there is none.
    int IndexOf(TDataSet* const Dataset) const;
    bool Contains(TDataSet* const Dataset) const { return IndexOf(Dataset) >= 0; }
    /// Takes the log out of the list (it stays attached) and returns its former position; -1
    /// when absent.
    int Remove(TDataSet* const Dataset);
    /// The user code of every listed log; later Adds still give the code of the list's creation.
    void SetUsua(const QString& pStCodUsua);

    int Count() const { return int(FItems.size()); }
    /// The log at that position; nullptr when its owner has freed it.
    TZDatasetLog* Items(int index) const { return FItems.at(index); }
    TZDatasetLog* operator[](int index) const { return Items(index); }

private:
    TComponent* FOwner;
    QString FCodUsua;
    QList<QPointer<TZDatasetLog>> FItems;
};
