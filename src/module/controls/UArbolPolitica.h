#pragma once
// TFrmPolitica: the modal tree of the political division. It starts with the countries, loads
// departments, municipalities and localities as nodes are first opened or searched (never twice),
// and answers the codes of the chosen municipality or locality.

#include "platform/ui/TForm.h"

class SClientDataSet;
class TBitBtn;
class TClientDataSet;
class TCustomRemoteServer;
class TEdit;
class TGroupBox;
class TImageList;
class TLabel;
class TVirtualStringTree;
struct TVirtualNode;

/// The data of one node: level letter "P", "D", "M" or "L", the codes (0 below the node's level)
/// and the name.
struct TDatoDivision {
    QString Tipo;
    short COD_PAIS = 0;
    short COD_DPTO = 0;
    short COD_MPIO = 0;
    short COD_LOCA = 0;
    QString Nombre;
};

class TFrmPolitica : public TForm {
    Q_OBJECT

public:
    explicit TFrmPolitica(TComponent* AOwner = nullptr);

    TLabel* Label1 = nullptr;
    TVirtualStringTree* vtsDivPol = nullptr;
    TImageList* ImageList1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* EdtBuscar = nullptr;
    TBitBtn* BitBtnBuscar = nullptr;
    TBitBtn* BitBtnSiguiente = nullptr;
    TBitBtn* BitBtnAceptar = nullptr;
    TBitBtn* BitBtnCancel = nullptr;
    SClientDataSet* CdsGnPaise = nullptr;
    SClientDataSet* QryDptos = nullptr;
    SClientDataSet* QryMpios = nullptr;
    SClientDataSet* QryLocal = nullptr;
    SClientDataSet* QryBuscar = nullptr;
    TClientDataSet* CdsDiviPol = nullptr;

    short gSmTmpPais = 0;
    short gSmTmpDpto = 0;
    short gSmTmpMpio = 0;
    bool gBoLocalidad = false;

    /// Shows the tree positioned on the codes given and answers the chosen codes: those of the
    /// accepted municipality or locality, the ones given for any other node, zeros on Cancel.
    void CapturaDivision2(TCustomRemoteServer* pServidor, short& pSmPais, short& pSmLoca, short& pSmMpio,
                          short& pSmDpto);

    void FormCreate(TComponent* Sender);
    void vtsDivPolDblClick(TComponent* Sender);
    void BitBtnAceptarClick(TComponent* Sender);
    void BitBtnBuscarClick(TComponent* Sender);
    void BitBtnSiguienteClick(TComponent* Sender);
    void EdtBuscarKeyPress(TComponent* Sender, QChar& Key);
    void CdsDiviPolNewRecord(class TDataSet* DataSet);

    void CargarPaises();
    void PosicionarNodo(short pais, short dpto, short mpio, short loca);
    /// Reads the children of the node's own level and opens it; a node found to have none loses
    /// its expand button.
    void ExpandirNodo(TVirtualNode* node);
    /// Adds the children of the node's level not shown yet (also when the user first opens it).
    void CargarHijos(TVirtualNode* node);
    /// The first child of `padre` (null: the countries) of that level ("P", "D", "M", "L") whose
    /// own-level code is `codigo`.
    TVirtualNode* BuscarNodoTipo(short codigo, const QString& tipo, TVirtualNode* padre);
    void BuscarTexto(const QString& texto);
    /// The first loaded node after `desde` (null: from the first) whose name holds the text.
    TVirtualNode* BuscarNombre(TVirtualNode* desde, const QString& texto);
    void LiberarListas();

private:
    TDatoDivision* Dato(TVirtualNode* node);
    TVirtualNode* AddNode(TVirtualNode* parent, const QString& tipo, short pais, short dpto, short mpio,
                          short loca, const QString& nombre);
    /// Appends the rows of `query` not yet recorded for the filter as children of `node`.
    int AgregarHijos(TVirtualNode* node, SClientDataSet* query, const QString& filtro, const QString& campo,
                     const QString& tipo);
    /// Finds the node under `padre`, focuses it and loads its children; null when it is not there.
    TVirtualNode* AbrirNodo(short codigo, const QString& tipo, TVirtualNode* padre);
    void Mostrar(TVirtualNode* node);
};
