// A whole working session of a user of type C on the location form, every dialog answered as the
// user would: query by example, a new location filled through every picker and the address
// editor, an employee picked by hand and the rest loaded in bulk, an edit through the organisation
// level picker, and the delete; the tables and the change log are read back by a second client.
// On SQLite and on PostgreSQL, where the client role and row-level security decide what the
// form's statements may do.

#include "FrmPelmarFixture.h"

#include "module/data/PostgresDemo.h"

#include "QbeRespuesta.h"
#include "platform/ui/TPanel.h"

#include "module/controls/UArbol.h"
#include "module/controls/UArbolPolitica.h"
#include "module/controls/UDireccion.h"
#include "module/controls/ZsDivPol.h"
#include "module/controls/ZsNivel.h"
#include "module/location/DLLUFORM.h"
#include "module/location/ZPField.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TVirtualStringTree.h"

namespace {

using namespace location_test;

/// The picker's row where `campo` holds `valor`, accepted with the button.
TTestUIDriver::TModalAnswer Elegir(const QString& campo, const QVariant& valor,
                                   QStringList* vistos = nullptr) {
    // The answer is stored by the driver and runs only when the dialog opens, so the field name
    // and value are captured by copy. `vistos` is captured as a plain pointer, so the caller's
    // list must still exist at that moment.
    return [campo, valor, vistos](TCustomForm& f) {
        auto& c = static_cast<TCaptura&>(f);
        if (vistos)
            for (TField* field : c.CdsTmp->Fields())
                *vistos << field->DisplayLabel();
        // A value that is not found is reported but does not stop the answer. The accept button is
        // still pressed, with the cursor wherever the failed search left it, so later checks can
        // fail as a consequence of this one.
        EXPECT_TRUE(c.CdsTmp->Locate(campo, valor, {}))
            << campo.toStdString() << " " << valor.toString().toStdString();
        // The button decides how the dialog ends, and the answer itself returns mrNone. The
        // answers that cannot find their node return mrCancel instead.
        c.BitBtnAceptar->Click();
        return mrNone;
    };
}

// Takes the first entry that begins with `texto`. Passing the code together with its separator, as
// in "CL -", keeps an entry whose longer code merely starts with CL from matching.
void Escoger(TComboBox* combo, const QString& texto) {
    const QStringList items = combo->ItemList();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].startsWith(texto)) {
            combo->Select(i);
            return;
        }
    ADD_FAILURE() << "no entry " << texto.toStdString();
}

void Teclear(TEdit* edit, const QString& texto) {
    edit->SetText(texto);
    // Setting the text does not move the focus, so the exit handler is called by hand for the box
    // to be treated as left by the user.
    if (edit->OnExit) edit->OnExit(edit);
}

// Both the type and the name must match, because a name alone could belong to divisions of
// different levels. The walk starts at the first node on each call, so nodes that appeared after a
// double click are found too. Returns null when no node matches.
TVirtualNode* Division(TFrmPolitica& f, const QString& tipo, const QString& nombre) {
    for (TVirtualNode* n = f.vtsDivPol->GetFirstNoInit(); n; n = f.vtsDivPol->GetNextNoInit(n))
        if (const auto* d = f.vtsDivPol->GetNodeData<TDatoDivision>(n);
            d->Tipo == tipo && d->Nombre == nombre)
            return n;
    return nullptr;
}

// The same session runs once for each value of the Boolean parameter, one per engine, so an
// expectation written here has to hold on both.
class SesionPelmar : public data_test::OnBothEngines<FrmPelmarTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, SesionPelmar, ::testing::Bool(), data_test::EngineName);

