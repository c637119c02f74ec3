#include "menu/TMenuWindow.h"

#include "menu/TMenuSession.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TApplication.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDynamicPropertyChangeEvent>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#ifndef TESMAR_VERSION
// Fallback for builds that define no version; it has to be a string literal, because VersionFecha
// wraps it in QStringLiteral.
#define TESMAR_VERSION "1.0.0"
#endif

TModuleArea::TModuleArea(QWidget* parent) : QWidget(parent) {
    // A child widget does not paint its palette's Window colour unless this is on.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x5a, 0x6e, 0x8c));
    setPalette(p);
    FCaption = new QLabel(this);
    FCaption->setAutoFillBackground(true);
    QPalette c = FCaption->palette();
    c.setColor(QPalette::Window, QColor(0x1f, 0x3a, 0x60));
    c.setColor(QPalette::WindowText, Qt::white);
    FCaption->setPalette(c);
    FCaption->setIndent(6);
    QFont f = FCaption->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    f.setBold(true);
    FCaption->setFont(f);
}

void TModuleArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The caption sits in no layout, so its geometry is set by hand on each resize, in the strip
    // the host leaves free above the module's window.
    FCaption->setGeometry(0, 0, width(), TModuleHost::kCaptionHeight);
    if (OnResize) OnResize();
}

TMenuWindow::TMenuWindow(TMenuSession& session, QWidget* parent) : QMainWindow(parent), FSession(session) {
    setWindowTitle(QStringLiteral("Menú - Tesmar HCM"));
    FArea = new TModuleArea(this);
    setCentralWidget(FArea);
    FHost = std::make_unique<TModuleHost>(FArea);
    FArea->OnResize = [this] { FHost->Resize(); };

    FPrograms = new QListWidget(this);
    auto* dock = new QDockWidget(QStringLiteral("Programas"), this);
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dock->setWidget(FPrograms);
    addDockWidget(Qt::LeftDockWidgetArea, dock);
    connect(FPrograms, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { LaunchProgram(item->data(Qt::UserRole).toString()); });

    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Programas"));
    QAction* run = menu->addAction(QStringLiteral("&Ejecutar"), this, [this] {
        if (QListWidgetItem* item = FPrograms->currentItem())
            LaunchProgram(item->data(Qt::UserRole).toString());
    });
    QAction* close = menu->addAction(QStringLiteral("&Cerrar programa"), this, [this] { CloseProgram(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Salir"), QKeySequence::Quit, this, &QWidget::close);
    QToolBar* tools = addToolBar(QStringLiteral("Programas"));
    tools->setMovable(false);
    tools->addAction(run);
    tools->addAction(close);

    FStatus = new QLabel(this);
    statusBar()->addWidget(FStatus, 1);
    FillPrograms();
    ShowSession();
    QCoreApplication::instance()->installEventFilter(this);
    // Enter starts the program chosen in the list.
    FPrograms->setFocus();
    resize(1180, 760);
}

TMenuWindow::~TMenuWindow() {
    // Covers a window destroyed without a close event. The area is a child widget, deleted later
    // by the base destructor, so the module still has its parent here. After closeEvent this does
    // nothing.
    FHost->Unload();
}

QString TMenuWindow::StatusText() const {
    return FStatus->text();
}

QString TMenuWindow::VersionFecha() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QDate date = program.exists() ? program.lastModified().date() : QDate::currentDate();
    return QStringLiteral(TESMAR_VERSION) + QLatin1Char(';') + date.toString(QStringLiteral("dd/MM/yyyy"));
}

void TMenuWindow::FillPrograms() {
    FPrograms->clear();
    for (const TMenuProgram& program : FSession.Programs()) {
        auto* item = new QListWidgetItem(program.Name, FPrograms);
        item->setData(Qt::UserRole, program.Code);
        if (program.Library.isEmpty()) {
            item->setToolTip(QStringLiteral("%1: no está instalado en este equipo").arg(program.Code));
            // Only the enabled bit is cleared: the program stays visible, but the user cannot
            // activate it.
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        } else {
            item->setToolTip(program.Code);
            // Makes the first installed program current, skipping those without a library.
            if (!FPrograms->currentItem()) FPrograms->setCurrentItem(item);
        }
    }
}

void TMenuWindow::ShowSession() {
    const QString server = FSession.Server().isEmpty() ? QStringLiteral("base de demostración de este equipo")
                                                       : FSession.Server();
    // While a program runs, the company it works in; otherwise the session's.
    const QString published = FHost->Running() ? ProgramCompany() : QString();
    const QString company = !published.isEmpty() ? published
                            : FSession.Company()
                                ? QStringLiteral("%1 %2").arg(FSession.Company()).arg(FSession.CompanyName())
                                : QStringLiteral("sin empresas");
    FStatus->setText(
        QStringLiteral("Usuario: %1    Empresa: %2    Servidor: %3").arg(FSession.User(), company, server));
}

bool TMenuWindow::LaunchProgram(const QString& code) {
    // An unknown code returns before the host is touched, so a program already running keeps
    // running.
    const TMenuProgram* program = FSession.FindProgram(code);
    if (!program) {
        FStatus->setText(
            QStringLiteral("El usuario %1 no tiene permisos en el programa %2").arg(FSession.User(), code));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    try {
        FArea->Caption()->setText(program->Name);
        FHost->Launch(FSession, *program, VersionFecha());
    } catch (const Exception& e) {
        error = e.Message();
    }
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        // The host unloads the previous module before anything can fail, so no program is left for
        // the caption to name.
        FArea->Caption()->clear();
        FStatus->setText(error);
        return false;
    }
    // Replaces the message of an earlier failed launch.
    ShowSession();
    return true;
}

void TMenuWindow::CloseProgram() {
    FHost->Unload();
    FArea->Caption()->clear();
    ShowSession();
}

bool TMenuWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == ProgramCompanyProperty())
        ShowSession();
    return QMainWindow::eventFilter(watched, event);
}

void TMenuWindow::closeEvent(QCloseEvent* event) {
    CloseProgram();
    event->accept();
}
