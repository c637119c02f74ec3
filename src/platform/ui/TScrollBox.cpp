/*
 * Puts the child controls on a client widget inside a QScrollArea and sizes that widget itself in
 * AlignControls(). The scroll area then shows its bars wherever the client is larger than the
 * viewport.
 */
#include "platform/ui/TScrollBox.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QScrollArea>()) {
    QScrollArea* area = ScrollArea();
    area->setWidgetResizable(false);
    area->setFrameShape(QFrame::StyledPanel);
    FClient = new QWidget();
    // The scroll area takes ownership of FClient.
    area->setWidget(FClient);
    area->viewport()->installEventFilter(this);
    InstallClientWatcher();
    SetBounds(0, 0, 185, 41);
}

QScrollArea* TScrollBox::ScrollArea() const {
    return static_cast<QScrollArea*>(Widget());
}

int TScrollBox::ClientWidth() const {
    return qMax(0, Width() - 2 * ScrollArea()->frameWidth());
}
int TScrollBox::ClientHeight() const {
    return qMax(0, Height() - 2 * ScrollArea()->frameWidth());
}

void TScrollBox::AlignControls() {
    // The client covers the visible area and every unaligned child; room is left for the scroll
    // bars that this makes necessary, so that no needless horizontal bar appears.
    int extentWidth = 0, extentHeight = 0;
    for (TControl* c : ControlList())
        if (c->Visible() && c->Align() == alNone) {
            extentWidth = qMax(extentWidth, c->Left() + c->Width());
            extentHeight = qMax(extentHeight, c->Top() + c->Height());
        }
    const QSize available = ScrollArea()->maximumViewportSize();
    const int bar = ScrollArea()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool vertical = extentHeight > available.height();
    // With a 200 by 100 viewport, a 16-pixel bar and children reaching 150 by 150, a vertical bar
    // is needed and the client becomes 184 by 150; left at 200 wide it would call for a horizontal
    // bar too.
    const bool horizontal = extentWidth > available.width() - (vertical ? bar : 0);
    FClient->resize(qMax(extentWidth, available.width() - (vertical ? bar : 0)),
                    qMax(extentHeight, available.height() - (horizontal ? bar : 0)));
    // Runs after the resize, so the base class aligns with the client at its final size.
    TWinControl::AlignControls();
}

void TScrollBox::ScrollInView(TControl* control) {
    // Does nothing for a null control or one without a widget.
    if (control && control->Widget()) ScrollArea()->ensureWidgetVisible(control->Widget());
}
