/*
 * Shows the report's prepared pages one at a time as a rendered bitmap, under a row of buttons.
 * Navigation and zoom buttons go through SetPageIndex and SetZoom, which clamp the value and then
 * call ShowPage, where the page is drawn and the label and buttons are updated. Pages are read
 * from the report on each use and not copied, so the report must outlive the window. Printing is
 * left to the report, while exporting picks a filter, settles the file name and then passes the
 * filter to the report.
 */
#include "platform/report/TfrxPreviewForm.h"

#include "platform/report/TfrxDOCXExport.h"
#include "platform/report/TfrxPDFExport.h"
#include "platform/report/TfrxPageRenderer.h"
#include "platform/report/TfrxReport.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitmap.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TScrollBox.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <cmath>

// The scroll box must exist before FitPageWidth measures it, and FitPageWidth runs before ShowPage
// so that the first page is rendered just once, at its final zoom.
TfrxPreviewForm::TfrxPreviewForm(TComponent* AOwner, TfrxReport* report) : TForm(AOwner), FReport(report) {
    SetName(QStringLiteral("frxPreviewForm"));
    SetCaption(report->ReportTitle().isEmpty() ? QStringLiteral("Vista Previa") : report->ReportTitle());
    SetBounds(0, 0, 900, 700);
    SetPosition(poScreenCenter);

    PnlBotones = new TPanel(this);
    PnlBotones->SetParent(this);
    PnlBotones->SetAlign(alTop);
    PnlBotones->SetHeight(34);
    PnlBotones->SetCaption(QString());

    int left = 4;
    // Places a button at the running left edge and moves the edge past it with a gap of 4: the
    // first starts at 4, the second at 4 + 32 + 4 = 40. The click handlers capture only the form,
    // because the local edge is gone by the time they run.
    auto button = [&](const QString& name, const QString& caption, int width, TNotifyEvent onClick) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(PnlBotones);
        b->SetCaption(caption);
        b->SetBounds(left, 4, width, 26);
        b->OnClick = std::move(onClick);
        left += width + 4;
        return b;
    };
    BtnPrimera = button(QStringLiteral("BtnPrimera"), QStringLiteral("|<"), 32,
                        [this](TComponent*) { SetPageIndex(0); });
    BtnAnterior = button(QStringLiteral("BtnAnterior"), QStringLiteral("<"), 32,
                         [this](TComponent*) { SetPageIndex(FPageIndex - 1); });
    BtnSiguiente = button(QStringLiteral("BtnSiguiente"), QStringLiteral(">"), 32,
                          [this](TComponent*) { SetPageIndex(FPageIndex + 1); });
    BtnUltima = button(QStringLiteral("BtnUltima"), QStringLiteral(">|"), 32,
                       [this](TComponent*) { SetPageIndex(PageCount() - 1); });
    LblPagina = new TLabel(this);
    LblPagina->SetName(QStringLiteral("LblPagina"));
    LblPagina->SetParent(PnlBotones);
    LblPagina->SetBounds(left, 10, 110, 16);
    left += 114;
    BtnAcercar = button(QStringLiteral("BtnAcercar"), QStringLiteral("+"), 32,
                        [this](TComponent*) { SetZoom(FZoom * 1.25); });
    BtnAlejar = button(QStringLiteral("BtnAlejar"), QStringLiteral("-"), 32,
                       [this](TComponent*) { SetZoom(FZoom / 1.25); });
    BtnAncho = button(QStringLiteral("BtnAncho"), QStringLiteral("Ancho de página"), 110,
                      [this](TComponent*) { SetZoom(PageWidthZoom()); });
    BtnImprimir = button(QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"), 80,
                         [this](TComponent*) { FReport->Print(); });
    // The filter is looked up at the click, so one added to the report's owner after the window
    // was built is still found.
    BtnPDF = button(QStringLiteral("BtnPDF"), QStringLiteral("PDF"), 60,
                    [this](TComponent*) { ExportTo(*PDFExport()); });
    BtnDOCX = button(QStringLiteral("BtnDOCX"), QStringLiteral("Word"), 60,
                     [this](TComponent*) { ExportTo(*DOCXExport()); });
    BtnCerrar = TButtonRow(this, PnlBotones, left, 4, 70, 26).Cancel(QStringLiteral("BtnCerrar"),
                                                                      QStringLiteral("Cerrar"));
    BtnCerrar->OnClick = [this](TComponent*) { Close(); };

    SbxPagina = new TScrollBox(this);
    SbxPagina->SetName(QStringLiteral("SbxPagina"));
    SbxPagina->SetParent(this);
    SbxPagina->SetAlign(alClient);
    ImgPagina = new TImage(this);
    ImgPagina->SetName(QStringLiteral("ImgPagina"));
    ImgPagina->SetParent(SbxPagina);
    ImgPagina->SetAutoSize(true);

    // Fallbacks for a report whose owner has no filter of its own; the form owns them.
    FOwnPDF = new TfrxPDFExport(this);
    FOwnDOCX = new TfrxDOCXExport(this);
    FitPageWidth();
    ShowPage();
}

// Divides the free pixels by the page's width in units: 600 pixels of room and a page 794 units
// wide give 599 / 794, about 0.75. The result is not clamped here, callers do that. With no pages
// the current zoom comes back, so the button changes nothing.
double TfrxPreviewForm::PageWidthZoom() const {
    if (PageCount() == 0) return FZoom;
    // The page is taller than the area at any useful zoom: its vertical bar takes a share of the width.
    QScrollArea* area = SbxPagina->ScrollArea();
    const int room = area->width() - 2 * area->frameWidth() - area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The image is as wide as the page at the zoom, rounded: one pixel is kept for the rounding.
    return std::max(1, room - 1) / FReport->PreparedPages().Page(FPageIndex).WidthUnits();
}

