// The location form over the demo database, logged in as ADMIN through a real in-process server;
// every dialog is answered by the test driver.

#include "FrmPelmarFixture.h"

#include "platform/ui/LayoutLook.h"
#include "platform/ui/TGridPanel.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QAbstractButton>
#include <QAction>

namespace {

using namespace location_test;

// Checks the wiring of the freshly opened form: its datasets, the globals it sets, the grid's
// columns and the edits bound to the current record. It ends with a picture of the form.
TEST_F(FrmPelmarTest, StartsForAdminOnCompanyOneWithItsLocationsGridAndFormView) {
    ASSERT_TRUE(FForm);
    EXPECT_EQ(FForm->Caption(),
              QStringLiteral("GESTION Y ADMON. DE REC. HUMANOS - Salud Ocupacional - Ubicación Física"));
    EXPECT_EQ(FForm->dtsFrm->DataSet(), DtmPelmar->QryPelmar);
    EXPECT_EQ(FForm->MasterDataSet(), DtmPelmar->QryPelmar);
    EXPECT_EQ(gStPrograma, QStringLiteral("ZPelmar"));
    EXPECT_EQ(Application->Tag(), 1);

    SClientDataSet* qry = Ubicaciones();
    ASSERT_TRUE(qry->Active());
    // A null state counts as active here, so the grid is expected to leave out only the locations
    // marked 'N'.
    const int enBase =
        Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1 AND COALESCE(IND_ACTI, 'S') <> 'N'")).value(0).toInt();
    ASSERT_GT(enBase, 0);
    EXPECT_EQ(qry->RecordCount(), enBase);
    for (qry->First(); !qry->Eof(); qry->Next())
        ASSERT_EQ(qry->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger(), 1);

    QStringList columnas;
    for (int i = 0; i < FForm->DBGFrm->Columns()->Count(); ++i)
        columnas << FForm->DBGFrm->Columns()->Items(i)->FieldName();
    // Compares the whole list, so a column that is added, dropped or moved fails the test.
    EXPECT_EQ(columnas, QStringList({"RMT_UBIF", "COD_NIV1", "DtfSucursal", "RMT_NIVE", "DtfDependencia",
                                     "DtfEmpleados", "CAP_MAXI", "COD_CCOS", "DtfNomCcost", "COD_PAIS",
                                     "DtfNomPais", "COD_DPTO", "DtfNomDpto", "COD_MPIO", "DtfNomMpio", "DIR_UBIC",
                                     "TEL_UBIC", "EMA_UBIC", "IND_ACTI", "FEC_CIER"}));
    // Every column found its field: the grid shows names, not blanks.
    for (int i = 0; i < FForm->DBGFrm->Columns()->Count(); ++i)
        EXPECT_NE(FForm->DBGFrm->Columns()->Items(i)->Field(), nullptr) << i;
    // The loop above left the dataset past its last record. The edits show the current record, so
    // it has to stand on a real one before they are compared.
    qry->First();
    EXPECT_EQ(FForm->DBEdtCodCcos->Text(), qry->FieldByName(QStringLiteral("COD_CCOS"))->AsString());
    EXPECT_EQ(FForm->DBEdtDirUbic->Text(), qry->FieldByName(QStringLiteral("DIR_UBIC"))->AsString());

    QWidget* w = FForm->Widget();
    // Sets a fixed size and lets the pending layout events run before the picture is taken.
    w->resize(900, 640);
    FForm->ScBFrm->SetVisible(true);
    QApplication::processEvents();
    const QString file = ScreensDir() + QStringLiteral("/location_form.png");
    ASSERT_TRUE(w->grab().toImage().save(file));
    // Loading the file again shows that a readable image of the full size was written, not merely
    // that save reported success.
    QImage back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.size(), w->size());
}

