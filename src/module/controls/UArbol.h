#pragma once
// TFrmGnArbol: the modal tree of an organisation tree's levels. The user picks the tree (or it is
// fixed by the caller), opens the nodes (their children are read as each is first opened) or
// loads the whole tree to search it by node key or name, and accepts one node (Enter or
// "Aceptar"): its key, level code, name, the names of its path and the keys of its ancestors by
// level. "Cancelar" or Escape closes it without a choice.

#include "platform/ui/TForm.h"

#include <QHash>
#include <array>

class SClientDataSet;
class TCustomRemoteServer;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TDataSource;
class TDBLookupComboBox;
class TEdit;
class TGroupBox;
class TImage;
class TImageList;
class TLabel;
class TSpeedButton;
class TVirtualStringTree;
struct TVirtualNode;

/// Node keys by level: element 0 the chosen node, element n the ancestor at level n.
using TArInNiveles = std::array<int, 8>;

/// The data of one tree node.
struct TDatoNivel {
    int RMT_ANIV = 0;
    int RMT_ANTE = 0;
    int COD_NIVE = 0;
    short NUM_NIVE = 0;
    QString NOM_NIVE;
};

class TFrmGnArbol : public TForm {
    Q_OBJECT

public:
    /// Tree-choosing mode: the user picks one of the capture trees of kind `pIdeArbo`; a company
    /// code of 0 means trees of every company.
    TFrmGnArbol(TComponent* aOwner, const QString& pIdeArbo, int pCodEmpr, TCustomRemoteServer* pServidor);
    /// Fixed-tree mode: only the tree `pCodArbo` of the company.
    TFrmGnArbol(TComponent* aOwner, int pCodArbo, const QString& pIdeArbo, int pCodEmpr,
                TCustomRemoteServer* pServidor);

    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    TDBLookupComboBox* DBCmbNomArbo = nullptr;
    TCheckBox* ChkBuscar = nullptr;
    TGroupBox* GrbBuscar = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* CmbCampo = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* EdtFiltro = nullptr;
    TSpeedButton* SpdBtnBuscar = nullptr;
    TVirtualStringTree* vstGnArbol = nullptr;
    TBitBtn* BitBtnAceptar = nullptr;
    TBitBtn* BitBtnCancelar = nullptr;
    TImageList* ImgLstArbol = nullptr;
    SClientDataSet* QryGnArbol = nullptr;
    TDataSource* DtsGnArbol = nullptr;
    SClientDataSet* QryNodos = nullptr;
    SClientDataSet* QryGnAnive = nullptr;

    short gSmCodEmpr = 0;
    QString gStIdeArbo;
    QString gStNomNivel;
    QString gStNomNivParent;
    int gInCodNive = 0;
    int gInRmtNive = 0;
    int gInCodArbo = 0;
    TArInNiveles gArInNiveles{};
    TArInNiveles gArInCodNiveles{};
    bool gBoArbolCargado = false;
    TVirtualNode* gvnNode = nullptr;

    void FormShow(TComponent* Sender);
    void DBCmbNomArboClick(TComponent* Sender);
    void ChkBuscarClick(TComponent* Sender);
    void EdtFiltroChange(TComponent* Sender);
    void EdtFiltroKeyPress(TComponent* Sender, QChar& Key);
    void SpdBtnBuscarClick(TComponent* Sender);
    void BitBtnAceptarClick(TComponent* Sender);

    /// Adds the children of the node with key `key` under `parent` (null: the roots); those that
    /// may have children of their own read them when opened.
    void CargarHijos(TVirtualNode* parent, int key);
    /// Loads every node of the tree, level by level.
    void CargarArbol();
    /// The next node after the current one whose key (field 0) or name (field 1) matches.
    void BuscarSiguiente(int campo, const QVariant& valor);

private:
    void Iniciar(const QString& pIdeArbo, int pCodEmpr, TCustomRemoteServer* pServidor);
    TVirtualNode* AddNode(TVirtualNode* parent, int rmtAniv, int rmtAnte, int codNive, short numNive,
                          const QString& nomNive);
    /// The node with that key, from the index of the nodes loaded so far.
    TVirtualNode* BuscarNodo(int key) const;
    QString RutaNombres(TVirtualNode* node);
    void CargarRuta(TVirtualNode* node);
    void SetTreeParams(SClientDataSet* query);

    /// Key of every node in the tree, so that the full load finds a parent without a walk.
    QHash<int, TVirtualNode*> FNodos;
};
