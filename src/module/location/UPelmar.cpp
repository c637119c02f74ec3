#include "module/location/UPelmar.h"

TFrmPelmar* FrmPelmar = nullptr;

TFrmPelmar::TFrmPelmar(TComponent* AOwner) : TfrmFormaMaestro(AOwner) {
    SetName(QStringLiteral("FrmPelmar"));
    SetCaption(QStringLiteral("GESTION Y ADMON. DE REC. HUMANOS - Salud Ocupacional - Ubicación Física"));
    // Visible from its resource: the start-up runs while the load call creates it.
    SetVisible(true);
}

TFrmPelmar::~TFrmPelmar() {
    // The unit's reference never outlives the object, however it was freed.
    if (FrmPelmar == this) FrmPelmar = nullptr;
}
