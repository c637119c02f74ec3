#pragma once
// The entry points of the suite's sibling libraries as callers look them up with GetProcAddress,
// in the C calling convention. Texts are COM wide strings (BSTR); the caller keeps ownership of
// every argument. Each library with dialogs also exports "ZelSetUIDriver" (ZelSetUIDriverProc):
// the library keeps its own copy of the platform, so a caller that wants the library's dialogs to
// go through its own UI driver hands the driver over; null restores the library's Qt driver.

#include "platform/rtl/WideStrings.h"

#include <qwindowdefs.h>

class Exception;
class TCustomRemoteServer;
class TDataSet;
class TUIDriver;

using ZelSetUIDriverProc = TUIDriver* (*)(TUIDriver* driver);

/// "ZelError.dll": form window, form title, kind letter ("R" resources, "D" database,
/// "C" conversion, "X" other, "G" no exception object), zero, the exception (may be null).
using PGnMostrarErrorProc = void (*)(WId form, BSTR title, BSTR kind, int reserved, Exception* error);

/// "ZelCorreo.dll": application window, connection, program code, user code, password, command text.
using FGenerarCorreoProc = void (*)(WId application, TCustomRemoteServer* server, BSTR program, BSTR user,
                                    BSTR password, BSTR commandText);

/// "ZelManRepo.dll": "MostrarPantalla" shows the reports of the program last given to
/// "AsignarConexion" (a null server forgets it).
using MostrarPantallaProc = void (*)();
using AsignarConexionProc = void (*)(TCustomRemoteServer* server, BSTR program);

/// "ZelrGrafica.dll": each returns 1 when it stored, changed, deleted or showed a chart, else 0.
using FGenerarGraficaProc = int (*)(WId application, TCustomRemoteServer* server, TDataSet* master,
                                    BSTR program, BSTR user);
using FAbrirGraficaDinamicaProc = int (*)(WId application, TCustomRemoteServer* server, short code,
                                          BSTR program, TDataSet* master);
using FEditarGraficaDinamicaProc = int (*)(WId application, TCustomRemoteServer* server, BSTR program);
using FEliminarGraficaDinamicaProc = int (*)(WId application, TCustomRemoteServer* server, BSTR program);

/// "ZelNota.dll": application window, connection of the notes, user code, form name, field name,
/// field value, alias, the notes list's command text.
using PImprimirNotaProc = void (*)(WId application, TCustomRemoteServer* server, BSTR user, BSTR form,
                                   BSTR field, BSTR value, BSTR alias, BSTR commandText);

/// "zelsrlocal.dll": the two words after the program's file name in a link path, the program path.
using ActProgServProc = void (*)(BSTR first, BSTR second, BSTR program);
