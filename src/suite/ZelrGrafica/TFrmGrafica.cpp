/*
 * Shows a drawn chart beside a grid with the figures behind it, and saves the picture as a PNG
 * file. MostrarImagen has to run before the window is useful: it fills the image control and the
 * grid, and keeps in FImage the picture that Exportar later writes. The form's caption serves as
 * the suggested file name.
 */
#include "TFrmGrafica.h"

#include "DibujoGrafica.h"

#include "suite/ZelError/ZelSupport.h"

#include "platform/rtl/SuitePaths.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TUIDriver.h"

TFrmGrafica::TFrmGrafica(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmGrafica"));
    SetClientWidth(1092);
    SetClientHeight(596);
    SetPosition(poScreenCenter);

    ImgGrafica = new TImage(this);
    ImgGrafica->SetName(QStringLiteral("ImgGrafica"));
    ImgGrafica->SetParent(this);
    // The same size as the default of DibujarGrafica, so such an image starts unscaled. The
    // anchors let it grow with the window, and the proportional stretch keeps its shape.
    ImgGrafica->SetBounds(16, 16, 820, 520);
    ImgGrafica->SetAnchors(akLeft | akTop | akRight | akBottom);
    ImgGrafica->SetStretch(true);
    ImgGrafica->SetProportional(true);

    GrdValores = new TStringGrid(this);
    GrdValores->SetName(QStringLiteral("GrdValores"));
    GrdValores->SetParent(this);
    GrdValores->SetBounds(852, 16, 224, 520);
    GrdValores->SetAnchors(akTop | akRight | akBottom);
    GrdValores->SetFixedCols(0);
    GrdValores->SetFixedRows(1);
    GrdValores->SetColCount(2);
    GrdValores->SetRowCount(2);
    GrdValores->SetColWidths(0, 110);
    GrdValores->SetColWidths(1, 90);
    GrdValores->SetCells(0, 0, QStringLiteral("Grupo"));
    GrdValores->SetCells(1, 0, QStringLiteral("Valor"));

    TButtonRow buttons(this, this, 840, 552, 130, 28);
    BtnExportar = buttons.Other(QStringLiteral("BtnExportar"), QStringLiteral("E&xportar PNG..."));
    BtnExportar->OnClick = [this](TComponent*) { Exportar(); };
    BtnCerrar = buttons.Width(100).Close(QStringLiteral("BtnCerrar"));
    for (TButton* button : {BtnExportar, BtnCerrar})
        button->SetAnchors(akRight | akBottom);
}

void TFrmGrafica::MostrarImagen(const QImage& image, const QList<TPuntoGrafica>& serie) {
    // Exporting uses this copy, so the file has the size the chart was drawn at, whatever the
    // window's current size.
    FImage = image;
    ImgGrafica->Picture()->SetBitmap(TBitmap(image));
    // One row for the headings plus at least one below them, even for an empty series, so the
    // fixed row is never the only one.
    GrdValores->SetRowCount(1 + qMax(1, int(serie.size())));
    for (int i = 0; i < serie.size(); ++i) {
        GrdValores->SetCells(0, i + 1, serie[i].Grupo);
        GrdValores->SetCells(1, i + 1, FormatoValor(serie[i].Valor));
    }
}

// Returns true once the file is written. Cancelling the dialog gives false without a message, and
// a failed save gives false after showing one.
bool TFrmGrafica::Exportar() {
    TFileDialogRequest request;
    request.Title = QStringLiteral("Exportar gráfica");
    request.FileName = Caption().trimmed() + QStringLiteral(".png");
    request.Filter = QStringLiteral("Imagen PNG (*.png)|*.png");
    request.DefaultExt = QStringLiteral("png");
    request.OverwritePrompt = true;
    if (!UIDriver()->SaveFile(request)) return false;
    // The request works both ways: it goes in with the suggested name and comes back with the path
    // the user chose.
    QString file = request.FileName;
    if (ExtractFileExt(file).isEmpty()) file += QStringLiteral(".png");
    // The format is given explicitly, so the content is PNG even when the user typed another
    // extension, which is kept.
    if (!FImage.save(file, "PNG")) {
        ZelShowMessage(QStringLiteral("No fue posible guardar la imagen en ") + file, Caption(),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}
