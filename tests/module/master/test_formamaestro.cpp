// The master form over the locations of the demo database, logged in as the demo's users through a
// real in-process server; every dialog is answered by the test driver, the suite's error library
// included.

#include "module/data/PostgresDemo.h"
#include "LocationsMaster.h"
#include "module/data/DataTestFixture.h"
#include "module/framework/Ugnnorma.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/controls/UZNavegador.h"
#include "module/controls/ZsCmCod.h"
#include "module/host/Gn_globa.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDateTimeField.h"
#include "platform/db/TIntegerField.h"
#include "platform/db/TSmallintField.h"
#include "platform/db/TStringField.h"
#include "platform/dbctrls/TColumn.h"
#include "platform/rtl/DynLibs.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScrollBox.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include "appserver/SqlBackend.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

namespace {

using namespace data_test;

/// The smallest maintenance form: the locations of the selected company, with a detail navigator
/// in the form view.
class TFrmPrueba : public TfrmFormaMaestro {
public:
    // The base constructor runs first, so ScBFrm, PnlStatus and the other inherited parts already
    // exist when this body uses them. The two navigators share one detail source and differ only
    // in their parent: NvgDetalle sits inside ScBFrm and NvgSuelto on PnlStatus. That difference
    // lets WhatEachUserIsOffered tell the restricted navigator from the one left alone.
    explicit TFrmPrueba(TComponent* AOwner) : TfrmFormaMaestro(AOwner) {
        SetName(QStringLiteral("FrmPrueba"));
        QryMaestro = AddLocationsMaster(this);
        // The detail gets no server, provider or statement. The tests read only its ReadOnly flag,
        // so it is not meant to be opened.
        QryDetalle = new SClientDataSet(this);
        QryDetalle->SetName(QStringLiteral("QryDetalle"));
        auto* dtsDetalle = new TDataSource(this);
        dtsDetalle->SetDataSet(QryDetalle);
        NvgDetalle = new TZNavegador(this);
        NvgDetalle->SetName(QStringLiteral("NvgDetalle"));
        // The panel puts one level between ScBFrm and the navigator, so the form's restrictions
        // have to reach nested controls and not just direct children.
        auto* panel = new TPanel(this);
        panel->SetParent(ScBFrm);
        NvgDetalle->SetParent(panel);
        NvgDetalle->SetDataSource(dtsDetalle);
        NvgSuelto = new TZNavegador(this);
        NvgSuelto->SetName(QStringLiteral("NvgSuelto"));
        NvgSuelto->SetParent(PnlStatus);
        NvgSuelto->SetDataSource(dtsDetalle);
        // StartUpFailuresStopBeforeTheData expects the window to be visible even when start-up
        // stops early, and it relies on this call.
        SetVisible(true);
    }
    SClientDataSet* QryMaestro;
    SClientDataSet* QryDetalle;
    TZNavegador* NvgDetalle;
    TZNavegador* NvgSuelto;
};

/// A master with persistent fields and an alias for its table, so that launch criteria can name
/// its fields before it is opened.
class TFrmCriterio : public TfrmFormaMaestro {
public:
    // Each field gets its name, and the string fields their size, before it is attached to the
    // dataset. The form owns them all and frees them with itself.
    explicit TFrmCriterio(TComponent* AOwner) : TfrmFormaMaestro(AOwner) {
        QryMaestro = new SClientDataSet(this);
        QryMaestro->SetRemoteServer(DCOMCnction);
        QryMaestro->SetProviderName(QStringLiteral("DtsPTemporal"));
        QryMaestro->SetSMainTable(QStringLiteral("SO_UBIFI"));
        // The six columns match the six fields created below, so a column added here needs its
        // field too. COD_ARBO must stay out of both: one launch case depends on it naming no field
        // of this master. The alias U is what the criteria are expected to be qualified with.
        QryMaestro->SetCommandText(QStringLiteral(
            "SELECT U.COD_EMPR, U.RMT_UBIF, U.DIR_UBIC, U.ACT_USUA, U.ACT_HORA, U.ACT_ESTA FROM SO_UBIFI U"));
        auto* empr = new TSmallintField(this);
        empr->SetFieldName(QStringLiteral("COD_EMPR"));
        empr->SetDataSet(QryMaestro);
        auto* rmt = new TIntegerField(this);
        rmt->SetFieldName(QStringLiteral("RMT_UBIF"));
        rmt->SetDataSet(QryMaestro);
        auto* dir = new TStringField(this);
        dir->SetFieldName(QStringLiteral("DIR_UBIC"));
        dir->SetSize(200);
        dir->SetDataSet(QryMaestro);
        // The audit panel shows these.
        for (const char* name : {"ACT_USUA", "ACT_ESTA"}) {
            auto* f = new TStringField(this);
            f->SetFieldName(QString::fromLatin1(name));
            // The fifth letter tells the two names apart: ACT_USUA has U there and gets size 8,
            // ACT_ESTA has E and gets size 1.
            f->SetSize(name[4] == 'U' ? 8 : 1);
            f->SetDataSet(QryMaestro);
        }
        auto* hora = new TDateTimeField(this);
        hora->SetFieldName(QStringLiteral("ACT_HORA"));
        hora->SetDataSet(QryMaestro);
        // The data source and the query button must point at the same dataset, and both are wired
        // before the form is shown and AfterConstruction runs.
        dtsFrm->SetDataSet(QryMaestro);
        DBQbe1->SetDataset(QryMaestro);
        SetVisible(true);
    }
    SClientDataSet* QryMaestro;
};

// What a user without editing rights keeps. The CONSULTA and AUDITOR cases compare with exactly
// this set.
constexpr TButtonSet kMover = NavButtons({nbFirst, nbPrior, nbNext, nbLast});
// Also used as a mask: the detail navigator's buttons are cut down to these nine before they are
// compared, so a button outside the set does not affect the check.
constexpr TButtonSet kTodos =
    NavButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});

