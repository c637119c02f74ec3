/*
 * Slows down repeated failed log-ins by counting them in SV_INTEN, once under the user name and
 * once under the address. Failed raises both counts in one transaction and sets a lock time once a
 * count reaches FreeAttempts; WaitSeconds reports the longer of the two locks, and Succeeded
 * clears the user's row. The state lives in the table, so servers on the same database share it.
 */
#include "appserver/LoginThrottle.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>

namespace {

// A user name longer than any the suite has still needs a bounded key.
QString UserKey(const QString& user) {
    // Trimming and upper case make variants of a name share one count; the prefix keeps names and
    // addresses apart in the same key column.
    return QStringLiteral("u:") + user.trimmed().toUpper().left(60);
}
QString AddressKey(const QString& address) {
    return QStringLiteral("a:") + address.left(60);
}

TParamValue Key(const QString& key) {
    return {QStringLiteral("PST_CLA_INTE"), TFieldType::ftString, key};
}
TParamValue Stamp(const char* name, const QDateTime& value) {
    return {QString::fromLatin1(name), TFieldType::ftDateTime, value};
}

QDateTime NowUtc() {
    // Naive UTC times, so that servers in other zones read the same moments.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime(now.date(), now.time());
}

} // namespace

QString LoginThrottledMessage() {
    return QStringLiteral("Demasiados intentos de ingreso fallidos; espere unos minutos e intente de nuevo");
}

int LoginThrottle::WaitSeconds(SqlBackend& db, const QString& user, const QString& address) const {
    const QDateTime now = NowUtc();
    const SqlResult r = db.Execute(
        QStringLiteral("SELECT MAX(FEC_BLOQ) FROM SV_INTEN WHERE CLA_INTE IN (:PST_USUA, :PST_DIRE) AND "
                       "FEC_BLOQ > :PDT_AHORA"),
        {{QStringLiteral("PST_USUA"), TFieldType::ftString, UserKey(user)},
         {QStringLiteral("PST_DIRE"), TFieldType::ftString, AddressKey(address)},
         Stamp("PDT_AHORA", now)});
    // MAX over no matching rows still returns one row holding NULL, which is the usual answer when
    // nothing is locked.
    if (r.Rows.isEmpty() || VarIsNull(r.Rows[0][0])) return 0;
    // Rounds up, so a running lock does not show as 0: 1 ms left gives 1 second, 1001 ms gives 2.
    return int((now.msecsTo(r.Rows[0][0].toDateTime()) + 999) / 1000);
}

void LoginThrottle::Failed(SqlBackend& db, const QString& user, const QString& address) const {
    const QDateTime now = NowUtc();
    // Two servers counting a first failure at once both find no row; the loser's insert fails
    // on the key and it counts again.
    for (int attempt = 0;; ++attempt) {
        db.Begin();
        try {
            Count(db, UserKey(user), now);
            Count(db, AddressKey(address), now);
            // Clears out rows of any key whose last failure is older than ForgetSeconds, except
            // those with a lock still running.
            db.Execute(QStringLiteral("DELETE FROM SV_INTEN WHERE FEC_ULTI < :PDT_OLVI AND "
                                      "(FEC_BLOQ IS NULL OR FEC_BLOQ < :PDT_AHORA)"),
                       {Stamp("PDT_OLVI", now.addSecs(-FOptions.ForgetSeconds)), Stamp("PDT_AHORA", now)});
            db.Commit();
            return;
        } catch (const EDatabaseError&) {
            // Undoes both counts, so a repeat does not count the same failure twice. The fourth
            // failed try passes the error on.
            db.Rollback();
            if (attempt >= 3) throw;
        }
    }
}

void LoginThrottle::Count(SqlBackend& db, const QString& key, const QDateTime& now) const {
    // The CASE sees FEC_ULTI as it was before this update, so a count whose last failure is too
    // old starts again at 1.
    const SqlResult bumped = db.Execute(
        QStringLiteral("UPDATE SV_INTEN SET NUM_FALL = CASE WHEN FEC_ULTI < :PDT_OLVI THEN 1 ELSE NUM_FALL + 1 END, "
                       "FEC_ULTI = :PDT_AHORA WHERE CLA_INTE = :PST_CLA_INTE"),
        {Stamp("PDT_OLVI", now.addSecs(-FOptions.ForgetSeconds)), Stamp("PDT_AHORA", now), Key(key)});
    int failures = 1;
    if (bumped.RowsAffected == 0) {
        db.Execute(QStringLiteral("INSERT INTO SV_INTEN (CLA_INTE, NUM_FALL, FEC_ULTI) VALUES (:PST_CLA_INTE, 1, "
                                  ":PDT_AHORA)"),
                   {Key(key), Stamp("PDT_AHORA", now)});
    } else {
        failures = db.Execute(QStringLiteral("SELECT NUM_FALL FROM SV_INTEN WHERE CLA_INTE = :PST_CLA_INTE"), {Key(key)})
                       .Rows.value(0)
                       .value(0)
                       .toInt();
    }
    const int over = failures - FOptions.FreeAttempts;
    if (over < 0) return;
    // The lock doubles with each further failure up to MaxLockSeconds. With FreeAttempts 5,
    // FirstLockSeconds 30 and a maximum of 900, failure 5 locks for 30 seconds, failure 6 for 60,
    // and failure 10 for 900 instead of 960. Capping the shift at 20 keeps the 64-bit product from
    // overflowing.
    const qint64 seconds =
        qMin<qint64>(qint64(FOptions.FirstLockSeconds) << qMin(over, 20), FOptions.MaxLockSeconds);
    db.Execute(QStringLiteral("UPDATE SV_INTEN SET FEC_BLOQ = :PDT_BLOQ WHERE CLA_INTE = :PST_CLA_INTE"),
               {Stamp("PDT_BLOQ", now.addSecs(seconds)), Key(key)});
}

void LoginThrottle::Succeeded(SqlBackend& db, const QString& user) const {
    // The address row stays, so one good log-in does not wipe out the failures counted for that
    // address.
    db.Execute(QStringLiteral("DELETE FROM SV_INTEN WHERE CLA_INTE = :PST_CLA_INTE"), {Key(UserKey(user))});
}
