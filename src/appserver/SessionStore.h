#pragma once
// Log-in sessions in SV_SESIO, so that every server instance on the same database sees them.

#include "appserver/SqlBackend.h"

#include <QDateTime>
#include <optional>

struct SessionRecord {
    QString Id;   // 32 hex digits
    QString User; // upper case
    QDateTime Expires;
    int Company = 0;
};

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
