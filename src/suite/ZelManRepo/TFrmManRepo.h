#pragma once
// The suite's report manager: the reports a program has stored, with who stored them and when.

#include "platform/remote/ProviderTypes.h"
#include "platform/ui/TForm.h"

class TLabel;
class TStringGrid;
class TButton;

class TFrmManRepo : public TForm {
    Q_OBJECT

public:
    explicit TFrmManRepo(TComponent* AOwner = nullptr);

    /// Shows the rows of GN_DREPO of `program` (FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP,
    /// ACT_USUA, ACT_HORA, in that order).
    void MostrarReportes(const QString& program, const TDataPacketData& reports);

    TLabel* LblPrograma;
    TStringGrid* GrdReportes;
    TLabel* LblVacio;
    TButton* BtnCerrar;
};
