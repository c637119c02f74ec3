/*
 * Keeps the installed driver without owning it and falls back to a Qt driver built on first use.
 */
#include "platform/ui/TUIDriver.h"

#include "platform/ui/TQtUIDriver.h"

namespace {
TUIDriver* gDriver = nullptr;
}

TUIDriver* UIDriver() {
    static TQtUIDriver qtDriver;
    return gDriver ? gDriver : &qtDriver;
}

TUIDriver* SetUIDriver(TUIDriver* driver) {
    TUIDriver* previous = gDriver;
    gDriver = driver;
    return previous;
}
