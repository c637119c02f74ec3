#pragma once
// The module's data module: the locations of the selected company, the employees of the current
// location, the look-ups that turn codes into names and the company data printed on reports.
// Every dataset works through the location form's connection; posts and deletes reach the server
// at once.

#include "module/location/TTablaNombres.h"
#include "platform/db/TClientDataSet.h"
#include "platform/ui/TDataModule.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class SClientDataSet;
class TDataSource;
class TField;
class TStringField;
class TSmallintField;
class TIntegerField;
class TFloatField;
class TDateField;
class TDateTimeField;
class TBlobField;
class TfrxDBDataset;
class TfrxDOCXExport;
class TfrxPDFExport;
class TfrxReport;

class TDtmPelmar : public TDataModule {
    Q_OBJECT

public:
    /// The module's resource: datasets, their persistent fields and the bound handlers.
    explicit TDtmPelmar(TComponent* AOwner = nullptr);
    ~TDtmPelmar() override;

    /// Takes what the data module uses of the location form, found there by name: the connection
    /// "DCOMCnction" (the remote server of every dataset), the general-purpose dataset
    /// "CdsTemporal", the company dataset "CdsGnEmpre" (the company-name lookup) and the program
    /// panel "pnlPrograma" (its caption is a report variable). The form calls it at start-up,
    /// before the master dataset opens.
    void ConectarForma(TComponent* pForma);

    // ---- published handlers ----
    void DataModuleCreate(TComponent* Sender);
    void QryPelmarNewRecord(TDataSet* DataSet);
    void QryPelmarAfterEdit(TDataSet* DataSet);
    /// An inserted location takes the number the server assigns ("GenerarRMT").
    void QryPelmarBeforePost(TDataSet* DataSet);
    void QryPelmarCalcFields(TDataSet* DataSet);
    /// A deleted location takes its employee rows with it: left behind, they would keep those
    /// contracts out of every later bulk load of the company.
    void QryPelmarBeforeDelete(TDataSet* DataSet);
    void QryPelmarAfterDelete(TDataSet* DataSet);
    /// The employee list follows the current location.
    void QryPelmarAfterScroll(TDataSet* DataSet);
    /// Employee rows changed on the server other than through QrySoUbiem (a bulk load): the page
    /// of employees is read again when a location is next shown.
    void OlvidarPagina() { FPagina = {}; }
    void QryPelmarRMT_NIVEChange(TField* Sender);
    void QrySoUbiemNewRecord(TDataSet* DataSet);
    void QrySoUbiemAfterEdit(TDataSet* DataSet);
    void QrySoUbiemAfterPost(TDataSet* DataSet);
    void QrySoUbiemCalcFields(TDataSet* DataSet);
    /// A new employee row: refused at a closed location, asked about when it goes over capacity.
    void QrySoUbiemBeforePost(TDataSet* DataSet);
    /// The number of employee rows of a location, from one count of every location of the company
    /// read when first asked (with the other names) and kept up to date by the form's
    /// own changes, so that neither a grid repaint nor a walk asks the server per location.
    int EmpleadosUbicacion(int pInUbicacion);
    /// The employee list of the current location changed (a post, a delete, a bulk load): its
    /// figure becomes the list's and the controls show it.
    void EmpleadosCambiados();
    /// The current location is closed: IND_ACTI "N" (null counts as active).
    bool UbicacionCerrada() const;
    /// Closed locations are listed too (by default they are filtered out).
    bool MostrarCerradas() const;
    void SetMostrarCerradas(bool pBoMostrar);
    /// Raises the Spanish refusal when the current location is closed.
    void RecibeEmpleados();
    /// When `pInNuevos` more employees would put the current location over its capacity, asks
    /// the user whether to go on (`pStAccion` says what is about to happen); true to go on.
    bool ConfirmarCapacidad(int pInNuevos, const QString& pStAccion);
    /// How many contracts "Cargar Empleados" would add to the current location.
    int EmpleadosPorCargar();
    /// Closes (`pBoCerrar`) or reopens the current location: the flag and the closing date
    /// `pFecha` (cleared on reopening), posted like any change. A closed location leaves the list
    /// unless closed ones are shown.
    void CerrarUbicacion(bool pBoCerrar, const QDate& pFecha);
    /// Capacity typed in: a whole number of at least zero, or blank for no limit.
    void CapacidadSetText(TField* Sender, const QString& Text);
    /// An e-mail must look like one.
    void CorreoValidate(TField* Sender);
    /// The report variables "gStCodUsua", "gStDateFormat" and "gStNomProg"; other names are left
    /// as they are.
    void frxRepSecciGetValue(const QString& VarName, QVariant& Value);
    /// While a report is prepared QrySoUbiem holds the employees of every location of the company
    /// (the report links them to their location) and the master moves without reloading them;
    /// after, it holds the current location's again.
    void ReporteInicio();
    void ReporteFin();
    /// "Ocupación por Ubicación" starts: CdsOcupacion gets one row per location of QryPelmar, in
    /// its order, with the headcounts of one grouped query; it is emptied when the report ends.
    void OcupacionInicio();
    void OcupacionFin();
    /// What the database holds on a location's occupancy: its capacity (none: no limit), whether
    /// it is closed and since when, and how many SO_UBIEM rows it has.
    struct TOcupacion {
        std::optional<int> Capacidad;
        bool Cerrada = false;
        QDate Cierre;
        int Empleados = 0;
    };
    /// The occupancy of every location of the company, by RMT_UBIF, read with one grouped query.
    QHash<int, TOcupacion> OcupacionPorUbicacion();

