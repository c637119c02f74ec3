/*
 * Builds the datasets, fields, rules and reports behind a list of locations (SO_UBIFI) and the
 * employees assigned to each (SO_UBIEM). The constructor creates everything closed; ConectarForma
 * must then supply the connection and the form's own datasets, which the look-ups need. Moving
 * through QryPelmar refills QrySoUbiem from a page of many locations read in one statement, while
 * calculated names and headcounts come from tables in memory, with single queries for codes those
 * tables lack. Opening, refreshing, storing employees or changing company discards the parts of
 * that memory affected. Two of the reports swap QrySoUbiem's statement while they run and must put
 * it back, and the third prints rows computed into CdsOcupacion.
 */
#include "module/location/DPelmar.h"

#include "module/data/USClientDataSet.h"
#include "module/host/Gn_globa.h"
#include "module/location/DPelmarReportes.h"
#include "platform/db/DBConsts.h"
#include "platform/db/TBlobField.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDateField.h"
#include "platform/db/TDateTimeField.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TParam.h"
#include "platform/db/TSmallintField.h"
#include "platform/db/TStringField.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxDOCXExport.h"
#include "platform/report/TfrxPDFExport.h"
#include "platform/report/TfrxReport.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <type_traits>

// The constructor does not assign this pointer, so creating a module does not by itself make it
// reachable here; the destructor resets it only when it still points to the object being
// destroyed.
TDtmPelmar* DtmPelmar = nullptr;

