// The commands of the master form over the locations of the demo database, through a real
// in-process server; dialogs are answered by the test driver.

#include "module/data/PostgresDemo.h"
#include "LocationsMaster.h"
#include "module/data/DataTestFixture.h"
#include "module/framework/Ugnnorma.h"

#include "module/controls/UTesmarDBgrid.h"
#include "module/controls/UZNavegador.h"
#include "module/controls/ZsCmCod.h"
#include "module/dialogs/UDlgDigiflags.h"
#include "module/dialogs/UGnAcerc.h"
#include "module/framework/UCliAncestro.h"
#include "module/host/Gn_globa.h"
#include "module/notes/ZNotas.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/report/TfrxPreviewForm.h"
#include "platform/report/TfrxReport.h"
#include "platform/report/TfrxReportPage.h"
#include "platform/report/TfrxReportTitle.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TDataModule.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImageList.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TScrollBox.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TToolButton.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include "appserver/SqlBackend.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

namespace {

using namespace data_test;

class TFrmComandos : public TfrmFormaMaestro {
public:
    // Gives the form the name, master dataset and visible state that the commands need. Start-up
    // proper happens later, in AfterConstruction, which `Start` calls by hand after the test's own
    // adjustments.
    explicit TFrmComandos(TComponent* AOwner) : TfrmFormaMaestro(AOwner) {
        SetName(QStringLiteral("FrmComandos"));
        QryMaestro = AddLocationsMaster(this);
        SetVisible(true);
    }
    // Owned by the form, which frees it. Pointers to it are invalid after `Stop`.
    SClientDataSet* QryMaestro;
};

class MasterCommandsTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        // Points the suite's root folder, written as c:\Tesmar in its own paths, at a temporary
        // folder. It must be set before the form starts, because texts, saved queries and help are
        // looked up below it.
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        FErrorLib = LoadLibrary(QStringLiteral("ZelError.dll"));
        ASSERT_NE(FErrorLib, nullptr) << GetLoadLibraryError().toStdString();
        // The library opens dialogs of its own, so it is given the fixture's driver as well.
        // Without the hook those dialogs would not reach the prepared answers.
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(&driver);
        // The session globals are cleared first and the program name and protocol set afterwards,
        // as the clearing would otherwise undo them. The program name decides which reports,
        // charts and help file belong to the form.
        ClearModuleSession();
        gStPrograma = QStringLiteral("ZPelmar");
        gStProtocolo = QStringLiteral("DCOM");
    }
    void TearDown() override {
        // A test that called `Stop` has already set the pointer to null. The form goes before the
        // base class takes down what the test data stands on.
        if (FForm) FForm->Free();
        Application->OnException = nullptr;
        Application->OnHint = nullptr;
        // The driver belongs to the fixture and dies with it, while the library can stay loaded,
        // so its pointer has to be withdrawn here.
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(nullptr);
        qunsetenv("TESMAR_ROOT");
        DataTest::TearDown();
    }

    /// Logs `user` in and opens the form on company 1's locations; `ajuste` changes the form
    /// before its start-up.
    TFrmComandos* Start(const QString& user, const QString& empresa = QStringLiteral("1C"),
                        const std::function<void(TFrmComandos*)>& ajuste = {}) {
        // A connection used just for the log-in. It leaves the session, user, password and company
        // in the globals, which have to be filled before the form is built and started.
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        gStSesion = host.LogIn(user, kPassword);
        gStUsuarioHost = user;
        gStClaveHost = kPassword;
        gStEmpresaHost = empresa;
        FForm = new TFrmComandos(Application);
        // Runs between construction and start-up, for changes that start-up itself must see, such
        // as another base query, a tag on the query button or a report owned by the form.
        if (ajuste) ajuste(FForm);
        FForm->AfterConstruction();
        // An empty criterion opens the master on the rows of the company, so tests begin with an
        // active dataset.
        FForm->DBQbe1->Zquery(QString());
        return FForm;
    }
    void Stop() {
        FForm->Free();
        // Cleared so that `TearDown` does not free the form a second time, and so that a test can
        // call `Start` again.
        FForm = nullptr;
    }
    QVariant Valor(const char* campo) const {
        // Reads the current row of the master, so the result depends on where the test left the
        // cursor. The form must be running.
        return FForm->QryMaestro->FieldByName(QString::fromLatin1(campo))->Value();
    }
    QString Textos() const {
        QFile f(FRoot.path() + QStringLiteral("/Version/textos.ini"));
        // A missing file and an empty one give the same empty text, which is what the test for
        // "nothing was written" relies on.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    /// Runs a statement on the demo database the server uses.
    SqlResult Sql(const QString& sql) const {
        // Opens the database anew for each statement, apart from the form's own connection, so
        // expected values do not come from the code under test.
        std::unique_ptr<SqlBackend> db = OpenDatabase();
        return db->Execute(sql, {});
    }
    // Needs a statement that returns at least one row, since the first one is read without a
    // check.
    int Count(const QString& sql) const { return Sql(sql).Rows.first().first().toInt(); }
    /// Writes a file below the suite root.
    void Write(const QString& path, const QString& text) const {
        const QString full = FRoot.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        // A failed assertion here leaves only this helper. The test that called it goes on,
        // already marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QString Read(const QString& path) const {
        QFile f(FRoot.filePath(path));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    /// Waits for a file a started program writes.
    /// What a started program wrote to `path`: the file may exist before its content does.
    QString WaitFor(const QString& path) const {
        // Polls every 25 ms, at most 200 times, which makes about five seconds. A missing file
        // also has size 0, so one condition covers both cases. After the limit, what is there is
        // returned, possibly nothing.
        for (int i = 0; i < 200 && QFileInfo(path).size() == 0; ++i)
            QThread::msleep(25);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

    // The temporary folder is removed when the fixture is destroyed, so files written by one test
    // are not seen by the next.
    QTemporaryDir FRoot;
    HMODULE FErrorLib = nullptr;
    TFrmComandos* FForm = nullptr;
};

// Gives the fixture an engine parameter. Tests declared with TEST_P on it run on both engines,
// while those declared with TEST_F on the plain fixture run once.
class ComandosEnMotores : public data_test::OnBothEngines<MasterCommandsTest> {};

INSTANTIATE_TEST_SUITE_P(Motores, ComandosEnMotores, ::testing::Bool(), data_test::EngineName);

TEST_P(ComandosEnMotores, PasteRepeatsTheCopiedRecordWithFreshAuditFields) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    TClientDataSet* q = f->QryMaestro;
    ASSERT_GT(q->RecordCount(), 1);
    // The copy is taken from the last row and pasted while the cursor is on the first. Values
    // taken from the current row instead of the copy would then be noticed, which is why more than
    // one row is required.
    q->Last();
    const QVariant dir = Valor("DIR_UBIC"), rmt = Valor("RMT_UBIF"), hora = Valor("ACT_HORA");
    ASSERT_FALSE(VarIsNull(dir));
    f->SpeedButton2->Click();
    EXPECT_TRUE(f->gBoCopyPaste);
    q->First();
    // A pending edit is dropped before the new record.
    q->Edit();
    // If the edit were posted instead of dropped, this text would still be in the first row after
    // the cancel below, where it is looked for again.
    q->FieldByName(QStringLiteral("DIR_UBIC"))->SetValue(QStringLiteral("CAMBIO SIN GUARDAR"));
    f->SpeedButton4->Click();
    EXPECT_EQ(q->State(), dsInsert);
    EXPECT_EQ(Valor("DIR_UBIC"), dir);
    // The identifier is repeated along with the other fields. The new record is cancelled below
    // and not posted.
    EXPECT_EQ(Valor("RMT_UBIF"), rmt);
    // User, time and state are not part of what is repeated: they come from the session and the
    // moment of pasting, and the state is 'A' as for a new record.
    EXPECT_EQ(Valor("ACT_USUA").toString(), gStUsuario);
    EXPECT_FALSE(gStUsuario.isEmpty());
    EXPECT_EQ(Valor("ACT_ESTA").toString(), "A");
    EXPECT_FALSE(VarIsNull(Valor("ACT_HORA")));
    EXPECT_NE(Valor("ACT_HORA"), hora);
    q->Cancel();
    q->First();
    EXPECT_NE(Valor("DIR_UBIC").toString(), "CAMBIO SIN GUARDAR");
    Stop();

    // Without a copy only the audit fields are filled.
    f = Start(QStringLiteral("ADMIN"));
    // The form was started afresh, so it holds no copied record, and the fields stay null apart
    // from the audit ones.
    f->SpbPegarClick(nullptr);
    EXPECT_EQ(f->QryMaestro->State(), dsInsert);
    EXPECT_TRUE(VarIsNull(Valor("DIR_UBIC")));
    EXPECT_TRUE(VarIsNull(Valor("RMT_UBIF")));
    EXPECT_EQ(Valor("ACT_ESTA").toString(), "A");
    f->QryMaestro->Cancel();
    Stop();

    // A refused insert stops the paste before any field is set.
    f = Start(QStringLiteral("ADMIN"));
    f->spCopiarClick(nullptr);
    // The permission is withdrawn after the form has started, so the refusal has to come from the
    // paste itself. It ends in a silent EAbort with the dataset still browsing.
    gStPermInsertar = QStringLiteral("N");
    EXPECT_THROW(f->SpeedButton4Click(nullptr), EAbort);
    EXPECT_EQ(f->QryMaestro->State(), dsBrowse);
    f->Free();
    FForm = nullptr;
    // This user is stopped by the dataset and not by the permission flag, hence a different
    // exception. In both cases no half-made record may remain.
    f = Start(QStringLiteral("CONSULTA"));
    f->spCopiarClick(nullptr);
    EXPECT_THROW(f->SpeedButton4Click(nullptr), EDatabaseError); // read-only master
    EXPECT_EQ(f->QryMaestro->State(), dsBrowse);
}

TEST_P(ComandosEnMotores, CutKeepsTheValuesAndEmptiesTheRecord) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    const QVariant dir = Valor("DIR_UBIC");
    f->SpbCortarClick(nullptr);
    EXPECT_EQ(f->QryMaestro->State(), dsEdit);
    EXPECT_TRUE(VarIsNull(Valor("DIR_UBIC")));
    // The copy holds one value per field and is addressed by the field's index, so its size has to
    // equal the field count.
    ASSERT_EQ(f->gVaRegistroCopiado.size(), f->QryMaestro->FieldCount());
    EXPECT_EQ(f->gVaRegistroCopiado.at(f->QryMaestro->FieldByName(QStringLiteral("DIR_UBIC"))->Index()), dir);
    // Cutting empties the fields in an edit that is not posted, so cancelling brings the stored
    // values back.
    f->QryMaestro->Cancel();
    EXPECT_EQ(Valor("DIR_UBIC"), dir);
}

