#pragma once
// Failed log-ins slow the next ones down: after a few failures for one user or from one address,
// further attempts of that user or address are refused for a time that doubles with each failure.
// The counts live in the database (SV_INTEN), so that guesses spread over several servers of one
// database count together. Thread-safe: it keeps nothing but its options.

#include "appserver/SqlBackend.h"

#include <QString>

struct LoginThrottleOptions {
    int FreeAttempts = 5;    // failures in a row before the first lock
    int FirstLockSeconds = 2;
    int MaxLockSeconds = 300;
    int ForgetSeconds = 900; // failures older than this no longer count
};

class LoginThrottle {
public:
    explicit LoginThrottle(LoginThrottleOptions options = {}) : FOptions(options) {}

    /// Seconds the user or the address must still wait before trying again; 0 when they may.
    int WaitSeconds(SqlBackend& db, const QString& user, const QString& address) const;
    void Failed(SqlBackend& db, const QString& user, const QString& address) const;
    /// A good password clears the user's failures (not the address's: one account known to an
    /// attacker must not reset the count of guesses at others).
    void Succeeded(SqlBackend& db, const QString& user) const;

private:
    void Count(SqlBackend& db, const QString& key, const QDateTime& now) const;

    LoginThrottleOptions FOptions;
};

/// The refusal while locked: says nothing about whether the user exists.
QString LoginThrottledMessage();
