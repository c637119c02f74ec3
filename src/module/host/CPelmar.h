#pragma once
// The module library's entry points, exported from libCPelmar.so with the C calling convention.
// The library must be loaded into a Qt Widgets application: the host creates the QApplication and
// calls every export on its GUI thread; the module builds its windows on that application.
//
// Texts crossing the boundary are UTF-16: COM wide strings (BSTR, from the allocator of
// platform/rtl/WideStrings.h; null is the empty string) for ZelLoadDll and the BSTR getters, plain
// NUL-terminated wide pointers for ZelLoadDllW, counted strings for CambiarTamanoW.
//
// The load functions return the window id (WId) of the module's main form: a borderless top-level
// widget of this process. A host in the same process takes it with QWidget::find(id) and reparents
// it into its own window (QWidget::setParent, then show), which keeps keyboard focus, modal dialogs
// and painting in one widget tree; CambiarTamano limits its size to the host's client area.
// ZelUnLoadDll must run before the host ends its Qt application.

#include "platform/rtl/WideStrings.h"

#include <cstdint>

class TfrmFormaMaestro;

#define CPELMAR_EXPORT __attribute__((visibility("default")))

// No export lets an exception reach its caller: a failure is shown by the module itself.
extern "C" {

/// Stores the session the host hands over, creates the module's data module and forms and returns
/// the main form's window id (0 only when the form could not be created). Errors of the start-up
/// are shown inside the module; nothing is thrown.
CPELMAR_EXPORT std::uintptr_t ZelLoadDll(std::int32_t pInReservado, BSTR pStProtocolo, BSTR pStSesion,
                                         BSTR pStServidor, BSTR pStUsuario, BSTR pStClave, BSTR pStEmpresa,
                                         BSTR pStCriterio, BSTR pStVersionFecha);
/// ZelLoadDll with NUL-terminated wide texts.
CPELMAR_EXPORT std::uintptr_t ZelLoadDllW(std::int32_t pInReservado, const char16_t* pStProtocolo,
                                          const char16_t* pStSesion, const char16_t* pStServidor,
                                          const char16_t* pStUsuario, const char16_t* pStClave,
                                          const char16_t* pStEmpresa, const char16_t* pStCriterio,
                                          const char16_t* pStVersionFecha);
/// Closes and frees the location form, the picker, the report dialog and the data module, and
/// clears the session context. Does nothing before a load.
CPELMAR_EXPORT void ZelUnLoadDll();
/// A bare master form owned by the module's application object.
CPELMAR_EXPORT TfrmFormaMaestro* PFormCreate(std::uintptr_t pHandle);

/// The variable's string is freed and replaced by a new copy of the identity value.
CPELMAR_EXPORT void getServerGuidNet(BSTR* pStValor);
CPELMAR_EXPORT void getServerNameNet(BSTR* pStValor);
CPELMAR_EXPORT void getServerPublicT(BSTR* pStValor);
/// The variable (when given) and the result receive the address of the module's constant text;
/// the same address on every call, valid while the library is loaded, never freed by the caller.
CPELMAR_EXPORT const char16_t* getServerGuidNetW(const char16_t** pStValor);
CPELMAR_EXPORT const char16_t* getServerNameNetW(const char16_t** pStValor);
CPELMAR_EXPORT const char16_t* getServerPublicTW(const char16_t** pStValor);

/// Size limits of the main form: maximum height Alto - 18, maximum width Ancho - 2.
CPELMAR_EXPORT void CambiarTamano(std::int32_t Alto, std::int32_t Ancho);
/// CambiarTamano with decimal texts as counted strings. A text that is not an integer is reported
/// in the module's error dialog and changes no limit.
CPELMAR_EXPORT void CambiarTamanoW(const char16_t* Alto, const char16_t* Ancho);
/// Maximum height Alto - 18; the width limit stays.
CPELMAR_EXPORT void CambiarAltura(std::int32_t Alto);
}

/// The main-form reference the load call sets and the size exports use; null before a load.
TfrmFormaMaestro* FormaPrincipal();