// In a window narrower than the button row and the logo, the logo steps aside: every button
// stays in sight (as embedded in the menu on a 1024-pixel screen), and the logo is never cut.
TEST_F(FrmPelmarTest, InANarrowWindowEveryButtonStaysInSightAndTheLogoGivesWay) {
    // qobject_cast gives null both when the panel is missing and when it isn't a window control,
    // and the assertion covers both.
    auto* botones = qobject_cast<TWinControl*>(FForm->FindComponent(QStringLiteral("PnlBotones")));
    ASSERT_NE(botones, nullptr);
    QWidget* w = FForm->Widget();
    // Goes from a wide window to narrower ones, so the same form has to adapt each time without
    // being rebuilt.
    for (const int width : {1400, 760, 660}) {
        SCOPED_TRACE(width);
        w->resize(width, 600);
        QApplication::processEvents();
        // The right edge of the export button, measured inside the button panel.
        const int right = FForm->spAccessExport->Left() + FForm->spAccessExport->Width();
        EXPECT_LE(right, botones->ClientWidth());
        // Adds the left edges of both enclosing panels to bring the button's edge to the logo's
        // coordinates: with panels at 0 and 4 and an edge of 600, the logo may not start before
        // 604.
        EXPECT_LE(FForm->PnlMenu->Left() + botones->Left() + right, FForm->PnlTesmar->Left());
        EXPECT_LE(FForm->PnlMenu->Left() + FForm->PnlMenu->Width(), FForm->PnlTesmar->Left());
        // The logo is either whole or gone; a width in between would mean a cut picture.
        EXPECT_TRUE(FForm->PnlTesmar->Width() == 185 || FForm->PnlTesmar->Width() == 0);
    }
    // Widening the window again shows that hiding the logo can be undone.
    w->resize(1400, 600);
    QApplication::processEvents();
    EXPECT_EQ(FForm->PnlTesmar->Width(), 185);
}

// Inserts and posts through the navigator's buttons, as a user would, and then reads the row back
// from the database instead of trusting the dataset.
TEST_F(FrmPelmarTest, LocationInsertedThroughTheFormReachesTheDatabase) {
    SClientDataSet* qry = Ubicaciones();
    // Read before the insert, because the new location is expected to take the next number: a
    // highest number of 40 gives 41.
    const int mayor =
        Leido(QStringLiteral("SELECT MAX(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1")).value(0).toInt();
    FForm->ZNvgdrFrm->BtnClick(nbInsert);
    ASSERT_EQ(qry->State(), dsInsert);
    qry->FieldByName(QStringLiteral("EXT_CORP"))->SetAsString(QStringLiteral("4410"));
    qry->FieldByName(QStringLiteral("COD_CCOS"))
        ->SetAsInteger(
            Leido(QStringLiteral("SELECT MIN(COD_CCOS) FROM GN_CCOST WHERE COD_EMPR = 1")).value(0).toInt());
    FForm->ZNvgdrFrm->BtnClick(nbPost);
    ASSERT_EQ(qry->State(), dsBrowse);
    // Read after the post, since the test never sets the number itself.
    const int rmt = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    EXPECT_EQ(rmt, mayor + 1);
    const QVariantList fila =
        Leido(QStringLiteral("SELECT EXT_CORP, ACT_USUA FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1")
                  .arg(rmt));
    ASSERT_EQ(fila.size(), 2);
    EXPECT_EQ(fila[0].toString().trimmed(), QStringLiteral("4410"));
    // The test doesn't fill this column either; it has to hold the user who is logged in.
    EXPECT_EQ(fila[1].toString().trimmed(), QStringLiteral("ADMIN"));
}

