#pragma once
// TFrmCrearWord: the builder of a mail-merge combination. The user picks columns of the dataset
// on screen; the form writes them, one tab-separated line per record, into a data file, creates
// an empty Word template beside it when there is none, opens it in the word processor, and stores
// the pair of files under a name in GN_CWORD. The master form uses the same object, unshown, to
// regenerate the data file of a stored combination and open its template again.

#include "module/controls/ZsSelCampos.h"
#include "platform/ui/TForm.h"

class SClientDataSet;
class TBitBtn;
class TCustomRemoteServer;
class TDataSet;
class TEdit;
class TFrmInfoP50;
class TfrxDOCXExport;
class TfrxReport;
class TLabel;
class TSpeedButton;
class TStrings;

class TFrmCrearWord : public TForm, public TPartesSelectorCampos {
    Q_OBJECT

public:
    /// `pServidor` serves CdsCWord and CdsTemporal.
    explicit TFrmCrearWord(TComponent* AOwner = nullptr, TCustomRemoteServer* pServidor = nullptr);

    /// The column chooser; its parts are this form's TPartesSelectorCampos.
    TZsSelectorCampos* PnlCampos = nullptr;
    TLabel* LblNomRepo = nullptr;
    TEdit* EdtNomRepo = nullptr;
    TLabel* LblDatos = nullptr;
    TLabel* LblDireDatos = nullptr;
    TSpeedButton* SpdBttnDireDatos = nullptr;
    TEdit* EdtFileDatos = nullptr;
    TLabel* LblPlantilla = nullptr;
    TLabel* LblDirePlantilla = nullptr;
    TSpeedButton* SpdBttnDirePlantilla = nullptr;
    TEdit* EdtFilePlantilla = nullptr;
    TBitBtn* BtnGenerar = nullptr;
    TBitBtn* BtnPlantilla = nullptr;
    TBitBtn* BtnGuardar = nullptr;
    TBitBtn* BtnCerrar = nullptr;
    SClientDataSet* CdsCWord = nullptr;
    SClientDataSet* CdsTemporal = nullptr;
    TfrxReport* frxReport1 = nullptr;
    TfrxDOCXExport* frxDOCXExport1 = nullptr;
    /// The progress dialog while a data file is written, else null.
    TFrmInfoP50* FrmInfoP50 = nullptr;

    QString gStDirectorio;
    QString gStForma;
    TDataSet* gQrPrinc = nullptr;
    QString gStCodiUsua;
    short gSmCodiEmpr = 0;
    QString gStNombProg;
    bool gBoCreoReporte = false;
    bool gBoUsuaAudi = false;
    bool gBoGeneroReporte = false;

    /// Opens CdsCWord on the stored combinations of gStNombProg.
    void AbrirCombinaciones();
    /// Offers the fields of gQrPrinc; the selected list starts empty.
    void CargarCampos();
    void SeleccionarCampo(int pSmItem);
    void DisponerCampo(int pSmItem);
    /// Stores the combination on screen as a new row of GN_CWORD.
    void GuardarReporte();
    /// The highest combination number stored for the program (0 when none).
    int MaximoForma(const QString& pStForma);
    /// Writes the data file: the titles, then one line per record of the fields named by the codes;
    /// false when the user keeps an existing file.
    bool GenerarArchivoPlano(const QString& pStArchivo, const TStrings* pStlCodigos,
                             const TStrings* pStlTitulos);
    /// The codes and titles of a stored list of field names.
    void GenerarListas(TStrings* pStlCodigos, TStrings* pStlTitulos, const QString& pStListaCampos);
    /// The chosen codes joined by ",".
    QString ListaCamposGenerados() const;
    /// Creates the template when it is missing and opens it in the word processor.
    void AbrirAplicacionWord(const QString& pStArchivoPlantilla);

    /// What a stored combination in the master form's menu does: checks both files, rewrites the
    /// data file with the current records and opens the template.
    void AbrirCombinacion(int pInNumero);

    /// The folder proposed for new files: "<profile>/Desktop/Tesmar Combinacion Word/", created
    /// when missing; "" when it cannot be created.
    static QString DirectorioPorDefecto();

    void FormShow(TComponent* Sender);
    void BtnGenerarClick(TComponent* Sender);
    void BtnPlantillaClick(TComponent* Sender);
    void BtnGuardarClick(TComponent* Sender);
    void SpdBttnDireDatosClick(TComponent* Sender);
    void SpdBttnDirePlantillaClick(TComponent* Sender);

private:
    QString ArchivoDatos() const;
    QString ArchivoPlantilla() const;
    int NumeroPropuesto() const;
    void ElegirDirectorio(TLabel* pLabel);
};
