#pragma once
// The SOAP endpoint of the translation service: four operations of IZWsTolvo answered from a
// folder of definitions, served over HTTP.

#include "platform/soap/TSoapElement.h"
#include "tolvo/TTolvoDefinitions.h"

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <memory>

class QTcpServer;
class QTcpSocket;

class TTolvoService {
public:
    static const QString ServiceNamespace;
    static const QString DataContractNamespace;
    /// The response member that carries a definition or a translation, spelled as the service's
    /// data contract spells it on the wire.
    static const QString DefinitionElement;

    explicit TTolvoService(const QString& definitionsFolder);
    ~TTolvoService();

    /// One SOAP request: the envelope to send back and its HTTP status (200, or 500 with a Fault).
    struct TAnswer {
        int Status = 200;
        QByteArray Body;
    };
    TAnswer Handle(const QByteArray& soapAction, const QByteArray& body) const;

    /// A request body larger than this is refused with 413 before it is read.
    static constexpr qint64 DefaultMaxRequestBytes = 1024 * 1024;

    /// Starts serving POST requests on any path; returns the port, 0 when it cannot listen.
    quint16 Listen(const QHostAddress& address, quint16 port,
                   qint64 maxRequestBytes = DefaultMaxRequestBytes);

private:
    TSoapElement GetEspecificactionByLenguage(const TSoapElement& request) const;
    TSoapElement TranslateByAPI(const TSoapElement& request) const;
    /// Translate and Diccionario: [language, program, ...] in pDataIN.
    TSoapElement ArrayOperation(const TSoapElement& request) const;

    /// Reads the requests of one connection, holding at most one head or one body at a time.
    void Serve(QTcpSocket* socket);

    TTolvoDefinitions FDefinitions;
    qint64 FMaxRequestBytes = DefaultMaxRequestBytes;
    std::unique_ptr<QTcpServer> FServer;
};
