/*
 * Mirrors the FItems list into a Qt combo box and turns the widget's signals into the component's
 * events. A change in FItems calls ItemsChanged, which refills the widget; index and text live in
 * the widget and are read back from there. Changes made from code block the widget's signals,
 * while a user's choice arrives through activated and ends in UserSelected.
 */
#include "platform/ui/TComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Qt has no signal for the list opening or closing, so the overrides report both. dropDown runs
// before the list shows, which lets a handler fill the items in time.
class ComboWidget : public QComboBox {
public:
    std::function<void()> dropDown, closeUp;
    void showPopup() override {
        if (dropDown) dropDown();
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        if (closeUp) closeUp();
    }
};

} // namespace

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner, NewWidget<ComboWidget>()) {
    auto* combo = static_cast<ComboWidget*>(ComboBox());
    combo->setFocusPolicy(Qt::StrongFocus);
    // Otherwise Enter would add the typed text to the widget's list but not to FItems.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->dropDown = [this] {
        if (OnDropDown) SafeCall([this] { OnDropDown(this); });
    };
    combo->closeUp = [this] {
        if (OnCloseUp) SafeCall([this] { OnCloseUp(this); });
    };
    // Qt emits activated for a user's choice but not for setCurrentIndex.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), this,
                     [this](int index) { SafeCall([this, index] { UserSelected(index); }); });
    FItems.OnChange = [this] { ItemsChanged(); };
    SetColor(clWindow);
    // A new QComboBox is not editable, so this call is what creates the line edit and its
    // connections.
    SetStyle(csDropDown);
    SetDropDownCount(8);
    SetBounds(0, 0, 145, 21);
}

QComboBox* TComboBox::ComboBox() const {
    return static_cast<QComboBox*>(Widget());
}

void TComboBox::ItemsChanged() {
    QComboBox* combo = ComboBox();
    // Taken before clear() loses them. The selection survives only if the same text is still at
    // the same index: with B selected at 1 in A, B, C, appending D keeps it, while inserting X in
    // front puts A at 1 and deselects.
    const QString text = combo->currentText();
    const int index = combo->currentIndex();
    FSyncing = true;
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(FItems.ToStringList());
    // An emptied list shows nothing; otherwise the shown entry stays where it can.
    if (FItems.Count() == 0)
        combo->setCurrentIndex(-1);
    else if (index >= 0 && index < FItems.Count() && FItems[index] == text)
        combo->setCurrentIndex(index);
    else
        combo->setCurrentIndex(-1);
    // Deselecting can wipe the edit field, so text that is no longer selected is put back.
    if (combo->isEditable() && FItems.Count() > 0)
        combo->setEditText(combo->currentIndex() >= 0 ? combo->currentText() : text);
    combo->blockSignals(false);
    FSyncing = false;
}

void TComboBox::SetStyle(int value) {
    FStyle = value;
    QComboBox* combo = ComboBox();
    const bool editable = value == csDropDown || value == csSimple;
    if (editable == combo->isEditable()) return;
    combo->setEditable(editable);
    if (editable) {
        // Each switch to editable creates a new line edit, so watching, length limit and
        // connection must be set up again.
        QLineEdit* edit = combo->lineEdit();
        WatchWidget(edit);
        if (FMaxLength > 0) edit->setMaxLength(FMaxLength);
        // setText does not emit textEdited, so the case conversion does not call itself, and
        // OnChange sees the converted text.
        QObject::connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (FCharCase != ecNormal) {
                const QString cased = FCharCase == ecUpperCase ? text.toUpper() : text.toLower();
                if (cased != text) ComboBox()->lineEdit()->setText(cased);
            }
            if (OnChange) SafeCall([this] { OnChange(this); });
        });
    }
}

int TComboBox::ItemIndex() const {
    return ComboBox()->currentIndex();
}

void TComboBox::SetItemIndex(int value) {
    // An index out of range deselects; an editable box then loses its text too.
    if (value < -1 || value >= FItems.Count()) value = -1;
    QComboBox* combo = ComboBox();
    combo->blockSignals(true);
    combo->setCurrentIndex(value);
    if (value < 0 && combo->isEditable()) combo->setEditText(QString());
    combo->blockSignals(false);
}

int TComboBox::DropDownCount() const {
    return ComboBox()->maxVisibleItems();
}
void TComboBox::SetDropDownCount(int value) {
    ComboBox()->setMaxVisibleItems(qMax(1, value));
}

void TComboBox::SetMaxLength(int value) {
    FMaxLength = qMax(0, value);
    // 0 means no limit and restores Qt's own maximum of 32767. A list-only box has no line edit,
    // so SetStyle applies a stored limit later.
    if (ComboBox()->lineEdit()) ComboBox()->lineEdit()->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

bool TComboBox::DroppedDown() const {
    return ComboBox()->view() && ComboBox()->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool value) {
    if (value)
        ComboBox()->showPopup();
    else
        ComboBox()->hidePopup();
}

void TComboBox::Clear() {
    FItems.Clear();
    SetItemIndex(-1);
}

QString TComboBox::GetText() const {
    return ComboBox()->currentText();
}

void TComboBox::TextChanged() {
    QComboBox* combo = ComboBox();
    combo->blockSignals(true);
    if (combo->isEditable()) {
        // An entry is selected only when it equals the text exactly: red does not select Red, and
        // the box shows red with index -1. The edit text is set last because changing the index
        // overwrites it.
        const int index = FItems.IndexOf(FText);
        combo->setCurrentIndex(index >= 0 && FItems[index] == FText ? index : -1);
        combo->setEditText(FText);
    } else {
        // A list-only box shows an entry or nothing.
        combo->setCurrentIndex(FItems.IndexOf(FText));
    }
    combo->blockSignals(false);
}

void TComboBox::Select(int index) {
    QComboBox* combo = ComboBox();
    // This does not emit activated, so UserSelected is called directly and the events run once.
    combo->setCurrentIndex(index);
    UserSelected(index);
}

// The activated connection wraps this in SafeCall; Select calls it without.
void TComboBox::UserSelected(int) {
    Click();
    if (OnSelect)
        OnSelect(this);
    else if (OnChange)
        OnChange(this);
}
