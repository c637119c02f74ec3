/*
 * Shows and edits the notes kept for a program form or for one of its fields, with their alerts,
 * attached files and linked employees. An entry method stores the calling context, builds the
 * statement, binds it, opens the notes dataset and shows the form modally. Moving to a note
 * reloads the two detail datasets under that note's number. Posting validates the note and numbers
 * it, and a new note refused for a duplicate key is renumbered and sent again. Once nothing is
 * left pending, the details are reopened and the alert e-mail goes out if asked for. The current
 * note number and the context fields are shared by almost all handlers, so they must be set before
 * the notes dataset opens.
 */
#include "module/notes/UNotas.h"

#include "module/controls/Zdbcmcod.h"
#include "module/controls/ZsFecha.h"
#include "module/data/ErroresServidor.h"
#include "module/data/USDCOMConnection.h"
#include "platform/db/EReconcileError.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDateTimeField.h"
#include "platform/db/TField.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TParam.h"
#include "platform/db/TSmallintField.h"
#include "platform/db/TStringField.h"
#include "platform/dbctrls/TColumn.h"
#include "platform/dbctrls/TDBCheckBox.h"
#include "platform/dbctrls/TDBEdit.h"
#include "platform/dbctrls/TDBGrid.h"
#include "platform/dbctrls/TDBLookupComboBox.h"
#include "platform/dbctrls/TDBMemo.h"
#include "platform/dbctrls/TDBNavigator.h"
#include "platform/dbctrls/TDBRadioGroup.h"
#include "platform/mail/MailExceptions.h"
#include "platform/mail/TMailSender.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/Shell.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/Variants.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TOpenDialog.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TTabSheet.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Carries no WHERE clause: ReabrirNotas appends the condition lines of the calling method. A
// column added to the note controls has to be listed here too, or the controls bound to it find no
// field.
const QString kSelectNotas = QStringLiteral("SELECT FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP,\n"
                                            "ALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER,\n"
                                            "TEM_NOTA, PRI_ALER, COR_ALER, USU_NOTA,\n"
                                            "USU_ALTE, FEC_NOTA, DES_NOT1, DES_NOT2,\n"
                                            "DES_NOT3, DES_NOT4, DES_NOT5, MOS_NOTA,\n"
                                            "LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA\n"
                                            "FROM GN_NOTAS");

// FOR_NOTA is compared exactly as stored, unlike in the attachment statement below.
// ReabrirDetalles therefore binds the untouched key here and a trimmed, upper-cased one there.
const QString kSelectConot =
    QStringLiteral("SELECT  * FROM GN_CONOT  WHERE  FOR_NOTA  = :FOR_NOTA  AND      RMT_NOTA = :RMT_NOTA");

// The column side is upper-cased and stripped of trailing blanks, so the bound key must be
// prepared the same way. A key passed as "FrmPelmar" would match nothing, while "FRMPELMAR" finds
// the files.
const QString kSelectNfile = QStringLiteral("SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\n"
                                            "FOR_NOTA, RMT_NOTA, RUT_FILE,\n"
                                            "DES_FILE\n"
                                            "FROM GN_NFILE\n"
                                            "WHERE UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA\n"
                                            "AND RMT_NOTA = :PIN_RMT_NOTA");

// The join gives one row per contract, and there is no condition on the company, so one employee
// code can return several rows from several companies. The callers decide which row counts.
const QString kSelectEmpleado = QStringLiteral(
    "select   a.cod_empr,a.cod_empl,a.nom_empl,a.ape_empl,ind_acti  from      bi_emple a , nm_contr b  where "
    "  "
    "a.cod_empr =  b.cod_empr  and       a.cod_empl =  b.cod_empl  and       a.cod_empl = :P_COD_EMPL");

// One entry serves twice: the constructor makes a grid column from it, and the AfterOpen handler
// uses the same title as the field's display label. Changing a title here changes both.
struct TEtiqueta {
    const char* Campo;
    QString Titulo;
    int Ancho;
};
// The labels of the note columns, in the order of the note grid.
const TEtiqueta kEtiquetasNotas[] = {
    {"TEM_NOTA", QStringLiteral("Tema Nota"), 150},       {"ALE_NOTA", QStringLiteral("Alerta"), 45},
    {"FEC_ALER", QStringLiteral("Fecha Alerta"), 120},    {"CUM_ALER", QStringLiteral("Cumplio Alerta"), 85},
    {"PRI_ALER", QStringLiteral("Prioridad Alerta"), 95}, {"COR_ALER", QStringLiteral("Correo Alerta"), 80},
    {"FEC_NOTA", QStringLiteral("Fecha Nota"), 120},      {"DES_NOT1", QStringLiteral("Nota Uno"), 150},
    {"DES_NOT2", QStringLiteral("Nota Dos"), 150},        {"DES_NOT3", QStringLiteral("Nota Tres"), 150},
    {"DES_NOT4", QStringLiteral("Nota Cuatro"), 150},     {"DES_NOT5", QStringLiteral("Nota Cinco"), 150},
};

const QString kCaptionArchivos = QStringLiteral("Notas Tesmar HCM");

// A column the dataset does not have reads as an empty string instead of failing, so a test such
// as ALE_NOTA == "S" simply comes out false.
QString Texto(const TDataSet* ds, const char* field) {
    const TField* f = ds->FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

// The owner governs the label's lifetime and the parent its place on screen, so left and top count
// from the parent's corner, not from the form's.
TLabel* NuevaEtiqueta(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption,
                      int left, int top) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetLeft(left);
    label->SetTop(top);
    return label;
}

TDBEdit* NuevoEdit(TComponent* owner, TWinControl* parent, const QString& name, TDataSource* source,
                   const QString& field, int left, int top, int width) {
    auto* edit = new TDBEdit(owner);
    edit->SetName(name);
    edit->SetParent(parent);
    edit->SetDataSource(source);
    edit->SetDataField(field);
    edit->SetBounds(left, top, width, 21);
    return edit;
}

// The box stores "S" when ticked and "N" when not. Those are the letters the alert handlers and
// the e-mail test compare against, so the pair can't be changed here alone.
TDBCheckBox* NuevaCasilla(TComponent* owner, TWinControl* parent, const QString& name, const QString& caption,
                          TDataSource* source, const QString& field, int left, int top, int width) {
    auto* box = new TDBCheckBox(owner);
    box->SetName(name);
    box->SetParent(parent);
    box->SetCaption(caption);
    box->SetDataSource(source);
    box->SetDataField(field);
    box->SetValueChecked(QStringLiteral("S"));
    box->SetValueUnchecked(QStringLiteral("N"));
    box->SetBounds(left, top, width, 17);
    return box;
}

// The dataset is made without a server. AsignarServidor supplies one later, so nothing built here
// may be opened before that call.
SClientDataSet* NuevoDataSet(TComponent* owner, const QString& name, const QString& provider) {
    auto* ds = new SClientDataSet(owner);
    ds->SetName(name);
    ds->SetProviderName(provider);
    return ds;
}

TDataSource* NuevaFuente(TComponent* owner, const QString& name, TDataSet* ds) {
    auto* source = new TDataSource(owner);
    source->SetName(name);
    source->SetDataSet(ds);
    return source;
}

// Creates a field object ahead of the first Open. Its component name joins the dataset's name and
// the column, for example QryGnConot and COD_EMPL give QryGnConotCOD_EMPL, so the dataset must
// already be named. A size of 0 or an empty label leaves the field's own default.
template <class T>
T* NuevoCampo(SClientDataSet* ds, const QString& name, const QString& label, int size = 0) {
    auto* field = new T(ds->Owner());
    field->SetName(ds->Name() + name);
    field->SetFieldName(name);
    if (size > 0) field->SetSize(size);
    if (!label.isEmpty()) field->SetDisplayLabel(label);
    field->SetDataSet(ds);
    return field;
}

/// Each priority with its icon: a ball in the priority's colour, the caption 22 pixels to the right.
void DibujarPrioridades(TComboBox* box) {
    auto* combo = qobject_cast<QComboBox*>(box->Widget());
    if (!combo) return;
    // The colours follow the item order Alta, Media, Baja. The loop below stops at three items to
    // stay inside this array, so a fourth priority would need its own colour and a higher limit.
    const QColor colores[] = {QColor(200, 40, 40), QColor(230, 160, 20), QColor(40, 150, 60)};
    combo->setIconSize(QSize(16, 16));
    for (int i = 0; i < combo->count() && i < 3; ++i) {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colores[i].darker(140));
        p.setBrush(colores[i]);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setPen(Qt::white);
        p.drawLine(QPointF(8, 4.5), QPointF(8, 9));
        p.drawPoint(QPointF(8, 11));
        // Painting has to be finished before the pixmap is copied into the icon on the next line,
        // because the painter is still active on it until then.
        p.end();
        combo->setItemIcon(i, QIcon(picture));
    }
    combo->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item { padding-left: 3px; }"));
}

/// The statement text of a dataset as the form compares it: trimmed and upper-cased.
QString Normalizado(const QString& sql) {
    // Serves comparison only. The result must not be sent to the server, since upper-casing would
    // also change any literal inside the statement.
    return sql.trimmed().toUpper();
}

} // namespace

// ---- the notes dataset --------------------------------------------------------------------------

TNotasDataSet::TNotasDataSet(TComponent* AOwner) : SClientDataSet(AOwner) {
    // Every row the server refuses passes through ReconcileNota first, which either renumbers the
    // note or hands the refusal on to the usual dialog.
    OnReconcileError = [this](TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                              TReconcileAction& Action) { ReconcileNota(DataSet, E, UpdateKind, Action); };
}

