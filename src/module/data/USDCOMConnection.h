#pragma once
// The framework's connection component: the platform connection plus the description of the
// bridge component (class id, program id, public-key token), and a failure message that names
// the computer and the server.

#include "platform/connection/TDCOMConnection.h"

#include <QUuid>

class SDCOMConnection : public TDCOMConnection {
    Q_OBJECT
    Q_PROPERTY(QString ServerGUIDNet READ ServerGUIDNet WRITE SetServerGUIDNet)
    Q_PROPERTY(QString ServerNameNet READ ServerNameNet WRITE SetServerNameNet)
    Q_PROPERTY(QString PublicKeyToken READ PublicKeyToken WRITE SetPublicKeyToken)

public:
    /// A blank computer name starts the embedded default when no in-process server runs.
    explicit SDCOMConnection(TComponent* AOwner = nullptr);

    /// The bridge's class id in braced form; "" while it is zero.
    QString ServerGUIDNet() const;
    /// Disconnects (unless the form is being read). "" clears the id; any other text must be a
    /// braced class id (EConvertError otherwise); the registry's program id for it, when there is
    /// one, becomes ServerNameNet.
    void SetServerGUIDNet(const QString& value);
    const QString& ServerNameNet() const { return FServerNameNet; }
    /// A different name disconnects (unless the form is being read) and takes the class id the
    /// registry has for it, zero when none.
    void SetServerNameNet(const QString& value);
    const QString& PublicKeyToken() const { return FPublicKeyToken; }
    void SetPublicKeyToken(const QString& value) { FPublicKeyToken = value; }

    /// The platform's opening and closing; a failure is raised again as
    /// "SDCOM <name>. Non successful connection Server!" with the computer, the server name and
    /// the platform's message.
    void SetConnected(bool value) override;

private:
    QUuid FServerGUIDNet;
    QString FServerNameNet;
    QString FPublicKeyToken;
};
