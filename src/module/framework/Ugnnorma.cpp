/*
 * Builds the master maintenance form entirely in code and runs its working session against a
 * remote application server. The constructor creates controls, menus, datasets and the connection
 * object. GnNormaFormCreate adds the parameter menu and the change-log list. The first show with a
 * master dataset leads to FormCreate, which takes the host's session values, connects, logs in,
 * turns the reply into permissions, and then selects a company and opens the data. The resulting
 * rights stay in the gStPerm globals, which the dataset and grid handlers consult before each
 * edit, insert or delete. Session values must be in place before the connection opens, and
 * permissions before the data does. Closing reports the exit to the server, and destruction
 * removes the application hooks and frees the session lists.
 */
#include "module/framework/Ugnnorma.h"

#include "module/audit/ZDatasetLog.h"
#include "module/audit/ZDatasetLogList.h"
#include "module/controls/UTesmarDBgrid.h"
#include "module/controls/UZNavegador.h"
#include "module/controls/ZsCmCod.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/dialogs/UDlgDependInfo.h"
#include "module/dialogs/UDlgDigiflags.h"
#include "module/framework/LibreriasZel.h"
#include "module/host/Gn_globa.h"
#include "module/notes/ZNotas.h"
#include "module/qbe/ZDBQBE.h"
#include "module/translation/UZLngDefi.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/dbctrls/TDBRadioGroup.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysInfo.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TApplicationEvents.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TColorDialog.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGridPanel.h"
#include "platform/ui/TImage.h"
#include "platform/report/TfrxPreviewForm.h"
#include "platform/report/TfrxReport.h"
#include "platform/remote/TTransport.h"
#include "platform/ui/NetworkWait.h"
#include "platform/ui/TDataModule.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TToolBar.h"
#include "platform/ui/TToolButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/TSpeedButton.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

// The destructor resets this pointer only when it still names the object being freed, so a newer
// form's reference survives the end of an older one.
TfrmFormaMaestro* frmFormaMaestro = nullptr;

// AplicarPermisos fills these five letters from the login reply. The handlers compare them with
// "N" alone, so any other value counts as allowed, and that includes the empty string they hold
// before the login.
QString gStPermModificar;
QString gStPermInsertar;
QString gStPermBorrar;
QString gStPermConsultar;
QString gStPermImprimir;
bool gBoAuditor = false;
bool gBoColoresCambiados = false;
// Holds the master's command text as it stands after the last company change, taken once the query
// control has done its work.
QString gStSqlBase;
TStringList* gLstDigiflags = nullptr;
TZDatasetLogList* gLstDatasetLog = nullptr;
QString gStDireccionIP;
// Engine code from item 0 of the login reply. CaptionConexion distinguishes "ORA", "MSSQL" and
// "PG"; another value keeps the neutral colour.
QString gStMotor;
QString gStCarpetaConsultas;

// Resting text of the status panel. MostrarAyuda and ObjectMouseLeave return to it when there is
// no hint to show.
const QString TfrmFormaMaestro::kTextoAyuda =
    QStringLiteral("Para buscar registros pulse «Query By Example»; F1 abre la ayuda.");

namespace {

// Toolbar rights are lost on "N", while the group menu entries need an explicit "S". A letter that
// is neither therefore leaves a button in place but shows no group entry.
const QString kN = QStringLiteral("N");
const QString kS = QStringLiteral("S");

// Clearing a button that is already absent changes nothing, so the permission steps may remove
// overlapping groups without checking what an earlier step took away.
TButtonSet Sin(TButtonSet set, std::initializer_list<TNavigateBtn> buttons) {
    return set & ~NavButtons(buttons);
}

// A width of 0 leaves the panel's width as it is, for panels whose alignment decides it. The
// caption is emptied last, so that no text taken from the name can remain on the panel.
TPanel* NuevoPanel(TComponent* owner, TWinControl* parent, const QString& name, int align, int width = 0) {
    auto* p = new TPanel(owner);
    p->SetName(name);
    p->SetParent(parent);
    p->SetAlign(align);
    if (width > 0) p->SetWidth(width);
    p->SetCaption(QString());
    return p;
}

// The item is appended, so the order of the calls is the order of the entries on screen. The owner
// and the parent item are separate: the first is the component owner, the second fixes the place
// in the menu.
TMenuItem* NuevoItem(TComponent* owner, TMenuItem* parent, const QString& name, const QString& caption) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

// Every button is left-aligned and 28 pixels wide. Its place in the row comes from the Left value
// the caller sets afterwards.
TSpeedButton* NuevoBoton(TComponent* owner, TWinControl* parent, const QString& name, const QString& hint) {
    auto* b = new TSpeedButton(owner);
    b->SetName(name);
    b->SetParent(parent);
    b->SetAlign(alLeft);
    b->SetWidth(28);
    b->SetHint(hint);
    return b;
}

/// Frees the lists the start-up creates; the change-log list belongs to the form.
void FreeSessionLists() {
    // Each pointer is reset along with its delete, and deleting null does nothing in C++, so both
    // FormDestroy and ClearModuleSession can call this in either order.
    delete gLstDigiflags;
    gLstDigiflags = nullptr;
    // Cleared before the delete, so that nothing freed with the list finds it half gone.
    TZDatasetToExportList* exportar = gLstExportar;
    gLstExportar = nullptr;
    delete exportar;
    TZListComponents* componentes = gLstComponentes;
    gLstComponentes = nullptr;
    delete componentes;
    gLstDatasetLog = nullptr;
}

} // namespace

void ClearModuleSession() {
    // Returns the shared context and then this module's globals to their starting values, so that
    // a following session does not begin with the rights, query text or lists of the previous one.
    // The loop works on addresses, which is why clear() reaches the globals themselves and not
    // copies.
    ClearSessionContext();
    for (QString* value : {&gStPermModificar, &gStPermInsertar, &gStPermBorrar, &gStPermConsultar,
                           &gStPermImprimir, &gStSqlBase, &gStDireccionIP, &gStMotor, &gStCarpetaConsultas})
        value->clear();
    gBoAuditor = false;
    gBoColoresCambiados = false;
    FreeSessionLists();
}

// Turns the host's string, a company code followed by a type letter and up to nine flags, into
// nine letters. For "12CSNSS" with type "C" the letter is at position 3, so Flags[0] to Flags[3]
// become S, N, S, S and the other five stay "N". AplicarPermisos reads the result by index.
TPermisos TPermisos::Derivar(const QString& pStPermisos, const QString& pStTipo) {
    TPermisos p;
    for (QString& f : p.Flags)
        f = kN;
    // The search prefers "C", then "D", then "A", whichever stands first in the text. PasoSesion
    // looks for the letter in the same order, and the two must agree, or the company code and the
    // flags would be cut at different places.
    int pos = Pos(QStringLiteral("C"), pStPermisos);
    if (pos == 0) pos = Pos(QStringLiteral("D"), pStPermisos);
    if (pos == 0) pos = Pos(QStringLiteral("A"), pStPermisos);
    // Copy beyond the end gives an empty string, which becomes "N". A short string, or one without
    // a type letter, therefore denies what it does not state.
    auto flag = [&](int k) {
        const QString c = pos > 0 ? Copy(pStPermisos, pos + k, 1) : QString();
        return c.isEmpty() ? kN : c;
    };
    // Type "C" takes all nine flags from the text. Any type other than the three handled here
    // leaves every flag at "N".
    if (pStTipo == QStringLiteral("C")) {
        for (int k = 1; k <= 9; ++k)
            p.Flags[k - 1] = flag(k);
    } else if (pStTipo == QStringLiteral("A")) {
        // An auditor may consult and print, nothing more; the flags in the text are not read for
        // this type. Auditor also makes ConsultaInicial add the audit columns to the grid.
        p.Flags[3] = kS;
        p.Flags[4] = kS;
        p.Auditor = true;
    } else if (pStTipo == QStringLiteral("D")) {
        // Type "D" is granted the first five rights outright. Only the four group operations,
        // flags 6 to 9 of the text, are still read from it.
        for (int k = 1; k <= 5; ++k)
            p.Flags[k - 1] = kS;
        for (int k = 6; k <= 9; ++k)
            p.Flags[k - 1] = flag(k);
    }
    return p;
}

