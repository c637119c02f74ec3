#pragma once
// The record picker the lookup buttons of the location form open.

#include "platform/ui/TForm.h"

class TCaptura : public TForm {
    Q_OBJECT

public:
    explicit TCaptura(TComponent* AOwner = nullptr);
    ~TCaptura() override;
};

/// Created by the load call, freed by the unload call.
extern TCaptura* Captura;
