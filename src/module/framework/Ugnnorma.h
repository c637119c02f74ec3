#pragma once
// The master form every maintenance form of the module inherits from: the session log-in, the
// company selector, the permissions and the guards of the master dataset, the navigator, grid,
// form view, audit panel and status bar. A descendant binds its master dataset to dtsFrm and to
// DBQbe1 and places its edit controls in ScBFrm.

#include "module/framework/UCliAncestro.h"
#include "module/framework/UGnUpdate.h"
#include "platform/db/TDataSet.h"
#include "platform/dbctrls/TDBNavigator.h"
#include "platform/ui/UITypes.h"

#include <QVariant>
#include <optional>

class SDCOMConnection;
class SClientDataSet;
class TClientDataSet;
class TDataSource;
class TField;
class TPanel;
class TGridPanel;
class TImage;
class TScrollBox;
class TSpeedButton;
class TLabel;
class TDBEdit;
class TDBRadioGroup;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TApplicationEvents;
class TZsCmbCodigo;
class TZNavegador;
class TZSDBQbe;
class TZNotas;
class TTesmarDBgrid;
class TZDatasetLog;
class TZDatasetLogList;
class TZLngDefi;
class TStringList;
class TColorDialog;
class TEdit;
class TBitBtn;
class TImageList;
class TToolBar;
class TToolButton;
class TSaveDialog;
class TFrmCrearWord;
class TFrmUDRepor;
class TCustomRemoteServer;
class Exception;

// Permission values of the session ("S" or "N"; empty until the permissions are applied, which the
// guards read as permitted).
extern QString gStPermModificar;
extern QString gStPermInsertar;
extern QString gStPermBorrar;
extern QString gStPermConsultar;
extern QString gStPermImprimir;
extern bool gBoAuditor;

extern bool gBoColoresCambiados;
/// The master dataset's command text at the last company change.
extern QString gStSqlBase;
/// The program's process variables (COD_VARI of GN_DDIGI), trimmed and upper-cased.
extern TStringList* gLstDigiflags;
/// The change-log list of the master form.
extern TZDatasetLogList* gLstDatasetLog;
/// The client's first IPv4 address; empty when the host has none.
extern QString gStDireccionIP;
/// The engine reported by the log-in ("ORA", "MSSQL", "PG" ...).
extern QString gStMotor;
/// The folder of the form's saved queries, set when the saved-query button is clicked.
extern QString gStCarpetaConsultas;

/// Ends the module's session: empties the session context, the permissions and every value the
/// master form's start-up and commands leave behind, and frees the lists they created. The unload
/// runs it, and so does every test that starts a session of its own.
void ClearModuleSession();

/// The nine permission flags of a permission string for its user type, after the type's rules.
struct TPermisos {
    QString Flags[9]; // "S" / "N" (or any character the string carried, for types C and D)
    bool Auditor = false;
    /// Flags of `pStPermisos` (company code, type letter, nine flags ...) for type `pStTipo`.
    static TPermisos Derivar(const QString& pStPermisos, const QString& pStTipo);
};

class TfrmFormaMaestro : public TFrmCliAncestro {
    Q_OBJECT
    Q_PROPERTY(bool TrazaActiva READ TrazaActiva)

public:
    explicit TfrmFormaMaestro(TComponent* AOwner = nullptr);
    ~TfrmFormaMaestro() override;

