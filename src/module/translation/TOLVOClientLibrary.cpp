/*
 * Passes requests to the translation web service and reports the outcome through an integer, an
 * output variant and an error text. Each public call runs inside Guarded, which clears both
 * outputs first and turns an exception into result 1. The proxy is made anew for every call from
 * the address valid at that moment, so a changed URL takes effect with the next call.
 */
#include "module/translation/TOLVOClientLibrary.h"

#include "module/translation/SZWsTolvo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

#include <functional>

namespace {

const QString kLocalEndpoint = QStringLiteral("http://127.0.0.1:8085/ZWsTolvo.svc");

QVariantList RequestArray(const QVariant& pDataIN) {
    if (!VarIsArray(pDataIN)) throw EVariantError(QStringLiteral("The request is not a variant array"));
    return pDataIN.toList();
}

// Runs one call; any failure becomes result 1 with the failure's message.
int Guarded(QVariant& pDataOUT, QString& pStError, const std::function<int()>& call) {
    // Both outputs are cleared before the call, so a failing call can't leave the caller with
    // values from an earlier one.
    pDataOUT = Unassigned();
    pStError.clear();
    try {
        return call();
    } catch (const Exception& e) {
        pDataOUT = Unassigned();
        pStError = e.Message();
    } catch (const std::exception& e) {
        pDataOUT = Unassigned();
        pStError = QString::fromLocal8Bit(e.what());
    }
    return 1;
}

} // namespace

TTOLVOClientObject::TTOLVOClientObject() {
    RegisterZWsTolvo();
}

QString TTOLVOClientObject::DefaultURL() {
    // A variable that holds only spaces counts as unset, because the text is trimmed before the
    // test.
    const QString fromEnv = qEnvironmentVariable("TOLVO_URL").trimmed();
    return fromEnv.isEmpty() ? kLocalEndpoint : fromEnv;
}

QString TTOLVOClientObject::Address() const {
    return FURL.trimmed().isEmpty() ? DefaultURL() : FURL.trimmed();
}

int TTOLVOClientObject::Especificacion(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError) {
    return Guarded(pDataOUT, pStError, [&] {
        const QVariantList request = RequestArray(pDataIN);
        if (request.size() < 2)
            throw EVariantError(QStringLiteral("The request needs the language and the program code"));
        const TServiceResponse2 reply =
            GetIZWsTolvo(Address())->GetEspecificactionByLenguage(VarToStr(request[0]), VarToStr(request[1]));
        // The array starts with one invalid variant. A nonzero exit code leaves it so and still
        // returns 0, which means callers have to look at pStError as well as the result.
        QVariantList out(1);
        if (reply.ExitCode == 0)
            out[0] = reply.Definicion;
        else
            pStError = QStringLiteral("The translation service answered exit code %1").arg(reply.ExitCode);
        pDataOUT = out;
        return 0;
    });
}

int TTOLVOClientObject::Traducir(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError) {
    return Guarded(pDataOUT, pStError, [&] {
        QVariantList out;
        // The answer is collected in a local list and handed over after the call returns, so an
        // exception leaves pDataOUT unassigned.
        const int result = GetIZWsTolvo(Address())->Translate(RequestArray(pDataIN), out, pStError);
        pDataOUT = out;
        return result;
    });
}

int TTOLVOClientObject::Diccionario(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError) {
    return Guarded(pDataOUT, pStError, [&] {
        QVariantList out;
        const int result = GetIZWsTolvo(Address())->Diccionario(RequestArray(pDataIN), out, pStError);
        pDataOUT = out;
        return result;
    });
}
