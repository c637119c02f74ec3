/*
 * Maps a field's text to a checked button and back. DataChange hands the text to SetValue, which
 * looks for the button; Click puts the chosen button's value into FValue, and UpdateData writes
 * that to the field. FShowing marks selections made by the code, so that Click treats only a
 * user's choice as an edit.
 */
#include "platform/dbctrls/TDBRadioGroup.h"

#include "platform/db/TField.h"

#include <QEvent>
#include <QGroupBox>

TDBRadioGroup::TDBRadioGroup(TComponent* AOwner) : TRadioGroup(AOwner) {
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TFieldDataLink*) { DataChange(); };
    FDataLink.OnUpdateData = [this](TFieldDataLink*) { UpdateData(); };
    // New values can make a different button match, so the kept value is looked up again.
    FValues.OnChange = [this](TStringList*) { SetValue(FValue); };
}

QString TDBRadioGroup::ButtonValue(int index) const {
    if (index < FValues.Count() && !FValues.Strings(index).isEmpty()) return FValues.Strings(index);
    return const_cast<TDBRadioGroup*>(this)->Items()->Strings(index);
}

void TDBRadioGroup::SetValue(const QString& value) {
    // Kept even when no button matches, and in the field's own spelling: "y" checks the button "Y"
    // but stays "y".
    FValue = value;
    int index = -1;
    for (int i = 0; i < Items()->Count(); ++i)
        if (ButtonValue(i).compare(value, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    FShowing = true;
    SetItemIndex(index);
    FShowing = false;
}

void TDBRadioGroup::DataChange() {
    TField* field = FDataLink.Field();
    SetValue(field ? field->Text() : QString());
}

void TDBRadioGroup::Click() {
    if (!FShowing) {
        const int chosen = ItemIndex();
        if (!FDataLink.Edit()) {
            DataChange();
            return;
        }
        // Entering edit mode showed the field again; the user's choice stands.
        FShowing = true;
        SetItemIndex(chosen);
        FShowing = false;
        FValue = chosen >= 0 ? ButtonValue(chosen) : QString();
        FDataLink.Modified();
    }
    TRadioGroup::Click();
}

void TDBRadioGroup::UpdateData() {
    FDataLink.Field()->SetText(FValue);
}

bool TDBRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) SafeCall([this] { FDataLink.UpdateRecord(); });
    return TRadioGroup::eventFilter(watched, event);
}
