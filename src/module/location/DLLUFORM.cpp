#include "module/location/DLLUFORM.h"

TCaptura* Captura = nullptr;

TCaptura::TCaptura(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("Captura"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
}

TCaptura::~TCaptura() {
    // The unit's reference never outlives the object, however it was freed.
    if (Captura == this) Captura = nullptr;
}
