#pragma once
// Runs one program module inside the menu's window: writes the launch mark and the launch
// parameters, loads the module's library, calls its load export with the session, embeds the
// window it returns, keeps its size limits in step with the window and unloads it.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

class TMenuSession;
struct TMenuProgram;

class TModuleHost {
public:
    /// Strip of the embedding frame above the module and its border at each side: the module
    /// limits itself to the host's size less these (CambiarTamano).
    static constexpr int kCaptionHeight = 18;
    static constexpr int kBorderWidth = 1;

    explicit TModuleHost(QWidget* area);
    ~TModuleHost();

    /// Starts `program` for the session; a module already running is unloaded first. Raises
    /// Exception when the library or its exports cannot be found.
    void Launch(const TMenuSession& session, const TMenuProgram& program, const QString& versionFecha);
    /// Unloads the running module (ZelUnLoadDll); nothing when none runs.
    void Unload();
    bool Running() const { return FRunning; }
    const QString& ProgramCode() const { return FProgram; }

    /// Tells the module the area's size (CambiarTamano) and places its window in it.
    void Resize();
    /// The module's window while it runs.
    QWidget* ModuleWindow() const { return FWindow; }

    /// The launch mark the module's launch check consumes: registry key "CoSymUndoAsq" of the
    /// current user, value "CusVerK".
    static void WriteLaunchMark(const QString& value);
    /// The launch parameters of the next start, through the suite's parameter library.
    static void WriteLaunchParameters(const QString& value);

private:
    struct TExports;

    QWidget* FArea;
    QPointer<QWidget> FWindow;
    QString FProgram;
    bool FRunning = false;
    TExports* FExports = nullptr;
};