void TfrxPreviewForm::FitPageWidth() {
    if (PageCount() == 0) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect screenArea = screen->availableGeometry();
    // Room for the window's frame, which the platform draws outside its bounds.
    constexpr int kFrame = 16, kTitle = 40;
    QScrollArea* area = SbxPagina->ScrollArea();
    // Everything beside the page across the window: the borders around the area, the area's own
    // frame, the scroll bar and the rounding pixel. It has to reserve the same things as
    // PageWidthZoom, or the fitted window would still need a horizontal bar.
    const int around = Width() - area->width() + 2 * area->frameWidth() +
                       area->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 1;
    const TfrxPreparedPage& page = FReport->PreparedPages().Page(0);
    const int wanted = int(std::ceil(page.WidthUnits())) + around;
    // The window grows to fit but shrinks only when the screen demands it. With 40 pixels around
    // it, a page 794 units wide wants 834 and the window stays at 900; one of 1123 units wants
    // 1163 and gets it on a 1920 screen, where the limit is 1904.
    const int width = std::min(std::max(Width(), wanted), screenArea.width() - kFrame);
    const int height = std::min(std::max(Height(), int(screenArea.height() * 0.9)), screenArea.height() - kTitle);
    SetBounds(Left(), Top(), width, height);
    // Reached only when the screen cut the width. It comes after SetBounds because PageWidthZoom
    // measures the area as resized, and it sets the field directly since the constructor calls
    // ShowPage next.
    if (width < wanted) FZoom = std::clamp(PageWidthZoom(), 0.25, 1.0);
}

int TfrxPreviewForm::PageCount() const {
    return FReport->PreparedPages().Count();
}

void TfrxPreviewForm::SetPageIndex(int value) {
    // Lets the buttons pass index - 1 or index + 1 unchecked: -1 becomes 0, and with no pages the
    // inner maximum keeps the upper bound at 0, as clamp needs a bound not below the lower one.
    FPageIndex = std::clamp(value, 0, std::max(0, PageCount() - 1));
    ShowPage();
}

void TfrxPreviewForm::SetZoom(double value) {
    // Steps of 1.25 stop at the limits: the seventh enlargement from 1 would be 4.77 and gives 4,
    // so the next reduction lands on 3.2 and not on the earlier 3.81.
    FZoom = std::clamp(value, 0.25, 4.0);
    ShowPage();
}

// An empty report shows "Página 0 de 0", an empty bitmap and all four navigation buttons disabled.
// Zooming renders the page anew at 96 * zoom dpi instead of stretching the old bitmap, so text
// stays sharp.
void TfrxPreviewForm::ShowPage() {
    const int count = PageCount();
    LblPagina->SetCaption(QStringLiteral("Página %1 de %2").arg(count ? FPageIndex + 1 : 0).arg(count));
    BtnPrimera->SetEnabled(FPageIndex > 0);
    BtnAnterior->SetEnabled(FPageIndex > 0);
    BtnSiguiente->SetEnabled(FPageIndex + 1 < count);
    BtnUltima->SetEnabled(FPageIndex + 1 < count);
    TBitmap bitmap;
    if (count)
        bitmap.Image() =
            TfrxPageRenderer::RenderToImage(FReport->PreparedPages().Page(FPageIndex), 96 * FZoom);
    ImgPagina->Picture()->SetBitmap(bitmap);
    // The scroll box sizes its area to its children when aligning, not when one of them grows.
    SbxPagina->AlignControls();
}

// Looks only at the direct components of the report's owner and takes the first match. The cast is
// unchecked, so className must name a class derived from TfrxCustomExportFilter.
TfrxCustomExportFilter* TfrxPreviewForm::FindFilter(const char* className,
                                                    TfrxCustomExportFilter* fallback) const {
    if (TComponent* owner = FReport->Owner())
        for (TComponent* c : owner->Components())
            if (c->InheritsFrom(className)) return static_cast<TfrxCustomExportFilter*>(c);
    return fallback;
}

TfrxCustomExportFilter* TfrxPreviewForm::PDFExport() const {
    return FindFilter("TfrxPDFExport", FOwnPDF);
}

TfrxCustomExportFilter* TfrxPreviewForm::DOCXExport() const {
    return FindFilter("TfrxDOCXExport", FOwnDOCX);
}

// The dialog is skipped only when the filter has it turned off and already carries a file name.
// Cancelling returns before the filter's name is changed; a chosen name stays in the filter
// afterwards.
bool TfrxPreviewForm::ExportTo(TfrxCustomExportFilter& filter) {
    if (filter.ShowDialog() || filter.FileName().isEmpty()) {
        TSaveDialog dialog(nullptr);
        dialog.SetFilter(filter.FilterDesc());
        dialog.SetDefaultExt(filter.DefaultExt());
        QString proposed = FReport->ReportTitle().isEmpty() ? FReport->Name() : FReport->ReportTitle();
        // Characters that Windows forbids in file names become underscores: the title "Ventas
        // 01/02" is proposed as "Ventas 01_02.pdf" for a PDF.
        proposed.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
        dialog.SetFileName(proposed + '.' + filter.DefaultExt());
        if (!dialog.Execute()) return false;
        filter.SetFileName(dialog.FileName());
    }
    // The report prepares itself first if it has no pages yet. An exception from here skips the
    // saved message.
    FReport->Export(filter);
    ShowFileSaved(filter.FileName());
    return true;
}