// Posts the note and makes sure it was really accepted. Suppose two users both read 7 as the
// highest number and both send note 8: the second is refused, ReconcileNota puts 9 in the row and
// sets FRenumerada, and the loop sends it again. ChangeCount falling to 0 is the sign of success.
void TNotasDataSet::Post() {
    FRenumerada = false;
    SClientDataSet::Post();
    // Another user stored a note with the same number between reading the highest one and
    // sending this note: the refused note got the next free number and goes once more.
    for (int intento = 0; FRenumerada && ChangeCount() > 0 && intento < 5; ++intento) {
        // Cleared before each send so that it tells about that send alone. If it stayed set, a
        // retry refused for another reason would look like one more number clash and be repeated.
        FRenumerada = false;
        ApplyUpdates(-1);
    }
    if (ChangeCount() > 0) {
        // Still set here means that the last of the five retries clashed as well. The exception
        // tells the user to save again, and the row remains pending with the last number it was
        // given.
        if (FRenumerada)
            throw EDatabaseError(
                QStringLiteral("No fue posible asignar un número a la nota: otros usuarios "
                               "guardaron notas al mismo tiempo. Intente guardarla de nuevo."));
        return; // refused for another reason: the reconcile dialog has dealt with it
    }
    // Reached only with no change pending, so the listener can rely on the note being stored under
    // its final number.
    if (OnPostAplicado) OnPostAplicado(this);
}

// Renumbers only an insert refused for a duplicate key; an update or any other error goes to the
// dialog. The positions come from the field definitions and index the new values, so both are
// checked for a missing column (-1) and against the size of the list before use.
void TNotasDataSet::ReconcileNota(TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind,
                                  TReconcileAction& Action) {
    const int rmt = FieldDefs().IndexOf(QStringLiteral("RMT_NOTA"));
    const int forma = FieldDefs().IndexOf(QStringLiteral("FOR_NOTA"));
    if (UpdateKind == ukInsert && EsLlaveDuplicada(E.Message()) && OnSiguienteNumero && rmt >= 0 &&
        forma >= 0 && rmt < E.NewValues.size() && forma < E.NewValues.size()) {
        E.NewValues[rmt] = OnSiguienteNumero(E.NewValues[forma].toString());
        // Correcting keeps the row in the change log with the new number instead of dropping it.
        // That is why ChangeCount stays above 0 and Post knows there is something to send again.
        Action = raCorrect;
        FRenumerada = true;
        return;
    }
    NimbusReconcileError(DataSet, E, UpdateKind, Action);
}

// ---- the form -----------------------------------------------------------------------------------

