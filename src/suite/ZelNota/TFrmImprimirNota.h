#pragma once
// Where the notes go: a PDF file the desktop opens, or the printer.

#include "platform/ui/TForm.h"

class TLabel;
class TRadioGroup;
class TButton;

class TFrmImprimirNota : public TForm {
    Q_OBJECT

public:
    enum TDestino { dnArchivoPdf = 0, dnImpresora = 1 };

    explicit TFrmImprimirNota(TComponent* AOwner = nullptr);
    void Preparar(int count, const QString& title);
    TDestino Destino() const;

    TLabel* LblNotas;
    TRadioGroup* RgDestino;
    TButton* BtnAceptar;
    TButton* BtnCancelar;
};