TfrmFormaMaestro::TfrmFormaMaestro(TComponent* AOwner) : TFrmCliAncestro(AOwner) {
    // The host embeds the form into its own window, so the form brings no frame of its own.
    SetBorderStyle(bsNone);
    SetAlign(alClient);
    // With key preview the form sees keys before the focused control does. The Tab handling in
    // FormKeyPress and the F1 handler below depend on it.
    SetKeyPreview(true);
    SetShowHint(true);
    Font()->SetName(QStringLiteral("Arial"));
    Font()->SetSize(8);
    SetBounds(0, 0, 900, 560);

    GridPanel1 = new TGridPanel(this);
    GridPanel1->SetName(QStringLiteral("GridPanel1"));
    GridPanel1->SetParent(this);
    GridPanel1->SetAlign(alTop);
    GridPanel1->SetCaption(QString());
    GridPanel1->SetHeight(65);
    GridPanel1->SetColumnCount(2);
    GridPanel1->SetRowCount(1);
    // Two columns: the toolbar takes what the 185-pixel logo column leaves.
    PnlTesmar = NuevoPanel(this, GridPanel1, QStringLiteral("PnlTesmar"), alRight, 185);
    PnlMenu = NuevoPanel(this, GridPanel1, QStringLiteral("PnlMenu"), alClient);
    ImgTesmar = new TImage(this);
    ImgTesmar->SetName(QStringLiteral("ImgTesmar"));
    ImgTesmar->SetParent(PnlTesmar);
    ImgTesmar->SetAlign(alClient);
    ImgTesmar->SetHint(QStringLiteral("Acerca de Tesmar"));
    ImgTesmar->SetCenter(true);
    ImgTesmar->Picture()->Bitmap()->Assign(LoadBitmapResource(QStringLiteral("TESMAR")));
    ImgTesmar->OnClick = [this](TComponent* s) { ImgTesmarClick(s); };

    cmbEmpresa = new TZsCmbCodigo(this);
    cmbEmpresa->SetName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->SetParent(PnlMenu);
    cmbEmpresa->SetBounds(4, 4, 260, 22);
    cmbEmpresa->SetColor(clInfoBk);
    cmbEmpresa->Font()->SetName(QStringLiteral("Arial"));
    cmbEmpresa->Font()->SetColor(clNavy);
    cmbEmpresa->Font()->SetStyle(fsBold);
    cmbEmpresa->OnChange = [this](TComponent* s) { cmbEmpresaChange(s); };

    auto* barra = NuevoPanel(this, PnlMenu, QStringLiteral("PnlBotones"), alBottom);
    barra->SetHeight(32);
    // Left to right; each button's Left keeps its place among the left-aligned controls.
    int x = 0;
    // The lambda holds x by reference, so each call moves the next button 28 pixels to the right.
    // Controls that are not plain buttons advance x by hand and must do so in the same
    // left-to-right sequence.
    auto boton = [this, barra, &x](const QString& name, const QString& hint) {
        TSpeedButton* b = NuevoBoton(this, barra, name, hint);
        b->SetLeft(x);
        b->SetFlat(true);
        x += 28;
        return b;
    };
    SpdBttnCorreo = boton(QStringLiteral("SpdBttnCorreo"), QStringLiteral("Correo Electrónico"));
    SpdBttnCorreo->OnClick = [this](TComponent* s) { SpdBttnCorreoClick(s); };
    SpeedButton2 = boton(QStringLiteral("SpeedButton2"), QStringLiteral("Copiar Registro"));
    SpeedButton2->OnClick = [this](TComponent* s) { SpeedButton2Click(s); };
    SpeedButton4 = boton(QStringLiteral("SpeedButton4"), QStringLiteral("Pegar Registro"));
    SpeedButton4->OnClick = [this](TComponent* s) { SpeedButton4Click(s); };
    spbReporte = boton(QStringLiteral("spbReporte"), QStringLiteral("Imprimir Reporte"));
    spbPreview = boton(QStringLiteral("spbPreview"), QStringLiteral("Presentación Preliminar"));
    ZNvgdrFrm = new TZNavegador(this);
    ZNvgdrFrm->SetName(QStringLiteral("ZNvgdrFrm"));
    ZNvgdrFrm->SetParent(barra);
    ZNvgdrFrm->SetAlign(alLeft);
    ZNvgdrFrm->SetLeft(x);
    // Nine button widths, matching the nine buttons made visible on this navigator further down.
    // Changing that set means changing this width and the step of x with it.
    ZNvgdrFrm->SetWidth(9 * 28);
    x += 9 * 28;
    DBQbe1 = new TZSDBQbe(this);
    DBQbe1->SetName(QStringLiteral("DBQbe1"));
    DBQbe1->SetParent(barra);
    DBQbe1->SetAlign(alLeft);
    DBQbe1->SetLeft(x);
    DBQbe1->SetWidth(28);
    DBQbe1->SetPermiteFiltro(true);
    DBQbe1->OnClick = [this](TComponent* s) { DBQbe1Click(s); };
    x += 28;
    SpeedButton1 = boton(QStringLiteral("SpeedButton1"), QStringLiteral("Forma / Tabla"));
    SpeedButton1->OnClick = [this](TComponent* s) { SpeedButton1Click(s); };
    SpdBttnGraph = boton(QStringLiteral("SpdBttnGraph"), QStringLiteral("Cubo / Gráficas"));
    NotasTesmar = new TZNotas(this);
    NotasTesmar->SetName(QStringLiteral("NotasTesmar"));
    NotasTesmar->SetParent(barra);
    NotasTesmar->SetAlign(alLeft);
    NotasTesmar->SetLeft(x);
    NotasTesmar->SetWidth(28);
    x += 28;
    SpdBttnReportes = boton(QStringLiteral("SpdBttnReportes"), QStringLiteral("Reportes Dinámicos"));
    SpBAyuda = boton(QStringLiteral("SpBAyuda"), QStringLiteral("Combinación con Word"));
    SpExportaExcel = boton(QStringLiteral("SpExportaExcel"), QStringLiteral("Exportar Excel"));
    spAccessExport = boton(QStringLiteral("spAccessExport"), QStringLiteral("Exportar MS Access"));
    // Each control moved past the others in turn ends in this order, whatever the order the
    // alignment found them in.
    int orden = 0;
    for (TControl* c :
         std::initializer_list<TControl*>{SpdBttnCorreo, SpeedButton2, SpeedButton4, spbReporte, spbPreview,
                                          ZNvgdrFrm, DBQbe1, SpeedButton1, SpdBttnGraph, NotasTesmar,
                                          SpdBttnReportes, SpBAyuda, SpExportaExcel, spAccessExport})
        c->SetLeft(100000 + orden++);
    // In a window too narrow for the buttons and the logo, the logo steps aside: every button stays
    // in sight (8: the panels' borders).
    GridPanel1->OnResize = [this, botones = x](TComponent*) {
        // The row adds up to 22 widths of 28, or 616 pixels. A client width of 809 is the first
        // that keeps the logo, since 809 - 616 - 8 = 185; at 808 its width becomes 0. The capture
        // copies x because the local variable is gone when a resize arrives.
        PnlTesmar->SetWidth(GridPanel1->ClientWidth() - botones - 8 >= 185 ? 185 : 0);
    };
    ColorGrilla = new TColorDialog(this);
    ColorGrilla->SetName(QStringLiteral("ColorGrilla"));

    // Second row: the saved queries and the audit-date filter beside the company selector.
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetParent(PnlMenu);
    ToolBar1->SetAlign(alNone);
    // As wide as its button: a drop-down button is wider than a plain one.
    ToolBar1->SetBounds(268, 3, 0, 26);
    ToolBar1->SetAutoSize(true);
    ToolBar1->SetFlat(true);
    ToolBar1->SetShowHint(false);
    ImageList1 = new TImageList(this);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    ImageList1->SetHeight(16);
    PpFiltro = new TPopupMenu(this);
    PpFiltro->SetName(QStringLiteral("PpFiltro"));
    PpFiltro->OnPopup = [this](TComponent* s) { PpFiltroPopup(s); };
    TBtnFiltro = new TToolButton(this);
    TBtnFiltro->SetName(QStringLiteral("TBtnFiltro"));
    TBtnFiltro->SetParent(ToolBar1);
    TBtnFiltro->SetHint(QStringLiteral("Ejecutar Filtros"));
    TBtnFiltro->SetStyle(tbsDropDown);
    TBtnFiltro->SetDropdownMenu(PpFiltro);
    TBtnFiltro->SetImageIndex(0);
    // The click lists the saved queries and shows them at once, so one click reaches them.
    TBtnFiltro->OnClick = [this](TComponent* s) {
        TBtnFiltroClick(s);
        TBtnFiltro->DropDown();
    };
    SpFiltroFecha = new TSpeedButton(this);
    SpFiltroFecha->SetName(QStringLiteral("SpFiltroFecha"));
    SpFiltroFecha->SetParent(PnlMenu);
    // The position comes from the toolbar's current width, so this must stay after TBtnFiltro has
    // been put into the bar. Earlier, the bar would still have the zero width given to it above.
    SpFiltroFecha->SetBounds(ToolBar1->Left() + ToolBar1->Width() + 2, 2, 28, 28);
    SpFiltroFecha->SetFlat(true);
    SpFiltroFecha->SetHint(QStringLiteral("Seleccionar X Fecha Auditoria"));
    SpFiltroFecha->OnClick = [this](TComponent* s) { SpFiltroFechaClick(s); };
    PnlFecFilt = new TPanel(this);
    PnlFecFilt->SetName(QStringLiteral("PnlFecFilt"));
    PnlFecFilt->SetParent(PnlMenu);
    PnlFecFilt->SetBounds(0, 0, 210, 26);
    PnlFecFilt->SetVisible(false);
    // Both date boxes share one key handler and one exit handler, which receive the box concerned
    // as Sender.
    auto nuevaFecha = [this](const QString& name, int left) {
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetParent(PnlFecFilt);
        e->SetBounds(left, 2, 87, 22);
        e->SetMaxLength(10);
        e->OnKeyPress = [this](TComponent* s, QChar& k) { EdtFecFiltKeyPress(s, k); };
        e->OnExit = [this](TComponent* s) { EdtFecFiltExit(s); };
        return e;
    };
    EdtFecIfil = nuevaFecha(QStringLiteral("EdtFecIfil"), 2);
    EdtFecFfil = nuevaFecha(QStringLiteral("EdtFecFfil"), 92);
    SpFecFiltr = new TBitBtn(this);
    SpFecFiltr->SetName(QStringLiteral("SpFecFiltr"));
    SpFecFiltr->SetParent(PnlFecFilt);
    SpFecFiltr->SetBounds(182, 2, 23, 22);
    SpFecFiltr->SetCaption(QString());

    dtsFrm = new TDataSource(this);
    dtsFrm->SetName(QStringLiteral("dtsFrm"));
    // No dataset is attached here, so dtsFrmDataChange and DBGFrmKeyDown test for a missing one
    // before they use it.
    dtsFrm->OnDataChange = [this](TDataSource* s, TField* f) { dtsFrmDataChange(s, f); };

    ZNvgdrFrm->SetDataSource(dtsFrm);
    // This is the full set before login. AplicarPermisos later reads it back and only removes
    // buttons from it.
    ZNvgdrFrm->SetVisibleButtons(
        NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel}));
    ZNvgdrFrm->SetFlat(true);

    PnlStatus = NuevoPanel(this, this, QStringLiteral("PnlStatus"), alBottom);
    PnlStatus->SetHeight(20);
    Panel4 = NuevoPanel(this, PnlStatus, QStringLiteral("Panel4"), alLeft, 80);
    pnlMotor = NuevoPanel(this, PnlStatus, QStringLiteral("pnlMotor"), alRight, 16);
    pnlPrograma = NuevoPanel(this, PnlStatus, QStringLiteral("pnlPrograma"), alRight, 80);
    pnlUsuario = NuevoPanel(this, PnlStatus, QStringLiteral("pnlUsuario"), alRight, 160);
    pnlEmpresa = NuevoPanel(this, PnlStatus, QStringLiteral("pnlEmpresa"), alRight, 120);
    dbtEmpresa = new TLabel(this);
    dbtEmpresa->SetName(QStringLiteral("dbtEmpresa"));
    dbtEmpresa->SetParent(pnlEmpresa);
    dbtEmpresa->SetAlign(alClient);
    dbtEmpresa->SetAlignment(taCenter);
    PD = NuevoPanel(this, PnlStatus, QStringLiteral("PD"), alClient);
    PD->SetCaption(kTextoAyuda);

    // The audit strip is for display: its three data controls are disabled and follow act_usua,
    // act_hora and act_esta of the current row.
    pnlAuditor = NuevoPanel(this, this, QStringLiteral("pnlAuditor"), alBottom);
    pnlAuditor->SetHeight(34);
    auto* lblUsuario = new TLabel(this);
    lblUsuario->SetName(QStringLiteral("LblUsuario"));
    lblUsuario->SetParent(pnlAuditor);
    lblUsuario->SetBounds(6, 10, 44, 14);
    lblUsuario->SetCaption(QStringLiteral("Usuario"));
    DBEUsuario = new TDBEdit(this);
    DBEUsuario->SetName(QStringLiteral("DBEUsuario"));
    DBEUsuario->SetParent(pnlAuditor);
    DBEUsuario->SetBounds(52, 6, 80, 21);
    DBEUsuario->SetDataSource(dtsFrm);
    DBEUsuario->SetDataField(QStringLiteral("act_usua"));
    DBEUsuario->SetMaxLength(8);
    DBEUsuario->SetEnabled(false);
    auto* lblFecha = new TLabel(this);
    lblFecha->SetName(QStringLiteral("LblFecha"));
    lblFecha->SetParent(pnlAuditor);
    lblFecha->SetBounds(142, 10, 60, 14);
    lblFecha->SetCaption(QStringLiteral("Fecha/Hora"));
    DBEFecha = new TDBEdit(this);
    DBEFecha->SetName(QStringLiteral("DBEFecha"));
    DBEFecha->SetParent(pnlAuditor);
    DBEFecha->SetBounds(206, 6, 130, 21);
    DBEFecha->SetDataSource(dtsFrm);
    DBEFecha->SetDataField(QStringLiteral("act_hora"));
    DBEFecha->SetEnabled(false);
    dbrgAuditor = new TDBRadioGroup(this);
    dbrgAuditor->SetName(QStringLiteral("dbrgAuditor"));
    dbrgAuditor->SetParent(pnlAuditor);
    dbrgAuditor->SetBounds(346, 0, 280, 32);
    dbrgAuditor->SetColumns(3);
    dbrgAuditor->Items()->Add(QStringLiteral("Adicionó"));
    dbrgAuditor->Items()->Add(QStringLiteral("Modificó"));
    dbrgAuditor->Items()->Add(QStringLiteral("Temporal"));
    // Values runs parallel to Items, so a stored "M" selects the second button, "Modificó". Both
    // lists need the same order and the same length.
    dbrgAuditor->Values()->Add(QStringLiteral("A"));
    dbrgAuditor->Values()->Add(QStringLiteral("M"));
    dbrgAuditor->Values()->Add(QStringLiteral("T"));
    dbrgAuditor->SetDataSource(dtsFrm);
    dbrgAuditor->SetDataField(QStringLiteral("act_esta"));
    dbrgAuditor->SetEnabled(false);

    PpMGrilla = new TPopupMenu(this);
    PpMGrilla->SetName(QStringLiteral("PpMGrilla"));
    ColorFoco1 =
        NuevoItem(this, PpMGrilla->Items(), QStringLiteral("ColorFoco1"), QStringLiteral("Color Foco"));
    ColorFoco1->OnClick = [this](TComponent* s) { ColorFoco1Click(s); };
    DesactivarColores1 = NuevoItem(this, PpMGrilla->Items(), QStringLiteral("DesactivarColores1"),
                                   QStringLiteral("Desactivar Colores"));
    DesactivarColores1->OnClick = [this](TComponent* s) { DesactivarColores1Click(s); };
    ColoresDefault1 = NuevoItem(this, PpMGrilla->Items(), QStringLiteral("ColoresDefault1"),
                                QStringLiteral("Colores Default"));
    ColoresDefault1->OnClick = [this](TComponent* s) { ColoresDefault1Click(s); };
    ColorFilaA1 =
        NuevoItem(this, PpMGrilla->Items(), QStringLiteral("ColorFilaA1"), QStringLiteral("Color Fila A"));
    ColorFilaA1->OnClick = [this](TComponent* s) { ColorFilaA1Click(s); };
    ColorFilaB1 =
        NuevoItem(this, PpMGrilla->Items(), QStringLiteral("ColorFilaB1"), QStringLiteral("Color Fila B"));
    ColorFilaB1->OnClick = [this](TComponent* s) { ColorFilaB1Click(s); };
    DBGFrm = new TTesmarDBgrid(this);
    DBGFrm->SetName(QStringLiteral("DBGFrm"));
    DBGFrm->SetParent(this);
    DBGFrm->SetAlign(alClient);
    DBGFrm->SetDataSource(dtsFrm);
    DBGFrm->SetOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                       dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgTitleClick |
                       dgTitleHotTrack);
    DBGFrm->SetColorFilaA(TColor(16514043));
    DBGFrm->SetColorFilaB(clInfoBk);
    DBGFrm->SetColorFoco(TColor(16744448));
    DBGFrm->SetPopupMenu(PpMGrilla);
    DBGFrm->OnKeyDown = [this](TComponent* s, Word& k, TShiftState sh) { DBGFrmKeyDown(s, k, sh); };
    DBGFrm->OnKeyPress = [this](TComponent* s, QChar& k) { DBGFrmKeyPress(s, k); };
    DBGFrm->OnDblClick = [this](TComponent* s) { DBGFrmDblClick(s); };

    // The scroll box fills the same client area as the grid and starts hidden. Navigators placed
    // inside it are found later by AplicarPermisosDetalle, which walks this container.
    ScBFrm = new TScrollBox(this);
    ScBFrm->SetName(QStringLiteral("ScBFrm"));
    ScBFrm->SetParent(this);
    ScBFrm->SetAlign(alClient);
    ScBFrm->SetVisible(false);

    // The client datasets below all use this one connection. Reconectar compares against it to
    // decide whose pending changes to send.
    DCOMCnction = new SDCOMConnection(this);
    DCOMCnction->SetName(QStringLiteral("DCOMCnction"));
    CdsGnEmpre = new TClientDataSet(this);
    CdsGnEmpre->SetName(QStringLiteral("CdsGnEmpre"));
    CdsGnEmpre->SetRemoteServer(DCOMCnction);
    CdsGnEmpre->SetProviderName(QStringLiteral("DtsGnEmpre"));
    // Created by hand because cmbEmpresaChange looks the parameter up by name before each opening.
    CdsGnEmpre->Params().CreateParam(TFieldType::ftSmallint, QStringLiteral("PSM_COD_EMPR"));
    DtsGnEmpre = new TDataSource(this);
    DtsGnEmpre->SetName(QStringLiteral("DtsGnEmpre"));
    DtsGnEmpre->SetDataSet(CdsGnEmpre);
    CdsGnUempr = new TClientDataSet(this);
    CdsGnUempr->SetName(QStringLiteral("CdsGnUempr"));
    CdsGnUempr->SetRemoteServer(DCOMCnction);
    CdsGnUempr->SetProviderName(QStringLiteral("DtsPGnUempr"));
    CdsGnUempr->SetCommandText(QStringLiteral("select * from gn_uempr where cod_usua = :P_COD_USUA"));
    // A scratch dataset shared by several steps: CargarDigiflags runs its query on it and the
    // translation start-up receives it too. Code that borrows it should leave it closed,
    // unfiltered and without command text.
    CdsTemporal = new TClientDataSet(this);
    CdsTemporal->SetName(QStringLiteral("CdsTemporal"));
    CdsTemporal->SetRemoteServer(DCOMCnction);
    CdsTemporal->SetProviderName(QStringLiteral("DtsPTemporal"));
    CdsTmpExpExcel = new SClientDataSet(this);
    CdsTmpExpExcel->SetName(QStringLiteral("CdsTmpExpExcel"));
    CdsTmpExpExcel->SetRemoteServer(DCOMCnction);
    CdsTmpExpExcel->SetProviderName(QStringLiteral("DtsPExpExcel"));
    ZDtstLgFrm = new TZDatasetLog(this);
    ZDtstLgFrm->SetName(QStringLiteral("ZDtstLgFrm"));
    ZDtstLgFrm->SetEnabled(true);
    ZDtstLgFrm->SetCloseTime(60000);

    ApplicationEvents = new TApplicationEvents(this);
    ApplicationEvents->SetName(QStringLiteral("ApplicationEvents"));
    ApplicationEvents->OnModalBegin = [this](TComponent* s) { ApplicationEventsModalBegin(s); };
    ApplicationEvents->OnModalEnd = [this](TComponent* s) { ApplicationEventsModalEnd(s); };

    MMnFrm = new TMainMenu(this);
    MMnFrm->SetName(QStringLiteral("MMnFrm"));
    TMenuItem* archivo =
        NuevoItem(this, MMnFrm->Items(), QStringLiteral("Archivo1"), QStringLiteral("&Archivo"));
    Imprimir3 =
        NuevoItem(this, archivo, QStringLiteral("Imprimir3"), QStringLiteral("Presentacion Preliminar"));
    PrepararPgina1 =
        NuevoItem(this, archivo, QStringLiteral("PrepararPgina1"), QStringLiteral("Preparar Página ..."));
    Imprimir1 = NuevoItem(this, archivo, QStringLiteral("Imprimir1"), QStringLiteral("Imprimir ..."));
    GenerarReportes1 =
        NuevoItem(this, archivo, QStringLiteral("GenerarReportes1"), QStringLiteral("Generar Reportes"));
    TMenuItem* edicion =
        NuevoItem(this, MMnFrm->Items(), QStringLiteral("Edicin1"), QStringLiteral("&Edición"));
    Cortar1 = NuevoItem(this, edicion, QStringLiteral("Cortar1"), QStringLiteral("Cortar Registro"));
    Cortar1->SetVisible(false);
    Cortar1->OnClick = [this](TComponent* s) { SpbCortarClick(s); };
    Copiar1 = NuevoItem(this, edicion, QStringLiteral("Copiar1"), QStringLiteral("Copiar Registro"));
    Copiar1->OnClick = [this](TComponent* s) { spCopiarClick(s); };
    Pegar1 = NuevoItem(this, edicion, QStringLiteral("Pegar1"), QStringLiteral("Pegar Registro"));
    Pegar1->OnClick = [this](TComponent* s) { SpbPegarClick(s); };
    QBE1 = NuevoItem(this, edicion, QStringLiteral("QBE1"), QStringLiteral("QBE"));
    QBE1->OnClick = [this](TComponent* s) { QBE1Click(s); };
    Tabla1 = NuevoItem(this, edicion, QStringLiteral("Tabla1"), QStringLiteral("Tabla"));
    Tabla1->OnClick = [this](TComponent* s) { Tabla1Click(s); };
    BorradoenGrupo1 =
        NuevoItem(this, edicion, QStringLiteral("BorradoenGrupo1"), QStringLiteral("Borrado en Grupo"));
    LogRegistro1 =
        NuevoItem(this, BorradoenGrupo1, QStringLiteral("LogRegistro1"), QStringLiteral("Log Registro"));
    LogGeneral1 =
        NuevoItem(this, BorradoenGrupo1, QStringLiteral("LogGeneral1"), QStringLiteral("Log General"));
    ActualizacionenGrupo1 = NuevoItem(this, edicion, QStringLiteral("ActualizacionenGrupo1"),
                                      QStringLiteral("Actualizacion en Grupo"));
    LogRegistro2 = NuevoItem(this, ActualizacionenGrupo1, QStringLiteral("LogRegistro2"),
                             QStringLiteral("Log Registro"));
    LogGeneral2 =
        NuevoItem(this, ActualizacionenGrupo1, QStringLiteral("LogGeneral2"), QStringLiteral("Log General"));
    TMenuItem* exportar =
        NuevoItem(this, MMnFrm->Items(), QStringLiteral("Exportar1"), QStringLiteral("E&xportar"));
    Texto1 = NuevoItem(this, exportar, QStringLiteral("Texto1"), QStringLiteral("Texto"));
    MnuIExportXML = NuevoItem(this, exportar, QStringLiteral("MnuIExportXML"), QStringLiteral("XML"));
    Correo1 = NuevoItem(this, MMnFrm->Items(), QStringLiteral("Correo1"), QStringLiteral("Herramientas"));
    MnuAyuda = NuevoItem(this, MMnFrm->Items(), QStringLiteral("MnuAyuda"), QStringLiteral("?"));
    MnuAyuda->SetShortCut(ShortCut(VK_F1, ssCtrl));
    Ayuda1 = NuevoItem(this, MnuAyuda, QStringLiteral("Ayuda1"), QStringLiteral("Ayuda"));
    Ayuda1->OnClick = [this](TComponent* s) { Ayuda1Click(s); };
    N1 = NuevoItem(this, MnuAyuda, QStringLiteral("N1"), QStringLiteral("-"));
    zzz1 = NuevoItem(this, MnuAyuda, QStringLiteral("zzz1"), QStringLiteral("Calculadora"));
    zzz1->OnClick = [this](TComponent* s) { zzz1Click(s); };
    AcercadeTesmar1 =
        NuevoItem(this, MnuAyuda, QStringLiteral("AcercadeTesmar1"), QStringLiteral("Acerca de Tesmar"));
    AcercadeTesmar1->OnClick = [this](TComponent* s) { AcercadeTesmar1Click(s); };
    // This entry serves as a display line in the menu bar. It stays blank until CaptionConexion
    // writes the engine, base, server and protocol into it.
    InfoBde = NuevoItem(this, MMnFrm->Items(), QStringLiteral("InfoBde"), QString());
    SetMenu(MMnFrm);
    ImagenesBarra();
    InstalarSalidas();

    // The names mislead here: OnCreate runs GnNormaFormCreate, while the routine called FormCreate
    // is bound to OnShow and does the login. They are assigned after all the controls exist,
    // because both handlers use them freely.
    OnCreate = [this](TComponent* s) { GnNormaFormCreate(s); };
    OnShow = [this](TComponent* s) { FormCreate(s); };
    OnClose = [this](TComponent* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](TComponent* s) { FormDestroy(s); };
    OnKeyPress = [this](TComponent* s, QChar& k) { FormKeyPress(s, k); };
    // F1 opens the help as well as the menu's Ctrl+F1.
    OnKeyDown = [this](TComponent*, Word& k, TShiftState sh) {
        // A key with any modifier is let through, so Ctrl+F1 is left to the menu shortcut. Setting
        // k to 0 marks the plain F1 as used.
        if (k != VK_F1 || sh != 0 || !Ayuda1->Enabled()) return;
        k = 0;
        Ayuda1->Click();
    };

    // Embedded as a child, the form must paint its own background rather than show the host's.
    ColorChanged();
}