    /// One value of column `pStCampo` of table `pStTabla` by key: `pArValores[i]` belongs to
    /// column `pArCampos[i]`. A value beginning with a quote is a text, one beginning with a digit
    /// a number, anything else carries its own operator. Without a COD_EMPR condition the
    /// company's is added. Null when no row matches.
    void BuscarDato(const QString& pStCampo, const QString& pStTabla, QVariant& pVaResultado,
                    const QStringList& pArValores, const QStringList& pArCampos);
    /// The first column of the first row of `pStSQL` as text; empty when there is no row or the
    /// value is null.
    void Buscar(const QString& pStSQL, QString& pStResultado);

    /// Fills COD_NIV1 ... COD_NIV7 of the location being edited with the path of tree node
    /// `pRmtNive`, from the root down; deeper levels stay 0. Raises "No existe ese Identificador
    /// asociado" when the node does not exist in the location's tree kind.
    void CalculaNiveles(int pRmtNive);

    /// The company in use (the application's tag) and the session user.
    static int Empresa();
    static QString CodiUsua();

    /// The statement BuscarDato runs, with its parameter values in the order of their names
    /// (":Param1" ... for dates, ":PST_Param1" ... for texts).
    struct TConsultaDato {
        QString SQL;
        QList<QPair<QString, QVariant>> Parametros;
    };
    static TConsultaDato ArmarConsultaDato(const QString& pStCampo, const QString& pStTabla,
                                           const QStringList& pArValores, const QStringList& pArCampos,
                                           int pInEmpresa);

    // ---- datasets ----
    SClientDataSet* QryPelmar = nullptr;
    SClientDataSet* QrySoUbiem = nullptr;
    SClientDataSet* QryInsSoUbiem = nullptr;
    SClientDataSet* QryEmpresa = nullptr;
    SClientDataSet* QryCargo = nullptr;
    SClientDataSet* QryTemporal = nullptr;
    TDataSource* DtsSoUbiem = nullptr;

    // ---- the location reports, their datasets and the export filters their preview offers ----
    TfrxReport* frxRepNormal = nullptr;
    TfrxReport* frxRepSecci = nullptr;
    TfrxReport* frxRepOcupa = nullptr;
    /// The rows of frxRepOcupa, in memory.
    TClientDataSet* CdsOcupacion = nullptr;
    TfrxDBDataset* frxDBDtsOcupacion = nullptr;
    TfrxDBDataset* frxDBDtsPelmar = nullptr;
    TfrxDBDataset* frxDBDtsSoUbiem = nullptr;
    TfrxDBDataset* frxDBDtsIMPEmpresa = nullptr;
    /// On the location form's company dataset, given by ConectarForma.
    TfrxDBDataset* frxDBDtsEmpresa = nullptr;
    TfrxPDFExport* frxPDFExport1 = nullptr;
    TfrxDOCXExport* frxDOCXExport1 = nullptr;

