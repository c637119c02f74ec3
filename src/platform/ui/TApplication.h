#pragma once
// The application object: title, tag, main form, hints, the exception handler, message boxes
// and the modal hooks. Reached through the global `Application`.

#include "platform/rtl/TComponent.h"
#include "platform/ui/UITypes.h"

#include <QPointer>
#include <exception>
#include <type_traits>

class TCustomForm;
class QWidget;

/// Creates the Qt application object when the program has none yet (tests, tools).
void EnsureGuiApplication();
/// Installs Qt's own Spanish texts (standard buttons, file and colour dialogs) once per process;
/// false when the translation files are not installed.
bool LoadSpanishQtTranslations();
/// The running program's description ("Tesmar HCM"), set by the program and read by the modules
/// it loads. Kept apart from Qt's display name, which Qt would add to every window title.
void SetProgramDescription(const QString& description);
QString ProgramDescription();
/// The company a module works in ("code name"), published for the program that hosts it; the
/// Qt application receives a dynamic-property change event each time.
void SetProgramCompany(const QString& company);
QString ProgramCompany();
/// The name of the Qt application's property behind ProgramCompany().
QByteArray ProgramCompanyProperty();

using TExceptionEvent = std::function<void(TComponent* Sender, const Exception& E)>;

class TApplication : public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)

public:
    TApplication();

    QString Title() const { return FTitle; }
    void SetTitle(const QString& value) { FTitle = value; }
    /// The window id of the application's hidden window.
    quintptr Handle() const;
    TCustomForm* MainForm() const;
    void SetMainForm(TCustomForm* form);
    QString ExeName() const;

    QString Hint() const { return FHint; }
    /// Sets the status text; OnHint runs when it changes.
    void SetHint(const QString& value);
    TNotifyEvent OnHint;

    TExceptionEvent OnException;
    /// The application's handler: OnException when set, otherwise ShowException; EAbort is silent.
    void HandleException(TComponent* Sender, const Exception& E);
    /// The handler for the exception being handled (inside a catch block), as the host's
    /// HandleException(Sender) does.
    void HandleException(TComponent* Sender);
    /// The handler for a failure that is not of the rtl hierarchy.
    void HandleException(TComponent* Sender, const std::exception& E);
    /// Shows the message of E in a message box (a period is added when it ends otherwise).
    void ShowException(const Exception& E);
    /// Runs fn; a failure goes to HandleException instead of travelling into Qt's event loop.
    void Protect(TComponent* Sender, const std::function<void()>& fn);

    /// A message box through the UI driver; returns IDOK, IDCANCEL, IDYES ...
    int MessageBox(const QString& Text, const QString& Caption, int Flags = MB_OK);

    void ProcessMessages();
    /// Runs the event loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    /// Creates a form or data module of class T owned by the application; the first form becomes
    /// the main form.
    template <class T> T* CreateForm() {
        T* form = new T(this);
        if constexpr (std::is_base_of_v<TCustomForm, T>)
            if (!MainForm()) SetMainForm(form);
        form->AfterConstruction();
        return form;
    }

    /// Starts counting the user's key presses and mouse clicks (idempotent).
    void WatchUserInput();
    /// How many key presses and mouse clicks the user made since WatchUserInput: a failure raised
    /// while it stays the same was not caused by a new action of the user (a repaint, a timer).
    quint64 UserInputCount() const { return FUserInputCount; }

    TNotifyEvent OnModalBegin;
    TNotifyEvent OnModalEnd;
    void ModalStarted();
    void ModalFinished();
    int ModalLevel() const { return FModalLevel; }

private:
    QString FTitle;
    QString FHint;
    QPointer<QObject> FMainForm;
    bool FTerminated = false;
    int FModalLevel = 0;
    mutable QWidget* FHandleWindow = nullptr;
    QObject* FInputWatcher = nullptr;
    quint64 FUserInputCount = 0;
};

/// The one application object, created on first use.
TApplication* TheApplication();

/// `Application->Title()`: the global application object, safe to use from any initialiser.
struct TApplicationAccess {
    TApplication* operator->() const { return TheApplication(); }
    operator TApplication*() const { return TheApplication(); }
};
inline constexpr TApplicationAccess Application{};
