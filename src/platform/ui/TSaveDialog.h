/*
 * Reuses the open dialog's component and differs in Execute(), which calls Run() with true.
 */
#pragma once
// The save-file dialog component.

#include "platform/ui/TOpenDialog.h"

class TSaveDialog : public TOpenDialog {
    Q_OBJECT

public:
    explicit TSaveDialog(TComponent* AOwner = nullptr) : TOpenDialog(AOwner) {}
    bool Execute() override { return Run(true); }
};