// Fixture that plays the host program. For each form the order is Session, then any change to the
// session globals, then Start, because start-up reads those globals. FForm holds at most one open
// form; a test that frees it must also set it to null, or TearDown frees it a second time.
class MasterFormTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        FErrorLib = LoadLibrary(QStringLiteral("ZelError.dll"));
        ASSERT_NE(FErrorLib, nullptr) << GetLoadLibraryError().toStdString();
        // The error library is loaded as a separate module, so the test driver is handed to it
        // through an exported function. Without this its dialogs would not reach the driver and
        // nothing would answer them.
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(&driver);
        // The session is cleared before the next two values are set, so that clearing cannot wipe
        // them. Both come back in the checks: DCOM in the caption of InfoBde, ZPelmar in the
        // message to a blocked user.
        ClearModuleSession();
        gStPrograma = QStringLiteral("ZPelmar");
        gStProtocolo = QStringLiteral("DCOM");
    }
    // Undoes SetUp in reverse: the form goes first, while the handlers, the driver hook and the
    // data fixture are still in place, and the base fixture goes last.
    void TearDown() override {
        if (FForm) FForm->Free();
        Application->OnException = nullptr;
        Application->OnHint = nullptr;
        // The library is not unloaded here, so the driver's address is withdrawn instead of being
        // left behind for the next test.
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(nullptr);
        qunsetenv("TESMAR_ROOT");
        DataTest::TearDown();
    }

    /// The host's log-in of `user`; the session handed to the module.
    void Session(const QString& user, const QString& empresa, const QString& clave = kPassword) {
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        // The host logs in with the right password whatever clave says; clave is only what the
        // module is told. A wrong clave therefore gives a valid session whose module log-in fails,
        // which is what the failed log-in case needs.
        gStSesion = host.LogIn(user, kPassword);
        gStUsuarioHost = user;
        gStClaveHost = clave;
        // The company number followed by the user type as one letter: 1C is company 1 with type C,
        // 77C is company 77 with the same type.
        gStEmpresaHost = empresa;
    }

    // A plain new does not run AfterConstruction, so it is called here, once the derived
    // constructor has created the master. FForm is set before that call, so TearDown can still
    // free the form if start-up throws.
    TFrmPrueba* Start() {
        FForm = new TFrmPrueba(Application);
        FForm->AfterConstruction();
        return FForm;
    }

    /// The message of the error library's dialog, answered once.
    /// The message and the kind of error the error library's dialog shows, answered once.
    void ExpectErrorDialog(QString& shown, QString* kind = nullptr) {
        // The answer runs later, when the dialog opens, so shown and the string behind kind must
        // still exist at that moment. The labels are found by name and read as Qt properties; a
        // label that is missing leaves its string as it was, and the caller's isEmpty check then
        // fails.
        driver.AnswerModal([&shown, kind](TCustomForm& form) {
            if (TComponent* lbl = form.FindComponent(QStringLiteral("LblMensaje")))
                shown = lbl->property("Caption").toString();
            if (TComponent* lbl = form.FindComponent(QStringLiteral("LblTipo")); lbl && kind)
                *kind = lbl->property("Caption").toString();
            return mrOk;
        });
    }

    // Reads through FForm, so it needs a form made by Start that has not been freed yet.
    TButtonSet Visible() const { return FForm->ZNvgdrFrm->VisibleButtons(); }

    QTemporaryDir FRoot;
    HMODULE FErrorLib = nullptr;
    TFrmPrueba* FForm = nullptr;
};

