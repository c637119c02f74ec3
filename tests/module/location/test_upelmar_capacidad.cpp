// Headcount, capacity, contact data and closing of locations on the location form, driven through
// its controls as the user does; what the server stored, the change log included, is read back by
// a second client. On SQLite and on PostgreSQL where the server's rights could make a difference.

#include "FrmPelmarFixture.h"

#include "module/data/PostgresDemo.h"

#include "module/location/DLLUFORM.h"
#include "module/location/ZPField.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TPanel.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using namespace location_test;

const QString kAbierta = QStringLiteral(" AND COALESCE(IND_ACTI, 'S') <> 'N'");
const QColor kMarcaExcedida(0xFF, 0x80, 0x80);

class CapacidadTest : public FrmPelmarTest {
protected:
    /// The form on screen, so that keys and clicks reach its controls.
    void Mostrar() {
        FForm->Widget()->resize(1100, 760);
        FForm->Widget()->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm->Widget()));
    }
    void Clic(TWinControl* control) {
        ASSERT_TRUE(control->Widget()->isEnabled()) << control->Name().toStdString();
        QTest::mouseClick(control->Widget(), Qt::LeftButton);
    }
    void Clic(TZNavegador* navegador, TNavigateBtn boton) {
        TNavButton* b = navegador->Buttons(boton);
        ASSERT_TRUE(b && b->Widget()->isEnabled());
        QTest::mouseClick(b->Widget(), Qt::LeftButton);
    }
    /// Alt and the underlined letter of a caption; the button it names is pressed as a click
    /// shows it, a moment later.
    void Atajo(Qt::Key tecla) {
        QTest::keyClick(FForm->Widget(), tecla, Qt::AltModifier);
        QTest::qWait(300);
    }
    /// Types over what a box of the form view holds, the record put in edit first as the
    /// navigator does.
    void Escribir(TDBEdit* edit, const QString& texto) {
        if (FForm->MasterDataSet()->State() == dsBrowse) Clic(FForm->ZNvgdrFrm, nbEdit);
        QLineEdit* linea = edit->LineEdit();
        linea->setFocus();
        QTest::keyClick(linea, Qt::Key_End);
        QTest::keyClick(linea, Qt::Key_Home, Qt::ShiftModifier);
        if (texto.isEmpty())
            QTest::keyClick(linea, Qt::Key_Backspace);
        else
            QTest::keyClicks(linea, texto);
    }
    /// What the location grid shows in the column of `campo` on the row of location `rmt`.
    QString Celda(int rmt, const QString& campo) {
        QAbstractItemModel* modelo = FForm->DBGFrm->View()->model();
        const int columna = Columna(campo), numero = Columna(QStringLiteral("RMT_UBIF"));
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            if (modelo->index(fila, numero).data().toInt() == rmt)
                return modelo->index(fila, columna).data().toString();
        return QStringLiteral("<no está>");
    }
    int Columna(const QString& campo) {
        QAbstractItemModel* modelo = FForm->DBGFrm->View()->model();
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (FForm->DBGFrm->Columns()->Items(c)->FieldName() == campo) return c;
        ADD_FAILURE() << "no column " << campo.toStdString();
        return 0;
    }
    int Numero(const QString& sql) { return Leido(sql).value(0).toInt(); }
    int EnBase(int rmt) {
        return Numero(
            QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt));
    }
    /// The employee picker accepts the contract of `empleado`.
    void ElegirEmpleado(const QVariant& empleado) {
        driver.AnswerModal(
            [empleado](TCustomForm& f) {
                auto& c = static_cast<TCaptura&>(f);
                EXPECT_TRUE(c.CdsTmp->Locate(QStringLiteral("COD_EMPL"), empleado, {}));
                c.BitBtnAceptar->Click();
                return int(mrNone);
            },
            QStringLiteral("TCaptura"));
        FForm->DBGrid1->SetSelectedIndex(0);
        QTest::keyClick(FForm->DBGrid1->View(), Qt::Key_Return, Qt::ControlModifier);
    }
    QList<QVariantList> Registro() {
        return Filas(
            QStringLiteral("SELECT LOG_TIPO, LOG_USUA, LOG_REGI FROM GN_LOGBO WHERE LOG_TABL = 'SO_UBIFI' "
                           "ORDER BY LOG_FECH"));
    }
};

