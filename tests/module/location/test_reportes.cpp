// The location reports on a copy of the demo database, through a real in-process server:
// the test plays the location form (connection, general-purpose and company datasets, program
// panel), prepares each report and reads its PDF back.

#include "appserver/EmbeddedServer.h"
#include "module/data/DataTestFixture.h"
#include "module/data/PostgresDemo.h"
#include "module/host/Gn_globa.h"
#include "module/location/DPelmar.h"
#include "module/location/DPelmarReportes.h"
#include "platform/db/TBlobField.h"
#include "platform/db/TParam.h"
#include "platform/report/TfrxDBDataset.h"
#include "platform/report/TfrxExpression.h"
#include "platform/report/TfrxPDFExport.h"
#include "platform/report/TfrxPageRenderer.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/TPanel.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

namespace {

using data_test::DataTest;

// Runs the pdftotext tool and returns what it prints. The "-" argument sends the text to standard
// output, and -layout keeps texts that share a printed line side by side, which the row patterns
// below depend on. The tool ends each page with a form feed, so callers split the result on '\f'
// to get one string per page.
QString PdfText(const QString& file) {
    QProcess p;
    p.start(QStandardPaths::findExecutable("pdftotext"), {"-layout", file, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Stands in for the location form. FForma carries the connection, datasets and panel under the
// names the data module is given to work with, and dtm is the module attached to it. The tests
// position QryPelmar, prepare a report of dtm and compare its text with rows read over another
// connection.
class ReportesUbicacionTest : public DataTest {
protected:
    // The order matters: the form's components are named and opened first, then the user and
    // company globals are set, and the data module is created and attached last. The closing
    // assertion shows that the module takes CdsGnEmpre from the form, so that dataset has to exist
    // before ConectarForma.
    void SetUp() override {
        DataTest::SetUp();
        FForma = std::make_unique<TComponent>();
        FForma->SetName(QStringLiteral("FrmPelmar"));
        SDCOMConnection* conexion = Connect();
        FForma->InsertComponent(conexion);
        conexion->SetName(QStringLiteral("DCOMCnction"));
        auto* temporal = new SClientDataSet(FForma.get());
        temporal->SetName(QStringLiteral("CdsTemporal"));
        temporal->SetRemoteServer(conexion);
        temporal->SetProviderName(QStringLiteral("DtsPTemporal"));
        empresas = new SClientDataSet(FForma.get());
        empresas->SetName(QStringLiteral("CdsGnEmpre"));
        empresas->SetRemoteServer(conexion);
        empresas->SetProviderName(QStringLiteral("DtsPTemporal"));
        // Company 1 is also the Application tag and the P_COD_EMPR parameter below. The three have
        // to agree, or the headings and the rows would belong to different companies.
        empresas->SetCommandText(
            QStringLiteral("SELECT COD_EMPR, NOM_EMPR, NIT_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1"));
        empresas->Open();
        auto* panel = new TPanel(FForma.get());
        panel->SetName(QStringLiteral("pnlPrograma"));
        panel->SetCaption(QStringLiteral("ZPelmar"));

        // Both globals outlive the test, so their values are kept here before being overwritten
        // and TearDown puts them back.
        FUsuario = gStUsuario;
        FEmpresa = Application->Tag();
        gStUsuario = QStringLiteral("ADMIN");
        Application->SetTag(1);
        dtm = std::make_unique<TDtmPelmar>();
        dtm->ConectarForma(FForma.get());
        dtm->AfterConstruction();
        dtm->QryEmpresa->Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(1);
        dtm->QryEmpresa->Open();

        // The data module's company report dataset follows the form's CdsGnEmpre.
        ASSERT_EQ(dtm->frxDBDtsEmpresa->DataSet(), empresas);
    }
    // Undoes SetUp in reverse. The data module goes first because its company report dataset
    // points at a dataset that the form owns; the base fixture is torn down last.
    void TearDown() override {
        dtm.reset();
        FForma.reset();
        gStUsuario = FUsuario;
        Application->SetTag(FEmpresa);
        DataTest::TearDown();
    }

    // Opens the locations of company 1 in the given order, which is the order the reports print
    // them in. The text is appended as it stands, so it has to be a valid ORDER BY list. The
    // statement doesn't filter closed locations, yet the tests expect them to be left out until
    // SetMostrarCerradas(true).
    void AbrirUbicaciones(const QString& orden) {
        dtm->QryPelmar->SetCommandText(QStringLiteral("select * from so_ubifi where cod_empr = 1 order by ") +
                                       orden);
        dtm->QryPelmar->Open();
    }

    /// Prepares the report with the data module's variables and reads its PDF back.
    QString Pdf(TfrxReport& report) {
        // The handler stays on the report after this method returns and captures this, so the
        // report must not be prepared again once the fixture is gone. The same data module method
        // answers for whichever report is passed in.
        report.OnGetValue = [this](const QString& name, QVariant& value) {
            dtm->frxRepSecciGetValue(name, value);
        };
        // An EXPECT, because the ASSERT macros return without a value and can't be used in a
        // method that returns a QString.
        EXPECT_TRUE(report.PrepareReport());
        TfrxPDFExport pdf;
        // The file is named after the report, so a test can find it again in dir: frxRepNormal
        // gives frxRepNormal.pdf, which the logo check opens.
        pdf.SetFileName(dir.filePath(report.Name() + ".pdf"));
        report.Export(pdf);
        // The first page is also kept as a picture in the build's screens folder, where a person
        // can look at it. No assertion depends on it. mkpath also succeeds when the folder is
        // already there.
        const QString screens = QString::fromLocal8Bit(qgetenv("TESMAR_BINARY_DIR")) + "/screens";
        QDir().mkpath(screens);
        TfrxPageRenderer::RenderToImage(report.PreparedPages().Page(0))
            .save(screens + "/" + report.Name() + ".png");
        return PdfText(pdf.FileName());
    }

    /// The first row of `sql` as a second client reads it now.
    QVariantList LeidoFila(const QString& sql) {
        // The reading connection is made on first use and kept for later calls. It is separate
        // from the form's, so the row comes from the database and not from what the datasets under
        // test hold.
        if (!FLector) FLector = Connect();
        SClientDataSet cds;
        cds.SetRemoteServer(FLector);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        // A query without rows leaves the list empty, so callers check its size before indexing
        // it.
        QVariantList row;
        if (!cds.IsEmpty())
            for (TField* f : cds.Fields())
                row << f->Value();
        return row;
    }
    // QList::value gives an invalid QVariant when there is no row, and toInt turns that into 0.
    QVariant Leido(const QString& sql) { return LeidoFila(sql).value(0); }

    /// How many pictures the PDF holds.
    static int PdfImages(const QString& file) {
        QProcess p;
        p.start(QStandardPaths::findExecutable("pdfimages"), {"-list", file});
        p.waitForFinished(60000);
        // pdfimages -list prints two heading lines and then one line per picture, so 5 lines that
        // aren't empty mean 3 pictures.
        return int(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size()) - 2;
    }

    // Declared before dtm so that, members being destroyed in reverse order, the data module would
    // go before the form even without the resets in TearDown.
    std::unique_ptr<TComponent> FForma;
    std::unique_ptr<TDtmPelmar> dtm;
    SDCOMConnection* FLector = nullptr;
    // Owned by FForma, so the pointer is no longer valid once TearDown has reset the form.
    SClientDataSet* empresas = nullptr;
    QTemporaryDir dir;

private:
    QString FUsuario;
    int FEmpresa = 0;
};

} // namespace

// Builds a pattern for texts printed one after another with any run of white space between them,
// whatever column widths pdftotext chose. Each text is escaped, so "(", "." or "%" count as plain
// characters and a blank inside a text must match as one blank. \s also matches line ends, so a
// match may cross lines unless the caller tests line by line.
QRegularExpression Fila(const QStringList& textos) {
    QStringList partes;
    for (const QString& t : textos)
        partes << QRegularExpression::escape(t);
    return QRegularExpression(partes.join(QStringLiteral("\\s+")));
}

// Expected texts come from two places: the first record of QryPelmar supplies the headings of page
// one, and a separate query supplies one employee row. Counting a heading that is printed once per
// location then shows that none is missing or repeated.
TEST_F(ReportesUbicacionTest, ReporteNormalListsEachLocationWithItsNamesAndEmployees) {
    AbrirUbicaciones("rmt_ubif");
    // COALESCE makes a null state count as active, so only locations marked 'N' are left out.
    const int ubicaciones = Leido("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1 AND COALESCE(IND_ACTI, 'S') <> 'N'").toInt();
    // Takes an employee of the lowest-numbered location that has one. The inner join to BI_EMPLE
    // guarantees that the row comes with its names.
    const QVariantList empleado =
        LeidoFila("SELECT E.COD_EMPL, B.NOM_EMPL, B.APE_EMPL, E.NRO_CONT FROM SO_UBIEM E, BI_EMPLE B "
                  "WHERE E.COD_EMPR = 1 AND B.COD_EMPR = E.COD_EMPR AND B.COD_EMPL = E.COD_EMPL ORDER BY "
                  "E.RMT_UBIF LIMIT 1");
    ASSERT_EQ(empleado.size(), 4);
    // The locations are ordered by number, so the first record is the one that page one has to
    // show.
    dtm->QryPelmar->First();
    const QString dependencia = dtm->QryPelmar->FieldByName("DtfDependencia")->AsString();
    const QString pais = dtm->QryPelmar->FieldByName("DtfNomPais")->AsString();
    const QString centro = dtm->QryPelmar->FieldByName("DtfNomCcost")->AsString();
    const QString direccion = dtm->QryPelmar->FieldByName("DIR_UBIC")->AsString().trimmed();
    ASSERT_FALSE(dependencia.isEmpty());

    TfrxReport& normal = *dtm->frxRepNormal;
    const TfrxReportPage* page = normal.Pages().value(0);
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->PaperWidth(), 260);
    EXPECT_DOUBLE_EQ(page->PaperHeight(), 279.4);
    EXPECT_DOUBLE_EQ(page->LeftMargin(), 10);
    // In the report engine a variable name that starts with a blank marks a category, hence the
    // blank in " Globales".
    EXPECT_EQ(normal.Variables().Categories(), QStringList{" Globales"});
    const QString text = Pdf(normal);
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    const int n = normal.PreparedPages().Count();
    // Fatal, because the loop below indexes pages up to n. The form feed after the last page
    // leaves an empty part, which SkipEmptyParts drops.
    ASSERT_EQ(pages.size(), n);
    EXPECT_TRUE(normal.PreparedPages().Texts(0).contains("Reporte de Ubicación  Física"));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains("SALUD OCUPACIONAL - REPORTES"));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página: %1").arg(i + 1)));
        EXPECT_TRUE(pages[i].contains("Fecha: " + DateToStr(Date())));
        EXPECT_TRUE(pages[i].contains("Hora: "));
        EXPECT_TRUE(pages[i].contains("NIT: 890903407"));
        EXPECT_TRUE(pages[i].contains("Tesmar: ZPelmar"));
        EXPECT_TRUE(pages[i].contains("Usuario: ADMIN"));
        EXPECT_TRUE(pages[i].contains(Fila({"Tesmar by Corvel", "Norvale"})));
    }
    // Each location prints this label and the column titles once, whether or not it has employees,
    // so both counts equal the number of active locations.
    EXPECT_EQ(text.count("Centro Costos:"), ubicaciones);
    EXPECT_EQ(text.count(Fila({"Identificación", "Nombres", "Apellidos", "Contrato"})), ubicaciones);
    EXPECT_TRUE(pages[0].contains(Fila({"País:", pais})));
    EXPECT_TRUE(pages[0].contains(Fila({"Dirección:", direccion})));
    EXPECT_TRUE(pages[0].contains(Fila({"Dependencia:", dependencia})));
    EXPECT_TRUE(pages[0].contains(Fila({"Centro Costos:", centro})));
    // The employee's number goes through frxValueToText, the report engine's own formatting, so
    // both sides write it the same way. The other values are trimmed because Fila would otherwise
    // require their padding too.
    EXPECT_TRUE(text.contains(Fila({frxValueToText(empleado[0]), empleado[1].toString().trimmed(),
                                    empleado[2].toString().trimmed(), empleado[3].toString().trimmed()})));
    // The company logo from BMP_REPO is on every page.
    EXPECT_EQ(PdfImages(dir.filePath("frxRepNormal.pdf")), n);
}

