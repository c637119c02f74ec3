/*
 * Keeps two mutex-guarded tables, one of interfaces and one of type namespaces, both keyed by
 * case-sensitive name. Registration overwrites an earlier entry, and lookups return copies, so a
 * result stays valid after the lock is released.
 */
#include "platform/soap/TSoapRegistry.h"

#include "platform/rtl/Exceptions.h"

#include <QMutexLocker>

TSoapRegistry& TSoapRegistry::Instance() {
    static TSoapRegistry registry;
    return registry;
}

void TSoapRegistry::RegisterInterface(const TSoapInterfaceInfo& info) {
    QMutexLocker lock(&FLock);
    FInterfaces.insert(info.Name, info);
}

void TSoapRegistry::RegisterType(const QString& typeName, const QString& ns) {
    QMutexLocker lock(&FLock);
    FTypes.insert(typeName, ns);
}

std::optional<TSoapInterfaceInfo> TSoapRegistry::Interface(const QString& name) const {
    QMutexLocker lock(&FLock);
    auto it = FInterfaces.constFind(name);
    if (it == FInterfaces.constEnd()) return std::nullopt;
    return *it;
}

QString TSoapRegistry::TypeNamespace(const QString& typeName) const {
    QMutexLocker lock(&FLock);
    auto it = FTypes.constFind(typeName);
    if (it == FTypes.constEnd())
        throw EInvalidOperation(QStringLiteral("Remotable type %1 is not registered").arg(typeName));
    return *it;
}

// Goes through Interface, which takes FLock itself. The mutex is not recursive, so locking here as
// well would deadlock.
QString TSoapRegistry::InterfaceNamespace(const QString& name) const {
    const auto info = Interface(name);
    if (!info) throw EInvalidOperation(QStringLiteral("Interface %1 is not registered").arg(name));
    return info->Namespace;
}

// Prefix and operation are joined without a separator, so the prefix must bring its own:
// "urn:demo/" and "Get" give "urn:demo/Get".
QString TSoapRegistry::SoapAction(const QString& interfaceName, const QString& operation) const {
    const auto info = Interface(interfaceName);
    if (!info) throw EInvalidOperation(QStringLiteral("Interface %1 is not registered").arg(interfaceName));
    return info->SoapActionPrefix + operation;
}
