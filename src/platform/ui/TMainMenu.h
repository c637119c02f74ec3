#pragma once
// A form's main menu, shown as the form's menu bar.

#include "platform/ui/TMenu.h"

#include <QMenuBar>

class TMainMenu : public TMenu {
    Q_OBJECT

public:
    explicit TMainMenu(TComponent* AOwner = nullptr);
    ~TMainMenu() override;

    QMenuBar* MenuBar() const { return FBar; }
    QWidget* RootWidget() override;

private:
    QPointer<QMenuBar> FBar;
};
