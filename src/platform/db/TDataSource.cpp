#include "platform/db/TDataSource.h"

#include "platform/db/TDataLink.h"
#include "platform/db/TDataSet.h"

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    // A source being freed tells no one about it: the handlers' owners may be gone already.
    OnDataChange = nullptr;
    OnStateChange = nullptr;
    OnUpdateData = nullptr;
    // Links still hear deUpdateState if this changes the state; only the handlers are silent.
    SetDataSet(nullptr);
    const auto links = FDataLinks;
    for (TDataLink* l : links)
        l->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* value) {
    if (value == FDataSet) return;
    if (FDataSet) FDataSet->RemoveDataSource(this);
    FDataSet = value;
    if (value) value->AddDataSource(this);
    UpdateState();
}

void TDataSource::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    UpdateState();
}

void TDataSource::Edit() {
    if (FAutoEdit && FDataSet && FState == dsBrowse) FDataSet->Edit();
}

void TDataSource::AddDataLink(TDataLink* link) {
    if (!FDataLinks.contains(link)) FDataLinks.append(link);
}

void TDataSource::RemoveDataLink(TDataLink* link) {
    FDataLinks.removeAll(link);
}

void TDataSource::NotifyDataLinks(TDataEvent event, intptr_t info) {
    if (FDataLinks.isEmpty()) return;
    const auto links = FDataLinks;
    for (TDataLink* l : links)
        if (FDataLinks.contains(l)) l->DataEvent(event, info);
}

void TDataSource::UpdateState() {
    // Disabling a source whose dataset is in dsEdit gives dsInactive, so its links see a closed
    // dataset.
    const TDataSetState value = FEnabled && FDataSet ? FDataSet->State() : dsInactive;
    if (value == FState) return;
    const TDataSetState prior = FState;
    FState = value;
    NotifyDataLinks(deUpdateState, 0);
    if (IsDestroying()) return;
    if (OnStateChange) OnStateChange(this);
    // Leaving dsInactive makes a whole record visible, hence the null field.
    if (prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent event, intptr_t info) {
    // Handled before the inactive test, since this event is what can bring FState out of
    // dsInactive.
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive) return;
    NotifyDataLinks(event, info);
    switch (event) {
    case deFieldChange:
        if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(info));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange) OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}
