/*
 * Starts, sizes and stops one module library at a time. Launch unloads the previous module,
 * resolves the three exports, writes the mark and the parameters, and only then calls the load
 * export and adopts the window it returns. FRunning guards the rest: Resize and Unload call
 * through FExports only while it is set.
 */
#include "menu/TModuleHost.h"

#include "menu/TMenuSession.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/WideStrings.h"

#include <QDateTime>
#include <QUuid>

// GetProcAddress gives an untyped address, so the compiler cannot check these signatures;
// parameter order and types must match the libraries exactly.
struct TModuleHost::TExports {
    using TZelLoadDllW = std::uintptr_t (*)(std::int32_t, const char16_t*, const char16_t*, const char16_t*,
                                            const char16_t*, const char16_t*, const char16_t*,
                                            const char16_t*, const char16_t*);
    using TZelUnLoadDll = void (*)();
    using TCambiarTamano = void (*)(std::int32_t, std::int32_t);

    TZelLoadDllW ZelLoadDllW = nullptr;
    TZelUnLoadDll ZelUnLoadDll = nullptr;
    TCambiarTamano CambiarTamano = nullptr;
};

namespace {

template <class F> F Export(HMODULE library, const char* name, const QString& file) {
    // The cast is unchecked; a missing export becomes an Exception here, so callers never receive
    // a null pointer.
    auto fn = reinterpret_cast<F>(GetProcAddress(library, name));
    if (!fn)
        throw Exception(
            QStringLiteral("La librería %1 no tiene la función %2").arg(file, QLatin1String(name)));
    return fn;
}

const char16_t* Utf16(const QString& text) {
    // Points into the string's own buffer: the QString must stay alive and unchanged while the
    // callee reads it.
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

TModuleHost::TModuleHost(QWidget* area) : FArea(area) {}

TModuleHost::~TModuleHost() {
    Unload();
    // Comes after Unload, which still calls through this table.
    delete FExports;
}

void TModuleHost::WriteLaunchMark(const QString& value) {
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKey(QStringLiteral("CoSymUndoAsq"), true))
        throw Exception(QStringLiteral("No fue posible escribir la marca de lanzamiento"));
    registry.WriteString(QStringLiteral("CusVerK"), value);
    registry.CloseKey();
}

void TModuleHost::WriteLaunchParameters(const QString& value) {
    // Loaded and kept, as the suite's libraries are.
    HMODULE library = LoadLibrary(QStringLiteral("ZelParams.dll"));
    if (!library)
        throw Exception(
            QStringLiteral("No fue posible cargar la librería ZelParams.dll: %1").arg(GetLoadLibraryError()));
    using TSetParams = void (*)(BSTR);
    auto setParams = Export<TSetParams>(library, "SetParams", QStringLiteral("ZelParams.dll"));
    // The holder keeps the BSTR alive during the call and releases it on return.
    TBSTRHolder text(QStringToBSTR(value));
    setParams(text.get());
}

void TModuleHost::Launch(const TMenuSession& session, const TMenuProgram& program,
                         const QString& versionFecha) {
    // Comes before every check, so a launch that fails leaves no module running.
    Unload();
    if (program.Library.isEmpty())
        throw Exception(QStringLiteral("El programa %1 no está instalado en este equipo").arg(program.Code));
    HMODULE library = LoadLibrary(program.Library);
    if (!library)
        throw Exception(QStringLiteral("No fue posible cargar la librería %1: %2")
                            .arg(program.Library, GetLoadLibraryError()));
    // Held locally until all three exports are found; if one is missing, the table is freed and
    // FExports keeps its former value.
    auto exports = std::make_unique<TExports>();
    exports->ZelLoadDllW = Export<TExports::TZelLoadDllW>(library, "ZelLoadDllW", program.Library);
    exports->ZelUnLoadDll = Export<TExports::TZelUnLoadDll>(library, "ZelUnLoadDll", program.Library);
    exports->CambiarTamano = Export<TExports::TCambiarTamano>(library, "CambiarTamano", program.Library);
    // The library stays loaded while the menu runs: a module's Qt objects must not be unmapped.
    delete FExports;
    FExports = exports.release();

    // One start, one mark: the module's launch check consumes both.
    const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
    WriteLaunchMark(mark);
    // The same mark goes into the registry and here: code "P1" and user "ANA" give "P1;ANA;"
    // followed by the mark.
    WriteLaunchParameters(program.Code + QLatin1Char(';') + session.User() + QLatin1Char(';') + mark);

    const QString protocolo = QStringLiteral("DCOM");
    const QString empresa = session.CompanyString(program);
    const QString criterio;
    // The named strings, and any temporaries in this expression, last until the call returns.
    const std::uintptr_t handle = FExports->ZelLoadDllW(
        0, Utf16(protocolo), Utf16(session.SessionId()), Utf16(session.Server()), Utf16(session.User()),
        Utf16(session.Password()), Utf16(empresa), Utf16(criterio), Utf16(versionFecha));
    // Set only after the load export returns, even with a zero handle, so Unload still calls the
    // module's unload export.
    FRunning = true;
    FProgram = program.Code;
    // The module's window belongs to this process: take the widget and make it a child of the area.
    FWindow = handle ? QWidget::find(WId(handle)) : nullptr;
    if (FWindow) {
        FWindow->setParent(FArea);
        // setParent hides a widget, so it must be shown again.
        FWindow->show();
    }
    Resize();
}

void TModuleHost::Resize() {
    if (!FRunning) return;
    const int height = FArea->height();
    const int width = FArea->width();
    // Height goes first, and the module gets the whole area; only the geometry below is reduced.
    // An area 1000 wide and 700 high places the window at (1, 18), sized 998 by 682. qMax keeps a
    // tiny area from giving negative sizes.
    FExports->CambiarTamano(height, width);
    if (FWindow)
        FWindow->setGeometry(kBorderWidth, kCaptionHeight, qMax(0, width - 2 * kBorderWidth),
                             qMax(0, height - kCaptionHeight));
}

void TModuleHost::Unload() {
    if (!FRunning) return;
    // Cleared before the unload export runs, so a resize or a second Unload arriving during that
    // call returns at once.
    FRunning = false;
    FProgram.clear();
    FExports->ZelUnLoadDll();
    FWindow = nullptr;
}