TfrmFormaMaestro::~TfrmFormaMaestro() {
    // The unit's reference never outlives the object, however it was freed.
    if (frmFormaMaestro == this) frmFormaMaestro = nullptr;
}

// The master is whatever dataset the query control works on, so the result is null without that
// control or without a dataset in it. DoShow tests for this before the start-up, and the later
// start-up steps rely on that test.
TDataSet* TfrmFormaMaestro::MasterDataSet() const {
    return DBQbe1 ? DBQbe1->Dataset() : nullptr;
}

// -- creation ---------------------------------------------------------------------------------

void TfrmFormaMaestro::GnNormaFormCreate(TComponent*) {
    // Builds the "Parámetros" menu in front of the help menu. The entries have no owner and are
    // registered in gLstComponentes, where CargarDigiflags later finds "MnuIGnDigif" by name. The
    // list is created only when there is none yet, so entries already registered stay in it.
    if (!gLstComponentes) gLstComponentes = new TZListComponents();
    auto* parametros = new TMenuItem(nullptr);
    parametros->SetName(QStringLiteral("MnuParametros"));
    parametros->SetCaption(QStringLiteral("&Parámetros"));
    gLstComponentes->Add(parametros);
    // Inserting at the help menu's own index pushes help one place to the right, so the new menu
    // comes directly before it.
    MMnFrm->Items()->Insert(MnuAyuda->MenuIndex(), parametros);
    auto* digiflags = new TMenuItem(nullptr);
    digiflags->SetName(QStringLiteral("MnuIGnDigif"));
    digiflags->SetCaption(QStringLiteral("Digi&Flags"));
    digiflags->OnClick = [this](TComponent* s) { MnuIGnDigifClick(s); };
    gLstComponentes->Add(digiflags);
    parametros->Add(digiflags);
    auto* depend = new TMenuItem(nullptr);
    depend->SetName(QStringLiteral("MnuParametrosDependInfo"));
    depend->SetCaption(QStringLiteral("Librerías Vinculadas"));
    depend->OnClick = [](TComponent*) {
        TDlgDependInfo dialogo(nullptr);
        dialogo.ShowModal();
    };
    gLstComponentes->Add(depend);
    parametros->Add(depend);
    auto* lng = new TZLngDefi(nullptr);
    lng->SetName(QStringLiteral("ZLngDefiTesmar"));
    gLstComponentes->Add(lng);
    // This list must exist before AplicarPermisos runs, which hands it the user and the detail
    // datasets. The user passed here may not be the session's yet; AplicarPermisos sets it again
    // after login.
    gLstDatasetLog = new TZDatasetLogList(this, gStUsuario);
}