TEST_P(ComandosEnMotores, ViewSwitchesBetweenGridAndForm) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    ASSERT_FALSE(f->ScBFrm->Visible());
    // Only the change of the tab stop is tested, not a fixed value: switching the view turns it
    // over and switching back restores it. The menu item below leaves it alone.
    const bool tab = f->DBGFrm->TabStop();
    f->SpeedButton1->Click();
    EXPECT_TRUE(f->ScBFrm->Visible());
    EXPECT_NE(f->DBGFrm->TabStop(), tab);
    // A double click in the grid switches the same way.
    f->DBGFrm->OnDblClick(f->DBGFrm);
    EXPECT_FALSE(f->ScBFrm->Visible());
    EXPECT_EQ(f->DBGFrm->TabStop(), tab);
    // The menu item only shows or hides the form view.
    f->Tabla1Click(nullptr);
    EXPECT_TRUE(f->ScBFrm->Visible());
    EXPECT_EQ(f->DBGFrm->TabStop(), tab);
    f->Tabla1Click(nullptr);
    EXPECT_FALSE(f->ScBFrm->Visible());
}

TEST_P(ComandosEnMotores, ChosenColoursAreSavedAtCloseWhenTheUserAgrees) {
    // The folder exists before the form closes, so a missing texts file after "No" means that
    // nothing was saved, not that it could not be.
    QDir().mkpath(FRoot.path() + QStringLiteral("/Version"));
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    EXPECT_FALSE(gBoColoresCambiados);
    const TColor foco = f->DBGFrm->ColorFoco();
    // A cancelled colour dialog must keep the old colour and must not count as a change, or the
    // form would ask about saving on close.
    driver.CancelColor();
    f->ColorFoco1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFoco(), foco);
    EXPECT_FALSE(gBoColoresCambiados);

    // Switching colours off is done by giving both kinds of row the same colour. The default that
    // follows restores the white and clInfoBk alternation.
    f->DesactivarColores1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clInfoBk);
    EXPECT_EQ(f->DBGFrm->ColorFilaB(), clInfoBk);
    f->ColoresDefault1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clWhite);
    EXPECT_EQ(f->DBGFrm->ColorFilaB(), clInfoBk);
    EXPECT_EQ(f->DBGFrm->ColorFoco(), clHighlight);

    // The answers are used in the order they were queued, so the handlers below must be called in
    // the same order: row A gets red, row B 0x123456 and the focus white.
    driver.AnswerColor(clRed).AnswerColor(TColor(0x123456)).AnswerColor(clWhite);
    f->ColorFilaA1Click(nullptr);
    f->ColorFilaB1Click(nullptr);
    f->ColorFoco1Click(nullptr);
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clRed);
    EXPECT_EQ(f->DBGFrm->ColorFilaB(), TColor(0x123456));
    EXPECT_EQ(f->DBGFrm->ColorFoco(), clWhite);
    EXPECT_TRUE(gBoColoresCambiados);

    // "No" writes nothing.
    driver.AnswerMessage(IDNO);
    f->Close();
    // Closing does not destroy the form, which is why `Stop` is still needed before the next
    // start.
    EXPECT_TRUE(Textos().isEmpty());
    Stop();

    f = Start(QStringLiteral("ADMIN"));
    driver.AnswerColor(TColor(0x00ABCDEF));
    f->ColorFilaB1Click(nullptr);
    driver.AnswerMessage(IDYES);
    f->Close();
    const QString textos = Textos();
    EXPECT_TRUE(textos.contains(QStringLiteral("[GRILLA]"))) << textos.toStdString();
    // Colours are written as a dollar sign and eight hexadecimal digits, so 0xABCDEF appears as
    // $00ABCDEF. The two colours that were not changed are saved along with it.
    EXPECT_TRUE(textos.contains(QStringLiteral("ColorFilaB=$00ABCDEF"))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("ColorFilaA="))) << textos.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("ColorFoco="))) << textos.toStdString();
}

