/*
 * Ties a report dataset to the TDataSet it exposes and to a process-wide list of live instances.
 * Construction adds to that list and destruction removes from it, so Find meets live objects only,
 * while free notifications clear FDataSet when the dataset goes first.
 */
#include "platform/report/TfrxDBDataset.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

namespace {
QList<TfrxDBDataset*>& LiveDataSets() {
    static QList<TfrxDBDataset*> list;
    return list;
}
} // namespace

TfrxDBDataset::TfrxDBDataset(TComponent* AOwner) : TComponent(AOwner) {
    LiveDataSets().append(this);
}

TfrxDBDataset::~TfrxDBDataset() {
    LiveDataSets().removeAll(this);
    // Without this the dataset would later notify a destroyed object; SetDataSet cancels the
    // notification for the same reason before it switches.
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
}

void TfrxDBDataset::SetDataSet(TDataSet* value) {
    if (FDataSet == value) return;
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
    FDataSet = value;
    if (FDataSet) FDataSet->FreeNotification(this);
}

QStringList TfrxDBDataset::GetFieldList() {
    if (!FDataSet) return {};
    QStringList names;
    for (const TField* field : FDataSet->Fields())
        names.append(field->FieldName());
    return names.isEmpty() ? FDataSet->FieldDefs().Names() : names;
}

TfrxDBDataset* TfrxDBDataset::Find(const QString& userName) {
    const auto& list = LiveDataSets();
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if ((*it)->UserName().compare(userName, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

void TfrxDBDataset::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDataSet) FDataSet = nullptr;
}
