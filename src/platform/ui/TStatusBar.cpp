/*
 * Draws a status bar by hand and keeps its panels. TStatusBar owns the TStatusPanel objects, and
 * StatusWidget reads them back through its bar pointer when it paints. Setters that affect the
 * picture store the value and ask for a repaint, so several changes in a row can share one paint.
 * PanelRect supplies the layout, worked out afresh from the panel widths.
 */
#include "platform/ui/TStatusBar.h"

#include "platform/ui/Graphics.h"

#include <QPainter>

namespace {

class StatusWidget : public QWidget {
public:
    TStatusBar* bar = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!bar) return;
        QPainter p(this);
        const QColor shadow = ColorToQColor(clBtnShadow), light = ColorToQColor(clBtnHighlight);
        // Dark top and left edges with light bottom and right ones make the panel look pressed in.
        // It leaves the light pen set, so the text colour has to be chosen again before drawing
        // text.
        auto sunken = [&](const QRect& r) {
            p.setPen(shadow);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(light);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        };
        p.setPen(palette().color(QPalette::WindowText));
        // Simple mode paints one text over the whole bar; the panels stay stored and return when
        // it is switched off.
        if (bar->SimplePanel()) {
            const QRect r = rect().adjusted(0, 2, -1, -1);
            sunken(r);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bar->SimpleText());
            return;
        }
        for (int i = 0; i < bar->PanelCount(); ++i) {
            // The trimmed right edge makes the gap between panels: a 50 pixel panel at x 0 draws
            // its frame over 0 to 47, and the next starts at 50.
            const QRect r = bar->PanelRect(i).adjusted(0, 2, -2, -1);
            sunken(r);
            TStatusPanel* panel = bar->Panels(i);
            const int a = panel->Alignment();
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r.adjusted(4, 0, -4, 0),
                       Qt::AlignVCenter | (a == taRightJustify ? Qt::AlignRight
                                           : a == taCenter     ? Qt::AlignHCenter
                                                               : Qt::AlignLeft),
                       panel->Text());
        }
    }
};

} // namespace

void TStatusPanel::SetText(const QString& value) {
    FText = value;
    // FBar is null until AddPanel sets it, so a panel without a bar just stores the value.
    if (FBar) FBar->Widget()->update();
}

void TStatusPanel::SetWidth(int value) {
    FWidth = value;
    if (FBar) FBar->Widget()->update();
}

void TStatusPanel::SetAlignment(int value) {
    FAlignment = value;
    if (FBar) FBar->Widget()->update();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TControl(AOwner, NewWidget<StatusWidget>()) {
    static_cast<StatusWidget*>(Widget())->bar = this;
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 19);
    SetAlign(alBottom);
}

TStatusPanel* TStatusBar::Panels(int index) const {
    if (index < 0 || index >= PanelCount())
        throw EListError(QStringLiteral("Índice de lista fuera de límites (%1)").arg(index));
    return FPanels[size_t(index)].get();
}

TStatusPanel* TStatusBar::AddPanel() {
    auto panel = std::make_unique<TStatusPanel>();
    // The index is taken before the push, so the first panel gets 0.
    panel->FBar = this;
    panel->FIndex = PanelCount();
    FPanels.push_back(std::move(panel));
    Widget()->update();
    // The vector holds pointers, so the returned panel keeps its address as more are added. It
    // stays valid until ClearPanels or the end of the bar.
    return FPanels.back().get();
}

void TStatusBar::ClearPanels() {
    FPanels.clear();
    Widget()->update();
}

void TStatusBar::SetSimplePanel(bool value) {
    FSimplePanel = value;
    Widget()->update();
}

void TStatusBar::SetSimpleText(const QString& value) {
    FSimpleText = value;
    Widget()->update();
}

void TStatusBar::SetSizeGrip(bool value) {
    FSizeGrip = value;
}

// Expects an index of an existing panel. With widths 50, 80 and 50 on a bar 185 wide, the last
// panel starts at 130 and gets 55. If the earlier panels already fill the bar, the last one gets
// width 0, not a negative one.
QRect TStatusBar::PanelRect(int index) const {
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += FPanels[size_t(i)]->Width();
    const int w = index == PanelCount() - 1 ? qMax(0, Width() - x) : FPanels[size_t(index)]->Width();
    return QRect(x, 0, w, Height());
}
