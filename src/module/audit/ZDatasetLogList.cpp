/*
 * Hands out change logs by dataset: Add reuses the log that IndexOf finds, or creates and lists a
 * new one. Entries are weak pointers, so one whose log was freed stays in place as a null that the
 * loops skip.
 */
#include "module/audit/ZDatasetLogList.h"

#include "platform/ui/TApplication.h"

TZDatasetLogList::TZDatasetLogList(TComponent* AOwner, const QString& AUsua)
    : FOwner(AOwner), FCodUsua(AUsua) {}

int TZDatasetLogList::Add(TDataSet* const Dataset) {
    const int index = IndexOf(Dataset);
    if (index >= 0) {
        FItems[index]->SetUsuario(FCodUsua);
        FItems[index]->SetEnabled(true);
        return index;
    }
    TComponent* owner = FOwner ? FOwner : static_cast<TComponent*>(Application);
    auto* log = new TZDatasetLog(owner);
    log->SetUsuario(FCodUsua);
    log->SetEnabled(true);
    // The user code and enabled state are set first, so the log is already configured when it is
    // attached.
    log->SetDataSet(Dataset);
    FItems.append(log);
    return int(FItems.size()) - 1;
}

int TZDatasetLogList::IndexOf(TDataSet* const Dataset) const {
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems[i] && FItems[i]->DataSet() == Dataset) return i;
    return -1;
}

int TZDatasetLogList::Remove(TDataSet* const Dataset) {
    const int index = IndexOf(Dataset);
    if (index >= 0) FItems.removeAt(index);
    return index;
}

void TZDatasetLogList::SetUsua(const QString& pStCodUsua) {
    for (const QPointer<TZDatasetLog>& log : FItems)
        if (log) log->SetUsuario(pStCodUsua);
}
