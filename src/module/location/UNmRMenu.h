#pragma once
// The report-options dialog of the location form's report command: which of the location
// reports to print. Created once by the load call and kept, so the last choice is offered again.

#include "platform/ui/TForm.h"

class TBitBtn;
class TImage;
class TRadioGroup;

class TFrmMenu : public TForm {
    Q_OBJECT

public:
    explicit TFrmMenu(TComponent* AOwner = nullptr);
    ~TFrmMenu() override;

    /// Items of RdoGrpOpciones.
    enum { kReporteNormal = 0, kReporteUbicacionLaboral = 1, kReporteOcupacion = 2 };

    TImage* ImgTesmar = nullptr;
    TRadioGroup* RdoGrpOpciones = nullptr;
    TBitBtn* BtnAceptar = nullptr;
    TBitBtn* BtnCancelar = nullptr;
};

/// Created by the load call, freed by the unload call.
extern TFrmMenu* FrmMenu;
