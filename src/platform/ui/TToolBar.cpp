/*
 * Stores the bar's settings and turns each change into a new layout of its tool buttons. Size and
 * indent setters call AlignControls directly, while settings that alter a button's look go through
 * RefreshButtons, which refreshes the buttons first and then aligns them, since a refresh can
 * change the width a caption needs.
 */
#include "platform/ui/TToolBar.h"

#include "platform/ui/TImageList.h"
#include "platform/ui/TToolButton.h"

#include <QToolButton>

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

void TToolBar::SetButtonWidth(int value) {
    FButtonWidth = value;
    AlignControls();
}

void TToolBar::SetButtonHeight(int value) {
    FButtonHeight = value;
    AlignControls();
}

void TToolBar::SetAutoSize(bool value) {
    FAutoSize = value;
    AlignControls();
}

void TToolBar::SetFlat(bool value) {
    FFlat = value;
    RefreshButtons();
}

void TToolBar::SetShowCaptions(bool value) {
    FShowCaptions = value;
    RefreshButtons();
}

void TToolBar::SetIndent(int value) {
    FIndent = value;
    AlignControls();
}

// The old list is let go of completely, notification and signal, before the new one is watched, so
// a replaced list can no longer refresh this bar. Null leaves the bar without images.
void TToolBar::SetImages(TImageList* images) {
    if (FImages) {
        RemoveFreeNotification(FImages);
        QObject::disconnect(FImages, nullptr, this, nullptr);
    }
    FImages = images;
    if (images) {
        FreeNotification(images);
        QObject::connect(images, &TImageList::Changed, this, [this] { RefreshButtons(); });
    }
    RefreshButtons();
}

void TToolBar::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FImages) {
        FImages = nullptr;
        RefreshButtons();
    }
}

int TToolBar::ButtonCount() const {
    int n = 0;
    for (TControl* c : ControlList())
        if (qobject_cast<TToolButton*>(c)) ++n;
    return n;
}

// The index counts tool buttons only and skips other controls; a negative or too large index gives
// null.
TToolButton* TToolBar::Buttons(int index) const {
    for (TControl* c : ControlList())
        if (auto* b = qobject_cast<TToolButton*>(c); b && index-- == 0) return b;
    return nullptr;
}

void TToolBar::RefreshButtons() {
    for (TControl* c : ControlList())
        if (auto* b = qobject_cast<TToolButton*>(c)) b->Refresh();
    AlignControls();
}

// Hidden buttons take no room. With indent 0 and width 23, a button, a separator and a drop-down
// button start at 0, 23 and 31; the last is 23 + 12 = 35 wide, so AutoSize sets the bar to 66.
void TToolBar::AlignControls() {
    TWinControl::AlignControls();
    int x = FIndent;
    for (TControl* c : ControlList()) {
        auto* b = qobject_cast<TToolButton*>(c);
        if (!b || !b->Visible()) continue;
        int w = b->IsSeparator() ? 8 : FButtonWidth;
        if (!b->IsSeparator() && b->Style() == tbsDropDown) w += 12;
        if (FShowCaptions && !b->IsSeparator()) w = qMax(w, b->Button()->sizeHint().width());
        b->SetBounds(x, 2, w, FButtonHeight);
        x += w;
    }
    if (FAutoSize && x != Width()) SetWidth(x);
}
