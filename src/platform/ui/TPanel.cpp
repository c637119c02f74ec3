/*
 * Paints a panel and works out where its aligned children may go. PanelWidget reads the bevel,
 * border and caption settings straight from its TPanel at each paint, working inwards from the
 * edge. AlignRect adds up the same insets, so a setter that changes one must both repaint and
 * realign the children.
 */
#include "platform/ui/TPanel.h"

#include "platform/ui/Graphics.h"

#include <QPainter>

namespace {

// Shrinks r by one pixel on each side per ring, so the caller goes on drawing inside the bevel.
// bvSpace takes up the room without drawing, while bvNone leaves r as it was. The bottom and right
// lines are drawn last and so own the corners they share with the other two.
void DrawBevel(QPainter& p, QRect& r, int cut, int width) {
    if (cut == bvNone) return;
    const QColor light = ColorToQColor(clBtnHighlight);
    const QColor dark = ColorToQColor(clBtnShadow);
    for (int i = 0; i < width; ++i) {
        if (cut != bvSpace) {
            const QColor topLeft = cut == bvRaised ? light : dark;
            const QColor bottomRight = cut == bvRaised ? dark : light;
            p.setPen(topLeft);
            p.drawLine(r.left(), r.top(), r.right(), r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom());
            p.setPen(bottomRight);
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

class PanelWidget : public QWidget {
public:
    TPanel* panel = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        // The link is set only after the widget has been constructed.
        if (!panel) return;
        QPainter p(this);
        QRect r = rect();
        DrawBevel(p, r, panel->FBevelOuter, panel->FBevelWidth);
        r.adjust(panel->FBorderWidth, panel->FBorderWidth, -panel->FBorderWidth, -panel->FBorderWidth);
        DrawBevel(p, r, panel->FBevelInner, panel->FBevelWidth);
        const QString caption = panel->ShownCaption();
        if (caption.isEmpty()) return;
        p.setPen(palette().color(QPalette::WindowText));
        const int h = panel->FAlignment == taLeftJustify    ? Qt::AlignLeft
                      : panel->FAlignment == taRightJustify ? Qt::AlignRight
                                                            : Qt::AlignHCenter;
        p.drawText(r.adjusted(2, 0, -2, 0), h | Qt::AlignVCenter | Qt::TextShowMnemonic, caption);
    }
};

QString TPanel::ShownCaption() const {
    // With a width of 185 and no border, the text gets 185 - 2 * 2 = 181 pixels.
    const int room = Width() - 2 * (FBorderWidth + 2); // the border and the caption's margins
    return Widget()->fontMetrics().elidedText(Caption(), Qt::ElideRight, qMax(0, room), Qt::TextShowMnemonic);
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner, NewWidget<PanelWidget>()) {
    static_cast<PanelWidget*>(Widget())->panel = this;
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(int value) {
    FBevelOuter = value;
    Widget()->update();
    AlignControls();
}

void TPanel::SetBevelInner(int value) {
    FBevelInner = value;
    Widget()->update();
    AlignControls();
}

void TPanel::SetBevelWidth(int value) {
    // A width below 1 is raised to 1; a bevel is taken away with bvNone instead.
    FBevelWidth = qMax(1, value);
    Widget()->update();
    AlignControls();
}

void TPanel::SetBorderWidth(int value) {
    FBorderWidth = qMax(0, value);
    Widget()->update();
    AlignControls();
}

void TPanel::SetAlignment(int value) {
    FAlignment = value;
    // No realigning here: the alignment moves the caption only and plays no part in AlignRect.
    Widget()->update();
}

QRect TPanel::AlignRect() const {
    // Aligned children sit inside the bevels and the border, as on the host.
    int inset = FBorderWidth;
    // With a border of 3, a bevel width of 2 and both bevels on, the inset is 3 + 2 + 2 = 7, so a
    // client area of 185 by 41 leaves 171 by 27.
    if (FBevelOuter != bvNone) inset += FBevelWidth;
    if (FBevelInner != bvNone) inset += FBevelWidth;
    return QRect(inset, inset, qMax(0, ClientWidth() - 2 * inset), qMax(0, ClientHeight() - 2 * inset));
}
