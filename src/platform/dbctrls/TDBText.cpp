/*
 * Keeps a label's caption equal to one field's display text, or empty when there is no field.
 */
#include "platform/dbctrls/TDBText.h"

#include "platform/db/TField.h"

TDBText::TDBText(TComponent* AOwner) : TLabel(AOwner) {
    SetAutoSize(false);
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TFieldDataLink*) { DataChange(); };
}

void TDBText::DataChange() {
    TField* field = FDataLink.Field();
    SetCaption(field ? field->DisplayText() : QString());
}
