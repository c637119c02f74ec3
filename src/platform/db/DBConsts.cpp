#include "platform/db/DBConsts.h"

#include "platform/rtl/TComponent.h"

QString DatabaseErrorText(const QString& message, const TComponent* component) {
    if (component && !component->Name().isEmpty()) return component->Name() + QStringLiteral(": ") + message;
    return message;
}

void DatabaseError(const QString& message, const TComponent* component) {
    throw EDatabaseError(DatabaseErrorText(message, component));
}

void DatabaseErrorFmt(const char* text, const QStringList& args, const TComponent* component) {
    QString message = QString::fromUtf8(text);
    for (const QString& arg : args)
        message = message.arg(arg);
    DatabaseError(message, component);
}
