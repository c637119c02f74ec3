/*
 * Keeps the bridge's class id and program id in step through registry lookups and adds context to
 * connection failures. Setting either identifier outside form reading first closes the connection
 * through SetConnected, so a failure to close is reworded there too and leaves both identifiers as
 * they were.
 */
#include "module/data/USDCOMConnection.h"

#include "appserver/EmbeddedServer.h"
#include "module/data/ComRegistry.h"
#include "platform/rtl/Exceptions.h"

SDCOMConnection::SDCOMConnection(TComponent* AOwner) : TDCOMConnection(AOwner) {
    if (!HasEmbeddedServerStarter()) SetEmbeddedServerStarter([] { StartEmbeddedServer(); });
}

QString SDCOMConnection::ServerGUIDNet() const {
    return GUIDToString(FServerGUIDNet);
}

void SDCOMConnection::SetServerGUIDNet(const QString& value) {
    if (!IsLoading()) SetConnected(false);
    if (value.isEmpty()) {
        FServerGUIDNet = QUuid();
        return;
    }
    FServerGUIDNet = StringToGUID(value);
    const QString progId = ProgIDFromCLSID(FServerGUIDNet);
    // An id the registry has no program id for leaves the earlier name in place.
    if (!progId.isEmpty()) FServerNameNet = progId;
}

void SDCOMConnection::SetServerNameNet(const QString& value) {
    // While the form is read only the name is stored, so an id already read from the resource is
    // not replaced by a registry lookup.
    if (value != FServerNameNet && !IsLoading()) {
        SetConnected(false);
        FServerGUIDNet = CLSIDFromProgID(value);
    }
    FServerNameNet = value;
}

void SDCOMConnection::SetConnected(bool value) {
    try {
        TDCOMConnection::SetConnected(value);
    } catch (const Exception&) {
        // A cancelled log-in prompt (EAbort) passes unchanged and stays silent.
        const QChar CR(13);
        const QString computer =
            ComputerName().trimmed().isEmpty() ? QStringLiteral("LocalMachine") : ComputerName();
        RaiseWithContext(QStringLiteral("SDCOM ") + Name() + QStringLiteral(". Non successful connection Server!") +
                         CR + CR + QStringLiteral("ComputerName: ") + computer + CR +
                         QStringLiteral("Server Name: ") + ServerName() + CR + CR +
                         QStringLiteral("Error message:") + CR);
    }
}
