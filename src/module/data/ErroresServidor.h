#pragma once
// What a refusal of the application server means, read from its message.

#include <QString>

/// A refusal because the key is taken (SQLite and PostgreSQL word it differently).
inline bool EsLlaveDuplicada(const QString& message) {
    return message.contains(QStringLiteral("unique"), Qt::CaseInsensitive) ||
           message.contains(QStringLiteral("duplicate"), Qt::CaseInsensitive);
}
