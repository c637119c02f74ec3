// Entry point of libZelError.so, with the C calling convention. Texts are COM wide strings.

#include "TFrmMostrarError.h"
#include "ZelSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TUIDriver.h"

#include <QDebug>

ZEL_DEFINE_UI_DRIVER_HOOK()

/// Shows the failure `error` (null: none, kind "G") of the form titled `title` whose window is
/// `handle`. `reserved` is always zero. The silent EAbort shows nothing.
ZEL_EXPORT void PGnMostrarError(WId handle, BSTR title, BSTR kind, int reserved, Exception* error) {
    (void)reserved;
    if (dynamic_cast<EAbort*>(error)) return;
    ZelEnsureApplication();
    // The class of the failure is for whoever reads the log; the user reads the message.
    if (error)
        qWarning().noquote() << QStringLiteral("%1 [%2] %3: %4")
                                    .arg(BSTRToQString(title), BSTRToQString(kind), error->ClassName(), error->Message());
    TFrmMostrarError form;
    form.Mostrar(BSTRToQString(title), BSTRToQString(kind), error ? error->Message() : QString());
    ZelAttachToParent(&form, handle);
    form.ShowModal();
}