    // Components of the form resource.
    TGridPanel* GridPanel1 = nullptr;
    TPanel* PnlMenu = nullptr;
    TPanel* PnlTesmar = nullptr;
    TImage* ImgTesmar = nullptr;
    TZsCmbCodigo* cmbEmpresa = nullptr;
    TZNavegador* ZNvgdrFrm = nullptr;
    TZSDBQbe* DBQbe1 = nullptr;
    TZNotas* NotasTesmar = nullptr;
    TSpeedButton* spbReporte = nullptr;
    TSpeedButton* spbPreview = nullptr;
    TSpeedButton* SpdBttnGraph = nullptr;
    TSpeedButton* SpdBttnReportes = nullptr;
    TSpeedButton* SpBAyuda = nullptr;
    TSpeedButton* SpExportaExcel = nullptr;
    TSpeedButton* spAccessExport = nullptr;
    TDataSource* dtsFrm = nullptr;
    TTesmarDBgrid* DBGFrm = nullptr;
    TScrollBox* ScBFrm = nullptr;
    TPanel* pnlAuditor = nullptr;
    TDBEdit* DBEUsuario = nullptr;
    TDBEdit* DBEFecha = nullptr;
    TDBRadioGroup* dbrgAuditor = nullptr;
    TPanel* PnlStatus = nullptr;
    TPanel* Panel4 = nullptr;
    TPanel* PD = nullptr;
    TPanel* pnlEmpresa = nullptr;
    TLabel* dbtEmpresa = nullptr;
    TPanel* pnlUsuario = nullptr;
    TPanel* pnlPrograma = nullptr;
    TPanel* pnlMotor = nullptr;
    SDCOMConnection* DCOMCnction = nullptr;
    TClientDataSet* CdsGnEmpre = nullptr;
    TDataSource* DtsGnEmpre = nullptr;
    TClientDataSet* CdsGnUempr = nullptr;
    TClientDataSet* CdsTemporal = nullptr;
    SClientDataSet* CdsTmpExpExcel = nullptr;
    TZDatasetLog* ZDtstLgFrm = nullptr;
    TApplicationEvents* ApplicationEvents = nullptr;
    TMainMenu* MMnFrm = nullptr;
    TMenuItem* Imprimir1 = nullptr;
    TMenuItem* Imprimir3 = nullptr;
    TMenuItem* BorradoenGrupo1 = nullptr;
    TMenuItem* LogRegistro1 = nullptr;
    TMenuItem* LogGeneral1 = nullptr;
    TMenuItem* ActualizacionenGrupo1 = nullptr;
    TMenuItem* LogRegistro2 = nullptr;
    TMenuItem* LogGeneral2 = nullptr;
    TMenuItem* MnuAyuda = nullptr;
    TMenuItem* InfoBde = nullptr;
    TPopupMenu* PpMGrilla = nullptr;

    /// The master dataset: the dataset of DBQbe1.
    TDataSet* MasterDataSet() const;

    // Event handlers.
    void GnNormaFormCreate(TComponent* Sender);
    void FormCreate(TComponent* Sender);
    void cmbEmpresaChange(TComponent* Sender);
    void AfterOpenMaestro(TDataSet* DataSet);
    void BeforePostMaestro(TDataSet* DataSet);
    void BeforeEditMaestro(TDataSet* DataSet);
    void BeforeInsertMaestro(TDataSet* DataSet);
    void BeforeDeleteMaestro(TDataSet* DataSet);
    void dtsFrmDataChange(TDataSource* Sender, TField* Field);
    void AppException(TComponent* Sender, const Exception& E);
    /// The help of the program shipped in the programs' folder ("Ayuda/<name>.html"); empty when
    /// there is none.
    static QString AyudaInstalada(const QString& pStArchivo);
    /// Opens the connection again, logs the program in as the start-up did and sends the changes
    /// that were still pending in the form's datasets; returns how many records were sent.
    int Reconectar();
    void ApplicationEventsModalBegin(TComponent* Sender);
    void ApplicationEventsModalEnd(TComponent* Sender);
    void MostrarAyuda(TComponent* Sender);
    void ObjectMouseEnter(TComponent* Sender);
    void ObjectMouseLeave(TComponent* Sender);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    void DBGFrmKeyPress(TComponent* Sender, QChar& Key);
    void DBGFrmKeyDown(TComponent* Sender, Word& Key, TShiftState Shift);
    void FormClose(TComponent* Sender, TCloseAction& Action);
    void FormDestroy(TComponent* Sender);