TEST_P(ComandosEnMotores, ColumnSumAddsTheSelectedNumericColumnOfTheQuery) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    // A selection whose condition holds a literal: the literal keeps its case in the sum's query.
    Sql(QStringLiteral(
        "UPDATE SO_UBIFI SET DIR_UBIC = 'Calle ' || RMT_UBIF WHERE COD_EMPR = 1 AND RMT_UBIF <= 3"));
    // The literal is in mixed case on purpose. LIKE is case-sensitive in PostgreSQL, so a query
    // text turned to capitals would look for 'CALLE%' and miss the rows prepared above.
    const QString condicion = QStringLiteral(" WHERE COD_EMPR = 1 AND DIR_UBIC LIKE 'Calle%'");
    // The dataset is closed before it gets a new text and opened again after, so the sum has to
    // work from this query and not from the one used at start-up.
    f->QryMaestro->Close();
    f->QryMaestro->SetCommandText(
        QStringLiteral(
            "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EXT_CORP, ACT_USUA, ACT_HORA, ACT_ESTA FROM SO_UBIFI") +
        condicion + QStringLiteral(" ORDER BY RMT_UBIF"));
    f->QryMaestro->Open();
    ASSERT_FALSE(f->QryMaestro->IsEmpty());
    // The expected sum leaves out the ORDER BY that the master's text carries. PostgreSQL refuses
    // to order a plain aggregate by a column that is not grouped.
    const double esperado =
        Sql(QStringLiteral("SELECT SUM(RMT_UBIF) FROM SO_UBIFI") + condicion).Rows.first().first().toDouble();
    ASSERT_GT(esperado, 0);
    TField* rmt = f->QryMaestro->FieldByName(QStringLiteral("RMT_UBIF"));
    // The command works on the grid that has the focus and on its selected column, so both are set
    // before it is called.
    f->SetActiveControl(f->DBGFrm);
    f->DBGFrm->SetSelectedField(rmt);
    driver.AnswerMessage(IDOK);
    f->SumatoriaColumna1->Action()->trigger();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages().first(), rmt->DisplayLabel() + QStringLiteral(" : ") +
                                             FormatFloat(QStringLiteral("#,###.##"), esperado));

    // A date column is refused with the type message.
    f->DBGFrm->SetSelectedField(f->QryMaestro->FieldByName(QStringLiteral("ACT_HORA")));
    try {
        f->SumatoriaColumna1Click(nullptr);
        ADD_FAILURE() << "a date column was summed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Funcionalidad No Aplica Para Este Tipo de Dato!!!");
    }
    // Still the one message from the first sum: the refusal is raised as an exception and does not
    // show a total.
    EXPECT_EQ(driver.Messages().size(), 1);
}

TEST_P(ComandosEnMotores, AuditDateFilterFindsTheWholeDaysOfTheCompany) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    TClientDataSet* q = f->QryMaestro;
    ASSERT_FALSE(q->IsEmpty());
    // Count, from the unfiltered master, the rows stamped on the day of the first row.
    const QDate dia = Valor("ACT_HORA").toDateTime().date();
    ASSERT_TRUE(dia.isValid());
    // Counted before the filter is applied, as the filter replaces the master's query and the
    // other rows are then no longer there to count.
    int esperados = 0;
    for (q->First(); !q->Eof(); q->Next())
        if (Valor("ACT_HORA").toDateTime().date() == dia) ++esperados;

    f->SpFiltroFecha->Click();
    EXPECT_TRUE(f->PnlFecFilt->Visible());
    EXPECT_EQ(f->EdtFecIfil->Text(), DateToStr(Date()));
    EXPECT_EQ(f->EdtFecFfil->Text(), DateToStr(Date()));

    // Bad or inconsistent dates leave the panel open and the query as it was.
    const QString texto = q->CommandText();
    struct Caso {
        QString inicio, fin;
        const char* mensaje;
    };
    // The cases cover an unreadable start, an unreadable end, and two valid dates in the wrong
    // order, the start being one day after the end.
    const Caso casos[] = {
        {QStringLiteral("31/02/x"), DateToStr(dia), "Formato de Fecha no válido"},
        {DateToStr(dia), QStringLiteral("99"), "Formato de Fecha no válido"},
        {DateToStr(dia.addDays(1)), DateToStr(dia),
         "Fechas de Auditoria inconsistentes: La fecha inicial no puede ser mayor a la final"},
    };
    for (const Caso& c : casos) {
        f->EdtFecIfil->SetText(c.inicio);
        f->EdtFecFfil->SetText(c.fin);
        try {
            f->SpFecFiltrClick(nullptr);
            ADD_FAILURE() << "accepted " << c.inicio.toStdString() << " - " << c.fin.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensaje);
        }
        EXPECT_TRUE(f->PnlFecFilt->Visible());
        EXPECT_EQ(q->CommandText(), texto);
    }

    // From the day to the same day: every row stamped at any time of it, only of company 1.
    f->EdtFecIfil->SetText(DateToStr(dia));
    // Start and end are the same day. An upper limit taken as that day at midnight would lose
    // nearly every row, so the filter has to reach to the end of the day to match `esperados`.
    f->EdtFecFfil->SetText(DateToStr(dia));
    f->SpFecFiltr->Click();
    EXPECT_FALSE(f->PnlFecFilt->Visible());
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), esperados);
    // Starts out invalid, which Qt orders before valid times, so the first row passes the
    // comparison without a special case.
    QDateTime anterior;
    for (q->First(); !q->Eof(); q->Next()) {
        EXPECT_EQ(Valor("COD_EMPR").toInt(), 1);
        EXPECT_EQ(Valor("ACT_HORA").toDateTime().date(), dia);
        EXPECT_LE(anterior, Valor("ACT_HORA").toDateTime()); // ordered by the stamp
        anterior = Valor("ACT_HORA").toDateTime();
    }
}

TEST_P(ComandosEnMotores, DateEditsTakeOnlyDateKeysAndRefuseBadDatesOnExit) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    // The handler gets the key by reference. An accepted key comes back unchanged: a digit, the
    // date separator, backspace (8) and enter (13).
    for (QChar k : {QChar(u'5'), FormatSettings.DateSeparator, QChar(8), QChar(13)}) {
        QChar key = k;
        f->EdtFecFiltKeyPress(f->EdtFecIfil, key);
        EXPECT_EQ(key, k);
    }
    // A refused key is set to 0, which makes the edit ignore it. The third key is a hyphen unless
    // that is the date separator of the current settings, in which case a full stop takes its
    // place.
    for (QChar k : {QChar(u'a'), QChar(u' '),
                    QChar(u'-') == FormatSettings.DateSeparator ? QChar(u'.') : QChar(u'-')}) {
        QChar key = k;
        f->EdtFecFiltKeyPress(f->EdtFecIfil, key);
        EXPECT_EQ(key, QChar(0)) << QString(k).toStdString();
    }
    f->SpFiltroFecha->Click();
    // Opening the panel has just filled in today's date, so leaving the box raises nothing.
    EXPECT_NO_THROW(f->EdtFecFiltExit(f->EdtFecIfil));
    // Neither 45 can be a month, so the text is refused whatever the order of day and month.
    f->EdtFecIfil->SetText(QStringLiteral("45/45/2020"));
    try {
        f->EdtFecFiltExit(f->EdtFecIfil);
        ADD_FAILURE() << "an invalid date was accepted";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Formato de Fecha no Válido");
    }
}

