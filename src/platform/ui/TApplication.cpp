/*
 * Keeps one application object on top of Qt, whose own application object may come from a host or
 * be created here on demand. A failure caught by Protect goes to HandleException, which offers it
 * to the TApplicationEvents components, then to OnException, and shows a message box through the
 * UI driver when neither takes it. Hint changes and the modal hooks run the application's own
 * handler first and the components' handlers after it. Run loops until Terminate sets the flag
 * they share.
 */
#include "platform/ui/TApplication.h"

#include "platform/ui/TApplicationEvents.h"
#include "platform/ui/TCustomForm.h"
#include "platform/ui/TUIDriver.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QEvent>
#include <QWidget>

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    // Programs without a Qt application of their own (tests, tools) get one that lives until exit.
    static int argc = 1;
    // QApplication keeps references to argc and argv, so these variables must be static to outlive
    // this call.
    static char name[] = "tesmar";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

bool LoadSpanishQtTranslations() {
    // The host and the module each carry this code and share one Qt application: whoever comes
    // first installs the texts, the other finds them.
    const auto spanish = [] {
        // Any text other than the English source counts as translated, so a translator that
        // already covers this key keeps a second one from being added.
        return QCoreApplication::translate("QPlatformTheme", "Cancel") != QLatin1String("Cancel");
    };
    if (spanish()) return true;
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    return spanish();
}

namespace {
// On the Qt application, so that a program and the libraries it loads see the same value.
constexpr char kProgramDescription[] = "tesmarProgramDescription";
constexpr char kProgramCompany[] = "tesmarProgramCompany";
} // namespace

void SetProgramCompany(const QString& company) {
    EnsureGuiApplication();
    QCoreApplication::instance()->setProperty(kProgramCompany, company);
}

QString ProgramCompany() {
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->property(kProgramCompany).toString() : QString();
}

QByteArray ProgramCompanyProperty() {
    return QByteArray(kProgramCompany);
}

void SetProgramDescription(const QString& description) {
    EnsureGuiApplication();
    QCoreApplication::instance()->setProperty(kProgramDescription, description);
}

QString ProgramDescription() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString description = app ? app->property(kProgramDescription).toString() : QString();
    return description.isEmpty() ? QGuiApplication::applicationDisplayName() : description;
}

TApplication* TheApplication() {
    // Never destroyed: the forms it owns must not outlive Qt's own shutdown.
    static TApplication* application = new TApplication();
    return application;
}

TApplication::TApplication() {
    SetName(QStringLiteral("Application"));
}

TCustomForm* TApplication::MainForm() const {
    // FMainForm is a QPointer, so this gives null once the form is destroyed, and CreateForm then
    // makes the next form it creates the main one.
    return qobject_cast<TCustomForm*>(FMainForm.data());
}
void TApplication::SetMainForm(TCustomForm* form) {
    FMainForm = form;
}

quintptr TApplication::Handle() const {
    // The widget is made on first use and only lends its window id; winId() forces a native
    // window, so a QApplication must exist first.
    if (!FHandleWindow) {
        EnsureGuiApplication();
        FHandleWindow = new QWidget();
    }
    return quintptr(FHandleWindow->winId());
}

QString TApplication::ExeName() const {
    QCoreApplication* app = QCoreApplication::instance();
    return app ? QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath() : QString();
}

namespace {

// A filter on the Qt application sees an event on its way to each receiver, so one press may be
// counted more than once and only a change of the number is meaningful. FCount refers into the
// TApplication, which must therefore outlive the watcher.
class TUserInputWatcher : public QObject {
public:
    TUserInputWatcher(quint64& count, QObject* parent) : QObject(parent), FCount(count) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
            ++FCount;
            break;
        default:
            break;
        }
        return false;
    }

private:
    quint64& FCount;
};

} // namespace

void TApplication::WatchUserInput() {
    if (FInputWatcher) return;
    EnsureGuiApplication();
    FInputWatcher = new TUserInputWatcher(FUserInputCount, QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(FInputWatcher);
}

void TApplication::SetHint(const QString& value) {
    if (value == FHint) return;
    // Stored before the handlers run, so they read the new text, and a handler that sets the same
    // hint again stops at the check above.
    FHint = value;
    if (OnHint) OnHint(this);
    for (TApplicationEvents* events : QList<TApplicationEvents*>(TApplicationEvents::Instances()))
        if (events->OnHint) events->OnHint(events);
}

void TApplication::HandleException(TComponent* Sender, const Exception& E) {
    if (dynamic_cast<const EAbort*>(&E)) return;
    // Only the first component in creation order that has an OnException gets the failure; the
    // application's own handler and the message box are then skipped.
    for (TApplicationEvents* events : QList<TApplicationEvents*>(TApplicationEvents::Instances()))
        if (events->OnException) {
            events->OnException(Sender, E);
            return;
        }
    if (OnException)
        OnException(Sender, E);
    else
        ShowException(E);
}

void TApplication::HandleException(TComponent* Sender) {
    const std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        // Rethrowing recovers the type of the exception in flight; Exception is caught first so
        // that EAbort can still be recognised.
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        HandleException(Sender, e);
    } catch (const std::exception& e) {
        HandleException(Sender, e);
    }
}

void TApplication::HandleException(TComponent* Sender, const std::exception& E) {
    // A broken test script has been recorded by the test driver already.
    if (dynamic_cast<const EUIScriptError*>(&E)) return;
    HandleException(Sender, Exception(QString::fromUtf8(E.what())));
}

void TApplication::ShowException(const Exception& E) {
    QString message = E.Message();
    // Compares character codes: "Disk full" ends in 'l' (108), above '.' (46), and gets a period,
    // while "Done!" ends in 33 and stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
    MessageBox(message, FTitle, MB_OK | MB_ICONSTOP);
}

void TApplication::Protect(TComponent* Sender, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Exception& e) {
        // The handlers may throw themselves, and the catch clause further down does not cover
        // exceptions thrown inside this one, hence the inner try.
        try {
            HandleException(Sender, e);
        } catch (const std::exception&) {
            // The handler itself failed (a test script ran out); it has been recorded.
        }
    } catch (const std::exception& e) {
        try {
            HandleException(Sender, e);
        } catch (const std::exception&) {
        }
    }
}

int TApplication::MessageBox(const QString& Text, const QString& Caption, int Flags) {
    return UIDriver()->MessageBox(Text, Caption, Flags);
}

void TApplication::ProcessMessages() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Run() {
    EnsureGuiApplication();
    QEventLoop loop;
    while (!FTerminated)
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
}

void TApplication::Terminate() {
    FTerminated = true;
    // The posted event carries no meaning; it wakes Run, which could otherwise go on waiting for
    // events with the flag already set.
    if (QCoreApplication::instance())
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::User));
}

void TApplication::ModalStarted() {
    // Raised before the hooks run, so they read the new level; each call needs one ModalFinished
    // to bring it back.
    ++FModalLevel;
    if (OnModalBegin) OnModalBegin(this);
    for (TApplicationEvents* events : QList<TApplicationEvents*>(TApplicationEvents::Instances()))
        if (events->OnModalBegin) events->OnModalBegin(events);
}

void TApplication::ModalFinished() {
    --FModalLevel;
    if (OnModalEnd) OnModalEnd(this);
    for (TApplicationEvents* events : QList<TApplicationEvents*>(TApplicationEvents::Instances()))
        if (events->OnModalEnd) events->OnModalEnd(events);
}
