/*
 * Keeps a list of codes beside the list box entries, tied to them by position alone, so each
 * change to one list needs its twin in the other.
 */
#include "module/controls/ZsLsCod.h"

TZsListCodigo::TZsListCodigo(TComponent* AOwner) : TListBox(AOwner), FCodigos(new TStringList) {}

TZsListCodigo::~TZsListCodigo() {
    delete FCodigos;
}

void TZsListCodigo::SetCodigos(const TStrings* value) {
    if (value)
        FCodigos->Assign(*value);
    else
        FCodigos->Clear();
}

QStringList TZsListCodigo::CodigosList() const {
    return FCodigos->ToStringList();
}

void TZsListCodigo::SetCodigosList(const QStringList& value) {
    FCodigos->Clear();
    FCodigos->AddStrings(value);
}

QList<int> TZsListCodigo::Elegidos(bool pBoTodos) const {
    QList<int> elegidos;
    // Indices come out ascending. Callers of MoverA should walk them backwards: after moving 1,
    // the entry that was at 3 sits at 2.
    for (int i = 0; i < Count(); ++i)
        if (pBoTodos || Selected(i)) elegidos.append(i);
    return elegidos;
}

void TZsListCodigo::MoverA(TZsListCodigo* pDestino, int pInIndice) {
    if (!pDestino || pInIndice < 0 || pInIndice >= Count()) return;
    pDestino->Items()->Add(Items()->Strings(pInIndice));
    pDestino->Codigos()->Add(FCodigos->Strings(pInIndice));
    Items()->Delete(pInIndice);
    FCodigos->Delete(pInIndice);
}
