/*
 * Ties a combo box to one dataset field through a data link, translating between the field's text
 * and a position in the code list. DataChange looks the field's code up and selects that index.
 * Clicks, typing and editing keys ask the link for edit mode and mark it modified, and UpdateData
 * writes the selected code when the link asks for it; losing the focus forces that write. The line
 * edit is read-only outside edit mode, so the request must come before a key reaches it.
 */
#include "module/controls/Zdbcmcod.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

TDBCmbCodigoBox::TDBCmbCodigoBox(TComponent* AOwner)
    : TComboBox(AOwner), FDataLink(new TFieldDataLink), FCodigos(new TStringList) {
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TFieldDataLink*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TFieldDataLink*) { EditingChange(); };
    FDataLink->OnUpdateData = [this](TFieldDataLink*) { UpdateData(); };
    ComboBox()->view()->installEventFilter(this);
    SetStyle(csDropDown);
}

TDBCmbCodigoBox::~TDBCmbCodigoBox() {
    delete FDataLink;
    FDataLink = nullptr;
    delete FCodigos;
}

void TDBCmbCodigoBox::SetReadOnly(bool value) {
    FDataLink->SetReadOnly(value);
    EditingChange();
}

void TDBCmbCodigoBox::SetCodigos(const TStrings* value) {
    if (value)
        FCodigos->Assign(*value);
    else
        FCodigos->Clear();
    DataChange();
}

QStringList TDBCmbCodigoBox::CodigosList() const {
    return FCodigos->ToStringList();
}

void TDBCmbCodigoBox::SetCodigosList(const QStringList& value) {
    FCodigos->Clear();
    FCodigos->AddStrings(value);
    DataChange();
}

void TDBCmbCodigoBox::SetItemList(const QStringList& items) {
    Items()->Assign(items);
    DataChange();
}

void TDBCmbCodigoBox::SetStyle(int value) {
    if (value == csSimple && FDataSourceFixed) throw EDatabaseError(QStringLiteral("Valor no asignado"));
    TComboBox::SetStyle(value);
    // A style change can bring a new line edit. Comparing with the last one hooked keeps the same
    // edit from being connected twice, which would run the typing handler twice per keystroke.
    if (QLineEdit* edit = ComboBox()->lineEdit(); edit && edit != FWatchedEdit) {
        FWatchedEdit = edit;
        edit->installEventFilter(this);
        // Typing marks the control changed; the selection is the entry the text names, if any.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            // The match is exact, including case, and the first of equal entries wins. Without a
            // match the index stays -1, so CurrentCode is empty and that is what UpdateData
            // stores.
            int index = -1;
            for (int i = 0; i < Items()->Count(); ++i)
                if (Items()->Strings(i) == text) {
                    index = i;
                    break;
                }
            SelectIndex(index);
            FDataLink->Modified();
        });
    }
    EditingChange();
}

QString TDBCmbCodigoBox::CurrentCode() const {
    const int index = ItemIndex();
    return index < 0 ? QString() : FCodigos->Strings(index);
}