class FormaEnMotores : public data_test::OnBothEngines<MasterFormTest> {};

// Each TEST_P of this suite runs twice, once for false and once for true, which select the
// database engine; EngineName supplies the name shown for each run.
INSTANTIATE_TEST_SUITE_P(Motores, FormaEnMotores, ::testing::Bool(), data_test::EngineName);

TEST(MasterPermissions, FlagsFollowTheUserType) {
    struct Case {
        const char* permisos;
        const char* tipo;
        const char* flags;
        bool auditor;
    };
    // The flags start at the third character: 1CNNNSSNNNNXY gives NNNSSNNNN and drops XY. Type C
    // takes them as written and fills missing ones with N. Type A ignores them and gets a fixed
    // set. Type D forces the first five to S and reads the rest, so NNNNNSNSN becomes SSSSSSNSN.
    // An unknown type gets nine refusals.
    const Case cases[] = {
        {"1CSSSSSSSSS", "C", "SSSSSSSSS", false},
        {"1CSSS", "C", "SSSNNNNNN", false},         // missing flags are refused
        {"1CNNNSSNNNNXY", "C", "NNNSSNNNN", false}, // characters after the ninth are ignored
        {"12A", "A", "NNNSSNNNN", true},            // no flags at all: browse and print
        {"1ASSSSSSSSS", "A", "NNNSSNNNN", true},
        {"1DNNNNNSNSN", "D", "SSSSSSNSN", false},
        {"1D", "D", "SSSSSNNNN", false},
        {"1X", "X", "NNNNNNNNN", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.permisos);
        const TPermisos p = TPermisos::Derivar(QString::fromLatin1(c.permisos), QString::fromLatin1(c.tipo));
        QString flags;
        for (const QString& f : p.Flags)
            flags += f;
        EXPECT_EQ(flags, QString::fromLatin1(c.flags));
        EXPECT_EQ(p.Auditor, c.auditor);
    }
}

TEST(MasterCriteria, PairsAndAliasesAreTakenOffTheText) {
    QString cadena = QStringLiteral("AND UPPER(DIR_UBIC) = 'CALLE 1' AND RMT_UBIF = 3");
    bool seguir = true;
    QString vari, valo;
    // The call takes the first pair off cadena itself, so calling again with the same variable
    // reads the next pair. seguir tells whether one is left: true after DIR_UBIC, false after
    // RMT_UBIF. The UPPER call and the quotes are stripped from the results.
    TfrmFormaMaestro::HallarVariyValor(cadena, seguir, vari, valo);
    EXPECT_EQ(vari, "DIR_UBIC");
    EXPECT_EQ(valo, "CALLE1"); // blanks go with the pair
    EXPECT_TRUE(seguir);
    TfrmFormaMaestro::HallarVariyValor(cadena, seguir, vari, valo);
    EXPECT_EQ(vari, "RMT_UBIF");
    EXPECT_EQ(valo, "3");
    EXPECT_FALSE(seguir);

    // The table is found although the text and the name differ in case, and the alias ends at the
    // comma before the second table.
    EXPECT_EQ(TfrmFormaMaestro::AliasTablaPrincipal(
                  QStringLiteral("select a.* from so_ubifi A, gn_empre e where a.cod_empr = e.cod_empr"),
                  QStringLiteral("SO_UBIFI")),
              "A");
    // The word after the table is the keyword WHERE, which must not be taken for an alias.
    EXPECT_EQ(TfrmFormaMaestro::AliasTablaPrincipal(QStringLiteral("SELECT * FROM SO_UBIFI WHERE X = 1"),
                                                    QStringLiteral("SO_UBIFI")),
              "");
}

