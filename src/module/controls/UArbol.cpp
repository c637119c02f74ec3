#include "module/controls/UArbol.h"

#include "module/data/USClientDataSet.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/dbctrls/TDBLookupComboBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TVirtualStringTree.h"

#include <QPainter>

namespace {

// Selects the nodes directly under one parent key. Rows pass only with PER_MOVI 'S' and EST_ACTI
// null, blank or 'N', so a parent can be left out while its children are listed. SqlAnive replaces
// lines by position: adding or removing one before index 12 changes which line it replaces.
const QStringList& SqlNodos() {
    static const QStringList lines{
        QStringLiteral("SELECT A.RMT_ANTE, A.RMT_ANIV, A.COD_NIVE, A.NUM_NIVE, A.IDE_NIVE,"),
        QStringLiteral("N.NOM_NIVE"),
        QStringLiteral("FROM GN_ANIVE A, GN_NIVEL N"),
        QStringLiteral("WHERE (A.COD_EMPR = N.COD_EMPR)"),
        QStringLiteral("  AND (A.COD_ARBO = N.COD_ARBO)"),
        QStringLiteral("  AND (A.IDE_ARBO = N.IDE_ARBO)"),
        QStringLiteral("  AND (A.NUM_NIVE = N.NUM_NIVE)"),
        QStringLiteral("  AND (A.COD_NIVE = N.COD_NIVE)"),
        QStringLiteral("  AND (A.IDE_NIVE = N.IDE_NIVE)"),
        QStringLiteral("  AND (A.COD_EMPR = :P_COD_EMPR)"),
        QStringLiteral("  AND (A.COD_ARBO = :P_COD_ARBO)"),
        QStringLiteral("  AND (A.IDE_ARBO = :P_IDE_ARBO)"),
        QStringLiteral("  AND (A.RMT_ANTE = :P_RMT_ANTE)"),
        QStringLiteral("  AND ((A.EST_ACTI IS NULL) OR (A.EST_ACTI = 'N') OR (RTRIM(A.EST_ACTI) = ''))"),
        QStringLiteral("  AND (A.PER_MOVI = 'S')"),
        QStringLiteral("ORDER BY A.RMT_ANTE, A.RMT_ANIV")};
    return lines;
}

QStringList SqlAnive() {
    // Changing the copy leaves the shared static list untouched. Element 12 is the RMT_ANTE
    // condition; replacing it with one on the level number makes the query return a whole level
    // instead of one node's children.
    QStringList lines = SqlNodos();
    lines[12] = QStringLiteral("  AND (A.NUM_NIVE = :P_NUM_NIVE)");
    lines.last() = QStringLiteral("ORDER BY A.RMT_ANTE, A.NUM_NIVE, A.RMT_ANIV");
    return lines;
}

/// The banner across the top of the window.
TBitmap Banner(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient shade(0, 0, width, 0);
    shade.setColorAt(0, QColor(31, 86, 140));
    shade.setColorAt(1, QColor(96, 160, 214));
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::white);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(14, 0, width - 20, height), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Selección de Niveles"));
    return TBitmap(image);
}

// Owner and parent are separate: the callers here pass the form as owner throughout, while the
// search controls have GrbBuscar as parent and the others the form itself.
template <class T> T* Make(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new T(owner);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(parent);
    return control;
}

SClientDataSet* MakeQuery(TComponent* owner, const char* name) {
    auto* query = new SClientDataSet(owner);
    query->SetName(QString::fromLatin1(name));
    return query;
}

} // namespace

