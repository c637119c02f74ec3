// The location data module against a real in-process server on a copy of the demo database: the
// test plays the location form (connection, general-purpose dataset, company dataset, program
// panel) and the master form (company in the application's tag, the company's locations open).

#include "appserver/EmbeddedServer.h"
#include "appserver/SqlBackend.h"
#include "appserver/support/PgTestInstance.h"
#include "module/data/DataTestFixture.h"
#include "module/host/Gn_globa.h"
#include "module/location/DPelmar.h"
#include "platform/db/TDateTimeField.h"
#include "platform/db/TFloatField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TSmallintField.h"
#include "platform/db/TStringField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TPanel.h"

#include <memory>

namespace {

using data_test::DataTest;

// Fixture that owns a stand-alone form, the module under test and a second connection. The module
// works through the components of FForma, while FLector reads the database separately, so an
// expectation about stored data does not lean on what the module's own datasets hold in memory.
class DtmPelmarTest : public DataTest {
protected:
    // The order matters. UsarBaseDeDatos runs before the first Connect, because a derived fixture
    // swaps the server there and a connection made earlier would belong to the old one. The form's
    // components get their names before ConectarForma receives the form, and the user and company
    // are set before the module is built.
    void SetUp() override {
        DataTest::SetUp();
        UsarBaseDeDatos();
        FForma = std::make_unique<TComponent>();
        FForma->SetName(QStringLiteral("FrmPelmar"));
        SDCOMConnection* conexion = Connect();
        FForma->InsertComponent(conexion);
        conexion->SetName(QStringLiteral("DCOMCnction"));
        auto* temporal = new SClientDataSet(FForma.get());
        temporal->SetName(QStringLiteral("CdsTemporal"));
        temporal->SetRemoteServer(conexion);
        temporal->SetProviderName(QStringLiteral("DtsPTemporal"));
        auto* empresas = new SClientDataSet(FForma.get());
        empresas->SetName(QStringLiteral("CdsGnEmpre"));
        empresas->SetRemoteServer(conexion);
        empresas->SetProviderName(QStringLiteral("DtsPTemporal"));
        // Left without a filter on the company, so this dataset holds the names of all companies
        // and the tests can switch from company 1 to 2 without reopening it.
        empresas->SetCommandText(QStringLiteral("SELECT COD_EMPR, NOM_EMPR FROM GN_EMPRE"));
        empresas->Open();
        auto* panel = new TPanel(FForma.get());
        panel->SetName(QStringLiteral("pnlPrograma"));
        // ReportVariablesOfTheSession expects this caption back as the value of gStNomProg, so the
        // two texts must change together.
        panel->SetCaption(QStringLiteral("ZPelmar"));

        FLector = Connect();
        // The user and the application's tag are process-wide. Their old values are kept here and
        // put back in TearDown, so that tests which change them do not influence the ones that run
        // later.
        FUsuario = gStUsuario;
        FEmpresa = Application->Tag();
        gStUsuario = QStringLiteral("ADMIN");
        Application->SetTag(1);

        dtm = std::make_unique<TDtmPelmar>();
        // The form is handed over before AfterConstruction is called, so the module already has
        // its connection and datasets when that step runs.
        dtm->ConectarForma(FForma.get());
        dtm->AfterConstruction();
    }
    // The module goes first, because it was connected to the form's components and must not
    // outlive them. The globals follow, and the base fixture is torn down last, since the
    // connections came from it.
    void TearDown() override {
        dtm.reset();
        FForma.reset();
        gStUsuario = FUsuario;
        Application->SetTag(FEmpresa);
        DataTest::TearDown();
    }

    /// The database the server runs on: the fixture's SQLite copy of the demo.
    virtual void UsarBaseDeDatos() {}

    /// The company's locations, as the master form opens them.
    void AbrirUbicaciones(int empresa = 1) {
        // The tag and the company in the query text must agree: the query decides which locations
        // are listed, while the tag is the company the module works for. Setting the tag first
        // means that whatever happens during Open already sees the right company.
        Application->SetTag(empresa);
        dtm->QryPelmar->SetCommandText(
            QStringLiteral("select * from so_ubifi where cod_empr = %1 order by rmt_ubif").arg(empresa));
        dtm->QryPelmar->Open();
    }
    // Moves the module's dataset to a location by its number. ASSERT_TRUE needs a function that
    // returns void, and on a miss it records the failure and leaves only this helper, not the test
    // that called it.
    void IrA(int rmt) { ASSERT_TRUE(dtm->QryPelmar->Locate(QStringLiteral("RMT_UBIF"), rmt, {})) << rmt; }

    /// The first row of `sql` as a second client reads it now; empty when there is none.
    QVariantList Leido(const QString& sql) {
        // A new dataset for each call means nothing is kept from an earlier read. Values come in
        // the order of the SELECT list. Callers either check the size of the row first or use
        // value(0), which turns a missing row into an invalid variant that converts to 0.
        SClientDataSet cds;
        cds.SetRemoteServer(FLector);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        QVariantList row;
        if (!cds.IsEmpty())
            for (TField* f : cds.Fields())
                row << f->Value();
        return row;
    }
    // Asks the server itself for the next location number of a company, without going through the
    // module, so a test can see whether an operation on the dataset used one up.
    int GenerarRMT(int empresa) {
        QVariantList args{QVariantList{empresa, QStringLiteral("SO_UBIFI"), QStringLiteral("RMT_UBIF")}};
        return FLector->AppServer()->Call(QStringLiteral("GenerarRMT"), args).toInt();
    }
    // A null field also reads as an empty text here, so tests that must tell null from empty look
    // at IsNull on the field instead.
    QString Texto(const QString& campo) const { return dtm->QryPelmar->FieldByName(campo)->AsString(); }
    // Reads COD_NIV1 to COD_NIV7 in order from the current row, including values not yet posted
    // during an edit. Levels below the chosen node are expected as 0, so the list has seven
    // entries whatever the depth.
    QList<int> Niveles() const {
        QList<int> niveles;
        for (int k = 1; k <= 7; ++k)
            niveles << dtm->QryPelmar->FieldByName(QStringLiteral("COD_NIV%1").arg(k))->AsInteger();
        return niveles;
    }