class CapacidadEnMotores : public data_test::OnBothEngines<CapacidadTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, CapacidadEnMotores, ::testing::Bool(), data_test::EngineName);

// An employee moved from one location to another, as the user does it: deleted from the first
// list, picked into the second. Both figures follow at once, in the form view and in the grid.
TEST_P(CapacidadEnMotores, HeadcountFollowsAnEmployeeMovedBetweenLocations) {
    ASSERT_TRUE(FForm);
    const QList<QVariantList> conEmpleados = Filas(QStringLiteral(
        "SELECT U.RMT_UBIF, COUNT(*) FROM SO_UBIEM U, SO_UBIFI L WHERE U.COD_EMPR = 1 AND L.COD_EMPR = 1 "
        "AND L.RMT_UBIF = U.RMT_UBIF AND COALESCE(L.IND_ACTI, 'S') <> 'N' GROUP BY U.RMT_UBIF "
        "HAVING COUNT(*) >= 2 ORDER BY U.RMT_UBIF"));
    ASSERT_GE(conEmpleados.size(), 2);
    const int origen = conEmpleados[0][0].toInt(), destino = conEmpleados[1][0].toInt();
    const int enOrigen = conEmpleados[0][1].toInt(), enDestino = conEmpleados[1][1].toInt();
    Alterar(QStringLiteral("UPDATE SO_UBIFI SET CAP_MAXI = NULL WHERE COD_EMPR = 1 AND RMT_UBIF IN (%1, %2)")
                .arg(origen)
                .arg(destino));
    Mostrar();
    SClientDataSet* qry = Ubicaciones();
    SClientDataSet* empleados = DtmPelmar->QrySoUbiem;

    // Every row of the grid shows what the server counts.
    const QList<QVariantList> porUbicacion =
        Filas(QStringLiteral("SELECT L.RMT_UBIF, (SELECT COUNT(*) FROM SO_UBIEM U WHERE U.COD_EMPR = "
                             "L.COD_EMPR AND U.RMT_UBIF = "
                             "L.RMT_UBIF) FROM SO_UBIFI L WHERE L.COD_EMPR = 1") +
              kAbierta);
    ASSERT_EQ(porUbicacion.size(), qry->RecordCount());
    for (const QVariantList& u : porUbicacion)
        EXPECT_EQ(Celda(u[0].toInt(), QStringLiteral("DtfEmpleados")), u[1].toString()) << u[0].toInt();
    EXPECT_EQ(FForm->DBGFrm->Columns()->Items(Columna(QStringLiteral("DtfEmpleados")))->Title()->Caption(),
              QStringLiteral("Empleados"));
    EXPECT_EQ(FForm->DBGFrm->Columns()->Items(Columna(QStringLiteral("CAP_MAXI")))->Title()->Caption(),
              QStringLiteral("Capacidad"));

    // Out of the first location.
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), origen, {}));
    EXPECT_EQ(FForm->DBEdtEmpleados->Text(), QString::number(enOrigen));
    const QVariant movido = empleados->FieldByName(QStringLiteral("COD_EMPL"))->Value();
    driver.AnswerMessage(IDOK);
    Clic(FForm->ZNavegador1, nbDelete);
    EXPECT_EQ(EnBase(origen), enOrigen - 1);
    EXPECT_EQ(FForm->DBEdtEmpleados->Text(), QString::number(enOrigen - 1));
    EXPECT_EQ(Celda(origen, QStringLiteral("DtfEmpleados")), QString::number(enOrigen - 1));

    // Into the second.
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), destino, {}));
    EXPECT_EQ(FForm->DBEdtEmpleados->Text(), QString::number(enDestino));
    Clic(FForm->ZNavegador1, nbInsert);
    ASSERT_EQ(empleados->State(), dsInsert);
    ElegirEmpleado(movido);
    Clic(FForm->ZNavegador1, nbPost);
    ASSERT_EQ(empleados->State(), dsBrowse);
    EXPECT_EQ(EnBase(destino), enDestino + 1);
    EXPECT_EQ(FForm->DBEdtEmpleados->Text(), QString::number(enDestino + 1));
    EXPECT_EQ(Celda(destino, QStringLiteral("DtfEmpleados")), QString::number(enDestino + 1));

    // Back on the first, the figure is still the new one.
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), origen, {}));
    EXPECT_EQ(FForm->DBEdtEmpleados->Text(), QString::number(enOrigen - 1));
    EXPECT_EQ(driver.Pending(), 0);
}

