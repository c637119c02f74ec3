/*
 * Loads a code table into a hash with one pass over a query and answers look-ups from memory
 * afterwards. Cargar splits each row into key columns and value columns and turns the key into
 * text with Codigo. Callers of Buscar and Recordar must build their text with Codigo too, or the
 * same code would be kept under two keys.
 */
#include "module/location/TTablaNombres.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"

void TTablaNombres::Cargar(TClientDataSet& pDataSet, const QString& pStSQL, int pInClaves) {
    FValores.clear();
    pDataSet.Close();
    pDataSet.SetCommandText(pStSQL);
    try {
        pDataSet.Open();
        const QList<TField*>& campos = pDataSet.Fields();
        QVariantList clave, valores;
        for (pDataSet.First(); !pDataSet.Eof(); pDataSet.Next()) {
            clave.clear();
            valores.clear();
            for (int i = 0; i < campos.size(); ++i)
                (i < pInClaves ? clave : valores) << campos[i]->Value();
            const QString codigo = Codigo(clave);
            if (!FValores.contains(codigo)) FValores.insert(codigo, valores);
        }
    } catch (...) {
        pDataSet.Close();
        pDataSet.SetCommandText(QString());
        throw;
    }
    pDataSet.Close();
    pDataSet.SetCommandText(QString());
    FCargada = true;
}

void TTablaNombres::Iniciar() {
    FValores.clear();
    FCargada = true;
}

void TTablaNombres::Olvidar() {
    FValores.clear();
    FCargada = false;
}

// The pointer leads into the hash itself, so use it before the next Cargar, Recordar, Iniciar or
// Olvidar changes the table.
const QVariantList* TTablaNombres::Buscar(const QString& pStCodigo) const {
    const auto hit = FValores.constFind(pStCodigo);
    return hit == FValores.constEnd() ? nullptr : &hit.value();
}

void TTablaNombres::Recordar(const QString& pStCodigo, const QVariantList& pArValores) {
    FValores.insert(pStCodigo, pArValores);
}

QString TTablaNombres::Codigo(const QVariantList& pArValores) {
    QString codigo;
    for (const QVariant& v : pArValores) {
        QString texto;
        if (v.isNull())
            texto = QStringLiteral("\x02");
        else if (v.typeId() == QMetaType::QString) {
            texto = v.toString();
            qsizetype n = texto.size();
            while (n > 0 && texto[n - 1] == QLatin1Char(' '))
                --n;
            texto.truncate(n);
        } else if (v.typeId() == QMetaType::Double && v.toDouble() == double(qint64(v.toDouble()))) {
            texto = QString::number(qint64(v.toDouble()));
        } else {
            texto = v.toString();
        }
        codigo += texto + QChar(1);
    }
    return codigo;
}
