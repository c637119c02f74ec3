#pragma once
// The translation web service's interface IZWsTolvo and its message types.

#include <QString>
#include <QVariantList>
#include <memory>

namespace ZWsTolvo {
/// Namespace of the operations and their message elements.
inline const QString ServiceNamespace = QStringLiteral("http://tempuri.org/");
/// Namespace of the members of TServiceResponse2 and TServiceResponse.
inline const QString DataContractNamespace =
    QStringLiteral("http://schemas.datacontract.org/2004/07/Corvel.Tolvo.Common");
inline const QString InterfaceName = QStringLiteral("IZWsTolvo");
/// The member of TServiceResponse2 that carries the definition or the translation, spelled as the
/// service's data contract spells it on the wire.
inline const QString DefinitionElement = QStringLiteral("Especification");
} // namespace ZWsTolvo

/// Reply of GetEspecificactionByLenguage and TranslateByAPI.
class TServiceResponse2 {
public:
    virtual ~TServiceResponse2() = default;
    QString Definicion; // the definition or the translation (DefinitionElement on the wire)
    int ExitCode = 0;
};

class TServiceResponse : public TServiceResponse2 {};

class IZWsTolvo {
public:
    virtual ~IZWsTolvo() = default;
    virtual int Translate(const QVariantList& pDataIN, QVariantList& pDataOUT, QString& pStError) = 0;
    virtual int Diccionario(const QVariantList& pDataIN, QVariantList& pDataOUT, QString& pStError) = 0;
    virtual TServiceResponse2 GetEspecificactionByLenguage(const QString& LangId,
                                                           const QString& ProgramId) = 0;
    virtual TServiceResponse2 TranslateByAPI(const QString& Text, const QString& Source,
                                             const QString& Target) = 0;
};

/// Registers IZWsTolvo and its types with the SOAP registry; runs once however often it is called.
void RegisterZWsTolvo();

/// A proxy that calls the service at `address` over HTTP(S). Failures are raised: ESOAPHTTPException,
/// ERemotableException (a Fault), ESOAPDomConvertError (an answer that is not the expected SOAP).
std::unique_ptr<IZWsTolvo> GetIZWsTolvo(const QString& address);
