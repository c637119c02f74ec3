#pragma once
// Passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in SV_CLAVE; the clear text is never
// stored, logged or sent back.

#include "appserver/SqlBackend.h"

#include <QByteArray>
#include <QString>

/// Iterations for new hashes; stored with each hash so that it can be raised later.
constexpr int kPasswordIterations = 120000;

struct PasswordHash {
    QByteArray Salt; // 16 random bytes
    QByteArray Hash; // 32 bytes
    int Iterations = kPasswordIterations;
};

/// A new hash of the password with a fresh random salt.
PasswordHash HashPassword(const QString& password, int iterations = kPasswordIterations);
/// True when the password gives the stored hash (compared in constant time).
bool VerifyPassword(const QString& password, const PasswordHash& stored);

/// count random bytes from the system's generator, as lower-case hex.
QString RandomHex(int count);

/// Stores (or replaces) the user's password hash.
void SetUserPassword(SqlBackend& db, const QString& user, const QString& password);
/// True when the user has a stored hash and the password matches it.
bool CheckUserPassword(SqlBackend& db, const QString& user, const QString& password);
