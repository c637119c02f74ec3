// A Qt generic plugin that the location bench loads into the host menu it starts
// (QT_QPA_GENERIC_PLUGINS=tesmarbenchstart): it plays the user through the real controls — the
// password typed into the log-in dialog and "Ingresar" clicked, Enter on the location program in
// the menu's list, the grid view and the query by example asked for with the module's buttons and
// the query accepted as it is and its question whether to bring every row answered — and prints, with the monotonic clock in nanoseconds, when each
// step was taken and when the grid was drawn with the company's locations:
//   paso NAME NS
//   filas ROWS NS
// The password is read from the file named by TESMAR_BENCH_CLAVE, the rows the grid must show
// from TESMAR_BENCH_FILAS.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

qint64 Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Report(const char* step) {
    std::printf("paso %s %lld\n", step, static_cast<long long>(Now()));
    std::fflush(stdout);
}

/// The first visible widget of type T, of any window, that passes the test.
template <class T> T* FindVisible(const std::function<bool(T*)>& test) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        QList<T*> found = top->findChildren<T*>();
        if (auto* self = qobject_cast<T*>(top)) found.prepend(self);
        for (T* w : found)
            if (w->isVisible() && test(w)) return w;
    }
    return nullptr;
}

QWidget* WithToolTip(const QString& tip) {
    return FindVisible<QWidget>([&](QWidget* w) { return w->toolTip() == tip; });
}

class StartDriver : public QObject {
public:
    StartDriver() {
        QFile file(qEnvironmentVariable("TESMAR_BENCH_CLAVE"));
        if (file.open(QIODevice::ReadOnly)) FPassword = QString::fromUtf8(file.readAll()).trimmed();
        FRows = qMax(1, qEnvironmentVariableIntValue("TESMAR_BENCH_FILAS"));
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
        FTimer.start(1);
    }

private:
    enum class Step { LogIn, Program, GridView, Query, Accept, Grid, Done };

    /// Runs the action once the poll that found its control has returned: an action that opens
    /// a modal dialog stays inside it while the polls go on.
    void Later(QWidget* target, const char* step, std::function<void(QWidget*)> action, Step next) {
        FStep = next;
        Report(step);
        QPointer<QWidget> guarded(target);
        QMetaObject::invokeMethod(
            this, [guarded, action] { if (guarded) action(guarded); }, Qt::QueuedConnection);
    }

    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    void Tick() {
        switch (FStep) {
        case Step::LogIn:
            if (QLineEdit* password = FindVisible<QLineEdit>(
                    [](QLineEdit* e) { return e->echoMode() == QLineEdit::Password; })) {
                const QString text = FPassword;
                Later(password, "ingreso", [text](QWidget* w) {
                    QTest::keyClicks(w, text);
                    QTest::keyClick(w, Qt::Key_Return);
                }, Step::Program);
            }
            break;
        case Step::Program:
            if (QListWidget* list = FindVisible<QListWidget>([](QListWidget* l) {
                    for (int i = 0; i < l->count(); ++i)
                        if (l->item(i)->data(Qt::UserRole).toString() == QStringLiteral("ZPelmar")) return true;
                    return false;
                })) {
                Later(list, "programa", [](QWidget* w) {
                    auto* l = static_cast<QListWidget*>(w);
                    for (int i = 0; i < l->count(); ++i)
                        if (l->item(i)->data(Qt::UserRole).toString() == QStringLiteral("ZPelmar"))
                            l->setCurrentRow(i);
                    QTest::keyClick(l, Qt::Key_Return);
                }, Step::GridView);
            }
            break;
        case Step::GridView:
            if (QWidget* view = WithToolTip(QStringLiteral("Forma / Tabla")))
                Later(view, "vista", &Click, Step::Query);
            break;
        case Step::Query:
            if (QWidget* qbe = WithToolTip(QStringLiteral("Query By Example")))
                Later(qbe, "consulta", &Click, Step::Accept);
            break;
        case Step::Accept:
            if (QWidget* accept = WithToolTip(QStringLiteral("Aceptar Selección")))
                Later(accept, "aceptar", &Click, Step::Grid);
            break;
        case Step::Grid:
            // A query of every row of a large table asks first; the user says yes.
            if (QMessageBox* box = FindVisible<QMessageBox>(
                    [this](QMessageBox* m) { return m != FAnswered && m->button(QMessageBox::Yes); })) {
                FAnswered = box;
                Later(box->button(QMessageBox::Yes), "confirmar", &Click, Step::Grid);
                break;
            }
            if (QTableView* grid = FindVisible<QTableView>([this](QTableView* v) {
                    return !qobject_cast<QDialog*>(v->window()) && v->model() && v->model()->rowCount() >= FRows;
                })) {
                grid->window()->grab();
                FStep = Step::Done;
                FTimer.stop();
                std::printf("filas %d %lld\n", grid->model()->rowCount(), static_cast<long long>(Now()));
                std::fflush(stdout);
            }
            break;
        case Step::Done:
            break;
        }
    }

    QTimer FTimer;
    Step FStep = Step::LogIn;
    QString FPassword;
    int FRows = 1;
    QPointer<QMessageBox> FAnswered; // the question already answered
};

} // namespace

class StartDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "StartDriver.json")
public:
    QObject* create(const QString&, const QString&) override { return new StartDriver; }
};

#include "StartDriver.moc"
