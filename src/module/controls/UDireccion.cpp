/*
 * Composes a coded street address as one line of text from lists and number boxes. Each main
 * control writes its part into a fixed slot of gArDireccion through AsignarParte, and Componer
 * then rebuilds the result box from the slots. Complements take another path: BtnAdicionarClick
 * appends them straight to the box and never to the slots, so the main part has to be finished
 * before complements are added. FormShow clears the previous address and reloads both coded lists
 * from the database, and BtnAceptarClick copies the box into gStDireccion for the caller.
 */
#include "module/controls/UDireccion.h"

#include "module/data/USClientDataSet.h"
#include "platform/db/TCustomRemoteServer.h"
#include "platform/db/TField.h"
#include "platform/db/TParam.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/TButtonRow.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TLabel.h"

#include <QComboBox>
#include <QLineEdit>
#include <utility>

namespace {

// Owner and parent are separate on purpose: the owner frees the control, while the parent shows it
// and is the origin of its coordinates. The controls inside GrbResultado are owned by the form but
// placed relative to the group box.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new T(owner);
    control->SetName(QString::fromLatin1(name));
    control->SetParent(parent);
    control->SetBounds(left, top, width, height);
    return control;
}

QStringList Letras() {
    QStringList letras;
    for (char c = 'A'; c <= 'Z'; ++c)
        letras << QString(QChar::fromLatin1(c));
    return letras;
}

/// The code of an entry "code - name": the text up to the first blank.
QString Codigo(const QString& entrada) {
    // "CL - CALLE" has its first blank at 2 and gives "CL". A code must therefore hold no blank
    // itself, or only its first word would be used. Text without a blank is returned whole.
    const int blank = entrada.indexOf(QLatin1Char(' '));
    return blank < 0 ? entrada : entrada.left(blank);
}

} // namespace