    /// Runs the bulk employee load twice on a location with contracts left to add.
    void CargaMasiva();

    // Declared before dtm on purpose: members are destroyed in reverse order, so even without
    // TearDown the module would go before the form it uses.
    std::unique_ptr<TComponent> FForma;
    std::unique_ptr<TDtmPelmar> dtm;
    // Second client used for checking. It is a plain pointer obtained from Connect, and this class
    // does not delete it.
    SDCOMConnection* FLector = nullptr;

private:
    QString FUsuario;
    int FEmpresa = 0;
};

// ---- insert, edit, delete -----------------------------------------------------------------------

TEST_F(DtmPelmarTest, InsertedLocationTakesTheServersNumberAndIsStampedEditKeepsItDeleteRemovesIt) {
    // Numbers are counted per company, so the whole cycle runs for two of them. Each must continue
    // from its own highest number, whatever the other has reached.
    for (int empresa : {1, 2}) {
        SCOPED_TRACE(empresa);
        // Taken from the table before the insert. MAX over no rows is null, which becomes 0 here,
        // so the first location of an empty company would be expected to get number 1.
        const int mayor =
            Leido(QStringLiteral("SELECT MAX(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = %1").arg(empresa))
                .value(0)
                .toInt();
        AbrirUbicaciones(empresa);
        // One second of slack on each side of the operation keeps the check on ACT_HORA valid if
        // the stored time has less precision than the clock.
        const QDateTime antes = Now().addSecs(-1);
        dtm->QryPelmar->Insert();
        dtm->QryPelmarDIR_UBIC->SetAsString(QStringLiteral("Carrera 7 # 32-16"));
        dtm->QryPelmarEXT_CORP->SetAsString(QStringLiteral("4410"));
        // The test never assigns RMT_UBIF. The number read from the field just below must
        // therefore have been given on the way through Post, and must be visible in the dataset
        // without reopening it.
        dtm->QryPelmar->Post();
        const QDateTime despues = Now().addSecs(1);

        const int rmt = dtm->QryPelmarRMT_UBIF->AsInteger();
        EXPECT_EQ(rmt, mayor + 1);
        const QString clave =
            QStringLiteral(" FROM SO_UBIFI WHERE COD_EMPR = %1 AND RMT_UBIF = %2").arg(empresa).arg(rmt);
        QVariantList fila = Leido(QStringLiteral("SELECT ACT_USUA, ACT_ESTA, ACT_HORA, DIR_UBIC") + clave);
        ASSERT_EQ(fila.size(), 4);
        EXPECT_EQ(fila[0].toString().trimmed(), QStringLiteral("ADMIN"));
        EXPECT_EQ(fila[1].toString(), QStringLiteral("A"));
        EXPECT_GE(fila[2].toDateTime(), antes);
        EXPECT_LE(fila[2].toDateTime(), despues);
        EXPECT_EQ(fila[3].toString(), QStringLiteral("Carrera 7 # 32-16"));
        // The employee list follows the new location: nobody works there yet.
        EXPECT_TRUE(dtm->QrySoUbiem->Active());

        // A different user for the edit tells its stamp apart from the insert's: with ADMIN in
        // both, an edit that left ACT_USUA alone would pass unnoticed. The name stays changed
        // until after Post.
        gStUsuario = QStringLiteral("OPERADOR");
        dtm->QryPelmar->Edit();
        dtm->QryPelmarDIR_UBIC->SetAsString(QStringLiteral("Carrera 7 # 32-18"));
        dtm->QryPelmar->Post();
        gStUsuario = QStringLiteral("ADMIN");
        EXPECT_EQ(dtm->QryPelmarRMT_UBIF->AsInteger(), rmt);
        fila = Leido(QStringLiteral("SELECT ACT_USUA, ACT_ESTA, DIR_UBIC") + clave);
        ASSERT_EQ(fila.size(), 3);
        EXPECT_EQ(fila[0].toString().trimmed(), QStringLiteral("OPERADOR"));
        EXPECT_EQ(fila[1].toString(), QStringLiteral("M"));
        EXPECT_EQ(fila[2].toString(), QStringLiteral("Carrera 7 # 32-18"));
        // The edit used no number: the next one still follows the inserted location's.
        EXPECT_EQ(GenerarRMT(empresa), rmt + 1);

        dtm->QryPelmar->Delete();
        EXPECT_TRUE(Leido(QStringLiteral("SELECT RMT_UBIF") + clave).isEmpty());
        // Closed before the next turn, which gives the same dataset a new command text and another
        // company.
        dtm->QryPelmar->Close();
    }
}

TEST_F(DtmPelmarTest, DeletedLocationTakesItsEmployeeRowsAndNoOthers) {
    // The argument is appended to a finished WHERE clause, so it must be empty or start with AND.
    // COUNT returns a row even when nothing matches, so value(0) is there.
    const auto cuenta = [this](const QString& donde) {
        return Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1") + donde).value(0).toInt();
    };
    // Counted before the delete. Afterwards the total for the company must equal this figure,
    // which fails both if rows of location 1 remain and if rows of another location went with
    // them.
    const int otras = cuenta(QStringLiteral(" AND RMT_UBIF <> 1"));
    AbrirUbicaciones();
    IrA(1);
    // Without employees in location 1 the checks after the delete would hold trivially, so the
    // test first makes sure there is something to remove.
    ASSERT_GT(cuenta(QStringLiteral(" AND RMT_UBIF = 1")), 0);
    dtm->QryPelmar->Delete();
    EXPECT_EQ(cuenta(QStringLiteral(" AND RMT_UBIF = 1")), 0);
    EXPECT_EQ(cuenta(QString()), otras);
}

TEST_F(DtmPelmarTest, EmployeeRowsAreStampedAndKeepStateAOnEdit) {
    AbrirUbicaciones();
    IrA(1);
    ASSERT_FALSE(dtm->QrySoUbiem->IsEmpty());
    // Finds an active contract that is in no location at all, because the subquery compares
    // company, employee and contract but not the location. The first one by employee code is used
    // for the new row.
    const QVariantList libre = Leido(
        QStringLiteral("SELECT C.COD_EMPL, C.NRO_CONT FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND C.IND_ACTI = "
                       "'A' AND NOT EXISTS "
                       "(SELECT 1 FROM SO_UBIEM U WHERE U.COD_EMPR = C.COD_EMPR AND U.COD_EMPL = C.COD_EMPL "
                       "AND U.NRO_CONT = C.NRO_CONT) ORDER BY C.COD_EMPL"));
    ASSERT_EQ(libre.size(), 2);

    dtm->QrySoUbiem->Insert();
    // Checked before any field is assigned: the new row already carries the location and company
    // of the current master record.
    EXPECT_EQ(dtm->QrySoUbiemRMT_UBIF->AsInteger(), 1);
    EXPECT_EQ(dtm->QrySoUbiemCOD_EMPR->AsInteger(), 1);
    dtm->QrySoUbiemCOD_EMPL->SetValue(libre[0]);
    dtm->QrySoUbiemNRO_CONT->SetValue(libre[1]);
    dtm->QrySoUbiem->Post();
    // The employee code is held as a floating-point value. Format 'f' with no decimals writes all
    // its digits; the default format keeps six significant ones, so 1020304050 would become
    // 1.0203e+09 and match no row.
    const QString clave =
        QStringLiteral(" FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = 1 AND COD_EMPL = %1")
            .arg(QString::number(libre[0].toDouble(), 'f', 0));
    QVariantList fila = Leido(QStringLiteral("SELECT ACT_USUA, ACT_ESTA") + clave);
    ASSERT_EQ(fila.size(), 2);
    EXPECT_EQ(fila[0].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(fila[1].toString(), QStringLiteral("A"));

    // After Post the inserted row is still the current one, so this edits the same employee.
    // Unlike a location, which goes from A to M when edited, an employee row is expected to stay
    // at A.
    dtm->QrySoUbiem->Edit();
    dtm->QrySoUbiemEXT_EMPL->SetAsString(QStringLiteral("221"));
    dtm->QrySoUbiem->Post();
    fila = Leido(QStringLiteral("SELECT ACT_ESTA, EXT_EMPL") + clave);
    ASSERT_EQ(fila.size(), 2);
    EXPECT_EQ(fila[0].toString(), QStringLiteral("A"));
    EXPECT_EQ(fila[1].toString(), QStringLiteral("221"));
}

// ---- the bulk employee load -----------------------------------------------------------------------

/// The load's text with the values in the order the location form sends them.
int CargarEmpleados(TDtmPelmar& dtm, IAppServer& servidor, qlonglong& filas) {
    // The SQL text comes first and its values follow without names, so only their position says
    // what each one is: user, time, state, location, company, tree, first level, cost centre and
    // node. Swapping two integers would raise no type error and would simply load the wrong
    // contracts.
    QVariantList solicitud{dtm.QryInsSoUbiem->SQL().ToStringList().join(QLatin1Char('\n')),
                           QStringLiteral("ADMIN"),
                           Now(),
                           QStringLiteral("A"),
                           dtm.QryPelmarRMT_UBIF->AsInteger(),
                           TDtmPelmar::Empresa(),
                           dtm.QryPelmarCOD_ARBO->AsInteger(),
                           dtm.QryPelmarCOD_NIV1->AsInteger(),
                           dtm.QryPelmarCOD_CCOS->AsInteger(),
                           dtm.QryPelmarRMT_NIVE->AsInteger()};
    // The two entries after the request are filled in by the call: the affected rows as a list,
    // then the error text. That is why args is a named variable and is read again after Call.
    QVariantList args{solicitud, QVariant(), QString()};
    const int codigo = servidor.Call(QStringLiteral("EjecutarSQL"), args).toInt();
    // A code of 0 means success. The check does not stop the function, so the server's message is
    // shown and the caller still receives a row count, which is 0 when the list came back empty.
    EXPECT_EQ(codigo, 0) << args.value(2).toString().toStdString();
    filas = args.value(1).toList().value(0).toLongLong();
    return codigo;
}

// Shared by the tests on both databases. The location is found by query instead of being fixed,
// and it must have at least one contract still to add and at least one employee already listed, so
// that the load is seen adding to existing rows.
void DtmPelmarTest::CargaMasiva() {
    // A location of the demo whose unit has active contracts that no location lists yet.
    const QVariantList elegida = Leido(QStringLiteral(
        "SELECT L.RMT_UBIF FROM SO_UBIFI L WHERE L.COD_EMPR = 1 AND EXISTS (SELECT 1 FROM NM_CONTR C "
        "WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A' AND C.COD_ARBO = L.COD_ARBO AND C.IDE_ARBO = 'BI' "
        "AND C.COD_NIV1 = L.COD_NIV1 AND C.COD_CCOS = L.COD_CCOS AND C.RMT_NIVE = L.RMT_NIVE AND NOT EXISTS "
        "(SELECT 1 FROM SO_UBIEM U WHERE U.COD_EMPR = C.COD_EMPR AND U.COD_EMPL = C.COD_EMPL "
        "AND U.NRO_CONT = C.NRO_CONT)) AND EXISTS (SELECT 1 FROM SO_UBIEM U WHERE U.COD_EMPR = 1 "
        "AND U.RMT_UBIF = L.RMT_UBIF) ORDER BY L.RMT_UBIF"));
    ASSERT_EQ(elegida.size(), 1);
    AbrirUbicaciones();
    IrA(elegida[0].toInt());
    // Counts what the load should add: active contracts of the same tree, first level, cost centre
    // and node that no location lists. The four markers are filled from the current location, so
    // the text must be built after IrA.
    const QString faltan =
        QStringLiteral(
            "SELECT COUNT(*) FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A' AND C.COD_ARBO = %1 "
            "AND C.IDE_ARBO = 'BI' AND C.COD_NIV1 = %2 AND C.COD_CCOS = %3 AND C.RMT_NIVE = %4 AND NOT "
            "EXISTS "
            "(SELECT 1 FROM SO_UBIEM U WHERE U.COD_EMPR = C.COD_EMPR AND U.COD_EMPL = C.COD_EMPL "
            "AND U.NRO_CONT = C.NRO_CONT)")
            .arg(dtm->QryPelmarCOD_ARBO->AsInteger())
            .arg(dtm->QryPelmarCOD_NIV1->AsInteger())
            .arg(dtm->QryPelmarCOD_CCOS->AsInteger())
            .arg(dtm->QryPelmarRMT_NIVE->AsInteger());
    // This count serves twice: it must equal the number of rows the first load reports, and the
    // same query must give 0 afterwards.
    const qlonglong antes = Leido(faltan).value(0).toLongLong();
    ASSERT_GT(antes, 0);
    const int listados = dtm->QrySoUbiem->RecordCount();

    qlonglong filas = -1;
    CargarEmpleados(*dtm, *FLector->AppServer(), filas);
    EXPECT_EQ(filas, antes);
    EXPECT_EQ(Leido(faltan).value(0).toLongLong(), 0);
    // The load ran directly on the server through another connection, so the open dataset still
    // holds the old rows. Reopening reads them again: with 5 listed and 3 added, RecordCount must
    // be 8.
    dtm->QrySoUbiem->Close();
    dtm->QrySoUbiem->Open();
    EXPECT_EQ(dtm->QrySoUbiem->RecordCount(), listados + antes);

    // Each contract added the first time is now listed, so the same request must find nothing left
    // and report 0 rows instead of duplicates or a key error.
    CargarEmpleados(*dtm, *FLector->AppServer(), filas);
    EXPECT_EQ(filas, 0);
}

TEST_F(DtmPelmarTest, BulkLoadAddsTheUnitsActiveContractsNotListedAnywhereOnce) {
    CargaMasiva();
}

// ---- names ----------------------------------------------------------------------------------------

TEST_F(DtmPelmarTest, NamesOfALocationComeFromTheirTables) {
    AbrirUbicaciones();
    IrA(23); // Medellín: the department's name differs from the municipality's
    // The company's name as its fixed-width column holds it.
    EXPECT_EQ(Texto(QStringLiteral("dtfNmbEmpresa")).trimmed(),
              QStringLiteral("Industrias Andinas de Alimentos S.A."));
    EXPECT_EQ(Texto(QStringLiteral("DtfNomCcost")), QStringLiteral("Contabilidad y Finanzas"));
    EXPECT_EQ(Texto(QStringLiteral("DtfNomPais")), QStringLiteral("Colombia"));
    EXPECT_EQ(Texto(QStringLiteral("DtfNomDpto")), QStringLiteral("Antioquia"));
    EXPECT_EQ(Texto(QStringLiteral("DtfNomMpio")), QStringLiteral("Medellín"));
    EXPECT_EQ(Texto(QStringLiteral("DtfSucursal")), QStringLiteral("Seccional Medellín"));
    EXPECT_EQ(Texto(QStringLiteral("DtfDependencia")), QStringLiteral("Departamento de Contabilidad"));
    // Zone "4": a text code made of digits.
    EXPECT_EQ(Texto(QStringLiteral("DtfNombZona")), QStringLiteral("Zona Antioquia"));

    // Place names need their parents: no municipality leaves country and department.
    dtm->QryPelmar->Edit();
    dtm->QryPelmarCOD_MPIO->Clear();
    EXPECT_EQ(Texto(QStringLiteral("DtfNomPais")), QStringLiteral("Colombia"));
    EXPECT_EQ(Texto(QStringLiteral("DtfNomDpto")), QStringLiteral("Antioquia"));
    EXPECT_TRUE(dtm->QryPelmarDtfNomMpio->IsNull());
    // The municipality is put back before the country is cleared, so the empty names that follow
    // can only come from the missing country.
    dtm->QryPelmarCOD_MPIO->SetAsInteger(1);
    dtm->QryPelmarCOD_PAIS->Clear();
    for (const char* campo : {"DtfNomPais", "DtfNomDpto", "DtfNomMpio"})
        EXPECT_TRUE(dtm->QryPelmar->FieldByName(QString::fromLatin1(campo))->IsNull()) << campo;
    // A code nobody has leaves its name empty.
    dtm->QryPelmarCOD_ZONA->SetAsString(QStringLiteral("9Z"));
    EXPECT_EQ(Texto(QStringLiteral("DtfNombZona")), QString());
    // The edit is dropped before moving on. Moving a dataset that is still being edited would post
    // the changes, and these codes were altered only for the test.
    dtm->QryPelmar->Cancel();

    // The location whose place was never captured.
    IrA(87);
    for (const char* campo : {"DtfNomPais", "DtfNomDpto", "DtfNomMpio"})
        EXPECT_TRUE(dtm->QryPelmar->FieldByName(QString::fromLatin1(campo))->IsNull()) << campo;
    // The zone has its own code, so its name appears even where country, department and
    // municipality are all empty.
    EXPECT_EQ(Texto(QStringLiteral("DtfNombZona")), QStringLiteral("Zona Centro"));
}

TEST_F(DtmPelmarTest, NamesAreReadOncePerCompanyAndFollowAChangedCode) {
    // Reads a query of four columns into a map from location number to its three names. The second
    // name is trimmed, so the comparison is made against the text without padding.
    auto todas = [this](const QString& sql) {
        SClientDataSet cds;
        cds.SetRemoteServer(FLector);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        QHash<int, QStringList> filas;
        for (cds.First(); !cds.Eof(); cds.Next())
            filas.insert(cds.Fields()[0]->AsInteger(),
                         {cds.Fields()[1]->AsString(), Trim(cds.Fields()[2]->AsString()), cds.Fields()[3]->AsString()});
        return filas;
    };
    // What one join says of every open location of the company (closed ones are not listed): cost
    // centre, branch, municipality.
    const QString join = QStringLiteral(
        "SELECT U.RMT_UBIF, C.NOM_CCOS, N.NOM_NIVE, D.NOM_MPIO FROM SO_UBIFI U "
        "LEFT JOIN GN_CCOST C ON C.COD_EMPR = U.COD_EMPR AND C.COD_CCOS = U.COD_CCOS "
        "LEFT JOIN GN_NIVEL N ON N.COD_EMPR = U.COD_EMPR AND N.COD_ARBO = U.COD_ARBO AND N.IDE_ARBO = U.IDE_ARBO "
        "AND N.NUM_NIVE = 1 AND N.COD_NIVE = U.COD_NIV1 "
        "LEFT JOIN GN_DIVIP D ON D.COD_PAIS = U.COD_PAIS AND D.COD_DPTO = U.COD_DPTO AND D.COD_MPIO = U.COD_MPIO "
        "AND D.COD_LOCA = 0 WHERE U.COD_EMPR = %1 AND COALESCE(U.IND_ACTI, 'S') <> 'N'");
    for (int empresa : {1, 2}) {
        const QHash<int, QStringList> esperado = todas(join.arg(empresa));
        ASSERT_FALSE(esperado.isEmpty()) << empresa;
        AbrirUbicaciones(empresa);
        TDataSet* q = dtm->QryPelmar;
        // Each location reads its employees and their names; its own names cost nothing.
        const qint64 antes = Requests();
        int filas = 0;
        for (q->First(); !q->Eof(); q->Next(), ++filas) {
            const QStringList& e = esperado.value(Rmt(q));
            EXPECT_EQ((QStringList{Texto("DtfNomCcost"), Texto("DtfSucursal"), Texto("DtfNomMpio")}), e)
                << empresa << " " << Rmt(q);
        }
        // The map holds the open locations only, so an equal count shows that the walk visited as
        // many rows as the join lists, and not just a matching part of them.
        EXPECT_EQ(filas, esperado.size());
        EXPECT_LE(Requests() - antes, 2 * filas) << empresa;
        dtm->QryPelmar->Close();
    }

    // In an edit the names follow the codes at once, a code added since the names were read
    // included.
    AbrirUbicaciones();
    IrA(23);
    // Any other cost centre of company 1 will do, as long as its code differs from the current
    // one; otherwise the change below would prove nothing.
    const QVariantList otro = Leido(
        QStringLiteral("SELECT COD_CCOS, NOM_CCOS FROM GN_CCOST WHERE COD_EMPR = 1 AND COD_CCOS <> %1")
            .arg(dtm->QryPelmarCOD_CCOS->AsInteger()));
    ASSERT_EQ(otro.size(), 2);
    // The new cost centre is written straight into the database file, past the server and the
    // module. The names were already read during the walk above, so code 7777 cannot be among them
    // and has to be looked up when it is used.
    std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + FFile);
    db->Execute(QStringLiteral("INSERT INTO GN_CCOST (COD_EMPR, COD_CCOS, NOM_CCOS) VALUES (1, 7777, 'Centro Nuevo')"));
    dtm->QryPelmar->Edit();
    // The name is checked before Post, so it must come from the code in the edit buffer and not
    // from the stored row.
    dtm->QryPelmarCOD_CCOS->SetAsInteger(otro[0].toInt());
    EXPECT_EQ(Texto("DtfNomCcost"), otro[1].toString());
    dtm->QryPelmarCOD_CCOS->SetAsInteger(7777);
    EXPECT_EQ(Texto("DtfNomCcost"), QStringLiteral("Centro Nuevo"));
    dtm->QryPelmar->Post();
    EXPECT_EQ(Texto("DtfNomCcost"), QStringLiteral("Centro Nuevo"));
}

TEST_F(DtmPelmarTest, EmployeeRowsShowNameSurnameAndPosition) {
    AbrirUbicaciones();
    IrA(1);
    ASSERT_FALSE(dtm->QrySoUbiem->IsEmpty());
    int filas = 0;
    for (dtm->QrySoUbiem->First(); !dtm->QrySoUbiem->Eof(); dtm->QrySoUbiem->Next(), ++filas) {
        // Repeats the lookup for each row with a direct join over employee, contract and position.
        // The contract number is quoted because it is text, and the employee code is written
        // without exponent or decimals.
        const QVariantList esperado =
            Leido(QStringLiteral(
                      "SELECT E.NOM_EMPL, E.APE_EMPL, C.COD_CARG, B.NOM_CARG FROM BI_EMPLE E, NM_CONTR C, "
                      "BI_CARGO B WHERE E.COD_EMPR = 1 AND E.COD_EMPL = %1 AND C.COD_EMPR = E.COD_EMPR "
                      "AND C.COD_EMPL = E.COD_EMPL AND C.NRO_CONT = '%2' AND B.COD_EMPR = C.COD_EMPR "
                      "AND B.COD_CARG = C.COD_CARG")
                      .arg(QString::number(dtm->QrySoUbiemCOD_EMPL->AsFloat(), 'f', 0),
                           dtm->QrySoUbiemNRO_CONT->AsString()));
        ASSERT_EQ(esperado.size(), 4);
        EXPECT_EQ(dtm->QrySoUbiemDtfNomEmpl->AsString(), esperado[0].toString());
        EXPECT_EQ(dtm->QrySoUbiemDtfApeEmpl->AsString(), esperado[1].toString());
        EXPECT_EQ(dtm->QrySoUbiemDtfCodCarg->AsString(), esperado[2].toString());
        EXPECT_EQ(dtm->QrySoUbiemDtfNomCarg->AsString(), esperado[3].toString());
        // Equality alone would also hold if both sides were empty, so the name is required to have
        // content.
        EXPECT_FALSE(dtm->QrySoUbiemDtfNomEmpl->AsString().isEmpty());
    }
    EXPECT_GT(filas, 0);

    // A contract that does not exist has no position; the employee keeps the names.
    dtm->QrySoUbiem->First();
    dtm->QrySoUbiem->Edit();
    // Only the contract changes here. The names depend on the employee code and must stay, while
    // the position hangs on the contract and must become null, not keep the previous one.
    dtm->QrySoUbiemNRO_CONT->SetAsString(QStringLiteral("NO-EXISTE"));
    EXPECT_FALSE(dtm->QrySoUbiemDtfNomEmpl->AsString().isEmpty());
    EXPECT_TRUE(dtm->QrySoUbiemDtfCodCarg->IsNull());
    EXPECT_TRUE(dtm->QrySoUbiemDtfNomCarg->IsNull());
    dtm->QrySoUbiem->Cancel();
}

// ---- levels of a dependency -------------------------------------------------------------------------

TEST_F(DtmPelmarTest, ChosenDependencyFillsTheLevelsFromTheRootDown) {
    AbrirUbicaciones();
    IrA(1);
    // Each case pairs a node with the codes on its path, root first, and zeros below it. Node 6 is
    // four levels deep: 1001, 2001, 3003, its own 4001, then three zeros.
    const struct {
        int nodo;
        QList<int> niveles;
    } casos[] = {
        {3, {1001, 2001, 3001, 0, 0, 0, 0}},    // depth 3
        {6, {1001, 2001, 3003, 4001, 0, 0, 0}}, // depth 4
        {1, {1001, 0, 0, 0, 0, 0, 0}},          // the root
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nodo);
        dtm->QryPelmar->Edit();
        // The levels are filled with 9 first, so one that is not rewritten shows up. For the root,
        // the result must be 1001 and six zeros; a leftover 9 would mean the deeper levels had not
        // been cleared.
        for (int k = 1; k <= 7; ++k)
            dtm->QryPelmar->FieldByName(QStringLiteral("COD_NIV%1").arg(k))->SetAsInteger(9);
        // Assigning the node is all the test does; the levels must follow from the change of this
        // field, without a separate call.
        dtm->QryPelmarRMT_NIVE->SetAsInteger(c.nodo);
        EXPECT_EQ(Niveles(), c.niveles);
        dtm->QryPelmar->Cancel();
    }

