/*
 * Carries requests to a server object in the same process, passing them through the wire encoding
 * in both directions. RoundTrip answers from FConnection until a successful Set_Appserver names
 * another computer; from then on FBridge relays every request. InstallInProcessServer registers a
 * factory whose transports all share one core.
 */
#include "appserver/InProcessTransport.h"

#include "platform/remote/TRemoteAppServer.h"
#include "platform/remote/WireFormat.h"

// FConnection is built from FCore, not from the moved-out parameter, so FCore must stay declared
// before it.
InProcessTransport::InProcessTransport(std::shared_ptr<AppServerCore> core)
    : FCore(std::move(core)), FConnection(*FCore, QStringLiteral("en proceso"), true) {}

QCborMap InProcessTransport::RoundTrip(const QCborMap& request, int timeoutMs) {
    if (FClosed)
        throw Exception(QStringLiteral("Se perdió la conexión con el servidor de aplicaciones (en proceso)"));
    // Outside the try block, so a failure on the remote side does not set FClosed.
    if (FBridge) return FBridge->Relay(request);
    try {
        // Through the byte form, so that values behave exactly as they would over the network.
        const QByteArray frame = EncodeFrame(request);
        // mid(4) drops the four bytes in front of the payload, on the request as on the reply.
        QCborMap reply = DecodeFramePayload(FConnection.HandlePayload(frame.mid(4)).mid(4));
        // A named computer (blank or "." is this one) makes this the bridge to the server there.
        const QString target = FConnection.AppServerName.trimmed();
        if (request.value(WireKey::Op).toString() == WireOp::Call &&
            request.value(WireKey::Method).toString() == QStringLiteral("Set_Appserver") &&
            reply.value(WireKey::Ok).toBool() && !target.isEmpty() &&
            target != QStringLiteral(".")) {
            try {
                TConnectOptions options;
                options.TimeoutMs = timeoutMs;
                FBridge = ConnectAppServer(target, options);
            } catch (const Exception& e) {
                // The local success is replaced by an error with the same Id; FBridge stays null,
                // so later requests are still served here.
                reply = QCborMap{{WireKey::Ok, false},
                                 {WireKey::Error, e.Message()},
                                 {WireKey::Class, e.ClassName()},
                                 {WireKey::Id, request.value(WireKey::Id)}};
            }
        }
        return reply;
    } catch (const EProtocolViolation&) {
        FClosed = true;
        RaiseWithContext(QStringLiteral("Se perdió la conexión con el servidor de aplicaciones (en proceso): "));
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