TFrmNotas::TFrmNotas(TComponent* AOwner) : TForm(AOwner) {
    // The components are made in order of dependence: datasets, the data sources over them, then
    // the controls bound to those sources. A new control has to come after its source and its
    // parent, since both are passed as plain pointers while it is being set up.
    SetCaption(QStringLiteral("Notas"));
    SetPosition(poScreenCenter);
    SetWidth(375);
    SetHeight(466);
    // Sizeable, so that long texts and many notes or files show; never smaller than drawn.
    SetBorderStyle(bsSizeable);
    SetMinSize(QSize(Width(), Height()));

    // This dataset has its own class for the renumbering in Post. Automatic sending is not
    // switched off for it, whereas the two detail datasets below are sent explicitly by their
    // handlers.
    QryGnNotas = new TNotasDataSet(this);
    QryGnNotas->SetName(QStringLiteral("QryGnNotas"));
    QryGnNotas->SetProviderName(QStringLiteral("DtsPGnNotas"));
    QryGnNotas->SetSMainTable(QStringLiteral("GN_NOTAS"));
    QryExiste = NuevoDataSet(this, QStringLiteral("QryExiste"), QStringLiteral("DtsPExiste"));
    QryGnNfile = NuevoDataSet(this, QStringLiteral("QryGnNfile"), QStringLiteral("DtsPGnNfile"));
    // With automatic sending off, changes wait until ApplyUpdates is called. The handlers for post
    // and delete do that, and deleting a note relies on it to send the removal of all its files
    // together.
    QryGnNfile->SetAutoApply(false);
    QryGnNfile->SetSMainTable(QStringLiteral("GN_NFILE"));
    QryGnConot = NuevoDataSet(this, QStringLiteral("QryGnConot"), QStringLiteral("DtsPGnConot"));
    QryGnConot->SetAutoApply(false);
    QryGnConot->SetSMainTable(QStringLiteral("GN_CONOT"));
    QryGnConot->SetCommandText(kSelectConot);
    // These fields are declared in advance so that the calculated name can stand beside the stored
    // columns and the change handler can hang on a COD_EMPL object that exists before the dataset
    // is opened.
    NuevoCampo<TStringField>(QryGnConot, QStringLiteral("ACT_USUA"), QString(), 8);
    NuevoCampo<TDateTimeField>(QryGnConot, QStringLiteral("ACT_HORA"), QString());
    NuevoCampo<TStringField>(QryGnConot, QStringLiteral("ACT_ESTA"), QString(), 1);
    NuevoCampo<TStringField>(QryGnConot, QStringLiteral("FOR_NOTA"), QString(), 20);
    NuevoCampo<TIntegerField>(QryGnConot, QStringLiteral("RMT_NOTA"), QString());
    NuevoCampo<TSmallintField>(QryGnConot, QStringLiteral("COD_EMPR"), QString());
    TField* codEmpl =
        NuevoCampo<TFloatField>(QryGnConot, QStringLiteral("COD_EMPL"), QStringLiteral("Identificación"));
    QryGnConotDtfNmbEmpleado = NuevoCampo<TStringField>(QryGnConot, QStringLiteral("DtfNmbEmpleado"),
                                                        QStringLiteral("Nombre Empleado"), 50);
    // The name has no column in GN_CONOT. QryGnConotCalcFields looks it up from the employee code,
    // so it is for display and is not stored.
    QryGnConotDtfNmbEmpleado->SetFieldKind(fkCalculated);
    codEmpl->OnChange = [this](TField* f) { QryGnConotCOD_EMPLChange(f); };
    QryUsuarios = NuevoDataSet(this, QStringLiteral("QryUsuarios"), QStringLiteral("DtsPGnUsuar"));
    QryUsuarios->SetCommandText(QStringLiteral("select cod_usua,nom_usua from gn_usuar"));
    // QryValidar, QryBiEmple and QryTemporal share one provider and have no statement yet. The
    // method that uses one sets the text and parameters just before opening it, so no result may
    // be assumed to survive from one use to the next.
    QryValidar = NuevoDataSet(this, QStringLiteral("QryValidar"), QStringLiteral("DtsPTemporal"));
    QryBiEmple = NuevoDataSet(this, QStringLiteral("QryBiEmple"), QStringLiteral("DtsPTemporal"));
    QryTemporal = NuevoDataSet(this, QStringLiteral("QryTemporal"), QStringLiteral("DtsPTemporal"));

    DtsGnNotas = NuevaFuente(this, QStringLiteral("DtsGnNotas"), QryGnNotas);
    DtsGnNfile = NuevaFuente(this, QStringLiteral("DtsGnNfile"), QryGnNfile);
    DtsGnConot = NuevaFuente(this, QStringLiteral("DtsGnConot"), QryGnConot);
    DtsUsuarios = NuevaFuente(this, QStringLiteral("DtsUsuarios"), QryUsuarios);

    // Tool row: navigator, grid toggle, print.
    DBNvgNotas = new TDBNavigator(this);
    DBNvgNotas->SetName(QStringLiteral("DBNvgNotas"));
    DBNvgNotas->SetParent(this);
    DBNvgNotas->SetBounds(4, 4, 225, 25);
    DBNvgNotas->SetDataSource(DtsGnNotas);
    DBNvgNotas->SetVisibleButtons(
        NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel}));
    // QryGnNotasBeforeDelete asks for confirmation itself, so the navigator's own question would
    // make the user answer twice.
    DBNvgNotas->SetConfirmDelete(false);
    DBNvgNotas->SetFlat(true);
    SpdBttnGrilla = new TSpeedButton(this);
    SpdBttnGrilla->SetName(QStringLiteral("SpdBttnGrilla"));
    SpdBttnGrilla->SetParent(this);
    SpdBttnGrilla->SetBounds(236, 4, 25, 25);
    SpdBttnGrilla->SetFlat(true);
    SpdBttnGrilla->SetHint(QStringLiteral("Ver Grilla"));
    SpdBttnGrilla->SetGlyph(LoadBitmapResource(QStringLiteral("lista")));
    SpdBttnGrilla->OnClick = [this](TComponent* s) { SpdBttnGrillaClick(s); };
    SpeedButton1 = new TSpeedButton(this);
    SpeedButton1->SetName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetParent(this);
    SpeedButton1->SetBounds(264, 4, 25, 25);
    SpeedButton1->SetFlat(true);
    SpeedButton1->SetHint(QStringLiteral("Imprimir"));
    SpeedButton1->SetGlyph(LoadBitmapResource(QStringLiteral("printer")));
    SpeedButton1->OnClick = [this](TComponent* s) { SpeedButton1Click(s); };

    LblTema = NuevaEtiqueta(this, this, QStringLiteral("LblTema"), QStringLiteral("Tema"), 6, 38);
    DBEdtTema = NuevoEdit(this, this, QStringLiteral("DBEdtTema"), DtsGnNotas, QStringLiteral("TEM_NOTA"), 40,
                          34, 325);

    // The list of notes, in place of the pages when toggled.
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetParent(this);
    // Same rectangle as the page control below. Exactly one of the two is visible at a time, so a
    // change to these bounds belongs in both places.
    DBGrid1->SetBounds(0, 62, 367, 350);
    DBGrid1->SetDataSource(DtsGnNotas);
    DBGrid1->SetReadOnly(true);
    for (const TEtiqueta& e : kEtiquetasNotas) {
        TColumn* column = DBGrid1->Columns()->Add();
        column->SetFieldName(QString::fromLatin1(e.Campo));
        column->Title()->SetCaption(e.Titulo);
        column->SetWidth(e.Ancho);
    }
    DBGrid1->SetVisible(false);

    PgeCtrlNotas = new TPageControl(this);
    PgeCtrlNotas->SetName(QStringLiteral("PgeCtrlNotas"));
    PgeCtrlNotas->SetParent(this);
    PgeCtrlNotas->SetBounds(0, 62, 367, 350);
    auto pagina = [this](const QString& name, const QString& caption) {
        auto* page = new TTabSheet(this);
        page->SetName(name);
        page->SetPageControl(PgeCtrlNotas);
        page->SetCaption(caption);
        return page;
    };
    TbShtNotas = pagina(QStringLiteral("TbShtNotas"), QStringLiteral("Notas"));
    TbShtTexto = pagina(QStringLiteral("TbShtTexto"), QStringLiteral("Texto"));
    TbShtArchivos = pagina(QStringLiteral("TbShtArchivos"), QStringLiteral("Archivos"));

    // Page "Notas"
    DBRdGrpTipo = new TDBRadioGroup(this);
    DBRdGrpTipo->SetName(QStringLiteral("DBRdGrpTipo"));
    DBRdGrpTipo->SetParent(TbShtNotas);
    DBRdGrpTipo->SetCaption(QStringLiteral("  Tipo  "));
    DBRdGrpTipo->SetBounds(4, 2, 168, 42);
    DBRdGrpTipo->SetColumns(2);
    // Captions and values pair up by position: "Genérica" stores G and "Usuario" stores U. The
    // list statements show G notes to everyone who opens the same form or field, and U notes only
    // to the user who wrote them.
    DBRdGrpTipo->SetItemList({QStringLiteral("Genérica"), QStringLiteral("Usuario")});
    DBRdGrpTipo->Values()->Add(QStringLiteral("G"));
    DBRdGrpTipo->Values()->Add(QStringLiteral("U"));
    DBRdGrpTipo->SetDataSource(DtsGnNotas);
    DBRdGrpTipo->SetDataField(QStringLiteral("TIP_ALER"));
    LblUsuarioAlterno = NuevaEtiqueta(this, TbShtNotas, QStringLiteral("LblUsuarioAlterno"),
                                      QStringLiteral("Usuario Alterno"), 180, 4);
    DBLkpCmbBxUsuario = new TDBLookupComboBox(this);
    DBLkpCmbBxUsuario->SetName(QStringLiteral("DBLkpCmbBxUsuario"));
    DBLkpCmbBxUsuario->SetParent(TbShtNotas);
    DBLkpCmbBxUsuario->SetBounds(180, 20, 176, 21);
    DBLkpCmbBxUsuario->SetDataSource(DtsGnNotas);
    DBLkpCmbBxUsuario->SetDataField(QStringLiteral("USU_ALTE"));
    // The box shows the user's name but stores cod_usua in USU_ALTE. EnviarCorreo later looks up
    // that code to find the mailbox the alert is sent to.
    DBLkpCmbBxUsuario->SetListSource(DtsUsuarios);
    DBLkpCmbBxUsuario->SetKeyField(QStringLiteral("cod_usua"));
    DBLkpCmbBxUsuario->SetListField(QStringLiteral("nom_usua;cod_usua"));

    GrpBxNotas = new TGroupBox(this);
    GrpBxNotas->SetName(QStringLiteral("GrpBxNotas"));
    GrpBxNotas->SetParent(TbShtNotas);
    GrpBxNotas->SetCaption(QStringLiteral(" Notas "));
    GrpBxNotas->SetBounds(4, 46, 352, 140);
    // Row i binds to DES_NOT(i+1), 23 pixels below the one before. For i = 4 the edit starts at 16
    // + 92 = 108 and ends at 129, inside the group's height of 140; a sixth line would start at
    // 131 and overrun it.
    for (int i = 0; i < 5; ++i) {
        NuevaEtiqueta(this, GrpBxNotas, QStringLiteral("LblNota%1").arg(i + 1),
                      QStringLiteral("%1:").arg(i + 1), 8, 20 + i * 23);
        DBEdtNota[i] = NuevoEdit(this, GrpBxNotas, QStringLiteral("DBEdtNota%1").arg(i + 1), DtsGnNotas,
                                 QStringLiteral("DES_NOT%1").arg(i + 1), 26, 16 + i * 23, 318);
    }

    GrpBxAlertas = new TGroupBox(this);
    GrpBxAlertas->SetName(QStringLiteral("GrpBxAlertas"));
    GrpBxAlertas->SetParent(TbShtNotas);
    GrpBxAlertas->SetCaption(QStringLiteral(" Alertas "));
    GrpBxAlertas->SetBounds(4, 188, 352, 104);
    ChkBxAlertas = NuevaCasilla(this, GrpBxAlertas, QStringLiteral("ChkBxAlertas"), QStringLiteral("Alertas"),
                                DtsGnNotas, QStringLiteral("ALE_NOTA"), 8, 18, 70);
    ChkBxCorreo = NuevaCasilla(this, GrpBxAlertas, QStringLiteral("ChkBxCorreo"), QStringLiteral("Correo"),
                               DtsGnNotas, QStringLiteral("COR_ALER"), 90, 18, 70);
    ChkBxCumplida =
        NuevaCasilla(this, GrpBxAlertas, QStringLiteral("ChkBxCumplida"), QStringLiteral("Cumplida"),
                     DtsGnNotas, QStringLiteral("CUM_ALER"), 170, 18, 80);
    ChkBxMostrar =
        NuevaCasilla(this, GrpBxAlertas, QStringLiteral("ChkBxMostrar"), QStringLiteral("Mostrar "),
                     DtsGnNotas, QStringLiteral("MOS_NOTA"), 260, 18, 80);
    // This handler only enables or disables the alert controls. The values of the alert columns
    // are set by QryGnNotasALE_NOTAChange, when the field itself changes.
    ChkBxAlertas->OnClick = [this](TComponent* s) { ChkBxAlertasClick(s); };
    LblFecha = NuevaEtiqueta(this, GrpBxAlertas, QStringLiteral("LblFecha"), QStringLiteral("Fecha"), 8, 48);
    DBEdtFecha = NuevoEdit(this, GrpBxAlertas, QStringLiteral("DBEdtFecha"), DtsGnNotas,
                           QStringLiteral("FEC_ALER"), 70, 44, 130);
    ZsFecha1 = new TZsFecha(this);
    ZsFecha1->SetName(QStringLiteral("ZsFecha1"));
    ZsFecha1->SetParent(GrpBxAlertas);
    ZsFecha1->SetBounds(204, 42, 25, 25);
    ZsFecha1->SetDataSource(DtsGnNotas);
    ZsFecha1->SetDatField(QStringLiteral("FEC_ALER"));
    LblPrioridad =
        NuevaEtiqueta(this, GrpBxAlertas, QStringLiteral("LblPrioridad"), QStringLiteral("Prioridad"), 8, 76);
    DBCmbPrioridad = new TDBCmbCodigoBox(this);
    DBCmbPrioridad->SetName(QStringLiteral("DBCmbPrioridad"));
    DBCmbPrioridad->SetParent(GrpBxAlertas);
    DBCmbPrioridad->SetBounds(70, 72, 130, 21);
    // Captions and codes pair up by position: Alta is "0", Media "1" and Baja "2", and PRI_ALER
    // holds the code. The default written for a new alert and the priority line of the e-mail both
    // depend on this order.
    DBCmbPrioridad->SetItemList({QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")});
    DBCmbPrioridad->SetCodigosList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    DBCmbPrioridad->SetStyle(csDropDownList);
    // Has to follow the item list, because the icons are given to items that already exist; on an
    // empty box the loop would do nothing.
    DibujarPrioridades(DBCmbPrioridad);
    DBCmbPrioridad->SetDataSource(DtsGnNotas);
    DBCmbPrioridad->SetDataField(QStringLiteral("PRI_ALER"));

    // Page "Texto"
    DBMemoTexto = new TDBMemo(this);
    DBMemoTexto->SetName(QStringLiteral("DBMemoTexto"));
    DBMemoTexto->SetParent(TbShtTexto);
    DBMemoTexto->SetAlign(alClient);
    DBMemoTexto->SetDataSource(DtsGnNotas);
    DBMemoTexto->SetDataField(QStringLiteral("LIT_NOTA"));

    // Page "Archivos"
    DBNvgArchivos = new TDBNavigator(this);
    DBNvgArchivos->SetName(QStringLiteral("DBNvgArchivos"));
    DBNvgArchivos->SetParent(TbShtArchivos);
    DBNvgArchivos->SetBounds(4, 4, 125, 25);
    DBNvgArchivos->SetDataSource(DtsGnNfile);
    DBNvgArchivos->SetVisibleButtons(NavButtons({nbInsert, nbDelete, nbEdit, nbPost, nbCancel}));
    DBNvgArchivos->SetFlat(true);
    BttnAbrir = new TButton(this);
    BttnAbrir->SetName(QStringLiteral("BttnAbrir"));
    BttnAbrir->SetParent(TbShtArchivos);
    BttnAbrir->SetCaption(QStringLiteral("&Abrir"));
    BttnAbrir->SetBounds(136, 4, 75, 25);
    BttnAbrir->OnClick = [this](TComponent* s) { BttnAbrirClick(s); };
    DBGrdArchivos = new TDBGrid(this);
    DBGrdArchivos->SetName(QStringLiteral("DBGrdArchivos"));
    DBGrdArchivos->SetParent(TbShtArchivos);
    DBGrdArchivos->SetBounds(4, 34, 352, 280);
    DBGrdArchivos->SetDataSource(DtsGnNfile);
    TColumn* descripcion = DBGrdArchivos->Columns()->Add();
    descripcion->SetFieldName(QStringLiteral("DES_FILE"));
    descripcion->Title()->SetCaption(QStringLiteral("Descripción"));
    descripcion->SetWidth(140);
    TColumn* ruta = DBGrdArchivos->Columns()->Add();
    ruta->SetFieldName(QStringLiteral("RUT_FILE"));
    ruta->Title()->SetCaption(QStringLiteral("Archivos"));
    ruta->SetWidth(190);
    // The ellipsis button in the cell is what raises OnEditButtonClick, where the file dialog is
    // opened. Without this style the path could only be typed.
    ruta->SetButtonStyle(cbsEllipsis);
    DBGrdArchivos->OnEditButtonClick = [this](TComponent* s) { DBGrdArchivosEditButtonClick(s); };
    DBGrdArchivos->OnDblClick = [this](TComponent* s) { BttnAbrirClick(s); };
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->SetTitle(QStringLiteral("Archivo a Adicionar"));

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetParent(this);
    StatusBar1->SetAlign(alBottom);
    // LlenarBarraEstado fills panel 0 with the user and panel 2 with the time, and panel 1 keeps
    // the fixed text set below. Panels are addressed by position, so a new one belongs at the end.
    for (int width : {80, 170, 90}) {
        TStatusPanel* panel = StatusBar1->AddPanel();
        panel->SetWidth(width);
        panel->SetAlignment(taCenter);
    }
    StatusBar1->Panels(1)->SetText(QStringLiteral("Norvale S.A."));

    // The pages and the list take what the window grows; the note's lines and the topic widen.
    using Controls = std::initializer_list<TControl*>;
    for (TControl* c : Controls{DBGrid1, PgeCtrlNotas, DBGrdArchivos})
        c->SetAnchors(akLeft | akTop | akRight | akBottom);
    for (TControl* c : Controls{DBEdtTema, GrpBxNotas, GrpBxAlertas})
        c->SetAnchors(akLeft | akTop | akRight);
    for (TControl* c : DBEdtNota)
        c->SetAnchors(akLeft | akTop | akRight);

    PgeCtrlNotas->SetActivePage(TbShtNotas);
    // The page tabs on the suite's light blue, the caption 6 pixels from the left and 4 from the top.
    if (auto* tabs = qobject_cast<QTabWidget*>(PgeCtrlNotas->Widget()))
        tabs->tabBar()->setStyleSheet(
            QStringLiteral("QTabBar::tab { background: rgb(203, 219, 234); "
                           "padding: 4px 8px 3px 6px; border: 1px solid rgb(160, 172, 186); "
                           "} QTabBar::tab:selected { font-weight: bold; }"));

    // Event bindings
    OnShow = [this](TComponent* s) { FormShow(s); };
    OnClose = [this](TComponent* s, TCloseAction&) { FormClose(s); };
    QryGnNotas->OnNewRecord = [this](TDataSet* d) { QryGnNotasNewRecord(d); };
    QryGnNotas->AfterEdit = [this](TDataSet* d) { QryGnNotasAfterEdit(d); };
    QryGnNotas->BeforePost = [this](TDataSet* d) { QryGnNotasBeforePost(d); };
    // Bound to the dataset's own event and not to AfterPost, since a note that has merely been
    // posted may still be refused or renumbered. The e-mail and the change counter must wait for
    // the final result.
    QryGnNotas->OnPostAplicado = [this](TDataSet* d) { QryGnNotasAfterPost(d); };
    QryGnNotas->OnSiguienteNumero = [this](const QString& forma) { return SiguienteNumero(forma); };
    QryGnNotas->BeforeDelete = [this](TDataSet* d) { QryGnNotasBeforeDelete(d); };
    QryGnNotas->AfterDelete = [this](TDataSet* d) { QryGnNotasAfterDelete(d); };
    QryGnNotas->AfterScroll = [this](TDataSet* d) { QryGnNotasAfterScroll(d); };
    // Runs at each opening, because the field objects of this dataset are not declared in advance
    // as those of QryGnConot are. Columns that the opened statement lacks are skipped.
    QryGnNotas->AfterOpen = [this](TDataSet* d) {
        for (const TEtiqueta& e : kEtiquetasNotas)
            if (TField* f = d->FindField(QString::fromLatin1(e.Campo))) f->SetDisplayLabel(e.Titulo);
        if (TField* f = d->FindField(QStringLiteral("ALE_NOTA")))
            f->OnChange = [this](TField* s) { QryGnNotasALE_NOTAChange(s); };
        // With no notes there is no record to load details for, so they are opened here under
        // number 0. That clears whatever an earlier note left in the file and employee lists.
        if (d->IsEmpty()) ReabrirDetalles();
    };
    QryGnNotas->AfterInsert = [this](TDataSet* d) { QryGnNotasAfterInsert(d); };
    QryGnNfile->BeforeInsert = [this](TDataSet* d) { QryGnNfileBeforeInsert(d); };
    QryGnNfile->OnNewRecord = [this](TDataSet* d) { QryGnNfileNewRecord(d); };
    // In spite of its name the handler is bound to AfterEdit. It writes to the row's fields, which
    // is possible only once the row is in edit state.
    QryGnNfile->AfterEdit = [this](TDataSet* d) { QryGnNfileBeforeEdit(d); };
    QryGnNfile->AfterPost = [this](TDataSet* d) { QryGnNfileAfterPostOrDelete(d); };
    QryGnNfile->AfterDelete = [this](TDataSet* d) { QryGnNfileAfterPostOrDelete(d); };
    QryGnConot->BeforeInsert = [this](TDataSet* d) { QryGnConotBeforeInsertOrEdit(d); };
    QryGnConot->BeforeEdit = [this](TDataSet* d) { QryGnConotBeforeInsertOrEdit(d); };
    QryGnConot->OnNewRecord = [this](TDataSet* d) { QryGnConotNewRecord(d); };
    QryGnConot->AfterPost = [this](TDataSet* d) { QryGnConotAfterPost(d); };
    QryGnConot->OnCalcFields = [this](TDataSet* d) { QryGnConotCalcFields(d); };
}

// ---- public operations --------------------------------------------------------------------------

void TFrmNotas::AsignarServidor(SDCOMConnection* pDCServidor) {
    // A dataset added to the form must join this list, or it stays without a connection. The cast
    // is there because a braced list needs one common element type and QryGnNotas has a derived
    // class.
    for (SClientDataSet* ds : {static_cast<SClientDataSet*>(QryGnNotas), QryExiste, QryGnNfile, QryGnConot,
                               QryUsuarios, QryValidar, QryBiEmple, QryTemporal})
        ds->SetRemoteServer(pDCServidor);
}

void TFrmNotas::LlenarBarraEstado() {
    StatusBar1->Panels(0)->SetText(FUsuario);
    // The time is taken once, when an entry method prepares the form, so it shows when the form
    // was opened and does not advance.
    StatusBar1->Panels(2)->SetText(DateTimeToStr(Now()));
}

// Only closes the dataset and sets the new statement; the caller binds the parameters and then
// calls Open. The condition lines start on a new line after FROM GN_NOTAS, so the first of them
// must begin with WHERE.
void TFrmNotas::ReabrirNotas(const QStringList& lines) {
    QryGnNotas->Close();
    QryGnNotas->SetCommandText(kSelectNotas + QStringLiteral("\n") + lines.join(QStringLiteral("\n")));
}

// Answers whether there are notes without showing the form, but leaves the context in place as
// well. The alias stored here is what SpeedButton1Click later passes to the print library.
bool TFrmNotas::PExistenNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                              const QString& pNombreForma, const QString& pNombreCampo,
                              const QString& pTemaCampo, const QString& pAliasName) {
    (void)pOwner;
    AsignarServidor(pDCServidor);
    FUsuario = pCodigoUsuario;
    FNombreForma = pNombreForma;
    FNombreCampo = pNombreCampo;
    FTemaCampo = pTemaCampo;
    FAliasName = pAliasName;
    const bool existe = ContarNotas(*QryExiste, pCodigoUsuario, pNombreForma, pNombreCampo, pTemaCampo);
    QryGnNotas->Close();
    return existe;
}

