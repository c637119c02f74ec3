/*
 * Binds a line edit to one field through the data link's callbacks: one shows the field's text,
 * one locks or unlocks the line edit as the dataset enters and leaves edit mode, and one stores
 * the text. User input goes the other way, through KeyPress for printable keys and eventFilter for
 * the rest, and asks the link for edit mode first. FShowing separates the control's own text
 * changes from typing, and FFocused picks the form of the text shown.
 */
#include "platform/dbctrls/TDBEdit.h"

#include "platform/db/TField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool IsStringType(TFieldType type) {
    return type == TFieldType::ftString || type == TFieldType::ftWideString ||
           type == TFieldType::ftFixedChar || type == TFieldType::ftFixedWideChar;
}

} // namespace

TDBEdit::TDBEdit(TComponent* AOwner) : TEdit(AOwner) {
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TFieldDataLink*) { DataChange(); };
    FDataLink.OnEditingChange = [this](TFieldDataLink*) { EditingChange(); };
    FDataLink.OnUpdateData = [this](TFieldDataLink*) { UpdateData(); };
    QObject::connect(LineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!FShowing) FDataLink.Modified();
    });
    EditingChange();
}

void TDBEdit::SetReadOnly(bool value) {
    FDataLink.SetReadOnly(value);
    EditingChange();
}

void TDBEdit::DataChange() {
    TField* field = FDataLink.Field();
    QString text;
    if (field) {
        // A length already set is kept; only 0 is replaced by the string field's size.
        if (MaxLength() == 0 && IsStringType(field->DataType())) SetMaxLength(field->Size());
        text = FFocused && FDataLink.CanModify() ? field->Text() : field->DisplayText();
    }
    // SetText fires textChanged, and without the flag merely showing a record would mark the link
    // as modified.
    FShowing = true;
    SetText(text);
    LineEdit()->setModified(false);
    FShowing = false;
}

void TDBEdit::EditingChange() {
    // The text can only change while the dataset is editing; typing asks for that first.
    LineEdit()->setReadOnly(!FDataLink.Editing() || !FDataLink.CanModify());
}

void TDBEdit::UpdateData() {
    FDataLink.Field()->SetText(Text());
}

void TDBEdit::SetFocused(bool value) {
    if (FFocused == value) return;
    FFocused = value;
    // The reset shows the field again, so FFocused must already hold the new value for the right
    // form of text to be picked.
    FDataLink.Reset();
}

void TDBEdit::ExitControl() {
    try {
        // This runs while FFocused is still true. If the field refuses the text, the throw skips
        // SetFocused(false) and the entry stays in its editable form.
        FDataLink.UpdateRecord();
    } catch (...) {
        SelectAll();
        if (LineEdit()->window()->isVisible()) LineEdit()->setFocus();
        throw;
    }
    SetFocused(false);
}

bool TDBEdit::KeyPress(QChar& Key) {
    // The handlers see the key first: one that swallows it leaves the record as it is.
    if (!TEdit::KeyPress(Key)) return false;
    if (Key.unicode() < 32) return true; // control keys (Ctrl+letter among them) type nothing
    TField* field = FDataLink.Field();
    if (field && !field->IsValidChar(Key)) {
        QApplication::beep();
        Key = QChar();
        return false;
    }
    FDataLink.Edit();
    return true;
}

bool TDBEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Widget()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            const int key = ke->key();
            if (key == Qt::Key_Escape) {
                FDataLink.Reset();
                SelectAll();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                SafeCall([this] {
                    FDataLink.UpdateRecord();
                    SelectAll();
                });
                // Enter is not swallowed: after the update it still goes on to TEdit's filter.
                break;
            }
            // These keys change the text without passing KeyPress's edit request; Backspace, for
            // one, is character 8 and returns there at the check for codes below 32.
            if (key == Qt::Key_Delete || (key == Qt::Key_Insert && (ke->modifiers() & Qt::ShiftModifier)) ||
                key == Qt::Key_Backspace || ke->matches(QKeySequence::Paste) ||
                ke->matches(QKeySequence::Cut)) {
                SafeCall([this] { FDataLink.Edit(); });
                break;
            }
            break;
        }
        case QEvent::FocusIn:
            SafeCall([this] { SetFocused(true); });
            break;
        case QEvent::FocusOut: {
            // The window losing activation (to the refusal's own message, among others) is not
            // leaving the control: a bad entry is reported once, when focus moves within the form.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (FExiting || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
            FExiting = true;
            SafeCall([this] { ExitControl(); });
            FExiting = false;
            break;
        }
        default:
            break;
        }
    }
    return TEdit::eventFilter(watched, event);
}
