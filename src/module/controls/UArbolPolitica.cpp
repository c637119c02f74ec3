#include "module/controls/UArbolPolitica.h"

#include "module/data/USClientDataSet.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TVirtualStringTree.h"

#include <QPainter>

namespace {

// Departments, municipalities and localities share one table, and a row's level shows in its zero
// codes: a department has COD_MPIO and COD_LOCA 0, a municipality only COD_LOCA 0.
const QString kSelect = QStringLiteral("SELECT COD_PAIS, COD_DPTO, COD_MPIO, COD_LOCA, NOM_MPIO");
const QString kFrom = QStringLiteral("FROM GN_DIVIP");
const QString kOrder = QStringLiteral("ORDER BY NOM_MPIO");

// The query gets neither server nor provider here. CapturaDivision2 sets both, so it can't be
// opened before that.
SClientDataSet* MakeQuery(TComponent* owner, const char* name, const QStringList& lines) {
    auto* query = new SClientDataSet(owner);
    query->SetName(QString::fromLatin1(name));
    query->SQL().SetText(lines.join(QStringLiteral("\r\n")));
    return query;
}

// The owner frees the control while the parent displays it; they differ for controls inside
// GroupBox1, which the form owns. Bounds are left to the caller.
template <class T> T* Make(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new T(owner);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(parent);
    return control;
}

/// Country, department, municipality and locality pictures, drawn as small map marks.
void LoadImages(TImageList* list) {
    const QColor colors[] = {QColor(32, 112, 176), QColor(46, 139, 87), QColor(214, 140, 30),
                             QColor(170, 60, 60)};
    // One strip holds four cells of 16 by 16, side by side, and is cut up after drawing.
    QImage strip(64, 16, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 4; ++i) {
        // The 1.5 inset keeps the one-pixel outline inside its own cell: for i = 2 the square runs
        // from 33.5 to 46.5, within the cell from 32 to 48.
        const QRectF cell(i * 16 + 1.5, 1.5, 13, 13);
        p.setPen(QPen(colors[i].darker(140), 1));
        p.setBrush(colors[i]);
        if (i == 0)
            p.drawEllipse(cell);
        else if (i == 1)
            p.drawRoundedRect(cell.adjusted(0, 2, 0, -2), 2, 2);
        else if (i == 2)
            p.drawRect(cell.adjusted(2, 2, -2, -2));
        else
            p.drawEllipse(cell.adjusted(3, 3, -3, -3));
    }
    // Painting ends before the strip is read back in pieces.
    p.end();
    list->SetWidth(16);
    list->SetHeight(16);
    // The order of adding fixes the image indexes 0 to 3, which OnGetImageIndex derives from the
    // level letter. Reordering one side alone gives nodes the wrong picture.
    for (int i = 0; i < 4; ++i)
        list->Add(TBitmap(strip.copy(i * 16, 0, 16, 16)));
}

} // namespace

