#pragma once
// A button of a tool bar: a picture from the tool bar's images, a style (button, check,
// drop-down with a menu, separator), caption and hint.

#include "platform/ui/TWinControl.h"

class QToolButton;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
    Q_PROPERTY(int Style READ Style WRITE SetStyle)
    Q_PROPERTY(bool Down READ Down WRITE SetDown)

public:
    explicit TToolButton(TComponent* AOwner = nullptr);

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int Style() const { return FStyle; }
    void SetStyle(int value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* menu);
    bool IsSeparator() const { return FStyle == tbsSeparator || FStyle == tbsDivider; }
    TToolBar* ToolBar() const;

    /// The drop-down arrow: shows the menu below the button through the UI driver.
    void DropDown();
    void Click() override;

    QToolButton* Button() const;
    void Refresh();

protected:
    void TextChanged() override { Refresh(); }
    bool ClickOnMouseUp() const override { return false; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    int FImageIndex = -1;
    int FStyle = tbsButton;
    bool FDown = false;
    TPopupMenu* FDropdownMenu = nullptr;
};
