#include "appserver/LoginThrottle.h"

namespace {

constexpr qsizetype kPruneAbove = 10000;

QString UserKey(const QString& user) {
    return QStringLiteral("u:") + user.trimmed().toUpper();
}
QString AddressKey(const QString& address) {
    return QStringLiteral("a:") + address;
}

} // namespace

QString LoginThrottledMessage() {
    return QStringLiteral("Demasiados intentos de ingreso fallidos; espere unos minutos e intente de nuevo");
}

int LoginThrottle::WaitSeconds(const QString& user, const QString& address) {
    std::lock_guard lock(FLock);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int wait = 0;
    for (const QString& key : {UserKey(user), AddressKey(address)}) {
        const auto it = FEntries.constFind(key);
        if (it != FEntries.constEnd() && it->LockedUntil.isValid() && it->LockedUntil > now)
            wait = qMax(wait, int((now.msecsTo(it->LockedUntil) + 999) / 1000));
    }
    return wait;
}

void LoginThrottle::Failed(const QString& user, const QString& address) {
    std::lock_guard lock(FLock);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (FEntries.size() > kPruneAbove) Prune(now);
    Count(UserKey(user), now);
    Count(AddressKey(address), now);
}

void LoginThrottle::Succeeded(const QString& user) {
    std::lock_guard lock(FLock);
    FEntries.remove(UserKey(user));
}

void LoginThrottle::Count(const QString& key, const QDateTime& now) {
    Entry& e = FEntries[key];
    if (e.Last.isValid() && e.Last.secsTo(now) > FOptions.ForgetSeconds) e = Entry();
    ++e.Failures;
    e.Last = now;
    const int over = e.Failures - FOptions.FreeAttempts;
    if (over < 0) return;
    const qint64 seconds = qMin<qint64>(qint64(FOptions.FirstLockSeconds) << qMin(over, 20),
                                        FOptions.MaxLockSeconds);
    e.LockedUntil = now.addSecs(seconds);
}

void LoginThrottle::Prune(const QDateTime& now) {
    for (auto it = FEntries.begin(); it != FEntries.end();) {
        const bool locked = it->LockedUntil.isValid() && it->LockedUntil > now;
        if (!locked && it->Last.secsTo(now) > FOptions.ForgetSeconds)
            it = FEntries.erase(it);
        else
            ++it;
    }
}
