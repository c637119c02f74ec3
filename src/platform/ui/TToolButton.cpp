/*
 * Wraps a QToolButton whose picture, text and drop-down menu are recomputed together by Refresh.
 * The image, style and menu setters store their value and call it, and the parent bar calls it
 * when its images or style settings change. FDown, not Qt's checked state, decides whether the
 * button is down.
 */
#include "platform/ui/TToolButton.h"

#include "platform/ui/TImageList.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TToolBar.h"

#include <QToolButton>

TToolButton::TToolButton(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QToolButton>()) {
    Button()->setFocusPolicy(Qt::NoFocus);
    Button()->setAutoRaise(true);
    QObject::connect(Button(), &QToolButton::clicked, this, [this] {
        // Qt has already toggled a checkable button when clicked arrives. Restoring FDown first
        // leaves the toggle to Click: from up, Qt checks it, this line unchecks it, and Click sets
        // it down.
        Button()->setChecked(FDown);
        SafeCall([this] { Click(); });
    });
    SetBounds(0, 0, 23, 22);
}

QToolButton* TToolButton::Button() const {
    return static_cast<QToolButton*>(Widget());
}

TToolBar* TToolButton::ToolBar() const {
    return qobject_cast<TToolBar*>(Parent());
}

void TToolButton::SetImageIndex(int value) {
    FImageIndex = value;
    Refresh();
}

void TToolButton::SetStyle(int value) {
    FStyle = value;
    Button()->setCheckable(value == tbsCheck);
    Refresh();
    // The style affects the width in the layout: 8 for separators, 12 extra for drop-downs.
    if (ToolBar()) ToolBar()->AlignControls();
}

void TToolButton::SetDown(bool value) {
    FDown = value;
    Button()->setChecked(value);
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
    if (FDropdownMenu) RemoveFreeNotification(FDropdownMenu);
    FDropdownMenu = menu;
    if (menu) FreeNotification(menu);
    Refresh();
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FDropdownMenu) {
        FDropdownMenu = nullptr;
        Refresh();
    }
}

void TToolButton::Refresh() {
    QToolButton* b = Button();
    TToolBar* bar = ToolBar();
    if (IsSeparator()) {
        b->setEnabled(false);
        b->setText(QString());
        b->setIcon(QIcon());
        b->setAutoRaise(true);
        return;
    }
    const QIcon icon = bar && bar->Images() && FImageIndex >= 0 ? bar->Images()->Icon(FImageIndex) : QIcon();
    b->setIcon(icon);
    if (bar && bar->Images()) b->setIconSize(QSize(bar->Images()->Width(), bar->Images()->Height()));
    // A missing picture forces the caption on even if the bar hides captions; a button outside a
    // bar shows it as well.
    const bool captions = !bar || bar->ShowCaptions() || icon.isNull();
    b->setText(captions ? FText : QString());
    b->setToolButtonStyle(captions && !icon.isNull() ? Qt::ToolButtonTextUnderIcon
                          : icon.isNull()            ? Qt::ToolButtonTextOnly
                                                     : Qt::ToolButtonIconOnly);
    b->setAutoRaise(!bar || bar->Flat());
    // The arrow of a drop-down button opens the menu through the UI driver.
    if (FStyle == tbsDropDown && FDropdownMenu) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setMenu(FDropdownMenu->QtMenu());
    } else {
        b->setMenu(nullptr);
    }
}

void TToolButton::DropDown() {
    if (!FDropdownMenu) return;
    const QPoint below = Button()->mapToGlobal(QPoint(0, Button()->height()));
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(below.x(), below.y());
}

void TToolButton::Click() {
    // Down flips before the inherited Click, so code run from there sees the new state.
    if (FStyle == tbsCheck) SetDown(!FDown);
    TWinControl::Click();
}