    // Commands of the toolbar, the main menu and the grid's popup.
    TSpeedButton* SpeedButton1 = nullptr; // grid / form view
    TSpeedButton* SpeedButton2 = nullptr; // copy record
    TSpeedButton* SpeedButton4 = nullptr; // paste record
    TColorDialog* ColorGrilla = nullptr;
    /// Copy: the values of the current master record, in field order.
    void SpeedButton2Click(TComponent* Sender);
    void spCopiarClick(TComponent* Sender);
    /// Paste: a new master record with the copied values and fresh audit fields, left in insert.
    void SpeedButton4Click(TComponent* Sender);
    void SpbPegarClick(TComponent* Sender);
    /// Cut: copies the current record and empties its fields (in edit state).
    void SpbCortarClick(TComponent* Sender);
    /// Grid view or form view, whichever is not shown.
    void SpeedButton1Click(TComponent* Sender);
    void DBGFrmDblClick(TComponent* Sender);
    /// Only shows or hides the form view.
    void Tabla1Click(TComponent* Sender);
    /// The colour dialog for the focus colour, row colour A or row colour B.
    void ColorFoco1Click(TComponent* Sender);
    void ColorFilaA1Click(TComponent* Sender);
    void ColorFilaB1Click(TComponent* Sender);
    void DesactivarColores1Click(TComponent* Sender);
    void ColoresDefault1Click(TComponent* Sender);
    // The audit-date filter: a panel with the two dates and the button that applies them.
    TSpeedButton* SpFiltroFecha = nullptr;
    TPanel* PnlFecFilt = nullptr;
    TEdit* EdtFecIfil = nullptr;
    TEdit* EdtFecFfil = nullptr;
    TBitBtn* SpFecFiltr = nullptr;
    /// Shows the filter panel with today's date in both edits.
    void SpFiltroFechaClick(TComponent* Sender);
    /// Reopens the master with the rows stamped from the start date to the end of the end date.
    void SpFecFiltrClick(TComponent* Sender);
    /// Lets only digits, the date separator and editing keys through.
    void EdtFecFiltKeyPress(TComponent* Sender, QChar& Key);
    void EdtFecFiltExit(TComponent* Sender);
    /// `gStSqlBase` with the conditions of `pStClausula` (which starts with "WHERE") and the ordering.
    QString ReconstruirSql(const QString& pStClausula, const QString& pStOrden) const;
    /// The about box with the form title, the program and the server and client versions.
    void ImgTesmarClick(TComponent* Sender);
    void AcercadeTesmar1Click(TComponent* Sender);
    /// The sum of the master column of the active control, shown in a message box.
    void SumatoriaColumna1Click(TComponent* Sender);

    // Toolbar button and menus of the remaining commands.
    TSpeedButton* SpdBttnCorreo = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TToolButton* TBtnFiltro = nullptr; // drop-down style: lists the saved queries in PpFiltro
    TPopupMenu* PpFiltro = nullptr;
    TMenuItem* PrepararPgina1 = nullptr;
    TMenuItem* GenerarReportes1 = nullptr;
    TMenuItem* Cortar1 = nullptr;
    TMenuItem* Copiar1 = nullptr;
    TMenuItem* Pegar1 = nullptr;
    TMenuItem* QBE1 = nullptr;
    TMenuItem* Tabla1 = nullptr;
    TMenuItem* Texto1 = nullptr;
    TMenuItem* MnuIExportXML = nullptr;
    TMenuItem* ExportarExcel1 = nullptr;  // added at start-up
    TMenuItem* ExportarAccess1 = nullptr; // added at start-up
    /// The Tools menu "Herramientas", filled at start-up.
    TMenuItem* Correo1 = nullptr;
    TMenuItem* Correo2 = nullptr;
    TMenuItem* Reportes1 = nullptr;
    TMenuItem* Graficas1 = nullptr;
    TMenuItem* CombinacionWord1 = nullptr;
    TMenuItem* SumatoriaColumna1 = nullptr;
    TMenuItem* Calculadora1 = nullptr;
    TMenuItem* Ayuda1 = nullptr;
    TMenuItem* N1 = nullptr; // the separator above the help menu's calculator
    TMenuItem* zzz1 = nullptr;
    TMenuItem* AcercadeTesmar1 = nullptr;
    TMenuItem* ColorFoco1 = nullptr;
    TMenuItem* DesactivarColores1 = nullptr;
    TMenuItem* ColoresDefault1 = nullptr;
    TMenuItem* ColorFilaA1 = nullptr;
    TMenuItem* ColorFilaB1 = nullptr;

