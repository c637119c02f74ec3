#include "platform/connection/TDCOMConnection.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TIniFile.h"

#include <QMutex>

namespace {

QMutex gHooksLock;
TDCOMConnection::TLoginDialogProc gLoginDialog;
TDCOMConnection::TEmbeddedServerStarter gEmbeddedStarter;

/// The suite's TLS settings for connections to a server ("<root>/Version/servidor.ini", section
/// "TLS": "Autoridad" the PEM file of the authority that signed the server's certificate,
/// "Exigir" S to refuse a server that does not encrypt). Either one makes the connection encrypt
/// from its first byte. A named file without certificates is an error, never a clear connection.
void ApplySuiteTlsSettings(TConnectOptions& options) {
    if (options.Tls != TTlsMode::Auto || !options.CaCertificates.isEmpty()) return;
    TIniFile ini(IncludeTrailingPathDelimiter(TesmarRoot()) + QStringLiteral("Version/servidor.ini"));
    const QString authority = ini.ReadString(QStringLiteral("TLS"), QStringLiteral("Autoridad"), QString()).trimmed();
    if (!authority.isEmpty()) {
        options.CaCertificates = QSslCertificate::fromPath(authority);
        if (options.CaCertificates.isEmpty())
            throw Exception(QStringLiteral("No hay certificados en %1").arg(authority));
    }
    if (ini.ReadString(QStringLiteral("TLS"), QStringLiteral("Exigir"), QStringLiteral("N")).trimmed().toUpper() ==
        QStringLiteral("S"))
        options.Tls = TTlsMode::Require;
}

} // namespace

TDCOMConnection::TDCOMConnection(TComponent* AOwner) : TCustomRemoteServer(AOwner) {}

TDCOMConnection::~TDCOMConnection() = default;

void TDCOMConnection::SetComputerName(const QString& value) {
    if (value == FComputerName) return;
    // The old connection closes before the new name is stored, so the disconnect events still see
    // the old one. During loading this is skipped, because SetConnected(false) would overwrite a
    // kept request to connect. The two setters below follow the same rule.
    if (!IsLoading()) SetConnected(false);
    FComputerName = value;
}

void TDCOMConnection::SetServerGUID(const QString& value) {
    if (value == FServerGUID) return;
    if (!IsLoading()) SetConnected(false);
    FServerGUID = value;
}

void TDCOMConnection::SetServerName(const QString& value) {
    if (value == FServerName) return;
    if (!IsLoading()) SetConnected(false);
    FServerName = value;
}

void TDCOMConnection::SetConnected(bool value) {
    if (IsLoading()) {
        FStreamedConnected = value;
        return;
    }
    if (value == Connected()) return;
    if (value) {
        if (BeforeConnect) BeforeConnect(this);
        QString username, password;
        if (FLoginPrompt) {
            TLoginDialogProc dialog;
            {
                // The hook is copied under the lock and run after its release. QMutex is not
                // recursive, so a hook that called one of the static setters would otherwise
                // deadlock.
                QMutexLocker lock(&gHooksLock);
                dialog = gLoginDialog;
            }
            // Cancelling ends the opening here: BeforeConnect has already run, but no connection
            // is made and AfterConnect does not follow.
            if (dialog && !dialog(FServerName, username, password)) Abort();
        }
        DoConnect();
        if (FLoginPrompt && OnLogin) OnLogin(this, username, password);
        if (AfterConnect) AfterConnect(this);
    } else {
        if (BeforeDisconnect) BeforeDisconnect(this);
        DoDisconnect();
        if (AfterDisconnect) AfterDisconnect(this);
    }
}

void TDCOMConnection::DoConnect() {
    if (FComputerName.trimmed().isEmpty() && !HasInProcessTransport()) {
        TEmbeddedServerStarter starter;
        {
            QMutexLocker lock(&gHooksLock);
            starter = gEmbeddedStarter;
        }
        if (starter) starter();
    }
    TConnectOptions options = FOptions;
    if (!FComputerName.trimmed().isEmpty()) ApplySuiteTlsSettings(options);
    options.ServerClassId = FServerGUID;
    options.ServerProgId = FServerName;
    FServer = ConnectAppServer(FComputerName, options);
}

void TDCOMConnection::DoDisconnect() {
    FServer.reset();
}

IAppServer* TDCOMConnection::GetServer() {
    if (!Connected()) SetConnected(true);
    return FServer.get();
}

QString TDCOMConnection::LogIn(const QString& user, const QString& password) {
    // Called for its effect of connecting; the log-in itself goes through FServer.
    GetServer();
    return FServer->LogIn(user, password);
}

void TDCOMConnection::Loaded() {
    TCustomRemoteServer::Loaded();
    if (FStreamedConnected) {
        // The kept request is cleared before connecting, so it is used once even if the connection
        // fails.
        FStreamedConnected = false;
        SetConnected(true);
    }
}

void TDCOMConnection::SetLoginDialogProc(TLoginDialogProc proc) {
    QMutexLocker lock(&gHooksLock);
    gLoginDialog = std::move(proc);
}

void TDCOMConnection::SetEmbeddedServerStarter(TEmbeddedServerStarter starter) {
    QMutexLocker lock(&gHooksLock);
    gEmbeddedStarter = std::move(starter);
}

bool TDCOMConnection::HasEmbeddedServerStarter() {
    QMutexLocker lock(&gHooksLock);
    return bool(gEmbeddedStarter);
}