TFrmGnArbol::TFrmGnArbol(TComponent* aOwner, const QString& pIdeArbo, int pCodEmpr,
                         TCustomRemoteServer* pServidor)
    : TForm(aOwner) {
    Iniciar(pIdeArbo, pCodEmpr, pServidor);
    QryGnArbol->SQL().Add(
        QStringLiteral(" SELECT * FROM GN_ARBOL            WHERE (IDE_ARBO = :P_IDE_ARBO)     "
                       "AND (CAP_FIJA = ") +
        QStringLiteral("'S'") + QStringLiteral(")"));
    // The company condition, and with it the parameter P_COD_EMPR, exists only for a nonzero code,
    // which is why FormShow uses FindParam for it. Without a company the combo identifies trees by
    // name instead of code.
    if (pCodEmpr != 0) QryGnArbol->SQL().Add(QStringLiteral(" AND (COD_EMPR = :P_COD_EMPR)"));
    DBCmbNomArbo->SetKeyField(pCodEmpr != 0 ? QStringLiteral("COD_ARBO") : QStringLiteral("NOM_ARBO"));
    DBCmbNomArbo->SetEnabled(true);
}

TFrmGnArbol::TFrmGnArbol(TComponent* aOwner, int pCodArbo, const QString& pIdeArbo, int pCodEmpr,
                         TCustomRemoteServer* pServidor)
    : TForm(aOwner) {
    Iniciar(pIdeArbo, pCodEmpr, pServidor);
    // This query contains P_COD_ARBO, and FormShow takes that parameter as the sign of fixed-tree
    // mode: it then selects the tree itself and loads the roots.
    QryGnArbol->SQL().Add(
        QStringLiteral(" SELECT * FROM GN_ARBOL            WHERE (COD_EMPR = :P_COD_EMPR)     "
                       "AND (IDE_ARBO = :P_IDE_ARBO)     AND (COD_ARBO = :P_COD_ARBO)     "
                       "AND (CAP_FIJA = ") +
        QStringLiteral("'S'") + QStringLiteral(")"));
    gInCodArbo = pCodArbo;
    DBCmbNomArbo->SetEnabled(false);
    DBCmbNomArbo->SetKeyField(QStringLiteral("COD_ARBO"));
}

