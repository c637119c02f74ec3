#pragma once
// The COM registry as the connection component asks it: which program id belongs to a class id
// and back. The suite's own components are known without any setting: the module's application-
// server object (gStServerGUID / gStServerName) and the bridge component (gStServerGUIDNet /
// gStServerNameNet). Further components are registered the way COM keeps them, in the suite's
// registry settings under HKEY_CLASSES_ROOT ("<root>/Registro/HKEY_CLASSES_ROOT.ini"):
//   key "CLSID\{class id}\ProgID", default value = program id;
//   key "<program id>\CLSID",      default value = braced class id.
// A registered entry wins over the built-in one.

#include <QString>
#include <QUuid>

/// The program id registered for the class id; "" when none is.
QString ProgIDFromCLSID(const QUuid& clsid);
/// The class id registered for the program id (any case); the null id when none is.
QUuid CLSIDFromProgID(const QString& progId);
/// Registers a component in the settings (both directions).
void RegisterComClass(const QUuid& clsid, const QString& progId);

/// The braced, upper-case text of a class id ("{46881203-A1C0-...}"); "" for the null id.
QString GUIDToString(const QUuid& guid);
/// Reads a braced class id; raises EConvertError "'<text>' is not a valid GUID value" otherwise.
QUuid StringToGUID(const QString& text);