namespace {

// Adds pfInKey to the flags a field has by default. Definitions that do not name their flags keep
// the TDefCampo default, which is updatable and usable in the where clause but not part of the
// key.
constexpr TProviderFlags kClave = TProviderFlags(pfInUpdate | pfInWhere | pfInKey);

/// How the resource describes one persistent field.
struct TDefCampo {
    // The order of the members matters, because most definitions below are positional:
    // {"EDI_FICI", "Edificio", fkData, 50, true, true} reads as size 50, fixed and hidden. A
    // member inserted in the middle would silently shift those values, and the definitions that
    // name their members must also follow this order.
    QString Nombre;
    QString Etiqueta;
    TFieldKind Clase = fkData;
    // Zero means no size is set, so the field class keeps its own default; NuevoCampo applies only
    // positive sizes.
    int Tamano = 0;
    // Read only when the field is a TStringField; for other classes NuevoCampo ignores it.
    bool Fijo = false;
    bool Oculto = false;
    bool Requerido = false;
    TProviderFlags Banderas = TProviderFlags(pfInUpdate | pfInWhere);
};

// The component name is the dataset's name followed by the field's, so ACT_USUA in QryPelmar
// becomes QryPelmarACT_USUA, the same as the member that holds it. The dataset must therefore have
// its name before its first field is created. The module is passed as the owner of the field.
template <class T> T* NuevoCampo(TDataModule* modulo, SClientDataSet* dataSet, const TDefCampo& d) {
    auto* campo = new T(modulo);
    campo->SetName(dataSet->Name() + d.Nombre);
    campo->SetFieldName(d.Nombre);
    if (!d.Etiqueta.isEmpty()) campo->SetDisplayLabel(d.Etiqueta);
    if (d.Tamano > 0) campo->SetSize(d.Tamano);
    if constexpr (std::is_same_v<T, TStringField>) campo->SetFixedChar(d.Fijo);
    campo->SetFieldKind(d.Clase);
    campo->SetVisible(!d.Oculto);
    campo->SetRequired(d.Requerido);
    campo->SetProviderFlags(d.Banderas);
    // Attached last, so the dataset receives a field whose name, kind, size and flags are already
    // settled.
    campo->SetDataSet(dataSet);
    return campo;
}

/// A field known by its name alone.
template <class T> T* NuevoCampo(TDataModule* modulo, SClientDataSet* dataSet, const QString& nombre) {
    // Everything but the name keeps its default: a visible, optional data field without a label or
    // a size of its own.
    TDefCampo d;
    d.Nombre = nombre;
    return NuevoCampo<T>(modulo, dataSet, d);
}

// An empty `sql` leaves the dataset without a statement, for those that get their text later, such
// as QryTemporal and QrySoUbiem. No connection is set here; ConectarForma gives it to the datasets
// once the form is known.
SClientDataSet* NuevoDataSet(TDataModule* modulo, const QString& nombre, const QString& proveedor,
                             const QStringList& sql, const QString& tablaPrincipal = QString()) {
    auto* dataSet = new SClientDataSet(modulo);
    dataSet->SetName(nombre);
    dataSet->SetProviderName(proveedor);
    dataSet->SetSMainTable(tablaPrincipal);
    if (!sql.isEmpty()) dataSet->SetSQLLines(sql);
    return dataSet;
}

QString Numero(int valor) {
    return QString::number(valor);
}

/// A key value that may stand in a statement as it is: digits with an optional decimal part.
bool EsNumeroLiteral(const QString& texto) {
    // Anchored at both ends, so "12" and "12.50" pass while "1,5", "12.", "15A" and an empty text
    // do not. Callers rely on that to write only plain numbers into a statement and to send other
    // texts as a parameter or a quoted literal.
    static const QRegularExpression numero(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return numero.match(texto).hasMatch();
}

/// A single-quoted literal that makes up the whole of `texto`: its inner text, quotes undoubled.
bool LiteralCompleto(const QString& texto, QString& interior) {
    // The shortest literal is a pair of quotes, which succeeds with an empty inner text. On false
    // `interior` is left untouched, so the caller has to supply its own value.
    if (texto.size() < 2 || !texto.startsWith(QLatin1Char('\'')) || !texto.endsWith(QLatin1Char('\'')))
        return false;
    QString resultado;
    for (qsizetype i = 1; i < texto.size() - 1; ++i) {
        if (texto[i] == QLatin1Char('\'')) {
            // A quote inside must be the first of a doubled pair, and the pair may not borrow the
            // closing quote. So 'a''b' gives a'b, whereas 'a' OR 'b' is refused at its second
            // quote, and three quotes in a row are refused because the second would pair with the
            // last.
            if (i + 1 >= texto.size() - 1 || texto[i + 1] != QLatin1Char('\'')) return false;
            ++i;
        }
        resultado += texto[i];
    }
    interior = resultado;
    return true;
}

/// The contracts "Cargar Empleados" adds to a location: the active ones of its unit that no
/// location lists yet.
QStringList CondicionCarga() {
    // The bulk insert and the count in EmpleadosPorCargar both end with these lines, which keeps
    // the number announced and the rows loaded on the same condition. A parameter added or renamed
    // here needs its value set for both statements.
    return {QStringLiteral("FROM NM_CONTR "),
            QStringLiteral("WHERE COD_EMPR = :COD_EMPR "),
            QStringLiteral("  AND IND_ACTI = 'A'"),
            QStringLiteral("  AND COD_ARBO = :P_COD_ARBO "),
            QStringLiteral("  AND IDE_ARBO = 'BI' "),
            QStringLiteral("  AND COD_NIV1 = :COD_NIV1 "),
            QStringLiteral("  AND COD_CCOS = :COD_CCOS"),
            QStringLiteral("  AND RMT_NIVE = :RMT_NIVE"),
            QStringLiteral("AND NOT EXISTS(SELECT COD_EMPL,NRO_CONT"),
            QStringLiteral("FROM SO_UBIEM"),
            QStringLiteral("WHERE COD_EMPR = NM_CONTR.COD_EMPR"),
            QStringLiteral("AND RMT_UBIF = SO_UBIEM.RMT_UBIF"),
            QStringLiteral("AND SO_UBIEM.COD_EMPL = nm_contr.cod_empl"),
            QStringLiteral("AND SO_UBIEM.COD_EMPR = nm_contr.cod_empr"),
            QStringLiteral("AND SO_UBIEM.NRO_CONT = nm_contr.nro_cont)")};
}

/// Closes an ad-hoc dataset and clears its text once the caller is done with it, whatever
/// happened on the way.
class TUsoTemporal {
public:
    // Keeps only a reference, so the dataset must outlive this object. Declare it before the
    // dataset is opened, so that an error in opening also leads to the cleanup.
    explicit TUsoTemporal(TClientDataSet& dataSet) : FDataSet(dataSet) {}
    ~TUsoTemporal() {
        // Destructors are noexcept by default, so an exception escaping from here would end the
        // program, even with no other error under way.
        try {
            FDataSet.Close();
            FDataSet.SetCommandText(QString());
        } catch (...) {
            // Nothing to report from cleaning up; the caller's own error, if any, is the one.
        }
    }
    // Not copyable, because each copy would close the dataset again, possibly while another user
    // of it is reading.
    TUsoTemporal(const TUsoTemporal&) = delete;
    TUsoTemporal& operator=(const TUsoTemporal&) = delete;

private:
    TClientDataSet& FDataSet;
};

// Gives the first column of the current row, which just after an open is the first row. No row or
// no column gives Null. The value is returned as a copy, so callers may use it after their
// TUsoTemporal has closed the dataset.
QVariant PrimerValor(TDataSet& dataSet) {
    if (dataSet.IsEmpty() || dataSet.FieldCount() == 0) return Null();
    return dataSet.Fields().first()->Value();
}

bool EditandoOInsertando(const TDataSet* dataSet) {
    return dataSet->State() == dsEdit || dataSet->State() == dsInsert;
}

} // namespace

// The order of construction matters: a dataset comes before its fields, the fields before the
// handlers that use them, and the report data wrappers before the reports that receive them. No
// dataset is opened here.
TDtmPelmar::TDtmPelmar(TComponent* AOwner) : TDataModule(AOwner) {
    SetName(QStringLiteral("DtmPelmar"));

    // ---- QryPelmar: the locations ----
    QryPelmar = NuevoDataSet(this, QStringLiteral("QryPelmar"), QStringLiteral("DtsPPelmar"),
                             {QStringLiteral("select * from so_ubifi")}, QStringLiteral("SO_UBIFI"));
    auto cadena = [this](const TDefCampo& d) { return NuevoCampo<TStringField>(this, QryPelmar, d); };
    auto corto = [this](const TDefCampo& d) { return NuevoCampo<TSmallintField>(this, QryPelmar, d); };
    auto entero = [this](const TDefCampo& d) { return NuevoCampo<TIntegerField>(this, QryPelmar, d); };
    // Calculated fields have no column in SO_UBIFI; QryPelmarCalcFields fills them for each row
    // from the codes next to them.
    auto calculado = [&](const QString& nombre, int tamano, const QString& etiqueta) {
        return cadena({nombre, etiqueta, fkCalculated, tamano});
    };
    QryPelmarACT_USUA = cadena({QStringLiteral("ACT_USUA"), QStringLiteral("Usuario"), fkData, 8, true});
    QryPelmarACT_HORA =
        NuevoCampo<TDateTimeField>(this, QryPelmar, {QStringLiteral("ACT_HORA"), QStringLiteral("Hora")});
    QryPelmarACT_ESTA = cadena({QStringLiteral("ACT_ESTA"), QStringLiteral("Fecha"), fkData, 1, true});
    QryPelmarCOD_EMPR = corto({.Nombre = QStringLiteral("COD_EMPR"),
                               .Etiqueta = QStringLiteral("Código Empresa"),
                               .Banderas = kClave});
    QryPelmardtfNmbEmpresa =
        cadena({QStringLiteral("dtfNmbEmpresa"), QStringLiteral("Empresa"), fkLookup, 100});
    // The company name is found by matching COD_EMPR in another dataset and taking its NOM_EMPR.
    // That dataset belongs to the form, so ConectarForma sets it and until then the field has
    // nowhere to look.
    QryPelmardtfNmbEmpresa->SetKeyFields(QStringLiteral("COD_EMPR"));
    QryPelmardtfNmbEmpresa->SetLookupKeyFields(QStringLiteral("COD_EMPR"));
    QryPelmardtfNmbEmpresa->SetLookupResultField(QStringLiteral("NOM_EMPR"));
    QryPelmarCOD_CCOS = corto({.Nombre = QStringLiteral("COD_CCOS"),
                               .Etiqueta = QStringLiteral("Centro de Costos"),
                               .Banderas = kClave});
    QryPelmarDtfNomCcost =
        calculado(QStringLiteral("DtfNomCcost"), 70, QStringLiteral("Nombre Centro Costos"));
    QryPelmarRMT_NIVE = entero({.Nombre = QStringLiteral("RMT_NIVE"),
                                .Etiqueta = QStringLiteral("Identificador"),
                                .Banderas = kClave});
    QryPelmarDtfDependencia =
        calculado(QStringLiteral("DtfDependencia"), 70, QStringLiteral("Nombre Dependencia"));
    // A new row receives its number in QryPelmarBeforePost, from the server, so the field is null
    // while the row is still being typed. Other code uses that null to recognise a location not
    // yet stored.
    QryPelmarRMT_UBIF = entero(
        {.Nombre = QStringLiteral("RMT_UBIF"), .Etiqueta = QStringLiteral("Secuencial"), .Requerido = true});
    QryPelmarCOD_ARBO = corto({QStringLiteral("COD_ARBO"), QStringLiteral("Arbol")});
    QryPelmarIDE_ARBO =
        cadena({QStringLiteral("IDE_ARBO"), QStringLiteral("Identificación del Arbol"), fkData, 2, true});
    QryPelmarCOD_NIV1 = entero({QStringLiteral("COD_NIV1"), QStringLiteral("Nivel 1")});
    QryPelmarDtfSucursal = calculado(QStringLiteral("DtfSucursal"), 70, QStringLiteral("Seccional"));
    // Addresses of the members, so the loop can assign them: k = 2 writes niveles[0], which is
    // QryPelmarCOD_NIV2, and k = 7 writes niveles[5], which is QryPelmarCOD_NIV7.
    TIntegerField** niveles[] = {&QryPelmarCOD_NIV2, &QryPelmarCOD_NIV3, &QryPelmarCOD_NIV4,
                                 &QryPelmarCOD_NIV5, &QryPelmarCOD_NIV6, &QryPelmarCOD_NIV7};
    for (int k = 2; k <= 7; ++k)
        *niveles[k - 2] = entero({QStringLiteral("COD_NIV%1").arg(k), QStringLiteral("Nivel %1").arg(k)});
    QryPelmarCOD_PAIS = corto({QStringLiteral("COD_PAIS"), QStringLiteral("Pais")});
    QryPelmarDtfNomPais = calculado(QStringLiteral("DtfNomPais"), 30, QStringLiteral("Nombre Pais"));
    QryPelmarDtfNomPais->SetDisplayWidth(30);
    QryPelmarCOD_DPTO = corto({QStringLiteral("COD_DPTO"), QStringLiteral("Departamento")});
    QryPelmarDtfNomDpto = calculado(QStringLiteral("DtfNomDpto"), 30, QStringLiteral("Nombre Departamento"));
    QryPelmarCOD_MPIO = corto({QStringLiteral("COD_MPIO"), QStringLiteral("Municipio")});
    QryPelmarDtfNomMpio = calculado(QStringLiteral("DtfNomMpio"), 30, QStringLiteral("Nombre Municipio"));
    QryPelmarDIR_UBIC = cadena({QStringLiteral("DIR_UBIC"), QStringLiteral("Dirección"), fkData, 200});
    QryPelmarEDI_FICI =
        cadena({QStringLiteral("EDI_FICI"), QStringLiteral("Edificio"), fkData, 50, true, true});
    QryPelmarNRO_PISO = cadena({QStringLiteral("NRO_PISO"), QStringLiteral("Piso"), fkData, 10, true, true});
    QryPelmarEXT_CORP =
        cadena({QStringLiteral("EXT_CORP"), QStringLiteral("Extensión Corporativa"), fkData, 20, true});
    QryPelmarCOD_ZONA = cadena({QStringLiteral("COD_ZONA"), QStringLiteral("Zona"), fkData, 4});
    QryPelmarDtfNombZona = calculado(QStringLiteral("DtfNombZona"), 50, QStringLiteral("Descripción Zona"));
    QryPelmarCAS_CONT = entero({.Nombre = QStringLiteral("CAS_CONT"),
                                .Etiqueta = QStringLiteral("Secuencial WorkFlow"),
                                .Oculto = true});
    QryPelmarADJ_GUID =
        cadena({QStringLiteral("ADJ_GUID"), QStringLiteral("Identificación GUID"), fkData, 36, false, true});
    QryPelmarTEL_UBIC = cadena({QStringLiteral("TEL_UBIC"), QStringLiteral("Teléfono"), fkData, 30});
    QryPelmarEMA_UBIC =
        cadena({QStringLiteral("EMA_UBIC"), QStringLiteral("Correo Electrónico"), fkData, 100});
    QryPelmarCAP_MAXI = entero({QStringLiteral("CAP_MAXI"), QStringLiteral("Capacidad")});
    QryPelmarDtfEmpleados =
        entero({QStringLiteral("DtfEmpleados"), QStringLiteral("Empleados"), fkCalculated});
    QryPelmarIND_ACTI = cadena({QStringLiteral("IND_ACTI"), QStringLiteral("Estado"), fkData, 1, true, true});
    // Shown as a word; the flag itself when edited.
    QryPelmarIND_ACTI->OnGetText = [this](TField* f, QString& texto, bool mostrar) {
        // Whatever does not start with N, an empty flag included, is shown as "Activa", the same
        // rule the filter and the employee checks follow. An editor gets the stored letter, so
        // that what it writes back is the flag and not the word.
        texto = !mostrar ? f->AsString() : UbicacionCerrada() ? QStringLiteral("Cerrada") : QStringLiteral("Activa");
    };
    QryPelmarFEC_CIER = NuevoCampo<TDateField>(
        this, QryPelmar, {QStringLiteral("FEC_CIER"), QStringLiteral("Fecha de Cierre")});
    // Text typed into the capacity is converted by CapacidadSetText instead of by the field, which
    // is how a blank becomes "no limit" and a bad number gets its own message.
    QryPelmarCAP_MAXI->OnSetText = [this](TField* f, const QString& texto) { CapacidadSetText(f, texto); };
    QryPelmarEMA_UBIC->OnValidate = [this](TField* f) { CorreoValidate(f); };

    QryPelmar->OnNewRecord = [this](TDataSet* d) { QryPelmarNewRecord(d); };
    QryPelmar->AfterEdit = [this](TDataSet* d) { QryPelmarAfterEdit(d); };
    QryPelmar->BeforePost = [this](TDataSet* d) { QryPelmarBeforePost(d); };
    QryPelmar->BeforeDelete = [this](TDataSet* d) { QryPelmarBeforeDelete(d); };
    QryPelmar->AfterDelete = [this](TDataSet* d) { QryPelmarAfterDelete(d); };
    QryPelmar->OnCalcFields = [this](TDataSet* d) { QryPelmarCalcFields(d); };
    // Reading the locations again reads their names again.
    QryPelmar->BeforeOpen = [this](TDataSet*) { OlvidarNombres(); };
    QryPelmar->BeforeRefresh = [this](TDataSet*) { OlvidarNombres(); };
    QryPelmarRMT_NIVE->OnChange = [this](TField* f) { QryPelmarRMT_NIVEChange(f); };
    // Closed locations stay out of sight until the user asks for them; the flag is all the filter
    // reads, so the names of every location are not looked up to filter them.
    QryPelmar->OnFilterRecord = [this](TDataSet*, bool& aceptar) { aceptar = !UbicacionCerrada(); };
    QryPelmar->SetFilterCalcFields(false);
    QryPelmar->SetFiltered(true);

    // ---- QrySoUbiem: the employees of the current location ----
    QrySoUbiem = NuevoDataSet(this, QStringLiteral("QrySoUbiem"), QStringLiteral("DtsPSoUbiem"), {},
                              QStringLiteral("SO_UBIEM"));
    // Gives the dataset its everyday statement, for one location, since none was passed above.
    // This also creates the COD_EMPR and RMT_UBIF parameters that QryPelmarAfterScroll fills in.
    EmpleadosDe(false);
    auto empleado = [this](const TDefCampo& d) { return NuevoCampo<TStringField>(this, QrySoUbiem, d); };
    QrySoUbiemACT_USUA = empleado({QStringLiteral("ACT_USUA"), QString(), fkData, 8});
    QrySoUbiemACT_HORA = NuevoCampo<TDateTimeField>(this, QrySoUbiem, QStringLiteral("ACT_HORA"));
    QrySoUbiemACT_ESTA = empleado({QStringLiteral("ACT_ESTA"), QString(), fkData, 1, true});
    QrySoUbiemCOD_EMPR = NuevoCampo<TSmallintField>(this, QrySoUbiem, QStringLiteral("COD_EMPR"));
    QrySoUbiemRMT_UBIF = NuevoCampo<TIntegerField>(this, QrySoUbiem,
                                                   {QStringLiteral("RMT_UBIF"), QStringLiteral("Ubicación")});
    QrySoUbiemCOD_EMPL = NuevoCampo<TFloatField>(
        this, QrySoUbiem, {QStringLiteral("COD_EMPL"), QStringLiteral("Identificación")});
    QrySoUbiemNRO_CONT = empleado({QStringLiteral("NRO_CONT"), QStringLiteral("Contrato"), fkData, 12});
    QrySoUbiemEXT_EMPL = empleado({QStringLiteral("EXT_EMPL"), QStringLiteral("Extensión"), fkData, 20});
    QrySoUbiemDtfNomEmpl =
        empleado({QStringLiteral("DtfNomEmpl"), QStringLiteral("Nombre"), fkCalculated, 25});
    QrySoUbiemDtfApeEmpl =
        empleado({QStringLiteral("DtfApeEmpl"), QStringLiteral("Apellido"), fkCalculated, 40});
    QrySoUbiemDtfCodCarg = empleado({QStringLiteral("DtfCodCarg"), QString(), fkCalculated, 6});
    QrySoUbiemDtfNomCarg = empleado({QStringLiteral("DtfNomCarg"), QString(), fkCalculated, 40});

    QrySoUbiem->OnNewRecord = [this](TDataSet* d) { QrySoUbiemNewRecord(d); };
    QrySoUbiem->BeforeInsert = [this](TDataSet*) { RecibeEmpleados(); };
    QrySoUbiem->BeforePost = [this](TDataSet* d) { QrySoUbiemBeforePost(d); };
    QrySoUbiem->AfterEdit = [this](TDataSet* d) { QrySoUbiemAfterEdit(d); };
    QrySoUbiem->OnCalcFields = [this](TDataSet* d) { QrySoUbiemCalcFields(d); };
    // Read again from the server, the rows are no longer the page's: the page goes with its names.
    auto olvidar = [this](TDataSet*) {
        // QryPelmarAfterScroll raises this flag while it puts rows of the page into the dataset.
        // If that opens the dataset, the page must survive, because it is the source of those very
        // rows and of the names shown with them.
        if (FDesdePagina) return;
        FEmpleados.Olvidar();
        OlvidarPagina();
    };
    QrySoUbiem->BeforeOpen = olvidar;
    QrySoUbiem->BeforeRefresh = olvidar;
    // A stored or deleted row has changed what the server holds for its location.
    QrySoUbiem->AfterPost = [this](TDataSet* d) {
        // The page goes first, because EmpleadosCambiados resynchronises the locations; should
        // that scroll QryPelmar, the employees are then read afresh and not taken from rows older
        // than the change.
        OlvidarPagina();
        EmpleadosCambiados();
        QrySoUbiemAfterPost(d);
    };
    QrySoUbiem->AfterDelete = [this](TDataSet*) {
        OlvidarPagina();
        EmpleadosCambiados();
    };

    DtsSoUbiem = new TDataSource(this);
    DtsSoUbiem->SetName(QStringLiteral("DtsSoUbiem"));
    DtsSoUbiem->SetDataSet(QrySoUbiem);

    // ---- the bulk employee load, sent as text through "EjecutarSQL" ----
    QryInsSoUbiem = NuevoDataSet(
        this, QStringLiteral("QryInsSoUbiem"), QStringLiteral("DtsPInsSoUbiem"),
        QStringList{
            QStringLiteral(
                "INSERT INTO SO_UBIEM (ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,RMT_UBIF,COD_EMPL,NRO_CONT)"),
            QStringLiteral("SELECT :ACT_USUA,:ACT_HORA, :ACT_ESTA,COD_EMPR, :RMT_UBIF,COD_EMPL,NRO_CONT ")} +
            CondicionCarga());

    // ---- the company printed on reports ----
    QryEmpresa =
        NuevoDataSet(this, QStringLiteral("QryEmpresa"), QStringLiteral("DtsPEmpresa"),
                     {QStringLiteral("SELECT NOM_EMPR, NIT_EMPR, BMP_REPO"), QStringLiteral("FROM GN_EMPRE"),
                      QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR")});
    // The statement text gives a parameter only its name, so its type is stated here, once, before
    // any value is set.
    QryEmpresa->Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetDataType(TFieldType::ftSmallint);
    QryEmpresaNOM_EMPR =
        NuevoCampo<TStringField>(this, QryEmpresa, {QStringLiteral("NOM_EMPR"), QString(), fkData, 80, true});
    QryEmpresaNIT_EMPR = NuevoCampo<TFloatField>(this, QryEmpresa, QStringLiteral("NIT_EMPR"));
    QryEmpresaBMP_REPO = NuevoCampo<TBlobField>(this, QryEmpresa, QStringLiteral("BMP_REPO"));

    // ---- the position of an employee's contract ----
    QryCargo = NuevoDataSet(
        this, QStringLiteral("QryCargo"), QStringLiteral("DtsPCargo"),
        {QStringLiteral("SELECT B.COD_CARG, B.NOM_CARG"), QStringLiteral("FROM NM_CONTR A, BI_CARGO B"),
         QStringLiteral("WHERE A.COD_EMPR = B.COD_EMPR"), QStringLiteral("  AND A.COD_CARG = B.COD_CARG"),
         QStringLiteral("  AND A.COD_EMPR = :P_COD_EMPR"), QStringLiteral("  AND A.COD_EMPL = :P_COD_EMPL"),
         QStringLiteral("  AND A.NRO_CONT = :P_NRO_CONT")});
    QryCargo->Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetDataType(TFieldType::ftSmallint);
    QryCargo->Params().ParamByName(QStringLiteral("P_COD_EMPL")).SetDataType(TFieldType::ftFloat);
    QryCargo->Params().ParamByName(QStringLiteral("P_NRO_CONT")).SetDataType(TFieldType::ftString);
    QryCargoCOD_CARG =
        NuevoCampo<TStringField>(this, QryCargo, {QStringLiteral("COD_CARG"), QString(), fkData, 6});
    QryCargoNOM_CARG =
        NuevoCampo<TStringField>(this, QryCargo, {QStringLiteral("NOM_CARG"), QString(), fkData, 40});

    // ---- the name look-ups of the locations ----
    QryTemporal = NuevoDataSet(this, QStringLiteral("QryTemporal"), QStringLiteral("DtsPTemporal"), {});

    // ---- reports ----
    auto datosReporte = [this](const QString& nombre, TDataSet* ds) {
        auto* r = new TfrxDBDataset(this);
        r->SetName(nombre);
        r->SetDataSet(ds);
        return r;
    };
    frxDBDtsPelmar = datosReporte(QStringLiteral("frxDBDtsPelmar"), QryPelmar);
    frxDBDtsSoUbiem = datosReporte(QStringLiteral("frxDBDtsSoUbiem"), QrySoUbiem);
    frxDBDtsIMPEmpresa = datosReporte(QStringLiteral("frxDBDtsIMPEmpresa"), QryEmpresa);
    // Starts without data, because the company dataset lives on the form; ConectarForma connects
    // the two.
    frxDBDtsEmpresa = datosReporte(QStringLiteral("frxDBDtsEmpresa"), nullptr);
    frxPDFExport1 = new TfrxPDFExport(this);
    frxPDFExport1->SetName(QStringLiteral("frxPDFExport1"));
    frxPDFExport1->SetQuality(95);
    frxDOCXExport1 = new TfrxDOCXExport(this);
    frxDOCXExport1->SetName(QStringLiteral("frxDOCXExport1"));
    frxDOCXExport1->SetPicturesAsPng(true);
    // Has no provider or statement: OcupacionInicio fills it with rows built in memory when the
    // report begins, and OcupacionFin closes it again.
    CdsOcupacion = new TClientDataSet(this);
    CdsOcupacion->SetName(QStringLiteral("CdsOcupacion"));
    frxDBDtsOcupacion = datosReporte(QStringLiteral("frxDBDtsOcupacion"), CdsOcupacion);
    const TPelmarReportDataSets datos{frxDBDtsPelmar, frxDBDtsSoUbiem, frxDBDtsIMPEmpresa, frxDBDtsEmpresa,
                                      frxDBDtsOcupacion};
    frxRepNormal = new TfrxReport(this);
    frxRepNormal->SetName(QStringLiteral("frxRepNormal"));
    CrearReporteNormal(*frxRepNormal, datos);
    frxRepSecci = new TfrxReport(this);
    frxRepSecci->SetName(QStringLiteral("frxRepSecci"));
    CrearReporteSecci(*frxRepSecci, datos);
    frxRepOcupa = new TfrxReport(this);
    frxRepOcupa->SetName(QStringLiteral("frxRepOcupa"));
    CrearReporteOcupacion(*frxRepOcupa, datos);
    // The three reports share one handler for the values they ask for by name.
    for (TfrxReport* r : {frxRepNormal, frxRepSecci, frxRepOcupa})
        r->OnGetValue = [this](const QString& VarName, QVariant& Value) { frxRepSecciGetValue(VarName, Value); };
    // These two need the employees of every location while they run, so they switch QrySoUbiem
    // over at the start and back at the end. The occupation report is left out because it prints
    // from CdsOcupacion alone and leaves QrySoUbiem as it is.
    for (TfrxReport* r : {frxRepNormal, frxRepSecci}) {
        r->OnBeginDoc = [this](TComponent*) { ReporteInicio(); };
        r->OnEndDoc = [this](TComponent*) { ReporteFin(); };
    }
    frxRepOcupa->OnBeginDoc = [this](TComponent*) { OcupacionInicio(); };
    frxRepOcupa->OnEndDoc = [this](TComponent*) { OcupacionFin(); };

    OnCreate = [this](TComponent* s) { DataModuleCreate(s); };
}

TDtmPelmar::~TDtmPelmar() {
    // The unit's reference never outlives the object, however it was freed.
    if (DtmPelmar == this) DtmPelmar = nullptr;
}

// Looks its parts up by component name on the form, so renaming DCOMCnction, CdsTemporal,
// CdsGnEmpre or pnlPrograma there breaks the link without a compile error. A missing connection or
// company dataset leaves the previous setting in place. It has to run before the datasets are
// opened, as they have no server until then.
void TDtmPelmar::ConectarForma(TComponent* pForma) {
    if (!pForma) return;
    if (auto* conexion =
            qobject_cast<TCustomRemoteServer*>(pForma->FindComponent(QStringLiteral("DCOMCnction"))))
        for (SClientDataSet* d : {QryPelmar, QrySoUbiem, QryInsSoUbiem, QryEmpresa, QryCargo, QryTemporal})
            d->SetRemoteServer(conexion);
    // Assigned even when nothing is found: the pointer is then null, and the first look-up that
    // needs it fails in Temporal with a message naming this module.
    FCdsTemporal = qobject_cast<TClientDataSet*>(pForma->FindComponent(QStringLiteral("CdsTemporal")));
    if (auto* empresas = qobject_cast<TDataSet*>(pForma->FindComponent(QStringLiteral("CdsGnEmpre")))) {
        QryPelmardtfNmbEmpresa->SetLookupDataSet(empresas);
        frxDBDtsEmpresa->SetDataSet(empresas);
    }
    FPnlPrograma = pForma->FindComponent(QStringLiteral("pnlPrograma"));
}

// The company is read from the application's Tag at every call and never kept here, so it may
// change between two calls. NombresDeLaEmpresa compares it with the company the tables in memory
// were read for.
int TDtmPelmar::Empresa() {
    return Application->Tag();
}

QString TDtmPelmar::CodiUsua() {
    return gStUsuario;
}

// Hands out the form's dataset for one-off queries. It is shared, so a caller closes whatever it
// held, sets its own text and leaves it closed and empty through TUsoTemporal.
TClientDataSet& TDtmPelmar::Temporal() const {
    if (!FCdsTemporal) throw Exception(QStringLiteral("%1: CdsTemporal no está asignado").arg(Name()));
    return *FCdsTemporal;
}

// ---- handlers ----------------------------------------------------------------------------------

void TDtmPelmar::DataModuleCreate(TComponent*) {
    // Assigned from the create event, which the constructor hooks up as its last statement, so
    // QrySoUbiem, its parameters and the page handling all exist before the first scroll can reach
    // them.
    QryPelmar->AfterScroll = [this](TDataSet* d) { QryPelmarAfterScroll(d); };
}

void TDtmPelmar::QryPelmarNewRecord(TDataSet*) {
    QryPelmarCOD_EMPR->SetAsInteger(Empresa());
    // A new location is open: UbicacionCerrada looks for a leading N, and "S" is also the flag
    // CerrarUbicacion writes when it reopens one.
    QryPelmarIND_ACTI->SetAsString(QStringLiteral("S"));
    QryPelmarACT_USUA->SetAsString(CodiUsua());
    QryPelmarACT_HORA->SetAsDateTime(Now());
    QryPelmarACT_ESTA->SetAsString(QStringLiteral("A"));
}

void TDtmPelmar::QryPelmarAfterEdit(TDataSet*) {
    QryPelmarACT_USUA->SetAsString(CodiUsua());
    QryPelmarACT_HORA->SetAsDateTime(Now());
    QryPelmarACT_ESTA->SetAsString(QStringLiteral("M"));
}

void TDtmPelmar::QryPelmarBeforePost(TDataSet* DataSet) {
    // Only a new row needs a number; an edited one must keep its own, since the employee rows
    // refer to it. Asking at the moment of storing means that an insert the user cancels requests
    // none.
    if (DataSet->State() != dsInsert) return;
    IAppServer* servidor = QryPelmar->AppServer();
    // Throwing before the post is carried out keeps a location without a number from being stored.
    if (!servidor) throw EDatabaseError(QStringLiteral("%1: Missing connection").arg(QryPelmar->Name()));
    QVariantList argumentos{QVariantList{Empresa(), QStringLiteral("SO_UBIFI"), QStringLiteral("RMT_UBIF")}};
    QryPelmarRMT_UBIF->SetAsInteger(servidor->Call(QStringLiteral("GenerarRMT"), argumentos).toInt());
}

void TDtmPelmar::QryPelmarBeforeDelete(TDataSet*) {
    // Kept now because after the deletion the fields already show another row, and
    // QryPelmarAfterDelete would remove the employees of the wrong location.
    FUbicacionBorrada = {QryPelmarCOD_EMPR->AsInteger(), QryPelmarRMT_UBIF->AsInteger()};
}

void TDtmPelmar::QryPelmarAfterDelete(TDataSet*) {
    // Copied and cleared before the server is called, so a failure further down cannot leave the
    // old key behind for a later deletion to use.
    const QVariantList ubicacion = FUbicacionBorrada;
    FUbicacionBorrada.clear();
    if (ubicacion.size() != 2) return;
    IAppServer* servidor = QryPelmar->AppServer();
    if (!servidor) return;
    QVariantList argumentos{
        QVariantList{QStringLiteral("DELETE FROM SO_UBIEM WHERE COD_EMPR = :COD_EMPR AND RMT_UBIF = :RMT_UBIF"),
                     ubicacion[0], ubicacion[1]},
        Unassigned(), QString()};
    // Any result other than 0 is an error, and the third argument, passed in empty, is where its
    // text comes back. By this time the location itself has been deleted from the dataset, so the
    // exception reports the employees left over and does not undo that deletion.
    if (servidor->Call(QStringLiteral("EjecutarSQL"), argumentos).toInt() != 0)
        throw Exception(QStringLiteral("Error eliminando los empleados de la ubicación: ") +
                        argumentos.value(2).toString());
}

void TDtmPelmar::QryPelmarAfterScroll(TDataSet*) {
    // Shows the employees of the location the cursor has reached. The parameters are set even when
    // the rows come from the page, because a later refresh, DatosEmpleado and EmpleadosCambiados
    // all read the current location from them.
    QrySoUbiem->Params().ParamByName(QStringLiteral("COD_EMPR")).SetAsSmallInt(Empresa());
    TParam& ubicacion = QrySoUbiem->Params().ParamByName(QStringLiteral("RMT_UBIF"));
    // A location being inserted has no number until it is posted, and an empty list has none
    // either. Opening with a null parameter matches no row, so the employees end up empty but
    // open.
    if (QryPelmarRMT_UBIF->IsNull()) {
        QrySoUbiem->Close();
        ubicacion.Clear();
        QrySoUbiem->Open();
        return;
    }
    const int numero = QryPelmarRMT_UBIF->AsInteger();
    ubicacion.SetAsInteger(numero);
    // Tests for the key and not for rows: a location without employees is in the page with an
    // empty list, and so does not cause another read each time the cursor passes it.
    if (!FPagina.Filas.contains(numero)) LeerPagina();
    // The location's rows as its own statement would bring them; the statement and its
    // parameters stay, so a refresh reads them again from the server. An open, browsing
    // QrySoUbiem takes them in place, its grid and navigator redrawn rather than rebuilt.
    TDataPacketData filas;
    filas.Fields = FPagina.Campos;
    filas.Rows = FPagina.Filas.value(numero);
    FDesdePagina = true;
    // Lowers the flag however the block ends. Left raised after an error, it would stop every
    // later open or refresh from discarding the page.
    TOnExit fin([this] { FDesdePagina = false; });
    QrySoUbiem->SetData(filas);
}

void TDtmPelmar::LeerPagina() {
    // Replaces the page with the employees of up to 500 neighbouring locations, so that browsing
    // costs one query per page and not one per row. The same query fills FEmpleados with the names
    // QrySoUbiemCalcFields will ask for.
    constexpr int kPagina = 500;
    // A walk backwards also finds the locations it meets next in the page.
    constexpr int kAtras = 50;
    OlvidarPagina();
    // The current location is listed first, whatever window is computed below, so the page surely
    // contains the one being asked for. If the window brings it again, the duplicate is removed
    // after sorting.
    QList<int> ubicaciones{QryPelmarRMT_UBIF->AsInteger()};
    const int total = QryPelmar->RecordCount();
    // RecNo counts from 1 and ReadRecord from 0. At row 1000 of 5000 the page is min(949, 4500) =
    // 949 up to 1448. At row 4900 it is min(4849, 4500) = 4500 up to 4999, a full page at the end
    // of the list. With 120 rows the second term is -380, so it starts at 0 and takes them all.
    const int desde = std::max(0, std::min(QryPelmar->RecNo() - 1 - kAtras, total - kPagina));
    // Only their numbers: their names are computed when they are shown.
    for (int i = desde; i < std::min(total, desde + kPagina); ++i)
        QryPelmar->ReadRecord(
            i, [&] {
                if (!QryPelmarRMT_UBIF->IsNull()) ubicaciones << QryPelmarRMT_UBIF->AsInteger();
            },
            false);
    // std::unique removes only neighbouring duplicates, so the numbers have to be sorted first.
    std::sort(ubicaciones.begin(), ubicaciones.end());
    ubicaciones.erase(std::unique(ubicaciones.begin(), ubicaciones.end()), ubicaciones.end());
    QStringList numeros;
    for (int u : ubicaciones)
        numeros << Numero(u);
    const QString lista = QStringLiteral(" IN (") + numeros.join(QLatin1Char(',')) + QStringLiteral(")");

    IAppServer* servidor = QrySoUbiem->AppServer();
    if (!servidor) DatabaseErrorFmt(DBConsts::SNoDataProvider, {}, QrySoUbiem);
    // The rows and the names of their employees and positions in one statement: SO_UBIEM's own
    // columns first, flagged as its own statement brings them (the joined ones are read-only),
    // in the key's order, which is the order one location's rows come in.
    TDataPacketData datos = servidor->AS_GetRecords(
        QrySoUbiem->ProviderName(),
        SqlEmpleados(Empresa(), QStringLiteral("U.*"),
                     QStringLiteral("U.COD_EMPR = %1 AND U.RMT_UBIF").arg(Empresa()) + lista) +
            QStringLiteral(" ORDER BY U.RMT_UBIF, U.COD_EMPL, U.NRO_CONT"),
        {});
    // SqlEmpleados puts the columns it was asked for first and its five name columns last, so the
    // employee table's own columns are whatever precedes them: 13 columns in all would leave 8.
    const qsizetype propias = datos.Fields.size() - kNombresEmpleado;
    // Searches only the table's own columns, because the joined part brings a second COD_EMPL,
    // which is null when the employee is not in BI_EMPLE. Positions are looked up by name since
    // U.* does not fix their order.
    auto columna = [&](const QString& nombre) {
        for (qsizetype i = 0; i < propias; ++i)
            if (datos.Fields[i].Name.compare(nombre, Qt::CaseInsensitive) == 0) return i;
        DatabaseErrorFmt(DBConsts::SFieldNotFound, {nombre}, QrySoUbiem);
    };
    const qsizetype ubicacion = columna(QStringLiteral("RMT_UBIF"));
    const qsizetype empleado = columna(QStringLiteral("COD_EMPL"));
    const qsizetype contrato = columna(QStringLiteral("NRO_CONT"));
    FEmpleados.Iniciar();
    FPagina.Campos = datos.Fields.mid(0, propias);
    // Gives every location asked for an entry, even without employees; the check in
    // QryPelmarAfterScroll depends on it.
    for (int u : ubicaciones)
        FPagina.Filas.insert(u, {});
    // The names must be taken from the row before it is cut down to the table's own columns. An
    // employee and contract met twice are recorded once, since the names depend on those two codes
    // and not on the location.
    for (QVariantList& fila : datos.Rows) {
        const QString codigo = TTablaNombres::Codigo({fila.value(empleado), fila.value(contrato)});
        if (!FEmpleados.Buscar(codigo)) FEmpleados.Recordar(codigo, fila.mid(propias));
        fila.resize(propias);
        FPagina.Filas[fila.value(ubicacion).toInt()] << std::move(fila);
    }
}

// Switches QrySoUbiem between one location and all of them. The RMT_UBIF parameter exists only in
// the first form, and DatosEmpleado and EmpleadosCambiados tell the two apart by looking for it.
// The callers that swap a statement in use close the dataset first and open it afterwards.
void TDtmPelmar::EmpleadosDe(bool pBoTodas) {
    QStringList lineas{QStringLiteral("SELECT * FROM SO_UBIEM"), QStringLiteral("WHERE COD_EMPR = :COD_EMPR")};
    // In the key's order, which is the order one location's rows come in.
    lineas << (pBoTodas ? QStringLiteral("ORDER BY RMT_UBIF, COD_EMPL, NRO_CONT")
                        : QStringLiteral("AND RMT_UBIF = :RMT_UBIF"));
    QrySoUbiem->SetSQLLines(lineas);
    // Set after the text, because the parameters come from the statement just assigned and earlier
    // settings would not belong to it.
    QrySoUbiem->Params().ParamByName(QStringLiteral("COD_EMPR")).SetDataType(TFieldType::ftSmallint);
    if (!pBoTodas) QrySoUbiem->Params().ParamByName(QStringLiteral("RMT_UBIF")).SetDataType(TFieldType::ftInteger);
}

void TDtmPelmar::ReporteInicio() {
    // Reading the employees of every location once, instead of once per location as the master
    // moves, is what keeps a report of thousands of locations quick.
    QrySoUbiem->CheckBrowseMode();
    // The form's grids show neither the report's walk nor every location's employees.
    FSilencioReporte = std::make_unique<TDataSet::TSilenced>(QryPelmar);
    // Both silencers are members because they must last until ReporteFin, long after this method
    // returns. FSilencioReporte also serves as the mark that a report is under way.
    FSilencioEmpleados = std::make_unique<TDataSet::TSilenced>(QrySoUbiem);
    // If the wider statement cannot be opened, the dataset is still inactive here and the usual
    // state is restored at once, so the user is not left with silent grids and the report's
    // statement.
    TOnExit deshacer([this] {
        if (!QrySoUbiem->Active()) ReporteFin();
    });
    QrySoUbiem->Close();
    EmpleadosDe(true);
    QrySoUbiem->Params().ParamByName(QStringLiteral("COD_EMPR")).SetAsSmallInt(Empresa());
    QrySoUbiem->Open();
}

void TDtmPelmar::ReporteFin() {
    // Makes a second call harmless: when ReporteInicio has already undone a failed start, an end
    // event that follows finds nothing to restore.
    if (!FSilencioReporte) return;
    FSilencioReporte.reset();
    // However the employees come back, the grids show them again.
    TOnExit mostrar([this] { FSilencioEmpleados.reset(); });
    QrySoUbiem->Close();
    EmpleadosDe(false);
    // The statement for one location has just been set again with its parameters empty, so the
    // scroll handler is called directly to fill them and bring back the employees of the current
    // row.
    if (QryPelmar->Active()) QryPelmarAfterScroll(QryPelmar);
}

QHash<int, TDtmPelmar::TOcupacion> TDtmPelmar::OcupacionPorUbicacion() {
    // Reads capacity, state and headcount of every location of the company in one statement. The
    // count is of E.RMT_UBIF and not of rows: a location without employees still produces one row
    // in the left join, and COUNT(*) would give it 1 where this gives 0.
    IAppServer* servidor = QryTemporal->AppServer();
    if (!servidor) DatabaseErrorFmt(DBConsts::SNoDataProvider, {}, QryTemporal);
    TParams parametros;
    parametros.CreateParam(TFieldType::ftSmallint, QStringLiteral("COD_EMPR")).SetAsSmallInt(Empresa());
    const TDataPacketData datos = servidor->AS_GetRecords(
        QryTemporal->ProviderName(),
        QStringLiteral(
            "SELECT U.RMT_UBIF, U.CAP_MAXI, U.IND_ACTI, U.FEC_CIER, COUNT(E.RMT_UBIF) AS NRO_EMPL "
            "FROM SO_UBIFI U LEFT JOIN SO_UBIEM E ON E.COD_EMPR = U.COD_EMPR AND E.RMT_UBIF = U.RMT_UBIF "
            "WHERE U.COD_EMPR = :COD_EMPR GROUP BY U.RMT_UBIF, U.CAP_MAXI, U.IND_ACTI, U.FEC_CIER"),
        parametros.ToParamValues());
    QHash<int, TOcupacion> ocupacion;
    for (const QVariantList& fila : datos.Rows) {
        TOcupacion o;
        // A null capacity stays unset, which means no limit, and must not become 0, which means
        // room for nobody.
        if (!VarIsClear(fila.value(1))) o.Capacidad = fila.value(1).toInt();
        o.Cerrada = fila.value(2).toString().trimmed() == QLatin1String("N");
        o.Cierre = fila.value(3).toDate();
        o.Empleados = fila.value(4).toInt();
        ocupacion.insert(fila.value(0).toInt(), o);
    }
    return ocupacion;
}

void TDtmPelmar::OcupacionInicio() {
    // Read once before the walk, so the loop below only looks numbers up and does not query for
    // each location.
    const QHash<int, TOcupacion> ocupacion = OcupacionPorUbicacion();
    TDataPacketData datos;
    const auto columna = [&datos](const char* nombre, TFieldType tipo, int tamano = 0) {
        datos.Fields << TFieldDesc{QString::fromLatin1(nombre), tipo, tamano};
    };
    // The order of the columns is the order of the values appended for each location further down;
    // a column added here needs its value at the same position there.
    columna("RMT_UBIF", TFieldType::ftInteger);
    columna("NOM_UBIC", TFieldType::ftString, 70);
    columna("NOM_SUCU", TFieldType::ftString, 70);
    columna("NOM_ZONA", TFieldType::ftString, 60);
    columna("CAP_MAXI", TFieldType::ftInteger);
    columna("NRO_EMPL", TFieldType::ftInteger);
    columna("POR_OCUP", TFieldType::ftString, 12);
    columna("OBS_OCUP", TFieldType::ftString, 40);
    // Each location fills either the open set or the closed one and puts zeros, or a null
    // capacity, in the other, so adding up a column gives the total of its group without a
    // condition.
    for (const char* total : {"NRO_ACTI", "CAP_ACTI", "EMP_ACTI", "NRO_CERR", "EMP_CERR"})
        columna(total, TFieldType::ftInteger);
    const int total = QryPelmar->Active() ? QryPelmar->RecordCount() : 0;
    for (int i = 0; i < total; ++i)
        QryPelmar->ReadRecord(i, [&] {
            const int numero = QryPelmarRMT_UBIF->AsInteger();
            // A location missing from the count gets the defaults of TOcupacion and does not stop
            // the report.
            const TOcupacion o = ocupacion.value(numero);
            const QVariant capacidad = o.Capacidad ? QVariant(*o.Capacidad) : Null();
            QString porcentaje, observacion;
            // A closed location shows only that it is closed, with the date if there is one; its
            // percentage stays blank and it is never reported as over capacity.
            if (o.Cerrada) {
                observacion = QStringLiteral("Cerrada");
                if (o.Cierre.isValid()) observacion += QStringLiteral(" el ") + DateToStr(o.Cierre);
            } else if (o.Capacidad) {
                // A capacity of nobody has no percentage, but anyone there is over it.
                if (*o.Capacidad > 0)
                    porcentaje =
                        FormatFloat(QStringLiteral("0.0"), o.Empleados * 100.0 / *o.Capacidad) + " %";
                // With a capacity of 8 and 10 employees the percentage is 10 * 100.0 / 8 = 125 and
                // the note says "Sobrecupo: 2". With a capacity of 0 and 1 employee the percentage
                // stays blank and the note says "Sobrecupo: 1". A location exactly full gets no
                // note.
                if (o.Empleados > *o.Capacidad)
                    observacion = QStringLiteral("Sobrecupo: %1").arg(o.Empleados - *o.Capacidad);
            }
            // Joins code and name with a space; the second trim, where the row is built, removes
            // that space when either of them is blank.
            const QString zona =
                QryPelmarCOD_ZONA->AsString().trimmed() + ' ' + QryPelmarDtfNombZona->AsString().trimmed();
            datos.Rows << QVariantList{numero,
                                       QryPelmarDtfDependencia->AsString().trimmed(),
                                       QryPelmarDtfSucursal->AsString().trimmed(),
                                       zona.trimmed(),
                                       capacidad,
                                       o.Empleados,
                                       porcentaje,
                                       observacion,
                                       o.Cerrada ? 0 : 1,
                                       o.Cerrada ? Null() : capacidad,
                                       o.Cerrada ? 0 : o.Empleados,
                                       o.Cerrada ? 1 : 0,
                                       o.Cerrada ? o.Empleados : 0};
        });
    CdsOcupacion->SetData(datos);
}

void TDtmPelmar::OcupacionFin() {
    CdsOcupacion->Close();
}

void TDtmPelmar::QryPelmarRMT_NIVEChange(TField* Sender) {
    // A cleared dependency has no path to fill in.
    if (Sender->IsNull()) return;
    // Fills the seven level columns from the new dependency. An identifier that does not exist
    // raises an exception before any of them is changed.
    CalculaNiveles(Sender->AsInteger());
}

void TDtmPelmar::QrySoUbiemNewRecord(TDataSet*) {
    QrySoUbiemACT_USUA->SetAsString(CodiUsua());
    QrySoUbiemACT_HORA->SetAsDateTime(Now());
    QrySoUbiemACT_ESTA->SetAsString(QStringLiteral("A"));
    QrySoUbiemCOD_EMPR->SetAsInteger(Empresa());
    // Copied as a value and not as an integer, so a location still without a number passes on null
    // and not 0.
    QrySoUbiemRMT_UBIF->SetValue(QryPelmarRMT_UBIF->Value());
}

void TDtmPelmar::QrySoUbiemAfterEdit(TDataSet*) {
    QrySoUbiemACT_USUA->SetAsString(CodiUsua());
    QrySoUbiemACT_HORA->SetAsDateTime(Now());
    // Employee rows keep "A" after an edit.
    QrySoUbiemACT_ESTA->SetAsString(QStringLiteral("A"));
}

// ---- headcount, capacity and closing ---------------------------------------------------------

int TDtmPelmar::EmpleadosUbicacion(int pInUbicacion) {
    // Comes before the test below because a change of company discards the counts, and they must
    // then be read again in this same call.
    NombresDeLaEmpresa();
    if (!FOcupacionLeida) {
        FOcupacion.clear();
        const QHash<int, TOcupacion> ocupacion = OcupacionPorUbicacion();
        for (auto it = ocupacion.cbegin(); it != ocupacion.cend(); ++it)
            FOcupacion.insert(it.key(), it->Empleados);
        // Set only once the table is full, so a query that fails is tried again at the next call
        // and does not leave every location showing 0.
        FOcupacionLeida = true;
    }
    // A location added since the count has no rows yet.
    return FOcupacion.value(pInUbicacion, 0);
}

void TDtmPelmar::EmpleadosCambiados() {
    // Only while the list holds the current location's rows (not every location's, for a report).
    const TParam* ubicacion = QrySoUbiem->Params().FindParam(QStringLiteral("RMT_UBIF"));
    // The report's statement has no RMT_UBIF parameter, so FindParam returns null there and the
    // method stops: the record count would be that of all locations together.
    if (!ubicacion || ubicacion->IsNull() || !QrySoUbiem->Active() || !QryPelmar->Active()) return;
    if (QryPelmarRMT_UBIF->IsNull() || QryPelmarRMT_UBIF->AsInteger() != ubicacion->AsInteger()) return;
    // Called only to make sure the table has been read. Otherwise the first read, which clears the
    // table, would come later and drop the figure stored on the next line.
    EmpleadosUbicacion(ubicacion->AsInteger());
    FOcupacion.insert(ubicacion->AsInteger(), QrySoUbiem->RecordCount());
    // The headcount is a calculated field, so the locations are resynchronised for the row to pick
    // up its new number.
    QryPelmar->Resync();
}

bool TDtmPelmar::UbicacionCerrada() const {
    // Reads the current row of QryPelmar, which inside the filter handler is the row being tested.
    // A null flag gives an empty text and so counts as open.
    return QryPelmarIND_ACTI->AsString().startsWith(u'N');
}

void TDtmPelmar::SetMostrarCerradas(bool pBoMostrar) {
    // The one filter on this dataset hides closed locations, so switching it off is the same as
    // showing them, and MostrarCerradas reads the answer back from it. A second filter condition
    // would break that equivalence.
    QryPelmar->SetFiltered(!pBoMostrar);
}

bool TDtmPelmar::MostrarCerradas() const {
    return !QryPelmar->Filtered();
}

void TDtmPelmar::RecibeEmpleados() {
    // Refuses by throwing, which stops the insert or post that called it. Without a current
    // location there is nothing to refuse, so an empty or closed list passes.
    if (QryPelmar->Active() && !QryPelmar->IsEmpty() && UbicacionCerrada())
        throw Exception(QStringLiteral("La ubicación está cerrada: no puede recibir empleados. Reábrala para "
                                       "asignarle empleados."));
}

bool TDtmPelmar::ConfirmarCapacidad(int pInNuevos, const QString& pStAccion) {
    // True means go ahead. Nothing is asked when no one is being added, when the capacity is null,
    // meaning no limit, or when the location has no number yet and so cannot have employees.
    if (pInNuevos <= 0 || QryPelmarCAP_MAXI->IsNull() || QryPelmarRMT_UBIF->IsNull()) return true;
    const int capacidad = QryPelmarCAP_MAXI->AsInteger();
    const int asignados = EmpleadosUbicacion(QryPelmarRMT_UBIF->AsInteger());
    // With capacity 10, 9 assigned and 3 new the excess is 2 and the user is asked. With 1 new it
    // is 0: filling a location exactly needs no confirmation.
    const int exceso = asignados + pInNuevos - capacidad;
    if (exceso <= 0) return true;
    // Any answer but yes counts as no. `pStAccion` lands in the middle of the sentence, so it has
    // to be a phrase like "asignar este empleado".
    return Application->MessageBox(
               QStringLiteral("La ubicación tiene capacidad para %1 persona(s) y ya tiene %2 "
                              "asignada(s): %3 la excede en %4. ¿Desea continuar?")
                   .arg(capacidad)
                   .arg(asignados)
                   .arg(pStAccion)
                   .arg(exceso),
               Application->Title(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void TDtmPelmar::QrySoUbiemBeforePost(TDataSet* DataSet) {
    // An edited row is already part of the headcount, so only new ones are checked.
    if (DataSet->State() != dsInsert) return;
    // Checked again although BeforeInsert already did, because the location may have been closed
    // between starting the row and storing it.
    RecibeEmpleados();
    // Told no, the row stays as typed for the user to correct or cancel; nothing is stored.
    if (!ConfirmarCapacidad(1, QStringLiteral("asignar este empleado"))) Abort();
}

int TDtmPelmar::EmpleadosPorCargar() {
    QryTemporal->Close();
    TUsoTemporal uso(*QryTemporal);
    // Counts with the same condition the bulk insert uses, taking the codes from the current
    // location. Every parameter of CondicionCarga is given its value below; there must be none
    // left over.
    QryTemporal->SetSQLLines(QStringList{QStringLiteral("SELECT COUNT(*)")} + CondicionCarga());
    auto parametro = [this](const char* nombre, TField* campo) {
        TParam& p = QryTemporal->Params().ParamByName(QString::fromLatin1(nombre));
        p.SetDataType(TFieldType::ftInteger);
        p.SetAsInteger(campo->AsInteger());
    };
    parametro("COD_EMPR", QryPelmarCOD_EMPR);
    parametro("P_COD_ARBO", QryPelmarCOD_ARBO);
    parametro("COD_NIV1", QryPelmarCOD_NIV1);
    parametro("COD_CCOS", QryPelmarCOD_CCOS);
    parametro("RMT_NIVE", QryPelmarRMT_NIVE);
    QryTemporal->Open();
    return PrimerValor(*QryTemporal).toInt();
}

void TDtmPelmar::CerrarUbicacion(bool pBoCerrar, const QDate& pFecha) {
    // Remembered before the post and the change of filter, both of which can move the cursor to
    // another row.
    const int numero = QryPelmarRMT_UBIF->AsInteger();
    // If the location is already being edited or inserted, that state is used as it is, and the
    // Post below stores the user's other changes along with the flag.
    if (QryPelmar->State() == dsBrowse) QryPelmar->Edit();
    QryPelmarIND_ACTI->SetAsString(pBoCerrar ? QStringLiteral("N") : QStringLiteral("S"));
    // The date is used only when closing; reopening clears it, so an open location does not keep
    // an old closing date.
    if (pBoCerrar)
        QryPelmarFEC_CIER->SetAsDateTime(QDateTime(pFecha, QTime(0, 0)));
    else
        QryPelmarFEC_CIER->Clear();
    QryPelmar->Post();
    if (!pBoCerrar || MostrarCerradas()) return;
    // Closed, it leaves the list; the cursor stays where it was, on the location that follows.
    const int posicion = QryPelmar->RecNo();
    // Turning the filter off and on makes it examine the rows again, now with the new flag, which
    // is what takes the closed location out of the list.
    QryPelmar->SetFiltered(false);
    QryPelmar->SetFiltered(true);
    if (QryPelmar->Locate(QStringLiteral("RMT_UBIF"), numero, {})) return;
    // Counts from the first row. If the closed one was 5th of 6, five remain and min(5, 5) - 1 = 4
    // steps lead to the new 5th, the one that followed it. If it was 5th of 5, min(5, 4) - 1 = 3
    // steps lead to the last one left.
    QryPelmar->MoveBy(std::min(posicion, QryPelmar->RecordCount()) - 1);
}

void TDtmPelmar::CapacidadSetText(TField* Sender, const QString& Text) {
    const QString texto = Text.trimmed();
    // A blank becomes null, which ConfirmarCapacidad and the occupation report take as no limit; 0
    // is a real capacity, for nobody.
    if (texto.isEmpty()) {
        Sender->Clear();
        return;
    }
    bool entero = false;
    const int valor = texto.toInt(&entero);
    // Texts such as "3.5" or "abc", negative numbers and numbers too large for an int are refused
    // here. The field has not been touched yet, so it keeps its previous value.
    if (!entero || valor < 0)
        throw Exception(
            QStringLiteral(
                "La capacidad \"%1\" no es válida: escriba un número entero mayor o igual a cero, o déjela "
                "en blanco si la ubicación no tiene límite.")
                .arg(texto));
    Sender->SetAsInteger(valor);
}

void TDtmPelmar::CorreoValidate(TField* Sender) {
    const QString correo = Sender->AsString().trimmed();
    // Asks for one @ with something before it and a domain of at least two parts separated by
    // single dots, none of them empty, with no blanks anywhere. The outer blanks are trimmed only
    // for this test; the field itself is not changed.
    static const QRegularExpression forma(QStringLiteral(R"(^[^@\s]+@[^@\s.]+(\.[^@\s.]+)+$)"));
    // A location may have no address, so a blank one is accepted.
    if (correo.isEmpty() || forma.match(correo).hasMatch()) return;
    throw Exception(QStringLiteral("El correo electrónico \"%1\" no es válido: debe tener la forma "
                                   "usuario@dominio.com.")
                        .arg(correo));
}

void TDtmPelmar::QrySoUbiemAfterPost(TDataSet*) {
    // Bound in the resource; the row has already reached the server.
}

// ---- names ---------------------------------------------------------------------------------------

QString TDtmPelmar::NombreNivel(const QStringList& pArLineas) {
    QryTemporal->Close();
    QryTemporal->SetSQLLines(pArLineas);
    QryTemporal->Open();
    // No row gives an empty name and not an error. The text is copied before the dataset is
    // closed, because the field has no row to read afterwards. The statement must return a
    // NOM_NIVE column.
    const QString nombre = QryTemporal->IsEmpty()
                               ? QString()
                               : Trim(QryTemporal->FieldByName(QStringLiteral("NOM_NIVE"))->AsString());
    QryTemporal->Close();
    return nombre;
}

void TDtmPelmar::OlvidarNombres() {
    for (TTablaNombres* t : {&FCentrosCosto, &FPaises, &FDivisiones, &FSeccionales, &FDependencias, &FZonas})
        t->Olvidar();
    // Clearing this mark is enough: EmpleadosUbicacion empties the old counts itself before
    // reading new ones.
    FOcupacionLeida = false;
    OlvidarPagina();
}

void TDtmPelmar::NombresDeLaEmpresa() {
    // The codes in the tables do not include the company, so the same code could name another
    // company's cost centre. Changing company therefore empties everything before the first
    // look-up.
    if (FEmpresaNombres == Empresa()) return;
    OlvidarNombres();
    FEmpresaNombres = Empresa();
}

QVariant TDtmPelmar::Nombre(TTablaNombres& pTabla, const QString& pStSQL, int pInClaves,
                            const QVariantList& pArCodigo, const std::function<QVariant()>& pBuscarUno) {
    // Finds a code's name in three steps: the table in memory, read whole the first time it is
    // needed; then a single query for a code it lacks; then the result is remembered. `pInClaves`
    // says how many leading columns of the statement form the key, and `pArCodigo` must give its
    // parts in that same order.
    NombresDeLaEmpresa();
    if (!pTabla.Cargada()) pTabla.Cargar(*QryTemporal, pStSQL, pInClaves);
    const QString codigo = TTablaNombres::Codigo(pArCodigo);
    if (const QVariantList* hit = pTabla.Buscar(codigo)) return hit->value(0, Null());
    // A code added since the table was read, or one nobody has.
    const QVariant valor = pBuscarUno();
    // A Null result is remembered as well, so a code nobody has costs one query and not one per
    // redraw, until the tables are forgotten.
    pTabla.Recordar(codigo, {valor});
    return valor;
}

void TDtmPelmar::QryPelmarCalcFields(TDataSet*) {
    // Cleared first because each block below is skipped when its code is null, and a name left
    // from before would then be shown next to an empty code.
    for (TStringField* f :
         {QryPelmarDtfNomCcost, QryPelmarDtfNomPais, QryPelmarDtfNomDpto, QryPelmarDtfNomMpio,
          QryPelmarDtfSucursal, QryPelmarDtfDependencia, QryPelmarDtfNombZona})
        f->Clear();
    QryPelmarDtfEmpleados->Clear();
    const QString empresa = Numero(Empresa());

    if (!QryPelmarRMT_UBIF->IsNull())
        QryPelmarDtfEmpleados->SetAsInteger(EmpleadosUbicacion(QryPelmarRMT_UBIF->AsInteger()));

    if (!QryPelmarCOD_CCOS->IsNull()) {
        const QString sql = QStringLiteral("SELECT COD_CCOS, NOM_CCOS FROM GN_CCOST WHERE COD_EMPR = ") + empresa +
                            QStringLiteral(" ORDER BY COD_CCOS");
        QryPelmarDtfNomCcost->SetValue(Nombre(FCentrosCosto, sql, 1, {QryPelmarCOD_CCOS->AsInteger()}, [this] {
            QVariant valor;
            BuscarDato(QStringLiteral("NOM_CCOS"), QStringLiteral("GN_CCOST"), valor, {QryPelmarCOD_CCOS->AsString()},
                       {QStringLiteral("COD_CCOS")});
            return valor;
        }));
    }

    if (!QryPelmarCOD_PAIS->IsNull()) {
        // The same list serves as the key in the table and as the parameter of the single query,
        // so both look for the same country.
        const QVariantList pais{QryPelmarCOD_PAIS->AsInteger()};
        QryPelmarDtfNomPais->SetValue(
            Nombre(FPaises, QStringLiteral("SELECT COD_PAIS, NOM_PAIS FROM GN_PAISE ORDER BY COD_PAIS"), 1, pais, [&] {
                QVariant valor;
                LeerValor(QStringLiteral(" SELECT NOM_PAIS FROM GN_PAISE WHERE COD_PAIS =:COD_PAIS "), pais, valor);
                return valor;
            }));
        // A department code means something only within its country, and a municipality only
        // within its department, hence the nesting: without the outer code the inner names stay
        // empty.
        if (!QryPelmarCOD_DPTO->IsNull()) {
            // The row of municipality 0 names the department.
            QryPelmarDtfNomDpto->SetValue(NombreDivision(0));
            if (!QryPelmarCOD_MPIO->IsNull())
                QryPelmarDtfNomMpio->SetValue(NombreDivision(QryPelmarCOD_MPIO->AsInteger()));
        }
    }

    if (!QryPelmarCOD_ARBO->IsNull() && !QryPelmarIDE_ARBO->IsNull() && !QryPelmarCOD_NIV1->IsNull()) {
        // NUM_NIVE and IDE_NIVE are not part of the key, so several rows may share it. The fixed
        // order keeps the choice among their names the same from one read to the next.
        const QString sql = QStringLiteral("SELECT COD_ARBO, IDE_ARBO, COD_NIVE, NOM_NIVE FROM GN_NIVEL WHERE COD_EMPR = ") +
                            empresa + QStringLiteral(" ORDER BY COD_ARBO, IDE_ARBO, NUM_NIVE, COD_NIVE, IDE_NIVE");
        const QVariantList codigo{QryPelmarCOD_ARBO->AsInteger(), QryPelmarIDE_ARBO->AsString(),
                                  QryPelmarCOD_NIV1->AsInteger()};
        const QVariant nombre = Nombre(FSeccionales, sql, 3, codigo, [this] { return QVariant(NombreSeccional()); });
        QryPelmarDtfSucursal->SetAsString(Trim(nombre.toString()));
    }

    if (!QryPelmarRMT_NIVE->IsNull() && !QryPelmarCOD_NIV1->IsNull()) {
        // The same join NombreDependencia makes for a single node, here for the whole company.
        // Changed in only one place, a name would depend on whether it came from the table or from
        // the single query.
        const QString sql = QStringLiteral("SELECT B.RMT_ANIV, C.NOM_NIVE FROM GN_ANIVE B, GN_NIVEL C WHERE "
                                           "B.COD_EMPR = C.COD_EMPR AND B.COD_ARBO = C.COD_ARBO AND B.IDE_ARBO = "
                                           "C.IDE_ARBO AND B.NUM_NIVE = C.NUM_NIVE AND B.COD_NIVE = C.COD_NIVE AND "
                                           "B.IDE_NIVE = C.IDE_NIVE AND B.COD_EMPR = ") +
                            empresa + QStringLiteral(" ORDER BY B.COD_ARBO, B.IDE_ARBO, B.RMT_ANIV");
        const QVariant nombre = Nombre(FDependencias, sql, 1, {QryPelmarRMT_NIVE->AsInteger()},
                                       [this] { return QVariant(NombreDependencia()); });
        QryPelmarDtfDependencia->SetAsString(Trim(nombre.toString()));
    }

    if (!QryPelmarCOD_ZONA->IsNull()) {
        const QString sql = QStringLiteral("SELECT COD_UBIF, NOM_UBIF FROM NM_UBIFI WHERE COD_EMPR = ") + empresa +
                            QStringLiteral(" ORDER BY COD_UBIF");
        const QVariant valor = Nombre(FZonas, sql, 1, {QryPelmarCOD_ZONA->AsString()}, [this] {
            // Zone codes are text even when they are all digits ("1"): written as a text value, so no
            // database is asked to compare a text column with a number.
            QVariant nombre;
            BuscarDato(QStringLiteral("NOM_UBIF"), QStringLiteral("NM_UBIFI"), nombre,
                       {QuotedStr(QryPelmarCOD_ZONA->AsString())}, {QStringLiteral("COD_UBIF")});
            return nombre;
        });
        QryPelmarDtfNombZona->SetAsString(VarIsNull(valor) ? QString() : valor.toString());
    }
}

QVariant TDtmPelmar::NombreDivision(int pInMunicipio) {
    // Municipality codes repeat between departments, so the key takes all three parts: {1, 5, 0}
    // asks for department 5 of country 1 and {1, 5, 20} for one of its municipalities. LeerValor
    // binds these values by position, so they must keep the order of the parameters in the
    // statement.
    const QVariantList codigo{QryPelmarCOD_PAIS->AsInteger(), QryPelmarCOD_DPTO->AsInteger(), pInMunicipio};
    return Nombre(FDivisiones,
                  QStringLiteral("SELECT COD_PAIS, COD_DPTO, COD_MPIO, NOM_MPIO FROM GN_DIVIP ORDER BY COD_PAIS, "
                                 "COD_DPTO, COD_MPIO, COD_LOCA"),
                  3, codigo, [&] {
                      QVariant valor;
                      LeerValor(QStringLiteral("SELECT NOM_MPIO FROM GN_DIVIP WHERE COD_PAIS =:COD_PAIS AND "
                                               "COD_DPTO =:COD_DPTO AND COD_MPIO =:COD_MPIO"),
                                codigo, valor);
                      return valor;
                  });
}

QString TDtmPelmar::NombreSeccional() {
    // Looks for the same three codes as the table of FSeccionales, for one the table does not
    // have. The caller has already checked that none of them is null.
    QStringList lineas;
    lineas << QStringLiteral("SELECT NOM_NIVE") << QStringLiteral("FROM GN_NIVEL")
           << QStringLiteral("WHERE COD_EMPR = ") + Numero(Empresa()) + QStringLiteral(" AND")
           << QStringLiteral("      COD_ARBO = ") + Numero(QryPelmarCOD_ARBO->AsInteger()) + QStringLiteral(" AND")
           << QStringLiteral("      IDE_ARBO = ") + QuotedStr(QryPelmarIDE_ARBO->AsString()) + QStringLiteral(" AND")
           << QStringLiteral("      COD_NIVE = ") + Numero(QryPelmarCOD_NIV1->AsInteger());
    return NombreNivel(lineas);
}

QString TDtmPelmar::NombreDependencia() {
    const QString sangria = QStringLiteral("\t   ");
    QStringList lineas;
    lineas << QStringLiteral("SELECT NOM_NIVE") << QStringLiteral("FROM GN_ANIVE B, GN_NIVEL C")
           << QStringLiteral("WHERE B.COD_EMPR = C.COD_EMPR AND");
    for (const char* condicion : {"B.COD_ARBO = C.COD_ARBO AND", "B.IDE_ARBO = C.IDE_ARBO AND",
                                  "B.NUM_NIVE = C.NUM_NIVE AND", "B.COD_NIVE = C.COD_NIVE AND",
                                  "B.IDE_NIVE = C.IDE_NIVE AND"})
        lineas << sangria + QString::fromLatin1(condicion);
    lineas << sangria + QStringLiteral("B.COD_EMPR = ") + Numero(Empresa()) + QStringLiteral(" AND")
           << sangria + QStringLiteral("B.RMT_ANIV = ") + Numero(QryPelmarRMT_NIVE->AsInteger());
    return NombreNivel(lineas);
}

// Puts the caller's columns first and the five name columns last, the layout LeerPagina and
// DatosEmpleado count on. The left joins keep an assignment whose employee, contract or position
// is missing, with nulls for its names. The condition must refer to SO_UBIEM as U and limit the
// company itself. The .arg applies only to the fixed text, so a percent sign in the caller's parts
// is left alone.
QString TDtmPelmar::SqlEmpleados(int pInEmpresa, const QString& pStColumnas, const QString& pStCondicion) {
    // The kNombresEmpleado columns the employee table keeps for a row.
    return QStringLiteral("SELECT ") + pStColumnas +
           QStringLiteral(
               ", E.COD_EMPL, E.NOM_EMPL, E.APE_EMPL, B.COD_CARG, "
               "B.NOM_CARG FROM SO_UBIEM U LEFT JOIN BI_EMPLE E ON E.COD_EMPR = %1 AND E.COD_EMPL = "
               "U.COD_EMPL LEFT JOIN NM_CONTR A ON A.COD_EMPR = U.COD_EMPR AND A.COD_EMPL = U.COD_EMPL "
               "AND A.NRO_CONT = U.NRO_CONT LEFT JOIN BI_CARGO B ON B.COD_EMPR = A.COD_EMPR AND "
               "B.COD_CARG = A.COD_CARG WHERE ")
               .arg(Numero(pInEmpresa)) +
           pStCondicion;
}

QVariantList TDtmPelmar::DatosEmpleado() {
    const TParam& empresa = QrySoUbiem->Params().ParamByName(QStringLiteral("COD_EMPR"));
    // Without a location parameter QrySoUbiem holds every location's rows (a report).
    const TParam* ubicacion = QrySoUbiem->Params().FindParam(QStringLiteral("RMT_UBIF"));
    // Reads all names at once, for one location or for every one, according to the statement
    // QrySoUbiem has. A null parameter means there is no location to read for, so the load is
    // skipped and the row is looked up on its own. After LeerPagina the table is normally filled
    // already.
    if (!FEmpleados.Cargada() && !empresa.IsNull() && !(ubicacion && ubicacion->IsNull()))
        FEmpleados.Cargar(*QryTemporal,
                          SqlEmpleados(Empresa(), QStringLiteral("U.COD_EMPL, U.NRO_CONT"),
                                       QStringLiteral("U.COD_EMPR = ") + Numero(empresa.AsInteger()) +
                                           (ubicacion ? QStringLiteral(" AND U.RMT_UBIF = ") +
                                                            Numero(ubicacion->AsInteger())
                                                      : QString())),
                          2);
    const QString codigo = TTablaNombres::Codigo({QrySoUbiemCOD_EMPL->Value(), QrySoUbiemNRO_CONT->Value()});
    if (const QVariantList* hit = FEmpleados.Buscar(codigo)) return *hit;

    // A row typed in, or changed, since the location's rows were read.
    QVariantList datos{Null(), Null(), Null(), Null(), Null()};
    // The answer has five places whatever is found: employee code, first name, surname, position
    // code and position name. Callers index it without checking its size, so the missing ones stay
    // Null.
    if (!QrySoUbiemCOD_EMPL->IsNull()) {
        QVariantList empleado;
        // The code is a floating-point field; this format writes the digits needed without an
        // exponent, so 1234567890 stays "1234567890" and is accepted by EsNumeroLiteral as a plain
        // number.
        LeerEmpleado(QString::number(QrySoUbiemCOD_EMPL->AsFloat(), 'f', -1),
                     {QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("APE_EMPL")}, empleado);
        for (int i = 0; i < 3; ++i)
            datos[i] = empleado.value(i, Null());
    }
    if (!QrySoUbiemNRO_CONT->IsNull()) {
        // The position depends on the contract and not only on the employee, which is why it takes
        // a query of its own with all three codes.
        QryCargo->Close();
        QryCargo->Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(QrySoUbiemCOD_EMPR->AsInteger());
        TParam& empleado = QryCargo->Params().ParamByName(QStringLiteral("P_COD_EMPL"));
        if (QrySoUbiemCOD_EMPL->IsNull())
            empleado.Clear();
        else
            empleado.SetAsFloat(QrySoUbiemCOD_EMPL->AsFloat());
        QryCargo->Params().ParamByName(QStringLiteral("P_NRO_CONT")).SetAsString(QrySoUbiemNRO_CONT->AsString());
        QryCargo->Open();
        if (!QryCargo->IsEmpty()) {
            datos[3] = QryCargoCOD_CARG->AsString();
            datos[4] = QryCargoNOM_CARG->AsString();
        }
    }
    // Remembered even when nothing was found, so recalculating the same row does not repeat both
    // queries. A corrected code gives another key and is looked up anew.
    FEmpleados.Recordar(codigo, datos);
    return datos;
}

void TDtmPelmar::QrySoUbiemCalcFields(TDataSet*) {
    const QVariantList datos = DatosEmpleado();
    // Without an employee code there is no one to name, so these two fields are not set.
    if (!QrySoUbiemCOD_EMPL->IsNull()) {
        QrySoUbiemDtfNomEmpl->SetValue(datos[1]);
        QrySoUbiemDtfApeEmpl->SetValue(datos[2]);
    }
    QrySoUbiemDtfCodCarg->Clear();
    QrySoUbiemDtfNomCarg->Clear();
    // The position needs a contract on the row and a match for it; otherwise both fields stay
    // cleared from the lines above.
    if (!QrySoUbiemNRO_CONT->IsNull() && !VarIsNull(datos[3])) {
        QrySoUbiemDtfCodCarg->SetAsString(datos[3].toString());
        QrySoUbiemDtfNomCarg->SetAsString(datos[4].toString());
    }
}

// ---- levels of a dependency ----------------------------------------------------------------------

void TDtmPelmar::CalculaNiveles(int pRmtNive) {
    // The result is written into the fields of the current location, which is possible only while
    // it is being edited or inserted.
    if (!EditandoOInsertando(QryPelmar)) return;
    // Index 0 is not used, so the index equals the level number. Levels never reached stay at 0.
    int niveles[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const QString empresa = Numero(Empresa());
    const QString arbol = QuotedStr(QryPelmarIDE_ARBO->AsString());
    auto abrirNodo = [&](int nodo) {
        QryTemporal->Close();
        QryTemporal->SetSQLLines(
            {QStringLiteral("SELECT COD_NIVE, NUM_NIVE, RMT_ANTE"), QStringLiteral("FROM GN_ANIVE"),
             QStringLiteral("WHERE COD_EMPR = ") + empresa, QStringLiteral("  AND IDE_ARBO = ") + arbol,
             QStringLiteral("  AND RMT_ANIV = ") + Numero(nodo)});
        QryTemporal->Open();
    };
    abrirNodo(pRmtNive);
    if (QryTemporal->IsEmpty()) {
        QryTemporal->Close();
        // Thrown before any field is written, so a wrong identifier leaves the levels of the
        // location as they were.
        throw Exception(QStringLiteral("No existe ese Identificador asociado"));
    }
    // The walk goes upwards from the node's own depth. For a node at level 3, its code goes to
    // niveles[3], its parent's to niveles[2] and the grandparent's to niveles[1], while 4 to 7
    // stay at 0.
    const int profundidad = QryTemporal->FieldByName(QStringLiteral("NUM_NIVE"))->AsInteger();
    for (int k = profundidad; k >= 1; --k) {
        // Levels deeper than the seven columns are walked through but not kept.
        if (k <= 7) niveles[k] = QryTemporal->FieldByName(QStringLiteral("COD_NIVE"))->AsInteger();
        if (k == 1) break;
        // Read before abrirNodo reuses the dataset for the parent, which replaces the row this
        // field belongs to.
        TField* padre = QryTemporal->FieldByName(QStringLiteral("RMT_ANTE"));
        if (padre->IsNull()) break;
        abrirNodo(padre->AsInteger());
        // A broken chain leaves the levels above it at 0.
        if (QryTemporal->IsEmpty()) break;
    }
    QryTemporal->Close();
    TIntegerField* campos[] = {QryPelmarCOD_NIV1, QryPelmarCOD_NIV2, QryPelmarCOD_NIV3, QryPelmarCOD_NIV4,
                               QryPelmarCOD_NIV5, QryPelmarCOD_NIV6, QryPelmarCOD_NIV7};
    // Written only after the whole walk, so an error on the way changes nothing. All seven are
    // set, the zeros too; otherwise a shallower dependency would keep the deeper levels of the one
    // before it.
    for (int k = 1; k <= 7; ++k)
        campos[k - 1]->SetAsInteger(niveles[k]);
}

// ---- look-ups ------------------------------------------------------------------------------------

TDtmPelmar::TConsultaDato TDtmPelmar::ArmarConsultaDato(const QString& pStCampo, const QString& pStTabla,
                                                        const QStringList& pArValores,
                                                        const QStringList& pArCampos, int pInEmpresa) {
    TConsultaDato consulta;
    // Dates and texts are numbered separately and carry different prefixes, so one statement can
    // hold :Param1 and :PST_Param1 without a clash.
    int fechas = 0;
    int textos = 0;
    // Every quoted value is sent as a parameter, never as statement text: a date as a date-time,
    // anything else as a text.
    auto parametro = [&](const QString& interior) {
        QDate fecha;
        QString nombre;
        QVariant valor;
        // Whether a text is a date is decided by trying to convert it, whatever column it is meant
        // for, so a text value that reads as a date is sent as midnight of that day.
        if (TryStrToDate(interior, fecha)) {
            nombre = QStringLiteral("Param%1").arg(++fechas);
            valor = QDateTime(fecha, QTime(0, 0));
        } else {
            nombre = QStringLiteral("PST_Param%1").arg(++textos);
            valor = interior;
        }
        consulta.Parametros.append({nombre, valor});
        return QStringLiteral(":") + nombre;
    };

    QString S = QStringLiteral("SELECT ") + pStCampo + QStringLiteral(" FROM ") + pStTabla +
                QStringLiteral(" WHERE ");
    for (qsizetype i = 0; i < pArCampos.size(); ++i) {
        const QString valor = pArValores.value(i);
        const QString recortado = Trim(valor);
        const QChar primero = recortado.isEmpty() ? QChar() : recortado.front();
        S += pArCampos[i];
        // The first character that is not blank chooses between three forms: a quoted literal, a
        // number, or an expression with its own operator. The first two get an equals sign here;
        // the third must bring its operator along.
        if (primero == QLatin1Char('\'')) {
            // Only a whole literal is taken apart; anything else after a quote is one text value.
            QString interior;
            // For 'a''b' the parameter receives a'b. A value such as 'a' OR 'b' is not one
            // literal, so the whole of it, quotes included, becomes a single text to compare with.
            if (!LiteralCompleto(recortado, interior)) interior = recortado;
            S += QStringLiteral(" = ") + parametro(interior) + QStringLiteral(" AND ");
        } else if (primero >= QLatin1Char('0') && primero <= QLatin1Char('9')) {
            // "15" is written as it is, while "15A" starts with a digit but is no number and goes
            // as a text parameter.
            S += QStringLiteral(" = ") + (EsNumeroLiteral(recortado) ? recortado : parametro(recortado)) +
                 QStringLiteral(" AND ");
        } else {
            // The value carries its own operator; its quoted parts become parameters.
            QString expresion;
            // Copies the expression and swaps each quoted part for a parameter, so IN ('A','B')
            // becomes IN (:PST_Param1,:PST_Param2) with the values A and B. What lies outside the
            // quotes passes into the statement unchanged.
            for (qsizetype p = 0; p < valor.size(); ++p) {
                if (valor[p] != QLatin1Char('\'')) {
                    expresion += valor[p];
                    continue;
                }
                QString interior;
                ++p;
                for (; p < valor.size(); ++p) {
                    if (valor[p] == QLatin1Char('\'')) {
                        // A doubled quote is one quote of the text and does not end it, so both
                        // characters are consumed and one is kept.
                        if (p + 1 < valor.size() && valor[p + 1] == QLatin1Char('\'')) {
                            interior += QLatin1Char('\'');
                            ++p;
                            continue;
                        }
                        break;
                    }
                    interior += valor[p];
                }
                expresion += parametro(interior);
            }
            S += QStringLiteral(" ") + expresion + QStringLiteral(" AND ");
        }
    }
    const QString y = QStringLiteral(" AND ");
    // If the statement already mentions COD_EMPR, no company condition is added and the trailing
    // AND is cut off. Otherwise that AND joins the condition added here: COD_CCOS with "12" in
    // company 1 ends as COD_CCOS = 12 AND  COD_EMPR = 1.
    if (Pos(QStringLiteral("COD_EMPR"), S) > 0) {
        if (S.endsWith(y)) S.chop(y.size());
    } else {
        S += QStringLiteral(" COD_EMPR = ") + Numero(pInEmpresa);
    }
    consulta.SQL = S;
    return consulta;
}

void TDtmPelmar::BuscarDato(const QString& pStCampo, const QString& pStTabla, QVariant& pVaResultado,
                            const QStringList& pArValores, const QStringList& pArCampos) {
    // Built before the shared dataset is touched, so the statement and its parameters are complete
    // when the dataset is closed for reuse.
    const TConsultaDato consulta = ArmarConsultaDato(pStCampo, pStTabla, pArValores, pArCampos, Empresa());
    TClientDataSet& cds = Temporal();
    TUsoTemporal uso(cds);
    cds.Close();
    cds.SetCommandText(consulta.SQL);
    for (const auto& [nombre, valor] : consulta.Parametros) {
        TParam& p = cds.Params().ParamByName(nombre);
        // ArmarConsultaDato returns only date-times and texts, so the type of the value is enough
        // to choose how to bind it. The parameters exist because the text was set just above.
        if (valor.typeId() == QMetaType::QDateTime) {
            p.SetDataType(TFieldType::ftDateTime);
            p.SetAsDateTime(valor.toDateTime());
        } else {
            p.SetAsString(valor.toString());
        }
    }
    cds.Open();
    // Copied out before `uso` closes the dataset at the end of the method. Without a row the
    // result is Null, which callers show as an empty name.
    pVaResultado = PrimerValor(cds);
}

void TDtmPelmar::Buscar(const QString& pStSQL, QString& pStResultado) {
    TClientDataSet& cds = Temporal();
    TUsoTemporal uso(cds);
    cds.Close();
    // The statement runs exactly as given, without a company condition or parameters; both are up
    // to the caller.
    cds.SetCommandText(pStSQL);
    cds.Open();
    const QVariant valor = PrimerValor(cds);
    // No row and a null value both give an empty text. Otherwise the text comes from the field and
    // not from the variant, so it is written the way the field writes it.
    pStResultado = VarIsClear(valor) ? QString() : cds.Fields().first()->AsString();
}

void TDtmPelmar::LeerValor(const QString& pStSQL, const QVariantList& pArValores, QVariant& pVaResultado) {
    TClientDataSet& cds = Temporal();
    TUsoTemporal uso(cds);
    cds.Close();
    cds.SetCommandText(pStSQL);
    // Values are bound by position, in the order the parameters have in the dataset, and not by
    // name. The loop stops at the shorter of the two lists, so surplus values are ignored.
    for (int i = 0; i < cds.Params().Count() && i < pArValores.size(); ++i)
        cds.Params()[i].SetValue(pArValores[i]);
    cds.Open();
    pVaResultado = PrimerValor(cds);
}

void TDtmPelmar::LeerEmpleado(const QString& pStCodigo, const QStringList& pArCampos, QVariantList& pArResultado) {
    TClientDataSet& cds = Temporal();
    TUsoTemporal uso(cds);
    cds.Close();
    // The code stands in the statement only as a number; any other text goes quoted.
    const QString codigo = EsNumeroLiteral(Trim(pStCodigo)) ? Trim(pStCodigo) : QuotedStr(pStCodigo);
    cds.SetCommandText(QStringLiteral("SELECT * FROM BI_EMPLE WHERE COD_EMPR = ") + Numero(Empresa()) +
                       QStringLiteral("  AND COD_EMPL = ") + codigo);
    cds.Open();
    pArResultado.clear();
    // Adds one entry for each requested column, Null when there is no such employee, so the result
    // lines up with `pArCampos` by position.
    for (const QString& campo : pArCampos)
        pArResultado << (cds.IsEmpty() ? Null() : cds.FieldByName(campo)->Value());
}

// ---- reports -------------------------------------------------------------------------------------

void TDtmPelmar::frxRepSecciGetValue(const QString& VarName, QVariant& Value) {
    // Names are compared without regard to case. One that is not listed here leaves `Value` as the
    // report passed it, and so does the program name when the form has no pnlPrograma. The caption
    // is read each time it is asked for, so the report prints the current one.
    if (VarName.compare(QStringLiteral("gStCodUsua"), Qt::CaseInsensitive) == 0)
        Value = CodiUsua();
    else if (VarName.compare(QStringLiteral("gStDateFormat"), Qt::CaseInsensitive) == 0)
        Value = FormatSettings.ShortDateFormat;
    else if (VarName.compare(QStringLiteral("gStNomProg"), Qt::CaseInsensitive) == 0 && FPnlPrograma)
        Value = FPnlPrograma->property("Caption");
}
