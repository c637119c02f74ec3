#include "module/location/UNmRMenu.h"

TFrmMenu* FrmMenu = nullptr;

TFrmMenu::TFrmMenu(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmMenu"));
    SetCaption(QStringLiteral("Reportes Ubicación Física"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
}

TFrmMenu::~TFrmMenu() {
    // The unit's reference never outlives the object, however it was freed.
    if (FrmMenu == this) FrmMenu = nullptr;
}
