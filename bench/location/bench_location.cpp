// The location form on a large site (10,000 locations, 100,000 employees, from the demo generator)
// in the embedded database of a temporary suite root, logged in as ADMIN in company 1:
//   start-to-grid    the host as a user starts it: the tesmar-menu process started on the site
//                    (its own embedded server on the site's database), the log-in dialog answered,
//                    the location program chosen in the menu (the module library loaded and its
//                    form opened inside the menu's window), the grid view and a query by example
//                    without criteria asked for with the form's buttons, until the grid is drawn
//                    with the company's locations. A plugin loaded by Qt into the process
//                    (driver/StartDriver.cpp) plays the user through the real controls and stamps
//                    each step with the monotonic clock; the baseline is the process start of a
//                    bare Qt program that reads the same names with one libsqlite3 query and draws
//                    them in a table view (bench_start_bare.cpp). Both are timed from the moment the
//                    process is started to the moment the child stamps the drawn grid; neither
//                    counts its exit;
//   walk-locations   walking every location record by record with the form's controls following
//                    and the names shown, against one join query through the same server that
//                    brings the same names, walked the same way;
//   repaint-queries  the server requests of one grid repaint with nothing changed (the figure is
//                    the count).
// Each time is the lower of the runs made, in the same run.

#include "appserver/EmbeddedServer.h"
#include "appserver/InProcessTransport.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/framework/Ugnnorma.h"
#include "module/host/Gn_globa.h"
#include "module/location/DPelmar.h"
#include "module/location/UNmRMenu.h"
#include "module/location/UPelmar.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TField.h"
#include "module/controls/UTesmarDBgrid.h"
#include "platform/ui/TScrollBox.h"
#include "platform/remote/WireFormat.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TTestUIDriver.h"

#include "BenchRatio.h"
#include "LocationNames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <chrono>
#include <filesystem>

namespace {

constexpr int kLocations = 10000;
constexpr int kEmployees = 100000;
const QString kPassword = QStringLiteral("clave del banco de pruebas");

double Best(int runs, const std::function<double()>& run) {
    double best = run();
    for (int i = 1; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

struct Site {
    QTemporaryDir Dir;
    // The embedded database of the suite root, where the host started on it looks.
    QString File = Dir.filePath(QStringLiteral("zdblocal/tesmar.db"));
    QString PasswordFile = Dir.filePath(QStringLiteral("clave-banco.txt"));
    std::shared_ptr<AppServerCore> Server;
    TTestUIDriver Driver;
    TComponent Owner;
    SDCOMConnection* Reader = nullptr;

    Site() {
        QDir(Dir.path()).mkpath(QStringLiteral("zdblocal"));
        QFile password(PasswordFile);
        if (password.open(QIODevice::WriteOnly)) {
            password.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            password.write(kPassword.toUtf8());
        }
        {
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + File);
            SeedDemoDatabase(*db, kPassword, kEmployees, kLocations);
        }
        AppServerOptions options;
        options.DatabaseUrl = QStringLiteral("sqlite:") + File;
        Server = InstallInProcessServer(options);
        Driver.OnFailure = [](const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); };
        SetUIDriver(&Driver);
        qputenv("TESMAR_ROOT", Dir.path().toUtf8());
        Reader = new SDCOMConnection(&Owner);
        Reader->SetServerGUID(kServerClassId);
        Reader->SetServerName(kServerProgId);
        QVariantList args{QVariantList{Reader->LogIn(QStringLiteral("ADMIN"), kPassword), QStringLiteral("ADMIN"),
                                       kPassword, QStringLiteral("C"), 1, QStringLiteral("ZPelmar"),
                                       QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")},
                          QVariant(), QString()};
        if (Reader->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt() != 0)
            std::fprintf(stderr, "program log-in refused: %s\n", qPrintable(args.value(2).toString()));
    }
    ~Site() {
        SetUIDriver(nullptr);
        RemoveInProcessServer();
    }
};

/// The form as the host starts it: session, data module, form, report menu.
struct Form {
    explicit Form(Site& site) {
        ClearModuleSession();
        gStProtocolo = QStringLiteral("DCOM");
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        gStSesion = host.LogIn(QStringLiteral("ADMIN"), kPassword);
        gStUsuarioHost = QStringLiteral("ADMIN");
        gStClaveHost = kPassword;
        gStEmpresaHost = QStringLiteral("1C");
        (void)site;
        DtmPelmar = new TDtmPelmar(nullptr);
        DtmPelmar->AfterConstruction();
        FrmPelmar = new TFrmPelmar(nullptr);
        FrmPelmar->AfterConstruction();
        FrmMenu = new TFrmMenu(nullptr);
        FrmMenu->AfterConstruction();
        FrmPelmar->Widget()->resize(1100, 720);
    }
    ~Form() {
        FrmPelmar->Free();
        delete FrmMenu;
        delete DtmPelmar;
        DtmPelmar = nullptr;
    }
    /// The company's locations, as a query by example without criteria brings them.
    SClientDataSet* Locations() {
        FrmPelmar->DBQbe1->Zquery(QString());
        return DtmPelmar->QryPelmar;
    }
    /// The grid view painted.
    void PaintGrid() {
        FrmPelmar->ScBFrm->SetVisible(false);
        FrmPelmar->DBGFrm->SetVisible(true);
        FrmPelmar->Widget()->grab();
    }
};

/// A process started until it stamped its drawn grid: the time, the rows, and the stamps of the
/// steps before, each in seconds from the start.
struct Started {
    double Seconds = 0; // 0 when the grid never came
    int Rows = 0;
    QList<QPair<QString, double>> Steps;
};

qint64 Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString ProgramsFolder() {
    return QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

Started StartProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Started started;
    const qint64 start = Now();
    process.start(ProgramsFolder() + u'/' + program, arguments);
    QByteArray pending;
    bool drawn = false;
    while (!drawn && process.waitForReadyRead(120000)) {
        pending += process.readAllStandardOutput();
        qsizetype end;
        while (!drawn && (end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.size() != 3) continue;
            const double at = double(words[2].toLongLong() - start) / 1e9;
            if (words[0] == "paso") started.Steps << qMakePair(QString::fromLatin1(words[1]), at);
            if (words[0] == "filas") {
                started.Rows = words[1].toInt();
                started.Seconds = at;
                drawn = true;
            }
        }
    }
    if (!drawn) std::fprintf(stderr, "%s never drew its grid\n", qPrintable(program));
    process.kill();
    process.waitForFinished();
    return started;
}

/// The host menu started on the site, driven to the location grid.
Started HostStart(const Site& site, int rows) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESMAR_ROOT"), site.Dir.path());
    environment.insert(QStringLiteral("HOME"), site.Dir.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), site.Dir.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), ProgramsFolder() + QStringLiteral("/bench-plugins"));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("tesmarbenchstart"));
    environment.insert(QStringLiteral("TESMAR_BENCH_CLAVE"), site.PasswordFile);
    environment.insert(QStringLiteral("TESMAR_BENCH_FILAS"), QString::number(rows));
    return StartProcess(QStringLiteral("tesmar-menu"), {QStringLiteral("--user"), QStringLiteral("ADMIN")},
                        environment);
}

