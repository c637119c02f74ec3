/*
 * Lets the user edit a chart definition through list indexes. Cargar must come first: it keeps the
 * definition in FDef, whose column lists fill the combos, and Leer turns the selected indexes back
 * into columns with those same lists. Validar works on what Leer returns, so it judges exactly
 * what the caller would receive.
 */
#include "TFrmDefGrafica.h"

#include "platform/ui/TButtonRow.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TRadioGroup.h"

namespace {
TLabel* NewLabel(TForm* form, const QString& caption, int top) {
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetBounds(16, top + 4, 130, 20);
    label->SetCaption(caption);
    return label;
}

TComboBox* NewCombo(TForm* form, const QString& name, int top) {
    auto* combo = new TComboBox(form);
    combo->SetName(name);
    combo->SetParent(form);
    // The fixed list style rules out typed text, so the item index fully identifies the choice,
    // which Leer depends on.
    combo->SetStyle(csDropDownList);
    combo->SetBounds(150, top, 270, 26);
    return combo;
}
} // namespace

TFrmDefGrafica::TFrmDefGrafica(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FrmDefGrafica"));
    SetCaption(QStringLiteral("Gráfica"));
    SetClientWidth(440);
    SetClientHeight(280);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);

    NewLabel(this, QStringLiteral("Nombre:"), 16);
    EdtNombre = new TEdit(this);
    EdtNombre->SetName(QStringLiteral("EdtNombre"));
    EdtNombre->SetParent(this);
    EdtNombre->SetBounds(150, 16, 270, 26);
    EdtNombre->SetMaxLength(50);

    NewLabel(this, QStringLiteral("Agrupar por:"), 52);
    CmbGrupo = NewCombo(this, QStringLiteral("CmbGrupo"), 52);
    NewLabel(this, QStringLiteral("Medida:"), 88);
    CmbFuncion = NewCombo(this, QStringLiteral("CmbFuncion"), 88);
    // The captions follow the order of the enum, as do those of RgTipo below; Cargar and Leer cast
    // between index and enum value directly.
    CmbFuncion->Items()->Assign(NombresFunciones());
    CmbFuncion->OnChange = [this](TComponent*) { FuncionChange(); };
    NewLabel(this, QStringLiteral("Columna a medir:"), 124);
    CmbValor = NewCombo(this, QStringLiteral("CmbValor"), 124);

    RgTipo = new TRadioGroup(this);
    RgTipo->SetName(QStringLiteral("RgTipo"));
    RgTipo->SetParent(this);
    RgTipo->SetCaption(QStringLiteral("Tipo de gráfica"));
    RgTipo->SetBounds(16, 162, 404, 60);
    RgTipo->SetColumns(3);
    RgTipo->Items()->Assign(NombresTipos());

    TButtonRow buttons(this, this, 214, 238, 100, 28, 6);
    BtnAceptar = buttons.Ok(QStringLiteral("BtnAceptar"));
    BtnCancelar = buttons.Cancel(QStringLiteral("BtnCancelar"));
}

void TFrmDefGrafica::Cargar(const TDefGrafica& def) {
    FDef = def;
    EdtNombre->SetText(def.Nombre);
    CmbGrupo->Items()->Assign(def.Campos);
    // indexOf gives -1 for a column that is not in the list. The combo is then left without a
    // selection, and Validar asks for the grouping column.
    CmbGrupo->SetItemIndex(int(def.Campos.indexOf(def.CampoGrupo)));
    CmbFuncion->SetItemIndex(int(def.Funcion));
    CmbValor->Items()->Assign(def.CamposNumericos);
    CmbValor->SetItemIndex(int(def.CamposNumericos.indexOf(def.CampoValor)));
    RgTipo->SetItemIndex(int(def.Tipo));
    // Brings CmbValor into line with the loaded function without depending on the index assignment
    // above to raise OnChange.
    FuncionChange();
}

void TFrmDefGrafica::FuncionChange() {
    // Index 0 is Contar, which measures no column; -1, for no selection, disables the list too.
    CmbValor->SetEnabled(CmbFuncion->ItemIndex() > 0);
}

TDefGrafica TFrmDefGrafica::Leer() const {
    // Starting from the loaded definition carries over Campos and CamposNumericos, which no
    // control edits.
    TDefGrafica def = FDef;
    def.Nombre = EdtNombre->Text().trimmed();
    def.CampoGrupo = CmbGrupo->ItemIndex() >= 0 ? def.Campos.value(CmbGrupo->ItemIndex()) : QString();
    def.Funcion = TFuncionGrafica(qMax(0, CmbFuncion->ItemIndex()));
    // Counting drops the measured column even if the disabled combo still shows one.
    def.CampoValor = def.Funcion == TFuncionGrafica::Contar || CmbValor->ItemIndex() < 0
                         ? QString()
                         : def.CamposNumericos.value(CmbValor->ItemIndex());
    // With no button selected the index is -1, and qMax turns it into the first type, bars.
    def.Tipo = TTipoGrafica(qMax(0, RgTipo->ItemIndex()));
    return def;
}

// Returns the first problem found, in the order of the controls. The column rules match those of
// FromJson; the name is demanded here alone.
QString TFrmDefGrafica::Validar() const {
    const TDefGrafica def = Leer();
    if (def.Nombre.isEmpty()) return QStringLiteral("Escriba el nombre de la gráfica.");
    if (def.CampoGrupo.isEmpty()) return QStringLiteral("Elija la columna por la que se agrupan los datos.");
    if (def.Funcion != TFuncionGrafica::Contar && def.CampoValor.isEmpty())
        return QStringLiteral("Elija la columna numérica que se mide.");
    return QString();
}
