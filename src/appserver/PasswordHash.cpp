/*
 * Stores and checks passwords as salted PBKDF2 hashes with SHA-256. SetUserPassword derives a hash
 * under a new random salt and replaces the user's row; CheckUserPassword reads salt, hash and
 * iteration count back, derives again from the given password and compares. Both trim and
 * upper-case the user code, so " ana " and "ANA" reach the same row.
 */
#include "appserver/PasswordHash.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

QByteArray Derive(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray utf8 = password.toUtf8();
    // 32 bytes, the full output of SHA-256; VerifyPassword rejects a stored hash of any other
    // length.
    QByteArray key(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw Exception(QStringLiteral("No fue posible calcular el resumen de la clave"));
    return key;
}

QByteArray RandomBytes(int count) {
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

} // namespace

PasswordHash HashPassword(const QString& password, int iterations) {
    PasswordHash h;
    h.Salt = RandomBytes(16);
    h.Iterations = iterations;
    h.Hash = Derive(password, h.Salt, iterations);
    return h;
}

bool VerifyPassword(const QString& password, const PasswordHash& stored) {
    // A record without a hash or with no positive iteration count matches no password.
    if (stored.Hash.isEmpty() || stored.Iterations <= 0) return false;
    const QByteArray candidate = Derive(password, stored.Salt, stored.Iterations);
    // The sizes must agree first, because CRYPTO_memcmp reads the same number of bytes from both.
    // Its running time does not depend on where they differ, as that of memcmp may.
    return candidate.size() == stored.Hash.size() &&
           CRYPTO_memcmp(candidate.constData(), stored.Hash.constData(), size_t(candidate.size())) == 0;
}

// Gives two digits per byte, so RandomHex(8) returns 16 characters.
QString RandomHex(int count) {
    return QString::fromLatin1(RandomBytes(count).toHex());
}

void SetUserPassword(SqlBackend& db, const QString& user, const QString& password) {
    const PasswordHash h = HashPassword(password);
    const QList<TParamValue> params{
        {QStringLiteral("PST_COD_USUA"), TFieldType::ftString, user.trimmed().toUpper()},
        {QStringLiteral("PST_SAL_CLAV"), TFieldType::ftString, QString::fromLatin1(h.Salt.toHex())},
        {QStringLiteral("PST_HAS_CLAV"), TFieldType::ftString, QString::fromLatin1(h.Hash.toHex())},
        {QStringLiteral("PIN_ITE_CLAV"), TFieldType::ftInteger, h.Iterations},
        {QStringLiteral("PDT_ACT_HORA"), TFieldType::ftDateTime, QDateTime::currentDateTime()}};
    // Delete and insert form one transaction: this serves new and existing users alike, and if the
    // insert fails the rollback keeps the old password in force.
    db.Begin();
    try {
        db.Execute(QStringLiteral("DELETE FROM SV_CLAVE WHERE COD_USUA = :PST_COD_USUA"), params);
        db.Execute(QStringLiteral(
                       "INSERT INTO SV_CLAVE (COD_USUA, SAL_CLAV, HAS_CLAV, ITE_CLAV, ACT_HORA) "
                       "VALUES (:PST_COD_USUA, :PST_SAL_CLAV, :PST_HAS_CLAV, :PIN_ITE_CLAV, :PDT_ACT_HORA)"),
                   params);
        db.Commit();
    } catch (...) {
        db.Rollback();
        throw;
    }
}

bool CheckUserPassword(SqlBackend& db, const QString& user, const QString& password) {
    const SqlResult r = db.Execute(
        QStringLiteral("SELECT SAL_CLAV, HAS_CLAV, ITE_CLAV FROM SV_CLAVE WHERE COD_USUA = :PST_COD_USUA"),
        {{QStringLiteral("PST_COD_USUA"), TFieldType::ftString, user.trimmed().toUpper()}});
    if (r.Rows.isEmpty()) {
        // Spend the same time as a real check, so that unknown users cannot be told apart.
        VerifyPassword(password,
                       PasswordHash{QByteArray(16, '\0'), QByteArray(32, '\0'), kPasswordIterations});
        return false;
    }
    const QVariantList& row = r.Rows.first();
    PasswordHash stored;
    stored.Salt = QByteArray::fromHex(row.at(0).toString().trimmed().toLatin1());
    stored.Hash = QByteArray::fromHex(row.at(1).toString().trimmed().toLatin1());
    // The row's own count is used, so hashes stored with a different number of iterations can
    // still be checked. A value that is not a number becomes 0, which VerifyPassword refuses.
    stored.Iterations = row.at(2).toInt();
    return VerifyPassword(password, stored);
}