// -- start-up ---------------------------------------------------------------------------------

void TfrmFormaMaestro::DoShow() {
    // A form without a master dataset has nothing to log in for (the bare form of the exports).
    if (!MasterDataSet()) return;
    // The start-up runs once; showing the form again must not log in a second time.
    if (FArrancado) return;
    // Set before the work begins, so a start-up that fails, or that shows the form again from
    // inside, is not run a second time.
    FArrancado = true;
    try {
        TFrmCliAncestro::DoShow();
    } catch (const Exception& e) {
        Application->HandleException(this, e);
    } catch (const std::exception& e) {
        Application->HandleException(this, e);
    }
}

void TfrmFormaMaestro::FormCreate(TComponent*) {
    // Runs the whole session start once. The order is fixed: session values, application hooks,
    // dataset events, connection, login, permissions, component set-up, and then the company list
    // and the data. Two conditions end the application on the way: an empty user, and a login
    // reply whose item 4 is true. A user without companies gets a message and no data, but the
    // form stays open.
    Application->SetTitle(NotasTesmar->TituloForma());
    if (!gLstDigiflags) gLstDigiflags = new TStringList();
    // Only the first address is kept, and it is sent with the login. A machine without one sends
    // an empty string.
    const QStringList ips = HostIPv4Addresses();
    gStDireccionIP = ips.isEmpty() ? QString() : ips.first();
    gStSqlExcel.clear();
    PrepararComponentes();
    PasoSesion();

    // The hooks are installed after PasoSesion, so an error raised there is handled before
    // AppException is in place. FGanchosAplicacion records that this form set them, which lets
    // FormDestroy leave them alone when the start-up never got this far.
    Application->OnHint = [this](TComponent* s) { MostrarAyuda(s); };
    Application->OnException = [this](TComponent* s, const Exception& e) { AppException(s, e); };
    // ConexionPerdida relies on the application's count of user input to tell a new action from a
    // repeated failure.
    Application->WatchUserInput();
    SetNetworkWaitHook({&NetworkWaiting, &NetworkWaitDone});
    FGanchosAplicacion = true;
    // BeforeDeleteMaestro asks its own question. With the navigator's confirmation left on, the
    // user would be asked twice for one delete.
    ZNvgdrFrm->SetConfirmDelete(false);
    gBoActivarSound = false;
    // Must come before the master is opened, or AfterOpenMaestro would miss the first opening and
    // the record count and edit state would not be set.
    InstalarEventos();

    DCOMCnction->SetConnected(true);
    // Any protocol other than DCOM needs the server told which protocol and machine to use, before
    // the login call. Reconectar repeats the same step after it reopens the connection.
    if (gStProtocolo != QStringLiteral("DCOM")) {
        QVariantList args{gStProtocolo, gStServidor};
        DCOMCnction->AppServer()->Call(QStringLiteral("Set_Appserver"), args);
    }
    // Without a user there is nobody to log in: the server would only refuse it with its own text.
    if (gStUsuario.isEmpty()) {
        Application->MessageBox(QStringLiteral("Tesmar\rNo Existe Usuario de Conexión a Tesmar!!"),
                                Application->Title(), MB_OK | MB_ICONERROR);
        Application->Terminate();
        return;
    }
    const int resultado = IniciarSesionPrograma();
    // A reference to the member and not a copy: another IniciarSesionPrograma while this method
    // runs would change the items read below.
    const QVariantList& r = FRespuestaLogin;
    pnlPrograma->SetCaption(gStPrograma);
    Lista.clear();
    ListaBeforePost.clear();
    gVaRegistroCopiado = QVariantList{QVariant(), QVariant()};
    Bandera = true;
    gStMaquina = GetComputerName();

    VerificarLanzamiento(resultado);

    // Item 4 of the reply refuses access and item 3 carries the reason. If showing that reason
    // fails, a fixed text takes its place, and the application ends either way.
    if (r.value(4).toBool()) {
        try {
            Application->MessageBox(QStringLiteral("Tesmar\r") + r.value(3).toString(),
                                    NotasTesmar->TituloForma(), MB_OK | MB_ICONERROR);
        } catch (...) {
            Application->MessageBox(
                QStringLiteral("Tesmar\rVerifique Permisos de Usuarios y Empresas. Bloqueado Acceso!"),
                NotasTesmar->TituloForma(), MB_OK | MB_ICONERROR);
        }
        Application->Terminate();
        return;
    }

    gStMotor = r.value(0).toString();
    // Item 11 replaces the string received from the host, and AplicarPermisos derives the flags
    // from this global. The assignment must therefore stay ahead of that call, so that the flags
    // are those of the login reply.
    gStEmpresaHost = r.value(11).toString();
    AplicarPermisos();
    ConfigurarComponentes();

    if (!r.value(6).toBool()) {
        ArrancarSinEmpresas();
    } else {
        // Codes and names arrive as two comma-separated lists matched by position. With codes
        // "1,2" and the single name "Uno", value(1) is empty, so company 2 is listed with a blank
        // name and the loop does not read past the end.
        const QStringList codigos = r.value(7).toString().split(u',', Qt::SkipEmptyParts);
        const QStringList nombres = r.value(8).toString().split(u',');
        cmbEmpresa->Codigos()->Clear();
        cmbEmpresa->Items()->Clear();
        for (int i = 0; i < codigos.size(); ++i) {
            cmbEmpresa->Codigos()->Add(codigos.at(i).trimmed());
            cmbEmpresa->Items()->Add(nombres.value(i));
        }
        // The session's company is selected if the user may work in it, otherwise the first one,
        // and -1 when the list is empty. ConsultaInicial then calls cmbEmpresaChange, which reads
        // this index.
        const int indice = cmbEmpresa->Codigos()->IndexOf(gStEmpresa);
        cmbEmpresa->SetItemIndex(indice >= 0 ? indice : (codigos.isEmpty() ? -1 : 0));
        gBoColoresCambiados = false;
        const QString formato = r.value(13).toString();
        if (!formato.isEmpty()) {
            // The client date was written in the old format; it is shown in the new one.
            QDate fechaCliente;
            const bool fechaValida = TryStrToDate(gStFechaCliente, fechaCliente);
            FormatSettings.ShortDateFormat = formato;
            if (fechaValida) gStFechaCliente = FormatDateTime(formato, fechaCliente);
            // Passes the date format on to the query controls. It is applied to DBQbe1 directly
            // and then to the application's components and those they own directly, deeper levels
            // not being searched.
            auto fijar = [&formato](TComponent* c) {
                if (auto* qbe = qobject_cast<TZSDBQbe*>(c)) qbe->SetFormatoFecha(formato);
            };
            fijar(DBQbe1);
            for (TComponent* c : Application->Components()) {
                fijar(c);
                for (TComponent* d : c->Components())
                    fijar(d);
            }
        }

        ConsultaInicial();
        Screen->SetCursors(5, LoadCursorResource(QStringLiteral("AYUDA")));
        Screen->SetCursor(crDefault);
        gBoCopyPaste = false;
        ZDtstLgFrm->SetDataSet(MasterDataSet());
        ZDtstLgFrm->SetEnabled(true);
        ZDtstLgFrm->SetUsuario(gStUsuario);
        NotasTesmar->SetGlyph(LoadBitmapResource(NotasTesmar->ExistenNotas() ? QStringLiteral("NOTASB")
                                                                             : QStringLiteral("NOTAS")));
        NotasTesmar->Repaint();
        PrepararImagenes();
        ConstruirHerramientas();
        Screen->SetCursor(crDefault);
        {
            // The dialog is never shown; it serves only to list the updatable columns of the
            // master. Its routine appends, so Lista is emptied first, and the braces end the
            // dialog's life as soon as the list is built.
            TFrmGnUpdate actualizar(nullptr);
            Lista.clear();
            actualizar.PLsGn_GenerarEstructura(MasterDataSet(), Lista, DBQbe1->SQLUpperCase());
        }

        ConstruirPopupGrilla();
        NvAsignarRptPreview({this});

        gStSvrVersion = r.value(9).toString();
        gStSvrDate = r.value(10).toString();
        // Items 14 and 15 are optional. The test r.size() - 1 > 13 holds from 15 items on, which
        // is when index 14 exists. A missing or zero count ends as 1, and a missing item 15 leaves
        // gBoTraza as it was.
        gSmCantHilos = 1;
        if (r.size() - 1 > 13) gSmCantHilos = qint16(r.value(14).toInt());
        if (gSmCantHilos == 0) gSmCantHilos = 1;
        if (r.size() - 1 > 14) gBoTraza = r.value(15).toBool();
        CaptionConexion(r);
        try {
            InicLanguage(CdsTemporal, gStUsuario, gStPrograma);
            Traducir(this);
            // The data modules hold the reports and field labels the form shows.
            for (TComponent* c : Application->Components())
                if (auto* modulo = qobject_cast<TDataModule*>(c)) Traducir(modulo);
        } catch (...) {
            // A failing translation never stops the start-up.
        }
    }
    // The navigator's buttons are its own components, so the form has to hook them separately to
    // show their hints. This stands after the branch and is done even for a user without
    // companies.
    for (TComponent* c : ZNvgdrFrm->Components())
        if (auto* b = qobject_cast<TControl*>(c)) {
            b->OnMouseEnter = [this](TComponent* s) { ObjectMouseEnter(s); };
            b->OnMouseLeave = [this](TComponent* s) { ObjectMouseLeave(s); };
        }
}

