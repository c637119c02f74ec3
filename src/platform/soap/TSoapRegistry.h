#pragma once
// Process-wide registry of SOAP interfaces and remotable types: which namespace an interface's
// operations and a type's members live in, and how its SOAP actions are formed. Proxies read their
// namespaces from here, so one registration decides what goes on the wire.

#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

struct TSoapInterfaceInfo {
    QString Name;      ///< "IZWsTolvo"
    QString Namespace; ///< namespace of the operation and message elements
    /// Prefix of every SOAPAction; the operation name follows it.
    QString SoapActionPrefix;
};

class TSoapRegistry {
public:
    static TSoapRegistry& Instance();

    /// Registers or replaces an interface; registering the same one again changes nothing.
    void RegisterInterface(const TSoapInterfaceInfo& info);
    /// Registers or replaces the namespace of a remotable type.
    void RegisterType(const QString& typeName, const QString& ns);

    std::optional<TSoapInterfaceInfo> Interface(const QString& name) const;
    /// The type's namespace; EInvalidOperation when it was never registered.
    QString TypeNamespace(const QString& typeName) const;
    /// The interface's namespace; EInvalidOperation when it was never registered.
    QString InterfaceNamespace(const QString& name) const;
    /// The SOAPAction of one operation: the registered prefix + the operation name.
    QString SoapAction(const QString& interfaceName, const QString& operation) const;

private:
    mutable QMutex FLock;
    QHash<QString, TSoapInterfaceInfo> FInterfaces;
    QHash<QString, QString> FTypes;
};
