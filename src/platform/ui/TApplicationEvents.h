#pragma once
// A component that receives the application's events (modal begin and end, exceptions, hints)
// beside the application's own handlers; a form can hold one.

#include "platform/rtl/TComponent.h"
#include "platform/ui/TApplication.h"

class TApplicationEvents : public TComponent {
    Q_OBJECT

public:
    explicit TApplicationEvents(TComponent* AOwner = nullptr);
    ~TApplicationEvents() override;

    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;
    TNotifyEvent OnHint;
    /// When set, exceptions go here instead of the application's message box.
    TExceptionEvent OnException;

    /// The components alive now, in creation order.
    static const QList<TApplicationEvents*>& Instances();
};
