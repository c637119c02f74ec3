/*
 * Keeps one process-wide list of live components: construction appends, destruction removes, so
 * Instances() holds creation order and no destroyed entries.
 */
#include "platform/ui/TApplicationEvents.h"

namespace {
QList<TApplicationEvents*>& Registry() {
    static QList<TApplicationEvents*> list;
    return list;
}
} // namespace

TApplicationEvents::TApplicationEvents(TComponent* AOwner) : TComponent(AOwner) {
    Registry().append(this);
}

TApplicationEvents::~TApplicationEvents() {
    Registry().removeOne(this);
}

const QList<TApplicationEvents*>& TApplicationEvents::Instances() {
    return Registry();
}
