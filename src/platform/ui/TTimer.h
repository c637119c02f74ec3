#pragma once
// A timer component: OnTimer every Interval milliseconds while Enabled.

#include "platform/rtl/TComponent.h"
#include "platform/ui/UITypes.h"

class QTimer;

class TTimer : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

public:
    explicit TTimer(TComponent* AOwner = nullptr);
    ~TTimer() override;

    int Interval() const { return FInterval; }
    void SetInterval(int value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    /// Fires one tick now (what the timer does when its interval elapses).
    void Tick();
    /// True when the Qt timer is running (enabled, with an interval and a handler).
    bool Running() const;

    TNotifyEvent OnTimer;

private:
    void Update();

    int FInterval = 1000;
    bool FEnabled = true;
    QTimer* FTimer;
};