    dtm->QryPelmar->Edit();
    const QList<int> antes = Niveles();
    // The error is raised by the assignment itself. If it does not come, ADD_FAILURE marks the
    // test as failed, and the comparison after the block checks that no level was touched before
    // the error.
    try {
        dtm->QryPelmarRMT_NIVE->SetAsInteger(99999);
        ADD_FAILURE() << "an unknown node was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No existe ese Identificador asociado"));
    }
    EXPECT_EQ(Niveles(), antes);
    // A cleared dependency has no path: the levels stay and nothing is raised.
    dtm->QryPelmarRMT_NIVE->Clear();
    EXPECT_EQ(Niveles(), antes);
    // The tree kind is part of the node's key.
    dtm->QryPelmarIDE_ARBO->SetAsString(QStringLiteral("XX"));
    // Node 3 was found in the first case above, so the failure here comes from the changed tree
    // kind and not from the number.
    EXPECT_THROW(dtm->CalculaNiveles(3), Exception);
    dtm->QryPelmar->Cancel();

    // Browsing: nothing is looked up or written.
    dtm->CalculaNiveles(99999);
    dtm->CalculaNiveles(6);
    EXPECT_EQ(Niveles(), antes);
}

// ---- BuscarDato -------------------------------------------------------------------------------------

