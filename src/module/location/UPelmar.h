#pragma once
// The location form: the module's main form, embedded by the host.

#include "module/framework/Ugnnorma.h"

class TFrmPelmar : public TfrmFormaMaestro {
    Q_OBJECT

public:
    explicit TFrmPelmar(TComponent* AOwner = nullptr);
    ~TFrmPelmar() override;
};

/// Created by the load call, freed by the unload call.
extern TFrmPelmar* FrmPelmar;
