#include "module/controls/ZsSelCampos.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TSpeedButton.h"

namespace {

// The two lists and the buttons between them, as both builders lay them out.
constexpr int kAncho = 504;
constexpr int kAnchoLista = 210;
constexpr int kIzquierdaSele = 294;
constexpr int kIzquierdaBotones = 236;

} // namespace

TZsSelectorCampos::TZsSelectorCampos(TComponent* AOwner, TWinControl* parent, int alto) : TPanel(AOwner) {
    SetName(QStringLiteral("PnlCampos"));
    SetParent(parent);
    SetCaption(QString());
    SetBevelOuter(bvNone);
    SetBounds(8, 8, kAncho, 18 + alto);
    TComponent* owner = AOwner ? AOwner : this;

    LblDisponibles = Etiqueta(owner, this, "LblDisponibles", QStringLiteral("Campos Disponibles"), 0, 0, kAnchoLista);
    LblSeleccionados = Etiqueta(owner, this, "LblSeleccionados", QStringLiteral("Campos Seleccionados"),
                                kIzquierdaSele, 0, kAnchoLista);
    ZLCDisp = Nuevo<TZsListCodigo>(owner, this, "ZLCDisp", 0, 18, kAnchoLista, alto);
    ZLCSele = Nuevo<TZsListCodigo>(owner, this, "ZLCSele", kIzquierdaSele, 18, kAnchoLista, alto);
    for (TZsListCodigo* lista : {ZLCDisp, ZLCSele})
        lista->SetMultiSelect(true);
    ZLCDisp->OnDblClick = [this](TComponent*) {
        if (ZLCDisp->ItemIndex() >= 0) SeleccionarCampo(ZLCDisp->ItemIndex());
    };
    ZLCSele->OnDblClick = [this](TComponent*) {
        if (ZLCSele->ItemIndex() >= 0) DisponerCampo(ZLCSele->ItemIndex());
    };

    const int medio = 18 + alto / 2;
    const struct {
        TSpeedButton** button;
        const char* name;
        const char* caption;
        int top;
        bool seleccionar;
        bool todos;
    } botones[] = {
        {&SpdBttnAsociaUno, "SpdBttnAsociaUno", ">", medio - 61, true, false},
        {&SpdBttnAsociaTodo, "SpdBttnAsociaTodo", ">>", medio - 31, true, true},
        {&SpdBttnDisponerUno, "SpdBttnDisponerUno", "<", medio + 15, false, false},
        {&SpdBttnDisponerTodo, "SpdBttnDisponerTodo", "<<", medio + 45, false, true},
    };
    for (const auto& b : botones) {
        *b.button = Nuevo<TSpeedButton>(owner, this, b.name, kIzquierdaBotones, b.top, 34, 25);
        (*b.button)->SetCaption(QString::fromLatin1(b.caption));
        const bool seleccionar = b.seleccionar, todos = b.todos;
        (*b.button)->OnClick = [this, seleccionar, todos](TComponent*) { Mover(seleccionar, todos); };
    }
}

void TZsSelectorCampos::CargarCampos(TDataSet* pDataset, bool pBoAuditor, bool pBoSoloVisibles) {
    ZLCDisp->Clear();
    ZLCDisp->Codigos()->Clear();
    LimpiarSeleccion();
    if (!pDataset) return;
    static const QStringList auditoria = {QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"),
                                          QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA")};
    for (TField* field : pDataset->Fields()) {
        if (pBoSoloVisibles && !field->Visible()) continue;
        const QString nombre = field->FieldName().trimmed().toUpper();
        if (nombre == QLatin1String("CAS_CONT")) continue;
        if (!pBoAuditor && auditoria.contains(nombre)) continue;
        ZLCDisp->Items()->Add(field->DisplayLabel());
        ZLCDisp->Codigos()->Add(field->FieldName());
    }
}

void TZsSelectorCampos::SeleccionarCampo(int pSmItem) {
    ZLCDisp->MoverA(ZLCSele, pSmItem);
}

void TZsSelectorCampos::DisponerCampo(int pSmItem) {
    if (pSmItem < 0 || pSmItem >= ZLCSele->Count()) return;
    if (!OnOfrecible || OnOfrecible(ZLCSele->Codigos()->Strings(pSmItem))) {
        ZLCSele->MoverA(ZLCDisp, pSmItem);
        return;
    }
    ZLCSele->Items()->Delete(pSmItem);
    ZLCSele->Codigos()->Delete(pSmItem);
}

void TZsSelectorCampos::LimpiarSeleccion() {
    ZLCSele->Clear();
    ZLCSele->Codigos()->Clear();
}

void TZsSelectorCampos::Mover(bool pBoSeleccionar, bool pBoTodos) {
    // From the top down: each entry moved shifts the ones after it up by one, and the moved
    // entries keep their order at the end of the other list.
    const QList<int> elegidos = (pBoSeleccionar ? ZLCDisp : ZLCSele)->Elegidos(pBoTodos);
    for (int k = 0; k < elegidos.size(); ++k) {
        if (pBoSeleccionar)
            SeleccionarCampo(elegidos[k] - k);
        else
            DisponerCampo(elegidos[k] - k);
    }
}