// Works out the branch, dependency and location totals from the database first, then looks for
// them in the group footers and the closing line of the printed text.
TEST_F(ReportesUbicacionTest, ReporteSecciGroupsByBranchAndDependencyAndCountsTheirEmployees) {
    // The form orders the locations by branch and dependency before printing.
    AbrirUbicaciones("cod_niv1, rmt_nive");
    const int ubicaciones = Leido("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1 AND COALESCE(IND_ACTI, 'S') <> 'N'").toInt();
    const int sucursales = Leido("SELECT COUNT(DISTINCT COD_NIV1) FROM SO_UBIFI WHERE COD_EMPR = 1 AND COALESCE(IND_ACTI, 'S') <> 'N'").toInt();
    // Counts distinct pairs, since a dependency forms a group inside its branch: dependency 7
    // under branches 1 and 2 makes two groups.
    const int dependencias =
        Leido("SELECT COUNT(*) FROM (SELECT DISTINCT COD_NIV1, RMT_NIVE FROM SO_UBIFI WHERE COD_EMPR = 1"
              " AND COALESCE(IND_ACTI, 'S') <> 'N') D")
            .toInt();
    // With a single branch the grouping by branch would not be put to the test.
    ASSERT_GT(sucursales, 1);
    // The employees of each branch, counted by the database.
    QList<QPair<QString, int>> porSucursal;
    // Adds an entry each time the branch name differs from the last one, which works because the
    // rows are sorted by branch: A, A, B gives two entries. If a branch came back later in the
    // order it would be added twice, and the size check after the loop would fail.
    for (dtm->QryPelmar->First(); !dtm->QryPelmar->Eof(); dtm->QryPelmar->Next()) {
        const QString sucursal = dtm->QryPelmar->FieldByName("DtfSucursal")->AsString();
        if (porSucursal.isEmpty() || porSucursal.last().first != sucursal)
            porSucursal.append(
                {sucursal, Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM E, SO_UBIFI U "
                                                "WHERE U.COD_EMPR = 1 AND U.COD_NIV1 = %1 AND "
                                                "E.COD_EMPR = U.COD_EMPR AND E.RMT_UBIF = U.RMT_UBIF")
                                     .arg(dtm->QryPelmar->FieldByName("COD_NIV1")->AsInteger()))
                               .toInt()});
    }
    ASSERT_EQ(porSucursal.size(), sucursales);
    // The contract is joined in as well, because the job comes from the contract and not from the
    // employee's own row.
    const QVariantList empleado = LeidoFila(
        "SELECT E.COD_EMPL, B.NOM_EMPL, B.APE_EMPL, C.COD_CARG, G.NOM_CARG, E.EXT_EMPL "
        "FROM SO_UBIEM E, BI_EMPLE B, NM_CONTR C, BI_CARGO G WHERE E.COD_EMPR = 1 AND B.COD_EMPR = 1 "
        "AND B.COD_EMPL = E.COD_EMPL AND C.COD_EMPR = 1 AND C.COD_EMPL = E.COD_EMPL AND C.NRO_CONT = "
        "E.NRO_CONT "
        "AND G.COD_EMPR = 1 AND G.COD_CARG = C.COD_CARG ORDER BY E.COD_EMPL LIMIT 1");

    dtm->QryPelmar->First();
    // Code and name are printed as a single text, so they are joined here with one blank and
    // matched with exactly one.
    const QString zona = dtm->QryPelmar->FieldByName("COD_ZONA")->AsString().trimmed() + " " +
                         dtm->QryPelmar->FieldByName("DtfNombZona")->AsString().trimmed();
    const QString extension = dtm->QryPelmar->FieldByName("EXT_CORP")->AsString().trimmed();
    ASSERT_FALSE(extension.isEmpty());

    TfrxReport& secci = *dtm->frxRepSecci;
    EXPECT_DOUBLE_EQ(secci.Pages().value(0)->PaperWidth(), 220);
    const QString text = Pdf(secci);
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    const int n = secci.PreparedPages().Count();
    ASSERT_EQ(pages.size(), n);
    EXPECT_GT(n, 1);
    const QString empresa = empresas->FieldByName("NOM_EMPR")->AsString().trimmed();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains(empresa));
        EXPECT_TRUE(pages[i].contains("Nit: 890903407"));
        EXPECT_TRUE(pages[i].contains("Salud Ocupacional - Ubicación Laboral"));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página: %1").arg(i + 1)));
        EXPECT_TRUE(pages[i].contains(Fila({"Tesmar By Corvel", "Norvale"})));
        // A page that goes on inside a dependency repeats it with its column titles.
        if (i > 0 && i + 1 < n) {
            // Applies to the pages between the first and the last: with n = 4, pages 2 and 3.
            EXPECT_TRUE(
                pages[i].contains(Fila({"Identificación", "Nombres", "Apellidos", "Cargo", "Teléfono"})));
        }
    }
    for (const auto& [sucursal, total] : porSucursal)
        EXPECT_TRUE(text.contains(Fila({"Nro. Empleados " + sucursal, QString::number(total)})))
            << sucursal.toStdString();
    // One footer closes each dependency and another each branch, so 5 dependencies in 2 branches
    // make 7 of these lines.
    EXPECT_EQ(text.count("Nro. Empleados "), dependencias + sucursales);
    EXPECT_TRUE(pages.last().contains(Fila({"Nro. Registros:", QString::number(ubicaciones)})));
    ASSERT_EQ(empleado.size(), 6);
    // The job's code and name form one text, so the six values read from the database become five
    // columns.
    EXPECT_TRUE(text.contains(
        Fila({frxValueToText(empleado[0]), empleado[1].toString().trimmed(), empleado[2].toString().trimmed(),
              empleado[3].toString().trimmed() + " " + empleado[4].toString().trimmed(),
              empleado[5].toString().trimmed()})));
    EXPECT_TRUE(pages[0].contains(Fila({"Zona", zona})));
    EXPECT_TRUE(pages[0].contains(Fila({"Ext. Corp.", extension})));
}

