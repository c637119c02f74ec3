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