void TFrmGnArbol::Iniciar(const QString& pIdeArbo, int pCodEmpr, TCustomRemoteServer* pServidor) {
    // The form's resource.
    SetName(QStringLiteral("FrmGnArbol"));
    SetCaption(QStringLiteral("Selección de Niveles"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetClientWidth(364);
    SetClientHeight(479);

    Image1 = Make<TImage>(this, this, "Image1");
    Image1->SetBounds(0, 0, 364, 44);
    Image1->Picture()->SetBitmap(Banner(364, 44));

    Label1 = Make<TLabel>(this, this, "Label1");
    Label1->SetCaption(QStringLiteral("Árbol"));
    Label1->SetBounds(10, 56, 40, 16);
    QryGnArbol = MakeQuery(this, "QryGnArbol");
    DtsGnArbol = new TDataSource(this);
    DtsGnArbol->SetName(QStringLiteral("DtsGnArbol"));
    DtsGnArbol->SetDataSet(QryGnArbol);
    DBCmbNomArbo = Make<TDBLookupComboBox>(this, this, "DBCmbNomArbo");
    DBCmbNomArbo->SetBounds(56, 52, 298, 23);
    DBCmbNomArbo->SetListField(QStringLiteral("nom_arbo"));
    DBCmbNomArbo->SetListSource(DtsGnArbol);
    DBCmbNomArbo->OnClick = [this](TComponent* s) { DBCmbNomArboClick(s); };

    ChkBuscar = Make<TCheckBox>(this, this, "ChkBuscar");
    ChkBuscar->SetCaption(QStringLiteral("Buscar"));
    ChkBuscar->SetBounds(10, 82, 80, 18);
    ChkBuscar->OnClick = [this](TComponent* s) { ChkBuscarClick(s); };

    GrbBuscar = Make<TGroupBox>(this, this, "GrbBuscar");
    GrbBuscar->SetBounds(10, 102, 344, 58);
    Label2 = Make<TLabel>(this, GrbBuscar, "Label2");
    Label2->SetCaption(QStringLiteral("Campo"));
    Label2->SetBounds(8, 12, 60, 14);
    Label2->SetTransparent(true);
    CmbCampo = Make<TComboBox>(this, GrbBuscar, "CmbCampo");
    CmbCampo->SetStyle(csDropDownList);
    CmbCampo->Items()->Assign(QStringList{QStringLiteral("Nivel"), QStringLiteral("Nombre")});
    CmbCampo->SetBounds(8, 28, 100, 23);
    Label3 = Make<TLabel>(this, GrbBuscar, "Label3");
    Label3->SetCaption(QStringLiteral("Filtro"));
    Label3->SetBounds(116, 12, 60, 14);
    Label3->SetTransparent(true);
    EdtFiltro = Make<TEdit>(this, GrbBuscar, "EdtFiltro");
    EdtFiltro->SetBounds(116, 28, 186, 23);
    EdtFiltro->OnChange = [this](TComponent* s) { EdtFiltroChange(s); };
    EdtFiltro->OnKeyPress = [this](TComponent* s, QChar& key) { EdtFiltroKeyPress(s, key); };
    SpdBtnBuscar = Make<TSpeedButton>(this, GrbBuscar, "SpdBtnBuscar");
    SpdBtnBuscar->SetBounds(308, 26, 28, 27);
    SpdBtnBuscar->SetGlyph(LoadBitmapResource(QStringLiteral("EJECFILTRO")));
    SpdBtnBuscar->SetHint(QStringLiteral("Buscar"));
    SpdBtnBuscar->OnClick = [this](TComponent* s) { SpdBtnBuscarClick(s); };

    ImgLstArbol = new TImageList(this);
    ImgLstArbol->SetName(QStringLiteral("ImgLstArbol"));
    vstGnArbol = Make<TVirtualStringTree>(this, this, "vstGnArbol");
    vstGnArbol->SetBounds(10, 166, 344, 270);
    vstGnArbol->Header()->AddColumn()->SetWidth(450);
    vstGnArbol->SetImages(ImgLstArbol);
    // A node's children are read when it is first opened (button, Right, + or double click).
    vstGnArbol->OnInitChildren = [this](TComponent*, TVirtualNode* node, unsigned&) {
        CargarHijos(node, vstGnArbol->GetNodeData<TDatoNivel>(node)->RMT_ANIV);
    };
    vstGnArbol->OnGetText = [this](TComponent*, TVirtualNode* node, int, TVSTTextType, QString& text) {
        const TDatoNivel* dato = vstGnArbol->GetNodeData<TDatoNivel>(node);
        text = QStringLiteral("[") + IntToStr(dato->COD_NIVE) + QStringLiteral(" - ") +
               IntToStr(dato->RMT_ANIV) + QStringLiteral("] ") + dato->NOM_NIVE;
    };
    vstGnArbol->OnGetImageIndex = [this](TComponent*, TVirtualNode* node, TVTImageKind kind, int, bool&,
                                         int& index) {
        if (kind != ikOverlay) index = vstGnArbol->GetNodeData<TDatoNivel>(node)->NUM_NIVE - 1;
    };

    TButtonRow buttons(this, this, 168, 444, 90, 27);
    BitBtnAceptar = buttons.Ok<TBitBtn>(QStringLiteral("BitBtnAceptar"), QStringLiteral("&Aceptar"), mrNone);
    BitBtnAceptar->OnClick = [this](TComponent* s) { BitBtnAceptarClick(s); };
    BitBtnCancelar = buttons.Cancel<TBitBtn>(QStringLiteral("BitBtnCancelar"));

    QryNodos = MakeQuery(this, "QryNodos");
    QryNodos->SQL().SetText(SqlNodos().join(QStringLiteral("\r\n")));
    QryGnAnive = MakeQuery(this, "QryGnAnive");
    QryGnAnive->SQL().SetText(SqlAnive().join(QStringLiteral("\r\n")));
    OnShow = [this](TComponent* s) { FormShow(s); };

    // What the constructor adds to the resource.
    gArInNiveles.fill(0);
    gArInCodNiveles.fill(0);
    ImgLstArbol->ResourceLoad(QStringLiteral("Hojas"), TColor(32896));
    for (SClientDataSet* query : {QryGnArbol, QryNodos, QryGnAnive}) {
        query->SetRemoteServer(pServidor);
        query->SetProviderName(QStringLiteral("DtsPTemporal"));
    }
    vstGnArbol->Clear();
    FNodos.clear();
    vstGnArbol->OnPaintText = [](TComponent*, TCanvas& canvas, TVirtualNode*, int, TVSTTextType) {
        canvas.Font.SetHeight(8);
    };
    vstGnArbol->SetNodeDataSize(20);
    gSmCodEmpr = short(pCodEmpr);
    gStIdeArbo = pIdeArbo;
    GrbBuscar->SetEnabled(false);
    CmbCampo->SetEnabled(false);
    EdtFiltro->SetEnabled(false);
    SpdBtnBuscar->SetEnabled(false);
}

void TFrmGnArbol::FormShow(TComponent*) {
    QryGnArbol->Close();
    QryGnArbol->Params().ParamByName(QStringLiteral("P_IDE_ARBO")).SetAsString(gStIdeArbo);
    // Depending on the constructor and the company code, the SQL may lack this parameter or the
    // next one, so neither is required to exist. Codes are sent as 16-bit values and must fit in a
    // short.
    if (TParam* p = QryGnArbol->Params().FindParam(QStringLiteral("P_COD_EMPR")))
        p->SetAsSmallInt(gSmCodEmpr);
    TParam* codArbo = QryGnArbol->Params().FindParam(QStringLiteral("P_COD_ARBO"));
    if (codArbo) codArbo->SetAsSmallInt(short(gInCodArbo));
    QryGnArbol->Open();
    if (codArbo) {
        // In fixed-tree mode the combo is disabled, so the choice is made here. This comes after
        // Open, because the handler needs rows to locate the tree in.
        DBCmbNomArbo->SetKeyValue(gInCodArbo);
        DBCmbNomArboClick(DBCmbNomArbo);
    }
    gBoArbolCargado = false;
}

void TFrmGnArbol::DBCmbNomArboClick(TComponent*) {
    // The list does not move the trees' dataset: put it on the chosen tree.
    const QVariant key = DBCmbNomArbo->KeyValue();
    if (!VarIsNull(key) && !VarIsEmpty(key)) QryGnArbol->Locate(DBCmbNomArbo->KeyField(), key);
    // From here on the current record of QryGnArbol decides the tree: SetTreeParams reads the
    // company and tree code from it.
    gInCodArbo = QryGnArbol->FieldByName(QStringLiteral("COD_ARBO"))->AsInteger();
    // The index and the last match point to nodes that Clear removes, so they are emptied with it.
    // Parent key 0 then selects the roots.
    vstGnArbol->Clear();
    FNodos.clear();
    gvnNode = nullptr;
    CargarHijos(nullptr, 0);
    // Only the roots are loaded now, so the next search has to load the whole tree first.
    gBoArbolCargado = false;
    // Both branches run ChkBuscarClick with the box unticked, which disables the search controls
    // until the user ticks it again.
    if (ChkBuscar->Checked())
        ChkBuscar->SetChecked(false); // runs ChkBuscarClick
    else
        ChkBuscarClick(ChkBuscar);
}

// Company and tree code come from the current record rather than from gSmCodEmpr, which starts as
// 0 when trees of every company are listed. The record must therefore already be on the chosen
// tree.
void TFrmGnArbol::SetTreeParams(SClientDataSet* query) {
    query->Params()
        .ParamByName(QStringLiteral("P_COD_EMPR"))
        .SetAsSmallInt(short(QryGnArbol->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger()));
    query->Params()
        .ParamByName(QStringLiteral("P_COD_ARBO"))
        .SetAsSmallInt(short(QryGnArbol->FieldByName(QStringLiteral("COD_ARBO"))->AsInteger()));
    query->Params().ParamByName(QStringLiteral("P_IDE_ARBO")).SetAsString(gStIdeArbo);
}

TVirtualNode* TFrmGnArbol::AddNode(TVirtualNode* parent, int rmtAniv, int rmtAnte, int codNive, short numNive,
                                   const QString& nomNive) {
    // The node has to exist before its data can be filled, as GetNodeData gives access to storage
    // held by the node. A null parent adds a root.
    TVirtualNode* node = vstGnArbol->AddChild(parent);
    TDatoNivel* dato = vstGnArbol->GetNodeData<TDatoNivel>(node);
    dato->RMT_ANIV = rmtAniv;
    dato->RMT_ANTE = rmtAnte;
    dato->COD_NIVE = codNive;
    dato->NUM_NIVE = numNive;
    dato->NOM_NIVE = nomNive;
    // Keys are unique in a company; should a key repeat, the parent stays the first node loaded.
    if (!FNodos.contains(rmtAniv)) FNodos.insert(rmtAniv, node);
    return node;
}

void TFrmGnArbol::CargarHijos(TVirtualNode* parent, int key) {
    if (QryNodos->Active()) QryNodos->Close();
    SetTreeParams(QryNodos);
    QryNodos->Params().ParamByName(QStringLiteral("P_RMT_ANTE")).SetAsInteger(key);
    QryNodos->Open();
    TField* rmtAniv = QryNodos->FieldByName(QStringLiteral("RMT_ANIV"));
    TField* codNive = QryNodos->FieldByName(QStringLiteral("COD_NIVE"));
    TField* nomNive = QryNodos->FieldByName(QStringLiteral("NOM_NIVE"));
    TField* numNive = QryNodos->FieldByName(QStringLiteral("NUM_NIVE"));
    // A node above the tree's last level may have children: it shows its button until opened.
    const int niveles = QryGnArbol->FieldByName(QStringLiteral("CAN_NIVE"))->AsInteger();
    const int ultimo = niveles >= 1 && niveles <= 7 ? niveles : 7;
    for (QryNodos->First(); !QryNodos->Eof(); QryNodos->Next()) {
        const short nivel = short(numNive->AsInteger());
        TVirtualNode* node =
            AddNode(parent, rmtAniv->AsInteger(), key, codNive->AsInteger(), nivel, nomNive->AsString());
        if (nivel < ultimo) vstGnArbol->SetHasChildren(node, true);
    }
}

void TFrmGnArbol::ChkBuscarClick(TComponent*) {
    const QVariant key = DBCmbNomArbo->KeyValue();
    if (VarIsNull(key) || VarIsEmpty(key)) {
        DBCmbNomArbo->SetFocus();
        throw Exception(QStringLiteral("Debe seleccionar un árbol..."));
    }
    const bool buscar = ChkBuscar->Checked();
    // The full load is kept for the chosen tree, so unticking and ticking again reuses the nodes.
    // The flag is set after CargarArbol returns: a load that throws is tried again on the next
    // tick.
    if (buscar && !gBoArbolCargado) {
        CargarArbol();
        gBoArbolCargado = true;
    }
    GrbBuscar->SetEnabled(buscar);
    CmbCampo->SetEnabled(buscar);
    EdtFiltro->SetEnabled(buscar);
    SpdBtnBuscar->SetEnabled(buscar);
}

TVirtualNode* TFrmGnArbol::BuscarNodo(int key) const {
    // A key that is not loaded gives null, which CargarArbol hands to AddNode as the parent.
    return FNodos.value(key, nullptr);
}

void TFrmGnArbol::CargarArbol() {
    vstGnArbol->Clear();
    FNodos.clear();
    gvnNode = nullptr;
    for (int nivel = 1; nivel <= 7; ++nivel) {
        vstGnArbol->BeginUpdate();
        {
            TScreenCursor cursor;
            TOnExit restore([&] { vstGnArbol->EndUpdate(); });
            QryGnAnive->Close();
            SetTreeParams(QryGnAnive);
            QryGnAnive->Params().ParamByName(QStringLiteral("P_NUM_NIVE")).SetAsSmallInt(short(nivel));
            QryGnAnive->Open();
            TField* rmtAnte = QryGnAnive->FieldByName(QStringLiteral("RMT_ANTE"));
            TField* rmtAniv = QryGnAnive->FieldByName(QStringLiteral("RMT_ANIV"));
            TField* codNive = QryGnAnive->FieldByName(QStringLiteral("COD_NIVE"));
            TField* nomNive = QryGnAnive->FieldByName(QStringLiteral("NOM_NIVE"));
            TField* numNive = QryGnAnive->FieldByName(QStringLiteral("NUM_NIVE"));
            for (QryGnAnive->First(); !QryGnAnive->Eof(); QryGnAnive->Next()) {
                const int ante = rmtAnte->AsInteger();
                // A node whose parent is not shown (inactive, or admits no movements) becomes a root.
                TVirtualNode* parent = ante == 0 ? nullptr : BuscarNodo(ante);
                AddNode(parent, rmtAniv->AsInteger(), ante, codNive->AsInteger(), short(numNive->AsInteger()),
                        nomNive->AsString());
            }
        }
        Application->ProcessMessages();
    }
    QryGnAnive->Close();
}

// Changed text means a new search: with no focused node and no last match, BuscarSiguiente begins
// at the first node.
void TFrmGnArbol::EdtFiltroChange(TComponent*) {
    gvnNode = nullptr;
    vstGnArbol->SetFocusedNode(nullptr);
}

// Field 0 needs a number, so setting Key to 0 drops everything but digits and the codes 7, 8
// (backspace), 9 (tab) and 13 (Enter). The name field accepts other characters too.
void TFrmGnArbol::EdtFiltroKeyPress(TComponent*, QChar& Key) {
    const ushort code = Key.unicode();
    if (CmbCampo->ItemIndex() == 0 && !Key.isDigit() && code != 7 && code != 8 && code != 9 && code != 13)
        Key = QChar(0);
    // Enter is consumed and acts as a click on the search button, so it passes through the same
    // checks.
    if (Key == QChar(13)) {
        Key = QChar(0);
        SpdBtnBuscar->Click();
    }
}

void TFrmGnArbol::SpdBtnBuscarClick(TComponent*) {
    if (CmbCampo->ItemIndex() < 0) {
        CmbCampo->SetFocus();
        throw Exception(QStringLiteral("Debe seleccionar un campo para realizar la búsqueda..."));
    }
    if (EdtFiltro->Text().isEmpty()) {
        EdtFiltro->SetFocus();
        throw Exception(QStringLiteral("Debe ingresar un valor al filtro para realizar la búsqueda..."));
    }
    // Index 0 is shown as "Nivel", but its number is compared with RMT_ANIV, the second number in
    // a node's brackets, and not with the level number.
    if (CmbCampo->ItemIndex() == 0)
        BuscarSiguiente(0, StrToInt(EdtFiltro->Text()));
    else
        BuscarSiguiente(1, EdtFiltro->Text());
}

void TFrmGnArbol::BuscarSiguiente(int campo, const QVariant& valor) {
    // The search starts after the focused node, else after the last match, else at the first node,
    // so repeated clicks walk through the matches. With matches at the 3rd and 8th nodes, the
    // first click stops at the 3rd, the second starts from the 4th and stops at the 8th, and the
    // third reports that there are no more.
    TVirtualNode* node = nullptr;
    if (vstGnArbol->FocusedNode())
        node = vstGnArbol->GetNext(vstGnArbol->FocusedNode());
    else if (gvnNode)
        node = vstGnArbol->GetNext(gvnNode);
    else
        node = vstGnArbol->GetFirst();
    const int numero = campo == 0 ? valor.toInt() : 0;
    // The filter is trimmed and upper-cased once, before the loop: " ventas " becomes "VENTAS" and
    // is found inside "Gerencia de Ventas".
    const QString texto = campo == 1 ? valor.toString().trimmed().toUpper() : QString();
    for (; node; node = vstGnArbol->GetNext(node)) {
        const TDatoNivel* dato = vstGnArbol->GetNodeData<TDatoNivel>(node);
        // Names are stored in mixed case: both sides are compared in upper case.
        const bool match = campo == 0 ? dato->RMT_ANIV == numero : dato->NOM_NIVE.toUpper().contains(texto);
        if (match) {
            // The match becomes the focused node as well, so the next search continues after it
            // and BitBtnAceptarClick can take it without another click.
            gvnNode = node;
            vstGnArbol->SetFocus();
            vstGnArbol->SetFocusedNode(node);
            vstGnArbol->ScrollIntoView(node, true);
            vstGnArbol->SetSelected(node, true);
            return;
        }
    }
    // The next search starts again from the first node.
    gvnNode = nullptr;
    vstGnArbol->SetFocusedNode(nullptr);
    Application->MessageBox(QStringLiteral("No se encontraron más coincidencias"), Application->Title(),
                            MB_ICONINFORMATION);
}

void TFrmGnArbol::BitBtnAceptarClick(TComponent*) {
    TVirtualNode* node = vstGnArbol->FocusedNode();
    // The exception leaves before any result is written or the modal result is set.
    if (!node) throw Exception(QStringLiteral("Debe seleccionar un nivel del árbol válido..."));
    const TDatoNivel* dato = vstGnArbol->GetNodeData<TDatoNivel>(node);
    gInRmtNive = dato->RMT_ANIV;
    gInCodNive = dato->COD_NIVE;
    gStNomNivel = dato->NOM_NIVE;
    gStNomNivParent = RutaNombres(node);
    CargarRuta(node);
    // Replaces the company given by the caller with that of the accepted tree, which matters when
    // the caller passed 0 for every company.
    gSmCodEmpr = short(QryGnArbol->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger());
    SetModalResult(mrOk);
}

QString TFrmGnArbol::RutaNombres(TVirtualNode* node) {
    QString ruta = vstGnArbol->GetNodeData<TDatoNivel>(node)->NOM_NIVE;
    // Climbs to the root and puts each ancestor's name in front, so the path reads from the root
    // down: Norte under Ventas under Empresa gives "Empresa - Ventas - Norte".
    for (TVirtualNode* up = vstGnArbol->GetParent(node); up; up = vstGnArbol->GetParent(up))
        ruta = vstGnArbol->GetNodeData<TDatoNivel>(up)->NOM_NIVE + QStringLiteral(" - ") + ruta;
    return ruta;
}

void TFrmGnArbol::CargarRuta(TVirtualNode* node) {
    const TDatoNivel* dato = vstGnArbol->GetNodeData<TDatoNivel>(node);
    gArInNiveles[0] = dato->RMT_ANIV;
    gArInCodNiveles[0] = dato->COD_NIVE;
    // The climb starts at the chosen node, so its key is stored both in element 0 and at its own
    // level. With keys 10, 20 and 30 at levels 1 to 3, accepting 30 writes 30, 10, 20, 30 to
    // elements 0 to 3. Levels not on the path are not written; Iniciar filled them with 0.
    for (TVirtualNode* up = node; up; up = vstGnArbol->GetParent(up)) {
        const TDatoNivel* d = vstGnArbol->GetNodeData<TDatoNivel>(up);
        // The arrays have 8 elements and element 0 is taken by the chosen node, so a level outside
        // 1 to 7 has no place and is skipped.
        if (d->NUM_NIVE >= 1 && d->NUM_NIVE <= 7) {
            gArInNiveles[size_t(d->NUM_NIVE)] = d->RMT_ANIV;
            gArInCodNiveles[size_t(d->NUM_NIVE)] = d->COD_NIVE;
        }
    }
}