// Counts the notes a user would see: those the user wrote for the form, plus the generic ones of
// any author. With a field name, CAM_NOTA and CON_CAMP must match too; without one, only notes
// tied to no field count. The caller supplies a dataset that already has its server, and gets it
// back closed. The conditions mirror those of PGenerarNotas and should change together with them.
bool TFrmNotas::ContarNotas(SClientDataSet& pQryExiste, const QString& pCodigoUsuario,
                            const QString& pNombreForma, const QString& pNombreCampo,
                            const QString& pTemaCampo) {
    QStringList sql{QStringLiteral("SELECT COUNT(FOR_NOTA) AS EXISTE"), QStringLiteral("FROM GN_NOTAS"),
                    QStringLiteral("WHERE (UPPER(FOR_NOTA) LIKE :P_FOR_NOTA"),
                    QStringLiteral("AND  UPPER(USU_NOTA) LIKE :P_USU_NOTA")};
    const bool campo = !pNombreCampo.trimmed().isEmpty();
    if (campo)
        sql << QStringLiteral("AND UPPER(CAM_NOTA) LIKE UPPER(:P_CAM_NOTA)")
            << QStringLiteral("AND UPPER(CON_CAMP) LIKE :P_CON_CAMP)")
            << QStringLiteral("OR (TIP_ALER LIKE 'G'")
            << QStringLiteral("AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA")
            << QStringLiteral("AND UPPER(CAM_NOTA) LIKE :P_CAM_NOTA")
            << QStringLiteral("AND UPPER(CON_CAMP) LIKE :P_CON_CAMP)");
    else
        sql << QStringLiteral("AND CAM_NOTA IS NULL)") << QStringLiteral("OR (TIP_ALER LIKE 'G'")
            << QStringLiteral("AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA")
            << QStringLiteral("AND CAM_NOTA IS NULL)");
    pQryExiste.Close();
    pQryExiste.SetCommandText(sql.join(QStringLiteral("\n")));
    pQryExiste.Params().ParamByName(QStringLiteral("P_FOR_NOTA")).SetAsString(pNombreForma.toUpper());
    pQryExiste.Params().ParamByName(QStringLiteral("P_USU_NOTA")).SetAsString(pCodigoUsuario.toUpper());
    // These two parameters occur only in the statement built for a field, so they are bound under
    // the same condition that added them.
    if (campo) {
        pQryExiste.Params().ParamByName(QStringLiteral("P_CAM_NOTA")).SetAsString(pNombreCampo.toUpper());
        pQryExiste.Params().ParamByName(QStringLiteral("P_CON_CAMP")).SetAsString(pTemaCampo.toUpper());
    }
    pQryExiste.Open();
    // A COUNT returns one row even when nothing matches, so the field can be read without checking
    // for an empty result; no notes gives 0 and therefore false.
    const bool existe = pQryExiste.FieldByName(QStringLiteral("EXISTE"))->AsInteger() > 0;
    pQryExiste.Close();
    return existe;
}