    /// Same as the query-by-example button.
    void QBE1Click(TComponent* Sender);
    /// Runs before the query dialog: the stored reports, charts and merges menus the first time,
    /// then the grid takes the focus.
    void DBQbe1Click(TComponent* Sender);
    /// Lists the saved queries of the form in PpFiltro.
    void TBtnFiltroClick(TComponent* Sender);
    void PpFiltroPopup(TComponent* Sender);
    /// Re-opens the master with the saved query of the chosen item.
    void MyPopupHandler(TComponent* Sender);
    /// The e-mail library with the master dataset's connection and command text.
    void SpdBttnCorreoClick(TComponent* Sender);
    void Correo2Click(TComponent* Sender);
    /// Opens the program's help file, or writes the help error page when there is none.
    void Ayuda1Click(TComponent* Sender);
    /// Starts the desktop's calculator.
    void zzz1Click(TComponent* Sender);
    /// The process-variable dialog, when the program has process variables.
    void MnuIGnDigifClick(TComponent* Sender);
    /// No task administrator window is ever handed to this module.
    void MostrarAdmonTareas(TComponent* Sender);
    /// Selects the grid column whose title is the chosen popup item's caption.
    void SetupColumnaGrilla(TComponent* Sender);

    // Exports, reports, charts, Word merges and group operations.
    /// "Tesmar - Exportar ": the save dialog of the text and XML exports.
    TSaveDialog* Exportar = nullptr;
    /// Excel export of the master dataset, of an extra dataset restricted by the master's
    /// selection, or of the programmed column list gStSqlExcel.
    void SpBExcelClick(TComponent* Sender);
    /// The level names of the programmed export; needs the organisation-tree data module.
    void ExpExcelOnCalcFields(TDataSet* DataSet);
    void spAccessExportClick(TComponent* Sender);
    /// One tab-separated line per record of the exported fields.
    void Texto1Click(TComponent* Sender);
    /// The master dataset in the XML data-packet format.
    void MnuIExportXMLClick(TComponent* Sender);
    /// The suite's report manager.
    void GenerarReportes1Click(TComponent* Sender);
    /// User-defined reports: new, a stored one (by the code in front of the menu caption), edit,
    /// delete.
    void SpdBttnReportesClick(TComponent* Sender);
    void ClickReporteDinamico(TComponent* Sender);
    void EditarReporteDinamicos1Click(TComponent* Sender);
    void EliminarReportesDinamicos1Click(TComponent* Sender);
    /// Charts: new, a stored one (by the code in front of the menu caption), edit, delete.
    void SpdBttnGraphClick(TComponent* Sender);
    void AbrirGraficaDinamicaClick(TComponent* Sender);
    void EditarGraficaDinamicaClick(TComponent* Sender);
    void Eliminar2Click(TComponent* Sender);
    /// Word merges: new, a stored one, edit, delete.
    void SpBAyudaClick(TComponent* Sender);
    void ClickCombinacionWord(TComponent* Sender);
    void EditarCombinacionWord1Click(TComponent* Sender);
    void EliminarCombinacionWord1Click(TComponent* Sender);
    /// Group delete record by record, and with one statement.
    void LogRegistro1Click(TComponent* Sender);
    void LogGeneral1Click(TComponent* Sender);
    /// Group update record by record, and with one statement.
    void LogRegistro2Click(TComponent* Sender);
    void LogGeneral2Click(TComponent* Sender);
    /// The group delete statement for the master's selection: " DELETE ", then the table and the
    /// WHERE clause. Raises for a query over more than one table or without a condition.
    void GenerarSqlBorrado(TStringList* pStSql);
    /// Deletes the rows of every declared detail table of the company that no row of the master
    /// table `pStTabla` owns.
    void BorrarDetallesSinMaestro(TCustomRemoteServer* pServidor, const QString& pStTabla);
    /// The stored item's number in front of a menu caption ("&12 Nombre" -> 12); 0 when none.
    static int CodigoDeMenu(const QString& pStCaption);
    /// The menus of stored reports, charts and merges, read again.
    void ConstruirMenuReportes();
    void ConstruirMenuGraficas();
    void ConstruirMenuWord();

