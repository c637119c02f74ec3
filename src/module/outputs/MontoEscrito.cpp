/*
 * Turns an amount into upper-case Spanish words, with the currency words taken from a company row
 * or from an ini section. MontoEnLetras reloads the words through CargarTextosMoneda, splits the
 * amount into an integer part and cents, and joins the pieces. PalabrasEntero cuts the integer
 * into five groups of three digits and PalabrasGrupo words one group. The currency words, the
 * digit table and the section number are shared by the whole module, and the table must be filled
 * before any group is worded.
 */
#include "module/outputs/MontoEscrito.h"

#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TIniFile.h"

#include <QFile>
#include <cfenv>
#include <cmath>

namespace {

// Entry i holds the words of digit i + 1, so digit 0 has no entry and must be tested before
// indexing. The hundreds word of digit 1 is not read from here, as PalabrasGrupo chooses between
// CIEN and CIENTO itself.
struct rStUnidades {
    QString lStUnidad, lStDecena, lStcentena;
};

rStUnidades gArUnidades[9];
TTextosMoneda gTextos;
// Starts at 1 so that the plain "MONTO" section is the one read by default.
qint16 gSmVariante = 1;

// Indexed by the units digit less one: 11 is entry 0 and 19 is entry 8.
const char* const kOnceDiecinueve[9] = {"ONCE",      "DOCE",       "TRECE",     "CATORCE",   "QUINCE",
                                        "DIECISEIS", "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};

void LlenarTablaUnidades() {
    static const char* const unidades[9] = {"UN", "DOS", "TRES", "CUATRO", "CINCO",
                                             "SEIS", "SIETE", "OCHO", "NUEVE"};
    static const char* const decenas[9] = {"DIEZ", "VEINTE", "TREINTA", "CUARENTA", "CINCUENTA",
                                            "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
    static const char* const centenas[9] = {"CIEN", "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS",
                                             "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS",
                                             "OCHOCIENTOS", "NOVECIENTOS"};
    for (int i = 0; i < 9; ++i)
        gArUnidades[i] = {QLatin1String(unidades[i]), QLatin1String(decenas[i]), QLatin1String(centenas[i])};
}

/// Words of one group of three digits, each word followed by its blank.
QString PalabrasGrupo(int h, int t, int u) {
    QString s;
    if (h == 1)
        s += (t == 0 && u == 0) ? QStringLiteral("CIEN ") : QStringLiteral("CIENTO  ");
    else if (h >= 2)
        s += gArUnidades[h - 1].lStcentena + u' ';
    // The order of the tests matters: 11 to 19 have their own words, round tens come next, then 21
    // to 29 are joined as VEINTI plus the unit, and from 31 on the parts are linked by Y. So 21
    // gives "VEINTIUN " and 345 gives "TRESCIENTOS CUARENTA Y CINCO ". A group of 000 gives an
    // empty text.
    if (t == 1 && u >= 1)
        s += QLatin1String(kOnceDiecinueve[u - 1]) + u' ';
    else if (t >= 1 && u == 0)
        s += gArUnidades[t - 1].lStDecena + u' ';
    else if (t == 2)
        s += QStringLiteral("VEINTI") + gArUnidades[u - 1].lStUnidad + u' ';
    else if (t >= 3)
        s += gArUnidades[t - 1].lStDecena + QStringLiteral(" Y ") + gArUnidades[u - 1].lStUnidad + u' ';
    else if (u >= 1)
        s += gArUnidades[u - 1].lStUnidad + u' ';
    return s;
}

/// Words of the integer held in the digit store (decimal text, at most 15 digits).
QString PalabrasEntero(const QString& digitos) {
    // Padding fixes the group positions: "1234567" becomes 000 000 001 234 567, read as billones,
    // thousands of millions, millions, thousands and units.
    const QString d = digitos.rightJustified(15, u'0');
    auto grupo = [&](int index) { return d.mid(index * 3, 3).toInt(); };
    auto palabras = [&](int index) {
        const QString g = d.mid(index * 3, 3);
        return PalabrasGrupo(g[0].digitValue(), g[1].digitValue(), g[2].digitValue());
    };
    const int billones = grupo(0), milMillones = grupo(1), millones = grupo(2), miles = grupo(3);
    QString s;
    if (digitos.size() >= 13)
        s += palabras(0) + (billones == 1 ? QStringLiteral("BILLON ") : QStringLiteral("BILLONES "));
    if (milMillones != 0) s += palabras(1) + QStringLiteral("MIL ");
    s += palabras(2);
    // The two groups share one MILLON word, singular only when together they make exactly one:
    // 1000000 gives "UN MILLON ", while 2001000000 gives "DOS MIL UN MILLONES ".
    if (millones != 0 || milMillones != 0)
        s += (milMillones * 1000 + millones == 1) ? QStringLiteral("MILLON ") : QStringLiteral("MILLONES ");
    if (miles != 0) s += palabras(3) + QStringLiteral("MIL ");
    s += palabras(4);
    // Spanish puts DE between a round million and the currency, as in "UN MILLON DE PESOS". The
    // length test keeps shorter numbers out.
    if (digitos.size() >= 7 && digitos.right(6) == QLatin1String("000000")) s += QStringLiteral("DE ");
    return s;
}

}  // namespace

QString MontoEnLetras(long double amount) {
    // Without a dataset this takes the ini file path. It also fills the digit table that the
    // wording below depends on.
    CargarTextosMoneda(0);
    if (amount == 0)
        return QStringLiteral("CERO ") + gTextos.Unidades + u' ' + gTextos.Terminal;
    const QString prefijo = amount < 0 ? QStringLiteral("MENOS ") : QString();
    const long double magnitud = std::fabs(amount);
    const long double entero = std::trunc(magnitud);
    // Fifteen digits are all that the five groups hold, so a larger integer is refused before it
    // is converted.
    if (entero >= 1e15L)
        throw EConvertError(QStringLiteral("El monto %1 es demasiado grande para escribirlo en letras")
                                .arg(double(amount), 0, 'f', 0));
    const auto parteEntera = static_cast<qulonglong>(entero);
    const QString palabras = PalabrasEntero(QString::number(parteEntera));

    // nearbyint follows the current rounding mode, so that mode is set for this one call and then
    // put back. An amount of 2.125 gives 12.5 and so 12 cents, while 2.375 gives 37.5 and so 38.
    const int oldRounding = std::fegetround();
    std::fesetround(FE_TONEAREST);  // halves to the even neighbour
    const auto centavos = static_cast<int>(std::nearbyint((magnitud - entero) * 100.0L));
    std::fesetround(oldRounding);

    QString parteCentavos;
    if (centavos != 0) {
        const QString cifras = QString::number(centavos);
        const QString& formato = gTextos.FormatoCentavo;
        // "$U" asks for the cents in words and must be tested first, since it also contains a U.
        // In another format the first U is replaced by the figures, so "U/100" with 50 cents gives
        // "50/100"; a format without U gives the bare figures.
        if (formato == QLatin1String("$U")) {
            parteCentavos = QStringLiteral("CON ") + PalabrasEntero(cifras) + gTextos.Centavos + u' ';
        } else if (const qsizetype at = formato.indexOf(u'U'); at >= 0) {
            // Substituted directly rather than through a format pattern, so that a '%' typed in
            // the settings cannot break the text.
            const QString texto = QString(formato).replace(at, 1, cifras);
            parteCentavos = QStringLiteral("CON ") + texto + u' ' + gTextos.Centavos + u' ';
        } else {
            parteCentavos = QStringLiteral("CON ") + cifras + u' ' + gTextos.Centavos + u' ';
        }
    }
    // One peso takes the singular word; every other amount the plural.
    const QString& unidad = parteEntera == 1 ? gTextos.Unidad : gTextos.Unidades;
    // With the default words, 1234.50 gives "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON
    // CINCUENTA CENTAVOS  MCTE *****".
    return prefijo + palabras + unidad + u' ' + parteCentavos + u' ' + gTextos.Terminal +
           QStringLiteral(" *****");
}

qint16 VarianteMoneda() { return gSmVariante; }
void SetVarianteMoneda(qint16 value) { gSmVariante = value; }
TTextosMoneda TextosMoneda() { return gTextos; }

// Empties the digit table too; the next CargarTextosMoneda fills it again before amounts are
// worded.
void LiberarTextosMoneda() {
    gTextos = TTextosMoneda();
    for (auto& u : gArUnidades) u = rStUnidades();
}

QString LeerCampo(TDataSet* dataset, const QString& column, const QString& defaultValue) {
    if (!dataset) throw EDatabaseError(QStringLiteral("DataSet No Asignado"));
    TField* field = dataset->FindField(column);
    if (!field) throw EDatabaseError(QStringLiteral("Campo No Asignado"));
    // Only null takes the default; an empty text that is not null is returned as it stands.
    return field->IsNull() ? defaultValue : field->AsString();
}

namespace {

void CargarDeEmpresa(int company, TDataSet* dataset) {
    if (!dataset) throw EDatabaseError(QStringLiteral("DataSet No Asignado"));
    dataset->Close();
    const QString sql =
        QStringLiteral("SELECT UNI_DADE, UNI_DADS, CEN_TAVO, TER_MINA, FOR_CTVO  FROM GN_EMPRE WHERE COD_EMPR = ") +
        QString::number(company);
    // A client dataset takes the statement as its command text, other kinds through their SQL
    // property where they have one.
    if (auto* client = qobject_cast<TClientDataSet*>(dataset))
        client->SetCommandText(sql);
    else if (dataset->HasProperty(QStringLiteral("SQL")))
        dataset->SetPropValue(QStringLiteral("SQL"), QStringList{sql});
    dataset->Open();
    // Each word is kept as soon as it is read, as the company table is the better source.
    gTextos.Unidad = LeerCampo(dataset, QStringLiteral("UNI_DADE"), QStringLiteral("PESO"));
    gTextos.Unidades = LeerCampo(dataset, QStringLiteral("UNI_DADS"), QStringLiteral("PESOS"));
    gTextos.Centavos = LeerCampo(dataset, QStringLiteral("CEN_TAVO"), QStringLiteral("CENTAVOS"));
    gTextos.Terminal = LeerCampo(dataset, QStringLiteral("TER_MINA"), QStringLiteral("MCTE"));
    gTextos.FormatoCentavo = LeerCampo(dataset, QStringLiteral("FOR_CTVO"), QStringLiteral("$U"));
}

void CargarDeArchivo() {
    const QString file = SuitePath(QStringLiteral("c:\\Tesmar\\Version\\textos.ini"));
    // Without the file the words loaded earlier stay. With it, a key that is absent sets its word
    // back to the default.
    if (!FileExists(file)) return;
    TIniFile ini(file);
    const QString section =
        gSmVariante == 1 ? QStringLiteral("MONTO") : QStringLiteral("MONTO") + QString::number(gSmVariante);
    gTextos.Unidad = ini.ReadString(section, QStringLiteral("unidad"), QStringLiteral("PESO"));
    gTextos.Unidades = ini.ReadString(section, QStringLiteral("unidades"), QStringLiteral("PESOS"));
    gTextos.Centavos = ini.ReadString(section, QStringLiteral("Centavos"), QStringLiteral("CENTAVOS"));
    gTextos.Terminal = ini.ReadString(section, QStringLiteral("terminal"), QStringLiteral("MCTE"));
    gTextos.FormatoCentavo = ini.ReadString(section, QStringLiteral("formato_centavo"), QStringLiteral("$U"));
}

}  // namespace

void CargarTextosMoneda(int company, TDataSet* dataset) {
    try {
        CargarDeEmpresa(company, dataset);
    } catch (const Exception&) {
        // A missing dataset or column, or a failing query, falls back to the file unseen.
        CargarDeArchivo();
    }
    // Needed on both paths, since the digit table comes from neither the company row nor the file.
    LlenarTablaUnidades();
}