// "Cargar Empleados" on a location whose capacity the load would exceed: the user is told by how
// much; "No" stores nothing, "Sí" loads them all, and the grid marks the location. One employee
// added by hand over capacity is asked about the same way.
TEST_P(CapacidadEnMotores, ALoadOverCapacityIsToldAndStoresNothingUnlessTheUserGoesOn) {
    ASSERT_TRUE(FForm);
    const QVariantList elegida = Leido(QStringLiteral(
        "SELECT L.RMT_UBIF, (SELECT COUNT(*) FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A' "
        "AND C.COD_ARBO = L.COD_ARBO AND C.IDE_ARBO = 'BI' AND C.COD_NIV1 = L.COD_NIV1 AND C.COD_CCOS = "
        "L.COD_CCOS AND C.RMT_NIVE = L.RMT_NIVE AND NOT EXISTS (SELECT 1 FROM SO_UBIEM U WHERE U.COD_EMPR = "
        "C.COD_EMPR AND U.COD_EMPL = C.COD_EMPL AND U.NRO_CONT = C.NRO_CONT)) AS LIBRES FROM SO_UBIFI L "
        "WHERE L.COD_EMPR = 1 AND COALESCE(L.IND_ACTI, 'S') <> 'N' ORDER BY LIBRES DESC, L.RMT_UBIF"));
    ASSERT_EQ(elegida.size(), 2);
    const int rmt = elegida[0].toInt(), libres = elegida[1].toInt();
    ASSERT_GE(libres, 2);
    const int antes = EnBase(rmt);
    Mostrar();
    SClientDataSet* qry = Ubicaciones();
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), rmt, {}));

    // The capacity typed in the form view: as many as it holds now.
    QTest::mouseClick(FForm->SpeedButton1->Widget(), Qt::LeftButton);
    Escribir(FForm->DBEdtCapMaxi, QString::number(antes));
    Clic(FForm->ZNvgdrFrm, nbPost);
    ASSERT_EQ(qry->State(), dsBrowse);
    EXPECT_EQ(
        Numero(QStringLiteral("SELECT CAP_MAXI FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt)),
        antes);

    const QString pregunta =
        QStringLiteral("La ubicación tiene capacidad para %1 persona(s) y ya tiene %1 "
                       "asignada(s): cargar los %2 empleado(s) activos de la dependencia la "
                       "excede en %2. ¿Desea continuar?")
            .arg(antes)
            .arg(libres);
    driver.AnswerMessage(IDNO);
    Clic(FForm->Button1);
    EXPECT_EQ(driver.Messages(), QStringList{pregunta});
    EXPECT_EQ(EnBase(rmt), antes);
    EXPECT_EQ(DtmPelmar->QrySoUbiem->RecordCount(), antes);
    EXPECT_EQ(FForm->DBEdtEmpleados->Text(), QString::number(antes));

    // One by one: the first free contract of the unit, over capacity too.
    const QVariant libre =
        Leido(QStringLiteral("SELECT MIN(C.COD_EMPL) FROM NM_CONTR C, SO_UBIFI L WHERE L.COD_EMPR = 1 AND "
                             "L.RMT_UBIF = %1 AND C.COD_EMPR = 1 AND C.IND_ACTI = 'A' AND C.COD_ARBO = "
                             "L.COD_ARBO AND C.IDE_ARBO = 'BI' AND C.COD_NIV1 = L.COD_NIV1 AND C.COD_CCOS "
                             "= L.COD_CCOS AND C.RMT_NIVE = L.RMT_NIVE AND NOT EXISTS (SELECT 1 FROM "
                             "SO_UBIEM U WHERE U.COD_EMPR = C.COD_EMPR AND U.COD_EMPL = C.COD_EMPL AND "
                             "U.NRO_CONT = C.NRO_CONT)")
                  .arg(rmt))
            .value(0);
    Clic(FForm->ZNavegador1, nbInsert);
    ElegirEmpleado(libre);
    driver.AnswerMessage(IDNO);
    Clic(FForm->ZNavegador1, nbPost);
    EXPECT_EQ(
        driver.Messages().value(1),
        QStringLiteral("La ubicación tiene capacidad para %1 persona(s) y ya tiene %1 asignada(s): asignar "
                       "este empleado la excede en 1. ¿Desea continuar?")
            .arg(antes));
    EXPECT_EQ(DtmPelmar->QrySoUbiem->State(), dsInsert);
    EXPECT_EQ(EnBase(rmt), antes);
    Clic(FForm->ZNavegador1, nbCancel);

    // Going on loads every one of them.
    driver.AnswerMessage(IDYES);
    driver.AnswerMessage(IDOK);
    Clic(FForm->Button1);
    ASSERT_EQ(driver.Messages().size(), 4);
    EXPECT_EQ(driver.Messages()[2], pregunta);
    EXPECT_EQ(driver.Messages()[3],
              QStringLiteral("Se cargaron %1 empleado(s) activos de la dependencia.").arg(libres));
    EXPECT_EQ(EnBase(rmt), antes + libres);
    EXPECT_EQ(FForm->DBEdtEmpleados->Text(), QString::number(antes + libres));
    EXPECT_EQ(ColorToQColor(FForm->DBEdtEmpleados->Color()), kMarcaExcedida);

    // The grid marks its figures; a location within its capacity is not marked.
    QTest::mouseClick(FForm->SpeedButton1->Widget(), Qt::LeftButton);
    ASSERT_TRUE(FForm->DBGFrm->Visible());
    EXPECT_EQ(Celda(rmt, QStringLiteral("DtfEmpleados")), QString::number(antes + libres));
    QApplication::processEvents();
    const QImage grilla = FForm->DBGFrm->Widget()->grab().toImage();
    grilla.save(ScreensDir() + QStringLiteral("/location_over_capacity.png"));
    auto fondo = [&](const QString& campo, int fila) {
        const QRect celda = FForm->DBGFrm->CellRect(Columna(campo), fila);
        const QPoint punto =
            FForm->DBGFrm->View()->viewport()->mapTo(FForm->DBGFrm->Widget(), celda.topLeft());
        return grilla.pixelColor(punto + QPoint(2, 2));
    };
    const int fila = FForm->DBGFrm->View()->currentIndex().row();
    EXPECT_EQ(fondo(QStringLiteral("DtfEmpleados"), fila), kMarcaExcedida);
    EXPECT_EQ(fondo(QStringLiteral("CAP_MAXI"), fila), kMarcaExcedida);
    EXPECT_NE(fondo(QStringLiteral("RMT_UBIF"), fila), kMarcaExcedida);
    EXPECT_EQ(driver.Pending(), 0);
}

// Closing a location, as a user with the right to modify does it: asked first, it leaves the
// list; the check box (Alt+C) shows it again, it takes no employees, and reopening brings it back.
// Each change is in the change log.
TEST_P(CapacidadEnMotores, AClosedLocationLeavesTheListTakesNoEmployeesAndReopens) {
    ASSERT_TRUE(FForm);
    const int rmt = Numero(QStringLiteral("SELECT MIN(RMT_UBIF) FROM SO_UBIEM WHERE COD_EMPR = 1"));
    const QString estado =
        QStringLiteral("SELECT IND_ACTI, FEC_CIER FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1")
            .arg(rmt);
    const int asignados = EnBase(rmt);
    Mostrar();
    SClientDataSet* qry = Ubicaciones();
    const int listadas = qry->RecordCount();
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), rmt, {}));
    EXPECT_EQ(FForm->DBEdtEstado->Text(), QStringLiteral("Activa"));
    const int registros = Registro().size();

    // Asked, and told no: nothing changes.
    driver.AnswerMessage(IDNO);
    Clic(FForm->BtnCerrar);
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(
        driver.Messages()[0],
        QStringLiteral("¿Desea cerrar la ubicación %1? Dejará de aparecer en la lista y no podrá recibir "
                       "empleados; sus %2 empleado(s) asignados se conservan.")
            .arg(rmt)
            .arg(asignados));
    EXPECT_EQ(Leido(estado).value(0).toString(), QStringLiteral("S"));

    driver.AnswerMessage(IDYES);
    Clic(FForm->BtnCerrar);
    QVariantList guardado = Leido(estado);
    EXPECT_EQ(guardado.value(0).toString(), QStringLiteral("N"));
    EXPECT_EQ(guardado.value(1).toDateTime().date(), Date());
    EXPECT_EQ(EnBase(rmt), asignados);
    EXPECT_EQ(qry->RecordCount(), listadas - 1);
    EXPECT_FALSE(qry->Locate(QStringLiteral("RMT_UBIF"), rmt, {}));
    EXPECT_EQ(FForm->Panel4->Caption(), QString::number(listadas - 1));
    QList<QVariantList> log = Registro();
    ASSERT_EQ(log.size(), registros + 1);
    EXPECT_EQ(log.last()[0].toString(), QStringLiteral("E"));
    EXPECT_EQ(log.last()[1].toString().trimmed(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(log.last()[2].toString().contains(QStringLiteral("Estado: Anterior = S, Actual = N")))
        << log.last()[2].toString().toStdString();

    // Shown again from the keyboard.
    Atajo(Qt::Key_C);
    EXPECT_TRUE(FForm->ChkCerradas->Checked());
    EXPECT_EQ(qry->RecordCount(), Numero(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1")));
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), rmt, {}));
    EXPECT_EQ(Celda(rmt, QStringLiteral("IND_ACTI")), QStringLiteral("Cerrada"));
    EXPECT_EQ(FForm->DBEdtEstado->Text(), QStringLiteral("Cerrada"));
    EXPECT_EQ(FForm->DBEdtFecCier->Text(), DateToStr(Date()));
    EXPECT_EQ(FForm->BtnCerrar->Caption(), QStringLiteral("&Reabrir Ubicación"));

    // It takes no employees, neither loaded nor one by one.
    const QString cerrada = QStringLiteral(
        "La ubicación está cerrada: no puede recibir empleados. Reábrala para asignarle empleados.");
    QString mostrado;
    ExpectErrorDialog(mostrado);
    Clic(FForm->Button1);
    EXPECT_EQ(mostrado, cerrada);
    mostrado.clear();
    ExpectErrorDialog(mostrado);
    Clic(FForm->ZNavegador1, nbInsert);
    EXPECT_EQ(mostrado, cerrada);
    EXPECT_EQ(DtmPelmar->QrySoUbiem->State(), dsBrowse);
    EXPECT_EQ(EnBase(rmt), asignados);

    // Reopened: the date goes, and it stays in the list when closed ones are hidden again.
    driver.AnswerMessage(IDYES);
    Clic(FForm->BtnCerrar);
    EXPECT_EQ(driver.Messages().last(),
              QStringLiteral("¿Desea reabrir la ubicación %1? Volverá a la lista y podrá recibir empleados.")
                  .arg(rmt));
    guardado = Leido(estado);
    EXPECT_EQ(guardado.value(0).toString(), QStringLiteral("S"));
    EXPECT_TRUE(guardado.value(1).isNull());
    EXPECT_EQ(FForm->DBEdtEstado->Text(), QStringLiteral("Activa"));
    EXPECT_EQ(FForm->DBEdtFecCier->Text(), QString());
    log = Registro();
    ASSERT_EQ(log.size(), registros + 2);
    EXPECT_TRUE(log.last()[2].toString().contains(QStringLiteral("Estado: Anterior = N, Actual = S")))
        << log.last()[2].toString().toStdString();
    Atajo(Qt::Key_C);
    EXPECT_FALSE(FForm->ChkCerradas->Checked());
    EXPECT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), rmt, {}));
    EXPECT_EQ(qry->RecordCount(), listadas);
    EXPECT_EQ(driver.Pending(), 0);
}