// Walks the locations as a user would and notes the employees shown for each, then compares that
// list with the texts of the prepared pages. It also checks that the report leaves the cursor and
// the master-detail link as it found them.
TEST_F(ReportesUbicacionTest, EveryLocationPrintsTheEmployeesTheFormShowsForItFromOneReadingOfThem) {
    AbrirUbicaciones("rmt_ubif");
    SClientDataSet* ubicaciones = dtm->QryPelmar;
    SClientDataSet* empleados = dtm->QrySoUbiem;
    // The rows of the employee columns, each location's after its column titles, as the form's
    // employee grid shows them when the user stands on the location.
    const QString titulos = QStringLiteral("Identificación|Nombres|Apellidos|Contrato");
    // Has the same shape as the printed list built further down: a title line for each location,
    // even one without employees, then a line per employee with its four values joined by '|'.
    QStringList esperado;
    int conEmpleados = 0;
    // Nothing reopens the employees here: moving the location is what changes the rows of
    // empleados.
    for (ubicaciones->First(); !ubicaciones->Eof(); ubicaciones->Next()) {
        esperado << titulos;
        conEmpleados += empleados->IsEmpty() ? 0 : 1;
        for (empleados->First(); !empleados->Eof(); empleados->Next()) {
            QStringList fila;
            for (const char* campo : {"COD_EMPL", "DtfNomEmpl", "DtfApeEmpl", "NRO_CONT"})
                fila << frxValueToText(empleados->FieldByName(campo)->AsVariant());
            esperado << fila.join('|');
        }
    }
    ASSERT_GT(conEmpleados, 2);
    ubicaciones->First();
    // Stands on the third location, so a report that left the cursor at the start would be
    // noticed. The check above guarantees at least three records.
    ubicaciones->MoveBy(2);
    const int actual = ubicaciones->FieldByName("RMT_UBIF")->AsInteger();
    const int suyos = empleados->RecordCount();

    // Requests() is a running count, so the difference is what preparing the report costs. Pdf
    // isn't used here because the rows are read from the prepared objects and not from a file.
    const qint64 antes = Requests();
    TfrxReport& normal = *dtm->frxRepNormal;
    normal.OnGetValue = [this](const QString& name, QVariant& value) { dtm->frxRepSecciGetValue(name, value); };
    ASSERT_TRUE(normal.PrepareReport());
    // The employees of every location and their names are read once, not once per location.
    EXPECT_LE(Requests() - antes, 6);

    // The rows of four texts side by side are the column titles and the employees.
    QStringList impreso;
    for (const TfrxPreparedPage& pagina : normal.PreparedPages().Pages()) {
        // Groups the texts of a page by their top edge. QMap keeps its keys sorted, so the lines
        // come out from top to bottom, and the texts of a line keep the order of the page's
        // objects.
        QMap<double, QStringList> filas;
        for (const TfrxPreparedObject& o : pagina.Objects)
            if (o.Kind == TfrxPreparedObject::pkText) filas[o.Rect.top()] << o.Text;
        for (const QStringList& fila : filas)
            if (fila.size() == 4) impreso << fila.join('|');
    }
    EXPECT_EQ(impreso, esperado);

    // The user is where the report found them, with that location's employees.
    EXPECT_EQ(ubicaciones->FieldByName("RMT_UBIF")->AsInteger(), actual);
    EXPECT_EQ(empleados->RecordCount(), suyos);
    for (empleados->First(); !empleados->Eof(); empleados->Next())
        EXPECT_EQ(empleados->FieldByName("RMT_UBIF")->AsInteger(), actual);
    // Moving once more shows that the employees still follow the location after the report, and
    // not just that the old rows were put back.
    ubicaciones->Last();
    const int ultima = ubicaciones->FieldByName("RMT_UBIF")->AsInteger();
    EXPECT_EQ(empleados->RecordCount(),
              Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(ultima))
                  .toInt())
        << "the employees no longer follow the location";
    for (empleados->First(); !empleados->Eof(); empleados->Next())
        EXPECT_EQ(empleados->FieldByName("RMT_UBIF")->AsInteger(), ultima);
}

