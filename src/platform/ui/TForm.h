#pragma once
// The form class the program's forms derive from.

#include "platform/ui/TCustomForm.h"

class TForm : public TCustomForm {
    Q_OBJECT

public:
    explicit TForm(TComponent* AOwner = nullptr) : TCustomForm(AOwner) {}
};
