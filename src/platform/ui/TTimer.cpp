/*
 * Drives OnTimer from a QTimer: the setters store their value and let Update start or stop the Qt
 * timer, and a timeout reaches Tick through Application->Protect.
 */
#include "platform/ui/TTimer.h"

#include "platform/ui/TApplication.h"

#include <QTimer>

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer((EnsureGuiApplication(), new QTimer())) {
    QObject::connect(FTimer, &QTimer::timeout, this,
                     [this] { Application->Protect(this, [this] { Tick(); }); });
    // The handler is usually bound after construction, so the running state is decided later.
    QTimer::singleShot(0, this, [this] { Update(); });
}

TTimer::~TTimer() {
    delete FTimer;
}

void TTimer::SetInterval(int value) {
    FInterval = value;
    Update();
}

void TTimer::SetEnabled(bool value) {
    FEnabled = value;
    Update();
}

// Starting a running QTimer restarts its wait, so setting Interval again delays the next tick; an
// interval of 0 or less stops it.
void TTimer::Update() {
    if (FEnabled && FInterval > 0)
        FTimer->start(FInterval);
    else
        FTimer->stop();
}

bool TTimer::Running() const {
    return FTimer->isActive();
}

void TTimer::Tick() {
    if (OnTimer) OnTimer(this);
}