// Goes through the bulk load in three states: no locations loaded, a unit with employees still to
// be listed, and the same unit once all of them are. The database count before and after each
// click is the measure, and the grid has to agree with it.
TEST_F(FrmPelmarTest, BulkLoadListsTheUnitsEmployeesOnceAndNeedsALocation) {
    // Nothing loaded: refused before reaching the server.
    try {
        // Has to come before Ubicaciones() is called below. The handler is called directly, so its
        // exception reaches this catch.
        FForm->Button1Click(FForm->Button1);
        ADD_FAILURE() << "no error without locations";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se ha cargado registro"));
    }

    // A location whose unit has active contracts that no location lists yet.
    const QVariantList elegida = Leido(QStringLiteral(
        "SELECT L.RMT_UBIF FROM SO_UBIFI L WHERE L.COD_EMPR = 1 AND EXISTS (SELECT 1 FROM NM_CONTR C "
        "WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A' AND C.COD_ARBO = L.COD_ARBO AND C.IDE_ARBO = 'BI' "
        "AND C.COD_NIV1 = L.COD_NIV1 AND C.COD_CCOS = L.COD_CCOS AND C.RMT_NIVE = L.RMT_NIVE AND NOT EXISTS "
        "(SELECT 1 FROM SO_UBIEM U WHERE U.COD_EMPR = C.COD_EMPR AND U.COD_EMPL = C.COD_EMPL "
        "AND U.NRO_CONT = C.NRO_CONT)) ORDER BY L.RMT_UBIF"));
    // Leido gives the first row, here with its single column. A size of 0 would mean that the demo
    // data has no suitable location.
    ASSERT_EQ(elegida.size(), 1);
    SClientDataSet* qry = Ubicaciones();
    // The load works on the current location, so the cursor has to be on the chosen one before the
    // button is clicked.
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), elegida[0], {}));
    const QString enBase =
        QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = %1")
            .arg(elegida[0].toInt());
    const int antes = Leido(enBase).value(0).toInt();
    ASSERT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), antes);

    // The answer is queued before the click, because the message appears while the click is still
    // being handled.
    driver.AnswerMessage(IDOK);
    FForm->Button1->Click();
    const int despues = Leido(enBase).value(0).toInt();
    EXPECT_GT(despues, antes);
    // The user is told how many were loaded.
    EXPECT_EQ(driver.Messages(),
              QStringList{QStringLiteral("Se cargaron %1 empleado(s) activos de la dependencia.").arg(despues - antes)});
    // The test doesn't reopen the employees, so this shows that the load itself refreshes what the
    // grid displays.
    EXPECT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), despues);
    EXPECT_EQ(FForm->DBGrid1->DataSource(), DtmPelmar->DtsSoUbiem);

    // Everyone is listed now: the server adds nobody, no error, and the user hears so.
    driver.AnswerMessage(IDOK);
    FForm->Button1->Click();
    // The driver keeps the messages of both clicks, so the second one is at index 1.
    ASSERT_EQ(driver.Messages().size(), 2);
    EXPECT_TRUE(driver.Messages()[1].startsWith(QStringLiteral("No se cargó ningún empleado")));
    EXPECT_EQ(Leido(enBase).value(0).toInt(), despues);
    EXPECT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), despues);

    // The ellipsis of a column other than the employee's opens nothing (an unscripted dialog
    // would fail the test through the driver).
    FForm->DBGrid1->SetSelectedIndex(1);
    FForm->DBGrid1EditButtonClick(FForm->DBGrid1);
    // Browsing: the address field's click opens nothing, whatever the country.
    FForm->DBEdtDirUbicClick(FForm->DBEdtDirUbic);
    // Still the two messages of the two loads, so neither of the last two clicks opened a dialog.
    EXPECT_EQ(driver.Met().size(), 2);
}

