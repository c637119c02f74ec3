#pragma once
// A context menu; Popup shows it through the UI driver and clicks the chosen item.

#include "platform/ui/TMenu.h"

#include <QMenu>

class TPopupMenu : public TMenu {
    Q_OBJECT
    Q_PROPERTY(bool AutoPopup READ AutoPopup WRITE SetAutoPopup)

public:
    explicit TPopupMenu(TComponent* AOwner = nullptr);
    ~TPopupMenu() override;

    /// Runs OnPopup, shows the menu at screen position (x, y) and clicks the chosen item.
    void Popup(int X, int Y);
    /// The control the menu was last opened on.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* component) { FPopupComponent = component; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }
    /// True while the menu is open (its items' Qt actions do not click on their own then).
    bool Popping() const { return FPopping; }

    QMenu* QtMenu() const { return FMenu; }
    QWidget* RootWidget() override;

    TNotifyEvent OnPopup;

private:
    QPointer<QMenu> FMenu;
    QPointer<TComponent> FPopupComponent;
    bool FAutoPopup = true;
    bool FPopping = false;
};