TEST(DtmPelmarConsulta, KeyValuesByTheirFirstCharacter) {
    // An unquoted number stays in the SQL, a quoted date becomes :Param and a quoted text
    // :PST_Param, each kind with its own counter. Values that begin with an operator keep it and
    // have their literals replaced in the same way. The company condition is added at the end
    // unless COD_EMPR is already among the fields, as in the third case. The SQL is compared
    // character by character, double space included.
    const struct {
        QStringList valores, campos;
        QString sql;
        QList<QPair<QString, QVariant>> parametros;
    } casos[] = {
        {{QStringLiteral("110")},
         {QStringLiteral("COD_CCOS")},
         QStringLiteral("SELECT X FROM T WHERE COD_CCOS = 110 AND  COD_EMPR = 7"),
         {}},
        {{QStringLiteral(" '15/03/2024' ")},
         {QStringLiteral("FEC_NACI")},
         QStringLiteral("SELECT X FROM T WHERE FEC_NACI = :Param1 AND  COD_EMPR = 7"),
         {{QStringLiteral("Param1"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))}}},
        {{QStringLiteral("2"), QStringLiteral("'4'")},
         {QStringLiteral("COD_EMPR"), QStringLiteral("COD_UBIF")},
         QStringLiteral("SELECT X FROM T WHERE COD_EMPR = 2 AND COD_UBIF = :PST_Param1"),
         {{QStringLiteral("PST_Param1"), QStringLiteral("4")}}},
        {{QStringLiteral("IN (110, 120)")},
         {QStringLiteral("COD_CCOS")},
         QStringLiteral("SELECT X FROM T WHERE COD_CCOS IN (110, 120) AND  COD_EMPR = 7"),
         {}},
        {{QStringLiteral("BETWEEN '01/01/2024' AND '31/12/2024'"), QStringLiteral("LIKE 'O''Ne%'")},
         {QStringLiteral("FEC_NACI"), QStringLiteral("APE_EMPL")},
         QStringLiteral(
             "SELECT X FROM T WHERE FEC_NACI BETWEEN :Param1 AND :Param2 AND APE_EMPL LIKE :PST_Param1 "
             "AND  COD_EMPR = 7"),
         {{QStringLiteral("Param1"), QDateTime(QDate(2024, 1, 1), QTime(0, 0))},
          {QStringLiteral("Param2"), QDateTime(QDate(2024, 12, 31), QTime(0, 0))},
          {QStringLiteral("PST_Param1"), QStringLiteral("O'Ne%")}}},
        // Text that is not one whole literal, or not a plain number, is one text value.
        {{QStringLiteral("'x' OR '1'='1'")},
         {QStringLiteral("COD_UBIF")},
         QStringLiteral("SELECT X FROM T WHERE COD_UBIF = :PST_Param1 AND  COD_EMPR = 7"),
         {{QStringLiteral("PST_Param1"), QStringLiteral("'x' OR '1'='1'")}}},
        {{QStringLiteral("1 OR 1=1")},
         {QStringLiteral("COD_CCOS")},
         QStringLiteral("SELECT X FROM T WHERE COD_CCOS = :PST_Param1 AND  COD_EMPR = 7"),
         {{QStringLiteral("PST_Param1"), QStringLiteral("1 OR 1=1")}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql.toStdString());
        // Company 7 appears in none of the key values, so wherever it shows in the SQL it came
        // from this argument. The function is static, which is why this test needs neither the
        // fixture nor a server.
        const TDtmPelmar::TConsultaDato consulta =
            TDtmPelmar::ArmarConsultaDato(QStringLiteral("X"), QStringLiteral("T"), c.valores, c.campos, 7);
        EXPECT_EQ(consulta.SQL, c.sql);
        EXPECT_EQ(consulta.Parametros, c.parametros);
    }
}

