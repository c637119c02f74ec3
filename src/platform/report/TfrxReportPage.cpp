/*
 * Handles a page's margins, its paper orientation and the top-down order of its bands.
 */
#include "platform/report/TfrxReportPage.h"

#include "platform/report/TfrxBand.h"

#include <algorithm>

TfrxReportPage::TfrxReportPage(TComponent* AOwner) : TfrxComponent(AOwner) {}

void TfrxReportPage::SetMargins(double left, double top, double right, double bottom) {
    FLeftMargin = left;
    FTopMargin = top;
    FRightMargin = right;
    FBottomMargin = bottom;
}

void TfrxReportPage::SetOrientation(int value) {
    if (value == FOrientation) return;
    FOrientation = value;
    // While a definition is read, the stored paper size already lies in the stored orientation.
    if (!IsLoading()) std::swap(FPaperWidth, FPaperHeight);
}

QList<TfrxBand*> TfrxReportPage::Bands() const {
    QList<TfrxBand*> bands;
    for (TComponent* c : Components())
        if (auto* band = qobject_cast<TfrxBand*>(c)) bands.append(band);
    // Components() follows ownership, not position, so the bands are sorted on each call. The
    // stable sort leaves bands with an equal Top in the order the page holds them.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const TfrxBand* a, const TfrxBand* b) { return a->Top() < b->Top(); });
    return bands;
}
