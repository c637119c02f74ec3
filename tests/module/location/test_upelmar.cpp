// The location form over the demo database, logged in as ADMIN through a real in-process server;
// every dialog is answered by the test driver.

#include "FrmPelmarFixture.h"

#include "platform/ui/TGroupBox.h"

namespace {

using namespace location_test;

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
    const int enBase =
        Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1")).value(0).toInt();
    ASSERT_GT(enBase, 0);
    EXPECT_EQ(qry->RecordCount(), enBase);
    for (qry->First(); !qry->Eof(); qry->Next())
        ASSERT_EQ(qry->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger(), 1);

    QStringList columnas;
    for (int i = 0; i < FForm->DBGFrm->Columns()->Count(); ++i)
        columnas << FForm->DBGFrm->Columns()->Items(i)->FieldName();
    EXPECT_EQ(columnas, QStringList({"RMT_UBIF", "COD_NIV1", "DtfSucursal", "RMT_NIVE", "DtfDependencia",
                                     "COD_CCOS", "DtfNomCcost", "COD_PAIS", "DtfNomPais", "COD_DPTO",
                                     "DtfNomDpto", "COD_MPIO", "DtfNomMpio", "DIR_UBIC"}));
    // Every column found its field: the grid shows names, not blanks.
    for (int i = 0; i < FForm->DBGFrm->Columns()->Count(); ++i)
        EXPECT_NE(FForm->DBGFrm->Columns()->Items(i)->Field(), nullptr) << i;
    qry->First();
    EXPECT_EQ(FForm->DBEdtCodCcos->Text(), qry->FieldByName(QStringLiteral("COD_CCOS"))->AsString());
    EXPECT_EQ(FForm->DBEdtDirUbic->Text(), qry->FieldByName(QStringLiteral("DIR_UBIC"))->AsString());

    QWidget* w = FForm->Widget();
    w->resize(900, 640);
    FForm->ScBFrm->SetVisible(true);
    QApplication::processEvents();
    const QString file = ScreensDir() + QStringLiteral("/location_form.png");
    ASSERT_TRUE(w->grab().toImage().save(file));
    QImage back;
    ASSERT_TRUE(back.load(file));
    EXPECT_EQ(back.size(), w->size());
}

TEST_F(FrmPelmarTest, LocationInsertedThroughTheFormReachesTheDatabase) {
    SClientDataSet* qry = Ubicaciones();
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
    const int rmt = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    EXPECT_EQ(rmt, mayor + 1);
    const QVariantList fila =
        Leido(QStringLiteral("SELECT EXT_CORP, ACT_USUA FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1")
                  .arg(rmt));
    ASSERT_EQ(fila.size(), 2);
    EXPECT_EQ(fila[0].toString().trimmed(), QStringLiteral("4410"));
    EXPECT_EQ(fila[1].toString().trimmed(), QStringLiteral("ADMIN"));
}

TEST_F(FrmPelmarTest, BulkLoadListsTheUnitsEmployeesOnceAndNeedsALocation) {
    // Nothing loaded: refused before reaching the server.
    try {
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
    ASSERT_EQ(elegida.size(), 1);
    SClientDataSet* qry = Ubicaciones();
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), elegida[0], {}));
    const QString enBase =
        QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = %1")
            .arg(elegida[0].toInt());
    const int antes = Leido(enBase).value(0).toInt();
    ASSERT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), antes);

    FForm->Button1->Click();
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();
    const int despues = Leido(enBase).value(0).toInt();
    EXPECT_GT(despues, antes);
    EXPECT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), despues);
    EXPECT_EQ(FForm->DBGrid1->DataSource(), DtmPelmar->DtsSoUbiem);

    // Everyone is listed now: the server adds nobody, and that is no error.
    FForm->Button1->Click();
    EXPECT_TRUE(driver.Messages().isEmpty()) << driver.Messages().join(" | ").toStdString();
    EXPECT_EQ(Leido(enBase).value(0).toInt(), despues);
    EXPECT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), despues);

    // The ellipsis of a column other than the employee's opens nothing (an unscripted dialog
    // would fail the test through the driver).
    FForm->DBGrid1->SetSelectedIndex(1);
    FForm->DBGrid1EditButtonClick(FForm->DBGrid1);
    // Browsing: the address field's click opens nothing, whatever the country.
    FForm->DBEdtDirUbicClick(FForm->DBEdtDirUbic);
    EXPECT_TRUE(driver.Met().isEmpty());
}

} // namespace

namespace {

using namespace location_test;

/// The widget as drawn now, saved under <build>/screens/ and read back.
void Pantalla(QWidget* w, const QString& nombre) {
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
    ASSERT_FALSE(DtmPelmar->QrySoUbiem->IsEmpty());
    QWidget* w = FForm->Widget();
    w->resize(1100, 720);

    FForm->ScBFrm->SetVisible(false);
    FForm->DBGFrm->SetVisible(true);
    Pantalla(w, QStringLiteral("location_grid"));
    // Every grid column is titled with its field's label.
    for (int i = 0; i < FForm->DBGFrm->Columns()->Count(); ++i)
        EXPECT_FALSE(FForm->DBGFrm->Columns()->Items(i)->Title()->Caption().trimmed().isEmpty()) << i;

    FForm->ScBFrm->SetVisible(true);
    Pantalla(w, QStringLiteral("location_record"));
    EXPECT_FALSE(FForm->DBEdtNomCcos->Text().trimmed().isEmpty());
    EXPECT_FALSE(FForm->DBEdtDependencia->Text().trimmed().isEmpty());
    Pantalla(FForm->GrbEmpleados->Widget(), QStringLiteral("location_employees"));

    // The report-options dialog as it opens.
    QWidget* menu = FrmMenu->Widget();
    menu->ensurePolished();
    Pantalla(menu, QStringLiteral("location_report_options"));
}

} // namespace