    // ---- fields of QryPelmar ----
    TStringField* QryPelmarACT_USUA = nullptr;
    TDateTimeField* QryPelmarACT_HORA = nullptr;
    TStringField* QryPelmarACT_ESTA = nullptr;
    TSmallintField* QryPelmarCOD_EMPR = nullptr;
    TStringField* QryPelmardtfNmbEmpresa = nullptr;
    TSmallintField* QryPelmarCOD_CCOS = nullptr;
    TStringField* QryPelmarDtfNomCcost = nullptr;
    TIntegerField* QryPelmarRMT_NIVE = nullptr;
    TStringField* QryPelmarDtfDependencia = nullptr;
    TIntegerField* QryPelmarRMT_UBIF = nullptr;
    TSmallintField* QryPelmarCOD_ARBO = nullptr;
    TStringField* QryPelmarIDE_ARBO = nullptr;
    TIntegerField* QryPelmarCOD_NIV1 = nullptr;
    TStringField* QryPelmarDtfSucursal = nullptr;
    TIntegerField* QryPelmarCOD_NIV2 = nullptr;
    TIntegerField* QryPelmarCOD_NIV3 = nullptr;
    TIntegerField* QryPelmarCOD_NIV4 = nullptr;
    TIntegerField* QryPelmarCOD_NIV5 = nullptr;
    TIntegerField* QryPelmarCOD_NIV6 = nullptr;
    TIntegerField* QryPelmarCOD_NIV7 = nullptr;
    TSmallintField* QryPelmarCOD_PAIS = nullptr;
    TStringField* QryPelmarDtfNomPais = nullptr;
    TSmallintField* QryPelmarCOD_DPTO = nullptr;
    TStringField* QryPelmarDtfNomDpto = nullptr;
    TSmallintField* QryPelmarCOD_MPIO = nullptr;
    TStringField* QryPelmarDtfNomMpio = nullptr;
    TStringField* QryPelmarDIR_UBIC = nullptr;
    TStringField* QryPelmarEDI_FICI = nullptr;
    TStringField* QryPelmarNRO_PISO = nullptr;
    TStringField* QryPelmarEXT_CORP = nullptr;
    TStringField* QryPelmarCOD_ZONA = nullptr;
    TStringField* QryPelmarDtfNombZona = nullptr;
    TIntegerField* QryPelmarCAS_CONT = nullptr;
    TStringField* QryPelmarADJ_GUID = nullptr;
    TStringField* QryPelmarTEL_UBIC = nullptr;
    TStringField* QryPelmarEMA_UBIC = nullptr;
    TIntegerField* QryPelmarCAP_MAXI = nullptr;
    TIntegerField* QryPelmarDtfEmpleados = nullptr;
    TStringField* QryPelmarIND_ACTI = nullptr;
    TDateField* QryPelmarFEC_CIER = nullptr;

    // ---- fields of QrySoUbiem ----
    TStringField* QrySoUbiemACT_USUA = nullptr;
    TDateTimeField* QrySoUbiemACT_HORA = nullptr;
    TStringField* QrySoUbiemACT_ESTA = nullptr;
    TSmallintField* QrySoUbiemCOD_EMPR = nullptr;
    TIntegerField* QrySoUbiemRMT_UBIF = nullptr;
    TFloatField* QrySoUbiemCOD_EMPL = nullptr;
    TStringField* QrySoUbiemNRO_CONT = nullptr;
    TStringField* QrySoUbiemEXT_EMPL = nullptr;
    TStringField* QrySoUbiemDtfNomEmpl = nullptr;
    TStringField* QrySoUbiemDtfApeEmpl = nullptr;
    TStringField* QrySoUbiemDtfCodCarg = nullptr;
    TStringField* QrySoUbiemDtfNomCarg = nullptr;

