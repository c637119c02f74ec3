// Entry points of libZelParams.so, with the C calling convention. Texts are COM wide strings.

#include "LaunchParameters.h"

#include "platform/rtl/WideStrings.h"

#define ZEL_EXPORT extern "C" __attribute__((visibility("default")))

/// The variable receives the launch parameters left for this start (empty when there are none);
/// its previous string is freed.
ZEL_EXPORT void GetParams(BSTR* value) {
    if (!value) return;
    SysFreeString(*value);
    *value = QStringToBSTR(ReadLaunchParameters());
}

/// Stores new launch parameters; the empty string consumes them.
ZEL_EXPORT void SetParams(BSTR value) { WriteLaunchParameters(BSTRToQString(value)); }