// Opens the form once for each demo user and checks everything the permissions touch. The expected
// values follow from the users stored in the demo database, so a change to their permissions has
// to be matched in this table.
TEST_P(FormaEnMotores, WhatEachUserIsOffered) {
    struct Case {
        const char* user;
        const char* empresa;
        TButtonSet navegador;
        bool soloLectura, imprimir, qbe, borradoGrupo, borradoRegistro, borradoGeneral, actualizacionGrupo,
            actualizacionRegistro, auditor;
    };
    // The rows differ in telling ways. DIGITA may delete record by record but not with one general
    // statement. OPERADOR lacks delete, so the navigator button and the three delete commands go
    // while both update commands stay. AUDITOR sees what CONSULTA sees, plus the audit columns.
    const Case cases[] = {
        {"ADMIN", "1C", kTodos, false, true, true, true, true, true, true, true, false},
        {"CONSULTA", "1C", kMover, true, true, true, false, false, false, false, false, false},
        {"DIGITA", "1D", kTodos, false, true, true, true, true, false, true, true, false},
        {"AUDITOR", "1A", kMover, true, true, true, false, false, false, false, false, true},
        {"OPERADOR", "1C", kTodos & ~NavButtons({nbDelete}), false, true, true, false, false, false, true,
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        Session(QString::fromLatin1(c.user), QString::fromLatin1(c.empresa));
        TFrmPrueba* f = Start();
        EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
        EXPECT_EQ(Visible(), c.navegador);
        EXPECT_EQ(f->BtnNavigator, c.navegador);
        EXPECT_EQ(f->QryMaestro->ReadOnly(), c.soloLectura);
        EXPECT_EQ(f->spbReporte->Enabled(), c.imprimir);
        EXPECT_EQ(f->Imprimir1->Enabled(), c.imprimir);
        EXPECT_EQ(f->DBQbe1->Enabled(), c.qbe);
        EXPECT_EQ(f->BorradoenGrupo1->Visible(), c.borradoGrupo);
        EXPECT_EQ(f->LogRegistro1->Visible(), c.borradoRegistro);
        EXPECT_EQ(f->LogGeneral1->Visible(), c.borradoGeneral);
        EXPECT_EQ(f->ActualizacionenGrupo1->Visible(), c.actualizacionGrupo);
        EXPECT_EQ(f->LogRegistro2->Visible(), c.actualizacionRegistro);
        EXPECT_EQ(gBoAuditor, c.auditor);
        // The detail navigator in the form view follows the master's restrictions; the one outside
        // it keeps every button.
        EXPECT_EQ(f->NvgDetalle->VisibleButtons() & kTodos, c.navegador);
        EXPECT_EQ(f->QryDetalle->ReadOnly(), c.soloLectura);
        EXPECT_EQ(f->NvgSuelto->VisibleButtons(), DefaultNavButtons);
        // The audit user gets the three audit columns.
        EXPECT_EQ(f->DBGFrm->Columns()->Count() >= 3 &&
                      f->DBGFrm->Columns()->Items(f->DBGFrm->Columns()->Count() - 1)->FieldName() ==
                          QStringLiteral("act_esta"),
                  c.auditor);
        // Normal start: companies listed, the session company selected, the master open and empty.
        EXPECT_EQ(f->cmbEmpresa->Codigos()->Strings(f->cmbEmpresa->ItemIndex()), "1");
        EXPECT_TRUE(f->QryMaestro->Active());
        EXPECT_TRUE(f->QryMaestro->IsEmpty());
        EXPECT_EQ(Application->Tag(), 1);
        EXPECT_TRUE(f->InfoBde->Caption().contains(QStringLiteral("Protocolo: DCOM")));
        f->Free();
        // Cleared together with the Free above, or TearDown would free the form again. The Reset
        // that follows empties the driver's record, because the next user's round begins by
        // expecting no dialogs.
        FForm = nullptr;
        driver.Reset();
    }
}

TEST_P(FormaEnMotores, GuardsRefuseWhatThePermissionsDoNotAllow) {
    Session(QStringLiteral("OPERADOR"), QStringLiteral("1C"));
    TFrmPrueba* f = Start();
    // An empty condition lists every location of the selected company. It is needed because a
    // normal start leaves the master open without rows.
    f->DBQbe1->Zquery(QString());
    ASSERT_GT(f->QryMaestro->RecordCount(), 1);
    const int rmt = f->QryMaestro->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger();
    // No delete permission: refused silently, without the question.
    EXPECT_THROW(f->QryMaestro->Delete(), EAbort);
    EXPECT_TRUE(driver.Met().isEmpty());
    EXPECT_EQ(f->QryMaestro->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger(), rmt);
    f->Free();
    FForm = nullptr;

    Session(QStringLiteral("ADMIN"), QStringLiteral("1C"));
    f = Start();
    f->DBQbe1->Zquery(QString());
    const int antes = f->QryMaestro->RecordCount();
    // The question is the only one; Cancel keeps the record.
    driver.AnswerMessage(IDCANCEL);
    // Cancel ends in the same EAbort as a missing permission. The two are told apart by the
    // driver's record: empty for OPERADOR, one question for ADMIN.
    EXPECT_THROW(f->QryMaestro->Delete(), EAbort);
    ASSERT_EQ(driver.Met().size(), 1);
    EXPECT_EQ(driver.Met()[0].Text, "Eliminar Registro ?");
    EXPECT_EQ(f->QryMaestro->RecordCount(), antes);
    // Edit raises nothing here because ADMIN has the permission; Cancel returns the dataset to
    // browsing before the form is freed.
    f->QryMaestro->Edit();
    EXPECT_EQ(f->QryMaestro->State(), dsEdit);
    f->QryMaestro->Cancel();
}

TEST_P(FormaEnMotores, ReadOnlyUserCannotAppendFromTheGridOrEdit) {
    Session(QStringLiteral("CONSULTA"), QStringLiteral("1C"));
    TFrmPrueba* f = Start();
    f->DBQbe1->Zquery(QString());
    ASSERT_GT(f->QryMaestro->RecordCount(), 1);
    f->QryMaestro->First();
    // The handler takes the key by reference. Leaving VK_DOWN in it lets the grid act on it,
    // setting 0 swallows it. On the last row a data grid would answer the down key by appending a
    // record, which this user may not do.
    Word key = VK_DOWN;
    f->DBGFrmKeyDown(f->DBGFrm, key, 0);
    EXPECT_EQ(key, VK_DOWN); // another row follows: the grid moves as usual
    EXPECT_TRUE(f->QryMaestro->Bof() || f->QryMaestro->RecNo() == 1);
    f->QryMaestro->Last();
    key = VK_DOWN;
    f->DBGFrmKeyDown(f->DBGFrm, key, 0);
    EXPECT_EQ(key, 0); // the last row: no new row
    // The handlers are called directly and not through Edit or Insert, so the EAbort is the
    // guard's own answer and not the refusal of a read-only dataset.
    EXPECT_THROW(f->BeforeEditMaestro(f->QryMaestro), EAbort);
    EXPECT_THROW(f->BeforeInsertMaestro(f->QryMaestro), EAbort);
    EXPECT_EQ(f->QryMaestro->State(), dsBrowse);
    EXPECT_FALSE(f->dtsFrm->AutoEdit());

    // Leaving "no company" does not bring back an insert button the user never had.
    f->cmbEmpresa->Codigos()->Add(QStringLiteral("0"));
    f->cmbEmpresa->Items()->Add(QStringLiteral("(Ninguna)"));
    f->cmbEmpresa->SetItemIndex(1);
    f->cmbEmpresaChange(f->cmbEmpresa);
    f->cmbEmpresa->SetItemIndex(0);
    f->cmbEmpresaChange(f->cmbEmpresa);
    EXPECT_EQ(f->ZNvgdrFrm->VisibleButtons(), kMover);
}

TEST_P(FormaEnMotores, CompanyChangeColoursTheStatusAndTellsTheServer) {
    Session(QStringLiteral("ADMIN"), QStringLiteral("1C"));
    TFrmPrueba* f = Start();
    ASSERT_EQ(f->cmbEmpresa->Codigos()->Count(), 2);
    EXPECT_EQ(f->Panel4->Color(), clBtnFace);
    // ADMIN has two companies, so index 1 is company 2. The handler is called by hand after each
    // SetItemIndex, as a user's choice would call it.
    f->cmbEmpresa->SetItemIndex(1);
    f->cmbEmpresaChange(f->cmbEmpresa);
    EXPECT_EQ(Application->Tag(), 2);
    EXPECT_EQ(gStEmpresa, "2");
    for (TPanel* p : {f->Panel4, f->PD, f->pnlUsuario, f->pnlPrograma, f->pnlEmpresa})
        EXPECT_EQ(p->Color(), clInfoBk);
    EXPECT_TRUE(f->QryMaestro->IsEmpty());
    // The change gives the master a new statement for the new company, and gStSqlBase has to
    // follow it.
    EXPECT_EQ(gStSqlBase, f->QryMaestro->CommandText());
    // The master now lists only company 2's locations.
    f->DBQbe1->Zquery(QString());
    ASSERT_FALSE(f->QryMaestro->IsEmpty());
    for (f->QryMaestro->First(); !f->QryMaestro->Eof(); f->QryMaestro->Next())
        EXPECT_EQ(f->QryMaestro->FieldByName(QStringLiteral("COD_EMPR"))->AsInteger(), 2);
    f->cmbEmpresa->SetItemIndex(0);
    f->cmbEmpresaChange(f->cmbEmpresa);
    for (TPanel* p : {f->Panel4, f->PD, f->pnlUsuario, f->pnlPrograma, f->pnlEmpresa})
        EXPECT_EQ(p->Color(), clBtnFace);

    // The "no company" entry hides the insert button; a real company brings it back.
    f->cmbEmpresa->Codigos()->Add(QStringLiteral("0"));
    f->cmbEmpresa->Items()->Add(QStringLiteral("(Ninguna)"));
    f->cmbEmpresa->SetItemIndex(2);
    f->cmbEmpresaChange(f->cmbEmpresa);
    EXPECT_EQ(Application->Tag(), 0);
    EXPECT_FALSE(f->ZNvgdrFrm->VisibleButtons() & NavButtons({nbInsert}));
    EXPECT_TRUE(f->QryMaestro->Active() && f->QryMaestro->IsEmpty());
    // The second selection finds the insert button already hidden. If the handler remembered that
    // state as the original one, going back to index 0 would not show the button again.
    f->cmbEmpresa->SetItemIndex(2);
    f->cmbEmpresaChange(f->cmbEmpresa); // twice: what was visible before is still remembered
    f->cmbEmpresa->SetItemIndex(0);
    f->cmbEmpresaChange(f->cmbEmpresa);
    EXPECT_EQ(Application->Tag(), 1);
    EXPECT_TRUE(f->ZNvgdrFrm->VisibleButtons() & NavButtons({nbInsert}));

    // The grid's popup: the five colour commands, then the column titles alphabetically; choosing
    // a title selects that column.
    QStringList titulos, esperados;
    TMenuItem* items = f->PpMGrilla->Items();
    for (int i = 0; i < items->Count(); ++i)
        titulos << items->Items(i)->Caption();
    for (int i = 0; i < f->DBGFrm->Columns()->Count(); ++i)
        esperados << f->DBGFrm->Columns()->Items(i)->Title()->Caption();
    ASSERT_GT(esperados.size(), 2);
    // Six more entries than columns: the five colour commands and the separator.
    ASSERT_EQ(titulos.size(), esperados.size() + 6);
    EXPECT_EQ(titulos.mid(0, 6), (QStringList{"Color Foco", "Desactivar Colores", "Colores Default",
                                              "Color Fila A", "Color Fila B", "-"}));
    titulos.remove(0, 6);
    esperados.sort(Qt::CaseInsensitive);
    EXPECT_EQ(titulos, esperados);
    EXPECT_NE(esperados.first(), f->DBGFrm->Columns()->Items(0)->Title()->Caption()); // order differs
    // Entry 8 is the third title in alphabetical order. The click has to lead from a position in
    // the sorted menu back to the grid column with that title, so the titles are compared and not
    // the indexes.
    items->Items(6 + 2)->Click();
    EXPECT_EQ(f->DBGFrm->Columns()->Items(f->DBGFrm->SelectedIndex())->Title()->Caption(), esperados.at(2));

    // Rendered after start-up, for a person to look at.
    const QString folder = QStringLiteral(TESMAR_TEST_BINARY_DIR) + QStringLiteral("/screens");
    // Saving a picture does not create folders, so the path is made first; the fixed bounds below
    // make the picture 1000 by 600.
    QDir().mkpath(folder);
    f->SetBounds(0, 0, 1000, 600);
    EXPECT_TRUE(f->Widget()->grab().save(folder + QStringLiteral("/master_form.png")));
}

TEST_P(FormaEnMotores, StartUpFailuresStopBeforeTheData) {
    struct Case {
        const char* name;
        const char* user;
        const char* empresa;
        const char* servidor;
        bool sesionValida;
        const char* clave;
        const char* mensaje;
        bool errorLibrary;
    };
    // The rows follow the order in which start-up can stop: user type, connection, log-in, launch
    // check. Only the first is told in a plain message box; the others go through the error
    // library's dialog, which is why errorLibrary decides which kind of answer is prepared.
    const Case cases[] = {
        {"bad user type", "ADMIN", "1X", "", true, nullptr, "Tipo de Usuario Invalido", false},
        {"failed connection", "ADMIN", "1C", "127.0.0.1:1", true, nullptr, "", true},
        {"failed log-in", "ADMIN", "1C", "", true, "clave errada", "Error al iniciar sesión: ", true},
        {"failed launch check", "ADMIN", "1C", "", false, nullptr,
         "No ha ejecutado el programa a través del Menú TESMAR HCM o el tiempo de sesión ha sido superado.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session(QString::fromLatin1(c.user), QString::fromLatin1(c.empresa),
                c.clave ? QString::fromUtf8(c.clave) : kPassword);
        // Replaced after Session has logged in properly, so the password and the user are still
        // right and only the launch check can fail.
        if (!c.sesionValida) gStSesion = QStringLiteral("sesion-vencida");
        gStServidor = QString::fromLatin1(c.servidor);
        QString shown;
        // The answer is prepared before Start because the dialog opens during start-up and blocks
        // until it is answered. A plain message needs no variable of its own: its text is read
        // from the driver afterwards.
        if (c.errorLibrary)
            ExpectErrorDialog(shown);
        else
            driver.AnswerMessage(IDOK);
        TFrmPrueba* f = Start();
        if (!c.errorLibrary) shown = driver.Messages().value(0);
        EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.mensaje))) << shown.toStdString();
        EXPECT_FALSE(shown.isEmpty());
        // All four failures leave the same state: no companies listed, the master closed, the
        // window still open.
        EXPECT_EQ(f->cmbEmpresa->Items()->Count(), 0);
        EXPECT_FALSE(f->QryMaestro->Active());
        EXPECT_TRUE(f->Widget()->isVisible());
        // Nothing pending means that the prepared answer was used, so the expected kind of dialog
        // did open.
        EXPECT_EQ(driver.Pending(), 0);
        f->Free();
        FForm = nullptr;
        driver.Reset();
    }
}

