#pragma once
// Measuring and laying out the text of prepared text boxes the same way for every output.

#include "platform/report/TfrxPreparedPages.h"

/// Qt alignment and wrap flags of a text box.
int frxTextFlags(const TfrxPreparedObject& object);
/// Height in report units the text of the box needs at its width, padding included.
double frxTextHeight(const TfrxPreparedObject& object);
/// A Qt colour from a TColor (0x00BBGGRR).
QColor frxColor(TColor color);