// Clicks the load while the new location is still being inserted. The location has to be stored
// first to get its number, because the employees are filed under that number.
TEST_F(FrmPelmarTest, BulkLoadOnANewLocationStoresItFirstAndFilesTheEmployeesUnderItsNumber) {
    // A unit with active contracts that no location lists yet.
    const QVariantList unidad = Leido(QStringLiteral(
        "SELECT L.COD_ARBO, L.IDE_ARBO, L.RMT_NIVE, L.COD_NIV1, L.COD_CCOS FROM SO_UBIFI L WHERE L.COD_EMPR "
        "= 1 AND "
        "EXISTS (SELECT 1 FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A' AND C.COD_ARBO = "
        "L.COD_ARBO AND C.IDE_ARBO = 'BI' AND C.COD_NIV1 = L.COD_NIV1 AND C.COD_CCOS = L.COD_CCOS AND "
        "C.RMT_NIVE = L.RMT_NIVE AND NOT EXISTS (SELECT 1 FROM SO_UBIEM U WHERE U.COD_EMPR = C.COD_EMPR "
        "AND U.COD_EMPL = C.COD_EMPL AND U.NRO_CONT = C.NRO_CONT)) ORDER BY L.RMT_UBIF"));
    // Five values in the same order as campos below, which pairs them by position.
    ASSERT_EQ(unidad.size(), 5);
    SClientDataSet* qry = Ubicaciones();
    FForm->ZNvgdrFrm->BtnClick(nbInsert);
    ASSERT_EQ(qry->State(), dsInsert);
    // In the order the form fills them: the tree, then the dependency (which fills the levels).
    const char* campos[] = {"COD_ARBO", "IDE_ARBO", "RMT_NIVE", "COD_NIV1", "COD_CCOS"};
    for (int i = 0; i < 5; ++i)
        qry->FieldByName(QString::fromLatin1(campos[i]))->SetValue(unidad[i]);

    // One message is expected, so a single answer is enough; the location is stored without a
    // question of its own.
    driver.AnswerMessage(IDOK);
    FForm->Button1->Button()->click();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_TRUE(driver.Messages()[0].startsWith(QStringLiteral("Se cargaron"))) << driver.Messages()[0].toStdString();
    // Back in browse state although the test never posted, so the load stored the new location
    // itself.
    EXPECT_EQ(qry->State(), dsBrowse);
    const int rmt = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    EXPECT_GT(rmt, 0);
    // Employees loaded before the location had its number would have ended up under 0.
    EXPECT_EQ(Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE RMT_UBIF = 0")).value(0).toInt(), 0);
    const int cargados =
        Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt))
            .value(0)
            .toInt();
    EXPECT_GT(cargados, 0);
    // The employee grid shows them.
    EXPECT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), cargados);
}

// Deletes two pairs of locations, one pair through each menu item, and checks after each that
// their employees went with them and that nobody else's did.
TEST_F(FrmPelmarTest, BothGroupDeletesTakeTheLocationsEmployeesAlong) {
    // Counts employees whose location doesn't exist. It has to be 0 at the start for the checks
    // after each delete to mean anything.
    const QString huerfanos =
        QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM E WHERE NOT EXISTS (SELECT 1 FROM SO_UBIFI L "
                       "WHERE L.COD_EMPR = E.COD_EMPR AND L.RMT_UBIF = E.RMT_UBIF)");
    const QString empleados = QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM");
    ASSERT_EQ(Leido(huerfanos).value(0).toInt(), 0);
    // Four locations of company 1 with employees, two for each kind of delete.
    const QList<QVariantList> conEmpleados = Filas(QStringLiteral(
        "SELECT RMT_UBIF FROM SO_UBIEM WHERE COD_EMPR = 1 GROUP BY RMT_UBIF ORDER BY RMT_UBIF"));
    ASSERT_GE(conEmpleados.size(), 4);
    // dos(0) takes the first and second locations of the list and dos(2) the third and fourth, so
    // the two cases never touch the same rows. The text starts with AND because it is added to a
    // WHERE clause that already has a condition.
    const auto dos = [&](int i) {
        return QStringLiteral(" AND RMT_UBIF IN (%1, %2)")
            .arg(conEmpleados[i][0].toInt())
            .arg(conEmpleados[i + 1][0].toInt());
    };
    // Each case has its own first answer: the single statement is confirmed with Yes, the record
    // by record delete with OK.
    const struct {
        const char* nombre;
        TMenuItem* item;
        QString seleccion;
        int respuesta;
    } casos[] = {
        {"one statement", FForm->LogGeneral1, dos(0), IDYES},
        {"record by record", FForm->LogRegistro1, dos(2), IDOK},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString& seleccion = c.seleccion;
        const int suyos =
            Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1") + seleccion)
                .value(0)
                .toInt();
        ASSERT_GT(suyos, 0);
        const int antes = Leido(empleados).value(0).toInt();
        // Narrows the form to the two chosen locations. The count is checked before anything is
        // deleted, since the delete applies to what is loaded.
        FForm->DBQbe1->Zquery(seleccion);
        const int filas = DtmPelmar->QryPelmar->RecordCount();
        ASSERT_EQ(filas, 2);
        // Clears what the previous case left in the driver, so the pending answers counted below
        // belong to this one.
        driver.Reset();
        driver.AnswerMessage(c.respuesta);
        // This delete asks again for each record: with two records, three answers are queued in
        // all.
        if (c.item == FForm->LogRegistro1)
            for (int i = 0; i < filas; ++i)
                driver.AnswerMessage(IDOK);
        c.item->Action()->trigger();
        // No answer is left over, so as many dialogs appeared as were expected.
        EXPECT_EQ(driver.Pending(), 0);
        EXPECT_EQ(Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1") + seleccion)
                      .value(0)
                      .toInt(),
                  0);
        EXPECT_EQ(Leido(huerfanos).value(0).toInt(), 0);
        // The total falls by exactly the employees of the two locations: 50 before and 6 of theirs
        // leave 44.
        EXPECT_EQ(Leido(empleados).value(0).toInt(), antes - suyos);
    }
}

} // namespace