TEST_P(FormaEnMotores, LaunchCriteriaOpenTheMasterFiltered) {
    struct Case {
        const char* criterio;
        int filas; // -1: no row, a new record carries the criteria's values
        int rmtNuevo;
    };
    const Case cases[] = {
        {"AND RMT_UBIF = 2", 1, 0},
        {"AND RMT_UBIF = 99999", -1, 99999},
        {"AND COD_ARBO = 5", 0, 0}, // names no field of the master: ignored, the grid opens empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criterio);
        Session(QStringLiteral("ADMIN"), QStringLiteral("1C"));
        // Set after Session and before the form exists, because start-up is what reads the
        // criteria.
        gStCriterio = QString::fromLatin1(c.criterio);
        // FForm is of another class and stays null in this test, so the form is freed at the end
        // of each round.
        auto* f = new TFrmCriterio(Application);
        f->AfterConstruction();
        EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
        TDataSet* ds = f->QryMaestro;
        // A criterion that names a known field gets the company condition in front, qualified with
        // the alias. The case with zero rows is let through, because its criterion is dropped.
        EXPECT_TRUE(f->QryMaestro->CommandText().contains(QStringLiteral("U.COD_EMPR = 1")) || c.filas == 0)
            << f->QryMaestro->CommandText().toStdString();
        if (c.filas > 0) {
            EXPECT_EQ(ds->State(), dsBrowse);
            EXPECT_EQ(ds->RecordCount(), c.filas);
            EXPECT_EQ(ds->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger(), 2);
            // AND RMT_UBIF = 2 has become AND U.RMT_UBIF = 2, with the alias read from FROM
            // SO_UBIFI U.
            EXPECT_TRUE(f->QryMaestro->CommandText().contains(QStringLiteral("AND U.RMT_UBIF = 2")));
        } else if (c.filas < 0) {
            // No location has number 99999, so the form starts a new record with that number
            // filled in. It is cancelled below so that nothing is stored.
            EXPECT_EQ(ds->State(), dsInsert);
            EXPECT_EQ(ds->FieldByName(QStringLiteral("RMT_UBIF"))->AsInteger(), c.rmtNuevo);
            ds->Cancel();
        } else {
            EXPECT_TRUE(ds->Active());
            EXPECT_TRUE(ds->IsEmpty());
        }
        // The flag must be down again once start-up is over, whichever way the criteria went.
        EXPECT_FALSE(gBoCriterioCampo);
        f->Free();
        driver.Reset();
    }
}