// Shared by all instances of the form and raised after each stored and each deleted note. A caller
// can keep an earlier value and compare it to learn whether notes have changed since.
quint64 TFrmNotas::FCambiosNotas = 0;

quint64 TFrmNotas::CambiosNotas() {
    return FCambiosNotas;
}

// Lists the user's own notes and the generic ones for a form or one of its fields. The context
// fields are stored before Open because opening already triggers the detail loading, which falls
// back on FNombreForma when there is no note. The call returns only when the user closes the form.
void TFrmNotas::PGenerarNotas(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodigoUsuario,
                              const QString& pNombreForma, const QString& pTituloForma,
                              const QString& pNombreCampo, const QString& pTituloCampo,
                              const QString& pTemaCampo) {
    (void)pOwner;
    AsignarServidor(pDCServidor);
    FUsuario = pCodigoUsuario;
    LlenarBarraEstado();
    FNombreForma = pNombreForma;
    FNombreCampo = pNombreCampo;
    FTemaCampo = pTemaCampo;
    FTituloForma = pTituloForma;
    QStringList where{QStringLiteral("WHERE (UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA"),
                      QStringLiteral("AND  UPPER(USU_NOTA) LIKE :PST_USU_NOTA")};
    const bool campo = !pNombreCampo.trimmed().isEmpty();
    if (campo)
        where << QStringLiteral("AND  UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA")
              << QStringLiteral("AND  UPPER(CON_CAMP) LIKE :PST_CON_CAMP)")
              << QStringLiteral("OR (UPPER(TIP_ALER) = :PST_TIP_ALER")
              << QStringLiteral("AND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA")
              << QStringLiteral("AND UPPER(CAM_NOTA) LIKE :PST_CAM_NOTA")
              << QStringLiteral("AND UPPER(CON_CAMP) LIKE :PST_CON_CAMP)");
    else
        where << QStringLiteral("AND CAM_NOTA IS NULL)")
              << QStringLiteral("OR (UPPER(TIP_ALER) = :PST_TIP_ALER")
              << QStringLiteral("AND UPPER(FOR_NOTA) LIKE :PST_FOR_NOTA")
              << QStringLiteral("AND UPPER(CAM_NOTA) IS NULL)");
    // The statement must be set before the parameters are fetched and bound below, since they
    // belong to that text.
    ReabrirNotas(where);
    TParams& p = QryGnNotas->Params();
    p.ParamByName(QStringLiteral("PST_FOR_NOTA")).SetAsString(pNombreForma.toUpper());
    p.ParamByName(QStringLiteral("PST_USU_NOTA")).SetAsString(pCodigoUsuario.toUpper());
    p.ParamByName(QStringLiteral("PST_TIP_ALER")).SetAsString(QStringLiteral("G"));
    if (campo) {
        p.ParamByName(QStringLiteral("PST_CAM_NOTA")).SetAsString(pNombreCampo.toUpper());
        p.ParamByName(QStringLiteral("PST_CON_CAMP")).SetAsString(pTemaCampo.toUpper());
    }
    QryGnNotas->Open();
    // With a field the caption joins three parts: titles "Empleados" and "Cargo" with the theme
    // "12" give "Empleados-Cargo-12". Without a field it is the form's title alone.
    SetCaption(campo ? pTituloForma + QStringLiteral("-") + pTituloCampo + QStringLiteral("-") + pTemaCampo
                     : pTituloForma);
    ShowModal();
    QryGnNotas->Close();
}

// Opens a single note by form, author and number. The generic alternative is left out, so another
// user's note is not found here even if it is of type G.
void TFrmNotas::PGenerarNotaUnica(TComponent* pOwner, SDCOMConnection* pDCServidor,
                                  const QString& pCodigoUsuario, const QString& pNombreForma,
                                  const QString& pTituloForma, const QString& pNombreCampo,
                                  const QString& pTituloCampo, const QString& pTemaCampo, int pRmtNota) {
    (void)pOwner;
    AsignarServidor(pDCServidor);
    FUsuario = pCodigoUsuario;
    LlenarBarraEstado();
    FNombreForma = pNombreForma;
    FNombreCampo = pNombreCampo;
    FTemaCampo = pTemaCampo;
    FTituloForma = pTituloForma;
    // Moving and inserting make no sense with a single note, so only the buttons that act on the
    // current record stay.
    DBNvgNotas->SetVisibleButtons(NavButtons({nbDelete, nbEdit, nbPost, nbCancel}));
    ReabrirNotas({QStringLiteral("WHERE UPPER(FOR_NOTA) LIKE :P_FOR_NOTA"),
                  QStringLiteral("AND UPPER(USU_NOTA) LIKE :P_USU_NOTA"),
                  QStringLiteral("AND RMT_NOTA = :P_RMT_NOTA")});
    TParams& p = QryGnNotas->Params();
    p.ParamByName(QStringLiteral("P_FOR_NOTA")).SetAsString(pNombreForma.toUpper());
    p.ParamByName(QStringLiteral("P_USU_NOTA")).SetAsString(pCodigoUsuario.toUpper());
    p.ParamByName(QStringLiteral("P_RMT_NOTA")).SetAsInteger(pRmtNota);
    QryGnNotas->Open();
    SetCaption(!pNombreCampo.trimmed().isEmpty()
                   ? pNombreForma + QStringLiteral("-") + pTituloCampo + QStringLiteral("-") + pTemaCampo
                   : pNombreForma);
    ShowModal();
    QryGnNotas->Close();
}

// Finds a note by form and number whoever wrote it, and returns "S" if a note was stored or
// deleted during this showing, otherwise "N". The field and theme are cleared so that a note
// inserted from here does not inherit those of an earlier call.
QString TFrmNotas::PVerNota(TComponent* pOwner, SDCOMConnection* pDCServidor, const QString& pCodUsua,
                            const QString& pStForNota, int pInRmtNota) {
    (void)pOwner;
    AsignarServidor(pDCServidor);
    FUsuario = pCodUsua;
    LlenarBarraEstado();
    FNombreForma = pStForNota;
    FNombreCampo.clear();
    FTemaCampo.clear();
    ReabrirNotas(
        {QStringLiteral("WHERE UPPER(FOR_NOTA) = :FOR_NOTA"), QStringLiteral("AND RMT_NOTA = :RMT_NOTA")});
    // The statement compares the upper-cased column, so the key is bound upper-cased too: a
    // mixed-case program key ("FrmPelmar") would otherwise never find its note.
    QryGnNotas->Params().ParamByName(QStringLiteral("FOR_NOTA")).SetAsString(pStForNota.toUpper());
    QryGnNotas->Params().ParamByName(QStringLiteral("RMT_NOTA")).SetAsInteger(pInRmtNota);
    QryGnNotas->Open();
    SetCaption(QStringLiteral("Nota"));
    ShowModal();
    QryGnNotas->Close();
    return gBoModificado ? QStringLiteral("S") : QStringLiteral("N");
}

// ---- form events --------------------------------------------------------------------------------

void TFrmNotas::FormShow(TComponent*) {
    // The entry methods open the notes before ShowModal, so a record may already be current when
    // this runs. The last line therefore sets the alert controls from the data, and with no note
    // they end up disabled.
    DBGrid1->SetVisible(false);
    PgeCtrlNotas->SetVisible(true);
    QryUsuarios->Close();
    QryUsuarios->Open();
    // Reset at each showing so that PVerNota reports on this one and not on changes made in an
    // earlier one.
    gBoModificado = false;
    AjustarAlertas(Texto(QryGnNotas, "ALE_NOTA") == QStringLiteral("S"));
}

void TFrmNotas::FormClose(TComponent*) {
    QryGnNotas->Close();
}

void TFrmNotas::SpdBttnGrillaClick(TComponent*) {
    // One value drives both controls in opposite directions, so the list and the pages can never
    // be shown or hidden together.
    const bool grilla = !DBGrid1->Visible();
    DBGrid1->SetVisible(grilla);
    PgeCtrlNotas->SetVisible(!grilla);
}

