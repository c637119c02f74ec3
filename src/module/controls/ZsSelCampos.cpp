/*
 * Builds two lists with four buttons between them and moves fields from one to the other. An entry
 * is a display label in Items with its field name at the same index in Codigos, and adding or
 * removing one touches both, so the pairs hold. Button clicks go through Mover, double clicks
 * straight to SeleccionarCampo or DisponerCampo, so both routes end in the same two methods.
 * CargarCampos starts over: it empties both lists before it offers the fields of a data set.
 */
#include "module/controls/ZsSelCampos.h"

#include "module/controls/UConstruir.h"
#include "module/controls/ZsLsCod.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/TSpeedButton.h"

TZsSelectorCampos::TZsSelectorCampos(TComponent* AOwner, TWinControl* parent, int alto, int anchoLista)
    : TPanel(AOwner) {
    // The buttons sit in a gap of 84 between the lists.
    const int izquierdaBotones = anchoLista + 26;
    // With lists of 210, the buttons run from 236 to 270 and the right list from 294 to 504, which
    // is also the panel's width.
    const int izquierdaSele = anchoLista + 84;
    SetName(QStringLiteral("PnlCampos"));
    SetParent(parent);
    SetCaption(QString());
    SetBevelOuter(bvNone);
    SetBounds(8, 8, izquierdaSele + anchoLista, 18 + alto);
    TComponent* owner = AOwner ? AOwner : this;

    LblDisponibles = Etiqueta(owner, this, "LblDisponibles", QStringLiteral("Campos Disponibles"), 0, 0, anchoLista);
    LblSeleccionados = Etiqueta(owner, this, "LblSeleccionados", QStringLiteral("Campos Seleccionados"),
                                izquierdaSele, 0, anchoLista);
    ZLCDisp = Nuevo<TZsListCodigo>(owner, this, "ZLCDisp", 0, 18, anchoLista, alto);
    ZLCSele = Nuevo<TZsListCodigo>(owner, this, "ZLCSele", izquierdaSele, 18, anchoLista, alto);
    for (TZsListCodigo* lista : {ZLCDisp, ZLCSele})
        lista->SetMultiSelect(true);
    ZLCDisp->OnDblClick = [this](TComponent*) {
        if (ZLCDisp->ItemIndex() >= 0) SeleccionarCampo(ZLCDisp->ItemIndex());
    };
    ZLCSele->OnDblClick = [this](TComponent*) {
        if (ZLCSele->ItemIndex() >= 0) DisponerCampo(ZLCSele->ItemIndex());
    };

    // With an alto of 200, medio is 118 and the tops are 57, 87, 133 and 163: two pairs of buttons
    // 25 high, 5 apart within a pair and 21 between the pairs.
    const int medio = 18 + alto / 2;
    const struct {
        TSpeedButton** button;
        const char* name;
        const char* caption;
        const char* hint;
        int top;
        bool seleccionar;
        bool todos;
    } botones[] = {
        {&SpdBttnAsociaUno, "SpdBttnAsociaUno", ">", "Seleccionar", medio - 61, true, false},
        {&SpdBttnAsociaTodo, "SpdBttnAsociaTodo", ">>", "Seleccionar todos", medio - 31, true, true},
        {&SpdBttnDisponerUno, "SpdBttnDisponerUno", "<", "Quitar", medio + 15, false, false},
        {&SpdBttnDisponerTodo, "SpdBttnDisponerTodo", "<<", "Quitar todos", medio + 45, false, true},
    };
    for (const auto& b : botones) {
        *b.button = Nuevo<TSpeedButton>(owner, this, b.name, izquierdaBotones, b.top, 34, 25);
        (*b.button)->SetCaption(QString::fromLatin1(b.caption));
        (*b.button)->SetHint(QString::fromUtf8(b.hint));
        // Copied into the handler by value, because the botones table is gone once the constructor
        // returns.
        const bool seleccionar = b.seleccionar, todos = b.todos;
        (*b.button)->OnClick = [this, seleccionar, todos](TComponent*) { Mover(seleccionar, todos); };
    }
}

void TZsSelectorCampos::CargarCampos(TDataSet* pDataset, bool pBoAuditor, bool pBoSoloVisibles) {
    static const QStringList auditoria = {QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"),
                                          QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA")};
    // Names are compared trimmed and in upper case; CAS_CONT is left out even when pBoAuditor lets
    // the audit columns in.
    CargarCampos(pDataset, [&](const TField* field) {
        if (pBoSoloVisibles && !field->Visible()) return false;
        const QString nombre = field->FieldName().trimmed().toUpper();
        return nombre != QLatin1String("CAS_CONT") && (pBoAuditor || !auditoria.contains(nombre));
    });
}

void TZsSelectorCampos::CargarCampos(TDataSet* pDataset, const std::function<bool(const TField*)>& ofrecido) {
    ZLCDisp->Clear();
    ZLCDisp->Codigos()->Clear();
    LimpiarSeleccion();
    if (!pDataset) return;
    for (TField* field : pDataset->Fields()) {
        if (!ofrecido(field)) continue;
        ZLCDisp->Items()->Add(field->DisplayLabel());
        ZLCDisp->Codigos()->Add(field->FieldName());
    }
}

void TZsSelectorCampos::SeleccionarCampo(int pSmItem) {
    ZLCDisp->MoverA(ZLCSele, pSmItem);
}

void TZsSelectorCampos::DisponerCampo(int pSmItem) {
    // MoverA checks its index itself, but Strings and Delete are called directly here, so the
    // range is tested first.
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
    // Entries 1, 3 and 4 are moved as 1, 2 and 2. A chosen entry that DisponerCampo drops also
    // leaves its list, so the same shift holds for it.
    for (int k = 0; k < elegidos.size(); ++k) {
        if (pBoSeleccionar)
            SeleccionarCampo(elegidos[k] - k);
        else
            DisponerCampo(elegidos[k] - k);
    }
}
