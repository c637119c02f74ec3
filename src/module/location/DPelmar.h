#pragma once
// The module's data module: it will hold every dataset of the location form.

#include "platform/ui/TDataModule.h"

class TDtmPelmar : public TDataModule {
    Q_OBJECT

public:
    explicit TDtmPelmar(TComponent* AOwner = nullptr);
    ~TDtmPelmar() override;
};

/// Created by the load call, freed by the unload call.
extern TDtmPelmar* DtmPelmar;
