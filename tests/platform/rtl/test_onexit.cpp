#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

/// Runs `body` inside a scope guarded by an action that logs "undo" (and fails when asked to);
/// returns what the caller saw: "done" or the message of the exception that left the scope.
QString Guarded(QStringList& log, const std::function<void()>& body, bool undoFails) {
    try {
        TOnExit undo([&log, undoFails] {
            log << QStringLiteral("undo");
            if (undoFails) throw Exception(QStringLiteral("deshacer"));
        });
        body();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("done");
}

} // namespace

TEST(OnExit, RunsOnceOnEveryWayOutAndTheFirstFailureWins) {
    struct Case {
        const char* Name;
        bool BodyFails;
        bool UndoFails;
        QString Seen;
    };
    const Case cases[] = {
        {"return", false, false, QStringLiteral("done")},
        {"exception", true, false, QStringLiteral("cuerpo")},
        {"failing undo after a return", false, true, QStringLiteral("deshacer")},
        {"failing undo while unwinding", true, true, QStringLiteral("cuerpo")},
    };
    for (const Case& c : cases) {
        QStringList log;
        const QString seen = Guarded(
            log,
            [&log, &c] {
                log << QStringLiteral("body");
                if (c.BodyFails) throw Exception(QStringLiteral("cuerpo"));
            },
            c.UndoFails);
        EXPECT_EQ(seen, c.Seen) << c.Name;
        EXPECT_EQ(log, QStringList({"body", "undo"})) << c.Name;
    }
}
