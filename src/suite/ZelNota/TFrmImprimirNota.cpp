#include "TFrmImprimirNota.h"

#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TRadioGroup.h"

TFrmImprimirNota::TFrmImprimirNota(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmImprimirNota"));
    SetCaption(QStringLiteral("Imprimir notas"));
    SetClientWidth(340);
    SetClientHeight(176);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    LblNotas = new TLabel(this);
    LblNotas->SetName(QStringLiteral("LblNotas"));
    LblNotas->SetParent(this);
    LblNotas->SetBounds(16, 12, 308, 20);

    RgDestino = new TRadioGroup(this);
    RgDestino->SetName(QStringLiteral("RgDestino"));
    RgDestino->SetParent(this);
    RgDestino->SetCaption(QStringLiteral("Destino"));
    RgDestino->SetBounds(16, 38, 308, 80);
    RgDestino->Items()->Assign(QStringList{QStringLiteral("Archivo PDF"), QStringLiteral("Impresora")});
    RgDestino->SetItemIndex(dnArchivoPdf);

    BtnAceptar = new TButton(this);
    BtnAceptar->SetName(QStringLiteral("BtnAceptar"));
    BtnAceptar->SetParent(this);
    BtnAceptar->SetCaption(QStringLiteral("&Imprimir"));
    BtnAceptar->SetBounds(118, 134, 100, 28);
    BtnAceptar->SetModalResult(mrOk);
    BtnAceptar->SetDefault(true);

    BtnCancelar = new TButton(this);
    BtnCancelar->SetName(QStringLiteral("BtnCancelar"));
    BtnCancelar->SetParent(this);
    BtnCancelar->SetCaption(QStringLiteral("&Cancelar"));
    BtnCancelar->SetBounds(224, 134, 100, 28);
    BtnCancelar->SetModalResult(mrCancel);
    BtnCancelar->SetCancel(true);
}

void TFrmImprimirNota::Preparar(int count, const QString& title) {
    LblNotas->SetCaption(count == 1 ? QStringLiteral("1 nota de %1").arg(title)
                                    : QStringLiteral("%1 notas de %2").arg(count).arg(title));
}

TFrmImprimirNota::TDestino TFrmImprimirNota::Destino() const {
    return RgDestino->ItemIndex() == dnImpresora ? dnImpresora : dnArchivoPdf;
}