void TDBCmbCodigoBox::SelectIndex(int index) {
    QComboBox* combo = ComboBox();
    QLineEdit* edit = combo->lineEdit();
    // On an editable combo setCurrentIndex replaces the line edit's text: typing "Bog" with no
    // such entry selects -1, which would clear it. Text and cursor are therefore saved and put
    // back, with the combo's own signals blocked meanwhile.
    const QString text = edit ? edit->text() : QString();
    const int cursor = edit ? edit->cursorPosition() : 0;
    combo->blockSignals(true);
    combo->setCurrentIndex(index);
    if (edit && edit->text() != text) {
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
    combo->blockSignals(false);
}

void TDBCmbCodigoBox::DataChange() {
    if (!FDataLink) return;
    TField* field = FDataLink->Field();
    const QString value = field ? field->Text() : (ComponentState() & csDesigning ? Name() : QString());
    // Stops when the selection already stands for the field's value. With codes 01 and 02 and
    // field text 02, index 1 is selected and a repeated call returns here.
    if (value == CurrentCode()) return;
    QComboBox* combo = ComboBox();
    const bool suspend = Style() != csSimple;
    if (suspend) combo->setUpdatesEnabled(false);
    SetItemIndex(value.isEmpty() ? -1 : FCodigos->IndexOf(value));
    if (suspend) combo->setUpdatesEnabled(true);
    Invalidate();
}

void TDBCmbCodigoBox::EditingChange() {
    if (!FDataLink) return;
    if (QLineEdit* edit = ComboBox()->lineEdit()) edit->setReadOnly(!FDataLink->Editing());
}

void TDBCmbCodigoBox::UpdateData() {
    FDataLink->Field()->SetText(CurrentCode());
}

void TDBCmbCodigoBox::Click() {
    if (FInClick) return;
    FInClick = true;
    // Clears the flag on every way out, exceptions included; a flag left set would make later
    // clicks do nothing.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FInClick};
    // Read before Edit, because entering edit mode can run DataChange and move the selection back
    // to the field's value.
    const int chosen = ItemIndex();
    if (!FDataLink->Edit()) {
        // No edit mode: the choice is swallowed and the field shown again.
        ComboBox()->hidePopup();
        FDataLink->Reset();
        return;
    }
    // Entering edit mode showed the field again; the user's choice stands.
    SelectIndex(chosen);
    TComboBox::Click();
    FDataLink->Modified();
}

void TDBCmbCodigoBox::ListShown(bool shown) {
    if (shown)
        SafeCall([this] { FDataLink->Edit(); });
    else if (!FDataLink->Editing())
        FDataLink->Reset();
}

bool TDBCmbCodigoBox::HandleKeyPress(QKeyEvent* event) {
    const int key = event->key();
    const QString text = event->text();
    const QChar ch = text.isEmpty() ? QChar() : text.at(0);
    // Control characters fall below this range: Enter gives 13 and Ctrl+V gives 22, which is why
    // paste and cut are matched separately below.
    const bool printable = !ch.isNull() && ch.unicode() >= 32 && ch.unicode() <= 255;
    // Key down: typing and backspace ask for edit mode; refused, the arrows do not move the list.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || printable)
        SafeCall([this] { FDataLink->Edit(); });
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        bool editing = false;
        SafeCall([&] { editing = FDataLink->Edit(); });
        if (!editing) return true;
    }
    // Key press.
    if (printable) {
        TField* field = FDataLink->Field();
        if (field && !field->IsValidChar(ch)) {
            QApplication::beep();
            return true;
        }
    }
    if (key == Qt::Key_Escape) {
        // Reset comes first so that the selection covers the restored text. Returning true keeps
        // Escape from going on to the combo.
        FDataLink->Reset();
        if (QLineEdit* edit = ComboBox()->lineEdit()) edit->selectAll();
        return true;
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        SafeCall([this] { FDataLink->Edit(); });
    return false;
}

bool TDBCmbCodigoBox::eventFilter(QObject* watched, QEvent* event) {
    QComboBox* combo = ComboBox();
    if (watched == combo->view()) {
        if (event->type() == QEvent::Show) ListShown(true);
        if (event->type() == QEvent::Hide) ListShown(false);
        return TComboBox::eventFilter(watched, event);
    }
    const bool ours = watched == Widget() || watched == combo->lineEdit();
    if (ours && event->type() == QEvent::KeyPress && HandleKeyPress(static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == Widget() && event->type() == QEvent::FocusOut) {
        SafeCall([this] {
            // A failed write selects the text and takes the focus back so the user can correct it,
            // unless the window is no longer visible. The rethrow hands the error to SafeCall.
            try {
                FDataLink->UpdateRecord();
            } catch (...) {
                if (QLineEdit* edit = ComboBox()->lineEdit()) edit->selectAll();
                if (Widget()->window()->isVisible()) Widget()->setFocus();
                throw;
            }
        });
    }
    return TComboBox::eventFilter(watched, event);
}
