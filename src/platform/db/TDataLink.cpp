/*
 * Keeps a link's Active and Editing flags in step with its data source and turns the source's
 * events into calls of the virtual notifications. UpdateState derives both flags, and SetActive
 * and SetEditing notify only when a flag flips. DataEvent takes a state change at any time but
 * drops the other events while the link is inactive.
 */
#include "platform/db/TDataLink.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/OnExit.h"

TDataLink::~TDataLink() {
    // The overrides of descendants are already gone here, so an ActiveChanged or EditingChanged
    // caused by this detaching reaches the empty base versions.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* value) {
    if (value == FDataSource) return;
    if (FDataSource) FDataSource->RemoveDataLink(this);
    FDataSource = value;
    if (value) value->AddDataLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value) {
    if (FReadOnly == value) return;
    FReadOnly = value;
    UpdateState();
}

void TDataLink::UpdateState() {
    SetActive(FDataSource && FDataSource->State() != dsInactive);
    SetEditing(FDataSource &&
               (FDataSource->State() == dsEdit || FDataSource->State() == dsInsert ||
                FDataSource->State() == dsSetKey) &&
               !FReadOnly);
}

void TDataLink::SetActive(bool value) {
    if (FActive == value) return;
    FActive = value;
    ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
    if (FEditing == value) return;
    FEditing = value;
    EditingChanged();
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    // Editing has changed by now if the source went into edit mode, since that state change
    // arrives through DataEvent.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    FUpdating = true;
    // Resets the flag even when UpdateData throws; while it is set, DataEvent ignores the field
    // changes that the control's own write causes.
    TOnExit updated([this] { FUpdating = false; });
    UpdateData();
}

void TDataLink::DataEvent(TDataEvent event, intptr_t info) {
    if (event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) return;
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(int(info));
        break;
    case deLayoutChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField*>(info));
        break;
    default:
        break;
    }
}