TFrmPolitica::TFrmPolitica(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmPolitica"));
    SetCaption(QStringLiteral("Tesmar HCM División Política"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetPosition(poScreenCenter);
    SetClientWidth(323);
    SetClientHeight(407);

    Label1 = Make<TLabel>(this, this, "Label1");
    Label1->SetCaption(QStringLiteral("Seleccione:"));
    Label1->SetBounds(10, 8, 120, 16);

    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    LoadImages(ImageList1);
    vtsDivPol = Make<TVirtualStringTree>(this, this, "vtsDivPol");
    vtsDivPol->SetBounds(10, 26, 303, 250);
    vtsDivPol->Header()->AddColumn()->SetWidth(270);
    vtsDivPol->SetImages(ImageList1);
    vtsDivPol->SetNodeDataSize(16);
    vtsDivPol->OnDblClick = [this](TComponent* s) { vtsDivPolDblClick(s); };
    // A node's children are read when it is first opened (button, Right, + or double click).
    vtsDivPol->OnInitChildren = [this](TComponent*, TVirtualNode* node, unsigned&) { CargarHijos(node); };
    vtsDivPol->OnGetText = [this](TComponent*, TVirtualNode* node, int, TVSTTextType, QString& text) {
        text = Dato(node)->Nombre;
    };
    vtsDivPol->OnGetImageIndex = [this](TComponent*, TVirtualNode* node, TVTImageKind kind, int, bool&,
                                        int& index) {
        if (kind == ikOverlay) return;
        index = int(QStringLiteral("PDML").indexOf(Dato(node)->Tipo));
    };
    vtsDivPol->OnPaintText = [](TComponent*, TCanvas& canvas, TVirtualNode*, int, TVSTTextType) {
        canvas.Font.SetName(QStringLiteral("Arial"));
        canvas.Font.SetSize(8);
    };

    GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1");
    GroupBox1->SetCaption(QStringLiteral(" Realizar Búsquedas "));
    GroupBox1->SetBounds(10, 282, 303, 76);
    Label2 = Make<TLabel>(this, GroupBox1, "Label2");
    Label2->SetCaption(QStringLiteral("Filtro"));
    Label2->SetBounds(10, 22, 40, 16);
    Label2->SetTransparent(true);
    EdtBuscar = Make<TEdit>(this, GroupBox1, "EdtBuscar");
    EdtBuscar->SetBounds(50, 19, 243, 23);
    EdtBuscar->OnKeyPress = [this](TComponent* s, QChar& key) { EdtBuscarKeyPress(s, key); };
    BitBtnBuscar = Make<TBitBtn>(this, GroupBox1, "BitBtnBuscar");
    BitBtnBuscar->SetCaption(QStringLiteral("Buscar"));
    BitBtnBuscar->SetGlyph(LoadBitmapResource(QStringLiteral("EJECFILTRO")));
    BitBtnBuscar->SetHint(QStringLiteral("Buscar pais, departamento o municipio"));
    BitBtnBuscar->SetShowHint(true);
    BitBtnBuscar->SetBounds(50, 46, 110, 25);
    BitBtnBuscar->OnClick = [this](TComponent* s) { BitBtnBuscarClick(s); };
    BitBtnSiguiente = Make<TBitBtn>(this, GroupBox1, "BitBtnSiguiente");
    BitBtnSiguiente->SetCaption(QStringLiteral("Siguiente"));
    BitBtnSiguiente->SetGlyph(LoadBitmapResource(QStringLiteral("DBN_PROXIMO")));
    BitBtnSiguiente->SetNumGlyphs(2);
    BitBtnSiguiente->SetHint(QStringLiteral("Buscar siguiente coincidencia"));
    BitBtnSiguiente->SetShowHint(true);
    BitBtnSiguiente->SetEnabled(false);
    BitBtnSiguiente->SetBounds(183, 46, 110, 25);
    BitBtnSiguiente->OnClick = [this](TComponent* s) { BitBtnSiguienteClick(s); };

    TButtonRow buttons(this, this, 112, 370, 98, 27, 5);
    BitBtnAceptar = buttons.Ok<TBitBtn>(QStringLiteral("BitBtnAceptar"));
    BitBtnAceptar->OnClick = [this](TComponent* s) { BitBtnAceptarClick(s); };
    BitBtnCancel = buttons.Cancel<TBitBtn>(QStringLiteral("BitBtnCancel"));

    CdsGnPaise = MakeQuery(this, "CdsGnPaise",
                           {QStringLiteral("SELECT COD_PAIS, NOM_PAIS"), QStringLiteral("FROM GN_PAISE"),
                            QStringLiteral("ORDER BY NOM_PAIS")});
    QryDptos = MakeQuery(this, "QryDptos",
                         {kSelect, kFrom, QStringLiteral("WHERE COD_PAIS = :PSM_COD_PAIS"),
                          QStringLiteral("  AND COD_DPTO <> 0"), QStringLiteral("  AND COD_MPIO = 0"),
                          QStringLiteral("  AND COD_LOCA = 0"), kOrder});
    QryMpios = MakeQuery(this, "QryMpios",
                         {kSelect, kFrom, QStringLiteral("WHERE COD_PAIS = :PSM_COD_PAIS"),
                          QStringLiteral("     AND COD_DPTO = :PSM_COD_DPTO"),
                          QStringLiteral("     AND COD_MPIO <> 0"), QStringLiteral("     AND COD_LOCA = 0"),
                          kOrder});
    QryLocal = MakeQuery(this, "QryLocal",
                         {kSelect, kFrom, QStringLiteral("WHERE COD_PAIS = :PSM_COD_PAIS"),
                          QStringLiteral("     AND COD_DPTO = :PSM_COD_DPTO"),
                          QStringLiteral("     AND COD_MPIO = :PSM_COD_MPIO"),
                          QStringLiteral("     AND COD_LOCA <> 0"), kOrder});
    QryBuscar = MakeQuery(
        this, "QryBuscar",
        {QStringLiteral("SELECT D.COD_PAIS, D.COD_DPTO, D.COD_MPIO, D.COD_LOCA, D.NOM_MPIO"),
         QStringLiteral("FROM GN_DIVIP D, GN_PAISE P"), QStringLiteral("WHERE D.COD_PAIS = P.COD_PAIS AND"),
         QStringLiteral("UPPER (D.NOM_MPIO) LIKE UPPER (:PST_NOM_MPIO)"),
         QStringLiteral("ORDER BY P.NOM_PAIS, D.COD_DPTO, D.COD_MPIO, D.NOM_MPIO")});
    CdsDiviPol = new TClientDataSet(this);
    CdsDiviPol->SetName(QStringLiteral("CdsDiviPol"));
    for (const char* name : {"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA"})
        CdsDiviPol->FieldDefs().Add(QString::fromLatin1(name), TFieldType::ftSmallint);
    CdsDiviPol->OnNewRecord = [this](TDataSet* d) { CdsDiviPolNewRecord(d); };

    OnCreate = [this](TComponent* s) { FormCreate(s); };
}

void TFrmPolitica::FormCreate(TComponent*) {
    vtsDivPol->Clear();
}

// The pointer leads to the record kept with the node, so AddNode fills a node by writing through
// it. It must not be used after the tree is cleared.
TDatoDivision* TFrmPolitica::Dato(TVirtualNode* node) {
    return vtsDivPol->GetNodeData<TDatoDivision>(node);
}

TVirtualNode* TFrmPolitica::AddNode(TVirtualNode* parent, const QString& tipo, short pais, short dpto,
                                    short mpio, short loca, const QString& nombre) {
    TVirtualNode* node = vtsDivPol->AddChild(parent);
    // Countries, departments and municipalities may hold the next level: their button shows.
    if (tipo != QLatin1String("L")) vtsDivPol->SetHasChildren(node, true);
    TDatoDivision* dato = Dato(node);
    dato->Tipo = tipo;
    dato->COD_PAIS = pais;
    dato->COD_DPTO = dpto;
    dato->COD_MPIO = mpio;
    dato->COD_LOCA = loca;
    dato->Nombre = nombre;
    return node;
}

// Mind the order of the codes: country, locality, municipality, department. PosicionarNodo takes
// them from the highest level down, and as all are short the compiler won't notice a swap.
void TFrmPolitica::CapturaDivision2(TCustomRemoteServer* pServidor, short& pSmPais, short& pSmLoca,
                                    short& pSmMpio, short& pSmDpto) {
    for (SClientDataSet* query : {CdsGnPaise, QryDptos, QryMpios, QryLocal, QryBuscar}) {
        query->SetRemoteServer(pServidor);
        query->SetProviderName(QStringLiteral("DtsPTemporal"));
    }
    // The countries must be in the tree before positioning, because PosicionarNodo starts its
    // search among them.
    CargarPaises();
    PosicionarNodo(pSmPais, pSmDpto, pSmMpio, pSmLoca);
    const int result = ShowModal();
    if (result == mrOk) {
        TVirtualNode* node = vtsDivPol->FocusedNode();
        // With no node focused the accept button lets the dialog close, and the caller's codes
        // then stay as they were given.
        if (node && (Dato(node)->Tipo == QLatin1String("M") || Dato(node)->Tipo == QLatin1String("L"))) {
            pSmPais = Dato(node)->COD_PAIS;
            pSmDpto = Dato(node)->COD_DPTO;
            pSmMpio = Dato(node)->COD_MPIO;
            // For a municipality this is 0, since its query returns only rows with COD_LOCA = 0.
            pSmLoca = Dato(node)->COD_LOCA;
        }
    } else if (result == mrCancel) {
        // Only Cancel clears the codes; a modal result other than mrOk and mrCancel leaves them
        // unchanged.
        pSmPais = pSmDpto = pSmMpio = pSmLoca = 0;
    }
    // Comes last because the codes above are read from nodes that this call destroys.
    LiberarListas();
}

void TFrmPolitica::CargarPaises() {
    // Register and tree are emptied together. Rows left in the register would make AgregarHijos
    // take their nodes for loaded and leave those branches empty in the new tree.
    CdsDiviPol->Close();
    CdsDiviPol->SetFiltered(false);
    CdsDiviPol->CreateDataSet();
    CdsDiviPol->EmptyDataSet();
    vtsDivPol->Clear();
    CdsGnPaise->Close();
    CdsGnPaise->Open();
    // The field objects follow the current row, so they are looked up once and read again on each
    // pass.
    TField* codPais = CdsGnPaise->FieldByName(QStringLiteral("COD_PAIS"));
    TField* nomPais = CdsGnPaise->FieldByName(QStringLiteral("NOM_PAIS"));
    // Countries are not entered in the register: they are loaded only here, right after the tree
    // was cleared.
    for (CdsGnPaise->First(); !CdsGnPaise->Eof(); CdsGnPaise->Next())
        AddNode(nullptr, QStringLiteral("P"), short(codPais->AsInteger()), 0, 0, 0,
                nomPais->AsString().trimmed());
    CdsGnPaise->Close();
}

void TFrmPolitica::PosicionarNodo(short pais, short dpto, short mpio, short loca) {
    const struct {
        short codigo;
        const char* tipo;
    } pasos[] = {{pais, "P"}, {dpto, "D"}, {mpio, "M"}, {loca, "L"}};
    TVirtualNode* padre = nullptr;
    for (const auto& paso : pasos) {
        if (paso.codigo < 1) return;
        TVirtualNode* node = BuscarNodoTipo(paso.codigo, QString::fromLatin1(paso.tipo), padre);
        if (!node) return;
        padre = node;
        vtsDivPol->SetFocusedNode(node);
        const bool localidad = paso.tipo[0] == 'L';
        if (!localidad) vtsDivPol->SetExpanded(node, true); // reads the children the first time
        if (paso.tipo[0] == 'M' || localidad) Mostrar(node);
    }
}

// Focus and selection are set together because accepting, expanding and searching on all start
// from the focused node, while the selection is what the user sees marked.
void TFrmPolitica::Mostrar(TVirtualNode* node) {
    vtsDivPol->SetFocusedNode(node);
    vtsDivPol->ScrollIntoView(node, true);
    vtsDivPol->SetSelected(node, true);
}

int TFrmPolitica::AgregarHijos(TVirtualNode* node, SClientDataSet* query, const QString& filtro,
                               const QString& campo, const QString& tipo) {
    CdsDiviPol->SetFilter(filtro);
    CdsDiviPol->SetFiltered(true);
    query->Open();
    TField* pais = query->FieldByName(QStringLiteral("COD_PAIS"));
    TField* dpto = query->FieldByName(QStringLiteral("COD_DPTO"));
    TField* mpio = query->FieldByName(QStringLiteral("COD_MPIO"));
    TField* loca = query->FieldByName(QStringLiteral("COD_LOCA"));
    TField* nombre = query->FieldByName(QStringLiteral("NOM_MPIO"));
    TField* codigo = query->FieldByName(campo);
    const int rows = query->RecordCount();
    for (query->First(); !query->Eof(); query->Next()) {
        if (CdsDiviPol->Locate(campo, codigo->AsInteger())) continue;
        CdsDiviPol->Append();
        CdsDiviPol->FieldByName(QStringLiteral("COD_PAIS"))->SetAsInteger(pais->AsInteger());
        CdsDiviPol->FieldByName(QStringLiteral("COD_DPTO"))->SetAsInteger(dpto->AsInteger());
        CdsDiviPol->FieldByName(QStringLiteral("COD_MPIO"))->SetAsInteger(mpio->AsInteger());
        CdsDiviPol->FieldByName(QStringLiteral("COD_LOCA"))->SetAsInteger(loca->AsInteger());
        CdsDiviPol->Post();
        AddNode(node, tipo, short(pais->AsInteger()), short(dpto->AsInteger()), short(mpio->AsInteger()),
                short(loca->AsInteger()), nombre->AsString().trimmed());
    }
    query->Close();
    CdsDiviPol->SetFiltered(false);
    return rows;
}

void TFrmPolitica::ExpandirNodo(TVirtualNode* node) {
    if (!node) return;
    CargarHijos(node);
    if (node->ChildCount() == 0)
        vtsDivPol->SetHasChildren(node, false);
    else
        vtsDivPol->SetExpanded(node, true);
}

void TFrmPolitica::CargarHijos(TVirtualNode* node) {
    gBoLocalidad = false;
    gSmTmpPais = gSmTmpDpto = gSmTmpMpio = 0;
    const TDatoDivision dato = *Dato(node);
    const QString pais = IntToStr(dato.COD_PAIS);
    const QString dpto = IntToStr(dato.COD_DPTO);
    const QString mpio = IntToStr(dato.COD_MPIO);
    if (dato.Tipo == QLatin1String("P")) {
        QryDptos->Params().ParamByName(QStringLiteral("PSM_COD_PAIS")).SetAsSmallInt(dato.COD_PAIS);
        AgregarHijos(node, QryDptos,
                     QStringLiteral("(COD_PAIS=") + pais +
                         QStringLiteral(") AND (COD_MPIO=0) AND (COD_LOCA=0)"),
                     QStringLiteral("COD_DPTO"), QStringLiteral("D"));
    } else if (dato.Tipo == QLatin1String("D")) {
        QryMpios->Params().ParamByName(QStringLiteral("PSM_COD_PAIS")).SetAsSmallInt(dato.COD_PAIS);
        QryMpios->Params().ParamByName(QStringLiteral("PSM_COD_DPTO")).SetAsSmallInt(dato.COD_DPTO);
        AgregarHijos(node, QryMpios,
                     QStringLiteral("(COD_PAIS=") + pais + QStringLiteral(") AND (COD_DPTO=") + dpto +
                         QStringLiteral(") AND (COD_LOCA=0)"),
                     QStringLiteral("COD_MPIO"), QStringLiteral("M"));
    } else if (dato.Tipo == QLatin1String("M")) {
        QryLocal->Params().ParamByName(QStringLiteral("PSM_COD_PAIS")).SetAsSmallInt(dato.COD_PAIS);
        QryLocal->Params().ParamByName(QStringLiteral("PSM_COD_DPTO")).SetAsSmallInt(dato.COD_DPTO);
        QryLocal->Params().ParamByName(QStringLiteral("PSM_COD_MPIO")).SetAsSmallInt(dato.COD_MPIO);
        const int rows =
            AgregarHijos(node, QryLocal,
                         QStringLiteral("(COD_PAIS=") + pais + QStringLiteral(") AND (COD_DPTO=") + dpto +
                             QStringLiteral(") AND (COD_MPIO=") + mpio + QStringLiteral(")"),
                         QStringLiteral("COD_LOCA"), QStringLiteral("L"));
        if (rows > 0) {
            gBoLocalidad = true;
            gSmTmpPais = dato.COD_PAIS;
            gSmTmpDpto = dato.COD_DPTO;
            gSmTmpMpio = dato.COD_MPIO;
        }
    }
}

void TFrmPolitica::vtsDivPolDblClick(TComponent*) {
    TVirtualNode* node = vtsDivPol->FocusedNode();
    if (!node) return;
    const TDatoDivision dato = *Dato(node);
    const bool municipio = dato.Tipo == QLatin1String("M");
    if ((municipio && gBoLocalidad && dato.COD_PAIS == gSmTmpPais && dato.COD_DPTO == gSmTmpDpto &&
         dato.COD_MPIO == gSmTmpMpio) ||
        dato.Tipo == QLatin1String("L")) {
        BitBtnAceptar->Click();
        return;
    }
    ExpandirNodo(node);
    if (municipio && !gBoLocalidad) BitBtnAceptar->Click();
}

// Runs for a real click and for the Click calls of the double-click handler, so both pass the same
// check.
void TFrmPolitica::BitBtnAceptarClick(TComponent*) {
    TVirtualNode* node = vtsDivPol->FocusedNode();
    if (node && Dato(node)->Tipo != QLatin1String("M") && Dato(node)->Tipo != QLatin1String("L")) {
        // The button has already set the result: take it back so that the dialog stays open.
        SetModalResult(mrNone);
        throw Exception(QStringLiteral("Debe seleccionar un Municipio o Localidad Válidos."));
    }
}

TVirtualNode* TFrmPolitica::BuscarNodoTipo(short codigo, const QString& tipo, TVirtualNode* padre) {
    // Codes of departments and municipalities repeat across their parents: look only below the
    // node of the level above, or a search would open another department's municipality.
    for (TVirtualNode* node = vtsDivPol->GetFirstChild(padre); node; node = vtsDivPol->GetNextSibling(node)) {
        const TDatoDivision* dato = Dato(node);
        if (dato->Tipo != tipo) continue;
        // Compares the code of the node's own level: for "M" that is COD_MPIO, while COD_PAIS and
        // COD_DPTO merely repeat the parents' codes.
        const short propio = tipo == QLatin1String("P")   ? dato->COD_PAIS
                             : tipo == QLatin1String("D") ? dato->COD_DPTO
                             : tipo == QLatin1String("M") ? dato->COD_MPIO
                                                          : dato->COD_LOCA;
        if (propio == codigo) return node;
    }
    return nullptr;
}

TVirtualNode* TFrmPolitica::AbrirNodo(short codigo, const QString& tipo, TVirtualNode* padre) {
    TVirtualNode* node = BuscarNodoTipo(codigo, tipo, padre);
    if (!node) return nullptr;
    vtsDivPol->SetFocusedNode(node);
    if (tipo != QLatin1String("L")) vtsDivPol->SetExpanded(node, true); // reads the children the first time
    return node;
}

void TFrmPolitica::BitBtnBuscarClick(TComponent*) {
    const QString texto = EdtBuscar->Text().trimmed();
    if (texto.isEmpty()) return;
    BuscarTexto(texto);
}

void TFrmPolitica::EdtBuscarKeyPress(TComponent*, QChar& Key) {
    if (Key == QChar(13)) {
        // The key is cleared before the search because the search can throw; set afterwards, Enter
        // would then remain unhandled.
        Key = QChar(0);
        BitBtnBuscarClick(EdtBuscar);
    }
}

void TFrmPolitica::BuscarTexto(const QString& texto) {
    QryBuscar->Close();
    // The wildcards on both sides match the text anywhere in the name, and the UPPER calls in the
    // query make the case irrelevant.
    QryBuscar->Params()
        .ParamByName(QStringLiteral("PST_NOM_MPIO"))
        .SetAsString(QStringLiteral("%") + texto + QStringLiteral("%"));
    QryBuscar->Open();
    // The query is closed before throwing, so a failed search does not leave it open.
    if (QryBuscar->IsEmpty()) {
        QryBuscar->Close();
        throw Exception(QStringLiteral("No se han encontrado coincidencias."));
    }
    // The rows are read first: opening the paths runs other queries.
    struct Ruta {
        short pais, dpto, mpio, loca;
    };
    std::vector<Ruta> rutas;
    for (QryBuscar->First(); !QryBuscar->Eof(); QryBuscar->Next())
        rutas.push_back({short(QryBuscar->FieldByName(QStringLiteral("COD_PAIS"))->AsInteger()),
                         short(QryBuscar->FieldByName(QStringLiteral("COD_DPTO"))->AsInteger()),
                         short(QryBuscar->FieldByName(QStringLiteral("COD_MPIO"))->AsInteger()),
                         short(QryBuscar->FieldByName(QStringLiteral("COD_LOCA"))->AsInteger())});
    QryBuscar->Close();
    // Each hit is opened as far as its codes reach. A department hit such as 1, 5, 0, 0 opens
    // country 1 and department 5; no municipality has code 0, so the rest of the path is null.
    for (const Ruta& r : rutas) {
        TVirtualNode* pais = AbrirNodo(r.pais, QStringLiteral("P"), nullptr);
        // The null checks matter: a null parent means the top level to BuscarNodoTipo, so a
        // missing node must not be passed on as one.
        TVirtualNode* dpto = pais ? AbrirNodo(r.dpto, QStringLiteral("D"), pais) : nullptr;
        TVirtualNode* mpio = dpto ? AbrirNodo(r.mpio, QStringLiteral("M"), dpto) : nullptr;
        if (mpio) AbrirNodo(r.loca, QStringLiteral("L"), mpio);
    }
    // Starts at the top of the tree rather than at the first row, so the match shown is the first
    // in tree order and Siguiente can go on downwards from it.
    TVirtualNode* found = BuscarNombre(nullptr, texto);
    if (!found) throw Exception(QStringLiteral("No se han encontrado coincidencias."));
    Mostrar(found);
    BitBtnSiguiente->SetEnabled(true);
}

TVirtualNode* TFrmPolitica::BuscarNombre(TVirtualNode* desde, const QString& texto) {
    const QString buscado = texto.toUpper();
    for (TVirtualNode* node = desde ? vtsDivPol->GetNextNoInit(desde) : vtsDivPol->GetFirstNoInit(); node;
         node = vtsDivPol->GetNextNoInit(node))
        if (Dato(node)->Nombre.trimmed().toUpper().contains(buscado)) return node; // names are in mixed case
    return nullptr;
}

// Goes on from the focused node, so clicking elsewhere in the tree moves the starting point. It
// uses the text now in the box, searches only loaded nodes and does not wrap round to the top.
void TFrmPolitica::BitBtnSiguienteClick(TComponent*) {
    const QString texto = EdtBuscar->Text().trimmed();
    if (texto.isEmpty()) return;
    TVirtualNode* focused = vtsDivPol->FocusedNode();
    TVirtualNode* found = BuscarNombre(focused, texto);
    if (!found) {
        // The last match is brought back into view and stays selected before the message is
        // raised.
        if (focused) {
            vtsDivPol->ScrollIntoView(focused, true);
            vtsDivPol->SetSelected(focused, true);
        }
        throw Exception(QStringLiteral("No se han encontrado más coincidencias."));
    }
    Mostrar(found);
}

// Starts each code at 0 rather than null, so that filter terms such as (COD_LOCA=0) have a value
// to compare. AgregarHijos then writes the real codes over them.
void TFrmPolitica::CdsDiviPolNewRecord(TDataSet* DataSet) {
    for (const char* name : {"COD_PAIS", "COD_DPTO", "COD_MPIO", "COD_LOCA"})
        DataSet->FieldByName(QString::fromLatin1(name))->SetAsInteger(0);
}

// Drops the register along with the tree, since its rows only make sense for nodes that exist.
// CargarPaises builds both anew for the next session.
void TFrmPolitica::LiberarListas() {
    CdsDiviPol->Close();
    vtsDivPol->Clear();
}
