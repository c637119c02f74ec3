#pragma once
// Failed log-ins slow the next ones down: after a few failures for one user or from one address,
// further attempts of that user or address are refused for a time that doubles with each failure.
// Shared by every connection of a server; thread-safe.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <mutex>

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
    int WaitSeconds(const QString& user, const QString& address);
    void Failed(const QString& user, const QString& address);
    /// A good password clears the user's failures (not the address's: one account known to an
    /// attacker must not reset the count of guesses at others).
    void Succeeded(const QString& user);

private:
    struct Entry {
        int Failures = 0;
        QDateTime Last;
        QDateTime LockedUntil;
    };
    void Count(const QString& key, const QDateTime& now);
    void Prune(const QDateTime& now);

    LoginThrottleOptions FOptions;
    std::mutex FLock;
    QHash<QString, Entry> FEntries;
};

/// The refusal while locked: says nothing about whether the user exists.
QString LoginThrottledMessage();