namespace {

using namespace location_test;

/// The widget as drawn now, saved under <build>/screens/ and read back.
void Pantalla(QWidget* w, const QString& nombre) {
    // Lets pending layout and paint events run first, so the picture shows the final state. A
    // failed ASSERT in here leaves this helper but not the calling test.
    QApplication::processEvents();
    const QString file = ScreensDir() + QLatin1Char('/') + nombre + QStringLiteral(".png");
    ASSERT_TRUE(w->grab().toImage().save(file)) << file.toStdString();
    QImage back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.size(), w->size());
}

TEST_F(FrmPelmarTest, RendersTheGridTheRecordAndItsEmployees) {
    ASSERT_TRUE(FForm);
    SClientDataSet* qry = Ubicaciones();
    ASSERT_FALSE(qry->IsEmpty());
    // A location with employees, so that the employee grid has rows to show.
    for (qry->First(); !qry->Eof() && DtmPelmar->QrySoUbiem->IsEmpty(); qry->Next()) {
    }
    // The loop stops as soon as the current location has employees. This check tells that apart
    // from having run to the end without finding one.
    ASSERT_FALSE(DtmPelmar->QrySoUbiem->IsEmpty());
    QWidget* w = FForm->Widget();
    w->resize(1100, 720);

    // The record panel is hidden for the grid's picture and shown again for the record's.
    FForm->ScBFrm->SetVisible(false);
    FForm->DBGFrm->SetVisible(true);
    Pantalla(w, QStringLiteral("location_grid"));
    // No control is cut at the edge of the one holding it (the filter button in its tool bar).
    EXPECT_EQ(layout_look::ControlsOutside(FForm), "");
    // Every grid column is titled with its field's label.
    for (int i = 0; i < FForm->DBGFrm->Columns()->Count(); ++i)
        EXPECT_FALSE(FForm->DBGFrm->Columns()->Items(i)->Title()->Caption().trimmed().isEmpty()) << i;

    FForm->ScBFrm->SetVisible(true);
    Pantalla(w, QStringLiteral("location_record"));
    EXPECT_EQ(layout_look::ControlsOutside(FForm), "");
    // These two edits show names looked up from codes, so an empty one would mean that the lookup
    // found nothing.
    EXPECT_FALSE(FForm->DBEdtNomCcos->Text().trimmed().isEmpty());
    EXPECT_FALSE(FForm->DBEdtDependencia->Text().trimmed().isEmpty());
    Pantalla(FForm->GrbEmpleados->Widget(), QStringLiteral("location_employees"));

    // The report-options dialog as it opens.
    QWidget* menu = FrmMenu->Widget();
    // The dialog hasn't been opened by this test, so its style has to be applied explicitly before
    // it is drawn.
    menu->ensurePolished();
    Pantalla(menu, QStringLiteral("location_report_options"));
}

