#include "module/location/DLLUFORM.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/controls/ZsCmCod.h"
#include "module/data/USClientDataSet.h"
#include "module/location/ZPField.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/FieldValues.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/dbctrls/TDBNavigator.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/OnExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QDate>
#include <QPainter>

// The one picker shared by all calls: made by the load call, or on demand by the two functions at
// the end when it is null.
TCaptura* Captura = nullptr;

namespace {

/// The search text last accepted by the incremental search; a text that does not convert to the
/// column's type falls back to it.
QString gStBusqueda;
/// The picker was accepted by a double click on the grid.
bool gBoDobleClick = false;

template <class T>
T* Nuevo(TComponent* owner, TWinControl* parent, const QString& name, int l, int t, int w, int h) {
    auto* control = new T(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(l, t, w, h);
    return control;
}

// Painted in code at the 64 by 28 size that ImgLogo is given. The fill comes first because a new
// QImage starts with undefined pixels.
QImage Logo() {
    QImage image(64, 28, QImage::Format_ARGB32);
    image.fill(QColor(0, 51, 102));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(13);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Tesmar"));
    return image;
}

/// The text typed into the search box as a value of the column's type; false when it is none.
bool ConvertirBusqueda(const TField* campo, const QString& texto, QVariant& valor) {
    // Each branch writes valor only after a successful conversion, so a refused text leaves it
    // untouched. In an integer column "12" becomes a 64-bit 12 and "12a" is refused; types without
    // a branch take the text as it stands and are never refused.
    switch (campo->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint: {
        qint64 n = 0;
        if (!TryStrToInt64(texto, n)) return false;
        valor = n;
        return true;
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: {
        double d = 0;
        if (!TryStrToFloat(texto, d)) return false;
        valor = d;
        return true;
    }
    case TFieldType::ftDate: {
        QDate d;
        if (!TryStrToDate(texto, d)) return false;
        valor = d;
        return true;
    }
    case TFieldType::ftTime: {
        QTime t;
        if (!TryStrToTime(texto, t)) return false;
        valor = t;
        return true;
    }
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: {
        QDateTime dt;
        if (!TryStrToDateTime(texto, dt)) return false;
        valor = dt;
        return true;
    }
    case TFieldType::ftBoolean: {
        // Only the two words count, in any case and with blanks around them; "1" or "T" is
        // refused.
        const QString t = texto.trimmed().toUpper();
        if (t != QLatin1String("TRUE") && t != QLatin1String("FALSE")) return false;
        valor = t == QLatin1String("TRUE");
        return true;
    }
    default:
        valor = texto;
        return true;
    }
}

} // namespace

TCaptura::TCaptura(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("Captura"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetCaption(QStringLiteral(" Lista de Valores "));
    SetClientWidth(600);
    SetClientHeight(420);

    CdsTmp = new SClientDataSet(this);
    CdsTmp->SetName(QStringLiteral("CdsTmp"));
    CdsTmp->SetProviderName(QStringLiteral("DtsPTemporal"));
    CdsTmp->AfterOpen = [this](TDataSet* d) { CdsTmpAfterOpen(d); };
    Datos1 = new TDataSource(this);
    Datos1->SetName(QStringLiteral("Datos1"));
    Datos1->SetDataSet(CdsTmp);
    Datos1->OnDataChange = [this](TDataSource* s, TField* f) { Datos1DataChange(s, f); };

    PnlBusqueda = Nuevo<TPanel>(this, this, QStringLiteral("PnlBusqueda"), 0, 0, 600, 84);
    PnlBusqueda->SetCaption(QString());
    PnlBusqueda->SetAlign(alTop);
    LblCampo = Nuevo<TLabel>(this, PnlBusqueda, QStringLiteral("LblCampo"), 8, 6, 160, 14);
    LblCampo->SetCaption(QStringLiteral("Campo"));
    CmbCampos = Nuevo<TZsCmbCodigo>(this, PnlBusqueda, QStringLiteral("CmbCampos"), 8, 22, 170, 21);
    CmbCampos->SetStyle(csDropDownList);
    CmbCampos->SetDropDownCount(15);
    CmbCampos->OnClick = [this](TComponent* s) { CmbCamposClick(s); };
    LblCampo->SetFocusControl(CmbCampos);
    LblBusqueda = Nuevo<TLabel>(this, PnlBusqueda, QStringLiteral("LblBusqueda"), 186, 6, 160, 14);
    LblBusqueda->SetCaption(QStringLiteral("Busqueda Incremental"));
    edtBusqueda = Nuevo<TEdit>(this, PnlBusqueda, QStringLiteral("edtBusqueda"), 186, 22, 170, 21);
    edtBusqueda->OnKeyPress = [this](TComponent* s, QChar& k) { edtBusquedaKeyPress(s, k); };
    edtBusqueda->OnChange = [this](TComponent* s) { edtBusquedaChange(s); };
    LblBusqueda->SetFocusControl(edtBusqueda);
    LblValor = Nuevo<TLabel>(this, PnlBusqueda, QStringLiteral("LblValor"), 364, 6, 160, 14);
    LblValor->SetCaption(QStringLiteral("Busqueda por Valor"));
    edtValor = Nuevo<TEdit>(this, PnlBusqueda, QStringLiteral("edtValor"), 364, 22, 146, 21);
    LblValor->SetFocusControl(edtValor);
    SpeedButton1 = Nuevo<TSpeedButton>(this, PnlBusqueda, QStringLiteral("SpeedButton1"), 512, 21, 23, 23);
    SpeedButton1->SetGlyph(LoadBitmapResource(QStringLiteral("ZPFIELD")));
    SpeedButton1->SetNumGlyphs(2);
    SpeedButton1->OnClick = [this](TComponent* s) { SpeedButton1Click(s); };
    ZSDBQbe1 = Nuevo<TZSDBQbe>(this, PnlBusqueda, QStringLiteral("ZSDBQbe1"), 8, 50, 92, 27);
    ZSDBQbe1->SetCaption(QStringLiteral("Query     "));
    ZSDBQbe1->SetHint(QStringLiteral("Query By Example"));
    ZSDBQbe1->SetPermiteFiltro(false);
    ZSDBQbe1->SetRefrescar(true);
    ZSDBQbe1->SetSQLUpperCase(true);
    DBNavigator1 = Nuevo<TDBNavigator>(this, PnlBusqueda, QStringLiteral("DBNavigator1"), 108, 50, 120, 27);
    DBNavigator1->SetDataSource(Datos1);
    DBNavigator1->SetVisibleButtons(NavButtons({nbFirst, nbPrior, nbNext, nbLast}));

    PnlBotones = Nuevo<TPanel>(this, this, QStringLiteral("PnlBotones"), 0, 378, 600, 42);
    PnlBotones->SetCaption(QString());
    PnlBotones->SetAlign(alBottom);
    ImgLogo = Nuevo<TImage>(this, PnlBotones, QStringLiteral("ImgLogo"), 6, 7, 64, 28);
    ImgLogo->Picture()->Bitmap()->Assign(TBitmap(Logo()));
    LblVersion = Nuevo<TLabel>(this, PnlBotones, QStringLiteral("LblVersion"), 76, 14, 130, 14);
    TButtonRow buttons(this, PnlBotones, 330, 8, 84, 26);
    BitBtnAceptar = buttons.Ok<TBitBtn>(QStringLiteral("BitBtnAceptar"), QStringLiteral("Aceptar"));
    BitBtnAceptar->OnClick = [this](TComponent* s) { BitBtnAceptarClick(s); };
    BitBtnCancelar = buttons.Cancel<TBitBtn>(QStringLiteral("BitBtnCancelar"), QStringLiteral("Cancelar"));
    BitBtnAyuda = buttons.Other<TBitBtn>(QStringLiteral("BitBtnAyuda"), QStringLiteral("Ayuda"));
    BitBtnAyuda->SetKind(bkHelp);
    BitBtnAyuda->SetCaption(QStringLiteral("Ayuda"));

    DBGrid1 = Nuevo<TTesmarDBgrid>(this, this, QStringLiteral("DBGrid1"), 0, 84, 600, 294);
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(Datos1);
    DBGrid1->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs);
    DBGrid1->SetReadOnly(true);
    DBGrid1->OnDblClick = [this](TComponent* s) { DBGrid1DblClick(s); };

    OnShow = [this](TComponent* s) { FormShow(s); };
}

TCaptura::~TCaptura() {
    // The unit's reference never outlives the object, however it was freed.
    if (Captura == this) Captura = nullptr;
}

// Runs inside ShowModal, after EjecutarCaptura has opened the query without rows, so the columns
// can be listed here even if the real query finds nothing.
void TCaptura::FormShow(TComponent*) {
    ZSDBQbe1->SetDown(false);
    ZSDBQbe1->SetFlat(false);
    const QDate hoy = QDate::currentDate();
    LblVersion->SetCaption("Versión " + hoy.toString(QStringLiteral("yy")) + ".0 " +
                           QString::number(hoy.year()));
    // With FBoAbrir set, the query runs at once with no added condition; otherwise the dialog
    // starts through the click of the query button.
    if (FBoAbrir)
        ZSDBQbe1->Zquery(QString());
    else
        ZSDBQbe1->Click();
    // Two parallel lists: the combo shows textos, while edtBusquedaChange uses the same index in
    // codigos to find the field. A column without a title shows its field name, so the single
    // title "Code" over ID and NAME gives "Code" and "NAME".
    QStringList codigos, textos;
    for (int i = 0; i < CdsTmp->FieldCount(); ++i) {
        const QString nombre = CdsTmp->Fields().at(i)->FieldName();
        codigos << nombre;
        textos << (FTitulos.Count() > 0 && i < FTitulos.Count() ? FTitulos.Strings(i) : nombre);
    }
    CmbCampos->SetItemList(textos);
    CmbCampos->SetCodigosList(codigos);
    // Without columns the index is -1, which edtBusquedaChange takes as nothing to search.
    CmbCampos->SetItemIndex(codigos.isEmpty() ? -1 : 0);
    edtBusqueda->Clear();
    edtValor->Clear();
}

// Applies the titles at each opening of the dataset, including the one without rows. An empty
// title list keeps the labels as they are; a list of another length is reported and none of it is
// applied.
void TCaptura::CdsTmpAfterOpen(TDataSet*) {
    if (FTitulos.Count() > 0) {
        if (FTitulos.Count() != CdsTmp->FieldCount())
            ShowMessage(QStringLiteral("[Error en TITULOS][Falta definicion de titulos]"));
        else
            for (int i = 0; i < CdsTmp->FieldCount(); ++i)
                CdsTmp->Fields().at(i)->SetDisplayLabel(FTitulos.Strings(i));
    }
    // A width change makes the grid draw the new titles.
    DBGrid1->SetWidth(DBGrid1->Width() + 1);
    DBGrid1->SetWidth(DBGrid1->Width() - 1);
}

// Keeps Aceptar disabled while there is no row to take. DBGrid1DblClick repeats the test because
// it calls the accept handler directly.
void TCaptura::Datos1DataChange(TComponent*, TField*) {
    BitBtnAceptar->SetEnabled(CdsTmp->Active() && !CdsTmp->IsEmpty());
}

// A text typed for one column may not convert to the type of the next, so both boxes start again
// empty.
void TCaptura::CmbCamposClick(TComponent*) {
    edtBusqueda->Clear();
    edtValor->Clear();
}

// Remembers the text in the box at the key event, as the fallback for edtBusquedaChange.
void TCaptura::edtBusquedaKeyPress(TComponent*, QChar&) {
    gStBusqueda = edtBusqueda->Text();
}

// Moves the list to the first match for the text in the box, converted to the type of the column
// selected in the combo. An empty text, a closed dataset or an unknown column leaves the position
// alone.
void TCaptura::edtBusquedaChange(TComponent*) {
    const QString texto = edtBusqueda->Text();
    if (texto.isEmpty() || !CdsTmp->Active()) return;
    const int indice = CmbCampos->ItemIndex();
    if (indice < 0 || indice >= CmbCampos->Codigos()->Count()) return;
    TField* campo = CdsTmp->FindField(CmbCampos->Codigos()->Strings(indice));
    if (!campo) return;
    QVariant valor;
    // In an integer column with "12" remembered, typing "12x" puts "12" back. If the refused text
    // is itself the remembered one, the box is emptied instead, so the same text is not put back
    // again.
    if (!ConvertirBusqueda(campo, texto, valor)) {
        // Back to the text that last converted; a text that never did empties the box.
        edtBusqueda->SetText(texto == gStBusqueda ? QString() : gStBusqueda);
        edtValor->Clear();
        return;
    }
    // A partial, case-insensitive match: "mad" can stop at "MADRID".
    CdsTmp->Locate(campo->FieldName(), valor, TLocateOptions(loCaseInsensitive) | loPartialKey);
}

// Searches for the text of edtValor as a whole instead of key by key. No key event precedes this
// change, so the fallback is stored here, before the text is replaced.
void TCaptura::SpeedButton1Click(TComponent*) {
    gStBusqueda = edtBusqueda->Text();
    edtBusqueda->SetText(edtValor->Text());
}

void TCaptura::DBGrid1DblClick(TComponent*) {
    if (!CdsTmp->Active() || CdsTmp->IsEmpty()) return;
    // The values are read before closing, while the dataset is still open on the clicked row.
    // EjecutarCaptura counts the flag set below as acceptance, next to mrOk.
    BitBtnAceptarClick(BitBtnAceptar);
    Close();
    gBoDobleClick = true;
}

void TCaptura::BitBtnAceptarClick(TComponent*) {
    for (int i = 0; i < FVariables.Count(); ++i) {
        const QString variable = FVariables.Strings(i).trimmed().toUpper();
        if (variable.isEmpty()) {
            ShowMessage("[Error en VARIABLES][Linea (" + QString::number(i + 1) + ") vacia ]");
            return;
        }
        TField* columna = nullptr;
        for (TField* f : CdsTmp->Fields())
            if (f->FieldName().trimmed().toUpper() == variable) {
                columna = f;
                break;
            }
        if (FDataSet && !columna) {
            ShowMessage("[Error en VARIABLES][no existe variable <" + variable + "> en Query ]");
            return;
        }
        if (!columna) columna = CdsTmp->FieldByName(variable);
        const QString valor = columna->AsString();
        FValores.Add(valor);
        if (!FDataSet) continue;
        const QString destino = i < FDestino.Count() ? FDestino.Strings(i).trimmed().toUpper() : QString();
        if (destino.isEmpty()) {
            ShowMessage("[Error en DESTINO][Linea (" + QString::number(i + 1) + ") vacia ]");
            return;
        }
        if (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert) continue;
        if (FBoton) AsignarLookUpValue(FBoton, CdsTmp);
        TField* campo = FDataSet->FieldByName(destino);
        // The raised tag tells a wired validation that the value comes from the list.
        const int tag = campo->Tag();
        campo->SetTag(tag + 1000);
        TOnExit restore([&] { campo->SetTag(tag); });
        campo->SetAsString(valor);
    }
}

// Copies the column named by LookUpField from the current row of Datos. The old value is cleared
// both when no column is configured, which counts as success, and when the configured one is
// missing, which alone returns false.
bool AsignarLookUpValue(TZPField* Campo, TDataSet* Datos) {
    const QString nombre = Campo->LookUpField().trimmed();
    if (nombre.isEmpty()) {
        Campo->SetLookUpValue(QString());
        return true;
    }
    TField* campo = Datos->FindField(nombre);
    if (!campo) {
        Campo->SetLookUpValue(QString());
        ShowMessage(" Error de parametrización de componente [" + Campo->Name() + "] campo LookUpField [" +
                    Campo->LookUpField() + "] no encontrado en query de consulta ");
        return false;
    }
    Campo->SetLookUpValue(campo->AsString());
    return true;
}

// Returns 1 when the user accepted and 0 otherwise. Valores is replaced only if at least one value
// was collected; if not, the caller's contents stay.
int EjecutarCaptura(TCustomRemoteServer* Servidor, TDataSet* DataSet, const TStrings& SQL,
                    const QString& Titulo, const TStrings& Titulos, TStrings& Valores,
                    const TStrings& Destino, const TStrings& Variables) {
    if (!Captura) {
        Captura = new TCaptura(Application);
        Captura->AfterConstruction();
    }
    TCaptura* c = Captura;
    gBoDobleClick = false;
    c->FVariables.Assign(Variables);
    c->FDestino.Assign(Destino);
    c->FValores.Clear();
    c->FDataSet = DataSet;
    c->SetCaption(Titulo);

    c->CdsTmp->Close();
    c->CdsTmp->SetRemoteServer(Servidor);
    c->CdsTmp->SetCommandText(QString());
    c->CdsTmp->SetCommandText(SQL.ToStringList().join(QStringLiteral("\r\n")));
    c->ZSDBQbe1->SetDataset(c->CdsTmp);
    // Has to precede the Zquery call below, whose opening of the dataset applies these titles.
    c->FTitulos.Assign(Titulos);

    // Decides how a further condition is attached: a query that already holds WHERE, searched for
    // in capitals, is extended with AND, any other with WHERE. The tag passes the same answer to
    // ZSDBQbe1.
    bool conWhere = false;
    for (int i = 0; i < SQL.Count() && !conWhere; ++i)
        conWhere = SQL.Strings(i).contains(QLatin1String("WHERE"));
    c->ZSDBQbe1->SetTag(conWhere ? 1 : 0);
    const QString formato = FormatSettings.ShortDateFormat;
    c->ZSDBQbe1->SetFormatoFecha(formato.isEmpty() ? QStringLiteral("dd/MM/yyyy") : formato);
    c->ZSDBQbe1->SetRefrescar(true);
    c->ZSDBQbe1->Inicializar(false);
    // Opened without rows, so that the columns are known before the dialog shows.
    c->ZSDBQbe1->Zquery(conWhere ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));

    const int resultado = c->ShowModal();
    const bool aceptado = resultado == mrOk || gBoDobleClick;
    if (c->FValores.Count() > 0) Valores.Assign(c->FValores);
    c->CdsTmp->Close();
    return aceptado ? 1 : 0;
}

// Opens the picker with the settings held by the field component. A Tag of 0 lists the rows at
// once; any other value starts with the query button.
int EjecutarCapturaCampo(TZPField* Campo) {
    // EjecutarCaptura would create the form too, but the two options below need it earlier.
    if (!Captura) {
        Captura = new TCaptura(Application);
        Captura->AfterConstruction();
    }
    Captura->FBoAbrir = Campo->Tag() == 0;
    Captura->FBoton = Campo;
    // Puts the defaults back on every way out, exceptions included, because EjecutarCaptura sets
    // neither member and a direct call would inherit this field's settings. The null test covers a
    // form freed while the dialog was open.
    struct Restaurar {
        ~Restaurar() {
            if (Captura) {
                Captura->FBoAbrir = true;
                Captura->FBoton = nullptr;
            }
        }
    } restaurar;
    return EjecutarCaptura(Campo->Servidor(), Campo->DataSet(), *Campo->SQL(), Campo->Titulo(),
                           *Campo->Titulos(), *Campo->Valores(), *Campo->Destino(), *Campo->Variables());
}
