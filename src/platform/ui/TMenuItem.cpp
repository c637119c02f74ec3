/*
 * Builds a tree of menu items, each wrapping one QAction. The setters here store a value in the
 * item first and then push it to the action, so the fields are the truth and Qt mirrors them.
 * Insert links an item to its parent and places its action in the root menu's widget or in the
 * parent's sub-menu. A user's trigger comes back from the action through Application->Protect to
 * Click, which updates the check mark and runs OnClick.
 */
#include "platform/ui/TMenuItem.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TMenu.h"
#include "platform/ui/TPopupMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace {

// Gives 0 for a key without a mapping. Letters and digits pass unchanged because Qt's codes for
// them equal their ASCII codes; F5 becomes Qt::Key_F1 + 4.
int QtKeyOf(Word vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_SPACE:
        return Qt::Key_Space;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_END:
        return Qt::Key_End;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_UP:
        return Qt::Key_Up;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    default:
        return 0;
    }
}

// The low byte holds the key and the high bits the modifiers: 0x4053 splits into 0x53 ('S') and
// scCtrl, which gives Ctrl+S. An unmapped key gives an empty sequence even when modifiers are set.
QKeySequence SequenceOf(TShortCut shortCut) {
    const int key = QtKeyOf(Word(shortCut & 0xFF));
    if (!key) return QKeySequence();
    int modifiers = 0;
    if (shortCut & scShift) modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl) modifiers |= Qt::CTRL;
    if (shortCut & scAlt) modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

} // namespace

TShortCut ShortCut(Word Key, TShiftState Shift) {
    TShortCut s = TShortCut(Key & 0xFF);
    if (Shift & ssShift) s |= scShift;
    if (Shift & ssCtrl) s |= scCtrl;
    if (Shift & ssAlt) s |= scAlt;
    return s;
}

QString ShortCutToText(TShortCut shortCut) {
    QString text = SequenceOf(shortCut).toString(QKeySequence::PortableText);
    return text;
}

// "Save && E&xit" becomes "Save & Exit"; a single '&' at the very end is dropped.
QString StripHotkey(const QString& caption) {
    QString result;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
                result += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        result += caption.at(i);
    }
    return result;
}

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FAction(new QAction()) {
    QObject::connect(FAction, &QAction::triggered, this, [this] {
        // Qt toggles checkable actions itself; the check mark follows Checked (and AutoCheck) only.
        FAction->setChecked(FChecked);
        // TPopupMenu::Popup clicks the chosen item itself once the menu has closed, so a click
        // here as well would run OnClick twice.
        if (auto* popup = qobject_cast<TPopupMenu*>(GetParentMenu()); popup && popup->Popping()) return;
        Application->Protect(this, [this] { Click(); });
    });
}

TMenuItem::~TMenuItem() {
    // Each child leaves the list before it is freed, so the Remove call in its own destructor
    // finds nothing and does not touch the list.
    while (!FItems.isEmpty())
        delete FItems.takeLast();
    if (FParent) FParent->Remove(this);
    delete FSubMenu.data();
    delete FAction;
}

void TMenuItem::SetCaption(const QString& value) {
    FCaption = value;
    FAction->setSeparator(IsLine());
    // Some styles draw a separator's text as a section title: a line shows no "-".
    FAction->setText(IsLine() ? QString() : value);
}

void TMenuItem::SetHint(const QString& value) {
    FHint = value;
    FAction->setStatusTip(value);
    FAction->setToolTip(value);
}

void TMenuItem::SetChecked(bool value) {
    FChecked = value;
    // Must come before setChecked: Qt ignores a check on an action that is not checkable.
    FAction->setCheckable(value || FAutoCheck || FRadioItem);
    FAction->setChecked(value);
    if (value && FRadioItem) UncheckGroup();
}

// The siblings get SetChecked(false), which does not call back here, so the recursion stops after
// one level.
void TMenuItem::UncheckGroup() {
    if (!FParent) return;
    for (TMenuItem* sibling : FParent->FItems)
        if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex &&
            sibling->FChecked)
            sibling->SetChecked(false);
}