TEST_P(FormaEnMotores, ModalDialogsDisableTheFormAndClosingRecordsTheExit) {
    Session(QStringLiteral("ADMIN"), QStringLiteral("1C"));
    TFrmPrueba* f = Start();
    Application->ModalStarted();
    EXPECT_FALSE(f->Enabled());
    EXPECT_FALSE(f->DBGFrm->Enabled());
    Application->ModalFinished();
    EXPECT_TRUE(f->Enabled());
    EXPECT_TRUE(f->DBGFrm->Enabled());

    // A row without FEC_SALI is an entry that has not been closed yet: starting the form makes the
    // count 1 and closing it makes it 0. The program code is stored in capitals, unlike
    // gStPrograma. The count is read through a backend opened for it and not through the form.
    auto salidasAbiertas = [this] {
        std::unique_ptr<SqlBackend> db = OpenDatabase();
        return db
            ->Execute(QStringLiteral("SELECT COUNT(*) FROM SV_SALID WHERE IDE_SESI = :PST_IDE_SESI "
                                     "AND COD_PROG = 'ZPELMAR' AND FEC_SALI IS NULL"),
                      {{QStringLiteral("PST_IDE_SESI"), TFieldType::ftString, gStSesion}})
            .Rows.first()
            .first()
            .toInt();
    };
    EXPECT_EQ(salidasAbiertas(), 1);
    // Close records the exit but leaves the form object and its handlers in place; only Free below
    // removes the handlers.
    f->Close();
    EXPECT_EQ(salidasAbiertas(), 0);

    // Once the form is gone, the application's handlers no longer lead to it.
    EXPECT_TRUE(bool(Application->OnException));
    f->Free();
    FForm = nullptr;
    EXPECT_FALSE(bool(Application->OnException));
    EXPECT_FALSE(bool(Application->OnHint));
}

