/*
 * Builds the form that maintains physical locations and the employees assigned to them, and runs
 * its lookups, reports, closing and bulk load. The controls are created in code first, then wired
 * to handlers, then bound to the data module: the location query feeds the main fields and grid,
 * the employee query the inner grid. Each record change passes through EstadoUbicacion, which
 * refreshes the close button and the headcount colour. Lookups rebuild their SQL when used,
 * because it depends on the current company, kept in the application's Tag, and some on the
 * current record.
 */
#include "module/location/UPelmar.h"

#include "module/controls/UDireccion.h"
#include "module/controls/UTesmarDBgrid.h"
#include "module/controls/UZNavegador.h"
#include "module/controls/ZInfoAyuda.h"
#include "module/controls/ZsCmCod.h"
#include "module/controls/ZsDivPol.h"
#include "module/controls/ZsNivel.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/host/Gn_globa.h"
#include "module/location/DLLUFORM.h"
#include "module/location/DPelmar.h"
#include "module/location/UNmRMenu.h"
#include "module/location/ZPField.h"
#include "module/notes/ZNotas.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TIntegerField.h"
#include "platform/dbctrls/TColumn.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/report/TfrxReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/TSpeedButton.h"

#include <QRegularExpression>
#include <memory>

TFrmPelmar* FrmPelmar = nullptr;

namespace {

const QString kTituloLista = QStringLiteral(" Lista de Valores");
/// Locations holding more people than their capacity: light red behind the figures.
constexpr TColor kColorExcedida = TColor(0x8080FF);

// Owner and parent are separate on purpose: the form owns the control, while the parent, which may
// be a panel or group box inside the form, decides where its coordinates start.
template <typename T> T* Nuevo(TComponent* owner, TWinControl* parent, const QString& name) {
    auto* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}

// The last two lists pair up by position: a column of the query in variables goes with a field of
// the button's dataset in destino. For the seccional, COD_NIVE pairs with COD_NIV1, so the lists
// must keep equal length and order.
void ArmarLista(TZPField* boton, const QStringList& sql, const QStringList& titulos,
                const QStringList& variables, const QStringList& destino) {
    boton->SetSQLList(sql);
    boton->SetTitulosList(titulos);
    boton->SetVariablesList(variables);
    boton->SetDestinoList(destino);
}

} // namespace

// The order matters. The controls must exist before handlers are attached to them and before
// EnlazarDatos binds them, and all of it must be done before the closing SetVisible, since
// FormCreate hangs on OnShow.
TFrmPelmar::TFrmPelmar(TComponent* AOwner) : TfrmFormaMaestro(AOwner) {
    SetName(QStringLiteral("FrmPelmar"));
    SetCaption(QStringLiteral("GESTION Y ADMON. DE REC. HUMANOS - Salud Ocupacional - Ubicación Física"));
    ZInfoAyuda = new TZInfoAyuda(this);
    ZInfoAyuda->SetName(QStringLiteral("ZInfoAyuda"));
    ConstruirVistaForma();
    ConstruirGrilla();
    ConstruirFiltroCerradas();

    OnShow = [this](TComponent* s) { FormCreate(s); };
    cmbEmpresa->OnChange = [this](TComponent* s) { cmbEmpresaChange(s); };
    spbPreview->OnClick = [this](TComponent* s) { spbPreviewClick(s); };
    spbReporte->OnClick = [this](TComponent* s) { spbReporteClick(s); };
    Imprimir3->OnClick = [this](TComponent* s) { Imprimir3Click(s); };
    Imprimir1->OnClick = [this](TComponent* s) { Imprimir1Click(s); };
    // A location's employees go with it, also when a whole selection is deleted at once.
    ListaDetalles.append(
        {QStringLiteral("SO_UBIEM"), {QStringLiteral("COD_EMPR"), QStringLiteral("RMT_UBIF")}});

    // The location's state and headcount follow the record shown, after the master form's own share.
    auto cambio = dtsFrm->OnDataChange;
    // The previous handler is captured by value because this assignment replaces it and the local
    // variable ends with the constructor. Dropping the call to it would cut off what the master
    // form does on a record change.
    dtsFrm->OnDataChange = [this, cambio](TDataSource* s, TField* f) {
        if (cambio) cambio(s, f);
        EstadoUbicacion();
    };
    DBGFrm->OnDrawColumnCell = [this](TComponent*, const QRect& r, int c, TColumn* col, TGridDrawState st) {
        DBGFrmDrawColumnCell(r, c, col, st);
    };

    // The master start-up only runs for a form with a master dataset, so the resource binds it;
    // a session the server refuses is then reported by that start-up, like any other failure.
    if (DtmPelmar) EnlazarDatos();
    // Visible from its resource: the start-up runs while the load call creates it.
    SetVisible(true);
}

TFrmPelmar::~TFrmPelmar() {
    // The unit's reference never outlives the object, however it was freed.
    if (FrmPelmar == this) FrmPelmar = nullptr;
}

// Two datasets meet here. The location query serves the fields, the notes and the lookups that
// fill the location; the employee source serves the inner grid and its navigator, and ZPFEmpleado
// writes to that detail query. DtmPelmar must exist, which the constructor checks before calling.
void TFrmPelmar::EnlazarDatos() {
    DtmPelmar->ConectarForma(this);
    dtsFrm->SetDataSet(DtmPelmar->QryPelmar);
    DBQbe1->SetDataset(DtmPelmar->QryPelmar);
    DBGrid1->SetDataSource(DtmPelmar->DtsSoUbiem);
    ZNavegador1->SetDataSource(DtmPelmar->DtsSoUbiem);
    ZNotas->SetDataSet(DtmPelmar->QryPelmar);
    ZPFCcost->SetDataSet(DtmPelmar->QryPelmar);
    ZPFSucursal->SetDataSet(DtmPelmar->QryPelmar);
    ZPFDependencia->SetDataSet(DtmPelmar->QryPelmar);
    ZPFZona->SetDataSet(DtmPelmar->QryPelmar);
    ZPFEmpleado->SetDataSet(DtmPelmar->QrySoUbiem);
}

// -- the form view ----------------------------------------------------------------------------

