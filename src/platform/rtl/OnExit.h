#pragma once
// Undo on the way out of a scope: the action runs when the guard ends, on a return as on an
// exception, so that "set, then restore" needs neither a catch-and-rethrow nor a second restore.

#include <exception>
#include <utility>

template <class F>
class TOnExit {
public:
    explicit TOnExit(F action) : FAction(std::move(action)) {}
    /// A failure of the action reaches the caller, unless an exception is already leaving the
    /// scope: then that first failure is the one the caller sees.
    ~TOnExit() noexcept(false) {
        if (std::uncaught_exceptions() == FUncaught) {
            FAction();
            return;
        }
        try {
            FAction();
        } catch (...) {
            // A second exception while unwinding would end the program.
        }
    }
    TOnExit(const TOnExit&) = delete;
    TOnExit& operator=(const TOnExit&) = delete;

private:
    F FAction;
    int FUncaught = std::uncaught_exceptions();
};
