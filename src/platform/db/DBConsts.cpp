/*
 * Builds the text of a database error, putting a named component's name in front, and throws it as
 * EDatabaseError.
 */
#include "platform/db/DBConsts.h"

#include "platform/rtl/TComponent.h"

QString DatabaseErrorText(const QString& message, const TComponent* component) {
    if (component && !component->Name().isEmpty()) return component->Name() + QStringLiteral(": ") + message;
    return message;
}

void DatabaseError(const QString& message, const TComponent* component) {
    throw EDatabaseError(DatabaseErrorText(message, component));
}
