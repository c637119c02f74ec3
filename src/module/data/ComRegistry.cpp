/*
 * Translates between class ids and program ids, asking the registry settings first and a small
 * built-in table second. GUIDToString gives the one spelling used in key paths both when
 * RegisterComClass writes and when ProgIDFromCLSID reads, so changing it would hide entries
 * already stored.
 */
#include "module/data/ComRegistry.h"

#include "module/host/Gn_globa.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TRegistry.h"

#include <QRegularExpression>

namespace {

// Holds references, so a lookup reads the globals as they are at that moment.
struct KnownClass {
    const QString& ClassId;
    const QString& ProgId;
};

const KnownClass kKnownClasses[] = {{gStServerGUID, gStServerName}, {gStServerGUIDNet, gStServerNameNet}};

} // namespace

QString GUIDToString(const QUuid& guid) {
    return guid.isNull() ? QString() : guid.toString(QUuid::WithBraces).toUpper();
}

QUuid StringToGUID(const QString& text) {
    static const QRegularExpression braced(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    // The pattern is needed because QUuid::fromString also accepts text without braces and answers
    // malformed text with a null id instead of raising.
    if (!braced.match(text).hasMatch())
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
    return QUuid::fromString(text);
}

QString ProgIDFromCLSID(const QUuid& clsid) {
    if (clsid.isNull()) return QString();
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    if (registry.OpenKeyReadOnly(QStringLiteral("CLSID\\%1\\ProgID").arg(GUIDToString(clsid)))) {
        const QString progId = registry.ReadString(QString()).trimmed();
        // A key with a blank default value counts as unregistered and falls through to the
        // built-in table.
        if (!progId.isEmpty()) return progId;
    }
    for (const KnownClass& known : kKnownClasses)
        if (QUuid::fromString(known.ClassId) == clsid) return known.ProgId;
    return QString();
}

QUuid CLSIDFromProgID(const QString& progId) {
    const QString name = progId.trimmed();
    if (name.isEmpty()) return QUuid();
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    if (registry.OpenKeyReadOnly(name + QStringLiteral("\\CLSID"))) {
        // Malformed text in the settings parses to the null id, so it too falls through to the
        // table.
        const QUuid clsid = QUuid::fromString(registry.ReadString(QString()).trimmed());
        if (!clsid.isNull()) return clsid;
    }
    for (const KnownClass& known : kKnownClasses)
        if (known.ProgId.compare(name, Qt::CaseInsensitive) == 0) return QUuid::fromString(known.ClassId);
    return QUuid();
}

void RegisterComClass(const QUuid& clsid, const QString& progId) {
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    // The leading backslash starts the path at the root key rather than below a key that is
    // already open.
    if (registry.OpenKey(QStringLiteral("\\CLSID\\%1\\ProgID").arg(GUIDToString(clsid)), true))
        registry.WriteString(QString(), progId);
    if (registry.OpenKey(QStringLiteral("\\%1\\CLSID").arg(progId), true))
        registry.WriteString(QString(), GUIDToString(clsid));
    registry.CloseKey();
}