void TFrmNotas::SpeedButton1Click(TComponent*) {
    using TPImprimirNota = void (*)(WId, TCustomRemoteServer*, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR);
    // Printing lives in a separate library that is loaded on demand. If the library or its
    // exported function is missing, the click ends without a message.
    TLibraryHandle library(LoadLibrary(QStringLiteral("ZelNota.dll")));
    if (!library) return;
    // The cast is not checked by the compiler. The type declared above must agree with the
    // exported function in the number, order and kind of its arguments, or the call would corrupt
    // the stack.
    auto imprimir = reinterpret_cast<TPImprimirNota>(GetProcAddress(library.get(), "PImprimirNota"));
    if (!imprimir) return;
    // The holders keep the strings alive until the call below returns, as the library receives
    // bare pointers to them. Their order is fixed: user, form, field, theme, alias, statement.
    const TBSTRHolder args[] = {OwnedBSTR(FUsuario),     OwnedBSTR(FNombreForma),
                                OwnedBSTR(FNombreCampo), OwnedBSTR(FTemaCampo),
                                OwnedBSTR(FAliasName),   OwnedBSTR(QryGnNotas->CommandText())};
    imprimir(WId(Application->Handle()), QryGnNotas->RemoteServer(), args[0].get(), args[1].get(),
             args[2].get(), args[3].get(), args[4].get(), args[5].get());
}

void TFrmNotas::ChkBxAlertasClick(TComponent*) {
    AjustarAlertas(ChkBxAlertas->Checked());
}

// Brings the alert controls into line with the alert's state, whether it comes from the tick box
// or from the record just reached. The flag turns away a nested call made while these controls are
// being changed.
void TFrmNotas::AjustarAlertas(bool activas) {
    if (FAjustandoAlertas) return;
    FAjustandoAlertas = true;
    ChkBxCumplida->SetEnabled(activas);
    ChkBxCorreo->SetEnabled(activas);
    DBEdtFecha->SetEnabled(activas);
    DBEdtFecha->SetColor(activas ? clWindow : clBtnFace);
    ZsFecha1->SetEnabled(activas);
    DBCmbPrioridad->SetEnabled(activas);
    ChkBxMostrar->SetEnabled(activas);
    if (activas) {
        // Index 1 is Media, proposed only when nothing is chosen, so a stored Alta or Baja is
        // kept. Switching the alert off clears the choice with -1.
        if (DBCmbPrioridad->ItemIndex() < 0) DBCmbPrioridad->SetItemIndex(1);
    } else {
        DBCmbPrioridad->SetItemIndex(-1);
    }
    // Every path past the guard has to reach this line. If the flag stayed set, all later calls
    // would return at once and the controls would no longer follow the record.
    FAjustandoAlertas = false;
}

// ---- notes --------------------------------------------------------------------------------------

void TFrmNotas::QryGnNotasNewRecord(TDataSet* DataSet) {
    // This assignment has to come before MOS_NOTA. It fires QryGnNotasALE_NOTAChange, which on "N"
    // sets MOS_NOTA to "N"; the next line then puts it at "S". In the opposite order a new note
    // would start with "N". RMT_NOTA is left null on purpose for QryGnNotasBeforePost to number.
    DataSet->FieldByName(QStringLiteral("ALE_NOTA"))->SetAsString(QStringLiteral("N"));
    DataSet->FieldByName(QStringLiteral("MOS_NOTA"))->SetAsString(QStringLiteral("S"));
    DataSet->FieldByName(QStringLiteral("USU_NOTA"))->SetAsString(FUsuario);
    DataSet->FieldByName(QStringLiteral("USU_ALTE"))->SetAsString(FUsuario);
    DataSet->FieldByName(QStringLiteral("FOR_NOTA"))->SetAsString(FNombreForma);
    DataSet->FieldByName(QStringLiteral("FEC_NOTA"))->SetAsDateTime(Now());
    DataSet->FieldByName(QStringLiteral("TIP_ALER"))->SetAsString(QStringLiteral("U"));
    DataSet->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(FUsuario);
    DataSet->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
    DataSet->FieldByName(QStringLiteral("ACT_HORA"))->SetAsDateTime(Now());
    // Without a field CAM_NOTA stays null, which is exactly what the list for the whole form looks
    // for (CAM_NOTA IS NULL). An empty text in its place could hide the note from that list on
    // some databases.
    if (!FNombreCampo.trimmed().isEmpty())
        DataSet->FieldByName(QStringLiteral("CAM_NOTA"))->SetAsString(FNombreCampo);
    // The theme goes to two columns: TEM_NOTA is the topic the user may rewrite, while CON_CAMP is
    // what the lists match against. Without a theme the topic stays null, and the user has to type
    // one before the note can be posted.
    if (!FTemaCampo.isEmpty()) {
        DataSet->FieldByName(QStringLiteral("TEM_NOTA"))->SetAsString(FTemaCampo);
        DataSet->FieldByName(QStringLiteral("CON_CAMP"))->SetAsString(FTemaCampo);
    }
}

// Asks the server for its time, so that edits made at different workstations are stamped by one
// clock. A connection of another type, or none, makes the cast give null; after trying the second
// dataset the method falls back on the local clock.
QVariant TFrmNotas::HoraServidor() {
    auto* connection = qobject_cast<SDCOMConnection*>(QryGnNotas->RemoteServer());
    if (!connection) connection = qobject_cast<SDCOMConnection*>(QryBiEmple->RemoteServer());
    if (!connection) return QVariant::fromValue(Now());
    QVariantList none;
    return connection->AppServer()->Call(QStringLiteral("BuscarFechaServidor"), none);
}

void TFrmNotas::QryGnNotasAfterEdit(TDataSet* DataSet) {
    // The dataset is already in edit state here, so the fields can be written. "M" marks a changed
    // note, where QryGnNotasNewRecord writes "A" for a new one.
    DataSet->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("M"));
    DataSet->FieldByName(QStringLiteral("ACT_HORA"))->SetValue(HoraServidor());
}

void TFrmNotas::QryGnNotasALE_NOTAChange(TField* Sender) {
    // Keeps the alert columns consistent with the alert switch. Turning it on gives CUM_ALER "N",
    // COR_ALER "N", MOS_NOTA "S" and priority "1" (Media), but sets no date, so the user must
    // enter one before posting. Turning it off also removes the date and priority. ALE_NOTA itself
    // is never written, so the handler does not call itself.
    if (Sender->IsNull()) return;
    TDataSet* ds = Sender->DataSet();
    auto poner = [ds](const char* field, const QVariant& value) {
        ds->FieldByName(QString::fromLatin1(field))->SetValue(value);
    };
    if (Sender->AsString() == QStringLiteral("N")) {
        poner("CUM_ALER", QStringLiteral("N"));
        poner("FEC_ALER", Null());
        poner("PRI_ALER", Null());
        poner("COR_ALER", QStringLiteral("N"));
        poner("MOS_NOTA", QStringLiteral("N"));
    } else if (Sender->AsString() == QStringLiteral("S")) {
        poner("CUM_ALER", QStringLiteral("N"));
        poner("COR_ALER", QStringLiteral("N"));
        poner("MOS_NOTA", QStringLiteral("S"));
        poner("PRI_ALER", QStringLiteral("1"));
    }
}

void TFrmNotas::QryGnNotasBeforePost(TDataSet* DataSet) {
    // An exception here stops the post and leaves the note in edit state with what the user typed.
    // Date and priority are required only for an active alert, the topic for any note.
    if (Texto(DataSet, "ALE_NOTA") == QStringLiteral("S")) {
        if (DataSet->FieldByName(QStringLiteral("FEC_ALER"))->IsNull())
            throw Exception(QStringLiteral("No Existe Fecha de Control Para Cumplimiento de Alerta!!"));
        if (DataSet->FieldByName(QStringLiteral("PRI_ALER"))->IsNull())
            throw Exception(QStringLiteral("No Existe Prioridad de Alerta!!"));
    }
    if (DataSet->FieldByName(QStringLiteral("TEM_NOTA"))->IsNull())
        throw Exception(QStringLiteral("No Existe Tema/Objeto de NOTA/ALERTA!!!"));
    TField* rmt = DataSet->FieldByName(QStringLiteral("RMT_NOTA"));
    // Only a new note has no number yet; an edited one keeps its key, on which its files and
    // employees depend. Numbering comes after the checks, so a note that fails them costs no
    // query.
    if (rmt->IsNull()) rmt->SetAsInteger(SiguienteNumero(Texto(DataSet, "FOR_NOTA")));
    FRMT_NOTA = rmt->AsInteger();
}

// Numbers run separately for each form: a highest number of 7 gives 8, and a form without notes
// gets null from MAX and starts at 1. The number is not reserved, so two users can receive the
// same one, and the retry in TNotasDataSet::Post settles that.
int TFrmNotas::SiguienteNumero(const QString& forNota) {
    QryTemporal->Close();
    QryTemporal->SetCommandText(
        QStringLiteral("SELECT MAX(RMT_NOTA) AS RMT_NOTA FROM GN_NOTAS  WHERE (FOR_NOTA = "
                       ":P_FOR_NOTA or FOR_NOTA like :P_FOR_NOTA)"));
    QryTemporal->Params().ParamByName(QStringLiteral("P_FOR_NOTA")).SetAsString(forNota);
    QryTemporal->Open();
    TField* max = QryTemporal->FieldByName(QStringLiteral("RMT_NOTA"));
    const int siguiente = max->IsNull() ? 1 : max->AsInteger() + 1;
    QryTemporal->Close();
    QryTemporal->SetCommandText(QString());
    return siguiente;
}

void TFrmNotas::QryGnNotasAfterPost(TDataSet* DataSet) {
    // Read again, because a clash may have changed the number after QryGnNotasBeforePost stored
    // it. The details below must be opened under the number the server accepted.
    FRMT_NOTA = DataSet->FieldByName(QStringLiteral("RMT_NOTA"))->AsInteger();
    gBoModificado = true;
    ++FCambiosNotas;
    // Comes before the e-mail because EnviarCorreo walks through QryGnNfile, which must hold the
    // files of this note and not those of the one shown before.
    ReabrirDetalles();
    // The note is stored; whatever happens to the e-mail, it stays stored.
    if (Texto(DataSet, "COR_ALER") == QStringLiteral("S")) EnviarCorreo();
}