TEST_P(ComandosEnMotores, AboutBoxShowsTheServerDateOfTheLogIn) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    ASSERT_FALSE(f->gStSvrDate.isEmpty());
    QString fecha;
    // The caption is read while the dialog is open and compared after it has closed.
    driver.AnswerModal(
        [&fecha](TCustomForm& form) {
            fecha = static_cast<TFrmGnAcerc&>(form).LblFechaServidor->Caption();
            return mrOk;
        },
        QStringLiteral("TFrmGnAcerc"));
    f->AcercadeTesmar1Click(nullptr);
    EXPECT_EQ(fecha, f->gStSvrDate);
}

TEST_P(ComandosEnMotores, ReportPreviewsTakeTheApplicationTitleAndOnlyTheSystemMenu) {
    // A report of the form is hooked by the start-up; one of a data module by the call without
    // arguments, as the location form does for its data module.
    TfrxReport* propio = nullptr;
    // The report is created in the adjustment step, before start-up looks through the form's
    // components. One created after `Start` would be missed.
    TFrmComandos* f = Start(QStringLiteral("ADMIN"), QStringLiteral("1C"), [&propio](TFrmComandos* forma) {
        propio = new TfrxReport(forma);
        propio->SetName(QStringLiteral("frxPropio"));
    });
    TDataModule modulo(Application);
    auto* ajeno = new TfrxReport(&modulo);
    auto* suelto = new TfrxReport(nullptr);
    // Start-up reaches only the form's own reports. The report owned by the data module has to
    // wait for the static call below, and the one without an owner is not found by that call
    // either.
    EXPECT_TRUE(propio->OnPreview);
    EXPECT_FALSE(ajeno->OnPreview);
    TfrmFormaMaestro::NvAsignarRptPreview();
    const QString titulo = Application->Title();
    Application->SetTitle(QStringLiteral("Ubicación Física"));
    for (TfrxReport* r : {propio, ajeno}) {
        // A page with a title gives the report something to prepare, so that the preview has
        // content to open with.
        auto* pagina = new TfrxReportPage(r);
        new TfrxReportTitle(pagina);
        ASSERT_TRUE(r->OnPreview) << r->Name().toStdString();
        r->PrepareReport();
        driver.AnswerModal(
            [](TCustomForm& form) {
                EXPECT_EQ(form.Caption(), QStringLiteral("Ubicación Física"));
                EXPECT_EQ(form.BorderIcons(), int(biSystemMenu));
                return mrCancel;
            },
            QStringLiteral("TfrxPreviewForm"));
        r->ShowPreparedReport();
    }
    EXPECT_FALSE(suelto->OnPreview);
    // This report has no owner to free it. The other two go with the form and the data module.
    delete suelto;
    // The title belongs to the application and would otherwise be carried into later tests.
    Application->SetTitle(titulo);
    (void)f;
}

// -- Tools menu, pictures --------------------------------------------------------------------

QStringList Captions(const TMenuItem* menu) {
    // Lists direct children only, in menu order. Separators show up as "-", so a comparison with
    // this list also checks where they stand.
    QStringList captions;
    for (int i = 0; i < menu->Count(); ++i)
        captions << menu->Items(i)->Caption();
    return captions;
}

TEST_P(ComandosEnMotores, ToolsMenuIsBuiltOnceInOrderWithPictures) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    EXPECT_EQ(Captions(f->Correo1),
              (QStringList{"&Correo", "-", "&Reportes", "&Graficas", "Combinación con &Word", "-",
                           "&Sumatoria Columna", "Calculadora"}));
    // Before the first query by example each of the three submenus has just its fixed commands.
    // Stored entries are added behind them later.
    for (TMenuItem* m : {f->Reportes1, f->Graficas1, f->CombinacionWord1}) {
        EXPECT_EQ(Captions(m), (QStringList{"&Insertar", "&Eliminar", "E&ditar"}));
        EXPECT_TRUE(m->Enabled());
    }
    for (TMenuItem* m :
         {f->Correo2, f->Reportes1, f->Graficas1, f->CombinacionWord1, f->SumatoriaColumna1, f->Calculadora1,
          f->ExportarExcel1, f->ExportarAccess1, f->Imprimir3, f->PrepararPgina1, f->Imprimir1, f->Cortar1,
          f->Copiar1, f->Pegar1, f->QBE1, f->Tabla1, f->Ayuda1})
        EXPECT_EQ(m->Bitmap()->Width(), 16) << m->Caption().toStdString();
    EXPECT_EQ(Captions(f->Texto1->Parent()),
              (QStringList{"Texto", "XML", "&Exportar a Excel", "Exportar a MS Acces&s"}));
    // The help menu leaves the calculator to the Tools menu.
    EXPECT_FALSE(f->zzz1->Visible());
    EXPECT_FALSE(f->N1->Visible());
    EXPECT_TRUE(f->Ayuda1->Visible());
    EXPECT_FALSE(f->Cortar1->Visible());
    // Toolbar pictures show two states side by side; the notes button shows the form's notes state.
    for (TSpeedButton* b :
         {f->SpdBttnCorreo, f->SpeedButton2, f->SpeedButton4, f->SpExportaExcel, f->SpBAyuda}) {
        // Each picture is two 16-pixel halves side by side, normal and disabled, hence a width of
        // 32. The two rendered states must differ, or a disabled button would look like an enabled
        // one.
        EXPECT_EQ(b->NumGlyphs(), 2) << b->Name().toStdString();
        EXPECT_EQ(b->Glyph()->Width(), 32) << b->Name().toStdString();
        EXPECT_NE(b->GlyphImage(bsUp), b->GlyphImage(bsDisabled)) << b->Name().toStdString();
    }
    EXPECT_FALSE(f->NotasTesmar->Glyph()->Empty());
    const TControl* botones[] = {f->SpdBttnCorreo,  f->SpeedButton2,  f->SpeedButton4,    f->spbReporte,
                                 f->spbPreview,     f->ZNvgdrFrm,     f->DBQbe1,          f->SpeedButton1,
                                 f->SpdBttnGraph,   f->NotasTesmar,   f->SpdBttnReportes, f->SpBAyuda,
                                 f->SpExportaExcel, f->spAccessExport};
    // Each button is compared with the one before it, so the array is the expected order from left
    // to right. Two buttons at the same position also fail.
    for (size_t i = 1; i < std::size(botones); ++i)
        EXPECT_LT(botones[i - 1]->Left(), botones[i]->Left()) << botones[i]->Name().toStdString();
    EXPECT_EQ(f->ImageList1->Count(), 1);
    EXPECT_TRUE(Screen->HasCursor(5));

    // A second show does not build the menu again.
    f->SetVisible(false);
    f->SetVisible(true);
    // Eight entries, as in the list checked at the start. A menu built a second time would have
    // more.
    EXPECT_EQ(f->Correo1->Count(), 8);

    // Rendered with the Tools menu open, for a person to look at.
    f->SetBounds(0, 0, 1000, 600);
    // The grabbed picture shows the window without its open menu, which is a window of its own.
    // The menu is therefore grabbed separately and painted just below its title in the bar.
    QPixmap forma = f->Widget()->grab();
    auto* barra = f->Widget()->findChild<QMenuBar*>();
    ASSERT_NE(barra, nullptr);
    QMenu* menu = f->Correo1->SubMenu();
    menu->adjustSize();
    const QRect donde = barra->actionGeometry(f->Correo1->Action());
    {
        // The inner block ends the painter's life before the pixmap is saved, as a picture still
        // being painted on should not be written out.
        QPainter p(&forma);
        p.drawPixmap(barra->mapTo(f->Widget(), donde.bottomLeft()), menu->grab());
    }
    const QString folder = QStringLiteral(TESMAR_TEST_BINARY_DIR) + QStringLiteral("/screens");
    QDir().mkpath(folder);
    EXPECT_TRUE(forma.save(folder + QStringLiteral("/master_tools_menu.png")));

    // The grid popup's colour items reach the grid.
    f->PpMGrilla->Items()->FindItem(QStringLiteral("Desactivar Colores"))->Click();
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clInfoBk);
    EXPECT_TRUE(gBoColoresCambiados);
    f->PpMGrilla->Items()->FindItem(QStringLiteral("Colores Default"))->Click();
    EXPECT_EQ(f->DBGFrm->ColorFilaA(), clWhite);
    driver.AnswerColor(clRed);
    f->PpMGrilla->Items()->FindItem(QStringLiteral("Color Fila B"))->Click();
    EXPECT_EQ(f->DBGFrm->ColorFilaB(), clRed);
    // The flag is a global that outlives the form. It is cleared so that the colours changed here
    // are not offered for saving later.
    gBoColoresCambiados = false;
}

