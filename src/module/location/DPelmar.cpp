#include "module/location/DPelmar.h"

TDtmPelmar* DtmPelmar = nullptr;

TDtmPelmar::TDtmPelmar(TComponent* AOwner) : TDataModule(AOwner) {
    SetName(QStringLiteral("DtmPelmar"));
}

TDtmPelmar::~TDtmPelmar() {
    // The unit's reference never outlives the object, however it was freed.
    if (DtmPelmar == this) DtmPelmar = nullptr;
}
