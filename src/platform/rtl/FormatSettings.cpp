/*
 * Defines the shared settings object and resets it by assigning a default-constructed one.
 */
#include "platform/rtl/FormatSettings.h"

TFormatSettings FormatSettings;

void ResetFormatSettings() {
    FormatSettings = TFormatSettings();
}
