#include "platform/ui/TScrollBox.h"

#include <QScrollArea>
#include <QScrollBar>

TScrollBox::TScrollBox(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QScrollArea>()) {
    QScrollArea* area = ScrollArea();
    area->setWidgetResizable(false);
    area->setFrameShape(QFrame::StyledPanel);
    FClient = new QWidget();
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
    // The client is at least the visible area, and large enough for the unaligned children.
    int width = ClientWidth(), height = ClientHeight();
    for (TControl* c : ControlList())
        if (c->Visible() && c->Align() == alNone) {
            width = qMax(width, c->Left() + c->Width());
            height = qMax(height, c->Top() + c->Height());
        }
    FClient->resize(width, height);
    TWinControl::AlignControls();
}

void TScrollBox::ScrollInView(TControl* control) {
    if (control && control->Widget()) ScrollArea()->ensureWidgetVisible(control->Widget());
}
