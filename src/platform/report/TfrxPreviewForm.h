#pragma once
// The preview window of a prepared report: page navigation, zoom, print and export to PDF and
// Word. Shown modally through the UI driver; the report's OnPreview handler may change it first.

#include "platform/ui/TForm.h"

class TButton;
class TfrxCustomExportFilter;
class TfrxReport;
class TImage;
class TLabel;
class TPanel;
class TScrollBox;

class TfrxPreviewForm : public TForm {
    Q_OBJECT

public:
    TfrxPreviewForm(TComponent* AOwner, TfrxReport* report);

    TfrxReport* Report() const { return FReport; }
    /// 0-based index of the page shown.
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int value);
    int PageCount() const;
    /// 1 shows the page at its real size.
    double Zoom() const { return FZoom; }
    void SetZoom(double value);
    /// The zoom at which the page's whole width shows in the page area as it is now.
    double PageWidthZoom() const;
    /// Exports through the filter, asking for the file name first when it shows its dialog;
    /// false when the user cancelled.
    bool ExportTo(TfrxCustomExportFilter& filter);
    /// The export filters offered: the report owner's own, else the preview's.
    TfrxCustomExportFilter* PDFExport() const;
    TfrxCustomExportFilter* DOCXExport() const;

    TPanel* PnlBotones;
    TButton* BtnPrimera;
    TButton* BtnAnterior;
    TButton* BtnSiguiente;
    TButton* BtnUltima;
    TButton* BtnAcercar;
    TButton* BtnAlejar;
    TButton* BtnAncho;
    TButton* BtnImprimir;
    TButton* BtnPDF;
    TButton* BtnDOCX;
    TButton* BtnCerrar;
    TLabel* LblPagina;
    TScrollBox* SbxPagina;
    TImage* ImgPagina;

private:
    void ShowPage();
    /// Sizes the window to show a whole page width within the screen; on a screen too narrow
    /// for that the page is zoomed to the width there is.
    void FitPageWidth();
    TfrxCustomExportFilter* FindFilter(const char* className, TfrxCustomExportFilter* fallback) const;

    TfrxReport* FReport;
    TfrxCustomExportFilter* FOwnPDF;
    TfrxCustomExportFilter* FOwnDOCX;
    int FPageIndex = 0;
    double FZoom = 1;
};
