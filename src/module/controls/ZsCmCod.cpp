/*
 * A combo box that owns a separate list of codes; its setters replace the whole list without
 * touching entries or selection, and a null source empties it.
 */
#include "module/controls/ZsCmCod.h"

TZsCmbCodigo::TZsCmbCodigo(TComponent* AOwner) : TComboBox(AOwner), FCodigos(new TStringList) {}

TZsCmbCodigo::~TZsCmbCodigo() {
    delete FCodigos;
}

void TZsCmbCodigo::SetCodigos(const TStrings* value) {
    if (value)
        FCodigos->Assign(*value);
    else
        FCodigos->Clear();
}

QStringList TZsCmbCodigo::CodigosList() const {
    return FCodigos->ToStringList();
}

void TZsCmbCodigo::SetCodigosList(const QStringList& value) {
    FCodigos->Clear();
    FCodigos->AddStrings(value);
}