// Builds the controls, then the query, then the event hooks, and last connects the query to the
// server. Nothing is read from the database here; that waits for FormShow, so the server must
// still be usable when the window is shown.
TFrmDireccion::TFrmDireccion(TComponent* AOwner, short pSmCodEmpr, TCustomRemoteServer* pServidor)
    : TForm(AOwner) {
    SetName(QStringLiteral("FrmDireccion"));
    SetCaption(QStringLiteral("Nomenclatura"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(744);
    SetClientHeight(366);

    LblPrincipal = Make<TLabel>(this, this, "LblPrincipal", 10, 10, 720, 16);
    LblPrincipal->SetCaption(QStringLiteral("Asistente Para el Ingreso de la Dirección Parte Principal"));
    LblPrincipal->Font()->SetStyle(fsBold);

    // The boxes stand in the order of the slots they fill, 0 to 9 from left to right. Positions
    // are absolute: CmbIndica ends at 10 + 198 = 208 and EdtNum1 starts at 212, so widening one
    // box means moving all those to its right. The "#" and "-" labels are only drawn between the
    // boxes and do not enter the address.
    const int row = 34, h = 23;
    CmbIndica = Make<TComboBox>(this, this, "CmbIndica", 10, row, 198, h);
    EdtNum1 = Make<TEdit>(this, this, "EdtNum1", 212, row, 45, h);
    CmbLetras1 = Make<TComboBox>(this, this, "CmbLetras1", 261, row, 48, h);
    CmbBis = Make<TComboBox>(this, this, "CmbBis", 313, row, 52, h);
    CmbLetras2 = Make<TComboBox>(this, this, "CmbLetras2", 369, row, 48, h);
    CmbUbica1 = Make<TComboBox>(this, this, "CmbUbica1", 421, row, 66, h);
    LblNumero = Make<TLabel>(this, this, "LblNumero", 491, row + 3, 12, 16);
    LblNumero->SetCaption(QStringLiteral("#"));
    EdtNum2 = Make<TEdit>(this, this, "EdtNum2", 505, row, 45, h);
    CmbLetras3 = Make<TComboBox>(this, this, "CmbLetras3", 554, row, 48, h);
    LblGuion = Make<TLabel>(this, this, "LblGuion", 607, row + 3, 10, 16);
    LblGuion->SetCaption(QStringLiteral("-"));
    EdtNum3 = Make<TEdit>(this, this, "EdtNum3", 619, row, 45, h);
    CmbUbica2 = Make<TComboBox>(this, this, "CmbUbica2", 668, row, 66, h);
    for (TComboBox* combo : {CmbLetras1, CmbLetras2, CmbLetras3})
        combo->Items()->Assign(Letras());
    // The boxes carry no labels of their own: each says what it takes on hover and, while empty,
    // in as many letters as fit in it.
    const struct {
        TWinControl* caja;
        const char* rotulo;
        const char* corto;
    } rotulos[] = {{CmbIndica, "Tipo de vía", "Tipo de vía"}, {EdtNum1, "Nº vía", "Nº vía"},
                   {CmbLetras1, "Letra", "Let."},             {CmbBis, "Bis", "Bis"},
                   {CmbLetras2, "Letra", "Let."},             {CmbUbica1, "Cuadrante", "Cuad."},
                   {EdtNum2, "Nº cruce", "Cruce"},            {CmbLetras3, "Letra", "Let."},
                   {EdtNum3, "Nº placa", "Placa"},            {CmbUbica2, "Cuadrante", "Cuad."}};
    for (const auto& [caja, rotulo, corto] : rotulos) {
        // The captions hold accented letters and "º", so they are read as UTF-8, unlike the plain
        // control names in Make.
        caja->SetHint(QString::fromUtf8(rotulo));
        caja->SetShowHint(true);
        const QString texto = QString::fromUtf8(corto);
        // The table mixes two kinds of control. Each cast gives null for the other kind, so a list
        // gets its text through the underlying Qt widget and an edit through its line edit.
        if (auto* combo = qobject_cast<QComboBox*>(caja->Widget())) combo->setPlaceholderText(texto);
        if (auto* edit = qobject_cast<TEdit*>(caja)) edit->LineEdit()->setPlaceholderText(texto);
    }
    CmbBis->Items()->Assign(QStringList{QStringLiteral("Bis")});
    for (TComboBox* combo : {CmbUbica1, CmbUbica2})
        combo->Items()->Assign(QStringList{QStringLiteral("SUR"), QStringLiteral("ESTE")});

    LblComplemento = Make<TLabel>(this, this, "LblComplemento", 10, 72, 720, 16);
    LblComplemento->SetCaption(
        QStringLiteral("Asistente Para el Ingreso de la Dirección Parte Complementaria (Ej. INT 2 AP 505)"));
    LblComplemento->Font()->SetStyle(fsBold);
    CmbAdiComp = Make<TComboBox>(this, this, "CmbAdiComp", 10, 94, 200, h);
    EdtAdiComp = Make<TEdit>(this, this, "EdtAdiComp", 214, 94, 150, h);
    EdtAdiComp->SetCharCase(ecUpperCase);
    BtnAdicionar = Make<TButton>(this, this, "BtnAdicionar", 370, 93, 170, 25);
    BtnAdicionar->SetCaption(QStringLiteral("Adicionar Complemento"));

    LblAyuda = Make<TLabel>(this, this, "LblAyuda", 10, 130, 724, 84);
    LblAyuda->SetWordWrap(true);
    LblAyuda->SetCaption(QStringLiteral(
        "Diligencie sólo los campos que necesite de la parte principal: el tipo de vía, los números, "
        "las letras, \"Bis\" y los cuadrantes; los que deje en blanco no forman parte de la "
        "dirección.\n\nPara la parte complementaria seleccione el tipo de complemento, digite su "
        "detalle y presione \"Adicionar Complemento\"; verifique el resultado en la casilla "
        "\"Dirección con Codificación\"."));

    GrbResultado = Make<TGroupBox>(this, this, "GrbResultado", 10, 222, 724, 92);
    GrbResultado->SetCaption(QStringLiteral("Dirección con Codificación"));
    EdtDireccionCodificada = Make<TEdit>(this, GrbResultado, "EdtDireccionCodificada", 10, 24, 704, h);
    // The user cannot type here; the text changes through Componer and the buttons, which rely on
    // single blanks between the words.
    EdtDireccionCodificada->SetReadOnly(true);
    EdtDireccionCodificada->SetMaxLength(100);
    btnLimpiar = Make<TButton>(this, GrbResultado, "btnLimpiar", 558, 56, 75, 25);
    btnLimpiar->SetCaption(QStringLiteral("Limpiar"));
    btnBorrar = Make<TButton>(this, GrbResultado, "btnBorrar", 639, 56, 75, 25);
    btnBorrar->SetCaption(QStringLiteral("Borrar"));

    TButtonRow buttons(this, this, 578, 328, 75, 27);
    BtnAceptar = buttons.Ok(QStringLiteral("BtnAceptar"), QStringLiteral("Aceptar"));
    BtnCancelar = buttons.Cancel(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"));

    QryGnNomen = new SClientDataSet(this);
    QryGnNomen->SetName(QStringLiteral("QryGnNomen"));
    // One statement serves both lists: LlenarNomenclatura sets the parameter to "N" for the main
    // part and "S" for the complements.
    QryGnNomen->SQL().SetText(QStringLiteral("SELECT * FROM GN_NOMEN\r\nWHERE NOM_ADIC = :P_NOM_ADIC"));

    // Drop-downs take their values from the list only.
    for (TComboBox* combo :
         {CmbIndica, CmbLetras1, CmbBis, CmbLetras2, CmbUbica1, CmbLetras3, CmbUbica2, CmbAdiComp}) {
        combo->SetStyle(csDropDownList);
        // All eight lists share this handler, in spite of its name.
        combo->OnKeyPress = [this](TComponent* s, QChar& key) { CmbIndicaKeyPress(s, key); };
    }
    CmbIndica->OnChange = [this](TComponent* s) { CmbIndicaChange(s); };
    // Lists report on change but number boxes on exit, so a number enters the address once the
    // focus leaves its box, not at each digit.
    EdtNum1->OnExit = [this](TComponent* s) { EdtNum1Exit(s); };
    CmbLetras1->OnChange = [this](TComponent* s) { CmbLetras1Change(s); };
    CmbBis->OnChange = [this](TComponent* s) { CmbBisChange(s); };
    CmbLetras2->OnChange = [this](TComponent* s) { CmbLetras2Change(s); };
    CmbUbica1->OnChange = [this](TComponent* s) { CmbUbica1Change(s); };
    EdtNum2->OnExit = [this](TComponent* s) { EdtNum2Exit(s); };
    CmbLetras3->OnChange = [this](TComponent* s) { CmbLetras3Change(s); };
    EdtNum3->OnExit = [this](TComponent* s) { EdtNum3Exit(s); };
    CmbUbica2->OnChange = [this](TComponent* s) { CmbUbica2Change(s); };
    BtnAdicionar->OnClick = [this](TComponent* s) { BtnAdicionarClick(s); };
    btnBorrar->OnClick = [this](TComponent* s) { btnBorrarClick(s); };
    btnLimpiar->OnClick = [this](TComponent* s) { btnLimpiarClick(s); };
    BtnAceptar->OnClick = [this](TComponent* s) { BtnAceptarClick(s); };
    OnShow = [this](TComponent* s) { FormShow(s); };

    // Both settings must be in place before LlenarNomenclatura first opens the query.
    QryGnNomen->SetRemoteServer(pServidor);
    QryGnNomen->SetProviderName(QStringLiteral("DtsPTemporal"));
    gSmCodEmpr = pSmCodEmpr;
}

// Replaces the entries of `combo` with the rows whose NOM_ADIC equals `adicional`; no rows leave
// the list empty. The query is shared, so it is closed first: a new parameter value takes effect
// only at the next Open.
void TFrmDireccion::LlenarNomenclatura(TComboBox* combo, const QString& adicional) {
    QryGnNomen->Close();
    QryGnNomen->Params().ParamByName(QStringLiteral("P_NOM_ADIC")).SetAsString(adicional);
    QryGnNomen->Open();
    QStringList entradas;
    // The fields are looked up once, after Open; they follow the cursor, so AsString gives the
    // value of the current row in each turn of the loop.
    TField* codigo = QryGnNomen->FieldByName(QStringLiteral("COD_NOME"));
    TField* nombre = QryGnNomen->FieldByName(QStringLiteral("NOM_NOME"));
    // Codigo later takes this "code - name" form apart. Trimming the code matters, since a leading
    // blank would make Codigo return an empty text.
    for (QryGnNomen->First(); !QryGnNomen->Eof(); QryGnNomen->Next())
        entradas << codigo->AsString().trimmed() + QStringLiteral(" - ") + nombre->AsString().trimmed();
    QryGnNomen->Close();
    combo->Items()->Assign(entradas);
}

// Runs at each showing, so the window starts with an empty address and with the entries the table
// holds at that moment.
void TFrmDireccion::FormShow(TComponent*) {
    btnLimpiarClick(btnLimpiar);
    LlenarNomenclatura(CmbIndica, QStringLiteral("N"));
    CmbAdiComp->Clear();
    LlenarNomenclatura(CmbAdiComp, QStringLiteral("S"));
}

// Skipping the empty slots avoids double blanks: "CL" in slot 0, "45" in 1, "A" in 2 and "23" in 6
// give "CL 45 A 23". The box is overwritten as a whole, including any complement appended to it.
void TFrmDireccion::Componer() {
    QStringList partes;
    for (const QString& parte : gArDireccion)
        if (!parte.isEmpty()) partes << parte;
    EdtDireccionCodificada->SetText(partes.join(QLatin1Char(' ')));
}

// The slot fixes the place of the part in the address, whatever the order in which the user fills
// the boxes. It is not range-checked; the handlers below pass 0 to 9. An empty part takes its word
// out of the address.
void TFrmDireccion::AsignarParte(int slot, const QString& parte) {
    gArDireccion[size_t(slot)] = parte;
    Componer();
}

void TFrmDireccion::CmbIndicaChange(TComponent*) {
    // Without a selection the slot keeps its earlier value. Otherwise only the code is stored,
    // whereas the other main lists store their whole text.
    if (CmbIndica->ItemIndex() < 0 || CmbIndica->Text().isEmpty()) return;
    AsignarParte(0, Codigo(CmbIndica->Text()));
}

void TFrmDireccion::CmbIndicaKeyPress(TComponent*, QChar& Key) {
    // A zero key discards the typed character, so a value can only be picked from the list.
    Key = QChar(0);
}

void TFrmDireccion::EdtNum1Exit(TComponent*) {
    AsignarParte(1, EdtNum1->Text());
}
void TFrmDireccion::CmbLetras1Change(TComponent*) {
    AsignarParte(2, CmbLetras1->Text());
}
void TFrmDireccion::CmbBisChange(TComponent*) {
    AsignarParte(3, CmbBis->Text());
}
void TFrmDireccion::CmbLetras2Change(TComponent*) {
    AsignarParte(4, CmbLetras2->Text());
}
void TFrmDireccion::CmbUbica1Change(TComponent*) {
    AsignarParte(5, CmbUbica1->Text());
}
// Slot 6 opens the part after the "#" sign; slots 0 to 5 describe the road before it.
void TFrmDireccion::EdtNum2Exit(TComponent*) {
    AsignarParte(6, EdtNum2->Text());
}
void TFrmDireccion::CmbLetras3Change(TComponent*) {
    AsignarParte(7, CmbLetras3->Text());
}
void TFrmDireccion::EdtNum3Exit(TComponent*) {
    AsignarParte(8, EdtNum3->Text());
}
void TFrmDireccion::CmbUbica2Change(TComponent*) {
    AsignarParte(9, CmbUbica2->Text());
}

// Appends type code and detail, either of which may be missing. With "CL 45" in the box, the type
// "AP - APARTAMENTO" and the detail "505", `texto` becomes " AP 505" and the box "CL 45 AP 505".
// The inputs keep their values, so a second press adds the same complement again.
void TFrmDireccion::BtnAdicionarClick(TComponent*) {
    const QString actual = EdtDireccionCodificada->Text();
    QString texto;
    if (CmbAdiComp->ItemIndex() >= 0) {
        // The separator is needed only after existing text; in an empty box the complement starts
        // without a blank.
        if (!actual.isEmpty()) texto = QStringLiteral(" ");
        texto += Codigo(CmbAdiComp->Text());
    }
    if (!EdtAdiComp->Text().isEmpty()) {
        // A detail without a type is still its own word after what the box already holds.
        if (!texto.isEmpty() || !actual.isEmpty()) texto += QLatin1Char(' ');
        texto += EdtAdiComp->Text();
    }
    EdtDireccionCodificada->SetText(actual + texto);
}

// Removes the last word, not the last complement: "CL 45 AP 505" needs two presses to return to
// "CL 45". A single word or an empty box ends up empty. The slots stay as they are, so a main part
// removed here comes back when Componer next runs.
void TFrmDireccion::btnBorrarClick(TComponent*) {
    const QString actual = EdtDireccionCodificada->Text();
    const int blank = actual.lastIndexOf(QLatin1Char(' '));
    EdtDireccionCodificada->SetText(blank < 0 ? QString() : actual.left(blank));
}

void TFrmDireccion::btnLimpiarClick(TComponent*) {
    EdtDireccionCodificada->SetText(QString());
    // Emptying the box alone would not be enough: the next AsignarParte would rebuild it from the
    // old slots.
    for (QString& parte : gArDireccion)
        parte.clear();
    // With no type selected, BtnAdicionarClick adds only the detail.
    CmbAdiComp->SetItemIndex(-1);
    EdtAdiComp->SetText(QString());
}

void TFrmDireccion::BtnAceptarClick(TComponent*) {
    // The text is stored before the modal result ends the window. No other method here writes
    // gStDireccion, so cancelling leaves its value unchanged; an empty address is accepted as it
    // is.
    gStDireccion = EdtDireccionCodificada->Text();
    SetModalResult(mrOk);
}
