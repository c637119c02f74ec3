#pragma once
// Loading the suite's libraries by their Windows file names: "ZelParams.dll" is looked for as
// "libZelParams.so" in each folder of $TESMAR_LIB_PATH (separated by ':'), then in the folder of
// the running program, then in the folder of the library that holds this code, then through the
// system's own search (LD_LIBRARY_PATH, the cache, the default folders). A name with a folder is
// loaded from that folder only.
// Failures return a null handle; GetLoadLibraryError() tells why (per thread).

#include <QString>
#include <memory>

using HMODULE = void*;

HMODULE LoadLibrary(const QString& name);
/// The exported symbol, or null (the reason in GetLoadLibraryError).
void* GetProcAddress(HMODULE module, const char* name);
/// True when the handle was released.
bool FreeLibrary(HMODULE module);
/// Why the last LoadLibrary or GetProcAddress of this thread failed; "" after a success.
QString GetLoadLibraryError();
/// The file name a Windows library name maps to ("ZelParams.dll" -> "libZelParams.so").
QString LibraryFileName(const QString& name);
/// The full path of the loaded module's file.
QString GetModuleFileName(HMODULE module);

struct TLibraryDeleter {
    void operator()(void* module) const { FreeLibrary(module); }
};
/// Owns a loaded library and frees it.
using TLibraryHandle = std::unique_ptr<void, TLibraryDeleter>;
