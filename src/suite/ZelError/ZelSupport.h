#pragma once
// What the sibling libraries share: the export marker, the hook that lets a program answer a
// library's dialogs with its own UI driver, and reading and writing rows through the caller's
// connection to the application server.

#include "platform/remote/ProviderTypes.h"

#include <QString>
#include <QVariant>
#include <qwindowdefs.h>

class TCustomRemoteServer;
class TCustomForm;
class TUIDriver;

#define ZEL_EXPORT extern "C" __attribute__((visibility("default")))

/// Each library carries its own copy of the platform and with it its own UI driver. A program
/// that wants the library's dialogs to go through its driver (a test script) hands it over with
/// "ZelSetUIDriver"; null restores the Qt driver. Returns the previous one.
#define ZEL_DEFINE_UI_DRIVER_HOOK()                                                                          \
    ZEL_EXPORT TUIDriver* ZelSetUIDriver(TUIDriver* driver) {                                                \
        return SetUIDriver(driver);                                                                          \
    }

/// The library's Qt side: an application object when the caller has none.
void ZelEnsureApplication();

/// Keeps a library dialog above the caller's window `parent` (0: no parent).
void ZelAttachToParent(TCustomForm* form, WId parent);

/// Shows a message box through the UI driver.
void ZelShowMessage(const QString& text, const QString& caption, int flags);

/// The rows of `sql` through the generic provider of the server. Raises the server's failure.
TDataPacketData ZelOpenQuery(TCustomRemoteServer* server, const QString& sql,
                             const QList<TParamValue>& params = {});

/// Applies `delta` through the generic provider with `sql` naming the table; raises
/// EDatabaseError with the server's message when a record is refused.
void ZelApplyDelta(TCustomRemoteServer* server, const QString& sql, const TDeltaPacket& delta);

/// Index of the column `name` (any case) in the packet, or -1.
int ZelFieldIndex(const TDataPacketData& data, const QString& name);

/// The value as a user reads it: "" for Null and Unassigned, dates without a midnight time.
QString ZelValueText(const QVariant& value);

/// A text parameter.
TParamValue ZelTextParam(const QString& name, const QString& value);