// Accepts reports as well as their containers, and searches a container only one level deep. Null
// entries are skipped, since the cast of a null pointer gives null. A report that already had an
// OnPreview handler loses it to this one.
void TfrmFormaMaestro::NvAsignarRptPreview(const QList<TComponent*>& Componentes) {
    // Static on purpose: a data module's reports may outlive the form that hooked them.
    auto enganchar = [](TfrxReport* r) { r->OnPreview = [](TComponent* s) { NvRptPreview(s); }; };
    for (TComponent* c : Componentes) {
        if (auto* r = qobject_cast<TfrxReport*>(c)) {
            enganchar(r);
            continue;
        }
        if (!c) continue;
        for (TComponent* d : c->Components())
            if (auto* r = qobject_cast<TfrxReport*>(d)) enganchar(r);
    }
}

// Gathers the forms and data modules the application knows at this moment. One created later has
// to be passed to the other overload.
void TfrmFormaMaestro::NvAsignarRptPreview() {
    QList<TComponent*> contenedores;
    for (TComponent* c : Application->Components())
        if (qobject_cast<TCustomForm*>(c) || qobject_cast<TDataModule*>(c)) contenedores << c;
    NvAsignarRptPreview(contenedores);
}

// Does nothing when the sender is not a report or has no preview window. Otherwise the window
// keeps just the system menu and takes the application's title.
void TfrmFormaMaestro::NvRptPreview(TComponent* Sender) {
    auto* r = qobject_cast<TfrxReport*>(Sender);
    if (!r || !r->PreviewForm()) return;
    r->PreviewForm()->SetBorderIcons(biSystemMenu);
    r->PreviewForm()->SetCaption(Application->Title());
}

void TfrmFormaMaestro::ArrancarSinEmpresas() {
    // Only informs the user. Unlike a refused login it does not terminate the application;
    // FormCreate then skips the company list, the opening query and the translation.
    Application->MessageBox(QStringLiteral("El Usuario \"") + gStUsuario +
                                QStringLiteral("\" no tiene permisos para la(s) empresa(s) del sistema."),
                            Application->Title(), MB_OK | MB_ICONERROR);
}

void TfrmFormaMaestro::PrepararComponentes() {
    // The texts follow the navigator's button order, so the sequence matters. They are added only
    // to a navigator without hints, which lets a form supply its own set.
    static const QStringList hints{"Primer Registro", "Anterior",  "Siguiente",       "Último Registro",
                                   "Insertar",        "Borrar",    "Editar",          "Aplicar",
                                   "Cancelar",        "Refrescar", "Aplicar Cambios", "Cancelar Cambios"};
    const auto enganchar = [this](TControl* control) {
        control->OnMouseEnter = [this](TComponent* s) { ObjectMouseEnter(s); };
        control->OnMouseLeave = [this](TComponent* s) { ObjectMouseLeave(s); };
    };
    // Goes through the components this form owns. The standard notes and query buttons are left
    // out of the hover hooks; other ones added by a derived form are included.
    for (TComponent* c : Components()) {
        if (auto* nav = qobject_cast<TZNavegador*>(c)) {
            nav->SetHeight(28);
            if (nav->Hints()->Count() == 0)
                for (const QString& h : hints)
                    nav->Hints()->Add(h);
        } else if (c->InheritsFrom("TZPField")) {
            // The record picker lives above the framework: known here by its class name only.
            if (auto* campo = qobject_cast<TControl*>(c)) enganchar(campo);
        } else if (auto* notas = qobject_cast<TZNotas*>(c); notas && notas != NotasTesmar) {
            enganchar(notas);
        } else if (auto* qbe = qobject_cast<TZSDBQbe*>(c); qbe && qbe != DBQbe1) {
            enganchar(qbe);
        }
    }
}

void TfrmFormaMaestro::PasoSesion() {
    // Moves the host's values into the session globals and prepares the connection object without
    // opening it. The user, password and company are emptied first, so a value the host did not
    // give stays empty, and FormCreate stops when that value is the user.
    gStUsuarioWindows = GetUserName();
    gBoCriterioCampo = false;
    // The flag becomes true when the criteria text contains the name of at least one master field,
    // compared in upper case. It then makes cmbEmpresaChange leave out its empty query and
    // ConsultaInicial open the master with the criteria.
    if (!Trim(gStCriterio).isEmpty())
        if (TDataSet* ds = MasterDataSet()) {
            const QString criterio = UpperCase(Trim(gStCriterio));
            for (TField* f : ds->Fields())
                if (criterio.contains(UpperCase(f->FieldName()))) {
                    gBoCriterioCampo = true;
                    break;
                }
        }
    gStUsuario.clear();
    gStClave.clear();
    gStEmpresa.clear();
    if (!gStUsuarioHost.isEmpty()) {
        gStUsuario = gStUsuarioHost;
        pnlUsuario->SetCaption(gStUsuarioWindows + QStringLiteral(":") + gStUsuario);
        NotasTesmar->SetUsuario(gStUsuario);
    }
    if (!gStClaveHost.isEmpty()) gStClave = gStClaveHost;
    if (!gStEmpresaHost.isEmpty()) {
        // For "12CSNSS" the letter is at position 3, so the company is "12", the type is "C" and
        // gSmPosTipo is 3. A text without any of the three letters raises an exception, which ends
        // the start-up and is reported by DoShow.
        int pos = Pos(QStringLiteral("C"), gStEmpresaHost);
        if (pos == 0) pos = Pos(QStringLiteral("D"), gStEmpresaHost);
        if (pos == 0) pos = Pos(QStringLiteral("A"), gStEmpresaHost);
        if (pos == 0) throw Exception(QStringLiteral("Tipo de Usuario Invalido"));
        gSmPosTipo = qint16(pos);
        gStEmpresa = Copy(gStEmpresaHost, 1, pos - 1);
        gStEmpresaInicial = gStEmpresa;
        gStTipoUsuario = Copy(gStEmpresaHost, pos, 1);
    }
    // The DCOM settings are written first and replaced as a group for any other protocol, so
    // nothing is left over from a different choice. In the second case the computer name is blank
    // here; FormCreate sends the server through Set_Appserver instead.
    DCOMCnction->SetComputerName(gStServidor);
    DCOMCnction->SetServerGUID(gStServerGUID);
    DCOMCnction->SetServerName(gStServerName);
    DCOMCnction->SetServerGUIDNet(QString());
    DCOMCnction->SetServerNameNet(QString());
    DCOMCnction->SetPublicKeyToken(QString());
    if (gStProtocolo != QStringLiteral("DCOM")) {
        DCOMCnction->SetComputerName(QString());
        DCOMCnction->SetServerGUID(gStServerGUIDNet);
        DCOMCnction->SetServerName(gStServerNameNet);
        DCOMCnction->SetServerGUIDNet(gStServerGUIDNet);
        DCOMCnction->SetServerNameNet(gStServerNameNet);
        DCOMCnction->SetPublicKeyToken(gStPublicKeyToken);
    }
}

void TfrmFormaMaestro::InstalarEventos() {
    // Keeps the handlers the dataset already had, and the replacements call them at their end.
    // This must run only once per form: a second run would save the form's own handlers as the
    // previous ones and each would call itself without end. The FArrancado test in DoShow ensures
    // that.
    TDataSet* ds = MasterDataSet();
    FAfterOpen = ds->AfterOpen;
    FBeforeDelete = ds->BeforeDelete;
    FBeforeEdit = ds->BeforeEdit;
    FBeforeInsert = ds->BeforeInsert;
    ds->AfterOpen = [this](TDataSet* d) { AfterOpenMaestro(d); };
    ds->BeforeDelete = [this](TDataSet* d) { BeforeDeleteMaestro(d); };
    ds->BeforeEdit = [this](TDataSet* d) { BeforeEditMaestro(d); };
    ds->BeforeInsert = [this](TDataSet* d) { BeforeInsertMaestro(d); };
}

void TfrmFormaMaestro::ConfigurarComponentes() {
    // Gives each notes control the form owns its connection, user and form name. FormCreate calls
    // this before it asks NotasTesmar whether notes exist.
    for (TComponent* c : Components()) {
        if (auto* n = qobject_cast<TZNotas*>(c)) {
            n->SetServidor(DCOMCnction);
            n->SetUsuario(gStUsuario);
            n->SetForma(Name());
            n->SetHint(QStringLiteral("Notas ") + Application->Title());
            n->SetShowHint(true);
        }
    }
}

// -- permissions ------------------------------------------------------------------------------

