#pragma once
// The colour dialog component; Execute goes through the UI driver.

#include "platform/rtl/TComponent.h"
#include "platform/ui/UITypes.h"

class TColorDialog : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)

public:
    explicit TColorDialog(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    /// True and Color set when the user chose a colour.
    bool Execute();

private:
    TColor FColor = clBlack;
};
