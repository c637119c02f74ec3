#pragma once
// Log-in sessions in SV_SESIO, so that every server instance on the same database sees them.

#include "appserver/SqlBackend.h"

#include <QDateTime>
#include <QHash>
#include <optional>

struct SessionRecord {
    QString Id;   // 32 hex digits
    QString User; // upper case
    QDateTime Expires;
    int Company = 0;
};

/// What the user of a session may do, read from the suite's tables at every call, so that a
/// change of rights takes effect on the next one.
struct SessionRights {
    QString User;         // upper case
    QList<int> Companies; // the companies the user may use
    QString Program;      // upper case; empty before a program log-in
    bool ProgramAllowed = false; // the user has rights in the program
    QString UserType;     // "C", "D" or "A"
    QString Flags = QStringLiteral("NNNNNNNNN"); // the nine flags once the type's rules apply
    QHash<QString, QString> Writes; // table -> kinds ("I", "M", "D") the program and the flags allow

    /// Flag k (1..9) is "S"; never without rights in the program.
    bool Flag(int k) const;
    bool MayUseCompany(int company) const { return Companies.contains(company); }
};

/// The nine flags of a user type: "C" takes them as they are, "A" may browse and print only, "D"
/// may always modify, insert, delete, browse and print; browsing refused refuses modify and print.
QString EffectiveFlags(const QString& userType, const QString& flags);

/// The rights of an active user in program (empty: none), with the writes that SV_PRTAB lists for
/// the program and the user's flags allow; nothing for an unknown or inactive user.
std::optional<SessionRights> LoadUserRights(SqlBackend& db, const QString& user, const QString& program);
/// A live session and the rights of its user in program, read together.
struct LiveSession {
    SessionRecord Session;
    std::optional<SessionRights> Rights; // nothing for an unknown or inactive user
};
/// The session when it exists and has not expired, with its user's rights as LoadUserRights reads
/// them, in one statement.
std::optional<LiveSession> LoadSessionRights(SqlBackend& db, const QString& id, const QString& program);
/// True when the user exists and is not marked inactive.
bool IsUserActive(SqlBackend& db, const QString& user);

/// The refusal of an inactive user.
QString InactiveUserMessage(const QString& user);

/// Opens a session for the user, valid for lifetimeSeconds; returns its record.
SessionRecord CreateSession(SqlBackend& db, const QString& user, int lifetimeSeconds,
                            const QString& clientAddress);
/// The session when it exists and has not expired.
std::optional<SessionRecord> FindSession(SqlBackend& db, const QString& id);
/// Moves the expiry of a live session to now + lifetimeSeconds.
void ExtendSession(SqlBackend& db, const QString& id, int lifetimeSeconds);
void SetSessionCompany(SqlBackend& db, const QString& id, int company);
void SetSessionAppServer(SqlBackend& db, const QString& id, const QString& protocol,
                         const QString& serverName);
/// Removes every session that expired before now.
void PurgeExpiredSessions(SqlBackend& db);
