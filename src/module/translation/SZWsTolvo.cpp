/*
 * Client side of the translation SOAP service: each interface method becomes a request element, is
 * sent over HTTP and has its reply unpacked. The two array operations share ArrayCall and the
 * other two end in ResponseCall; both paths go through Call, which checks the name of the reply.
 * The registry must know the interface before its namespace or a SOAP action is asked for, so the
 * proxy registers it when constructed.
 */
#include "module/translation/SZWsTolvo.h"

#include "platform/soap/SoapExceptions.h"
#include "platform/soap/TSoapElement.h"
#include "platform/soap/TSoapHttpClient.h"
#include "platform/soap/TSoapRegistry.h"

#include <mutex>

void RegisterZWsTolvo() {
    // Registration is requested at load time and again by each proxy, perhaps from several
    // threads; the flag lets it run once and makes the others wait for it.
    static std::once_flag once;
    std::call_once(once, [] {
        TSoapRegistry& reg = TSoapRegistry::Instance();
        reg.RegisterInterface({ZWsTolvo::InterfaceName, ZWsTolvo::ServiceNamespace,
                               ZWsTolvo::ServiceNamespace + ZWsTolvo::InterfaceName + u'/'});
        reg.RegisterType(QStringLiteral("TServiceResponse2"), ZWsTolvo::DataContractNamespace);
        reg.RegisterType(QStringLiteral("TServiceResponse"), ZWsTolvo::DataContractNamespace);
    });
}

// Load-time registration, as the unit's initialisation does.
[[maybe_unused]] static const bool gBoZWsTolvoRegistered = (RegisterZWsTolvo(), true);

namespace {

class TZWsTolvoProxy : public IZWsTolvo {
public:
    explicit TZWsTolvoProxy(const QString& address) : FClient(address) {
        // Load-time code of another unit may build a proxy before gBoZWsTolvoRegistered is
        // initialised, so the constructor does not rely on it.
        RegisterZWsTolvo();
        FNamespace = TSoapRegistry::Instance().InterfaceNamespace(ZWsTolvo::InterfaceName);
    }

    int Translate(const QVariantList& pDataIN, QVariantList& pDataOUT, QString& pStError) override {
        return ArrayCall(QStringLiteral("Translate"), pDataIN, pDataOUT, pStError);
    }

    int Diccionario(const QVariantList& pDataIN, QVariantList& pDataOUT, QString& pStError) override {
        return ArrayCall(QStringLiteral("Diccionario"), pDataIN, pDataOUT, pStError);
    }

    TServiceResponse2 GetEspecificactionByLenguage(const QString& LangId, const QString& ProgramId) override {
        TSoapElement request =
            TSoapElement::Complex(FNamespace, QStringLiteral("GetEspecificactionByLenguage"));
        request.Add(TSoapElement::Simple(FNamespace, QStringLiteral("LangId"), LangId));
        request.Add(TSoapElement::Simple(FNamespace, QStringLiteral("ProgramId"), ProgramId));
        return ResponseCall(request);
    }

    TServiceResponse2 TranslateByAPI(const QString& Text, const QString& Source,
                                     const QString& Target) override {
        TSoapElement request = TSoapElement::Complex(FNamespace, QStringLiteral("TranslateByAPI"));
        request.Add(TSoapElement::Simple(FNamespace, QStringLiteral("Text"), Text));
        request.Add(TSoapElement::Simple(FNamespace, QStringLiteral("Source"), Source));
        request.Add(TSoapElement::Simple(FNamespace, QStringLiteral("Target"), Target));
        return ResponseCall(request);
    }

private:
    // The reply must be named after the operation, so "Translate" expects "TranslateResponse". Any
    // other name raises ESOAPDomConvertError before a caller reads a child element.
    TSoapElement Call(const TSoapElement& request) {
        const QString action = TSoapRegistry::Instance().SoapAction(ZWsTolvo::InterfaceName, request.Name);
        TSoapElement response = FClient.Invoke(action, request);
        const QString expected = request.Name + QStringLiteral("Response");
        if (response.Name != expected)
            throw ESOAPDomConvertError(QStringLiteral("Expected the element %1, the service answered %2")
                                           .arg(expected, response.Name));
        return response;
    }

    // Both outputs are assigned only after Call has returned, so an exception from it leaves the
    // caller's variables as they were.
    int ArrayCall(const QString& operation, const QVariantList& pDataIN, QVariantList& pDataOUT,
                  QString& pStError) {
        TSoapElement request = TSoapElement::Complex(FNamespace, operation);
        request.Add(TSoapElement::AnyTypeArray(FNamespace, QStringLiteral("pDataIN"), pDataIN));
        const TSoapElement response = Call(request);
        const int result = response.Child(operation + QStringLiteral("Result")).AsInteger();
        const TSoapElement* out = response.FindChild(QStringLiteral("pDataOUT"));
        // A missing or nil array gives an empty list, and a missing error element below gives an
        // empty string, so nothing from an earlier call remains in the outputs.
        pDataOUT = out && !out->Nil ? out->AsVariantArray() : QVariantList();
        const TSoapElement* error = response.FindChild(QStringLiteral("pStError"));
        pStError = error ? error->Text() : QString();
        return result;
    }

    TServiceResponse2 ResponseCall(const TSoapElement& request) {
        const TSoapElement response = Call(request);
        const TSoapElement& result = response.Child(request.Name + QStringLiteral("Result"));
        TServiceResponse2 reply;
        // A nil result returns the default TServiceResponse2. In a filled one the definition is
        // optional and keeps its default when absent.
        if (result.Nil) return reply;
        if (const TSoapElement* definicion = result.FindChild(ZWsTolvo::DefinitionElement))
            reply.Definicion = definicion->Text();
        reply.ExitCode = result.Child(QStringLiteral("ExitCode")).AsInteger();
        return reply;
    }

    TSoapHttpClient FClient;
    QString FNamespace;
};

} // namespace

// Each call creates a new proxy with its own HTTP client for `address`; the caller owns it.
std::unique_ptr<IZWsTolvo> GetIZWsTolvo(const QString& address) {
    return std::make_unique<TZWsTolvoProxy>(address);
}