// The sections build on each other: the unit found by SQL decides what the pickers choose, the new
// identifier `rmt` is what is edited and deleted later, and `libres` is the count the bulk load
// must reach. Steps that later ones cannot do without are checked with ASSERT, the rest with
// EXPECT.
TEST_P(SesionPelmar, WholeSessionOfATypeCUser) {
    ASSERT_TRUE(FForm);
    ASSERT_EQ(gStTipoUsuario, QStringLiteral("C"));
    SClientDataSet* qry = DtmPelmar->QryPelmar;
    SClientDataSet* empleados = DtmPelmar->QrySoUbiem;

    // -- query by example: the locations of one cost centre -----------------------------------
    const int ccostBuscado =
        Leido(QStringLiteral("SELECT MIN(COD_CCOS) FROM SO_UBIFI WHERE COD_EMPR = 1")).value(0).toInt();
    // The answer has to be queued before the click, because the dialog is modal and the click does
    // not return until it has been answered.
    driver.AnswerModal(CriterioQbe(QStringLiteral("COD_CCOS"), QString::number(ccostBuscado)),
                       QStringLiteral("TZQBE"));
    FForm->DBQbe1->Click();
    ASSERT_TRUE(qry->Active());
    EXPECT_EQ(qry->RecordCount(),
              Leido(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE COD_EMPR = 1 AND COD_CCOS = %1")
                        .arg(ccostBuscado))
                  .value(0)
                  .toInt());
    // Without this check an empty result would pass: the count could agree at zero and the loop
    // below would have no row to test.
    ASSERT_FALSE(qry->IsEmpty());
    for (qry->First(); !qry->Eof(); qry->Next())
        EXPECT_EQ(qry->FieldByName(QStringLiteral("COD_CCOS"))->AsInteger(), ccostBuscado);

    // -- the unit of the new location: the one with most active contracts at no location ----
    const QVariantList unidad = Leido(QStringLiteral(
        "SELECT C.COD_NIV1, C.COD_CCOS, C.RMT_NIVE, C.COD_ARBO, COUNT(*) AS N FROM NM_CONTR C, GN_ARBOL A "
        "WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A' AND C.IDE_ARBO = 'BI' AND A.COD_EMPR = C.COD_EMPR "
        "AND A.COD_ARBO = C.COD_ARBO AND A.IDE_ARBO = 'BI' AND A.CAP_FIJA = 'S' AND NOT EXISTS (SELECT 1 "
        "FROM SO_UBIEM U WHERE U.COD_EMPR = C.COD_EMPR AND U.COD_EMPL = C.COD_EMPL AND U.NRO_CONT = "
        "C.NRO_CONT) GROUP BY C.COD_NIV1, C.COD_CCOS, C.RMT_NIVE, C.COD_ARBO ORDER BY N DESC, C.RMT_NIVE"));
    // One row of five columns is expected. A query without rows gives an empty list, and reading
    // the unit's codes from it would be out of range.
    ASSERT_EQ(unidad.size(), 5);
    const int niv1 = unidad[0].toInt(), ccos = unidad[1].toInt(), nive = unidad[2].toInt(),
              arbol = unidad[3].toInt(), libres = unidad[4].toInt();
    // Two free contracts are the minimum, one to pick by hand and at least one more for the bulk
    // load to add.
    ASSERT_GE(libres, 2);
    const QString zona =
        Leido(QStringLiteral("SELECT MAX(COD_UBIF) FROM NM_UBIFI WHERE COD_EMPR = 1")).value(0).toString();
    // Read before the insert, since the new location's number is later expected to be exactly one
    // above it.
    const int mayor =
        Leido(QStringLiteral("SELECT MAX(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1")).value(0).toInt();

    // -- a new location through every picker --------------------------------------------------
    FForm->ZNvgdrFrm->BtnClick(nbInsert);
    ASSERT_EQ(qry->State(), dsInsert);
    QStringList titulos;
    driver.AnswerModal(Elegir(QStringLiteral("COD_CCOS"), ccos, &titulos), QStringLiteral("TCaptura"));
    FForm->ZPFCcost->Click();
    // The labels were collected while the dialog was open, and show which columns the cost centre
    // picker offers and in what order.
    EXPECT_EQ(titulos, QStringList({"Código", "Centro de Costos"}));
    driver.AnswerModal(Elegir(QStringLiteral("COD_NIVE"), niv1), QStringLiteral("TCaptura"));
    FForm->ZPFSucursalClick(FForm->ZPFSucursal);
    driver.AnswerModal(Elegir(QStringLiteral("RMT_NIVE"), nive), QStringLiteral("TCaptura"));
    FForm->ZPFDependenciaClick(FForm->ZPFDependencia);
    driver.AnswerModal(Elegir(QStringLiteral("COD_UBIF"), zona), QStringLiteral("TCaptura"));
    FForm->ZPFZona->Click();
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto& p = static_cast<TFrmPolitica&>(f);
            // The path is walked from the country down, one double click per level. Each node is
            // looked up only after its parent was double-clicked, so the order of the three pairs
            // matters.
            for (const auto& [tipo, nombre] :
                 {std::pair{"P", "Colombia"}, {"D", "Antioquia"}, {"M", "Bello"}}) {
                TVirtualNode* n = Division(p, QString::fromLatin1(tipo), QString::fromUtf8(nombre));
                EXPECT_NE(n, nullptr) << nombre;
                // Cancelling closes the dialog when a division is missing. Going on would hand a
                // null node to the tree.
                if (!n) return int(mrCancel);
                p.vtsDivPol->SetFocusedNode(n);
                p.vtsDivPol->DblClick();
            }
            // No accept button is pressed here, so the choice rests on the double click on the
            // last node, Bello.
            return int(mrNone);
        },
        QStringLiteral("TFrmPolitica"));
    FForm->ZsDivPol1->Click();
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto& d = static_cast<TFrmDireccion&>(f);
            // The kind of street and the three numbers are the parts of the address. CL, 45, 23
            // and 15 must come out joined as "CL 45 23 15", which is checked in the edit box and
            // again in the table.
            Escoger(d.CmbIndica, QStringLiteral("CL -"));
            Teclear(d.EdtNum1, QStringLiteral("45"));
            Teclear(d.EdtNum2, QStringLiteral("23"));
            Teclear(d.EdtNum3, QStringLiteral("15"));
            d.BtnAceptar->Click();
            return mrNone;
        },
        QStringLiteral("TFrmDireccion"));
    FForm->DBEdtDirUbicClick(FForm->DBEdtDirUbic);
    qry->FieldByName(QStringLiteral("EXT_CORP"))->SetAsString(QStringLiteral("7788"));
    // Every name is computed before the post.
    const auto nombre = [qry](const char* campo) {
        // Values are trimmed, here and on the SQL side of the comparison, so that trailing blanks
        // of fixed-width columns do not count as a difference.
        return qry->FieldByName(QString::fromLatin1(campo))->AsString().trimmed();
    };
    EXPECT_EQ(
        nombre("DtfNomCcost"),
        Leido(QStringLiteral("SELECT NOM_CCOS FROM GN_CCOST WHERE COD_EMPR = 1 AND COD_CCOS = %1").arg(ccos))
            .value(0)
            .toString()
            .trimmed());
    for (const char* campo : {"DtfSucursal", "DtfDependencia", "DtfNombZona"})
        EXPECT_FALSE(nombre(campo).isEmpty()) << campo;
    EXPECT_EQ(nombre("DtfNomPais"), QStringLiteral("Colombia"));
    EXPECT_EQ(nombre("DtfNomDpto"), QStringLiteral("Antioquia"));
    EXPECT_EQ(nombre("DtfNomMpio"), QStringLiteral("Bello"));
    EXPECT_EQ(FForm->DBEdtDirUbic->Text(), QStringLiteral("CL 45 23 15"));
    FForm->ZNvgdrFrm->BtnClick(nbPost);
    // A refused post would leave the dataset inserting, and the identifier read next would not be
    // that of a stored row.
    ASSERT_EQ(qry->State(), dsBrowse);
    const int rmt = qry->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    // Numbers are given out per company: if the highest of company 1 was 12, the new location must
    // be 13.
    EXPECT_EQ(rmt, mayor + 1);
    // Starts with a blank because it is appended to different SELECT lists: the check after the
    // insert, the one after the edit and the one after the delete.
    const QString deLaUbicacion =
        QStringLiteral(" FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt);
    const QVariantList guardada =
        Leido(QStringLiteral(
                  "SELECT COD_CCOS, COD_NIV1, COD_ARBO, IDE_ARBO, RMT_NIVE, COD_ZONA, COD_PAIS, COD_DPTO, "
                  "COD_MPIO, DIR_UBIC, EXT_CORP, ACT_USUA, ACT_ESTA") +
              deLaUbicacion);
    ASSERT_EQ(guardada.size(), 13);
    EXPECT_EQ(guardada[0].toInt(), ccos);
    EXPECT_EQ(guardada[1].toInt(), niv1);
    // No dialog asked for the tree code. It has to come along with the dependency that was picked.
    EXPECT_EQ(guardada[2].toInt(), arbol);
    EXPECT_EQ(guardada[3].toString(), QStringLiteral("BI"));
    EXPECT_EQ(guardada[4].toInt(), nive);
    EXPECT_EQ(guardada[5].toString().trimmed(), zona.trimmed());
    // The codes stored for Colombia, Antioquia and Bello, in that order. The form showed the
    // names, while the table keeps only the numbers.
    EXPECT_EQ((QVariantList{guardada[6].toInt(), guardada[7].toInt(), guardada[8].toInt()}),
              (QVariantList{1, 5, 88}));
    EXPECT_EQ(guardada[9].toString(), QStringLiteral("CL 45 23 15"));
    EXPECT_EQ(guardada[10].toString().trimmed(), QStringLiteral("7788"));
    EXPECT_EQ(guardada[11].toString().trimmed(), QStringLiteral("ADMIN"));
    // ACT_ESTA is 'A' after an insert. The edit further down has to turn it into 'M'.
    EXPECT_EQ(guardada[12].toString(), QStringLiteral("A"));
    // The levels are the dependency's path in the tree.
    // Browsing, the form shows the stored location with its names.
    EXPECT_EQ(FForm->DBEdtRmtUbif->Text(), QString::number(rmt));
    EXPECT_EQ(FForm->DBEdtNomMpio->Text().trimmed(), QStringLiteral("Bello"));
    EXPECT_EQ(FForm->DBEdtDependencia->Text().trimmed(), nombre("DtfDependencia"));

    // -- employees: one picked by hand, the rest of the unit in bulk -------------------------
    ASSERT_TRUE(empleados->Active());
    // The employee list follows the current location, and a location just created has none.
    EXPECT_TRUE(empleados->IsEmpty());
    // Repeats the condition that counted the unit's free contracts and takes the lowest employee
    // code. The contract must be at no location yet, or the row added by hand would not be one of
    // the `libres` expected in the end.
    const QVariantList contrato = Leido(
        QStringLiteral(
            "SELECT C.COD_EMPL, C.NRO_CONT FROM NM_CONTR C WHERE C.COD_EMPR = 1 AND C.IND_ACTI = 'A' AND "
            "C.COD_NIV1 = %1 AND C.COD_CCOS = %2 AND C.RMT_NIVE = %3 AND NOT EXISTS (SELECT 1 FROM SO_UBIEM "
            "U "
            "WHERE U.COD_EMPR = 1 AND U.COD_EMPL = C.COD_EMPL AND U.NRO_CONT = C.NRO_CONT) ORDER BY "
            "C.COD_EMPL")
            .arg(niv1)
            .arg(ccos)
            .arg(nive));
    ASSERT_EQ(contrato.size(), 2);
    FForm->ZNavegador1->BtnClick(nbInsert);
    ASSERT_EQ(empleados->State(), dsInsert);
    // The grid's button acts on the selected column, so the first one is selected before its
    // handler is called directly.
    FForm->DBGrid1->SetSelectedIndex(0);
    driver.AnswerModal(Elegir(QStringLiteral("COD_EMPL"), contrato[0]), QStringLiteral("TCaptura"));
    FForm->DBGrid1EditButtonClick(FForm->DBGrid1);
    // Only the employee was picked, and the contract number has to be filled in from the same row
    // of the picker.
    EXPECT_EQ(empleados->FieldByName(QStringLiteral("NRO_CONT"))->AsString().trimmed(),
              contrato[1].toString().trimmed());
    // This extension marks the row added by hand, so that the check after the bulk load can tell
    // whether that row was left as it was.
    empleados->FieldByName(QStringLiteral("EXT_EMPL"))->SetAsString(QStringLiteral("101"));
    FForm->ZNavegador1->BtnClick(nbPost);
    ASSERT_EQ(empleados->State(), dsBrowse);
    EXPECT_FALSE(empleados->FieldByName(QStringLiteral("DtfNomEmpl"))->AsString().isEmpty());
    driver.AnswerMessage(IDOK);
    FForm->Button1->Click();
    const QString deSusEmpleados =
        QStringLiteral(" FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt);
    // The bulk load adds what is left of the unit. With five free contracts, one was picked by
    // hand and four are loaded, which again makes five. A larger count would mean the hand-picked
    // one was loaded twice.
    EXPECT_EQ(Leido(QStringLiteral("SELECT COUNT(*)") + deSusEmpleados).value(0).toInt(), libres);
    EXPECT_EQ(empleados->RecordCount(), libres);
    // The employee code is written with format 'f' and no decimals. The default format of a double
    // keeps six significant digits and would turn 12345678 into 1.23457e+07.
    EXPECT_EQ(Leido(QStringLiteral("SELECT EXT_EMPL") + deSusEmpleados +
                    QStringLiteral(" AND COD_EMPL = %1").arg(contrato[0].toDouble(), 0, 'f', 0))
                  .value(0)
                  .toString()
                  .trimmed(),
              QStringLiteral("101"));
    EXPECT_EQ(Leido(QStringLiteral("SELECT COUNT(*)") + deSusEmpleados +
                    QStringLiteral(" AND ACT_USUA = 'ADMIN' AND ACT_ESTA = 'A'"))
                  .value(0)
                  .toInt(),
              libres);

    // -- an edit: the dependency from the organisation-level picker, three levels deep -------
    const QString logBase = QStringLiteral("SELECT LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI FROM GN_LOGBO "
                                           "WHERE LOG_TABL = 'SO_UBIFI' ORDER BY LOG_FECH");
    // The log is compared by its growth from here on, so whatever rows earlier steps or the demo
    // data left in it do not matter.
    const int logsAntes = Filas(logBase).size();
    FForm->ZNvgdrFrm->BtnClick(nbEdit);
    ASSERT_EQ(qry->State(), dsEdit);
    // Both are filled by reference inside the answer, which runs while the click on the picker is
    // still in progress, and are compared once the dialog is gone.
    TDatoNivel elegido;
    QList<int> camino;
    driver.AnswerModal(
        [&elegido, &camino](TCustomForm& f) {
            auto& a = static_cast<TFrmGnArbol&>(f);
            TVirtualNode* n = a.vstGnArbol->GetFirst();
            // Rounds 1 and 2 note the code, double-click the node and step to its first child. The
            // loop ends at 3 with `n` on the third level, whose code is added after the loop, so
            // `camino` holds three codes.
            for (int nivel = 1; n && nivel < 3; ++nivel) {
                camino << a.vstGnArbol->GetNodeData<TDatoNivel>(n)->COD_NIVE;
                a.vstGnArbol->SetFocusedNode(n);
                a.vstGnArbol->DblClick();
                // The children are read after the double click, which may be what brings them in.
                // A node without children gives null, which ends the loop and makes the answer
                // cancel.
                n = n->ChildCount() > 0 ? n->Children.front() : nullptr;
            }
            EXPECT_NE(n, nullptr);
            if (!n) return int(mrCancel);
            // The node's data is copied out because the checks need it after the dialog has
            // closed.
            elegido = *a.vstGnArbol->GetNodeData<TDatoNivel>(n);
            camino << elegido.COD_NIVE;
            a.vstGnArbol->SetFocusedNode(n);
            a.BitBtnAceptar->Click();
            return int(mrNone);
        },
        QStringLiteral("TFrmGnArbol"));
    FForm->ZNivel1->Click();
    ASSERT_EQ(elegido.NUM_NIVE, 3);
    qry->FieldByName(QStringLiteral("EXT_CORP"))->SetAsString(QStringLiteral("7799"));
    FForm->ZNvgdrFrm->BtnClick(nbPost);
    ASSERT_EQ(qry->State(), dsBrowse);
    // Only the bulk load's count was said so far.
    EXPECT_EQ(driver.Messages().size(), 1) << driver.Messages().join(u'|').toStdString();
    const QVariantList editada =
        Leido(QStringLiteral("SELECT RMT_NIVE, COD_NIV1, COD_NIV2, COD_NIV3, COD_NIV4, "
                             "COD_NIV5, COD_NIV6, COD_NIV7, EXT_CORP, ACT_ESTA") +
              deLaUbicacion);
    ASSERT_EQ(editada.size(), 10);
    // The location's RMT_NIVE must be the RMT_ANIV of the node chosen in the tree. The two columns
    // carry the same number under different names.
    EXPECT_EQ(editada[0].toInt(), elegido.RMT_ANIV);
    EXPECT_EQ((QList<int>{editada[1].toInt(), editada[2].toInt(), editada[3].toInt()}), camino);
    // RMT_NIVE sits at position 0 of the SELECT, so position k is COD_NIVk. A dependency three
    // levels deep uses 1 to 3, and 4 to 7 must be zero so that nothing of a deeper path remains.
    for (int k = 4; k <= 7; ++k)
        EXPECT_EQ(editada[k].toInt(), 0) << "COD_NIV" << k;
    EXPECT_EQ(editada[8].toString().trimmed(), QStringLiteral("7799"));
    EXPECT_EQ(editada[9].toString(), QStringLiteral("M"));
    QList<QVariantList> logs = Filas(logBase);
    // One post writes one log row, however many fields it changed.
    ASSERT_EQ(logs.size(), logsAntes + 1);
    // The log is read in order of its time stamp, so the last row is the newest.
    EXPECT_EQ(logs.last()[0].toString(), QStringLiteral("E"));
    EXPECT_EQ(logs.last()[1].toString().trimmed(), QStringLiteral("ADMIN"));
    const QString registro = logs.last()[3].toString();
    EXPECT_TRUE(registro.contains(
        QStringLiteral("Identificador: Anterior = %1, Actual = %2").arg(nive).arg(elegido.RMT_ANIV)))
        << registro.toStdString();
    EXPECT_TRUE(registro.contains(QStringLiteral("Anterior = 7788")) &&
                registro.contains(QStringLiteral("Actual = 7799")))
        << registro.toStdString();

    // -- the delete --------------------------------------------------------------------------
    ASSERT_TRUE(qry->Locate(QStringLiteral("RMT_UBIF"), rmt, {}));
    driver.AnswerMessage(IDOK);
    FForm->ZNvgdrFrm->BtnClick(nbDelete);
    // The first message is the one from the bulk load, already counted above, so the comparison
    // starts at the second.
    EXPECT_EQ(driver.Messages().mid(1), QStringList({"Eliminar Registro ?"}));
    EXPECT_TRUE(Leido(QStringLiteral("SELECT RMT_UBIF") + deLaUbicacion).isEmpty());
    EXPECT_FALSE(qry->Locate(QStringLiteral("RMT_UBIF"), rmt, {}));
    // The status line counts what the list holds now.
    EXPECT_EQ(FForm->Panel4->Caption(), QString::number(qry->RecordCount()));
    logs = Filas(logBase);
    // Two rows since the edit began: the one for the edit and now the one for the delete.
    ASSERT_EQ(logs.size(), logsAntes + 2);
    EXPECT_EQ(logs.last()[0].toString(), QStringLiteral("D"));
    EXPECT_EQ(logs.last()[1].toString().trimmed(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(logs.last()[3].toString().contains(QStringLiteral("%1").arg(rmt)))
        << logs.last()[3].toString().toStdString();
    // No prepared answer may be left over. One still waiting would mean that a dialog the session
    // counted on did not open.
    EXPECT_EQ(driver.Pending(), 0);
}

} // namespace
