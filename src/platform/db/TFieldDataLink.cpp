/*
 * Ties a control to one named field. Activation, layout and name changes all lead to UpdateField,
 * which looks the field up again, and SetField then refreshes the editing state and the shown
 * value. Modified marks a pending edit, which UpdateData delivers once through OnUpdateData.
 */
#include "platform/db/TFieldDataLink.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

void TFieldDataLink::SetFieldName(const QString& value) {
    if (FFieldName == value) return;
    FFieldName = value;
    UpdateField();
}

void TFieldDataLink::UpdateField() {
    if (Active() && !FFieldName.isEmpty())
        SetField(DataSet()->FieldByName(FFieldName));
    else
        SetField(nullptr);
}

void TFieldDataLink::SetField(TField* value) {
    if (FField == value) return;
    // Assigned before the notifications, so handlers that call Field() already get the new one.
    FField = value;
    EditingChanged();
    RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && (!FField || FField->CanModify());
}

bool TFieldDataLink::Edit() {
    if (CanModify()) TDataLink::Edit();
    return Editing();
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
    const bool editing = TDataLink::Editing() && CanModify();
    if (editing == FFieldEditing) return;
    FFieldEditing = editing;
    FModified = false;
    if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* field) {
    // A null field means that the whole record changed.
    if (field && field != FField) return;
    if (OnDataChange) OnDataChange(this);
    // Cleared after the handler, so a control that calls Modified while loading the value leaves
    // no false edit behind.
    FModified = false;
}

void TFieldDataLink::UpdateData() {
    if (!FModified) return;
    if (FField && OnUpdateData) OnUpdateData(this);
    FModified = false;
}
