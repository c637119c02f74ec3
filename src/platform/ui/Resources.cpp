/*
 * Keeps painter functions under upper-case names, paints a picture when it is first loaded and
 * serves it from a cache afterwards. The bitmap functions reach the registry through TheRegistry,
 * whose first call also installs the built-in pictures. Cursors bypass it and take their image
 * from CursorResourceImage.
 */
#include "platform/ui/Resources.h"

#include "platform/ui/TApplication.h"

#include <QHash>
#include <QMap>
#include <QPixmap>

namespace {

struct Registry {
    QMap<QString, std::function<QImage()>> makers; // upper-case name -> painter
    QHash<QString, QString> spelling;              // upper-case name -> registered spelling
    QHash<QString, QImage> cache;
    bool builtins = false;
};

Registry& TheRegistry() {
    static Registry registry;
    if (!registry.builtins) {
        EnsureGuiApplication(); // the pictures draw text, which needs the font database
        // Set before the call, because RegisterBitmapResource comes back through this function and
        // would otherwise start the built-in registration again without end.
        registry.builtins = true;
        RegisterBuiltinBitmaps();
    }
    return registry;
}

} // namespace

void RegisterBitmapResource(const QString& name, std::function<QImage()> make) {
    Registry& r = TheRegistry();
    const QString key = name.toUpper();
    r.makers.insert(key, std::move(make));
    r.spelling.insert(key, name);
    // Drops the picture of a replaced painter, so the next load runs the new one.
    r.cache.remove(key);
}

bool HasBitmapResource(const QString& name) {
    return TheRegistry().makers.contains(name.toUpper());
}

QStringList BitmapResourceNames() {
    Registry& r = TheRegistry();
    QStringList names;
    // QMap iterates in key order, so the names come out sorted by their upper-case form.
    for (auto it = r.makers.cbegin(); it != r.makers.cend(); ++it)
        names << r.spelling.value(it.key());
    return names;
}

TBitmap LoadBitmapResource(const QString& name) {
    Registry& r = TheRegistry();
    const QString key = name.toUpper();
    auto it = r.makers.constFind(key);
    if (it == r.makers.cend()) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
    auto cached = r.cache.constFind(key);
    if (cached == r.cache.cend()) cached = r.cache.insert(key, (*it)());
    return TBitmap(*cached);
}

QCursor LoadCursorResource(const QString& name) {
    const QImage image = CursorResourceImage(name);
    // The hot spot is the tip of the pointing finger.
    return QCursor(QPixmap::fromImage(image), 9, 1);
}
