/*
 * Keeps Min, Max and Position consistent in its own fields and copies them to the Qt bar in
 * Apply(). Each setter here ends there, so the fields stay the source of truth.
 */
#include "platform/ui/TProgressBar.h"

#include <QProgressBar>

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner, NewWidget<QProgressBar>()) {
    Bar()->setTextVisible(false);
    Bar()->setFocusPolicy(Qt::NoFocus);
    Apply();
    SetBounds(0, 0, 150, 17);
}

QProgressBar* TProgressBar::Bar() const {
    return static_cast<QProgressBar*>(Widget());
}

void TProgressBar::SetMin(int value) {
    FMin = value;
    // Min pushes Max along: with 0..100, SetMin(120) gives 120..120 and the position becomes 120.
    if (FMax < FMin) FMax = FMin;
    SetPosition(FPosition);
}

void TProgressBar::SetMax(int value) {
    FMax = value;
    if (FMin > FMax) FMin = FMax;
    SetPosition(FPosition);
}

void TProgressBar::SetPosition(int value) {
    FPosition = qBound(FMin, value, FMax);
    Apply();
}

void TProgressBar::SetStyle(int value) {
    FStyle = value;
    Apply();
}

void TProgressBar::Apply() {
    // Only the Qt range changes here; FPosition is kept and shown again when the style leaves
    // pbstMarquee.
    if (FStyle == pbstMarquee) {
        Bar()->setRange(0, 0); // Qt's busy indicator
        return;
    }
    Bar()->setRange(FMin, FMax);
    Bar()->setValue(FPosition);
}