TEST_F(DtmPelmarTest, BuscarDatoFindsOneValueWithEachKindOfKey) {
    // Chooses an employee whose birth date nobody else in the company shares, so the search by
    // date has one possible answer.
    const QVariantList nacido = Leido(QStringLiteral(
        "SELECT E.FEC_NACI, E.NOM_EMPL FROM BI_EMPLE E WHERE E.COD_EMPR = 1 AND E.FEC_NACI IS NOT NULL AND "
        "(SELECT COUNT(*) FROM BI_EMPLE F WHERE F.COD_EMPR = 1 AND F.FEC_NACI = E.FEC_NACI) = 1"));
    ASSERT_EQ(nacido.size(), 2);
    // Written with the session's own date format and in quotes, the form in which a key value is
    // recognised as a date.
    const QString fecha = QuotedStr(DateToStr(nacido[0].toDateTime().date()));

    // Cost centre 110 appears twice: alone it is looked up in company 1, and with COD_EMPR = 2
    // among the keys it gives that company's name. The quoted value with doubled quotes is one
    // literal, the text x' OR '1'='1, which is compared as a whole and matches no zone.
    const struct {
        QString columna, tabla;
        QStringList valores, campos;
        QVariant esperado;
    } casos[] = {
        {QStringLiteral("NOM_CCOS"),
         QStringLiteral("GN_CCOST"),
         {QStringLiteral("110")},
         {QStringLiteral("COD_CCOS")},
         QStringLiteral("Contabilidad y Finanzas")},
        {QStringLiteral("NOM_CCOS"),
         QStringLiteral("GN_CCOST"),
         {QStringLiteral("2"), QStringLiteral("110")},
         {QStringLiteral("COD_EMPR"), QStringLiteral("COD_CCOS")},
         QStringLiteral("Administración y Finanzas")},
        {QStringLiteral("NOM_CCOS"),
         QStringLiteral("GN_CCOST"),
         {QStringLiteral("= 610")},
         {QStringLiteral("COD_CCOS")},
         QStringLiteral("Tecnología de la Información")},
        {QStringLiteral("NOM_UBIF"),
         QStringLiteral("NM_UBIFI"),
         {QStringLiteral("'4'")},
         {QStringLiteral("COD_UBIF")},
         QStringLiteral("Zona Antioquia")},
        {QStringLiteral("NOM_UBIF"),
         QStringLiteral("NM_UBIFI"),
         {QStringLiteral("LIKE '5%'")},
         {QStringLiteral("COD_UBIF")},
         QStringLiteral("Zona Caribe")},
        {QStringLiteral("NOM_EMPL"),
         QStringLiteral("BI_EMPLE"),
         {fecha},
         {QStringLiteral("FEC_NACI")},
         nacido[1]},
        {QStringLiteral("NOM_UBIF"),
         QStringLiteral("NM_UBIFI"),
         {QStringLiteral("'x'' OR ''1''=''1'")},
         {QStringLiteral("COD_UBIF")},
         Null()},
        {QStringLiteral("NOM_CCOS"),
         QStringLiteral("GN_CCOST"),
         {QStringLiteral("9999")},
         {QStringLiteral("COD_CCOS")},
         Null()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.tabla + QLatin1Char(' ') + c.valores.join(QLatin1Char(','))).toStdString());
        // Starts from a text that no search returns, so a search without a result must actively
        // set null; leaving the variable alone would be noticed.
        QVariant resultado = QStringLiteral("sin cambiar");
        dtm->BuscarDato(c.columna, c.tabla, resultado, c.valores, c.campos);
        // Null is checked separately because it converts to an empty text, which would make it
        // look the same as a name that is found but empty.
        if (VarIsNull(c.esperado))
            EXPECT_TRUE(VarIsNull(resultado)) << resultado.toString().toStdString();
        else
            EXPECT_EQ(resultado.toString(), c.esperado.toString());
        // The temporary dataset belongs to the form and is shared by all searches, so each one has
        // to leave it closed.
        EXPECT_FALSE(dtm->CdsTemporal()->Active());
    }
}