// Contact data and capacity typed in the form view: a capacity that is no whole number of at
// least zero and an e-mail without its shape are refused in Spanish, and nothing reaches the server
// until they are right.
TEST_F(CapacidadTest, CapacityAndEmailAreCheckedAsTyped) {
    ASSERT_TRUE(FForm);
    Mostrar();
    SClientDataSet* qry = Ubicaciones();
    const int rmt = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    const QString guardado =
        QStringLiteral(
            "SELECT TEL_UBIC, EMA_UBIC, CAP_MAXI FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1")
            .arg(rmt);
    const QVariantList antes = Leido(guardado);
    QTest::mouseClick(FForm->SpeedButton1->Widget(), Qt::LeftButton);

    auto capacidad = [](const char* texto) {
        return QStringLiteral("La capacidad \"%1\" no es válida: escriba un número entero mayor o igual a cero, o "
                              "déjela en blanco si la ubicación no tiene límite.")
            .arg(QString::fromUtf8(texto));
    };
    auto correo = [](const char* texto) {
        return QStringLiteral("El correo electrónico \"%1\" no es válido: debe tener la forma usuario@dominio.com.")
            .arg(QString::fromUtf8(texto));
    };
    struct Caso {
        TDBEdit* Edit;
        const char* Texto;
        QString Error;
    };
    const Caso casos[] = {
        {FForm->DBEdtCapMaxi, "-3", capacidad("-3")},
        {FForm->DBEdtCapMaxi, "99999999999", capacidad("99999999999")},
        {FForm->DBEdtCapMaxi, "4-0", capacidad("4-0")},
        {FForm->DBEdtEmaUbic, "sede.inandinas.com.co", correo("sede.inandinas.com.co")},
        {FForm->DBEdtEmaUbic, "sede@inandinas", correo("sede@inandinas")},
        {FForm->DBEdtEmaUbic, "sede @inandinas.com.co", correo("sede @inandinas.com.co")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.Texto);
        Escribir(c.Edit, QString::fromUtf8(c.Texto));
        // Enter takes the value: refused, and the box goes back to what the record holds.
        QString mostrado;
        ExpectErrorDialog(mostrado);
        QTest::keyClick(c.Edit->LineEdit(), Qt::Key_Return);
        EXPECT_EQ(mostrado, c.Error);
        EXPECT_EQ(qry->State(), dsEdit);
        QTest::keyClick(c.Edit->LineEdit(), Qt::Key_Escape);
        EXPECT_EQ(Leido(guardado), antes);
    }
    Escribir(FForm->DBEdtTelUbic, QStringLiteral("(601) 742 1188"));
    Escribir(FForm->DBEdtEmaUbic, QStringLiteral("sede.norte@inandinas.com.co"));
    Escribir(FForm->DBEdtCapMaxi, QStringLiteral("0"));
    Clic(FForm->ZNvgdrFrm, nbPost);
    ASSERT_EQ(qry->State(), dsBrowse);
    EXPECT_EQ(Leido(guardado), (QVariantList{QStringLiteral("(601) 742 1188"),
                                             QStringLiteral("sede.norte@inandinas.com.co"), 0}));

    // Blank: no limit.
    Escribir(FForm->DBEdtCapMaxi, QString());
    Clic(FForm->ZNvgdrFrm, nbPost);
    EXPECT_TRUE(Leido(guardado).value(2).isNull());
    EXPECT_EQ(driver.Pending(), 0);
}

