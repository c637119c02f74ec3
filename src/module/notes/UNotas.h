#pragma once
// The notes form: lists, edits, numbers, checks and deletes the notes of a form or of one record,
// keeps their attached files and linked employees, prints them through the suite's library and
// mails an alert when a note asks for it.

#include "module/data/USClientDataSet.h"
#include "platform/ui/TForm.h"

class SDCOMConnection;
class TDBCheckBox;
class TDataSource;
class TDBCmbCodigoBox;
class TDBEdit;
class TDBGrid;
class TDBLookupComboBox;
class TDBMemo;
class TDBNavigator;
class TDBRadioGroup;
class TField;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TPageControl;
class TSpeedButton;
class TStatusBar;
class TTabSheet;
class TButton;
class TZsFecha;
class TCustomRemoteServer;

/// The dataset of the notes: once a post has reached the server it tells the form, so that the
/// alert e-mail goes out only for a note the server holds. A new note the server refuses because
/// another user took its number meanwhile is numbered again and sent once more.
class TNotasDataSet : public SClientDataSet {
    Q_OBJECT
public:
    explicit TNotasDataSet(TComponent* AOwner = nullptr);
    void Post() override;
    /// Runs after a post the server accepted.
    std::function<void(TDataSet*)> OnPostAplicado;
    /// The next free number of a note of the form key; set by the form.
    std::function<int(const QString& forNota)> OnSiguienteNumero;

private:
    void ReconcileNota(TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                       TReconcileAction& Action);
    bool FRenumerada = false;
};

class TFrmNotas : public TForm {
    Q_OBJECT
public:
    explicit TFrmNotas(TComponent* AOwner = nullptr);