void TFrmPelmar::ConstruirVistaForma() {
    // Controls are laid out from top to bottom by a running y that grows by 28 for an ordinary
    // row: 12, 40, 68 and so on. Inserting a row therefore only needs another step, and everything
    // below moves with it.
    TWinControl* vista = ScBFrm;
    // The label is 16 high and the edit 21, so a label starts 3 lower to sit level with its edit:
    // at y 12 the edit spans 12 to 33 and the label 15 to 31.
    auto etiqueta = [this, vista](const QString& name, const QString& caption, int x, int y) {
        auto* l = Nuevo<TLabel>(this, vista, name);
        l->SetCaption(caption);
        l->SetBounds(x, y + 3, 90, 16);
        return l;
    };
    // Every edit made here is bound to the location record through dtsFrm. The Dtf fields, which
    // show names belonging to a code, are passed as read-only, so that the user changes the code
    // and not its name.
    auto campo = [this, vista](const QString& name, const QString& field, int x, int y, int w,
                               bool soloLectura = false) {
        auto* e = Nuevo<TDBEdit>(this, vista, name);
        e->SetDataSource(dtsFrm);
        e->SetDataField(field);
        e->SetBounds(x, y, w, 21);
        if (soloLectura) e->SetReadOnly(true);
        return e;
    };
    // Sets what the lookup buttons share; their SQL is left out because it is rebuilt by the
    // AssignSQL and OnClick handlers attached at the end of this method.
    auto boton = [this, vista](const QString& name, int x, int y) {
        auto* b = Nuevo<TZPField>(this, vista, name);
        b->SetTitulo(kTituloLista);
        b->SetServidor(DCOMCnction);
        b->SetBounds(x, y, 21, 21);
        return b;
    };

    ZNotas = Nuevo<TZNotas>(this, vista, QStringLiteral("ZNotas"));
    ZNotas->SetForma(QStringLiteral("FrmPelmar"));
    ZNotas->SetHint(QStringLiteral("Notas / Alertas"));
    ZNotas->SetBounds(560, 8, 25, 25);

    // Left edges of the label, code and name columns. A code spans 120 to 190, its name 196 to
    // 496, and the lookup button follows at x2 + 304, which is 500.
    const int x0 = 16, x1 = 120, x2 = 196;
    int y = 12;
    Label1 = etiqueta(QStringLiteral("Label1"), QStringLiteral("Centro de Costos"), x0, y);
    DBEdtCodCcos = campo(QStringLiteral("DBEdtCodCcos"), QStringLiteral("COD_CCOS"), x1, y, 70);
    DBEdtNomCcos = campo(QStringLiteral("DBEdtNomCcos"), QStringLiteral("DtfNomCcost"), x2, y, 300, true);
    ZPFCcost = boton(QStringLiteral("ZPFCcost"), x2 + 304, y);
    // The field help of the label reads its key from the record of this control's dataset.
    Label1->SetFocusControl(DBEdtCodCcos);

    y += 28;
    lblSecuencial = etiqueta(QStringLiteral("lblSecuencial"), QStringLiteral("Secuencial"), x0, y);
    DBEdtRmtUbif = campo(QStringLiteral("DBEdtRmtUbif"), QStringLiteral("RMT_UBIF"), x1, y, 70);
    DBEdtRmtUbif->SetTabStop(false);
    lblEstado = etiqueta(QStringLiteral("lblEstado"), QStringLiteral("Estado"), x2 + 4, y);
    lblEstado->SetWidth(45);
    DBEdtEstado = campo(QStringLiteral("DBEdtEstado"), QStringLiteral("IND_ACTI"), x2 + 50, y, 65, true);
    DBEdtEstado->SetTabStop(false);
    // Room for the word the one-letter flag is shown as.
    DBEdtEstado->SetMaxLength(10);
    lblCierre = etiqueta(QStringLiteral("lblCierre"), QStringLiteral("Cerrada el"), x2 + 124, y);
    lblCierre->SetWidth(60);
    DBEdtFecCier = campo(QStringLiteral("DBEdtFecCier"), QStringLiteral("FEC_CIER"), x2 + 186, y, 84, true);
    DBEdtFecCier->SetTabStop(false);
    // State and closing date are read-only edits beside this button, so on this form a location is
    // closed or reopened through BtnCerrarClick, with its checks and its question. EstadoUbicacion
    // later changes the caption and the enabled state.
    BtnCerrar = Nuevo<TButton>(this, vista, QStringLiteral("BtnCerrar"));
    BtnCerrar->SetCaption(QStringLiteral("Ce&rrar Ubicación"));
    BtnCerrar->SetBounds(x2 + 276, y - 2, 124, 25);
    BtnCerrar->OnClick = [this](TComponent* s) { BtnCerrarClick(s); };

    y += 28;
    lblSeccional = etiqueta(QStringLiteral("lblSeccional"), QStringLiteral("Seccional"), x0, y);
    DBEdtCodNiv1 = campo(QStringLiteral("DBEdtCodNiv1"), QStringLiteral("COD_NIV1"), x1, y, 70, true);
    DBEdtSucursal = campo(QStringLiteral("DBEdtSucursal"), QStringLiteral("DtfSucursal"), x2, y, 300, true);
    ZPFSucursal = boton(QStringLiteral("ZPFSucursal"), x2 + 304, y);
    // This button stays hidden, and the seccional code beside it is read-only, so the user does
    // not fill that row by hand.
    ZPFSucursal->SetVisible(false);

    y += 28;
    lblDependencia = etiqueta(QStringLiteral("lblDependencia"), QStringLiteral("Dependencia"), x0, y);
    DBEdtRmtNive = campo(QStringLiteral("DBEdtRmtNive"), QStringLiteral("RMT_NIVE"), x1, y, 70);
    DBEdtDependencia =
        campo(QStringLiteral("DBEdtDependencia"), QStringLiteral("DtfDependencia"), x2, y, 300, true);
    ZNivel1 = Nuevo<TZNivel>(this, vista, QStringLiteral("ZNivel1"));
    ZNivel1->SetDataBaseName(DCOMCnction);
    ZNivel1->SetProviderName(QStringLiteral("DtsPTemporal"));
    ZNivel1->SetBounds(x2 + 304, y, 21, 21);
    ZPFDependencia = boton(QStringLiteral("ZPFDependencia"), x2 + 328, y);
    // Hidden as well: the visible way to choose a dependency is ZNivel1, whose click writes the
    // tree and the level into the record together.
    ZPFDependencia->SetVisible(false);

    y += 28;
    lblZona = etiqueta(QStringLiteral("lblZona"), QStringLiteral("Zona"), x0, y);
    DBEdtCodZona = campo(QStringLiteral("DBEdtCodZona"), QStringLiteral("COD_ZONA"), x1, y, 70);
    DBEdtNomZona = campo(QStringLiteral("DBEdtNomZona"), QStringLiteral("DtfNombZona"), x2, y, 300, true);
    ZPFZona = boton(QStringLiteral("ZPFZona"), x2 + 304, y);
    lblZona->SetFocusControl(DBEdtCodZona);

    y += 28;
    lblPais = etiqueta(QStringLiteral("lblPais"), QStringLiteral("Pais"), x0, y);
    DBEdtCodPais = campo(QStringLiteral("DBEdtCodPais"), QStringLiteral("COD_PAIS"), x1, y, 70);
    DBEdtNomPais = campo(QStringLiteral("DBEdtNomPais"), QStringLiteral("DtfNomPais"), x2, y, 300, true);
    // One button serves the three rows of country, department and municipality. The field names
    // are given from the widest division to the narrowest, in the order of the rows.
    ZsDivPol1 = Nuevo<TZsDivPol>(this, vista, QStringLiteral("ZsDivPol1"));
    ZsDivPol1->SetCampos(
        {QStringLiteral("COD_PAIS"), QStringLiteral("COD_DPTO"), QStringLiteral("COD_MPIO")});
    ZsDivPol1->SetDataSource(dtsFrm);
    ZsDivPol1->SetRemoteServer(DCOMCnction);
    ZsDivPol1->SetBounds(x2 + 304, y, 21, 21);
    y += 28;
    lblDpto = etiqueta(QStringLiteral("lblDpto"), QStringLiteral("Departamento"), x0, y);
    DBEdtCodDpto = campo(QStringLiteral("DBEdtCodDpto"), QStringLiteral("COD_DPTO"), x1, y, 70);
    DBEdtNomDpto = campo(QStringLiteral("DBEdtNomDpto"), QStringLiteral("DtfNomDpto"), x2, y, 300, true);
    y += 28;
    lblMpio = etiqueta(QStringLiteral("lblMpio"), QStringLiteral("Municipio"), x0, y);
    DBEdtCodMpio = campo(QStringLiteral("DBEdtCodMpio"), QStringLiteral("COD_MPIO"), x1, y, 70);
    DBEdtNomMpio = campo(QStringLiteral("DBEdtNomMpio"), QStringLiteral("DtfNomMpio"), x2, y, 300, true);

    y += 28;
    lblDireccion = etiqueta(QStringLiteral("lblDireccion"), QStringLiteral("Dirección"), x0, y);
    DBEdtDirUbic = campo(QStringLiteral("DBEdtDirUbic"), QStringLiteral("DIR_UBIC"), x1, y, 376);
    // Click and key press are both intercepted, because in companies with coded addresses the text
    // comes from an editor and is not typed here.
    DBEdtDirUbic->OnClick = [this](TComponent* s) { DBEdtDirUbicClick(s); };
    DBEdtDirUbic->OnKeyPress = [this](TComponent* s, QChar& k) { DBEdtDirUbicKeyPress(s, k); };

    y += 28;
    lblEdificio = etiqueta(QStringLiteral("lblEdificio"), QStringLiteral("Edificio"), x0, y);
    DBEdtEdiFici = campo(QStringLiteral("DBEdtEdiFici"), QStringLiteral("EDI_FICI"), x1, y, 150);
    lblPiso = etiqueta(QStringLiteral("lblPiso"), QStringLiteral("Piso"), 290, y);
    DBEdtNroPiso = campo(QStringLiteral("DBEdtNroPiso"), QStringLiteral("NRO_PISO"), 330, y, 60);
    // These four controls occupy the same row and nearly the same places as the extension and
    // telephone created next, with no step of y in between. They stay hidden; showing them needs a
    // row of their own.
    for (TControl* c : std::initializer_list<TControl*>{lblEdificio, DBEdtEdiFici, lblPiso, DBEdtNroPiso})
        c->SetVisible(false);
    lblExtension = etiqueta(QStringLiteral("lblExtension"), QStringLiteral("Extensión"), x0, y);
    DBEdtExtCorp = campo(QStringLiteral("DBEdtExtCorp"), QStringLiteral("EXT_CORP"), x1, y, 150);
    lblTelefono = etiqueta(QStringLiteral("lblTelefono"), QStringLiteral("Teléfono"), 290, y);
    lblTelefono->SetWidth(55);
    DBEdtTelUbic = campo(QStringLiteral("DBEdtTelUbic"), QStringLiteral("TEL_UBIC"), 350, y, 246);

    y += 28;
    lblCorreo = etiqueta(QStringLiteral("lblCorreo"), QStringLiteral("Correo"), x0, y);
    DBEdtEmaUbic = campo(QStringLiteral("DBEdtEmaUbic"), QStringLiteral("EMA_UBIC"), x1, y, 300);
    lblCapacidad = etiqueta(QStringLiteral("lblCapacidad"), QStringLiteral("Capacidad"), 440, y);
    lblCapacidad->SetWidth(60);
    DBEdtCapMaxi = campo(QStringLiteral("DBEdtCapMaxi"), QStringLiteral("CAP_MAXI"), 506, y, 90);
    // A blank capacity is a real value meaning no limit: Excedida and the bulk load both test for
    // null before they compare or ask anything.
    DBEdtCapMaxi->SetHint(QStringLiteral("Personas que caben en la ubicación; en blanco, sin límite"));

    y += 36;
    GrbEmpleados = Nuevo<TGroupBox>(this, vista, QStringLiteral("GrbEmpleados"));
    GrbEmpleados->SetCaption(QStringLiteral("Empleados"));
    GrbEmpleados->SetBounds(x0, y, 600, 230);
    DBGrid1 = Nuevo<TTesmarDBgrid>(this, GrbEmpleados, QStringLiteral("DBGrid1"));
    DBGrid1->SetBounds(8, 20, 584, 166);
    struct TColumna {
        const char* campo;
        const char* titulo;
        int ancho;
    };
    for (const TColumna& c :
         {TColumna{"COD_EMPL", "Identificación", 100}, TColumna{"NRO_CONT", "Contrato", 95},
          TColumna{"DtfNomEmpl", "Nombre", 140}, TColumna{"DtfApeEmpl", "Apellido", 140},
          TColumna{"EXT_EMPL", "Extensión", 70}}) {
        TColumn* col = DBGrid1->Columns()->Add();
        col->SetFieldName(QString::fromLatin1(c.campo));
        // The titles hold accented letters and are read as UTF-8; the field names are plain ASCII,
        // for which Latin-1 gives the same text.
        col->Title()->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.ancho);
        const QString nombre = QString::fromLatin1(c.campo);
        // Only the identification gets the ellipsis button, and DBGrid1EditButtonClick tests for
        // the same field name, so the two must change together.
        if (nombre == QLatin1String("COD_EMPL")) col->SetButtonStyle(cbsEllipsis);
        if (nombre.startsWith(QLatin1String("Dtf"))) {
            // Names come from the biodata: shown, never typed.
            col->SetReadOnly(true);
            col->SetColor(clBtnFace);
        }
    }
    DBGrid1->OnEditButtonClick = [this](TComponent* s) { DBGrid1EditButtonClick(s); };
    Button1 = Nuevo<TButton>(this, GrbEmpleados, QStringLiteral("Button1"));
    Button1->SetCaption(QStringLiteral("Cargar Empleados"));
    Button1->SetBounds(8, 194, 120, 26);
    Button1->OnClick = [this](TComponent* s) { Button1Click(s); };
    ZNavegador1 = Nuevo<TZNavegador>(this, GrbEmpleados, QStringLiteral("ZNavegador1"));
    ZNavegador1->SetVisibleButtons(
        NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel}));
    ZNavegador1->SetBounds(340, 194, 252, 26);
    ZPFEmpleado = boton(QStringLiteral("ZPFEmpleado"), 140, 194);
    // The helper made the button a child of the form view; it is moved so that its position counts
    // from the group box. It stays hidden and works as the engine behind the grid's ellipsis
    // button.
    ZPFEmpleado->SetParent(GrbEmpleados);
    ZPFEmpleado->SetVisible(false);
    // Beside the list: how many it holds, shown against the capacity.
    lblAsignados = Nuevo<TLabel>(this, GrbEmpleados, QStringLiteral("lblAsignados"));
    lblAsignados->SetCaption(QStringLiteral("Asignados"));
    lblAsignados->SetBounds(170, 199, 60, 16);
    DBEdtEmpleados = Nuevo<TDBEdit>(this, GrbEmpleados, QStringLiteral("DBEdtEmpleados"));
    // The headcount is a field of the location record, not of the employee list, so it is bound to
    // dtsFrm although it stands in the employees' group box.
    DBEdtEmpleados->SetDataSource(dtsFrm);
    DBEdtEmpleados->SetDataField(QStringLiteral("DtfEmpleados"));
    DBEdtEmpleados->SetReadOnly(true);
    DBEdtEmpleados->SetTabStop(false);
    DBEdtEmpleados->SetBounds(232, 196, 60, 21);

    // Each lookup has two hooks. AssignSQL only rebuilds the lists, while OnClick rebuilds them
    // and then opens the capture, so neither path works with the SQL of an earlier company or
    // record.
    ZPFCcost->AssignSQL = [this](TComponent* s) { ZPFCcostAssignSQL(s); };
    ZPFCcost->OnClick = [this](TComponent* s) { ZPFCcostClick(s); };
    ZPFSucursal->AssignSQL = [this](TComponent* s) { ZPFSucursalAssignSQL(s); };
    ZPFSucursal->OnClick = [this](TComponent* s) { ZPFSucursalClick(s); };
    ZPFDependencia->AssignSQL = [this](TComponent* s) { ZPFDependenciaAssignSQL(s); };
    ZPFDependencia->OnClick = [this](TComponent* s) { ZPFDependenciaClick(s); };
    ZPFZona->AssignSQL = [this](TComponent* s) { ZPFZonaAssignSQL(s); };
    ZPFZona->OnClick = [this](TComponent* s) { ZPFZonaClick(s); };
    ZPFEmpleado->AssignSQL = [this](TComponent* s) { ZPFEmpleadoAssignSQL(s); };
    ZPFEmpleado->OnClick = [this](TComponent* s) { ZPFEmpleadoClick(s); };
    ZNivel1->OnClick = [this](TComponent* s) { ZNivel1Click(s); };
}

