/*
 * Writes prepared pages to a PDF through one QPdfWriter and one QPainter that stay open for the
 * whole document, and leaves the drawing itself to TfrxPageRenderer.
 */
#include "platform/report/TfrxPDFExport.h"

#include "platform/report/TfrxPageRenderer.h"
#include "platform/ui/TApplication.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {
constexpr int kResolution = 600;

QPageLayout LayoutOf(const TfrxPreparedPage& page) {
    // The prepared page already lies in its orientation; the PDF page is simply that size.
    return QPageLayout(QPageSize(QSizeF(page.PaperWidth, page.PaperHeight), QPageSize::Millimeter),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}
} // namespace

void TfrxPDFExport::Export(const TfrxPreparedPages& pages) {
    EnsureGuiApplication();
    if (FileName().isEmpty()) throw EfrxReportError(QStringLiteral("No file name for the PDF export"));
    QPdfWriter writer(FileName());
    writer.setResolution(kResolution);
    writer.setCreator(QStringLiteral("Tesmar"));
    // Beginning the painter already opens the first page, so its size must be set before that;
    // later pages get theirs just before newPage().
    if (pages.Count() > 0) writer.setPageLayout(LayoutOf(pages.Page(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        throw EfrxReportError(QStringLiteral("Cannot write the file %1").arg(FileName()));
    for (int i = 0; i < pages.Count(); ++i) {
        if (i > 0) {
            writer.setPageLayout(LayoutOf(pages.Page(i)));
            writer.newPage();
        }
        // A report unit is 1/96 inch, so 600 dpi gives a scale of 6.25 device pixels per unit.
        TfrxPageRenderer::Draw(painter, pages.Page(i), kResolution / 96.0);
    }
    painter.end();
}
