#pragma once
// The report-options dialog of the location form's report command.

#include "platform/ui/TForm.h"

class TFrmMenu : public TForm {
    Q_OBJECT

public:
    explicit TFrmMenu(TComponent* AOwner = nullptr);
    ~TFrmMenu() override;
};

/// Created by the load call, freed by the unload call.
extern TFrmMenu* FrmMenu;