TEST_P(FormaEnMotores, ErrorsAreShownWithTheirKind) {
    Session(QStringLiteral("ADMIN"), QStringLiteral("1C"));
    TFrmPrueba* f = Start();
    struct Case {
        std::function<void()> raise;
        const char* kind;
    };
    // Three particular types and the general Exception, which gets the kind used when no other one
    // fits.
    const Case cases[] = {
        {[] { throw EDatabaseError(QStringLiteral("falla de la base")); }, "Error de base de datos"},
        {[] { throw EConvertError(QStringLiteral("'x' no es un número")); }, "Error de conversión de datos"},
        {[] { throw EOutOfResources(QStringLiteral("sin recursos")); }, "Recursos del sistema insuficientes"},
        {[] { throw Exception(QStringLiteral("otra falla")); }, "Error de la aplicación"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QString shown, kind;
        ExpectErrorDialog(shown, &kind);
        // Protect runs the action and passes what it throws to the application's error handling,
        // which opens the dialog prepared above.
        Application->Protect(f, c.raise);
        EXPECT_EQ(kind, QString::fromUtf8(c.kind));
        EXPECT_FALSE(shown.isEmpty());
    }
    // Out of memory is raised again rather than shown.
    EXPECT_THROW(f->AppException(f, EOutOfMemory(QStringLiteral("sin memoria"))), EOutOfMemory);
    // A silent abort shows nothing.
    Application->Protect(f, [] { Abort(); });
    // Four dialogs, one for each row of the table: neither the out-of-memory error nor the abort
    // added another.
    EXPECT_EQ(driver.Met().size(), 4);
}

TEST_P(FormaEnMotores, UserWithoutCompaniesKeepsAnEmptyForm) {
    Session(QStringLiteral("SINEMPR"), QStringLiteral("0C"));
    // One plain message is expected. Unlike a blocked user, this one keeps the program running
    // with a closed master.
    driver.AnswerMessage(IDOK);
    TFrmPrueba* f = Start();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages()[0],
              "El Usuario \"SINEMPR\" no tiene permisos para la(s) empresa(s) del sistema.");
    EXPECT_EQ(f->cmbEmpresa->Items()->Count(), 0);
    EXPECT_FALSE(f->QryMaestro->Active());
    EXPECT_FALSE(Application->Terminated());
}