    // ---- fields of QryEmpresa and QryCargo ----
    TStringField* QryEmpresaNOM_EMPR = nullptr;
    TFloatField* QryEmpresaNIT_EMPR = nullptr;
    TBlobField* QryEmpresaBMP_REPO = nullptr;
    TStringField* QryCargoCOD_CARG = nullptr;
    TStringField* QryCargoNOM_CARG = nullptr;

    /// What ConectarForma found on the location form.
    TClientDataSet* CdsTemporal() const { return FCdsTemporal.data(); }

private:
    QVariantList FUbicacionBorrada; // company and number of the location being deleted
    /// Runs `pStSQL` through CdsTemporal with `pArValores` given to its parameters in order; the
    /// first column of the first row, Null when there is none.
    void LeerValor(const QString& pStSQL, const QVariantList& pArValores, QVariant& pVaResultado);
    /// Columns `pArCampos` of employee `pStCodigo` of the company, read with one query; Nulls when
    /// there is none.
    void LeerEmpleado(const QString& pStCodigo, const QStringList& pArCampos, QVariantList& pArResultado);
    /// The name `pTabla` gives the code, the table read for the company first when it is not yet;
    /// a code the table does not know is looked up alone by `pBuscarUno` and remembered.
    QVariant Nombre(TTablaNombres& pTabla, const QString& pStSQL, int pInClaves, const QVariantList& pArCodigo,
                    const std::function<QVariant()>& pBuscarUno);
    /// The one-code look-ups of a department or municipality, a branch and a dependency.
    QVariant NombreDivision(int pInMunicipio);
    QString NombreSeccional();
    QString NombreDependencia();
    /// The name tables hold what the server had when the locations were last read.
    void OlvidarNombres();
    /// Names and position of the current row's employee and contract ([COD_EMPL of the employee,
    /// NOM_EMPL, APE_EMPL, COD_CARG, NOM_CARG]), from one join over the location's rows.
    QVariantList DatosEmpleado();
    /// NOM_NIVE of the first row of `pArLineas` through QryTemporal, trimmed; empty when none.
    QString NombreNivel(const QStringList& pArLineas);
    /// CdsTemporal, or an error naming what is missing.
    TClientDataSet& Temporal() const;

    QPointer<TClientDataSet> FCdsTemporal;
    QPointer<TComponent> FPnlPrograma;

    // Code-to-name tables of the company the locations were read for.
    int FEmpresaNombres = -1;
    TTablaNombres FCentrosCosto, FPaises, FDivisiones, FSeccionales, FDependencias, FZonas;
    /// Employee rows per location of the company, once read.
    QHash<int, int> FOcupacion;
    bool FOcupacionLeida = false;
    /// The name tables are forgotten when the company changes.
    void NombresDeLaEmpresa();
    /// The employees of the location QrySoUbiem was opened for (of every location during a report,
    /// of the page's locations while it is shown from the page).
    TTablaNombres FEmpleados;
    /// The employee rows of a page of the grid's locations around the current one, read with one
    /// request when the cursor reaches a location outside it, so that walking the grid asks the
    /// server nothing per location. Every location asked for is there, without rows when it has none.
    struct TPaginaEmpleados {
        QList<TFieldDesc> Campos;
        QHash<int, QList<QVariantList>> Filas;
    } FPagina;
    /// QrySoUbiem is being filled from the page: its names stay.
    bool FDesdePagina = false;
    void LeerPagina();
    /// The join that names the employees and positions of the company's SO_UBIEM rows that
    /// `pStCondicion` (on U) selects: `pStColumnas` (of U), then the kNombresEmpleado columns
    /// the employee table keeps.
    static QString SqlEmpleados(int pInEmpresa, const QString& pStColumnas, const QString& pStCondicion);
    static constexpr int kNombresEmpleado = 5;
    /// QrySoUbiem's statement: one location's rows, or every location's in key order.
    void EmpleadosDe(bool pBoTodas);
    std::unique_ptr<TDataSet::TSilenced> FSilencioReporte, FSilencioEmpleados;
};

/// Created by the load call, freed by the unload call.
extern TDtmPelmar* DtmPelmar;