namespace {

// Gives the report fixture a parameter. The instantiation below passes testing::Bool(), so each
// TEST_P of this class runs twice, with EngineName supplying the name of each run.
class OcupacionEnMotores : public data_test::OnBothEngines<ReportesUbicacionTest> {};

} // namespace

INSTANTIATE_TEST_SUITE_P(Motores, OcupacionEnMotores, ::testing::Bool(), data_test::EngineName);

// Builds one pattern per location from figures counted by the database, in the order of QryPelmar,
// and adds up the totals on the way. The printed lines then have to match those patterns in the
// same order.
TEST_P(OcupacionEnMotores, OccupancyReportSetsEachLocationsHeadcountAgainstItsCapacity) {
    AbrirUbicaciones("rmt_ubif");
    // Closed locations listed too, as the form's check box shows them.
    dtm->SetMostrarCerradas(true);
    // Each location's capacity, state and headcount, as the database counts them.
    struct TEsperada {
        // Null when the location has no capacity recorded; its row then has neither a capacity nor
        // a percentage.
        QVariant Capacidad;
        bool Cerrada = false;
        QVariant Cierre;
        int Empleados = 0;
    };
    // Keyed by RMT_UBIF, so the database's rows can be looked up in whatever order the master
    // lists the locations.
    QMap<int, TEsperada> esperadas;
    {
        SClientDataSet cds;
        cds.SetRemoteServer(Connect());
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        // The headcount is a subquery and not a join, so a location without employees stays in the
        // result with 0.
        cds.SetCommandText(QStringLiteral(
            "SELECT U.RMT_UBIF, U.CAP_MAXI, U.IND_ACTI, U.FEC_CIER, (SELECT COUNT(*) FROM SO_UBIEM E "
            "WHERE E.COD_EMPR = U.COD_EMPR AND E.RMT_UBIF = U.RMT_UBIF) FROM SO_UBIFI U WHERE U.COD_EMPR = "
            "1"));
        cds.Open();
        for (; !cds.Eof(); cds.Next())
            esperadas.insert(cds.Fields()[0]->AsInteger(),
                             {cds.Fields()[1]->Value(), cds.Fields()[2]->AsString().trimmed() == "N",
                              cds.Fields()[3]->Value(), cds.Fields()[4]->AsInteger()});
    }
    ASSERT_EQ(esperadas.size(), dtm->QryPelmar->RecordCount());

    // The lines the report should print, one per location in the master's order, and the totals.
    QStringList lineas;
    // The headcounts of closed locations are added up apart, and the capacity total takes in
    // active locations only, as the two closing lines of the report do.
    int sinCapacidad = 0, sobrecupo = 0, cerradas = 0, activas = 0, capacidad = 0, empleados = 0,
        empleadosCerradas = 0;
    for (dtm->QryPelmar->First(); !dtm->QryPelmar->Eof(); dtm->QryPelmar->Next()) {
        const int numero = dtm->QryPelmar->FieldByName("RMT_UBIF")->AsInteger();
        const TEsperada e = esperadas.value(numero);
        // The texts follow the columns from left to right, because the pattern made from them
        // depends on the order.
        QStringList fila{QString::number(numero),
                         dtm->QryPelmar->FieldByName("DtfDependencia")->AsString().trimmed(),
                         dtm->QryPelmar->FieldByName("DtfSucursal")->AsString().trimmed(),
                         dtm->QryPelmar->FieldByName("COD_ZONA")->AsString().trimmed() + " " +
                             dtm->QryPelmar->FieldByName("DtfNombZona")->AsString().trimmed()};
        // Without a capacity nothing stands in for it, so the pattern goes straight from the zone
        // to the headcount.
        if (!e.Capacidad.isNull()) fila << QString::number(e.Capacidad.toInt());
        fila << QString::number(e.Empleados);
        if (e.Cerrada) {
            ++cerradas;
            empleadosCerradas += e.Empleados;
            fila << "Cerrada el " + DateToStr(e.Cierre.toDate());
        } else {
            ++activas;
            empleados += e.Empleados;
            if (e.Capacidad.isNull()) {
                ++sinCapacidad;
            } else {
                // With 7 employees for a capacity of 6 the row ends in "116,7 %" and "Sobrecupo:
                // 1". At exactly 6 it ends in "100,0 %" and has no remark, since the comparison is
                // strict.
                const int cap = e.Capacidad.toInt();
                capacidad += cap;
                // One decimal, rounded, with the decimal comma.
                fila << QString::number(e.Empleados * 100.0 / cap, 'f', 1).replace('.', ',') + " %";
                if (e.Empleados > cap) {
                    ++sobrecupo;
                    fila << QStringLiteral("Sobrecupo: %1").arg(e.Empleados - cap);
                }
            }
        }
        // An empty text would leave two \s+ side by side or one at the end of the pattern,
        // requiring blanks that the printed line may not have.
        fila.removeAll(QString());
        lineas << Fila(fila).pattern();
    }
    // The demo holds each kind of location.
    ASSERT_GT(sinCapacidad, 0);
    ASSERT_GT(sobrecupo, 0);
    ASSERT_GT(cerradas, 0);
    ASSERT_GT(capacidad, 0);

    // This first preparation is measured by itself; Pdf prepares the report again before exporting
    // it.
    const qint64 antes = Requests();
    ASSERT_TRUE(dtm->frxRepOcupa->PrepareReport());
    // The headcounts come from one grouped query, not one per location.
    EXPECT_LE(Requests() - antes, 1);
    const QString text = Pdf(*dtm->frxRepOcupa);
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    const int n = dtm->frxRepOcupa->PreparedPages().Count();
    ASSERT_EQ(pages.size(), n);
    const QString empresa = empresas->FieldByName("NOM_EMPR")->AsString().trimmed();
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_TRUE(pages[i].contains(empresa));
        EXPECT_TRUE(pages[i].contains("Nit: 890903407"));
        EXPECT_TRUE(pages[i].contains("Salud Ocupacional - Ocupación por Ubicación"));
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página: %1").arg(i + 1)));
        EXPECT_TRUE(pages[i].contains("Fecha: " + DateToStr(Date())));
        EXPECT_TRUE(pages[i].contains(Fila({"Nro.", "Ubicación", "Seccional", "Zona", "Capacidad",
                                            "Empleados", "% Ocupación", "Observación"})));
        EXPECT_TRUE(pages[i].contains(Fila({"Tesmar By Corvel", "Norvale"})));
    }
    // Every location on a line of its own, with its figures, in the master's order.
    const QStringList impresas = text.split('\n');
    // Each search starts after the line matched last, so a match at index 12 makes the next one
    // start at 13. This enforces the order and stops two equal rows from sharing one printed line.
    int desde = 0;
    for (const QString& linea : lineas) {
        // Anchored at both ends, so a line with an extra figure or remark doesn't pass for the
        // expected one.
        const QRegularExpression patron(QStringLiteral("^\\s*") + linea + QStringLiteral("\\s*$"));
        const auto it = std::find_if(impresas.begin() + desde, impresas.end(),
                                     [&](const QString& l) { return patron.match(l).hasMatch(); });
        // Fatal, because the next starting point is worked out from this iterator.
        ASSERT_NE(it, impresas.end()) << linea.toStdString() << "\n" << text.toStdString();
        desde = int(it - impresas.begin()) + 1;
    }
    EXPECT_TRUE(pages.last().contains(Fila({"Ubicaciones activas:", QString::number(activas),
                                            QString::number(capacidad), QString::number(empleados)})))
        << pages.last().toStdString();
    // Closed locations show their number and their employees, with no capacity between the two.
    EXPECT_TRUE(pages.last().contains(
        Fila({"Ubicaciones cerradas:", QString::number(cerradas), QString::number(empleadosCerradas)})));
    // Counts active and closed locations together.
    EXPECT_TRUE(pages.last().contains(Fila({"Nro. Registros:", QString::number(esperadas.size())})));
    // The report's rows are dropped once it is prepared.
    EXPECT_FALSE(dtm->CdsOcupacion->Active());
}