// Last: the blocked user ends the application, which nothing can undo within this program.
TEST_P(FormaEnMotores, ASessionCompanyTheUserMayNotUseOpensTheirFirstCompany) {
    // Company 77 is not one of ADMIN's, so the form falls back to index 0 without a message and
    // publishes that company's number in the application's Tag.
    Session(QStringLiteral("ADMIN"), QStringLiteral("77C"));
    TFrmPrueba* f = Start();
    EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
    ASSERT_GT(f->cmbEmpresa->Items()->Count(), 0);
    EXPECT_EQ(f->cmbEmpresa->ItemIndex(), 0);
    EXPECT_EQ(Application->Tag(), f->cmbEmpresa->Codigos()->Strings(0).toInt());
    EXPECT_TRUE(f->QryMaestro->Active());
}

// UserWithoutCompaniesKeepsAnEmptyForm expects Terminated to be false, so it has to run before
// this test and the next one, which both leave it true.
TEST_P(FormaEnMotores, ZBlockedUserEndsTheApplication) {
    Session(QStringLiteral("INVITADO"), QStringLiteral("1C"));
    driver.AnswerMessage(IDOK);
    TFrmPrueba* f = Start();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages()[0], "Tesmar\rEl usuario INVITADO no tiene acceso al programa ZPelmar");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(f->QryMaestro->Active());
}

TEST_P(FormaEnMotores, ZNoConnectionUserIsToldBeforeAnyLogIn) {
    Session(QStringLiteral("ADMIN"), QStringLiteral("1C"));
    // The session stays valid and only the user's name is taken away, so the message comes from
    // the check on the name.
    gStUsuarioHost.clear();
    driver.AnswerMessage(IDOK);
    TFrmPrueba* f = Start();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages()[0], "Tesmar\rNo Existe Usuario de Conexión a Tesmar!!");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(f->QryMaestro->Active());
}

} // namespace