// The order of the entries is the order of the columns. Headcount and capacity stand next to each
// other, so the colour DBGFrmDrawColumnCell gives both reads as one block.
void TFrmPelmar::ConstruirGrilla() {
    // Widths for what the columns hold: the names' declared sizes would make every name column
    // wider than the screen, and the numbers' would cut their titles.
    struct TColumna {
        const char* campo;
        int ancho;
    };
    for (const TColumna& c :
         {TColumna{"RMT_UBIF", 70},    TColumna{"COD_NIV1", 60},        TColumna{"DtfSucursal", 150},
          TColumna{"RMT_NIVE", 85},    TColumna{"DtfDependencia", 230}, TColumna{"DtfEmpleados", 80},
          TColumna{"CAP_MAXI", 75},    TColumna{"COD_CCOS", 105},       TColumna{"DtfNomCcost", 240},
          TColumna{"COD_PAIS", 45},    TColumna{"DtfNomPais", 110},     TColumna{"COD_DPTO", 95},
          TColumna{"DtfNomDpto", 130}, TColumna{"COD_MPIO", 70},        TColumna{"DtfNomMpio", 130},
          TColumna{"DIR_UBIC", 220},   TColumna{"TEL_UBIC", 120},       TColumna{"EMA_UBIC", 210},
          TColumna{"IND_ACTI", 65},   TColumna{"FEC_CIER", 105}}) {
        TColumn* col = DBGFrm->Columns()->Add();
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetWidth(c.ancho);
    }
}

