#pragma once
// The application server seen through a transport: the client side of the provider protocol and
// of the dispatch interface. Calls are synchronous; one object serves one thread at a time.

#include "platform/remote/ProviderTypes.h"
#include "platform/remote/TTransport.h"

#include <QSslCertificate>
#include <functional>
#include <memory>

/// Port of a server named without one.
constexpr quint16 kDefaultAppServerPort = 7210;

enum class TTlsMode {
    Auto,    // encrypt when the server offers it; with CaCertificates given, as Require
    Require, // TLS from the first byte: nothing travels in the clear, whatever the peer says
    Off      // never encrypt (a server that requires TLS then refuses the log-in)
};

struct TConnectOptions {
    QString ClientVersion = QStringLiteral("1.0");
    int TimeoutMs = 30000;
    TTlsMode Tls = TTlsMode::Auto;
    /// Certificates trusted for the server besides the system's (a private authority, or the
    /// server's own self-signed certificate). Given them, the client requires TLS.
    QList<QSslCertificate> CaCertificates;
    /// The server object asked for in the hello; blank for the module's own.
    QString ServerClassId;
    QString ServerProgId;
};

class TRemoteAppServer final : public IAppServer {
public:
    /// Takes over an open transport and sends the hello with the server identity. Throws
    /// Exception when the server refuses it.
    TRemoteAppServer(std::unique_ptr<TTransport> transport, const TConnectOptions& options = {});
    ~TRemoteAppServer() override;

    /// Host log-in: checks the password and opens a session; returns its id.
    QString LogIn(const QString& user, const QString& password);

    TDataPacketData AS_GetRecords(const QString& providerName, const QString& commandText,
                                  const QList<TParamValue>& params) override;
    QList<TRecordError> AS_ApplyUpdates(const QString& providerName, const QString& commandText,
                                        const TDeltaPacket& delta, int maxErrors, int& errorCount) override;
    QVariant Call(const QString& method, QVariantList& args) override;

    /// Passes a request of another client through to this server and returns its reply under
    /// the request's own id (the local bridge does this). Throws when the connection is lost.
    QCborMap Relay(QCborMap request);

    /// The server's version as it said in the hello.
    const QString& ServerVersion() const { return FServerVersion; }
    /// True when requests travel encrypted or never leave the process.
    bool IsPrivate() const { return FTransport->IsPrivate(); }
    QString Description() const { return FTransport->Description(); }
    int TimeoutMs() const { return FOptions.TimeoutMs; }
    void SetTimeoutMs(int ms) { FOptions.TimeoutMs = ms; }

private:
    /// Sends a request and returns the reply; a refused request is rethrown here as the
    /// exception the server raised (EDatabaseError or Exception, with its message).
    QCborMap Request(QCborMap request);

    std::unique_ptr<TTransport> FTransport;
    TConnectOptions FOptions;
    QString FServerVersion;
    qint64 FNextId = 1;
};

/// Makes the transport of the in-process server; installed by the server library.
using TInProcessTransportFactory = std::function<std::unique_ptr<TTransport>()>;
void SetInProcessTransportFactory(TInProcessTransportFactory factory);
bool HasInProcessTransport();

/// Connects by computer name: blank for the in-process server on the embedded database,
/// "host" or "host:port" for a server over TCP (TLS as options.Tls says). Throws Exception.
std::unique_ptr<TRemoteAppServer> ConnectAppServer(const QString& computerName,
                                                   const TConnectOptions& options = {});