TEST_F(DtmPelmarTest, BuscarGivesTheFirstValueAsText) {
    QString resultado = QStringLiteral("sin cambiar");
    dtm->Buscar(QStringLiteral("SELECT NOM_UBIF FROM NM_UBIFI WHERE COD_EMPR = 1 AND COD_UBIF = '3'"),
                resultado);
    EXPECT_EQ(resultado, QStringLiteral("Zona Sur Occidente"));
    // A numeric column is delivered as text too.
    dtm->Buscar(QStringLiteral("SELECT COD_CCOS FROM GN_CCOST WHERE COD_EMPR = 1 AND COD_CCOS = 610"),
                resultado);
    EXPECT_EQ(resultado, QStringLiteral("610"));
    // No row and a null value, as for the country of location 87 below, both give an empty text,
    // so a caller cannot tell them apart through Buscar.
    dtm->Buscar(QStringLiteral("SELECT NOM_UBIF FROM NM_UBIFI WHERE COD_EMPR = 1 AND COD_UBIF = 'NO'"),
                resultado);
    EXPECT_EQ(resultado, QString());
    dtm->Buscar(QStringLiteral("SELECT COD_PAIS FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = 87"),
                resultado);
    EXPECT_EQ(resultado, QString());
    EXPECT_THROW(dtm->Buscar(QStringLiteral("SELECT NADA FROM NINGUNA"), resultado), Exception);
    // This also covers the failed query just above: the dataset must be closed after an error as
    // well as after a normal search.
    EXPECT_FALSE(dtm->CdsTemporal()->Active());
}