    /// The condition a saved query's criterion `V` for column `C` adds (`F` the field name,
    /// `pTipo` its type); empty when the criterion adds nothing or could reach beyond its own
    /// condition.
    static QString CondicionConsultaGuardada(const QString& C, const QString& V, const QString& F,
                                             TFieldType pTipo);
    /// The ordering clause of a saved query's ORDER values; items that are not a column and a
    /// direction are left out.
    static QString OrdenConsultaGuardada(const QStringList& pValores);
    /// The calculator program of this desktop, found on PATH; empty when none is installed.
    static QString ProgramaCalculadora();
    /// The programs looked for, in order.
    static const QStringList& CalculadorasConocidas();
    /// Where the help error page is written.
    static QString ArchivoErrorAyuda();

    /// Takes the next pair of field and value off a criteria text that starts with "AND".
    static void HallarVariyValor(QString& pCadena, bool& pBoCade, QString& pStVari, QString& pStValo);
    /// The alias of the main table in a command text, empty when it has none.
    static QString AliasTablaPrincipal(const QString& pStSql, const QString& pStTabla);

    int ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn, QVariant& pDataOut,
                           QString& pStError);

    /// Size limits requested by the host: maximum height `Alto` - 18 (the host's caption strip).
    void CambiarAltura(int Alto);
    /// Maximum height `Alto` - 18 and maximum width `Ancho` - 2 (the host's borders).
    void CambiarTamano(int Alto, int Ancho);
    /// Report previews inside the suite's frame: each report among the components (or owned by
    /// one of them) previews through NvRptPreview; without arguments, the reports of every form
    /// and data module of the application.
    static void NvAsignarRptPreview(const QList<TComponent*>& Componentes);
    static void NvAsignarRptPreview();
    static void NvRptPreview(TComponent* Sender);

    /// The form's size limits; 0 means the size is not limited that way.
    int MaxHeight() const { return FMaxHeight; }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxHeight(int value);
    void SetMaxWidth(int value);

    bool TrazaActiva() const { return gBoTraza; }
    QVariant CasCont() const { return QVariant(); }
    void SetCasCont(const QVariant&) {}

    /// Visible navigator buttons after the permissions were applied.
    TButtonSet BtnNavigator = 0;
    bool Bandera = false;
    bool gBoCopyPaste = false;
    bool gBoActivarSound = false;
    QString gStMaquina;
    QString gStSvrVersion;
    QString gStSvrDate;
    qint16 gSmCantHilos = 1;
    QString gStSqlExcel;
    QVariantList gVaRegistroCopiado;
    /// Datasets whose BeforePost BeforePostMaestro chains to, with the saved handler.
    QList<QPair<TDataSet*, TDataSet::TDataSetNotifyEvent>> ListaBeforePost;
    /// Updatable columns of the master dataset for the group update.
    TListaCampos Lista;
    /// A table whose rows belong to a master row by the key columns they share with it.
    struct TTablaDetalle {
        QString Tabla;
        QStringList Claves;
    };
    /// Tables a descendant declares as details of the master table: the group delete with one
    /// statement also removes their rows that no master row owns any more.
    QList<TTablaDetalle> ListaDetalles;
    /// The fixed text of the hint line when no hint applies.
    static const QString kTextoAyuda;

