#pragma once
// A stored chart drawn over the data on screen, which the user can save as a PNG picture.

#include "platform/ui/TForm.h"

#include "TDefGrafica.h"

#include <QImage>

class TImage;
class TStringGrid;
class TButton;

class TFrmGrafica : public TForm {
    Q_OBJECT

public:
    explicit TFrmGrafica(TComponent* AOwner = nullptr);

    /// The drawn chart, and its values in the grid beside it.
    void MostrarImagen(const QImage& image, const QList<TPuntoGrafica>& serie);
    /// Asks for a file name and saves the picture there; false when cancelled or not written.
    bool Exportar();

    TImage* ImgGrafica;
    TStringGrid* GrdValores;
    TButton* BtnExportar;
    TButton* BtnCerrar;

private:
    QImage FImage;
};
