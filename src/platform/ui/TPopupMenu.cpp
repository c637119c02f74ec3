/*
 * Shows a context menu through the UI driver and clicks the item it returns once the menu has
 * closed.
 */
#include "platform/ui/TPopupMenu.h"

#include "platform/rtl/OnExit.h"
#include "platform/ui/TControl.h"
#include "platform/ui/TUIDriver.h"

#include <QMenu>

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner), FMenu(NewWidget<QMenu>()) {}

TPopupMenu::~TPopupMenu() {
    DestroyItems();
    delete FMenu.data();
}

QWidget* TPopupMenu::RootWidget() {
    return FMenu;
}

void TPopupMenu::Popup(int X, int Y) {
    if (OnPopup) OnPopup(this);
    FPopping = true;
    TMenuItem* chosen = nullptr;
    {
        // This block ends before Click runs, so OnClick already sees Popping() as false.
        TOnExit popped([this] { FPopping = false; });
        chosen = UIDriver()->PopupMenu(this, X, Y);
    }
    if (chosen && chosen->Enabled() && chosen->Visible()) chosen->Click();
}
