#pragma once
// The menu's main window: the programs the user may run on the left, the running program's window
// embedded on the right, the session in the status bar.

#include "menu/TModuleHost.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class TMenuSession;

/// The place the module's window lives in: a caption strip, then the module; every resize is
/// passed on to the module.
class TModuleArea : public QWidget {
    Q_OBJECT

public:
    explicit TModuleArea(QWidget* parent = nullptr);
    QLabel* Caption() const { return FCaption; }
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* FCaption;
};

class TMenuWindow : public QMainWindow {
    Q_OBJECT

public:
    TMenuWindow(TMenuSession& session, QWidget* parent = nullptr);
    ~TMenuWindow() override;

    QListWidget* ProgramList() const { return FPrograms; }
    TModuleArea* ModuleArea() const { return FArea; }
    TModuleHost& Host() { return *FHost; }
    /// Status-bar text (the session, or why the last launch failed).
    QString StatusText() const;

    /// Runs the program of that code; false (and the reason in the status bar) when it cannot.
    bool LaunchProgram(const QString& code);
    /// Closes the running program.
    void CloseProgram();
    /// "version;date" of this program, as the modules receive it.
    static QString VersionFecha();

protected:
    void closeEvent(QCloseEvent* event) override;
    /// Follows the company the running module publishes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillPrograms();
    void ShowSession();

    TMenuSession& FSession;
    QListWidget* FPrograms;
    TModuleArea* FArea;
    QLabel* FStatus;
    std::unique_ptr<TModuleHost> FHost;
};
