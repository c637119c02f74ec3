/*
 * Builds in code a modal dialog that says how many notes will be printed and asks where they go.
 * The caller constructs it, fills the label with Preparar, shows it, and reads Destino after it
 * closes. The radio group's index carries the choice.
 */
#include "TFrmImprimirNota.h"

#include "platform/ui/TButtonRow.h"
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
    // The order of the items above must follow TDestino, because the index is used as the enum
    // value: 0 is the PDF file and 1 the printer.
    RgDestino->SetItemIndex(dnArchivoPdf);

    TButtonRow buttons(this, this, 118, 134, 100, 28, 6);
    BtnAceptar = buttons.Ok(QStringLiteral("BtnAceptar"), QStringLiteral("&Imprimir"));
    BtnCancelar = buttons.Cancel(QStringLiteral("BtnCancelar"));
}

// The title is substituted after the count, so a title that contains "%1" is not expanded itself.
void TFrmImprimirNota::Preparar(int count, const QString& title) {
    LblNotas->SetCaption(count == 1 ? QStringLiteral("1 nota de %1").arg(title)
                                    : QStringLiteral("%1 notas de %2").arg(count).arg(title));
}

// An index other than the printer's, such as -1 for no selection, counts as the PDF file.
TFrmImprimirNota::TDestino TFrmImprimirNota::Destino() const {
    return RgDestino->ItemIndex() == dnImpresora ? dnImpresora : dnArchivoPdf;
}