// A user who may browse but not modify sees the state, but the form offers no closing.
class CapacidadConsultaTest : public CapacidadTest {
protected:
    void AntesDelFormulario() override {
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        gStSesion = host.LogIn(QStringLiteral("CONSULTA"), kPassword);
        gStUsuarioHost = QStringLiteral("CONSULTA");
        gStEmpresaHost = QStringLiteral("1C");
    }
};

TEST_F(CapacidadConsultaTest, WithoutTheModifyRightNothingClosesALocation) {
    ASSERT_TRUE(FForm);
    Mostrar();
    SClientDataSet* qry = Ubicaciones();
    ASSERT_FALSE(qry->IsEmpty());
    const int rmt = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    EXPECT_EQ(FForm->DBEdtEstado->Text(), QStringLiteral("Activa"));
    EXPECT_FALSE(FForm->BtnCerrar->Widget()->isEnabled());
    QTest::mouseClick(FForm->BtnCerrar->Widget(), Qt::LeftButton);
    Atajo(Qt::Key_R);
    EXPECT_TRUE(driver.Met().isEmpty());
    EXPECT_EQ(
        Leido(QStringLiteral("SELECT IND_ACTI FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt))
            .value(0)
            .toString(),
        QStringLiteral("S"));
    // Closed ones can still be listed.
    Atajo(Qt::Key_C);
    EXPECT_TRUE(FForm->ChkCerradas->Checked());
    EXPECT_EQ(qry->RecordCount(), Numero(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1")));
}

} // namespace