// In each view the first painting may fetch what it needs and isn't counted; the count starts just
// before the second one, which has to do with what is already there.
TEST_F(FrmPelmarTest, ARepaintWithNothingChangedAsksTheServerNothing) {
    ASSERT_TRUE(FForm);
    SClientDataSet* qry = Ubicaciones();
    // With this many rows, a request for each row drawn would show up clearly in the count.
    ASSERT_GT(qry->RecordCount(), 20);
    for (qry->First(); !qry->Eof() && DtmPelmar->QrySoUbiem->IsEmpty(); qry->Next()) {
    }
    ASSERT_FALSE(DtmPelmar->QrySoUbiem->IsEmpty());
    QWidget* w = FForm->Widget();
    w->resize(1100, 720);
    FForm->ScBFrm->SetVisible(false);
    FForm->DBGFrm->SetVisible(true);
    // This first painting is also the picture that the next one is compared with.
    const QImage primera = w->grab().toImage();
    // The names in the grid are the locations' own.
    const QString nombre = qry->FieldByName("DtfDependencia")->AsString();
    ASSERT_FALSE(nombre.isEmpty());

    qint64 antes = Requests();
    EXPECT_EQ(w->grab().toImage(), primera);
    EXPECT_EQ(Requests() - antes, 0) << "the location grid";
    FForm->ScBFrm->SetVisible(true);
    // Draws the record view once, outside the count, because it has just been made visible.
    w->grab();
    antes = Requests();
    w->grab();
    FForm->GrbEmpleados->Widget()->grab();
    EXPECT_EQ(Requests() - antes, 0) << "the record and its employees";

    // Moving reads the employees of the location moved to, and a repaint after it nothing more.
    FForm->ScBFrm->SetVisible(false);
    qry->Next();
    // The first painting after the move isn't counted either; it may read the new location's
    // employees.
    w->grab();
    antes = Requests();
    w->grab();
    EXPECT_EQ(Requests() - antes, 0) << "after a move";
}