Started BareStart(const Site& site) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM"));
    return StartProcess(QStringLiteral("bench_start_bare"), {site.File}, environment);
}

Started Fastest(int runs, const std::function<Started()>& run) {
    Started best = run();
    for (int i = 1; i < runs; ++i) {
        Started next = run();
        if (next.Seconds > 0 && (best.Seconds <= 0 || next.Seconds < best.Seconds)) best = std::move(next);
    }
    return best;
}

const char* const kNameFields[] = {"DtfNomCcost", "DtfNomPais", "DtfNomDpto", "DtfNomMpio",
                                   "DtfSucursal", "DtfDependencia"};
const char* const kJoinFields[] = {"NOM_CCOS", "NOM_PAIS", "NOM_DPTO", "NOM_MPIO", "NOM_SUCU", "NOM_DEPE"};

qint64 Walk(TDataSet* ds, const char* const (&names)[6]) {
    QList<TField*> fields;
    for (const char* n : names)
        fields << ds->FieldByName(QString::fromLatin1(n));
    qint64 length = 0;
    for (ds->First(); !ds->Eof(); ds->Next())
        for (TField* f : fields)
            length += f->AsString().size();
    return length;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    (void)argc;
    (void)argv;
    EnsureGuiApplication();
    Site site;

    const Started bare = Fastest(3, [&] { return BareStart(site); });
    const Started host = Fastest(3, [&] { return HostStart(site, bare.Rows); });
    QStringList steps;
    for (const auto& [name, at] : host.Steps)
        steps << QStringLiteral("%1 %2").arg(name).arg(at * 1e3, 0, 'f', 0);
    std::printf("start to grid: host %.0f ms (%d rows; steps at ms: %s), bare %.0f ms (%d rows)\n",
                host.Seconds * 1e3, host.Rows, qPrintable(steps.join(u", ")), bare.Seconds * 1e3, bare.Rows);
    if (host.Seconds > 0 && bare.Seconds > 0 && host.Rows == bare.Rows)
        RatioReporter::Print("start-to-grid", host.Seconds / bare.Seconds, "3");
    else
        std::printf("start-to-grid: not measured (the host or the bare grid did not show the locations)\n");

    Form form(site);
    SClientDataSet* locations = form.Locations();
    form.PaintGrid();
    qint64 before = site.Server->RequestsServed();
    form.PaintGrid();
    const qint64 repaint = site.Server->RequestsServed() - before;
    RatioReporter::Print("repaint-queries", double(repaint), "0");

    qint64 formLength = 0, joinLength = 0;
    FrmPelmar->ScBFrm->SetVisible(true);
    before = site.Server->RequestsServed();
    QElapsedTimer timer;
    timer.start();
    formLength = Walk(locations, kNameFields);
    const double walk = double(timer.nsecsElapsed()) / 1e9;
    const qint64 walkRequests = site.Server->RequestsServed() - before;
    const double join = Best(2, [&] {
        QElapsedTimer t;
        t.start();
        SClientDataSet cds;
        cds.SetRemoteServer(site.Reader);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(QString::fromLatin1(kLocationNamesSql));
        cds.Open();
        joinLength = Walk(&cds, kJoinFields);
        return double(t.nsecsElapsed()) / 1e9;
    });
    std::printf("walk: form %.0f ms over %d locations (%lld characters of names, %lld server requests), "
                "join %.0f ms (%lld characters)\n",
                walk * 1e3, locations->RecordCount(), formLength, walkRequests, join * 1e3, joinLength);
    // Both sides must have shown the same names for the figure to compare the same work.
    if (formLength == joinLength)
        RatioReporter::Print("walk-locations", walk / join, "3");
    else
        std::printf("walk-locations: not measured (the form and the join showed different names)\n");
    return 0;
}