void TFrmNotas::QryGnNotasBeforeDelete(TDataSet*) {
    // Abort raises a silent exception, so answering no cancels the deletion without an error
    // message. The files and employees are removed first, and if the server refuses either, the
    // exception thrown keeps the note itself from being deleted.
    if (Application->MessageBox(QStringLiteral("Desea Eliminar el Registro?"), FTituloForma,
                                MB_YESNO | MB_ICONQUESTION) != IDYES)
        Abort();
    if (QryGnNfile->Active() && !QryGnNfile->IsEmpty()) {
        if (Application->MessageBox(
                QStringLiteral("La nota seleccionada contiene archivos asociados que serán "
                               "eliminados.\r\nDesea continuar?"),
                FTituloForma, MB_YESNO | MB_ICONQUESTION) != IDYES)
            Abort();
        // While detached, the handler cannot send and refresh after every single row, which would
        // reload the list in the middle of the loop. It is bound again before the changes go out
        // in one call.
        QryGnNfile->AfterDelete = nullptr; // sent together below
        QryGnNfile->Last();
        while (!QryGnNfile->IsEmpty()) {
            QryGnNfile->Last();
            QryGnNfile->Delete();
        }
        QryGnNfile->AfterDelete = [this](TDataSet* d) { QryGnNfileAfterPostOrDelete(d); };
        QryGnNfile->ApplyUpdates(-1);
        // Changes still pending after the send mean that the server refused at least one row.
        // Throwing here stops the deletion, so the note does not disappear while its files remain.
        if (QryGnNfile->ChangeCount() > 0)
            throw EDatabaseError(
                QStringLiteral("No fue posible eliminar los archivos asociados de la nota."));
    }
    // The note's employees go with it: a later note given the same number would inherit them.
    if (QryGnConot->Active() && !QryGnConot->IsEmpty()) {
        // No handler has to be detached in this loop: the employee dataset has none for
        // AfterDelete, so the rows simply gather until the single send below.
        while (!QryGnConot->IsEmpty()) {
            QryGnConot->Last();
            QryGnConot->Delete();
        }
        QryGnConot->ApplyUpdates(-1);
        if (QryGnConot->ChangeCount() > 0)
            throw EDatabaseError(
                QStringLiteral("No fue posible eliminar los empleados asociados de la nota."));
    }
}

void TFrmNotas::QryGnNotasAfterDelete(TDataSet*) {
    gBoModificado = true;
    ++FCambiosNotas;
}

void TFrmNotas::QryGnNotasAfterScroll(TDataSet* DataSet) {
    // Only the browse state is of interest. Starting a new note also moves the cursor, but
    // QryGnNotasAfterInsert looks after the details in that case.
    if (DataSet->State() != dsBrowse) return;
    TField* rmt = DataSet->FindField(QStringLiteral("RMT_NOTA"));
    // 0 stands for no stored note. SiguienteNumero starts at 1, so no number it assigns collides
    // with this value.
    FRMT_NOTA = rmt && !rmt->IsNull() ? rmt->AsInteger() : 0;
    ReabrirDetalles();
    AjustarAlertas(Texto(DataSet, "ALE_NOTA") == QStringLiteral("S"));
}

// Reloads employees and files for the current note. While a note is being inserted, or when there
// is none, number 0 is used and both lists come up empty. They are still opened, so that the grid
// and navigator have an active dataset to work on.
void TFrmNotas::ReabrirDetalles() {
    const bool hayNota = QryGnNotas->Active() && !QryGnNotas->IsEmpty() && QryGnNotas->State() != dsInsert;
    const QString forma = hayNota ? Texto(QryGnNotas, "FOR_NOTA") : FNombreForma;
    const int numero = hayNota ? FRMT_NOTA : 0;
    QryGnConot->Close();
    QryGnConot->Params().ParamByName(QStringLiteral("FOR_NOTA")).SetAsString(forma);
    QryGnConot->Params().ParamByName(QStringLiteral("RMT_NOTA")).SetAsInteger(numero);
    QryGnConot->Open();
    QryGnNfile->Close();
    // The statement is replaced only when it differs apart from case and surrounding blanks, so
    // moving from note to note just binds new values and opens again.
    if (Normalizado(QryGnNfile->CommandText()) != Normalizado(kSelectNfile))
        QryGnNfile->SetCommandText(kSelectNfile);
    QryGnNfile->Params().ParamByName(QStringLiteral("PST_FOR_NOTA")).SetAsString(forma.trimmed().toUpper());
    QryGnNfile->Params().ParamByName(QStringLiteral("PIN_RMT_NOTA")).SetAsInteger(numero);
    QryGnNfile->Open();
}

void TFrmNotas::QryGnNotasAfterInsert(TDataSet*) {
    // Without this the new note would show the files of the note the user came from, and an
    // attachment could be stored under that note's number.
    FRMT_NOTA = 0;
    ReabrirDetalles();
}

// ---- attachments --------------------------------------------------------------------------------

void TFrmNotas::QryGnNfileBeforeInsert(TDataSet*) {
    // An attachment carries its note's number, and a new note has none until it is posted. Editing
    // an existing note is no obstacle, since its number is already settled.
    if (QryGnNotas->State() == dsInsert)
        throw Exception(QStringLiteral("Guarde la nota antes de adjuntarle archivos."));
}

void TFrmNotas::QryGnNfileNewRecord(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(FUsuario);
    DataSet->FieldByName(QStringLiteral("ACT_HORA"))->SetValue(HoraServidor());
    DataSet->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
    // Form and number together tie the file to its note. The form is taken from the note record
    // and not from the calling context, so it matches the key by which ReabrirDetalles reads the
    // files back.
    DataSet->FieldByName(QStringLiteral("FOR_NOTA"))->SetAsString(Texto(QryGnNotas, "FOR_NOTA"));
    DataSet->FieldByName(QStringLiteral("RMT_NOTA"))->SetAsInteger(FRMT_NOTA);
}

void TFrmNotas::QryGnNfileBeforeEdit(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(FUsuario);
    DataSet->FieldByName(QStringLiteral("ACT_HORA"))->SetValue(HoraServidor());
    DataSet->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
}

void TFrmNotas::QryGnNfileAfterPostOrDelete(TDataSet*) {
    // Sends the change at once, as automatic sending is off for this dataset. The refresh is done
    // only with nothing pending, since a client dataset cannot be refreshed over unsent changes; a
    // refused row stays in the list.
    QryGnNfile->ApplyUpdates(-1);
    if (QryGnNfile->ChangeCount() == 0) QryGnNfile->Refresh();
}

void TFrmNotas::DBGrdArchivosEditButtonClick(TComponent*) {
    try {
        OpenDialog1->SetFileName(QryGnNfile->FieldByName(QStringLiteral("RUT_FILE"))->AsString());
        if (OpenDialog1->Execute()) {
            // Edit is called only from the browse state. A row being inserted or edited already
            // accepts the path, and cancelling the dialog leaves the row untouched.
            if (QryGnNfile->State() == dsBrowse) QryGnNfile->Edit();
            QryGnNfile->FieldByName(QStringLiteral("RUT_FILE"))
                ->SetAsString(OpenDialog1->FileName().trimmed());
        }
    } catch (const EAbort&) {
        // Must be caught ahead of the general handler, which would otherwise show a message box
        // for an exception meant to stop the action silently.
        throw;
    } catch (const Exception& e) {
        Application->MessageBox(QStringLiteral("Error al Eliminar la Especificación del Archivo: ") +
                                    e.Message(),
                                kCaptionArchivos, MB_OK | MB_ICONERROR);
    }
}

void TFrmNotas::BttnAbrirClick(TComponent*) {
    // A double click on the grid also arrives here, possibly with no files listed, so the method
    // leaves quietly when there is no row to open.
    if (!QryGnNfile->Active() || QryGnNfile->IsEmpty()) return;
    QString error;
    if (!ShellOpen(QryGnNfile->FieldByName(QStringLiteral("RUT_FILE"))->AsString().trimmed(), &error))
        Application->MessageBox(QStringLiteral("Error al Abrir el Archivo: ") + error, kCaptionArchivos,
                                MB_OK | MB_ICONERROR);
}

// ---- linked employees ---------------------------------------------------------------------------

void TFrmNotas::QryGnConotBeforeInsertOrEdit(TDataSet*) {
    // Employees can be linked only while the note is neither being inserted nor edited, so that
    // its number is settled. Unlike the check for files, this one stops without telling the user
    // why.
    if (QryGnNotas->State() == dsInsert || QryGnNotas->State() == dsEdit) Abort();
}

void TFrmNotas::QryGnConotNewRecord(TDataSet* DataSet) {
    DataSet->FieldByName(QStringLiteral("FOR_NOTA"))->SetAsString(FNombreForma);
    DataSet->FieldByName(QStringLiteral("ACT_USUA"))->SetAsString(FUsuario);
    DataSet->FieldByName(QStringLiteral("ACT_ESTA"))->SetAsString(QStringLiteral("A"));
    DataSet->FieldByName(QStringLiteral("ACT_HORA"))->SetValue(HoraServidor());
    DataSet->FieldByName(QStringLiteral("RMT_NOTA"))->SetAsInteger(FRMT_NOTA);
}

void TFrmNotas::QryGnConotAfterPost(TDataSet*) {
    // Same pattern as for the files: send at once, then reload only when the server has accepted
    // everything.
    QryGnConot->ApplyUpdates(-1);
    if (QryGnConot->ChangeCount() == 0) QryGnConot->Refresh();
}

