#pragma once
// TFrmUDRepor: the builder of user-defined list reports. The user picks up to 13 columns of the
// dataset on screen; the form lays them out on a letter page under the company header, previews
// the result and stores the whole report definition under a name in GN_DREPO. The master form
// uses the same object, unshown, to run a stored report.
//
// "&Diseño" opens the report designer on the generated layout and prepares it again afterwards.

#include "module/controls/ZsSelCampos.h"
#include "platform/ui/TForm.h"

class SClientDataSet;
class TBitBtn;
class TCustomRemoteServer;
class TDataSet;
class TEdit;
class TLabel;
class TNvFrxDBComponents;
class TfrxDBDataset;
class TfrxReport;

/// Millimetres to report units as the automatic layout computes them.
constexpr double kMmAUnidades = 3.77953;
/// Height of the memos the automatic layout puts in the header and data bands.
constexpr double kAltoMemo = 15.12;
/// The most columns the automatic layout takes.
constexpr int kMaximoCampos = 13;
/// Above this many columns the page turns to landscape.
constexpr int kMaximoVertical = 9;

class TFrmUDRepor : public TForm, public TPartesSelectorCampos {
    Q_OBJECT

public:
    explicit TFrmUDRepor(TComponent* AOwner = nullptr);

    /// The column chooser; its parts are this form's TPartesSelectorCampos.
    TZsSelectorCampos* PnlCampos = nullptr;
    TLabel* LblNomRepo = nullptr;
    TEdit* EdtNomRepo = nullptr;
    TBitBtn* BtnGenerar = nullptr;
    TBitBtn* BtnPreview = nullptr;
    TBitBtn* BtnDiseno = nullptr;
    TBitBtn* BtnGuardar = nullptr;
    TBitBtn* BtnSalir = nullptr;
    SClientDataSet* QrTemporal = nullptr;
    SClientDataSet* QrDRepo = nullptr;
    SClientDataSet* CdsGnEmpre = nullptr;
    TfrxDBDataset* frxDBDtsGnEmpre = nullptr;
    TfrxDBDataset* frxDBDtsDatos = nullptr;
    TfrxReport* frxRptInicial = nullptr;
    TfrxReport* frxRptDesign = nullptr;
    TNvFrxDBComponents* NvFrxDBComponents1 = nullptr;

    QString gStForma;
    QString gStTituloForma;
    QString gStSQL;
    QString gStCodiUsua;
    short gSmCodiEmpr = 0;
    QString gStNombProg;
    bool gBoCreoReporte = false;
    bool gBoUsuaAudi = false;
    bool gBoGeneroReporte = false;

    /// Points the datasets at the server, `pQr` becomes "QryDatos", the company row is read
    /// (the default company when `pSmCodiEmpr` is 0).
    void IniciarReporteDinamico(TCustomRemoteServer* pDCServidor, short pSmCodiEmpr,
                                const QString& pStNombProg, const QString& pStCodiUsua,
                                const QString& pNombreForma, const QString& pStTituloForma, bool pBoUsuaAudi,
                                TDataSet* pQr);
    /// Offers the visible fields of `pDataset`; the selected list starts empty.
    void CargarCampos(TDataSet* pDataset);
    void SeleccionarCampo(int pSmItem);
    void DisponerCampo(int pSmItem);
    /// Lays the selected columns out in frxRptDesign and prepares it.
    void FormaQuickDesigner();
    /// Asks, then stores frxRptDesign as a new report of the program.
    void GuardarReporte();
    /// The next report number of the program: the highest stored plus one, 1 when none.
    int MaximoForma(const QString& pStForma);
    /// Shows the stored report of that number with the current rows; nothing when there is none.
    void AbrirReporteDinamico(int pInRmt);
    /// Reopens QrDRepo on the stored reports of gStNombProg.
    void AbrirReportes();

    void FormShow(TComponent* Sender);
    void BtnGenerarClick(TComponent* Sender);
    void BtnPreviewClick(TComponent* Sender);
    void BtnDisenoClick(TComponent* Sender);
    void BtnGuardarClick(TComponent* Sender);

private:
    void CrearPlantilla();
    void PrepararReporte(TfrxReport& pReporte);
    void HabilitarResultado(bool pBoHabilitar);
};

/// The stored reports' statement, shared by the edit and delete forms.
extern const QString kSelectDRepo;
/// "Function ValorEscrito(...)" offered to the expressions of `pReporte`.
void AgregarFuncionesTesmar(TfrxReport& pReporte);
/// The session values a user-defined report asks for by name ("gStCodUsua", "gStNomProg",
/// "gStTitulo", "gStDefinicion", "gSmCodEmpr"); other names are left as they are.
void ValorVariableDinamica(const QString& VarName, QVariant& Value, const QString& pStCodiUsua,
                           const QString& pStNombProg, const QString& pStTituloForma, short pSmCodiEmpr);
/// Reads the company row: the given company through its provider, else the default company.
void AbrirEmpresa(SClientDataSet* pCdsGnEmpre, short pSmCodiEmpr);