void TfrmFormaMaestro::AplicarPermisos() {
    // Applies the flags to the toolbar, the details, the menus and the globals. As used below,
    // index 0 is modify, 1 insert, 2 delete, 3 consult, 4 print, 5 and 6 the two group updates,
    // and 7 and 8 the two group deletes. The copy p is adjusted on the way, so the order of the
    // blocks matters.
    TPermisos p = TPermisos::Derivar(gStEmpresaHost, gStTipoUsuario);
    gBoAuditor = p.Auditor;
    TButtonSet botones = ZNvgdrFrm->VisibleButtons();
    // Without the right to consult, modifying and printing are withdrawn as well. This block has
    // to stay ahead of the tests on Flags[0] and Flags[4], which then act on the changed values.
    // Insert and delete keep their own flags.
    if (p.Flags[3] == kN) {
        botones = Sin(botones, {nbFirst, nbPrior, nbNext, nbLast});
        p.Flags[0] = kN;
        p.Flags[4] = kN;
        DBQbe1->SetEnabled(false);
    }
    // Removing the button is not enough, because typing into a bound control could still start an
    // edit. Turning AutoEdit off closes that path.
    if (p.Flags[0] == kN) {
        dtsFrm->SetAutoEdit(false);
        botones = Sin(botones, {nbEdit});
    }
    if (p.Flags[1] == kN) botones = Sin(botones, {nbInsert});
    if (p.Flags[2] == kN) botones = Sin(botones, {nbDelete});
    // Graphs, dynamic reports, the Word merge and the exports all count as printing, so one flag
    // disables them together with the print entries of the menu.
    if (p.Flags[4] == kN) {
        for (TSpeedButton* b : {spbReporte, spbPreview, SpdBttnGraph, SpdBttnReportes, SpBAyuda,
                                SpExportaExcel, spAccessExport})
            b->SetEnabled(false);
        Imprimir3->SetEnabled(false);
        Imprimir1->SetEnabled(false);
    }
    // Receives the adjusted flags, so a user who may not consult the master cannot modify through
    // a detail either.
    AplicarPermisosDetalle(ScBFrm, p);
    gLstDatasetLog->SetUsua(gStUsuario);
    // Post and cancel go only when modify, insert and delete are all denied, since any one of the
    // three still needs them. In that case the dataset itself becomes read-only too.
    if (p.Flags[0] == kN && p.Flags[1] == kN && p.Flags[2] == kN) {
        botones = Sin(botones, {nbPost, nbCancel});
        if (auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet())) cds->SetReadOnly(true);
    }
    ZNvgdrFrm->SetVisibleButtons(botones);
    // The parent entry appears when at least one of its two children does, so an empty submenu is
    // never shown.
    BorradoenGrupo1->SetVisible(p.Flags[7] == kS || p.Flags[8] == kS);
    LogRegistro1->SetVisible(p.Flags[7] == kS);
    LogGeneral1->SetVisible(p.Flags[8] == kS);
    ActualizacionenGrupo1->SetVisible(p.Flags[5] == kS || p.Flags[6] == kS);
    LogRegistro2->SetVisible(p.Flags[5] == kS);
    LogGeneral2->SetVisible(p.Flags[6] == kS);
    // The globals take the adjusted flags and not the raw ones, so the dataset handlers agree with
    // what the toolbar shows. BtnNavigator below keeps the final button set.
    gStPermBorrar = p.Flags[2];
    gStPermModificar = p.Flags[0];
    gStPermInsertar = p.Flags[1];
    gStPermConsultar = p.Flags[3];
    gStPermImprimir = p.Flags[4];
    BtnNavigator = ZNvgdrFrm->VisibleButtons();
}

void TfrmFormaMaestro::AplicarPermisosDetalle(TWinControl* pControl, const TPermisos& p) {
    // Applies the same rules to each detail navigator below pControl, going down into nested
    // containers. Unlike the master's step it leaves query and print controls alone.
    for (TControl* c : pControl->ControlList()) {
        try {
            // Compares the exact class, so a class derived from the navigator is passed over here.
            // The match is also what makes the static_cast below valid.
            if (c->metaObject() == &TZNavegador::staticMetaObject) {
                auto* nav = static_cast<TZNavegador*>(c);
                TDataSource* src = nav->DataSource();
                TDataSet* ds = src ? src->DataSet() : nullptr;
                // A detail dataset with a main table is added to the change-log list while its
                // navigator is being restricted. One without a table name is not logged.
                if (auto* scds = qobject_cast<SClientDataSet*>(ds))
                    if (!Trim(scds->SMainTable()).isEmpty()) gLstDatasetLog->Add(scds);
                TButtonSet b = nav->VisibleButtons();
                if (p.Flags[3] == kN) b = Sin(b, {nbFirst, nbPrior, nbNext, nbLast});
                if (p.Flags[0] == kN) {
                    if (src) src->SetAutoEdit(false);
                    b = Sin(b, {nbEdit});
                }
                if (p.Flags[1] == kN) b = Sin(b, {nbInsert});
                if (p.Flags[2] == kN) b = Sin(b, {nbDelete});
                if (p.Flags[0] == kN && p.Flags[1] == kN && p.Flags[2] == kN) {
                    b = Sin(b, {nbPost, nbCancel});
                    if (auto* cds = qobject_cast<TClientDataSet*>(ds)) cds->SetReadOnly(true);
                }
                nav->SetVisibleButtons(b);
            }
        } catch (const Exception&) {
            // One navigator set up wrongly must not leave the others unrestricted.
        }
        // Stands outside the try block, so the children of a control are visited even when that
        // control's own set-up failed.
        if (auto* w = qobject_cast<TWinControl*>(c)) AplicarPermisosDetalle(w, p);
    }
}

// -- company ----------------------------------------------------------------------------------

void TfrmFormaMaestro::cmbEmpresaChange(TComponent*) {
    // Makes the selected company the current one: header data, insert button, master query,
    // colours, host status bar, server and program flags, in that order. The code "0" takes its
    // own branch, in which gStEmpresa keeps its previous value, Application's tag becomes 0 and
    // inserting is switched off.
    const QString codigo = cmbEmpresa->Codigos()->Strings(cmbEmpresa->ItemIndex());
    DBQbe1->FCodEmpr = codigo;
    CdsGnEmpre->Close();
    CdsGnEmpre->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(qint16(codigo.toInt()));
    CdsGnEmpre->Open();
    dbtEmpresa->SetCaption(CdsGnEmpre->IsEmpty()
                               ? QString()
                               : Trim(CdsGnEmpre->FieldByName(QStringLiteral("INI_EMPR"))->AsString()));
    TNavButton* insertar = ZNvgdrFrm->Buttons(nbInsert);
    if (codigo != QStringLiteral("0")) {
        gStEmpresa = codigo;
        Application->SetTag(codigo.toInt());
        // A tag of 1 means that this method itself took the insert button away when "0" was
        // chosen. The button is given back only then, so a user whose permissions lack insert does
        // not gain it by changing company.
        if (ZNvgdrFrm->Tag() != 0) {
            ZNvgdrFrm->SetVisibleButtons(ZNvgdrFrm->VisibleButtons() | NavButtons({nbInsert}));
            ZNvgdrFrm->SetTag(0);
        }
        // The condition matches no row, so the change of company leaves an empty grid until the
        // user searches. It is left out while start-up criteria are pending, because
        // ConsultaInicial builds its own query.
        if (!gBoCriterioCampo) DBQbe1->Zquery(QStringLiteral(" AND 1=0"));
        // The status panels keep their normal colour in the company the session started with and
        // change in another one, so the user can see that the company is different.
        const TColor color = codigo == gStEmpresaInicial ? clBtnFace : clInfoBk;
        for (TPanel* p : {Panel4, PD, pnlUsuario, pnlPrograma, pnlEmpresa})
            p->SetColor(color);
    } else {
        Application->SetTag(0);
        if (ZNvgdrFrm->Tag() == 0 && insertar) {
            const bool visible = ZNvgdrFrm->VisibleButtons() & NavButtons({nbInsert});
            if (visible) {
                ZNvgdrFrm->SetTag(1);
                ZNvgdrFrm->SetVisibleButtons(Sin(ZNvgdrFrm->VisibleButtons(), {nbInsert}));
            }
        }
        // A nonzero tag on the query control is taken to mean that the command text already has a
        // WHERE, so the condition is joined with AND. ConsultaInicial reads the tag in the same
        // way.
        if (!gBoCriterioCampo)
            DBQbe1->Zquery(DBQbe1->Tag() != 0 ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));
    }
    // The host's status bar names the company the user now works in.
    SetProgramCompany(codigo == QStringLiteral("0")
                          ? QString()
                          : codigo + QLatin1Char(' ') + Trim(cmbEmpresa->Items()->Strings(cmbEmpresa->ItemIndex())));
    // The server receives one argument that is itself a list, hence the nested braces. It holds
    // Application's tag, so this has to follow the branch above that sets the tag.
    QVariantList args{QVariantList{Application->Tag()}};
    DCOMCnction->AppServer()->Call(QStringLiteral("AsignaEmpresa"), args);
    if (auto* cds = qobject_cast<TClientDataSet*>(MasterDataSet())) gStSqlBase = cds->CommandText();
    CargarDigiflags();
}

int TfrmFormaMaestro::IniciarSesionPrograma() {
    // The eight session values go in as one list, followed by a slot for the reply and one for the
    // error text, both read back after the call. The values are matched by position, so their
    // order is part of the agreement with the server. A result of 1 raises an exception and leaves
    // the earlier reply untouched; other results go to the caller.
    QVariantList args{QVariantList{gStSesion, gStUsuario, gStClave, gStTipoUsuario, gStEmpresa.toInt(),
                                   gStPrograma, gStDireccionIP, gStProtocolo},
                      QVariant(), QString()};
    const int resultado = DCOMCnction->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt();
    if (resultado == 1)
        throw Exception(QStringLiteral("Error al iniciar sesión: ") + args.value(2).toString());
    FRespuestaLogin = args.value(1).toList();
    return resultado;
}

int TfrmFormaMaestro::Reconectar() {
    // Repeats the connection steps of FormCreate without rebuilding the form: reconnect, protocol,
    // login and current company. It then sends the changes that were still waiting and returns how
    // many were saved. An error in the connection or the login leaves this method as an exception,
    // which ConexionPerdida reports.
    DCOMCnction->SetConnected(false);
    DCOMCnction->SetConnected(true);
    if (gStProtocolo != QStringLiteral("DCOM")) {
        QVariantList args{gStProtocolo, gStServidor};
        DCOMCnction->AppServer()->Call(QStringLiteral("Set_Appserver"), args);
    }
    IniciarSesionPrograma();
    QVariantList empresa{QVariantList{Application->Tag()}};
    DCOMCnction->AppServer()->Call(QStringLiteral("AsignaEmpresa"), empresa);
    // The form's datasets and those of the data modules share this connection.
    QList<TComponent*> duenos{this};
    for (TComponent* c : Application->Components())
        if (qobject_cast<TDataModule*>(c)) duenos << c;
    int enviados = 0;
    for (TComponent* dueno : duenos)
        for (TComponent* c : dueno->Components()) {
            auto* cds = qobject_cast<TClientDataSet*>(c);
            if (!cds || !cds->Active() || cds->ChangeCount() == 0 || cds->RemoteServer() != DCOMCnction) continue;
            // The count is taken before ApplyUpdates, because applied changes leave the pending
            // log. With 3 pending changes and no error the total grows by 3; with even one error
            // it grows by 0, and the next dataset is still tried.
            const int cambios = cds->ChangeCount();
            if (cds->ApplyUpdates(-1) == 0) enviados += cambios;
        }
    return enviados;
}

void TfrmFormaMaestro::ConexionPerdida(const Exception& E) {
    // Whatever else fails while the question is open, or afterwards without a new action of the
    // user (repaints of the grid's looked-up names, timers), says the same thing again.
    if (FPreguntandoReconexion) return;
    // FPerdidaAvisada keeps the input count at which the user was last asked. If that was 40, a
    // further loss at 40 stays silent, and one at 41 brings the question up again.
    if (FPerdidaAvisada && *FPerdidaAvisada == Application->UserInputCount()) return;
    FPerdidaAvisada = Application->UserInputCount();
    FPreguntandoReconexion = true;
    // The destructor of this local object lowers the flag on every way out, including the early
    // return on "No" and an exception. Otherwise one unfinished question would silence later ones
    // for good.
    struct Fin {
        bool& Valor;
        ~Fin() { Valor = false; }
    } fin{FPreguntandoReconexion};
    Screen->SetCursor(crDefault);
    const QString texto =
        E.Message() +
        QStringLiteral("\n\nLos cambios que no alcanzaron a guardarse se conservan en la pantalla.\n"
                       "¿Desea reconectar con el servidor de aplicaciones?");
    if (Application->MessageBox(texto, Application->Title(), MB_YESNO | MB_ICONWARNING) != IDYES) return;
    try {
        const int enviados = Reconectar();
        // Forgetting the notice after a successful reconnection lets a new loss be reported at
        // once, even without further input from the user.
        FPerdidaAvisada.reset();
        QString texto = QStringLiteral("Conexión restablecida con el servidor de aplicaciones.");
        if (enviados > 0) texto += QStringLiteral(" Se guardaron %1 cambio(s) pendiente(s).").arg(enviados);
        // A record still being edited has not been posted, so the message reminds the user to
        // apply it.
        if (TDataSet* maestro = MasterDataSet(); maestro && (maestro->State() == dsEdit || maestro->State() == dsInsert))
            texto += QStringLiteral("\nEl registro en edición sigue abierto: guárdelo con «Aplicar».");
        Application->MessageBox(texto, Application->Title(), MB_OK | MB_ICONINFORMATION);
    } catch (const Exception& e) {
        Application->MessageBox(QStringLiteral("No fue posible reconectar con el servidor de aplicaciones:\n") +
                                    e.Message(),
                                Application->Title(), MB_OK | MB_ICONERROR);
    }
}