// Leaves QryValidar open on the matching rows, so the caller reads them and has to close it. Both
// the change handler and the calculated name use this dataset, so neither may keep it open while
// the other can run.
void TFrmNotas::BuscarEmpleado(const QVariant& codEmpl) {
    QryValidar->Close();
    QryValidar->SetCommandText(kSelectEmpleado);
    TParam& p = QryValidar->Params().ParamByName(QStringLiteral("P_COD_EMPL"));
    // The code is bound as a floating-point value, matching the field type declared for COD_EMPL
    // in the constructor. The type is set before the value.
    p.SetDataType(TFieldType::ftFloat);
    p.SetValue(codEmpl);
    QryValidar->Open();
}

void TFrmNotas::QryGnConotCOD_EMPLChange(TField* Sender) {
    // Fills in the company for the employee code typed, from the first contract row whose employee
    // is active. If company 1 returns ind_acti "I" and company 2 returns "A", COD_EMPR becomes 2.
    // With no active row both the company and the name are left as they were.
    if (Sender->IsNull()) return;
    BuscarEmpleado(Sender->Value());
    QVariant empresa;
    QString nombre;
    bool activo = false;
    // The loop ends once an active row is found. The cursor has already moved on by then, which
    // does no harm because company and name were copied first.
    for (QryValidar->First(); !QryValidar->Eof() && !activo; QryValidar->Next()) {
        if (Texto(QryValidar, "ind_acti").trimmed() != QStringLiteral("A")) continue;
        activo = true;
        empresa = QryValidar->FieldByName(QStringLiteral("cod_empr"))->Value();
        nombre = Texto(QryValidar, "ape_empl").trimmed() + QStringLiteral(" ") +
                 Texto(QryValidar, "nom_empl").trimmed();
    }
    QryValidar->Close();
    // Read before writing: the company's change recalculates the row, which runs its own lookup.
    if (!activo) return;
    Sender->DataSet()->FieldByName(QStringLiteral("COD_EMPR"))->SetValue(empresa);
    QryGnConotDtfNmbEmpleado->SetAsString(nombre);
}

void TFrmNotas::QryGnConotCalcFields(TDataSet* DataSet) {
    TField* cod = DataSet->FieldByName(QStringLiteral("COD_EMPL"));
    // The calculation can be triggered before a server has been assigned, and a query would then
    // fail. A row without an employee code has no name to look up.
    if (cod->IsNull() || !QryValidar->RemoteServer()) return;
    BuscarEmpleado(cod->Value());
    QryValidar->First();
    // Takes the first row whatever its ind_acti, so an employee who is no longer active still
    // shows a name on notes linked earlier. The lookup is repeated for each row calculated, so
    // long lists cost one query per row.
    if (!QryValidar->IsEmpty())
        QryGnConotDtfNmbEmpleado->SetAsString(Texto(QryValidar, "ape_empl").trimmed() + QStringLiteral(" ") +
                                              Texto(QryValidar, "nom_empl").trimmed());
    QryValidar->Close();
}

// ---- alert e-mail -------------------------------------------------------------------------------

void TFrmNotas::EnviarCorreo() {
    // Declared outside the try block so that the handlers at the end can disconnect it. It stays
    // null until the message is complete, and they test for that.
    std::unique_ptr<TMailSender> mail;
    try {
        TIniFile ini(QStringLiteral("C:\\TESMAR\\Version\\Textos.ini"));
        const QString section = QStringLiteral("CORREO");
        // Missing entries fall back to an empty host, port 0 and "N" for the three switches; none
        // of them is checked here before being handed to FromCorreoSection.
        const QString host = ini.ReadString(section, QStringLiteral("SERVIDOR"), QString());
        const int port = ini.ReadInteger(section, QStringLiteral("PORT"), 0);
        const QString useassl = ini.ReadString(section, QStringLiteral("USEASSL"), QStringLiteral("N"));
        const QString useaexchange =
            ini.ReadString(section, QStringLiteral("USEAEXCHANGE"), QStringLiteral("N"));
        const QString usetls = ini.ReadString(section, QStringLiteral("USETLS"), QStringLiteral("N"));

        QryTemporal->Close();
        QryTemporal->SetCommandText(QStringLiteral("SELECT NOM_USUA, USU_MBOX, PAS_MBOX  FROM GN_USUAR  "
                                                   "WHERE (UPPER (COD_USUA) = UPPER (:P_COD_USUA))"));
        QryTemporal->Params().ParamByName(QStringLiteral("P_COD_USUA")).SetAsString(FUsuario);
        QryTemporal->Open();
        const QString nombre = Texto(QryTemporal, "NOM_USUA").trimmed();
        const QString buzon = Texto(QryTemporal, "USU_MBOX").trimmed();
        QString clave = Texto(QryTemporal, "PAS_MBOX").trimmed(); // a secret: never shown or logged
        QryTemporal->Close();
        // A user with neither mailbox nor password stored has no mail set up, so the method ends
        // without a message. If only one of the two is missing, sending is still attempted and the
        // mail errors are reported below.
        if (buzon.isEmpty() && clave.isEmpty()) return;

        QryTemporal->SetCommandText(
            QStringLiteral("select usu_mbox  from gn_usuar  where (cod_usua = :P_COD_USUA)"));
        QryTemporal->Params()
            .ParamByName(QStringLiteral("P_COD_USUA"))
            .SetAsString(Texto(QryGnNotas, "USU_ALTE").trimmed());
        QryTemporal->Open();
        // The recipient is the note's alternate user. If that user is not found, or has no
        // mailbox, the address stays empty and no recipient is added to the message.
        const QString destino = QryTemporal->IsEmpty() ? QString() : Texto(QryTemporal, "usu_mbox").trimmed();
        QryTemporal->Close();
        QryTemporal->SetCommandText(QString());

        const TMailSettings settings =
            FromCorreoSection(host, QString::number(port), useassl, useaexchange, usetls, buzon, clave);
        // From here on the variable holds only blanks of the same length, so the settings have to
        // be built before this line.
        clave.fill(QChar(u' '));

        TMailMessage message;
        message.Subject = Texto(QryGnNotas, "TEM_NOTA").trimmed();
        message.FromAddress = buzon;
        message.FromName = nombre;
        if (!destino.isEmpty()) message.To << destino;
        QStringList& body = message.BodyLines;
        body << QString();
        TField* fecha = QryGnNotas->FieldByName(QStringLiteral("FEC_ALER"));
        if (!fecha->IsNull()) body << QStringLiteral("Fecha: ") + DateTimeToStr(fecha->AsDateTime());
        // Turns the stored code back into its caption by position: "1" is found at index 1, which
        // gives "Media". An unknown code gives -1 and the line is left out of the message.
        const int prioridad = DBCmbPrioridad->Codigos()->IndexOf(Texto(QryGnNotas, "PRI_ALER").trimmed());
        if (!QryGnNotas->FieldByName(QStringLiteral("PRI_ALER"))->IsNull() && prioridad >= 0)
            body << QStringLiteral("Prioridad: ") + DBCmbPrioridad->Items()->Strings(prioridad);
        body << QString();
        for (int i = 1; i <= 5; ++i) {
            TField* linea = QryGnNotas->FieldByName(QStringLiteral("DES_NOT%1").arg(i));
            // Fixed-width lines arrive padded; the blanks after the text carry nothing.
            if (!linea->IsNull()) body << QStringLiteral("%1: ").arg(i) + TrimRight(linea->AsString());
        }
        TField* texto = QryGnNotas->FieldByName(QStringLiteral("LIT_NOTA"));
        if (!texto->IsNull()) {
            body << QStringLiteral("Texto: ");
            // The two-character break comes first in the pattern so that it counts as one. If a
            // single \r were tried before it, each Windows line end would add an empty line to the
            // message.
            body << texto->AsString().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        }
        body << QString();
        if (QryGnNfile->Active() && !QryGnNfile->IsEmpty()) {
            body << QString();
            // Walking through the files moves the grid's cursor, so the position is saved and
            // restored. Locals are destroyed in reverse order: the bookmark is restored first and
            // the controls are released afterwards, so the user sees no movement.
            const TBookmark marca = QryGnNfile->GetBookmark();
            const auto quiet = QryGnNfile->DisabledControls();
            TOnExit back([&] { QryGnNfile->GotoBookmark(marca); });
            for (QryGnNfile->First(); !QryGnNfile->Eof(); QryGnNfile->Next()) {
                const QString ruta = Texto(QryGnNfile, "RUT_FILE").trimmed();
                // The attachment needs the path as SuitePath resolves it, while the text of the
                // message names only the file, followed by its description on the next line.
                message.Attachments << SuitePath(ruta);
                body << QStringLiteral("Archivo: ") + ExtractFileName(ruta) << Texto(QryGnNfile, "DES_FILE");
            }
        }

        mail = CreateMailSender();
        // Connecting and sending have separate handlers because each error type has its own text.
        // Both disconnect before showing the box, so the connection is not held open while the
        // user reads it.
        try {
            mail->Connect(settings);
        } catch (const EMailConnectError& e) {
            mail->Disconnect();
            Application->MessageBox(ConnectFailureText(settings.Host, e), FTituloForma, MB_OK | MB_ICONERROR);
            return;
        }
        try {
            mail->Send(message);
        } catch (const EMailSendError& e) {
            mail->Disconnect();
            Application->MessageBox(SendFailureText(e), FTituloForma, MB_OK | MB_ICONERROR);
            return;
        }
        mail->Disconnect();
    } catch (const EAbort&) {
        // The sender may not have been created yet if the failure came from reading the settings
        // or building the message. An abort is dropped silently; any other error is shown, and
        // neither reaches the caller, for whom the note is already stored.
        if (mail) mail->Disconnect();
    } catch (const Exception& e) {
        if (mail) mail->Disconnect();
        Application->MessageBox(e.Message(), FTituloForma, MB_OK | MB_ICONERROR);
    }
}
