#pragma once
// What a refusal of the application server means, read from its message.

#include "platform/remote/WireFormat.h"

#include <QString>

/// A refusal because the key is taken.
inline bool EsLlaveDuplicada(const QString& message) {
    return message.contains(kDuplicateKeyText);
}