void TfrmFormaMaestro::CargarDigiflags() {
    // Reloads the flags of the current program in trimmed upper case. The shared scratch dataset
    // is reset before the query and again after it, on failure too, and the error then goes on to
    // the caller.
    gLstDigiflags->Clear();
    auto reset = [this] {
        CdsTemporal->Close();
        CdsTemporal->SetFilter(QString());
        CdsTemporal->SetFiltered(false);
        CdsTemporal->SetCommandText(QString());
    };
    reset();
    try {
        CdsTemporal->SetCommandText(QStringLiteral(" SELECT COD_VARI FROM GN_DDIGI "
                                                   " WHERE UPPER(LTRIM(RTRIM(COD_PROG))) = :P_COD_PROG "));
        // The program name is trimmed and put in upper case to match what the query does to the
        // column; without that, a name in lower case would find nothing.
        CdsTemporal->Params()
            .ParamByName(QStringLiteral("P_COD_PROG"))
            .SetAsString(UpperCase(Trim(gStPrograma)));
        CdsTemporal->Open();
        for (; !CdsTemporal->Eof(); CdsTemporal->Next())
            gLstDigiflags->Add(
                UpperCase(Trim(CdsTemporal->FieldByName(QStringLiteral("COD_VARI"))->AsString())));
        reset();
    } catch (...) {
        reset();
        throw;
    }
    // The menu entry was registered by GnNormaFormCreate and is enabled only when the program has
    // at least one flag. If no such item is found, nothing happens.
    if (TMenuItem* item =
            qobject_cast<TMenuItem*>(gLstComponentes->ItemByName(QStringLiteral("MnuIGnDigif"))))
        item->SetEnabled(gLstDigiflags->Count() > 0);
}

// -- opening query ----------------------------------------------------------------------------

QString TfrmFormaMaestro::AliasTablaPrincipal(const QString& pStSql, const QString& pStTabla) {
    // Finds the alias the query gives the main table. From "select * from TABLA T, OTRA O where
    // T.A = 1" and "TABLA" it keeps "TABLA T, OTRA O", takes the first piece and returns "T". The
    // result is in upper case, and it is empty when there is no FROM, no table name or no alias.
    const int desde = Pos(QStringLiteral("FROM"), UpperCase(pStSql));
    if (desde == 0 || Trim(pStTabla).isEmpty()) return QString();
    QString resto = UpperCase(Trim(Copy(pStSql, desde + 4, pStSql.size())));
    const int donde = Pos(QStringLiteral("WHERE"), resto);
    if (donde > 0) resto = Copy(resto, 1, donde - 1);
    const QString tabla = UpperCase(Trim(pStTabla));
    for (const QString& pieza : resto.split(u',')) {
        const QString t = Trim(pieza);
        const int blanco = Pos(QStringLiteral(" "), t);
        if (t.contains(tabla) && blanco > 0) return Trim(Copy(t, blanco, t.size()));
    }
    return QString();
}

void TfrmFormaMaestro::ConsultaInicial() {
    // Opens the master for the first time in one of two ways. Without criteria the company change
    // has already set a query with no rows, and the dataset only has to be open. With criteria the
    // command text is extended by the company and the conditions, and an empty result can start a
    // new record filled from them.
    DBQbe1->Inicializar(gBoAuditor);
    cmbEmpresaChange(cmbEmpresa);
    TDataSet* ds = MasterDataSet();
    if (!gBoCriterioCampo) {
        if (!ds->Active()) ds->Open();
        if (gBoAuditor)
            for (const char* campo : {"act_usua", "act_hora", "act_esta"})
                DBGFrm->Columns()->Add()->SetFieldName(QString::fromLatin1(campo));
        return;
    }
    auto* cds = qobject_cast<SClientDataSet*>(ds);
    if (!cds) return;
    QString alias = AliasTablaPrincipal(cds->CommandText(), cds->SMainTable());
    const QString prefijo = alias.isEmpty() ? QString() : alias + QStringLiteral(".");
    // With alias T, company 12 and a zero tag the addition reads "WHERE T.COD_EMPR = 12". The
    // prefix keeps the column unambiguous when the query joins several tables.
    QString texto = cds->CommandText() +
                    (DBQbe1->Tag() != 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + prefijo +
                    QStringLiteral("COD_EMPR = ") + gStEmpresa;
    QString criterios;
    // Each condition gets the alias in front of its column. With alias T, "AND NOM = 'X' AND
    // UPPER(TIPO) = 'A'" becomes "AND T.NOM = 'X' AND UPPER(T.TIPO) = 'A'". The UPPER( is cut off
    // and written again so that the prefix lands inside the parenthesis.
    for (const QString& pieza : UpperCase(gStCriterio).split(QStringLiteral("AND"), Qt::SkipEmptyParts)) {
        if (Trim(pieza).isEmpty()) continue;
        if (pieza.contains(QStringLiteral("UPPER("), Qt::CaseInsensitive)) {
            QString p = Trim(pieza);
            p.remove(p.indexOf(QStringLiteral("UPPER("), 0, Qt::CaseInsensitive), 6);
            criterios += QStringLiteral(" AND UPPER(") + prefijo + p;
        } else {
            criterios += QStringLiteral(" AND ") + prefijo + Trim(pieza);
        }
    }
    ds->Close();
    cds->SetCommandText(texto + QStringLiteral(" ") + criterios);
    ds->Open();
    // Without the insert right there is no record to carry the criteria; the grid stays empty
    // and the start-up goes on.
    if (ds->IsEmpty() && gStPermInsertar != kN) {
        // The new record takes its first values from the criteria. Each round of the loop removes
        // one condition from cadena, and a column the dataset lacks is passed over. The record is
        // not posted here, so the user can complete it.
        ds->Append();
        QString cadena = Trim(gStCriterio);
        bool seguir = true;
        while (seguir && !Trim(cadena).isEmpty()) {
            QString vari, valo;
            HallarVariyValor(cadena, seguir, vari, valo);
            if (TField* f = ds->FindField(vari)) {
                if (f->DataType() == TFieldType::ftString || f->DataType() == TFieldType::ftFixedChar ||
                    f->DataType() == TFieldType::ftWideString)
                    f->SetAsString(valo);
                else
                    f->SetAsFloat(valo.toDouble());
            }
        }
    }
    // The criteria apply to the opening only. From here on a change of company sets the empty
    // query again.
    gBoCriterioCampo = false;
}

void TfrmFormaMaestro::HallarVariyValor(QString& pCadena, bool& pBoCade, QString& pStVari, QString& pStValo) {
    // Takes the first condition off pCadena, which must begin with AND. From "AND COD = 5 AND NOM
    // = 'X'" it returns COD and 5 and leaves "AND NOM = 'X'". On the next call no further AND is
    // found, so pBoCade turns false to stop the caller's loop, and the result is NOM and X.
    const int y = Pos(QStringLiteral("AND"), UpperCase(pCadena));
    const QString r = Trim(Copy(pCadena, y + 3, pCadena.size()));
    const int otro = Pos(QStringLiteral("AND"), UpperCase(r));
    QString s;
    if (otro >= 2) {
        s = Copy(r, 1, otro - 1);
        pCadena = Copy(r, otro, r.size());
    } else {
        s = r;
        pBoCade = false;
    }
    s.remove(u' ');
    const int igual = Pos(QStringLiteral("="), s);
    pStVari = UpperCase(Trim(Copy(s, 1, igual - 1)));
    pStValo = Trim(Copy(s, igual + 1, s.size()));
    // Strips the function name and the parentheses, so UPPER(NOM) comes out as the plain field
    // name that FindField needs.
    for (const QString& quitar : {QStringLiteral("UPPER"), QStringLiteral("("), QStringLiteral(")")}) {
        pStVari.remove(quitar, Qt::CaseInsensitive);
        pStValo.remove(quitar, Qt::CaseInsensitive);
    }
    pStValo.remove(u'\'');
}

void TfrmFormaMaestro::CaptionConexion(const QVariantList& r) {
    // The reply is read differently by engine: for "ORA" item 1 is the server and the base stays
    // blank, while for the others item 1 is the base and item 2 the server.
    QString texto = QStringLiteral("    Motor :") + gStMotor;
    if (gStMotor == QStringLiteral("ORA"))
        texto += QStringLiteral("  Base :") + QStringLiteral("  Servidor : ") + r.value(1).toString();
    else
        texto += QStringLiteral("  Base :") + r.value(1).toString() + QStringLiteral("  Servidor : ") +
                 r.value(2).toString();
    texto += QStringLiteral("     Protocolo: ") + gStProtocolo;
    InfoBde->SetCaption(texto);
    TColor color = clBtnFace;
    if (gStMotor == QStringLiteral("ORA"))
        color = clRed;
    else if (gStMotor == QStringLiteral("MSSQL"))
        color = clBlue;
    else if (gStMotor == QStringLiteral("PG"))
        color = clGreen;
    // Comes after the engine colours so that active tracing replaces them and can be seen whatever
    // the engine is.
    if (TrazaActiva()) color = TColor(0x06FFFF);
    pnlMotor->SetColor(color);
}

// -- dataset events ---------------------------------------------------------------------------

void TfrmFormaMaestro::AfterOpenMaestro(TDataSet* DataSet) {
    // Sets the edit state afresh at each opening: allowed by the user's right, then switched off
    // when there is no row to edit. The handler the dataset had before runs last and so finds the
    // count and the button already updated.
    dtsFrm->SetAutoEdit(gStPermModificar != kN);
    if (DataSet->IsEmpty()) {
        if (TNavButton* b = ZNvgdrFrm->Buttons(nbEdit)) b->SetEnabled(false);
        dtsFrm->SetAutoEdit(false);
    }
    Panel4->SetCaption(QString::number(DataSet->RecordCount()));
    if (FAfterOpen) FAfterOpen(DataSet);
}

void TfrmFormaMaestro::dtsFrmDataChange(TDataSource*, TField*) {
    // Runs on each change of data or row. The edit state is worked out anew each time and not just
    // switched off, so that editing returns once an empty dataset receives a row. The record count
    // is refreshed only in browse state, not in the middle of an edit or insert.
    TDataSet* ds = dtsFrm->DataSet();
    if (!ds || !ds->Active()) return;
    // Editing stays off for a user who may not modify, whatever the data shows.
    dtsFrm->SetAutoEdit(gStPermModificar != kN);
    if (ds->IsEmpty()) {
        if (TNavButton* b = ZNvgdrFrm->Buttons(nbEdit)) b->SetEnabled(false);
        dtsFrm->SetAutoEdit(false);
    }
    // The count shown follows inserts and deletes, not only the opening.
    if (ds->State() == dsBrowse) Panel4->SetCaption(QString::number(ds->RecordCount()));
}

void TfrmFormaMaestro::BeforePostMaestro(TDataSet* DataSet) {
    // ListaBeforePost pairs a dataset with the handler it had before, and a dataset not listed is
    // left alone. The time stamp comes from the server's clock, so records from different machines
    // can be compared. It is written before the earlier handler runs, which therefore sees it.
    for (const auto& entrada : ListaBeforePost) {
        if (entrada.first != DataSet) continue;
        if (TField* f = DataSet->FindField(QStringLiteral("ACT_HORA"))) {
            QVariantList args;
            f->SetValue(DCOMCnction->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), args));
        }
        if (entrada.second) entrada.second(DataSet);
        return;
    }
}

