#pragma once
// Client of the translation web service as the forms call it: variant arrays in and out, an
// integer result, and errors turned into result 1 with their message.

#include <QString>
#include <QVariant>

class TTOLVOClientObject {
public:
    /// Registers the service interface and its types (already done when the library loads).
    TTOLVOClientObject();

    /// The service address; blank means DefaultURL().
    QString URL() const { return FURL; }
    void SetURL(const QString& value) { FURL = value; }

    /// The local development endpoint: the environment variable TOLVO_URL when set, else
    /// "http://127.0.0.1:8085/ZWsTolvo.svc".
    static QString DefaultURL();

    /// pDataIN = [language code, program code] -> GetEspecificactionByLenguage. pDataOUT is a
    /// one-element array holding the definition when the service's ExitCode is 0.
    int Especificacion(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);
    /// pDataIN -> Translate; pDataOUT, pStError and the result as the service returns them.
    int Traducir(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);
    /// pDataIN -> Diccionario; likewise.
    int Diccionario(const QVariant& pDataIN, QVariant& pDataOUT, QString& pStError);

private:
    QString Address() const;

    QString FURL;
};
