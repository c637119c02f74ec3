/*
 * Owns the root item of a menu and keeps the items' icons in line with the attached image list. A
 * change of list, a change inside it or its removal walks the tree below the root and has the
 * items choose their icons again.
 */
#include "platform/ui/TMenu.h"

#include "platform/ui/TImageList.h"

#include <QAction>

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem()) {
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    DestroyItems();
}

// Clearing the pointer makes a second call do nothing: a derived destructor can run this first,
// and ~TMenu runs it again.
void TMenu::DestroyItems() {
    delete FItems;
    FItems = nullptr;
}

void TMenu::SetImages(TImageList* images) {
    if (FImages) {
        RemoveFreeNotification(FImages);
        QObject::disconnect(FImages, nullptr, this, nullptr);
    }
    FImages = images;
    if (FImages) {
        FreeNotification(FImages);
        QObject::connect(FImages, &TImageList::Changed, this, [this] {
            // The list may change after DestroyItems, when there is no root left to walk.
            if (FItems) RefreshIcons(FItems);
        });
    }
    RefreshIcons(FItems);
}

void TMenu::RefreshIcons(TMenuItem* item) {
    for (TMenuItem* child : item->FItems) {
        child->UpdateIcon();
        RefreshIcons(child);
    }
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FImages) {
        FImages = nullptr;
        RefreshIcons(FItems);
    }
}

static TMenuItem* FindByAction(TMenuItem* item, const QAction* action) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (child->Action() == action) return child;
        if (TMenuItem* found = FindByAction(child, action)) return found;
    }
    return nullptr;
}

TMenuItem* TMenu::ItemOfAction(const QAction* action) const {
    return FItems ? FindByAction(FItems, action) : nullptr;
}