void TfrmFormaMaestro::BeforeEditMaestro(TDataSet* DataSet) {
    // Abort leaves by a silent exception, which stops the edit before it begins without showing an
    // error. The earlier handler is reached only when the right exists.
    if (gStPermModificar == kN) Abort();
    if (FBeforeEdit) FBeforeEdit(DataSet);
}

void TfrmFormaMaestro::BeforeInsertMaestro(TDataSet* DataSet) {
    // Guards every insert on the master, whether it comes from the navigator, the grid or code, so
    // hiding the button is not the only barrier.
    if (gStPermInsertar == kN) Abort();
    if (FBeforeInsert) FBeforeInsert(DataSet);
}

void TfrmFormaMaestro::BeforeDeleteMaestro(TDataSet* DataSet) {
    // The right is checked before the question, so a user without it is not asked. Answering
    // anything but OK aborts the delete.
    if (gStPermBorrar == kN) Abort();
    if (Application->MessageBox(QStringLiteral("Eliminar Registro ?"), Application->Title(),
                                MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        Abort();
    if (FBeforeDelete) FBeforeDelete(DataSet);
}

void TfrmFormaMaestro::DBGFrmKeyDown(TComponent*, Word& Key, TShiftState) {
    // For a user without the insert right, stops the grid from starting a new row by moving past
    // the last one. That can happen with the Down key, or with Tab in the last column; other keys
    // return early.
    if (gStPermInsertar != kN) return;
    TDataSet* ds = dtsFrm->DataSet();
    if (!ds || !ds->Active()) return;
    const bool ultimaColumna = DBGFrm->SelectedIndex() == DBGFrm->Columns()->Count() - 1;
    if (Key != VK_DOWN && !(Key == VK_TAB && ultimaColumna)) return;
    // To learn whether this is the last row, the cursor tries one step forward. At the end the key
    // is dropped; otherwise Prior undoes the step and the grid carries out the key itself. Display
    // updates stay suspended while quiet exists, so the trial step is not seen.
    const auto quiet = ds->DisabledControls();
    ds->Next();
    if (ds->Eof())
        Key = 0;
    else
        ds->Prior();
}

// -- errors, hints, keyboard ------------------------------------------------------------------

void TfrmFormaMaestro::AppException(TComponent*, const Exception& E) {
    // Sorts the errors that reach the application. Lack of memory is thrown on, a lost connection
    // goes to the reconnection question, and the rest are shown by the error library.
    if (auto* memoria = dynamic_cast<const EOutOfMemory*>(&E)) throw *memoria;
    if (dynamic_cast<const EConnectionLost*>(&E)) {
        ConexionPerdida(E);
        return;
    }
    // Runs when the method ends in any way, including the exceptions thrown below, so an hourglass
    // left by the failed operation does not remain.
    TOnExit cursor([] { Screen->SetCursor(crDefault); });
    // The library is loaded at the first error and its handle kept for the later ones.
    if (!gHZelError) gHZelError = LoadLibrary(QStringLiteral("ZelError.dll"));
    if (!gHZelError)
        throw Exception(QStringLiteral("No se ha sido posible cargar la librería de Errores: ZelError.dll."));
    auto mostrar = reinterpret_cast<PGnMostrarErrorProc>(GetProcAddress(gHZelError, "PGnMostrarError"));
    if (!mostrar) return;
    // The letter tells the library the kind of error: R for resources, D for database, C for
    // conversion and X for the rest. dynamic_cast also accepts derived classes, so a more specific
    // database error is still a D.
    QString tipo = QStringLiteral("X");
    if (dynamic_cast<const EOutOfResources*>(&E))
        tipo = QStringLiteral("R");
    else if (dynamic_cast<const EDatabaseError*>(&E))
        tipo = QStringLiteral("D");
    else if (dynamic_cast<const EConvertError*>(&E))
        tipo = QStringLiteral("C");
    // The call receives raw pointers to these strings, so both holders must stay alive until it
    // returns.
    const TBSTRHolder titulo = OwnedBSTR(NotasTesmar->TituloForma()), clase = OwnedBSTR(tipo);
    TDriverPrestado driver(gHZelError);
    mostrar(Widget() ? Widget()->winId() : 0, titulo.get(), clase.get(), 0, const_cast<Exception*>(&E));
}

void TfrmFormaMaestro::ApplicationEventsModalBegin(TComponent*) {
    // While a dialog is open the form and each grid it owns are disabled. Pending messages are
    // processed at once so that the change is painted before the dialog takes over.
    SetEnabled(false);
    for (TComponent* c : Components())
        if (auto* g = qobject_cast<TDBGrid*>(c)) g->SetEnabled(false);
    Application->ProcessMessages();
}

void TfrmFormaMaestro::ApplicationEventsModalEnd(TComponent*) {
    // Undoes the step above without remembering earlier states. A grid that must stay disabled has
    // to be disabled again after a dialog closes.
    SetEnabled(true);
    for (TComponent* c : Components())
        if (auto* g = qobject_cast<TDBGrid*>(c)) g->SetEnabled(true);
    Application->ProcessMessages();
}

void TfrmFormaMaestro::MostrarAyuda(TComponent*) {
    PD->SetCaption(Application->Hint().isEmpty() ? kTextoAyuda : Application->Hint());
}

void TfrmFormaMaestro::ObjectMouseEnter(TComponent* Sender) {
    // A control without a hint leaves the panel's text as it is.
    if (auto* c = qobject_cast<TControl*>(Sender))
        if (!c->Hint().isEmpty()) PD->SetCaption(c->Hint());
}

void TfrmFormaMaestro::ObjectMouseLeave(TComponent*) {
    PD->SetCaption(kTextoAyuda);
}

void TfrmFormaMaestro::FormKeyPress(TComponent*, QChar& Key) {
    // Inside a grid Tab moves between cells, so the form leaves grids to handle their own keys.
    if (qobject_cast<TDBGrid*>(ActiveControl())) return;
    if (Key == QChar(u'\t')) {
        // Hidden, disabled and mouse-only controls (speed buttons, boxes out of the tab order)
        // are passed over, as the platform's own Tab does.
        const bool atras = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        // Shift reverses the direction. When there is no next stop the focus stays where it is,
        // but the key is still cleared, so no tab character reaches an edit box.
        if (QWidget* siguiente = NextTabStop(QApplication::focusWidget(), !atras))
            siguiente->setFocus(atras ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        Key = QChar();
    }
}

void TfrmFormaMaestro::DBGFrmKeyPress(TComponent*, QChar& Key) {
    // A tag of 1 on a field asks for capitals as the user types. Only a to z are changed; accented
    // letters and ñ are outside that range and stay as typed.
    TField* f = DBGFrm->SelectedField();
    if (f && f->Tag() == 1 && Key >= QChar(u'a') && Key <= QChar(u'z')) Key = Key.toUpper();
}

// -- closing ----------------------------------------------------------------------------------

void TfrmFormaMaestro::FormClose(TComponent*, TCloseAction&) {
    // The question about colours appears only when they were changed, since the second condition
    // is not evaluated otherwise.
    if (gBoColoresCambiados &&
        Application->MessageBox(
            QStringLiteral("Desea Guardar La Nueva Configuración de Colores de La Grilla"),
            Application->Title(), MB_YESNO | MB_ICONQUESTION) == IDYES)
        GuardarColores();
    // Without a connection there is nobody to tell, so closing goes on without the exit record.
    if (!DCOMCnction->Connected()) return;
    try {
        QVariantList args{gStPrograma};
        DCOMCnction->AppServer()->Call(QStringLiteral("ActualizarSalidas"), args);
    } catch (...) {
        // A failing exit record never stops closing.
    }
}

void TfrmFormaMaestro::FormDestroy(TComponent*) {
    // The application outlives the form: its handlers must not call into a freed form.
    if (FGanchosAplicacion) {
        Application->OnHint = nullptr;
        Application->OnException = nullptr;
        FGanchosAplicacion = false;
    }
    // These lines also run for a form whose start-up never took place. Clearing empty lists and
    // freeing null pointers does no harm.
    Lista.clear();
    ListaBeforePost.clear();
    FreeSessionLists();
}

int TfrmFormaMaestro::ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn,
                                         QVariant& pDataOut, QString& pStError) {
    // Supplies this form's own connection to the inherited version, so callers need not know which
    // one is in use.
    return TFrmCliAncestro::ExecRemoteFunction(DCOMCnction, FunctionName, pDataIn, pDataOut, pStError);
}

// -- size limits ------------------------------------------------------------------------------

void TfrmFormaMaestro::CambiarAltura(int Alto) {
    // Limits the height and leaves the width limit alone. A host height of 600 gives 582.
    SetMaxHeight(Alto - 18);
}

void TfrmFormaMaestro::CambiarTamano(int Alto, int Ancho) {
    // A host of 600 by 800 gives a limit of 582 in height and 798 in width. Each setter applies
    // the limits at once, so the form may be adjusted twice.
    SetMaxHeight(Alto - 18);
    SetMaxWidth(Ancho - 2);
}

// A host smaller than its own frame leaves nothing to limit to; such a limit reads as none rather
// than as a negative size Qt would refuse.
void TfrmFormaMaestro::SetMaxHeight(int value) {
    // Zero means no limit: a host height of 10 would give -8 and is stored as 0.
    FMaxHeight = qMax(0, value);
    ApplyConstraints();
}

void TfrmFormaMaestro::SetMaxWidth(int value) {
    FMaxWidth = qMax(0, value);
    ApplyConstraints();
}

void TfrmFormaMaestro::ApplyConstraints() {
    // Before the widget exists the limits are only kept in the fields, and the next call that
    // finds a widget puts them into effect. A limit of 0 becomes Qt's own maximum, which means
    // unlimited.
    QWidget* widget = Widget();
    if (!widget) return;
    widget->setMaximumSize(FMaxWidth > 0 ? FMaxWidth : QWIDGETSIZE_MAX,
                           FMaxHeight > 0 ? FMaxHeight : QWIDGETSIZE_MAX);
    // The maximum alone governs later resizing, so a form already too large is reduced here. With
    // a width limit of 700 and no height limit, 900 by 560 becomes 700 by 560 at the same
    // position.
    if ((FMaxWidth > 0 && Width() > FMaxWidth) || (FMaxHeight > 0 && Height() > FMaxHeight))
        SetBounds(Left(), Top(), FMaxWidth > 0 ? qMin(Width(), FMaxWidth) : Width(),
                  FMaxHeight > 0 ? qMin(Height(), FMaxHeight) : Height());
}
