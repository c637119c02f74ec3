// Entry point of libzelsrlocal.so, with the C calling convention. Texts are COM wide strings.
//
// The field help tells the suite's local service which program it is about to start. This machine
// runs no such service, so the call is taken and nothing is done with it: no file, process or
// setting changes, whatever the texts hold.

#include "platform/rtl/WideStrings.h"

#define ZEL_EXPORT extern "C" __attribute__((visibility("default")))

/// `first` and `second`: the two words after the program's file name in a link path; `program`:
/// the program path. Null texts are allowed.
ZEL_EXPORT void actprogserv(BSTR first, BSTR second, BSTR program) {
    (void)first;
    (void)second;
    (void)program;
}