void TMenuItem::SetRadioItem(bool value) {
    FRadioItem = value;
    // Setting the same check state again makes the action checkable if needed and, for a checked
    // item, unchecks the rest of its group.
    SetChecked(FChecked);
}

void TMenuItem::SetVisible(bool value) {
    FVisible = value;
    FAction->setVisible(value);
}

void TMenuItem::SetEnabled(bool value) {
    FEnabled = value;
    FAction->setEnabled(value);
}

void TMenuItem::SetImageIndex(int value) {
    FImageIndex = value;
    UpdateIcon();
}

void TMenuItem::SetShortCut(int value) {
    FShortCut = TShortCut(value);
    FAction->setShortcut(SequenceOf(FShortCut));
}

void TMenuItem::BitmapChanged() {
    UpdateIcon();
}

void TMenuItem::UpdateIcon() {
    // The item's own bitmap wins over the menu's image list. An item outside a menu has no list to
    // draw from, which is why Insert calls this again.
    if (!FBitmap.Empty()) {
        FAction->setIcon(QIcon(FBitmap.ToPixmap()));
        return;
    }
    TMenu* menu = GetParentMenu();
    if (FImageIndex >= 0 && menu && menu->Images())
        FAction->setIcon(menu->Images()->Icon(FImageIndex));
    else
        FAction->setIcon(QIcon());
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
    return FItems.at(index);
}

QMenu* TMenuItem::SubMenu() {
    if (!FSubMenu) {
        FSubMenu = new QMenu();
        FAction->setMenu(FSubMenu);
    }
    return FSubMenu;
}

QWidget* TMenuItem::ChildContainer() {
    return FMenu ? FMenu->RootWidget() : SubMenu();
}

void TMenuItem::AttachChild(TMenuItem* item, int index) {
    QWidget* container = ChildContainer();
    // The item is already in FItems, so its right neighbour is at index + 1: inserted at 0 before
    // two others, it goes in front of FItems[1]. A null neighbour makes Qt append the action.
    QAction* before = index + 1 < FItems.size() ? FItems.at(index + 1)->FAction : nullptr;
    container->insertAction(before, item->FAction);
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->FParent) throw EMenuError(QStringLiteral("Menu inserted twice"));
    if (index < 0 || index > Count()) throw EMenuError(QStringLiteral("Menu index out of range"));
    FItems.insert(index, item);
    item->FParent = this;
    AttachChild(item, index);
    item->UpdateIcon();
}

void TMenuItem::Delete(int index) {
    TMenuItem* item = Items(index);
    FItems.removeAt(index);
    item->FParent = nullptr;
    // ChildContainer would create a missing sub-menu just to remove an action from it, and a
    // menu's root widget may already be gone.
    if (FMenu ? FMenu->RootWidget() != nullptr : bool(FSubMenu))
        ChildContainer()->removeAction(item->FAction);
}

void TMenuItem::Remove(TMenuItem* item) {
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
}

void TMenuItem::Clear() {
    while (!FItems.isEmpty())
        delete FItems.takeLast();
}

// Searches depth first: an item's whole subtree is tried before its next sibling. Case is ignored,
// and the first match wins.
TMenuItem* TMenuItem::FindItem(const QString& nameOrCaption) const {
    const QString wanted = StripHotkey(nameOrCaption);
    for (TMenuItem* item : FItems) {
        if (item->Name().compare(nameOrCaption, Qt::CaseInsensitive) == 0 ||
            StripHotkey(item->FCaption).compare(wanted, Qt::CaseInsensitive) == 0)
            return item;
        if (TMenuItem* found = item->FindItem(nameOrCaption)) return found;
    }
    return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent)
        item = item->FParent;
    return item->FMenu;
}

void TMenuItem::Click() {
    // A radio item can only be switched on by a click: if already checked, !FChecked is false but
    // FRadioItem keeps it checked.
    if (FAutoCheck) SetChecked(!FChecked || FRadioItem);
    if (OnClick) OnClick(this);
}
