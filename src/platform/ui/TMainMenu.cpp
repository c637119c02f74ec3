#include "platform/ui/TMainMenu.h"

#include "platform/ui/TControl.h"

#include <QMenuBar>

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner), FBar(NewWidget<QMenuBar>()) {
    FBar->setNativeMenuBar(false);
    // A form that takes the menu becomes its parent; until then it stays hidden.
    FBar->hide();
}

TMainMenu::~TMainMenu() {
    DestroyItems();
    delete FBar.data();
}

QWidget* TMainMenu::RootWidget() {
    return FBar;
}