void TFrmPelmar::ConstruirFiltroCerradas() {
    ChkCerradas = Nuevo<TCheckBox>(this, PnlMenu, QStringLiteral("ChkCerradas"));
    ChkCerradas->SetCaption(QStringLiteral("Mostrar &cerradas"));
    ChkCerradas->SetHint(QStringLiteral("Muestra también las ubicaciones cerradas"));
    // Placed from the right edge of the date filter button, with a gap of 8: a button at 200 that
    // is 25 wide puts the box at 233. It therefore follows that button if the master form moves
    // it.
    ChkCerradas->SetBounds(SpFiltroFecha->Left() + SpFiltroFecha->Width() + 8, 7, 130, 18);
    ChkCerradas->OnClick = [this](TComponent* s) { ChkCerradasClick(s); };
}

// Judges the current record of the location query, so DtmPelmar must exist. A null on either side
// counts as not exceeded. The comparison is strict: with a capacity of 10, ten people still fit
// and eleven exceed it.
bool TFrmPelmar::Excedida() const {
    TField* capacidad = DtmPelmar->QryPelmarCAP_MAXI;
    TField* empleados = DtmPelmar->QryPelmarDtfEmpleados;
    return !capacidad->IsNull() && !empleados->IsNull() && empleados->AsInteger() > capacidad->AsInteger();
}