// Collects what the form shows for each location in one measured walk and compares it with the
// database afterwards. It then checks that the rows read in bulk have the same column definitions
// as the employees' own statement and that an edit survives leaving the location.
TEST_F(FrmPelmarTest, WalkingTheLocationsShowsEachOnesEmployeesWithoutAskingTheServerPerLocation) {
    ASSERT_TRUE(FForm);
    SClientDataSet* qry = Ubicaciones();
    SClientDataSet* empleados = DtmPelmar->QrySoUbiem;
    ASSERT_GT(qry->RecordCount(), 20);
    // Writes a row the same way for both sources. The code is formatted with 'f' and no decimals,
    // since the default format would turn 900123456 into 9.00123e+08.
    auto fila = [](const QVariant& codigo, const QVariant& contrato, const QVariant& extension,
                   const QVariant& nombre) {
        return QStringLiteral("%1|%2|%3|%4")
            .arg(QString::number(codigo.toDouble(), 'f', 0), contrato.toString().trimmed(),
                 extension.toString(), nombre.toString().trimmed());
    };
    // The LEFT JOIN keeps an employee without a matching BI_EMPLE row, with an empty name. The
    // ORDER BY matters because the lists are compared in order.
    auto enBase = [&](int ubicacion) {
        QStringList filas;
        for (const QVariantList& f :
             Filas(QStringLiteral(
                       "SELECT U.COD_EMPL, U.NRO_CONT, U.EXT_EMPL, E.NOM_EMPL FROM SO_UBIEM U LEFT JOIN "
                       "BI_EMPLE E ON E.COD_EMPR = U.COD_EMPR AND E.COD_EMPL = U.COD_EMPL WHERE "
                       "U.COD_EMPR = 1 AND U.RMT_UBIF = %1 ORDER BY U.COD_EMPL, U.NRO_CONT")
                       .arg(ubicacion)))
            filas << fila(f[0], f[1], f[2], f[3]);
        return filas;
    };
    // Reads the rows through the dataset the grid uses, and leaves its cursor at the end.
    auto mostrados = [&] {
        QStringList filas;
        for (empleados->First(); !empleados->Eof(); empleados->Next())
            filas << fila(
                empleados->FieldByName("COD_EMPL")->Value(), empleados->FieldByName("NRO_CONT")->Value(),
                empleados->FieldByName("EXT_EMPL")->Value(), empleados->FieldByName("DtfNomEmpl")->Value());
        return filas;
    };
    QList<int> ubicaciones;
    QList<QStringList> vistos;
    const qint64 antes = Requests();
    // Only the form's own datasets are read here. The comparison with the database waits until the
    // requests have been counted, to keep its queries out of the measured stretch.
    for (qry->First(); !qry->Eof(); qry->Next()) {
        ubicaciones << qry->FieldByName("RMT_UBIF")->AsInteger();
        vistos << mostrados();
    }
    // One read of the rows with their names for the whole page of locations.
    EXPECT_LE(Requests() - antes, 1);
    int conEmpleados = 0;
    for (int i = 0; i < ubicaciones.size(); ++i) {
        EXPECT_EQ(vistos[i], enBase(ubicaciones[i])) << ubicaciones[i];
        if (!vistos[i].isEmpty()) ++conEmpleados;
    }
    // If at most one location had employees, the lists could hardly show that the rows are shared
    // out correctly.
    EXPECT_GT(conEmpleados, 1);

    // The page's rows have the columns and flags of the employees' own statement.
    auto columnas = [&] {
        // Describes each column by name, type and flags in one text, so two sets of definitions
        // can be compared as plain lists.
        QStringList c;
        for (const TFieldDef& d : empleados->FieldDefs().Items())
            c << QStringLiteral("%1 %2 key %3 read-only %4 required %5")
                     .arg(d.Name)
                     .arg(int(d.DataType))
                     .arg(d.InKey)
                     .arg(d.ReadOnly)
                     .arg(d.Required);
        return c;
    };
    // Noted while the rows still come from the bulk read; closing and opening the dataset then
    // gives the definitions of its own statement.
    const QStringList dePagina = columnas();
    empleados->Close();
    empleados->Open();
    EXPECT_EQ(columnas(), dePagina);
    // Checks one known column by itself, because two lists that lacked the key flag alike would
    // still be equal.
    EXPECT_TRUE(dePagina.contains(
        QStringLiteral("COD_EMPL %1 key 1 read-only 0 required 1").arg(int(TFieldType::ftFloat))))
        << dePagina.join('\n').toStdString();

    // A stored change shows when the location is shown again.
    for (qry->First(); !qry->Eof() && empleados->IsEmpty(); qry->Next()) {
    }
    ASSERT_FALSE(empleados->IsEmpty());
    // Kept because the database has to be asked for this same location after the cursor has moved
    // away and back.
    const int ubicacion = qry->FieldByName("RMT_UBIF")->AsInteger();
    empleados->Edit();
    empleados->FieldByName("EXT_EMPL")->SetAsString(QStringLiteral("4321"));
    empleados->Post();
    // Leaves the location and returns, so its employees are shown anew instead of staying on
    // screen from the edit.
    qry->Next();
    qry->Prior();
    EXPECT_EQ(mostrados(), enBase(ubicacion));
    // The separators on both sides make sure that the whole extension matches, and not part of a
    // longer number.
    EXPECT_TRUE(mostrados().join(QString()).contains(QStringLiteral("|4321|")));
}

} // namespace
