#include "platform/ui/Resources.h"

void RegisterBuiltinBitmaps() {}

QImage CursorResourceImage(const QString& name) {
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
}