// Repaints only the headcount and capacity cells of an overfull location; other cells return early
// and keep their normal look. Excedida takes no row, so the answer belongs to the row being drawn
// only while the dataset stands on that row.
void TFrmPelmar::DBGFrmDrawColumnCell(const QRect& Rect, int DataCol, TColumn* Column, TGridDrawState State) {
    if (!DtmPelmar || !Column->Field()) return;
    const QString campo = Column->FieldName();
    if (campo != u"DtfEmpleados" && campo != u"CAP_MAXI") return;
    if (!Excedida()) return;
    TCanvas* lienzo = DBGFrm->Canvas();
    lienzo->Brush.Color = kColorExcedida;
    lienzo->Font.SetColor(clBlack);
    lienzo->Font.SetStyle(fsBold);
    // The cell is drawn again after brush and font are set, since changing them alone leaves what
    // is already painted as it was.
    DBGFrm->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

// Packs what the controls depend on into one number: 1 for a stored record, 2 for closed, 4 for
// over capacity, 8 for permission to modify. An open, overfull location with permission gives 1 +
// 4 + 8 = 13; a closed one within capacity gives 11.
void TFrmPelmar::EstadoUbicacion() {
    if (!DtmPelmar) return;
    TDataSet* ds = DtmPelmar->QryPelmar;
    // A record being inserted does not count, so a new location cannot be closed before it is
    // stored, and its headcount is not judged.
    const bool hay = ds->Active() && !ds->IsEmpty() && ds->State() != dsInsert;
    const int estado = (hay ? 1 : 0) | (hay && DtmPelmar->UbicacionCerrada() ? 2 : 0) |
                       (hay && Excedida() ? 4 : 0) | (gStPermModificar != u"N" ? 8 : 0);
    // Walking the locations mostly meets the state just shown.
    if (estado == FEstadoMostrado) return;
    // The comparison above skips the updates below, so anything new that these controls depend on
    // needs its own bit in estado. Otherwise a change in it alone would go unseen.
    FEstadoMostrado = estado;
    BtnCerrar->SetCaption(estado & 2 ? QStringLiteral("&Reabrir Ubicación") : QStringLiteral("Ce&rrar Ubicación"));
    BtnCerrar->SetEnabled(hay && (estado & 8));
    DBEdtEmpleados->SetColor(estado & 4 ? kColorExcedida : clBtnFace);
}

// The setter is called only when the box and the data module disagree, so a click event that
// brings no change does not set the filter again.
void TFrmPelmar::ChkCerradasClick(TComponent*) {
    if (DtmPelmar && DtmPelmar->MostrarCerradas() != ChkCerradas->Checked())
        DtmPelmar->SetMostrarCerradas(ChkCerradas->Checked());
}

// Closes an open location and reopens a closed one, with the same button. The refusals come first,
// then pending edits are stored, and only after the user's yes is the state changed.
void TFrmPelmar::BtnCerrarClick(TComponent*) {
    if (!DtmPelmar) return;
    SClientDataSet* qry = DtmPelmar->QryPelmar;
    if (!qry->Active() || qry->IsEmpty()) throw Exception(QStringLiteral("No se ha cargado registro"));
    if (gStPermModificar == u"N")
        throw Exception(
            QStringLiteral("No tiene permiso para modificar ubicaciones: no puede cerrarlas ni reabrirlas."));
    if (qry->State() == dsInsert) throw Exception(QStringLiteral("Guarde la ubicación antes de cerrarla."));
    // Pending changes are stored before the question, so they stay saved even if the user then
    // answers no. The state, number and headcount read below are those of the posted record.
    if (qry->State() == dsEdit) qry->Post();
    const bool cerrar = !DtmPelmar->UbicacionCerrada();
    const QString ubicacion = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsString();
    const int empleados = DtmPelmar->QryPelmarDtfEmpleados->AsInteger();
    const QString pregunta =
        cerrar
            ? QStringLiteral(
                  "¿Desea cerrar la ubicación %1? Dejará de aparecer en la lista y no podrá recibir "
                  "empleados; sus %2 empleado(s) asignados se conservan.")
                  .arg(ubicacion)
                  .arg(empleados)
            : QStringLiteral("¿Desea reabrir la ubicación %1? Volverá a la lista y podrá recibir empleados.")
                  .arg(ubicacion);
    if (Application->MessageBox(pregunta, Application->Title(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    QVariantList fecha;
    // The date comes from the server and not from this workstation's clock, so every user closes
    // by the same calendar. The time of day is cut off, and the date is passed on for reopening
    // too.
    const QDate hoy =
        DCOMCnction->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), fecha).toDateTime().date();
    DtmPelmar->CerrarUbicacion(cerrar, hoy);
}

// -- start-up and company -----------------------------------------------------------------------

void TFrmPelmar::FormCreate(TComponent* Sender) {
    Application->SetTitle(DescripcionPrograma());
    // The master start-up takes the title from the notes button; the program's description must
    // survive it.
    if (NotasTesmar->TituloForma().isEmpty()) NotasTesmar->SetTituloForma(Application->Title());
    if (DtmPelmar) {
        dtsFrm->SetDataSet(DtmPelmar->QryPelmar);
        DBQbe1->SetDataset(DtmPelmar->QryPelmar);
    }
    // Set before the base start-up is called, so that whatever runs in there already finds this
    // program's name.
    gStPrograma = QStringLiteral("ZPelmar");
    // A refused session, a failed connection or log-in ends here; the master form's start-up
    // has reported it.
    TfrmFormaMaestro::FormCreate(Sender);
    NotasTesmar->SetTituloForma(Application->Title());
    ZNotas->SetTituloForma(Application->Title());
    ZNotas->SetUsuario(CodiUsua());
    ZNotas->SetCampo(QStringLiteral("COD_EMPR"));
    // The data module's reports preview inside the suite's frame.
    if (DtmPelmar) NvAsignarRptPreview({DtmPelmar});
    // The master start-up chose the first company through its own handler; this form's share of
    // the company change follows here.
    if (cmbEmpresa->ItemIndex() >= 0) EmpresaCambiada();
}

// The base handler goes first and this form's share second, the same order as at start-up, where
// FormCreate calls EmpresaCambiada after the master's part.
void TFrmPelmar::cmbEmpresaChange(TComponent* Sender) {
    TfrmFormaMaestro::cmbEmpresaChange(Sender);
    EmpresaCambiada();
}

// The company query is closed before its parameter changes and then opened again, so its row
// belongs to the new company. PaisConDireccionCodificada depends on company data as well. The
// number travels as a 16-bit value, so company codes must not pass 32767.
void TFrmPelmar::EmpresaCambiada() {
    if (DtmPelmar) {
        DtmPelmar->QryEmpresa->Close();
        DtmPelmar->QryEmpresa->Params()
            .ParamByName(QStringLiteral("P_COD_EMPR"))
            .SetAsSmallInt(qint16(Application->Tag()));
        DtmPelmar->QryEmpresa->Open();
    }
    AsignarAyudaCampos();
}

QString TFrmPelmar::DescripcionPrograma() {
    // The running program's own description stands for the version resource's text.
    return ProgramDescription();
}

// Asks the server for the paths of two help programs and ties them to the labels for cost centre
// and zone. Without a connection it leaves the labels as they are.
void TFrmPelmar::AsignarAyudaCampos() {
    if (!DCOMCnction || !DCOMCnction->Connected()) return;
    const QString programas = QStringLiteral("\"ZGnCcost\", \"ZNmUbifi\"");
    const QString tipo = gStTipoUsuario.left(1);
    QVariantList args{QVariantList{programas}, gStUsuario + " " + gStClave + " " + EmpresaActual() + tipo,
                      tipo, gStUsuario, QVariant()};
    DCOMCnction->AppServer()->Call(QStringLiteral("BuscarPathProgramaArreglo"), args);
    // The call writes its answer into the fifth argument: a list whose first item holds the paths
    // separated by commas. "a, b" becomes "a" and "b" once trimmed; an empty answer still gives
    // one empty entry.
    const QStringList paths = args.value(4).toList().value(0).toString().split(QLatin1Char(','));
    QVariantList arreglo;
    for (const QString& p : paths)
        arreglo << p.trimmed();
    // Labels and paths are matched by position, so the label order must follow the program names
    // in programas: cost centre first, zone second.
    ZInfoAyuda->AsignarEventosMouseDown({Label1, lblZona}, arreglo);
    // One key line per label, however often the company changes.
    ZInfoAyuda->ListaObjetosLLaves.Clear();
    ZInfoAyuda->CrearLlavesInformacion(QStringLiteral("cod_ccos"), QStringLiteral("COD_CCOS"), Label1);
    ZInfoAyuda->CrearLlavesInformacion(QStringLiteral("cod_ubif"), QStringLiteral("COD_ZONA"), lblZona);
}

// Yields a plain decimal number, which is why the lookup statements append it without quotes.
QString TFrmPelmar::EmpresaActual() {
    return QString::number(Application->Tag());
}

QString TFrmPelmar::CodiUsua() const {
    return gStUsuario;
}

void TFrmPelmar::PrepararPgina1Click(TComponent*) {}

// -- reports --------------------------------------------------------------------------------------

const QString TFrmPelmar::kReporteNormal = QStringLiteral("frxRepNormal");
// These texts are component names that Reporte searches for in the data module. After a rename on
// one side only, the search finds nothing and Reporte returns without a message.
const QString TFrmPelmar::kReporteSecciones = QStringLiteral("frxRepSecci");
const QString TFrmPelmar::kReporteOcupacion = QStringLiteral("frxRepOcupa");

void TFrmPelmar::spbPreviewClick(TComponent*) {
    GenerarReporte(true);
}
void TFrmPelmar::Imprimir3Click(TComponent*) {
    GenerarReporte(true);
}
void TFrmPelmar::spbReporteClick(TComponent*) {
    GenerarReporte(false);
}
void TFrmPelmar::Imprimir1Click(TComponent*) {
    GenerarReporte(false);
}

// Makes COD_NIV1 and RMT_NIVE the leading sort columns and keeps the user's own order behind them.
// "ORDER BY RMT_UBIF" becomes "ORDER BY COD_NIV1, RMT_NIVE, RMT_UBIF"; a statement without the
// clause gets one at its end.
QString TFrmPelmar::OrdenarPorSeccional(const QString& pStSql) {
    // Any spelling of the clause counts: a second ORDER BY would only make the statement fail.
    static const QRegularExpression orden(QStringLiteral("order\\s+by\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = orden.match(pStSql);
    if (!m.hasMatch()) return pStSql + QStringLiteral("\r\nORDER BY COD_NIV1, RMT_NIVE ");
    QString sql = pStSql;
    // The match includes the blanks after BY, so its end is exactly where the first existing
    // column starts, and the inserted text brings its own closing comma.
    sql.insert(m.capturedEnd(), QStringLiteral("COD_NIV1, RMT_NIVE, "));
    return sql;
}

// Shared by preview and print, which differ only in the flag. Cancelling the dialog ends it
// without a report. The occupancy and normal reports need no change to the location query, while
// the report by work location runs on a reordered one.
void TFrmPelmar::GenerarReporte(bool pBoVistaPrevia) {
    if (!DtmPelmar || !FrmMenu) return;
    if (FrmMenu->ShowModal() != mrOk) return;
    const int opcion = FrmMenu->RdoGrpOpciones->ItemIndex();
    if (opcion == TFrmMenu::kReporteOcupacion) {
        Reporte(kReporteOcupacion, pBoVistaPrevia);
        return;
    }
    // Tested as "not the work location", so an index of -1, with nothing selected, also falls to
    // the normal report.
    if (opcion != TFrmMenu::kReporteUbicacionLaboral) {
        Reporte(kReporteNormal, pBoVistaPrevia);
        return;
    }
    SClientDataSet* qry = DtmPelmar->QryPelmar;
    // Closing would drop a record being edited: it is posted first, as any refresh does.
    qry->CheckBrowseMode();
    // Declared before the guard that holds it by reference. Locals are destroyed in reverse order,
    // so the text is still alive when the guard puts it back.
    const QString recordado = qry->CommandText();
    qry->Close();
    qry->SetCommandText(OrdenarPorSeccional(recordado));
    // However the report ends, the master query comes back as the user had it; a failing report
    // is the failure the user is told.
    TOnExit restaurar([qry, &recordado] {
        // Runs on a normal return and on an exception alike. It closes first because after a
        // failed report the query may still be open with the reordered statement.
        qry->Close();
        qry->SetCommandText(recordado);
        qry->Open();
    });
    qry->Open();
    Reporte(kReporteSecciones, pBoVistaPrevia);
    qry->Close();
}

// If EjecutarReporte is set, it takes over completely and the component search is skipped.
// Otherwise the report is found by name in the data module. Preview goes through ShowReport;
// printing happens only when PrepareReport succeeds.
void TFrmPelmar::Reporte(const QString& pStReporte, bool pBoVistaPrevia) {
    if (EjecutarReporte) {
        EjecutarReporte(pStReporte, pBoVistaPrevia);
        return;
    }
    auto* reporte = qobject_cast<TfrxReport*>(DtmPelmar->FindComponent(pStReporte));
    if (!reporte) return;
    if (pBoVistaPrevia) {
        reporte->ShowReport();
    } else if (reporte->PrepareReport()) {
        reporte->Print();
    }
}

void TFrmPelmar::CalculaNiveles(int pRmtNive) {
    if (DtmPelmar) DtmPelmar->CalculaNiveles(pRmtNive);
}

// -- lookups ------------------------------------------------------------------------------------

void TFrmPelmar::ZPFCcostAssignSQL(TComponent*) {
    ArmarLista(ZPFCcost,
               {QStringLiteral("SELECT COD_CCOS, NOM_CCOS"), QStringLiteral("  FROM GN_CCOST"),
                " WHERE COD_EMPR = " + EmpresaActual()},
               {QStringLiteral("Código"), QStringLiteral("Centro de Costos")}, {QStringLiteral("COD_CCOS")},
               {QStringLiteral("COD_CCOS")});
}

// The statement is rebuilt right before the capture because the company may have changed since the
// last use. The other lookup click handlers work in the same two steps.
void TFrmPelmar::ZPFCcostClick(TComponent* Sender) {
    ZPFCcostAssignSQL(Sender);
    EjecutarCapturaCampo(ZPFCcost);
}

// Offers only first-level nodes of the company's 'BI' trees marked CAP_FIJA = 'S'. The choice
// brings along the code and kind of its tree, since a level code is read together with the tree it
// belongs to.
void TFrmPelmar::ZPFSucursalAssignSQL(TComponent*) {
    ArmarLista(
        ZPFSucursal,
        {"SELECT COD_NIVE, NOM_NIVE, COD_ARBO, IDE_ARBO FROM GN_NIVEL WHERE COD_EMPR = " + EmpresaActual() +
         "  AND COD_ARBO IN (SELECT COD_ARBO FROM GN_ARBOL WHERE COD_EMPR = GN_NIVEL.COD_EMPR AND CAP_FIJA = "
         "'S' AND IDE_ARBO = 'BI') " +
         "  AND IDE_ARBO = 'BI' " + "  AND NUM_NIVE = 1 "},
        {QStringLiteral("Código"), QStringLiteral("Seccional"), QStringLiteral("Código Arbol"),
         QStringLiteral("Ide. Arbol")},
        {QStringLiteral("COD_NIVE"), QStringLiteral("COD_ARBO"), QStringLiteral("IDE_ARBO")},
        {QStringLiteral("COD_NIV1"), QStringLiteral("COD_ARBO"), QStringLiteral("IDE_ARBO")});
}

void TFrmPelmar::ZPFSucursalClick(TComponent* Sender) {
    ZPFSucursalAssignSQL(Sender);
    EjecutarCapturaCampo(ZPFSucursal);
}

void TFrmPelmar::ZPFDependenciaAssignSQL(TComponent*) {
    // The location's own values are numbers and one quoted tree kind; a quote inside the kind is
    // doubled so that it cannot end the literal.
    TDataSet* ds = DtmPelmar ? DtmPelmar->QryPelmar : nullptr;
    // Without a data module the condition compares with 0, so the statement stays well formed.
    auto numero = [ds](const char* campo) {
        return ds ? QString::number(ds->FieldByName(QString::fromLatin1(campo))->AsInteger())
                  : QStringLiteral("0");
    };
    QString ide = ds ? ds->FieldByName(QStringLiteral("IDE_ARBO"))->AsString() : QString();
    ide.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Lists the dependencies that have active contracts under the location's own seccional and
    // tree, so those fields of the record decide what is offered. Many contracts share one
    // dependency; DISTINCT reduces them to one row each.
    ArmarLista(ZPFDependencia,
               {"SELECT DISTINCT A.RMT_NIVE, C.NOM_NIVE FROM NM_CONTR A, GN_ANIVE B, GN_NIVEL C WHERE "
                "A.COD_EMPR = " +
                EmpresaActual() + "  AND B.COD_EMPR = A.COD_EMPR AND B.RMT_ANIV = A.RMT_NIVE " +
                "  AND C.COD_EMPR = B.COD_EMPR AND C.COD_NIVE = B.COD_NIVE AND C.COD_ARBO = B.COD_ARBO " +
                "  AND C.IDE_ARBO = B.IDE_ARBO AND C.NUM_NIVE = B.NUM_NIVE " +
                "  AND A.COD_NIV1 = " + numero("COD_NIV1") + "  AND A.COD_ARBO = " + numero("COD_ARBO") +
                "  AND A.IDE_ARBO = '" + ide + "'" + "  AND A.IND_ACTI = 'A' "},
               {QStringLiteral("Código"), QStringLiteral("Dependencia")}, {QStringLiteral("RMT_NIVE")},
               {QStringLiteral("RMT_NIVE")});
}

void TFrmPelmar::ZPFDependenciaClick(TComponent* Sender) {
    ZPFDependenciaAssignSQL(Sender);
    EjecutarCapturaCampo(ZPFDependencia);
}

void TFrmPelmar::ZPFZonaAssignSQL(TComponent*) {
    // Source and target names differ here: the zone's key is COD_UBIF in its own table and is
    // stored as COD_ZONA in the location.
    ArmarLista(ZPFZona,
               {QStringLiteral("SELECT COD_UBIF, NOM_UBIF"), QStringLiteral("  FROM NM_UBIFI"),
                " WHERE COD_EMPR = " + EmpresaActual()},
               {QStringLiteral("Código"), QStringLiteral("Zona")}, {QStringLiteral("COD_UBIF")},
               {QStringLiteral("COD_ZONA")});
}

void TFrmPelmar::ZPFZonaClick(TComponent* Sender) {
    ZPFZonaAssignSQL(Sender);
    EjecutarCapturaCampo(ZPFZona);
}

// Covers active contracts of the whole company, not just of the location's dependency. The
// contract number is part of each row, so a person with two active contracts appears twice, and
// the choice fills identification and contract together.
void TFrmPelmar::ZPFEmpleadoAssignSQL(TComponent*) {
    ArmarLista(
        ZPFEmpleado,
        {"SELECT DISTINCT BE.COD_EMPL, BE.APE_EMPL, BE.NOM_EMPL, NC.NRO_CONT FROM BI_EMPLE BE, NM_CONTR NC "
         "WHERE BE.COD_EMPR = NC.COD_EMPR AND BE.COD_EMPL = NC.COD_EMPL AND NC.COD_EMPR = " +
         EmpresaActual() + " AND " + "NC.IND_ACTI = 'A'"},
        {QStringLiteral("Identificación"), QStringLiteral("Apellido"), QStringLiteral("Nombre"),
         QStringLiteral("Contrato")},
        {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")},
        {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")});
}

void TFrmPelmar::ZPFEmpleadoClick(TComponent* Sender) {
    ZPFEmpleadoAssignSQL(Sender);
    EjecutarCapturaCampo(ZPFEmpleado);
}

// The selected field may be null, and other columns have no lookup, so both cases do nothing.
void TFrmPelmar::DBGrid1EditButtonClick(TComponent* Sender) {
    TField* f = DBGrid1->SelectedField();
    if (f && f->FieldName() == QLatin1String("COD_EMPL")) ZPFEmpleadoClick(Sender);
}

// -- organisation level ---------------------------------------------------------------------------

bool TFrmPelmar::MaestroEnEdicion() const {
    // Guards the code that writes into the location's fields: that code does not start an edit
    // itself, so the user must already be editing or inserting.
    TDataSet* ds = MasterDataSet();
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// Finds the company's fixed 'BI' tree, lets the user pick a level in it and writes tree and level
// into the record. Outside edit or insert mode it does nothing.
void TFrmPelmar::ZNivel1Click(TComponent*) {
    if (!DtmPelmar || !MaestroEnEdicion()) return;
    TDataSet* ds = DtmPelmar->QryPelmar;
    const int empresa = ds->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger();
    // The shared temporary query is closed before its statement changes, and closed again on both
    // paths below, with a tree and without one, so it is free before the level dialog opens.
    CdsTemporal->Close();
    CdsTemporal->SetCommandText(QStringLiteral(
        "SELECT COD_ARBO FROM GN_ARBOL  WHERE COD_EMPR = :P_COD_EMPR     AND IDE_ARBO = 'BI'    "
        "AND CAP_FIJA = 'S' "));
    CdsTemporal->Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(qint16(empresa));
    CdsTemporal->Open();
    if (CdsTemporal->IsEmpty()) {
        CdsTemporal->Close();
        throw Exception(QStringLiteral("No se encontro un árbol activo en la empresa"));
    }
    const int arbol = CdsTemporal->FieldByName(QStringLiteral("COD_ARBO"))->AsInteger();
    CdsTemporal->Close();
    ZNivel1->SetMaxNive(8);
    ZNivel1->EjecutarFrmNiveles(empresa, arbol, QStringLiteral("BI"));
    // Cancelling leaves the record untouched. After an accepted choice the tree code, its kind and
    // the level are set together, so that the level never stands beside another tree's code.
    if (!ZNivel1->BtnOK) return;
    ds->FieldByName(QStringLiteral("COD_ARBO"))->SetAsInteger(arbol);
    ds->FieldByName(QStringLiteral("IDE_ARBO"))->SetAsString(QStringLiteral("BI"));
    ds->FieldByName(QStringLiteral("RMT_NIVE"))->SetAsInteger(ZNivel1->Niveles[0]);
}

// -- address --------------------------------------------------------------------------------------

bool TFrmPelmar::PaisConDireccionCodificada() const {
    // Coded addresses apply when the company's country field holds 1. With no company data, no row
    // or no such field the answer is false, and the address is typed freely.
    if (!CdsGnEmpre || !CdsGnEmpre->Active() || CdsGnEmpre->IsEmpty()) return false;
    TField* pais = CdsGnEmpre->FindField(QStringLiteral("PAI_EMPR"));
    return pais && pais->AsInteger() == 1;
}

// Only an accepted dialog changes the record, and it changes just the field: posting is left to
// the user. The unique_ptr frees the editor on each way out, cancel included.
void TFrmPelmar::AbrirEditorDireccion() {
    if (!MaestroEnEdicion()) return;
    auto editor = std::make_unique<TFrmDireccion>(this, short(Application->Tag()), DCOMCnction);
    // Called by hand before the dialog is shown, because make_unique runs nothing but the
    // constructor.
    editor->AfterConstruction();
    if (editor->ShowModal() != mrOk) return;
    MasterDataSet()->FieldByName(QStringLiteral("DIR_UBIC"))->SetAsString(editor->gStDireccion);
}

void TFrmPelmar::DBEdtDirUbicClick(TComponent*) {
    if (PaisConDireccionCodificada()) AbrirEditorDireccion();
}

// The typed character is cleared before the editor opens, so it does not land in the address. It
// is swallowed even when the location is not being edited and no editor appears.
void TFrmPelmar::DBEdtDirUbicKeyPress(TComponent*, QChar& Key) {
    if (!PaisConDireccionCodificada()) return;
    // Coded addresses are only composed in the editor.
    Key = QChar();
    AbrirEditorDireccion();
}

// -- bulk employee load ---------------------------------------------------------------------------

void TFrmPelmar::Button1Click(TComponent*) {
    // Assigns the active employees of the location's dependency in one server call. The steps
    // depend on each other: store the record, make sure it has a number, ask about the capacity,
    // insert, then reload the list and report how many were added.
    if (!DtmPelmar) return;
    SClientDataSet* qry = DtmPelmar->QryPelmar;
    if (!qry->Active() || qry->IsEmpty()) throw Exception(QStringLiteral("No se ha cargado registro"));
    // The employees are filed under the location's number, which a new location only receives
    // when it is stored; a changed unit must be stored before its employees are looked up.
    if (qry->State() == dsInsert || qry->State() == dsEdit) qry->Post();
    // Checked after the post and not before, because a new location is still without its number
    // until it has been stored.
    if (qry->FieldByName(QStringLiteral("RMT_UBIF"))->IsNull())
        throw Exception(
            QStringLiteral("La ubicación no tiene número: guárdela antes de cargar sus empleados."));
    DtmPelmar->RecibeEmpleados();
    // Told no, nothing of the load is stored.
    if (!DtmPelmar->QryPelmarCAP_MAXI->IsNull()) {
        // The count is fetched only if the location has a capacity; a blank one means no limit,
        // and the load goes on without a question.
        const int porCargar = DtmPelmar->EmpleadosPorCargar();
        if (!DtmPelmar->ConfirmarCapacidad(
                porCargar,
                QStringLiteral("cargar los %1 empleado(s) activos de la dependencia").arg(porCargar)))
            return;
    }
    IAppServer* servidor = DCOMCnction->AppServer();
    QVariantList fecha;
    // The time comes from the server and travels with the request, so the rows do not depend on
    // this workstation's clock.
    const QVariant ahora = servidor->Call(QStringLiteral("BuscarFechaServidor"), fecha);
    auto entero = [qry](const char* campo) {
        return qry->FieldByName(QString::fromLatin1(campo))->AsInteger();
    };
    // The first entry is the text of the insert statement and the others are its values, sent
    // without names. Their order must therefore match the parameters of QryInsSoUbiem: a change to
    // that statement needs the same change here.
    QVariantList solicitud{DtmPelmar->QryInsSoUbiem->SQL().ToStringList().join(QLatin1Char('\n')),
                           CodiUsua(),
                           ahora,
                           QStringLiteral("A"),
                           entero("RMT_UBIF"),
                           Application->Tag(),
                           entero("COD_ARBO"),
                           entero("COD_NIV1"),
                           entero("COD_CCOS"),
                           entero("RMT_NIVE")};
    SClientDataSet* empleados = DtmPelmar->QrySoUbiem;
    // Counted before the insert, because the number of added employees is found as a difference. A
    // closed list counts as 0.
    const int antes = empleados->Active() ? empleados->RecordCount() : 0;
    QVariantList args{solicitud, QVariant(), QString()};
    // Any code other than 0 is a failure, and the server's text for it comes back in the third
    // argument. The exception leaves before the list is reloaded or a count is shown.
    const int codigo = servidor->Call(QStringLiteral("EjecutarSQL"), args).toInt();
    if (codigo != 0)
        throw Exception(QStringLiteral("Error insertando en la tabla SO_UBIEM: ") + args.value(2).toString());
    // Reopened for the current location: a location posted just now was scrolled to before it
    // had its number, so the list's parameters still name no location.
    DtmPelmar->OlvidarPagina();
    // The scroll handler is called directly because the location has not moved, so no scroll event
    // would reopen the employee list.
    DtmPelmar->QryPelmarAfterScroll(qry);
    DtmPelmar->EmpleadosCambiados();
    // With 3 employees before and 8 after, 5 were loaded. If all of them were already assigned the
    // difference is 0, and the second message explains why nothing was added.
    const int cargados = (empleados->Active() ? empleados->RecordCount() : 0) - antes;
    Application->MessageBox(
        cargados > 0 ? QStringLiteral("Se cargaron %1 empleado(s) activos de la dependencia.").arg(cargados)
                     : QStringLiteral("No se cargó ningún empleado: los empleados activos de la dependencia ya "
                                      "están en la ubicación, o la dependencia no tiene empleados activos."),
        Application->Title(), MB_OK | MB_ICONINFORMATION);
}
