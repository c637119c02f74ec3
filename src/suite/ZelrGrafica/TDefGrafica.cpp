/*
 * Converts a chart definition to and from JSON and computes the series it describes from a
 * dataset. CalcularSerie checks the columns, accumulates a sum and a count per group in one pass
 * over the rows, orders the groups, and only then turns the accumulators into values, folding
 * surplus groups into one point. The stored function and type codes depend on the order of the
 * enums.
 */
#include "TDefGrafica.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <algorithm>

namespace {
// ToJson indexes both tables by enum value and FromCode turns a position back into the enum, so
// their order must follow TFuncionGrafica and TTipoGrafica. Changing a code makes definitions
// stored with the old one fail to load.
const char* const kFunciones[] = {"CONTAR", "SUMAR", "PROMEDIO"};
const char* const kTipos[] = {"BARRAS", "TORTA", "LINEAS"};

// The comparison is exact, including case. A missing key arrives as an empty string, matches no
// code and raises the error.
template <typename E, std::size_t N> E FromCode(const QString& code, const char* const (&codes)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (code == QLatin1String(codes[i])) return E(i);
    throw EConvertError(QStringLiteral("La definición de la gráfica no es válida."));
}

bool IsNumeric(TFieldType type) {
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftLargeint:
    case TFieldType::ftAutoInc:
        return true;
    default:
        return false;
    }
}

struct Acumulado {
    // For Contar, cuenta counts rows and suma stays 0. For the other functions, both cover just
    // the rows whose measured value is not null.
    double suma = 0;
    int cuenta = 0;
};
} // namespace

QStringList NombresFunciones() {
    return {QStringLiteral("Cantidad de registros"), QStringLiteral("Suma"), QStringLiteral("Promedio")};
}

QStringList NombresTipos() {
    return {QStringLiteral("Barras"), QStringLiteral("Torta"), QStringLiteral("Líneas")};
}

QByteArray TDefGrafica::ToJson() const {
    QJsonObject o;
    o[QStringLiteral("nombre")] = Nombre;
    o[QStringLiteral("grupo")] = CampoGrupo;
    o[QStringLiteral("funcion")] = QLatin1String(kFunciones[int(Funcion)]);
    o[QStringLiteral("valor")] = CampoValor;
    o[QStringLiteral("tipo")] = QLatin1String(kTipos[int(Tipo)]);
    o[QStringLiteral("campos")] = QJsonArray::fromStringList(Campos);
    o[QStringLiteral("numericos")] = QJsonArray::fromStringList(CamposNumericos);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

TDefGrafica TDefGrafica::FromJson(const QByteArray& json) {
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isObject()) throw EConvertError(QStringLiteral("La definición de la gráfica no es válida."));
    const QJsonObject o = doc.object();
    TDefGrafica def;
    def.Nombre = o.value(QStringLiteral("nombre")).toString();
    def.CampoGrupo = o.value(QStringLiteral("grupo")).toString();
    def.Funcion = FromCode<TFuncionGrafica>(o.value(QStringLiteral("funcion")).toString(), kFunciones);
    def.CampoValor = o.value(QStringLiteral("valor")).toString();
    def.Tipo = FromCode<TTipoGrafica>(o.value(QStringLiteral("tipo")).toString(), kTipos);
    for (const QJsonValue& v : o.value(QStringLiteral("campos")).toArray())
        def.Campos << v.toString();
    for (const QJsonValue& v : o.value(QStringLiteral("numericos")).toArray())
        def.CamposNumericos << v.toString();
    // The measured column is required unless the chart counts rows. An empty name or empty column
    // lists are accepted.
    if (def.CampoGrupo.isEmpty() || (def.Funcion != TFuncionGrafica::Contar && def.CampoValor.isEmpty()))
        throw EConvertError(QStringLiteral("La definición de la gráfica no es válida."));
    return def;
}

QString TDefGrafica::Descripcion() const {
    switch (Funcion) {
    case TFuncionGrafica::Contar:
        return QStringLiteral("Cantidad por %1").arg(CampoGrupo);
    case TFuncionGrafica::Sumar:
        return QStringLiteral("Suma de %1 por %2").arg(CampoValor, CampoGrupo);
    case TFuncionGrafica::Promedio:
        return QStringLiteral("Promedio de %1 por %2").arg(CampoValor, CampoGrupo);
    }
    return QString();
}

