/*
 * Lets the UI driver edit a copy, so cancelling keeps FColor.
 */
#include "platform/ui/TColorDialog.h"

#include "platform/ui/TUIDriver.h"

bool TColorDialog::Execute() {
    TColor color = FColor;
    if (!UIDriver()->ChooseColor(color)) return false;
    FColor = color;
    return true;
}