protected:
    void DoShow() override;

private:
    void ApplyConstraints();
    void PrepararComponentes();
    void PasoSesion();
    void InstalarEventos();
    void AplicarPermisos();
    void AplicarPermisosDetalle(TWinControl* pControl, const TPermisos& p);
    void ConfigurarComponentes();
    void ConsultaInicial();
    void CargarDigiflags();
    /// "ProgramLogin" with the session values; returns the server's result code.
    int IniciarSesionPrograma();
    /// A lost server: one question whether to reconnect, however many steps fail meanwhile.
    void ConexionPerdida(const Exception& E);
    bool FPreguntandoReconexion = false;
    /// The user's input count when the loss was last asked about; unset while connected.
    std::optional<quint64> FPerdidaAvisada;
    void CaptionConexion(const QVariantList& pRespuesta);
    void ArrancarSinEmpresas();
    void CustomColor(int pChItem);
    void GuardarColores();
    void ImagenesBarra();
    void PrepararImagenes();
    void ConstruirHerramientas();
    void ConstruirPopupGrilla();
    /// One stored-items sub-menu: its three commands, then a separator and the stored items.
    void ConstruirMenuAlmacenado(TMenuItem* pMenu, const QString& pStSql, const QString& pStParametro,
                                 const QString& pStCodigo, const QString& pStNombre, TSpeedButton* pInsertar,
                                 const TNotifyEvent& pEliminar = {}, const TNotifyEvent& pEditar = {},
                                 const TNotifyEvent& pAbrir = {});
    /// The values of the statement's parameters, in the order the server numbers them: the
    /// given ones by name, then the master dataset's parameters of the same name.
    QVariantList ValoresSentencia(const QString& pStSql, const QList<TParamValue>& pValores) const;
    /// The sibling library `pStArchivo`, loaded once into `pHandle`; raises `pStMensaje`.
    void* CargarLibreria(void*& pHandle, const QString& pStArchivo, const QString& pStMensaje);
    /// One of the three stored-items menus with its handlers; `pBoLeer` lists the stored items.
    void MenuAlmacenado(TMenuItem* pMenu, bool pBoLeer);
    /// The handlers of the export, report, chart, Word and group commands, and their dialog.
    void InstalarSalidas();
    void* CargarLibreriaGraficas(void*& pHandle);
    /// The remote server of the master dataset (the form's connection when it has none).
    TCustomRemoteServer* ServidorMaestro() const;
    /// The merge builder with the session, the form and the master dataset, its stored merges
    /// open and the master's fields offered.
    void PrepararCombinacion(TFrmCrearWord& pForma);
    /// The report builder on the session, the form and the master dataset.
    void PrepararReporte(TFrmUDRepor& pForma);
    void* gHZelManRepo = nullptr;
    void* gHZelrGrafica = nullptr;
    void CalculadoraClick(TComponent* Sender);

    int FMaxHeight = 0;
    int FMaxWidth = 0;
    bool gBoTraza = false;
    bool FArrancado = false;
    bool FGanchosAplicacion = false;
    QVariantList FRespuestaLogin;
    TDataSet::TDataSetNotifyEvent FAfterOpen, FBeforeDelete, FBeforeEdit, FBeforeInsert;
    void* gHZelError = nullptr;
    void* gHZelCorreo = nullptr;
};

/// Set only by the library's form-creation export.
extern TfrmFormaMaestro* frmFormaMaestro;
