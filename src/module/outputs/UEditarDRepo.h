#pragma once
// TFrmEditarDRepo: gives stored user-defined reports other names and redesigns their definitions.
// Changes stay in the reports dataset until "&Aceptar" confirms them and sends them all to the
// server. "&Diseño" is offered only when the reports' own provider serves them, and only for a
// report that has a definition.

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
class TZsListCodigo;

class TFrmEditarDRepo : public TForm {
    Q_OBJECT

public:
    explicit TFrmEditarDRepo(TComponent* AOwner = nullptr);

    TLabel* LblSeleccione = nullptr;
    /// The stored reports: name as text, number as code.
    TZsListCodigo* ZLCRepo = nullptr;
    TLabel* LblNuevoNombre = nullptr;
    TEdit* EdtNomRepo = nullptr;
    TBitBtn* BtnDiseno = nullptr;
    TBitBtn* BtnAceptar = nullptr;
    TBitBtn* BtnCancelar = nullptr;
    SClientDataSet* QrDRepo = nullptr;
    SClientDataSet* CdsGnEmpre = nullptr;
    TfrxDBDataset* frxDBDtsGnEmpre = nullptr;
    TfrxDBDataset* frxDBDtsDatos = nullptr;
    /// The definition being redesigned.
    TfrxReport* frxRptDiseno = nullptr;
    /// The server of the report datasets that run their own SQL.
    TNvFrxDBComponents* NvFrxDBComponents1 = nullptr;

    QString gStNombProg;
    QString gStCodiUsua;
    QString gStTituloForma;
    short gSmCodiEmpr = 0;
    /// The provider tried first for the reports; the generic one serves when it fails.
    QString gStProveedor = QStringLiteral("DtsPDRepo");
    /// The reports were opened through gStProveedor.
    bool gBoProveedorDRepo = false;

    /// Shows the form on the stored reports of `pStNombProg`; true when changes were sent.
    bool EditarReporteDinamico(TCustomRemoteServer* pDCServidor, TDataSet* pCds, short pSmCodiEmpr,
                               const QString& pStNombProg, const QString& pStCodiUsua,
                               const QString& pNombreForma, const QString& pStTituloForma);
    /// Opens QrDRepo through gStProveedor, else through the generic provider.
    void AbrirReportes();
    /// Fills the list from QrDRepo and shows the first report's name.
    void CargarReportes();
    /// Posts the name in the edit to the chosen report, locally; raises for a blank name.
    void PostearNombre();

    /// Loads the chosen report's definition into the designer and, when the user accepts the
    /// design, posts it back into REP_PLAN locally.
    void DisenarReporte();

    void ZLCRepoClick(TComponent* Sender);
    void BtnAceptarClick(TComponent* Sender);
    void BtnCancelarClick(TComponent* Sender);

private:
    void MostrarReporte(int pIndice);
    /// Stamps the current row as modified by the user at the server's time.
    void MarcarModificado();
    /// The number of the report the edit belongs to, -1 for none.
    int FNumero = -1;
};
