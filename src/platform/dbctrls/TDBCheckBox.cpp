/*
 * Keeps a check box and a dataset field in step through a field data link. Field changes arrive in
 * DataChange, which turns the field's value into a box state; a user's click asks the link for
 * edit mode and marks the link modified. The value reaches the field later, when the link calls
 * UpdateData. FShowing separates state changes made by this class from those made by the user.
 */
#include "platform/dbctrls/TDBCheckBox.h"

#include "platform/db/TField.h"

#include <QEvent>

namespace {

/// Whether `text` is one of the ';'-separated values, ignoring case.
bool ValueMatch(const QString& values, const QString& text) {
    for (const QString& v : values.split(QLatin1Char(';')))
        if (v.compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString FirstValue(const QString& values) {
    return values.section(QLatin1Char(';'), 0, 0);
}

} // namespace

TDBCheckBox::TDBCheckBox(TComponent* AOwner) : TCheckBox(AOwner) {
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TFieldDataLink*) { DataChange(); };
    FDataLink.OnUpdateData = [this](TFieldDataLink*) { UpdateData(); };
}

void TDBCheckBox::SetValueChecked(const QString& value) {
    FValueCheck = value;
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const QString& value) {
    FValueUncheck = value;
    DataChange();
}

int TDBCheckBox::FieldState() const {
    TField* field = FDataLink.Field();
    // Null, or text matching neither list, shows as grayed if the box allows that and as unchecked
    // otherwise.
    if (!field || field->IsNull()) return AllowGrayed() ? cbGrayed : cbUnchecked;
    if (field->DataType() == TFieldType::ftBoolean) return field->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = field->Text();
    if (ValueMatch(FValueCheck, text)) return cbChecked;
    if (ValueMatch(FValueUncheck, text)) return cbUnchecked;
    return AllowGrayed() ? cbGrayed : cbUnchecked;
}

void TDBCheckBox::DataChange() {
    FShowing = true;
    SetState(FieldState());
    FShowing = false;
}

void TDBCheckBox::Click() {
    if (!FShowing) {
        // The choice is saved before Edit(), because entering edit mode can run DataChange and
        // overwrite the state.
        const int chosen = State();
        if (!FDataLink.Edit()) {
            // The dataset refused the edit: the box shows the field again.
            DataChange();
            return;
        }
        // Entering edit mode showed the field again; the user's choice stands.
        FShowing = true;
        SetState(chosen);
        FShowing = false;
        FDataLink.Modified();
    }
    TCheckBox::Click();
}

void TDBCheckBox::UpdateData() {
    TField* field = FDataLink.Field();
    // Grayed is stored as null, the counterpart of FieldState showing null as grayed.
    if (State() == cbGrayed)
        field->Clear();
    else if (field->DataType() == TFieldType::ftBoolean)
        field->SetAsBoolean(Checked());
    else
        field->SetText(FirstValue(Checked() ? FValueCheck : FValueUncheck));
}

bool TDBCheckBox::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the box flushes the pending change into the field.
    if (watched == Widget() && event->type() == QEvent::FocusOut)
        SafeCall([this] { FDataLink.UpdateRecord(); });
    return TCheckBox::eventFilter(watched, event);
}
