// The location form on a large site (10,000 locations, 100,000 employees, from the demo generator)
// served by the in-process server, logged in as ADMIN in company 1:
//   start-to-grid    the form built and started until its grid shows the company's locations
//                    (the session already open), against a bare Qt table view over the rows of
//                    one libsqlite3 query of the same names;
//   walk-locations   walking every location record by record with the form's controls following
//                    and the names shown, against one join query through the same server that
//                    brings the same names, walked the same way;
//   repaint-queries  the server requests of one grid repaint with nothing changed (the figure is
//                    the count).
// Each time is the lower of the runs made, in this process, in the same run.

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

#include <QApplication>
#include <QElapsedTimer>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

constexpr int kLocations = 10000;
constexpr int kEmployees = 100000;
const QString kPassword = QStringLiteral("clave del banco de pruebas");

// The names the location grid shows, in one statement.
const char* const kNamesSql = R"(
SELECT U.RMT_UBIF, U.COD_NIV1, U.RMT_NIVE, U.COD_CCOS, U.COD_PAIS, U.COD_DPTO, U.COD_MPIO, U.DIR_UBIC,
  (SELECT C.NOM_CCOS FROM GN_CCOST C WHERE C.COD_EMPR = U.COD_EMPR AND C.COD_CCOS = U.COD_CCOS) AS NOM_CCOS,
  (SELECT P.NOM_PAIS FROM GN_PAISE P WHERE P.COD_PAIS = U.COD_PAIS) AS NOM_PAIS,
  (SELECT MIN(D.NOM_MPIO) FROM GN_DIVIP D WHERE D.COD_PAIS = U.COD_PAIS AND D.COD_DPTO = U.COD_DPTO
     AND D.COD_MPIO = 0) AS NOM_DPTO,
  (SELECT MIN(M.NOM_MPIO) FROM GN_DIVIP M WHERE M.COD_PAIS = U.COD_PAIS AND M.COD_DPTO = U.COD_DPTO
     AND M.COD_MPIO = U.COD_MPIO) AS NOM_MPIO,
  (SELECT MIN(N.NOM_NIVE) FROM GN_NIVEL N WHERE N.COD_EMPR = U.COD_EMPR AND N.COD_ARBO = U.COD_ARBO
     AND N.IDE_ARBO = U.IDE_ARBO AND N.COD_NIVE = U.COD_NIV1 AND N.NUM_NIVE = 1) AS NOM_SUCU,
  (SELECT MIN(C.NOM_NIVE) FROM GN_ANIVE B, GN_NIVEL C WHERE B.COD_EMPR = C.COD_EMPR
     AND B.COD_ARBO = C.COD_ARBO AND B.IDE_ARBO = C.IDE_ARBO AND B.NUM_NIVE = C.NUM_NIVE
     AND B.COD_NIVE = C.COD_NIVE AND B.IDE_NIVE = C.IDE_NIVE AND B.COD_EMPR = U.COD_EMPR
     AND B.RMT_ANIV = U.RMT_NIVE) AS NOM_DEPE
FROM SO_UBIFI U WHERE U.COD_EMPR = 1 ORDER BY U.RMT_UBIF)";

/// The least a Qt table of text rows needs: the rows and their count.
class RowsModel : public QAbstractTableModel {
public:
    RowsModel(QList<QStringList> rows, int columns) : FRows(std::move(rows)), FColumns(columns) {}
    int rowCount(const QModelIndex&) const override { return int(FRows.size()); }
    int columnCount(const QModelIndex&) const override { return FColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        return role == Qt::DisplayRole ? QVariant(FRows[index.row()][index.column()]) : QVariant();
    }

private:
    QList<QStringList> FRows;
    int FColumns;
};

double Best(int runs, const std::function<double()>& run) {
    double best = run();
    for (int i = 1; i < runs; ++i)
        best = std::min(best, run());
    return best;
}

struct Site {
    QTemporaryDir Dir;
    QString File = Dir.filePath(QStringLiteral("site.db"));
    std::shared_ptr<AppServerCore> Server;
    TTestUIDriver Driver;
    TComponent Owner;
    SDCOMConnection* Reader = nullptr;

    Site() {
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

double StartToGrid(Site& site, int& rows) {
    QElapsedTimer timer;
    timer.start();
    Form form(site);
    rows = form.Locations()->RecordCount();
    form.PaintGrid();
    return double(timer.nsecsElapsed()) / 1e9;
}

double BareGrid(Site& site, int& rows) {
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(site.File.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, kNamesSql, -1, &s, nullptr);
    const int columns = sqlite3_column_count(s);
    QList<QStringList> values;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)));
        values << row;
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    RowsModel model(std::move(values), columns);
    QTableView view;
    view.resize(1100, 720);
    view.setModel(&model);
    view.grab();
    rows = model.rowCount({});
    return double(timer.nsecsElapsed()) / 1e9;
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

    int formRows = 0, bareRows = 0;
    const double start = Best(2, [&] { return StartToGrid(site, formRows); });
    const double bare = Best(2, [&] { return BareGrid(site, bareRows); });
    std::printf("start to grid: form %.0f ms (%d rows), bare grid %.0f ms (%d rows)\n", start * 1e3, formRows,
                bare * 1e3, bareRows);
    RatioReporter::Print("start-to-grid", start / bare, "3");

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
        cds.SetCommandText(QString::fromLatin1(kNamesSql));
        cds.Open();
        joinLength = Walk(&cds, kJoinFields);
        return double(t.nsecsElapsed()) / 1e9;
    });
    std::printf("walk: form %.0f ms over %d locations (%lld characters of names, %lld server requests), "
                "join %.0f ms (%lld characters)\n",
                walk * 1e3, locations->RecordCount(), formLength, walkRequests, join * 1e3, joinLength);
    RatioReporter::Print("walk-locations", walk / join, "3");
    return 0;
}