TEST_P(ComandosEnMotores, UserWithoutPrintPermissionFindsReportsAndExportsDisabled) {
    // The permissions are changed before the log-in, so the form starts with them. The user code
    // is compared in capitals, so its stored spelling does not matter.
    Sql(QStringLiteral("UPDATE SV_PERMI SET FLA_PERM = 'SSSSNNNNN' WHERE UPPER(COD_USUA) = 'OPERADOR'"));
    TFrmComandos* f = Start(QStringLiteral("OPERADOR"));
    ASSERT_FALSE(f->SpdBttnReportes->Enabled());
    for (TMenuItem* m :
         {f->Reportes1, f->Graficas1, f->CombinacionWord1, f->ExportarExcel1, f->ExportarAccess1})
        EXPECT_FALSE(m->Enabled()) << m->Caption().toStdString();
    // Mail, column sum and calculator do not depend on the print permission and must stay enabled.
    for (TMenuItem* m : {f->Correo2, f->SumatoriaColumna1, f->Calculadora1})
        EXPECT_TRUE(m->Enabled()) << m->Caption().toStdString();
}

// -- query by example and saved queries ------------------------------------------------------

TEST_P(ComandosEnMotores, FirstQueryByExampleListsTheStoredReportsChartsAndMerges) {
    // The program name is stored in capitals here, while the session has it as ZPelmar. The report
    // must be listed all the same, so the comparison has to ignore case.
    Sql(QStringLiteral(
        "INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP) "
        "VALUES ('ADMIN', '2024-01-01 00:00:00', 'A', 'ZPELMAR', 3, 'Ubicaciones', 'x')"));
    Sql(QStringLiteral(
        "INSERT INTO GN_DGRAF (FOR_DGRA, RMT_DGRA, NOM_DGRA) VALUES ('ZPelmar', 7, 'Por zona')"));
    // Belongs to another program and must not appear among this form's charts.
    Sql(QStringLiteral("INSERT INTO GN_DGRAF (FOR_DGRA, RMT_DGRA, NOM_DGRA) VALUES ('ZOtro', 8, 'Ajena')"));
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    ASSERT_TRUE(f->Bandera);
    f->SpeedButton1Click(nullptr); // the form view is shown
    ASSERT_TRUE(f->ScBFrm->Visible());
    // The dialog is cancelled, which shows that the lists are filled even when the query is not
    // carried out.
    driver.AnswerModal(mrCancel, QStringLiteral("TZQBE"));
    f->QBE1->Click();
    EXPECT_FALSE(f->Bandera);
    EXPECT_FALSE(f->ScBFrm->Visible());
    EXPECT_EQ(Captions(f->Reportes1),
              (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&3 Ubicaciones"}));
    EXPECT_EQ(Captions(f->Graficas1), (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&7 Por zona"}));
    EXPECT_EQ(Captions(f->CombinacionWord1), (QStringList{"&Insertar", "&Eliminar", "E&ditar"}));
    EXPECT_FALSE(f->CdsTemporal->Active());

    // Built once: a report stored later is not listed by the next query.
    Sql(QStringLiteral(
        "INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP) "
        "VALUES ('ADMIN', '2024-01-01 00:00:00', 'A', 'ZPelmar', 4, 'Otro', 'x')"));
    driver.AnswerModal(mrCancel, QStringLiteral("TZQBE"));
    f->DBQbe1->Click();
    // Three fixed commands, a separator and the first report make five. Listing the later report,
    // or building the list again, would give more.
    EXPECT_EQ(f->Reportes1->Count(), 5);
}

class SavedQueryTest : public MasterCommandsTest {
protected:
    /// Writes the saved query `name` of the test form.
    void Saved(const QString& name, const QString& sql, const QString& order = QString()) {
        // The lines in `sql` have to end with their own line break, since the next section's
        // heading is appended directly behind them.
        QString text = QStringLiteral("[SQL]\r\n") + sql;
        if (!order.isEmpty()) text += QStringLiteral("[ORDER]\r\n") + order;
        // Saved queries are kept in a folder named after the form's class, and the file name
        // without its extension is the caption in the drop-down.
        Write(QStringLiteral("Consultas/TFrmComandos/") + name + QStringLiteral(".zqb"), text);
    }
    /// Chooses `name` in the toolbar's drop-down, as a user does.
    void Choose(const QString& name) {
        // The choice is queued first because the click opens the popup and waits for it.
        driver.AnswerPopup(name);
        FForm->TBtnFiltro->Click();
    }
    // Walks the whole master and leaves the cursor at its end. On the way each row is checked
    // against the company number, which the application keeps in its tag.
    QList<int> Rmts() {
        QList<int> rmts;
        TDataSet* q = FForm->QryMaestro;
        for (q->First(); !q->Eof(); q->Next()) {
            EXPECT_EQ(Valor("COD_EMPR").toInt(), Application->Tag());
            rmts << Valor("RMT_UBIF").toInt();
        }
        return rmts;
    }
    // Runs the same selection directly in SQL. The caller writes the company condition into
    // `where`, as nothing adds it here.
    QList<int> Expected(const QString& where, const QString& order = QStringLiteral("RMT_UBIF")) const {
        QList<int> rmts;
        for (const QVariantList& row : Sql(QStringLiteral("SELECT RMT_UBIF FROM SO_UBIFI WHERE ") + where +
                                           QStringLiteral(" ORDER BY ") + order)
                                           .Rows)
            rmts << row.first().toInt();
        return rmts;
    }
    // Without an ordering the rows may come in any sequence, so such results are sorted before
    // they are compared with the list from SQL, which is ordered by RMT_UBIF.
    static QList<int> Sorted(QList<int> l) {
        std::sort(l.begin(), l.end());
        return l;
    }
};

TEST_F(SavedQueryTest, DropDownListsTheFormsSavedQueries) {
    // The files are written in reverse order, and one with another extension is added, so the list
    // must sort by name and take only the .zqb files.
    Saved(QStringLiteral("SQL002"), QString());
    Saved(QStringLiteral("SQL001"), QString());
    Write(QStringLiteral("Consultas/TFrmComandos/notas.txt"), QStringLiteral("x"));
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    f->TBtnFiltroClick(nullptr);
    // The folder is kept in the suite's own notation, although the files really lie below the
    // temporary root.
    EXPECT_EQ(gStCarpetaConsultas, "c:\\Tesmar\\Consultas\\TFrmComandos");
    EXPECT_EQ(Captions(f->PpFiltro->Items()), (QStringList{"SQL001", "SQL002"}));
    // Without the folder the list is empty.
    QDir(FRoot.filePath(QStringLiteral("Consultas"))).removeRecursively();
    f->TBtnFiltroClick(nullptr);
    EXPECT_EQ(f->PpFiltro->Items()->Count(), 0);
}

TEST_F(SavedQueryTest, CriteriaBecomeConditionsWithinTheCompany) {
    const QList<int> todos = Expected(QStringLiteral("COD_EMPR = 1"));
    // More than three rows are needed so that a condition such as RMT_UBIF > 3 can be met by some
    // rows and leave others out.
    ASSERT_GT(todos.size(), 3);
    const QString direccion =
        Sql(QStringLiteral("SELECT DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF"))
            .Rows.at(1)
            .first()
            .toString();
    const QString inicio = direccion.left(4);
    // The start of the address is pasted unquoted into the expected fragment and condition, so a
    // quote in it would break both.
    ASSERT_FALSE(inicio.contains(u'\''));
    // Each case states the lines of the file, a piece of the command text that must result, and
    // the rows expected as a condition of its own, so the text and its effect are checked
    // separately.
    struct Case {
        const char* name;
        QString sql;      // the SQL section's lines
        QString fragment; // expected in the command text ("" none)
        QString where;    // the rows expected, as a condition on SO_UBIFI
    };
    // The first "=" parts column and criterion, so "RMT_UBIF=>3" means column RMT_UBIF with ">3".
    // A criterion without an operator becomes a quoted text, and one with a percent sign a LIKE.
    // In the last case the quotes are doubled, so the whole of it is one literal that equals no
    // address.
    const Case cases[] = {
        {"no criteria", QString(), QStringLiteral("WHERE COD_EMPR = 1"), QStringLiteral("COD_EMPR = 1")},
        {"date mask ignored", QStringLiteral("ACT_HORA=yyyy/mm/dd\r\n"), QString(),
         QStringLiteral("COD_EMPR = 1")},
        {"greater than a number", QStringLiteral("RMT_UBIF=>3\r\n"),
         QStringLiteral("COD_EMPR = 1 AND RMT_UBIF>3"), QStringLiteral("COD_EMPR = 1 AND RMT_UBIF > 3")},
        {"pattern", QStringLiteral("DIR_UBIC=") + inicio + QStringLiteral("%\r\n"),
         QStringLiteral("DIR_UBIC like '") + inicio + QStringLiteral("%'"),
         QStringLiteral("COD_EMPR = 1 AND DIR_UBIC LIKE '") + inicio + QStringLiteral("%'")},
        {"plain text", QStringLiteral("DIR_UBIC=") + direccion + QStringLiteral("\r\n"),
         QStringLiteral("DIR_UBIC='") + direccion + QStringLiteral("'"),
         QStringLiteral("COD_EMPR = 1 AND DIR_UBIC = ") + QuotedStr(direccion)},
        {"two criteria", QStringLiteral("RMT_UBIF=>1\r\nACT_ESTA=<'B'\r\n"),
         QStringLiteral("RMT_UBIF>1 and ACT_ESTA<'B'"),
         QStringLiteral("COD_EMPR = 1 AND RMT_UBIF > 1 AND ACT_ESTA < 'B'")},
        {"between", QStringLiteral("RMT_UBIF=BETWEEN 2 AND 3\r\n"),
         QStringLiteral("RMT_UBIF BETWEEN 2 AND 3"),
         QStringLiteral("COD_EMPR = 1 AND RMT_UBIF BETWEEN 2 AND 3")},
        // Criteria that would reach the rows of other companies or other statements are dropped.
        {"or", QStringLiteral("RMT_UBIF=>0 OR 1=1\r\n"), QString(), QStringLiteral("COD_EMPR = 1")},
        {"expression with a statement", QStringLiteral("RMT_UBIF=EXPR 1=1; DELETE FROM SO_UBIFI\r\n"),
         QString(), QStringLiteral("COD_EMPR = 1")},
        {"quote in a text", QStringLiteral("DIR_UBIC=x' OR '1'='1\r\n"),
         QStringLiteral("DIR_UBIC='x'' OR ''1''=''1'"), QStringLiteral("1 = 0")},
    };
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case, so the saved query has to be read again each
        // time it is chosen.
        Saved(QStringLiteral("Q"), c.sql);
        Choose(QStringLiteral("Q"));
        ASSERT_TRUE(f->QryMaestro->Active());
        const QString texto = f->QryMaestro->CommandText();
        if (!c.fragment.isEmpty()) {
            EXPECT_TRUE(texto.contains(c.fragment)) << texto.toStdString();
        }
        // A criterion that is not accepted is left out and not replaced by a condition that is
        // false for all rows. The company still has its rows in those cases.
        EXPECT_FALSE(texto.contains(QStringLiteral("1=0"))) << texto.toStdString();
        EXPECT_EQ(Sorted(Rmts()), Expected(c.where));
    }
    // The master still shows the last case, the text with quotes, which must find no rows.
    EXPECT_EQ(Sorted(Rmts()), QList<int>{});
}

TEST_F(SavedQueryTest, OrderingIsTakenFromItsFixedPositions) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    // Two entries are well formed, a column, " - " and a direction. The third carries more than a
    // direction and must be left out, so just two columns reach the ORDER BY.
    Saved(QStringLiteral("Q"), QStringLiteral("RMT_UBIF=>1\r\n"),
          QStringLiteral(
              "0=ACT_ESTA - ASC\r\n1=RMT_UBIF - DESC\r\n2=RMT_UBIF - DESC; DROP TABLE SO_UBIFI\r\n"));
    Choose(QStringLiteral("Q"));
    EXPECT_TRUE(f->QryMaestro->CommandText().trimmed().endsWith(
        QStringLiteral("ORDER BY ACT_ESTA ASC,RMT_UBIF DESC")))
        << f->QryMaestro->CommandText().toStdString();
    // Compared without sorting, since the sequence of the rows is the point here.
    EXPECT_EQ(Rmts(), Expected(QStringLiteral("COD_EMPR = 1 AND RMT_UBIF > 1"),
                               QStringLiteral("ACT_ESTA, RMT_UBIF DESC")));
    // Called directly with a column name that has a stray bracket and an entry without a
    // direction. Neither is usable, so the result is empty and no ORDER BY would be started.
    EXPECT_EQ(
        TfrmFormaMaestro::OrdenConsultaGuardada({QStringLiteral("X) - ASC"), QStringLiteral("RMT_UBIF - ")}),
        QString());
}

TEST_F(SavedQueryTest, BaseWithItsOwnConditionKeepsIt) {
    // Both changes are made before start-up, because that is when the base text is put together
    // with the company condition.
    TFrmComandos* f = Start(QStringLiteral("ADMIN"), QStringLiteral("1C"), [](TFrmComandos* form) {
        form->QryMaestro->SetCommandText(form->QryMaestro->CommandText() +
                                         QStringLiteral(" WHERE RMT_UBIF > 1"));
        form->DBQbe1->SetTag(1); // the company condition continues the text's WHERE
    });
    // The text already has a WHERE, so the company has to be joined with AND. A second WHERE would
    // make the statement invalid.
    ASSERT_TRUE(gStSqlBase.contains(QStringLiteral("WHERE RMT_UBIF > 1 AND COD_EMPR = 1")))
        << gStSqlBase.toStdString();
    Saved(QStringLiteral("Q"), QStringLiteral("RMT_UBIF=<5\r\n"));
    Choose(QStringLiteral("Q"));
    // Three conditions hold together: the company, the base text's own RMT_UBIF > 1 and the saved
    // RMT_UBIF < 5, which leaves 2 to 4 where those exist.
    EXPECT_EQ(Sorted(Rmts()), Expected(QStringLiteral("COD_EMPR = 1 AND RMT_UBIF > 1 AND RMT_UBIF < 5")));
    EXPECT_TRUE(f->QryMaestro->CommandText().contains(QStringLiteral("RMT_UBIF > 1 AND")))
        << f->QryMaestro->CommandText().toStdString();
}

TEST_F(SavedQueryTest, NoCompanyFindsNoRowsAndAnUnknownColumnLeavesTheMasterClosed) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    // Codes and captions are parallel lists, so an entry is added to both and the last index then
    // stands for code 0.
    f->cmbEmpresa->Codigos()->Add(QStringLiteral("0"));
    f->cmbEmpresa->Items()->Add(QStringLiteral("(Ninguna)"));
    f->cmbEmpresa->SetItemIndex(f->cmbEmpresa->Items()->Count() - 1);
    // The change handler is called by hand after the index is set, so that the company in the
    // application's tag is brought up to date.
    f->cmbEmpresaChange(f->cmbEmpresa);
    ASSERT_EQ(Application->Tag(), 0);
    Saved(QStringLiteral("Q"), QStringLiteral("RMT_UBIF=>1\r\n"));
    Choose(QStringLiteral("Q"));
    EXPECT_TRUE(f->QryMaestro->Active());
    EXPECT_TRUE(f->QryMaestro->IsEmpty());

    // Back to a real company, so that the failure below comes from the unknown column and not from
    // the missing company.
    f->cmbEmpresa->SetItemIndex(0);
    f->cmbEmpresaChange(f->cmbEmpresa);
    Saved(QStringLiteral("Q"), QStringLiteral("RMT_UBIF=>1\r\nCOD_NADA=5\r\n"));
    driver.AnswerPopup(QStringLiteral("Q"));
    EXPECT_THROW(f->TBtnFiltro->Click(), EDatabaseError);
    // A failed open must leave the dataset closed, and not showing the rows of the query before
    // it.
    EXPECT_FALSE(f->QryMaestro->Active());
}

// -- e-mail, help, calculator, process variables ---------------------------------------------

TEST_F(MasterCommandsTest, MailLibraryGetsTheSixArguments) {
    // Set before the first click, so that the form loads the recording library from this folder in
    // place of the suite's own.
    qputenv("TESMAR_LIB_PATH", ZEL_GRABADOR_DIR);
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    f->Correo2->Click();
    f->SpdBttnCorreo->Click();
    // Loading a library that is already in the process returns the same instance, so the values
    // recorded during the two clicks can be read here.
    HMODULE grabador = LoadLibrary(QStringLiteral(ZEL_GRABADOR_DIR) + QStringLiteral("/libZelCorreo.so"));
    qunsetenv("TESMAR_LIB_PATH");
    ASSERT_NE(grabador, nullptr) << GetLoadLibraryError().toStdString();
    auto veces = reinterpret_cast<int (*)()>(GetProcAddress(grabador, "GrabadorVeces"));
    auto ventana = reinterpret_cast<quintptr (*)()>(GetProcAddress(grabador, "GrabadorVentana"));
    auto servidor = reinterpret_cast<void* (*)()>(GetProcAddress(grabador, "GrabadorServidor"));
    auto texto = reinterpret_cast<const char16_t* (*)(int)>(GetProcAddress(grabador, "GrabadorTexto"));
    ASSERT_TRUE(veces && ventana && servidor && texto);
    // Two calls, one from the menu item and one from the toolbar button. The arguments checked
    // below are those of the second, as each call overwrites the one before.
    EXPECT_EQ(veces(), 2);
    EXPECT_EQ(ventana(), Application->Handle());
    EXPECT_EQ(servidor(), static_cast<void*>(f->QryMaestro->RemoteServer()));
    EXPECT_EQ(QString::fromUtf16(texto(0)), "ZPelmar");
    EXPECT_EQ(QString::fromUtf16(texto(1)), gStUsuario);
    EXPECT_EQ(QString::fromUtf16(texto(2)), kPassword);
    EXPECT_EQ(QString::fromUtf16(texto(3)), f->QryMaestro->CommandText());
    // Gives back the reference taken by this test's own load.
    FreeLibrary(grabador);
}

TEST_P(ComandosEnMotores, MailLibraryThatCannotLoadIsTold) {
    QTemporaryDir roto;
    QFile falso(roto.filePath(QStringLiteral("libZelCorreo.so")));
    ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
    // The file exists under the right name but is not a library, so what is tested is a load that
    // fails and not a file that is not found.
    falso.write("no es una biblioteca");
    falso.close();
    qputenv("TESMAR_LIB_PATH", roto.path().toUtf8());
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    try {
        f->SpdBttnCorreoClick(nullptr);
        ADD_FAILURE() << "a broken library was called";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No se ha sido posible cargar la librería de Correos: ZelCorreo.dll.");
    }
    qunsetenv("TESMAR_LIB_PATH");
    // The cursor must be back to normal although the call ended in an exception, or the wait
    // cursor would stay.
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_P(ComandosEnMotores, MailDialogOfTheSuiteLibraryOpensThroughTheFormsDriver) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    QString clase;
    // No dialog class is named for this answer, so the class is recorded and compared afterwards.
    driver.AnswerModal([&clase](TCustomForm& form) {
        clase = form.ClassName();
        return mrCancel;
    });
    f->SpdBttnCorreo->Click();
    EXPECT_EQ(clase, "TFrmCorreo");
}

TEST_P(ComandosEnMotores, HelpOpensTheProgramsFileOrWritesTheErrorPage) {
    const QString abierto = FRoot.filePath(QStringLiteral("abierto.txt"));
    const QString abridor = FRoot.filePath(QStringLiteral("abridor.sh"));
    // The script writes the path it was given to a temporary name and then renames it. The result
    // appears in one step, so `WaitFor` cannot read half a path.
    Write(QStringLiteral("abridor.sh"),
          QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(abierto));
    QFile::setPermissions(abridor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TESMAR_OPENER", abridor.toUtf8());
    Write(QStringLiteral("Ayuda/ZPelmar.rtf"), QStringLiteral("{\\rtf1 ayuda}"));
    // A second copy in another folder shows which of the two places the form used.
    Write(QStringLiteral("Web/Ayudas/ZPelmar.rtf"), QStringLiteral("{\\rtf1 ayuda web}"));
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));

    // Without help.ini the suite's own help folder.
    f->Ayuda1->Click();
    EXPECT_EQ(WaitFor(abierto), FRoot.filePath(QStringLiteral("Ayuda/ZPelmar.rtf")));
    // The old result is removed before each new request. Otherwise `WaitFor` would return at once
    // with the path from the previous one.
    QFile::remove(abierto);
    // With this entry the help is looked for in the Ayudas folder below the configured one, and
    // the copy in the suite's own folder no longer comes first.
    Write(QStringLiteral("Version/help.ini"), QStringLiteral("[AYUDAS]\r\nServidorWeb=c:\\Tesmar\\Web\r\n"));
    f->Ayuda1Click(nullptr);
    EXPECT_EQ(WaitFor(abierto), FRoot.filePath(QStringLiteral("Web/Ayudas/ZPelmar.rtf")));
    EXPECT_FALSE(QFileInfo::exists(FRoot.filePath(QStringLiteral("zdblocal/errayuda.html"))));
    EXPECT_FALSE(f->CdsTemporal->Active());

    // Not in the suite's folder: the help shipped with the programs, in Spanish, by F1 as well.
    QFile::remove(FRoot.filePath(QStringLiteral("Web/Ayudas/ZPelmar.rtf")));
    QFile::remove(abierto);
    // The key is sent to the window, so the shortcut is tested as well as the search. The file
    // found is an HTML page beside the program, not the .rtf named for the suite's folder.
    QTest::keyClick(f->Widget(), Qt::Key_F1);
    const QString enviada = WaitFor(abierto);
    EXPECT_EQ(enviada, QCoreApplication::applicationDirPath() + QStringLiteral("/Ayuda/ZPelmar.html"));
    QFile archivo(enviada);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QString ayuda = QString::fromUtf8(archivo.readAll());
    EXPECT_TRUE(ayuda.contains(QStringLiteral("Query By Example")));
    EXPECT_TRUE(ayuda.contains(QStringLiteral("Cargar Empleados")));
    EXPECT_TRUE(ayuda.contains(QStringLiteral("lang=\"es\"")));
    QFile::remove(abierto);

    // A help file named but missing everywhere: the page, and the reason told.
    Sql(QStringLiteral("UPDATE GN_PROGR SET RTF_HELP = 'Otro.rtf' WHERE COD_PROG = 'ZPelmar'"));
    EXPECT_THROW(f->Ayuda1Click(nullptr), Exception);
    EXPECT_TRUE(
        Read(QStringLiteral("zdblocal/errayuda.html")).contains(QStringLiteral("No fue posible localizar")));
    // Removed so that the page read in the next step must have been written by that step.
    QFile::remove(FRoot.filePath(QStringLiteral("zdblocal/errayuda.html")));

    // No help file for the program: only the page, which the form does not open.
    Sql(QStringLiteral("UPDATE GN_PROGR SET RTF_HELP = NULL WHERE COD_PROG = 'ZPelmar'"));
    // Nothing may be opened this time, and the file still missing at the end is the proof.
    QFile::remove(abierto);
    f->Ayuda1Click(nullptr);
    const QString pagina = Read(QStringLiteral("zdblocal/errayuda.html"));
    EXPECT_TRUE(pagina.contains(QStringLiteral("No fue posible localizar el archivo de ayuda seleccionado")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Arial")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("#cbdbea")));
    EXPECT_FALSE(QFileInfo::exists(abierto));
    // The whole test ran without a dialog: the missing file was told by an exception, and the
    // missing name by the page alone.
    EXPECT_TRUE(driver.Met().isEmpty());
    qunsetenv("TESMAR_OPENER");
}

TEST_P(ComandosEnMotores, CalculatorStartsTheDesktopsOneOrSaysThereIsNone) {
    // The real search path is kept and put back at the end, because it belongs to the whole
    // process and later tests need it.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir bin;
    // An empty folder as the only search path hides whatever calculator the machine may have.
    qputenv("PATH", bin.path().toUtf8());
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    EXPECT_TRUE(TfrmFormaMaestro::ProgramaCalculadora().isEmpty());
    driver.AnswerMessage(IDOK);
    f->Calculadora1->Click();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages().first(), "No se encontró una calculadora instalada en este equipo.");

    // The first known one on PATH is started.
    const QString marca = bin.filePath(QStringLiteral("marca"));
    // Both programs are put in place, xcalc first, and kcalc is still the one expected. The choice
    // follows the form's own order of preference and not the order of creation.
    for (const char* nombre : {"xcalc", "kcalc"}) {
        QFile s(bin.filePath(QString::fromLatin1(nombre)));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        // Each script writes its own name to the marker file, which tells which one was started.
        // The shell is given by its full path and echo is built into it, so the reduced search
        // path does no harm.
        s.write(
            QStringLiteral("#!/bin/sh\necho %1 > '%2'\n").arg(QString::fromLatin1(nombre), marca).toUtf8());
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(TfrmFormaMaestro::ProgramaCalculadora(), bin.filePath(QStringLiteral("kcalc")));
    f->zzz1Click(nullptr);
    EXPECT_EQ(WaitFor(marca), "kcalc");
    // Still the one message from before: a calculator that starts is not announced.
    EXPECT_EQ(driver.Messages().size(), 1);
    qputenv("PATH", path);
}

TEST_P(ComandosEnMotores, ProcessVariablesDialogOnlyWithVariables) {
    TFrmComandos* f = Start(QStringLiteral("ADMIN"));
    ASSERT_GT(gLstDigiflags->Count(), 0);
    // A record count cannot be -1, so a dialog that did not open is told apart from one that
    // opened without rows.
    int filas = -1;
    driver.AnswerModal(
        [&filas](TCustomForm& form) {
            filas = static_cast<TDlgDigiflags&>(form).QryGnDigif->RecordCount();
            return mrOk;
        },
        QStringLiteral("TDlgDigiflags"));
    // The item is fetched by name from the list of components, which also checks that the form
    // registered it there.
    qobject_cast<TMenuItem*>(gLstComponentes->ItemByName(QStringLiteral("MnuIGnDigif")))->Click();
    EXPECT_GT(filas, 0);
    gLstDigiflags->Clear();
    f->MnuIGnDigifClick(nullptr);
    // Still the one dialog from before, so with an empty list the command opens nothing.
    EXPECT_EQ(driver.Met().size(), 1);
}

} // namespace
