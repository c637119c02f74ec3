#pragma once
// The suite's sibling libraries keep their own copy of the platform, so their dialogs would go
// through their own Qt driver. While the module calls into one, the library borrows the module's
// UI driver (the one tests script), and gets its previous one back when the call is over, so no
// library keeps a pointer into a module that may be unloaded before it.

#include "platform/rtl/DynLibs.h"
#include "platform/ui/TUIDriver.h"
#include "suite/ZelError/ZelEntryPoints.h"

class TDriverPrestado {
public:
    explicit TDriverPrestado(HMODULE pLibreria) {
        if (pLibreria) FHook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(pLibreria, "ZelSetUIDriver"));
        if (FHook) FAnterior = FHook(UIDriver());
    }
    ~TDriverPrestado() {
        if (FHook) FHook(FAnterior);
    }
    TDriverPrestado(const TDriverPrestado&) = delete;
    TDriverPrestado& operator=(const TDriverPrestado&) = delete;

private:
    ZelSetUIDriverProc FHook = nullptr;
    TUIDriver* FAnterior = nullptr;
};