    void PGenerarNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pTituloForma, const QString& pNombreCampo,
                       const QString& pTituloCampo, const QString& pTemaCampo);
    void PGenerarNotaUnica(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                           const QString& pNombreForma, const QString& pTituloForma,
                           const QString& pNombreCampo, const QString& pTituloCampo,
                           const QString& pTemaCampo, int pRmtNota);
    bool PExistenNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                       const QString& pNombreForma, const QString& pNombreCampo, const QString& pTemaCampo,
                       const QString& pAliasName);
    /// The count of PExistenNotas through any dataset on the provider "DtsPExiste": what the notes
    /// button asks without building a form.
    static bool ContarNotas(SClientDataSet& pQryExiste, const QString& pCodigoUsuario,
                            const QString& pNombreForma, const QString& pNombreCampo,
                            const QString& pTemaCampo);
    /// Grows whenever a notes form of the process saved or deleted a note, so that answers kept
    /// by the notes buttons are asked again.
    static quint64 CambiosNotas();
    QString PVerNota(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodUsua,
                     const QString& pStForNota, int pInRmtNota);

    // Datasets
    TNotasDataSet* QryGnNotas;
    SClientDataSet* QryExiste;
    SClientDataSet* QryGnNfile;
    SClientDataSet* QryGnConot;
    SClientDataSet* QryUsuarios;
    SClientDataSet* QryValidar;
    SClientDataSet* QryBiEmple;
    SClientDataSet* QryTemporal;
    TField* QryGnConotDtfNmbEmpleado = nullptr;
    TDataSource* DtsGnNotas;
    TDataSource* DtsGnNfile;
    TDataSource* DtsGnConot;
    TDataSource* DtsUsuarios;

    // Controls
    TDBNavigator* DBNvgNotas;
    TSpeedButton* SpdBttnGrilla;
    TSpeedButton* SpeedButton1;
    TLabel* LblTema;
    TDBEdit* DBEdtTema;
    TDBGrid* DBGrid1;
    TPageControl* PgeCtrlNotas;
    TTabSheet* TbShtNotas;
    TTabSheet* TbShtTexto;
    TTabSheet* TbShtArchivos;
    TDBRadioGroup* DBRdGrpTipo;
    TLabel* LblUsuarioAlterno;
    TDBLookupComboBox* DBLkpCmbBxUsuario;
    TGroupBox* GrpBxNotas;
    TDBEdit* DBEdtNota[5];
    TGroupBox* GrpBxAlertas;
    TDBCheckBox* ChkBxAlertas;
    TDBCheckBox* ChkBxCorreo;
    TDBCheckBox* ChkBxCumplida;
    TDBCheckBox* ChkBxMostrar;
    TLabel* LblFecha;
    TDBEdit* DBEdtFecha;
    TZsFecha* ZsFecha1;
    TLabel* LblPrioridad;
    TDBCmbCodigoBox* DBCmbPrioridad;
    TDBMemo* DBMemoTexto;
    TDBGrid* DBGrdArchivos;
    TDBNavigator* DBNvgArchivos;
    TButton* BttnAbrir;
    TOpenDialog* OpenDialog1;
    TStatusBar* StatusBar1;

    // Handlers, named as the resource binds them.
    void FormShow(TComponent* Sender);
    void FormClose(TComponent* Sender);
    void SpdBttnGrillaClick(TComponent* Sender);
    void SpeedButton1Click(TComponent* Sender);
    void ChkBxAlertasClick(TComponent* Sender);
    void QryGnNotasNewRecord(TDataSet* DataSet);
    void QryGnNotasAfterEdit(TDataSet* DataSet);
    void QryGnNotasBeforePost(TDataSet* DataSet);
    void QryGnNotasAfterPost(TDataSet* DataSet);
    void QryGnNotasBeforeDelete(TDataSet* DataSet);
    void QryGnNotasAfterDelete(TDataSet* DataSet);
    void QryGnNotasAfterScroll(TDataSet* DataSet);
    void QryGnNotasALE_NOTAChange(TField* Sender);
    /// A new note has no number yet: its attachments and employees start empty.
    void QryGnNotasAfterInsert(TDataSet* DataSet);
    /// Attachments are filed under the note's number, so a note being inserted takes none yet.
    void QryGnNfileBeforeInsert(TDataSet* DataSet);
    void QryGnNfileNewRecord(TDataSet* DataSet);
    void QryGnNfileBeforeEdit(TDataSet* DataSet);
    void QryGnNfileAfterPostOrDelete(TDataSet* DataSet);
    void DBGrdArchivosEditButtonClick(TComponent* Sender);
    void BttnAbrirClick(TComponent* Sender);
    void QryGnConotBeforeInsertOrEdit(TDataSet* DataSet);
    void QryGnConotNewRecord(TDataSet* DataSet);
    void QryGnConotAfterPost(TDataSet* DataSet);
    void QryGnConotCOD_EMPLChange(TField* Sender);
    void QryGnConotCalcFields(TDataSet* DataSet);

    /// The alert e-mail of the current note (sent after it was saved).
    void EnviarCorreo();
    /// The next number of a note of `forNota`: the highest stored one + 1, or 1.
    int SiguienteNumero(const QString& forNota);

    bool Modificado() const { return gBoModificado; }
    int RmtNota() const { return FRMT_NOTA; }

private:
    void AsignarServidor(SDCOMConnection* pDCServidor);
    void LlenarBarraEstado();
    void ReabrirNotas(const QStringList& lines);
    void ReabrirDetalles();
    void AjustarAlertas(bool activas);
    QVariant HoraServidor();
    /// The employee lookup statement for one identification; the rows stay in QryValidar.
    void BuscarEmpleado(const QVariant& codEmpl);

    QString FUsuario;
    QString FNombreForma;
    QString FNombreCampo;
    QString FTemaCampo;
    QString FAliasName;
    QString FTituloForma;
    int FRMT_NOTA = 0;
    bool gBoModificado = false;
    bool FAjustandoAlertas = false;
    static quint64 FCambiosNotas;
};
