#pragma once
// The common part of main and popup menus: the root item and the images of the items.

#include "platform/ui/TMenuItem.h"

#include <QPointer>

class TImageList;
class QWidget;

class TMenu : public TComponent {
    Q_OBJECT

public:
    explicit TMenu(TComponent* AOwner = nullptr);
    ~TMenu() override;

    /// The root item: its sub-items are the menu's top-level items.
    TMenuItem* Items() const { return FItems; }
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* images);
    /// The item whose action is `action` (at any depth), or null.
    TMenuItem* ItemOfAction(const QAction* action) const;

    /// The widget that shows the top-level items (menu bar or popup).
    virtual QWidget* RootWidget() = 0;

protected:
    /// Frees the items while the widget that shows them still exists (descendants' destructors).
    void DestroyItems();
    void Notification(TComponent* component, TOperation operation) override;
    void RefreshIcons(TMenuItem* item);

private:
    TMenuItem* FItems;
    TImageList* FImages = nullptr;
};