// ---- on PostgreSQL ------------------------------------------------------------------------------------

/// The same demo on the private PostgreSQL server, which refuses to compare a text column with a
/// number.
class DtmPelmarPostgresTest : public DtmPelmarTest {
protected:
    void UsarBaseDeDatos() override {
        // The base SetUp has already installed a server on SQLite, so it is removed before another
        // takes its place. SetUp calls this method before its first Connect, so both connections
        // reach the new server.
        RemoveInProcessServer();
        AppServerOptions opciones;
        opciones.DatabaseUrl = PgTestInstance::Shared().CreateDatabase();
        {
            // The inner block ends the seeding connection before the server is installed on the
            // same database.
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(opciones.DatabaseUrl);
            SeedDemoDatabase(*db, data_test::kPassword, 40);
        }
        InstallInProcessServer(opciones);
    }
};

TEST_F(DtmPelmarPostgresTest, TextCodesMadeOfDigitsAndDatesFindTheirNames) {
    AbrirUbicaciones();
    IrA(23);
    EXPECT_EQ(Texto(QStringLiteral("DtfNombZona")), QStringLiteral("Zona Antioquia"));
    EXPECT_EQ(Texto(QStringLiteral("DtfNomCcost")), QStringLiteral("Contabilidad y Finanzas"));
    EXPECT_EQ(Texto(QStringLiteral("DtfNomDpto")), QStringLiteral("Antioquia"));
    EXPECT_EQ(Texto(QStringLiteral("DtfDependencia")), QStringLiteral("Departamento de Contabilidad"));

    const QVariantList nacido = Leido(QStringLiteral(
        "SELECT E.FEC_NACI, E.NOM_EMPL FROM BI_EMPLE E WHERE E.COD_EMPR = 1 AND E.FEC_NACI IS NOT NULL AND "
        "(SELECT COUNT(*) FROM BI_EMPLE F WHERE F.COD_EMPR = 1 AND F.FEC_NACI = E.FEC_NACI) = 1"));
    ASSERT_EQ(nacido.size(), 2);
    QVariant resultado;
    dtm->BuscarDato(QStringLiteral("NOM_EMPL"), QStringLiteral("BI_EMPLE"), resultado,
                    {QuotedStr(DateToStr(nacido[0].toDateTime().date()))}, {QStringLiteral("FEC_NACI")});
    EXPECT_EQ(resultado.toString(), nacido[1].toString());
    // The value starts with a digit but is not a number, so it has to travel as text for the
    // comparison with a text column to be accepted. The variable still holds the employee's name
    // from the previous search, so null here also shows that it was overwritten.
    dtm->BuscarDato(QStringLiteral("NOM_UBIF"), QStringLiteral("NM_UBIFI"), resultado, {QStringLiteral("5A")},
                    {QStringLiteral("COD_UBIF")});
    EXPECT_TRUE(VarIsNull(resultado));

    dtm->QryPelmar->Edit();
    // The tree kind is set before the node, because the change of node looks up the path with the
    // kind the row has at that moment.
    dtm->QryPelmarIDE_ARBO->SetAsString(QStringLiteral("BI"));
    dtm->QryPelmarRMT_NIVE->SetAsInteger(6);
    EXPECT_EQ(Niveles(), (QList<int>{1001, 2001, 3003, 4001, 0, 0, 0}));
    dtm->QryPelmar->Post();
    // Read through the second connection, this shows that the levels computed during the edit
    // reached the table and that the edit was stamped M.
    EXPECT_EQ(
        Leido(QStringLiteral("SELECT COD_NIV3, ACT_ESTA FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = 23")),
        (QVariantList{3003, QStringLiteral("M")}));
}

// Tests of a base fixture are not run again for a derived one, so the shared body needs its own
// entry here.
TEST_F(DtmPelmarPostgresTest, BulkLoadAddsTheUnitsActiveContractsNotListedAnywhereOnce) {
    CargaMasiva();
}

// ---- report variables ---------------------------------------------------------------------------------

TEST_F(DtmPelmarTest, ReportVariablesOfTheSession) {
    // The first three names are answered by the module from the session: user, date format and the
    // caption of the program panel. OTRA is a name it does not know.
    const struct {
        const char* nombre;
        QVariant esperado;
    } casos[] = {
        {"gStCodUsua", QStringLiteral("ADMIN")},
        {"gStDateFormat", FormatSettings.ShortDateFormat},
        {"gStNomProg", QStringLiteral("ZPelmar")},
        {"OTRA", QStringLiteral("del motor")},
    };
    for (const auto& c : casos) {
        // Plays the value the report engine brings along. An unknown name must leave it as it is,
        // which is why the last case expects this same text back.
        QVariant valor = QStringLiteral("del motor");
        dtm->frxRepSecciGetValue(QString::fromLatin1(c.nombre), valor);
        EXPECT_EQ(valor.toString(), c.esperado.toString()) << c.nombre;
    }
}

} // namespace
