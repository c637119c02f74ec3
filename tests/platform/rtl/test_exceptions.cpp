/*
 * Checks that RaiseWithContext, called from a catch block, raises the given class with a prefix
 * before the caught message, while a silent abort keeps its own class and text. Each case throws
 * something different, and Seen reports what arrives outside.
 */
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

/// What the caller of a block that re-raises with "Al guardar: " sees: the class and message that
/// arrive, or "other" for something outside both hierarchies.
QString Seen(const std::function<void()>& body) {
    try {
        try {
            body();
        } catch (...) {
            // Must run inside the handler, because it is given no exception and has to find the
            // one being handled.
            RaiseWithContext<EInOutError>(QStringLiteral("Al guardar: "));
        }
    } catch (const Exception& e) {
        return e.ClassName() + QStringLiteral("|") + e.Message();
    } catch (...) {
        return QStringLiteral("other");
    }
    return QStringLiteral("none");
}

} // namespace

TEST(Exceptions, RaiseWithContextPutsTheContextBeforeTheMessageAndLeavesTheSilentAbortAlone) {
    struct Case {
        const char* Name;
        std::function<void()> Body;
        QString Seen;
    };
    // A thrown int carries no message to prefix, so it must arrive as something outside both
    // hierarchies.
    const Case cases[] = {
        {"exception of the hierarchy",
         [] { throw EDatabaseError(QStringLiteral("clave duplicada")); },
         QStringLiteral("EInOutError|Al guardar: clave duplicada")},
        {"standard exception", [] { throw std::runtime_error("disco lleno"); },
         QStringLiteral("EInOutError|Al guardar: disco lleno")},
        {"silent abort", [] { Abort(); }, QStringLiteral("EAbort|Operation aborted")},
        {"neither", [] { throw 42; }, QStringLiteral("other")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Seen(c.Body), c.Seen) << c.Name;
}