// Also raises when the dataset is null or not active, or when the measured column is not numeric.
QList<TPuntoGrafica> CalcularSerie(const TDefGrafica& def, TDataSet* data, int maxGroups) {
    if (!data || !data->Active())
        throw Exception(QStringLiteral("No hay datos en pantalla para la gráfica."));
    TField* grupo = data->FindField(def.CampoGrupo);
    // A null valor means "count rows" from here on: the column check, the type check and the loop
    // all rely on it.
    TField* valor = def.Funcion == TFuncionGrafica::Contar ? nullptr : data->FindField(def.CampoValor);
    const QString missing = !grupo                                               ? def.CampoGrupo
                            : (def.Funcion != TFuncionGrafica::Contar && !valor) ? def.CampoValor
                                                                                 : QString();
    if (!missing.isEmpty())
        throw Exception(
            QStringLiteral("La gráfica usa la columna %1, que no está en los datos de la pantalla.")
                .arg(missing));
    if (valor && !IsNumeric(valor->DataType()))
        throw Exception(QStringLiteral("La columna %1 no es numérica.").arg(def.CampoValor));

    QMap<QString, Acumulado> groups;
    {
        // Both results are kept in named variables so that they last for the whole scan; as
        // unnamed temporaries they would be gone before the first row.
        const auto quiet = data->DisabledControls();
        const auto position = data->KeptPosition();
        for (data->First(); !data->Eof(); data->Next()) {
            // Null, empty and blank groups share the key "(vacío)". Since that is not a number,
            // its presence makes the whole series sort as text.
            QString key = grupo->IsNull() ? QString() : grupo->AsString().trimmed();
            if (key.isEmpty()) key = QStringLiteral("(vacío)");
            Acumulado& acc = groups[key];
            if (!valor) {
                ++acc.cuenta;
            } else if (!valor->IsNull()) {
                // Null values are skipped, not taken as 0: 10, null and 20 average 15. The group
                // was already created above, so one with nothing but nulls still exists.
                acc.suma += valor->AsFloat();
                ++acc.cuenta;
            }
        }
    }

    QStringList keys = groups.keys();
    bool numeric = true;
    for (const QString& key : keys) {
        bool ok = false;
        key.toDouble(&ok);
        numeric = numeric && ok;
    }
    // The keys come from the map in text order, where "10" precedes "2". They are sorted again by
    // number when all of them convert; a single text key keeps the text order.
    if (numeric)
        std::sort(keys.begin(), keys.end(),
                  [](const QString& a, const QString& b) { return a.toDouble() < b.toDouble(); });

    auto value = [&](const Acumulado& acc) {
        switch (def.Funcion) {
        case TFuncionGrafica::Contar:
            return double(acc.cuenta);
        case TFuncionGrafica::Sumar:
            return acc.suma;
        case TFuncionGrafica::Promedio:
            // A group whose values were all null has a count of 0 and gives 0, not a division by
            // zero.
            return acc.cuenta ? acc.suma / acc.cuenta : 0.0;
        }
        return 0.0;
    };
    QList<TPuntoGrafica> serie;
    Acumulado otros;
    for (int i = 0; i < keys.size(); ++i) {
        const Acumulado& acc = groups[keys[i]];
        // The last place is reserved for "Otros": with a limit of 24, 30 groups give 23 points of
        // their own and 7 gathered, while exactly 24 groups stay whole. A limit of 1 or less turns
        // the folding off.
        if (maxGroups > 1 && keys.size() > maxGroups && i >= maxGroups - 1) {
            // Sums and counts are added, not finished values, so an average stays weighted by
            // rows: 10 over 1 row and 80 over 4 rows give 18, not 15.
            otros.suma += acc.suma;
            otros.cuenta += acc.cuenta;
        } else {
            serie.append({keys[i], value(acc)});
        }
    }
    // If the gathered groups held nothing but nulls, the count is 0 and no "Otros" point is added.
    if (otros.cuenta > 0) serie.append({QStringLiteral("Otros"), value(otros)});
    return serie;
}
