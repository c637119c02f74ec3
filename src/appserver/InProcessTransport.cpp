#include "appserver/InProcessTransport.h"

#include "platform/remote/TRemoteAppServer.h"
#include "platform/remote/WireFormat.h"

InProcessTransport::InProcessTransport(std::shared_ptr<AppServerCore> core)
    : FCore(std::move(core)), FConnection(*FCore, QStringLiteral("en proceso"), true) {}

QCborMap InProcessTransport::RoundTrip(const QCborMap& request, int) {
    if (FClosed)
        throw Exception(QStringLiteral("Se perdió la conexión con el servidor de aplicaciones (en proceso)"));
    try {
        // Through the byte form, so that values behave exactly as they would over the network.
        const QByteArray frame = EncodeFrame(request);
        const QByteArray reply = FConnection.HandlePayload(frame.mid(4));
        return DecodeFramePayload(reply.mid(4));
    } catch (const EProtocolViolation& e) {
        FClosed = true;
        throw Exception(
            QStringLiteral("Se perdió la conexión con el servidor de aplicaciones (en proceso): %1")
                .arg(e.Message()));
    }
}

std::shared_ptr<AppServerCore> InstallInProcessServer(const AppServerOptions& options) {
    auto core = std::make_shared<AppServerCore>(options);
    SetInProcessTransportFactory([core] { return std::make_unique<InProcessTransport>(core); });
    return core;
}

void RemoveInProcessServer() {
    SetInProcessTransportFactory({});
}
