// The master form's exports, reports, charts, Word merges and group operations over the locations
// of the demo database, through a real in-process server and the suite's real libraries; dialogs
// are answered by the test driver.

#include "module/data/PostgresDemo.h"
#include "module/data/DataTestFixture.h"
#include "module/framework/Ugnnorma.h"

#include "module/audit/ZDatasetLog.h"
#include "module/controls/ZsLsCod.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/framework/UCliAncestro.h"
#include "module/host/Gn_globa.h"
#include "module/notes/ZNotas.h"
#include "module/outputs/UCrearWord.h"
#include "module/outputs/UDReport.h"
#include "module/outputs/UEditarWord.h"
#include "module/outputs/UEliminarDRepo.h"
#include "module/outputs/UGnExcex.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/office/ReadBack.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TMenuItem.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStringGrid.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include "appserver/SqlBackend.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace data_test;

// Ends right after the table name because callers append to it: Select adds its WHERE, another
// test adds a second table. The five data columns come before the three audit ones, and the text
// export test counts on that order. NRO_PISO is left out, which the chart and programmed export
// tests need.
const QString kSelect = QStringLiteral(
    "SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EDI_FICI, EXT_CORP, ACT_USUA, ACT_HORA, ACT_ESTA FROM SO_UBIFI");

/// A part of a suite library's form, by name. The library keeps its own copy of the platform's
/// classes, so its parts are reached as Qt objects and read by property.
QObject* Parte(TCustomForm& form, const char* name) {
    QObject* parte = form.FindComponent(QString::fromLatin1(name));
    // Throwing names the missing part; a null pointer would only crash at the caller's property
    // access.
    if (!parte) throw std::runtime_error(std::string("no part ") + name);
    return parte;
}

class TFrmSalidas : public TfrmFormaMaestro {
public:
    explicit TFrmSalidas(TComponent* AOwner) : TfrmFormaMaestro(AOwner) {
        SetName(QStringLiteral("FrmSalidas"));
        QryMaestro = new SClientDataSet(this);
        // The name matters beyond this form: the database export calls its table QryMaestro after
        // the dataset.
        QryMaestro->SetName(QStringLiteral("QryMaestro"));
        QryMaestro->SetRemoteServer(DCOMCnction);
        QryMaestro->SetProviderName(QStringLiteral("DtsPTemporal"));
        QryMaestro->SetSMainTable(QStringLiteral("SO_UBIFI"));
        QryMaestro->SetCommandText(kSelect);
        dtsFrm->SetDataSet(QryMaestro);
        DBQbe1->SetDataset(QryMaestro);
        SetVisible(true);
    }
    SClientDataSet* QryMaestro;
};

// Fixture for everything the form sends out. Start logs in, opens the form and narrows it to
// company 1; Select opens the master again with other conditions. Sql and Count use a database
// backend of their own, so they see what was really stored and not what the client dataset holds.
// A test that frees the form must set FForm to null as well.
class MasterOutputsTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        ASSERT_TRUE(FRoot.isValid());
        qputenv("TESMAR_ROOT", FRoot.path().toUtf8());
        // The opener is the command that does nothing and succeeds, so an export that ends by
        // opening its file starts no viewer.
        qputenv("TESMAR_OPENER", "/bin/true");
        FErrorLib = LoadLibrary(QStringLiteral("ZelError.dll"));
        ASSERT_NE(FErrorLib, nullptr) << GetLoadLibraryError().toStdString();
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(&driver);
        ClearModuleSession();
        gStPrograma = QStringLiteral("ZPelmar");
        gStProtocolo = QStringLiteral("DCOM");
    }
    void TearDown() override {
        if (FForm) FForm->Free();
        // This list is global and is not freed with the form, so it is emptied here; otherwise a
        // detail registered by one test would still be offered in the next. It can be null.
        if (gLstExportar) gLstExportar->Clear();
        Application->OnException = nullptr;
        Application->OnHint = nullptr;
        if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(FErrorLib, "ZelSetUIDriver")))
            hook(nullptr);
        for (const char* name : {"TESMAR_ROOT", "TESMAR_OPENER"})
            qunsetenv(name);
        DataTest::TearDown();
    }

    /// Logs `user` in and opens the form on company 1's locations, ordered by number.
    TFrmSalidas* Start(const QString& user = QStringLiteral("ADMIN"),
                       const QString& empresa = QStringLiteral("1C")) {
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        gStSesion = host.LogIn(user, kPassword);
        gStUsuarioHost = user;
        gStClaveHost = kPassword;
        gStEmpresaHost = empresa;
        FForm = new TFrmSalidas(Application);
        FForm->AfterConstruction();
        // Start-up leaves the master on its own statement. This puts the fixture's one in place,
        // with company 1 in a fixed order, so that record positions mean the same in every test.
        Select(QString());
        return FForm;
    }
    /// Re-opens the master on company 1 with the extra conditions, ordered by number.
    void Select(const QString& conditions) {
        SClientDataSet* q = FForm->QryMaestro;
        // Closed before the statement changes, so that Open runs the new text and does not keep
        // the old rows.
        q->Close();
        // The conditions are placed between the company condition and ORDER BY, so they have to
        // begin with a blank and AND, as in " AND RMT_UBIF <= 2".
        q->SetCommandText(kSelect + QStringLiteral(" WHERE COD_EMPR = 1") + conditions +
                          QStringLiteral(" ORDER BY RMT_UBIF"));
        q->Open();
    }
    SqlResult Sql(const QString& sql) const {
        // A new backend is opened for each call and released at the end of it.
        std::unique_ptr<SqlBackend> db = OpenDatabase();
        return db->Execute(sql, {});
    }
    int Count(const QString& where) const {
        // COUNT always gives one row with one column, so taking the first of both needs no check.
        return Sql(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE ") + where)
            .Rows.first()
            .first()
            .toInt();
    }
    // Turns an exception into its message, so that a test can compare it as text. Only the
    // platform's Exception is caught; anything else ends the test. The text returned when nothing
    // was raised is no real message, so comparisons with an expected one fail visibly.
    static QString Raised(const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<nothing raised>");
    }
    static QStringList Captions(TMenuItem* menu) {
        QStringList c;
        for (int i = 0; i < menu->Count(); ++i)
            c << menu->Items(i)->Caption();
        return c;
    }
    // The caption has to match in full, with the ampersand of its shortcut key, as in "&3 Por
    // piso". Gives null when no entry has it.
    static TMenuItem* ItemOf(TMenuItem* menu, const QString& caption) {
        for (int i = 0; i < menu->Count(); ++i)
            if (menu->Items(i)->Caption() == caption) return menu->Items(i);
        return nullptr;
    }
    QByteArray ReadAll(const QString& path) const {
        QFile f(path);
        // A file that cannot be opened reads as empty, so callers that need to know whether it
        // exists ask QFile::exists.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir FRoot;
    HMODULE FErrorLib = nullptr;
    TFrmSalidas* FForm = nullptr;
};

class SalidasEnMotores : public data_test::OnBothEngines<MasterOutputsTest> {};

// Each test of this suite runs twice, once for each database engine, with the engine in its name.
INSTANTIATE_TEST_SUITE_P(Motores, SalidasEnMotores, ::testing::Bool(), data_test::EngineName);

// -- text and XML -----------------------------------------------------------------------------

TEST_P(SalidasEnMotores, TextExportWritesTheRowsTabSeparatedAuditColumnsOnlyForAnAuditUser) {
    // An empty first value still opens its line with the tab before the next one.
    Sql(QStringLiteral("UPDATE SO_UBIFI SET DIR_UBIC = NULL WHERE COD_EMPR = 1 AND RMT_UBIF = "
                       "(SELECT MIN(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1)"));
    // ACT_HORA is left out, so ACT_USUA is value 5 here and ACT_ESTA value 6, while in the
    // exported file ACT_ESTA is value 7. The time itself is only checked for being there, since
    // its text form may differ between the two.
    const SqlResult filas =
        Sql(QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC, EDI_FICI, EXT_CORP, ACT_USUA, "
                           "ACT_ESTA FROM SO_UBIFI WHERE COD_EMPR = 1 ORDER BY RMT_UBIF"));
    ASSERT_GT(filas.Rows.size(), 2);
    QByteArray esperado;
    // Builds the text expected for a user who is no auditor: the first five columns joined by
    // tabs, each line closed with a carriage return and a line feed. A null becomes an empty value
    // but keeps its tabs.
    for (const QVariantList& fila : filas.Rows) {
        QStringList valores;
        for (int c = 0; c < 5; ++c)
            valores << (VarIsNull(fila[c]) ? QString() : fila[c].toString());
        esperado += valores.join(u'\t').toUtf8() + "\r\n";
    }
    for (const char* user : {"ADMIN", "AUDITOR"}) {
        SCOPED_TRACE(user);
        const bool auditor = QByteArray(user) == "AUDITOR";
        TFrmSalidas* f =
            Start(QString::fromLatin1(user), auditor ? QStringLiteral("1A") : QStringLiteral("1C"));
        ASSERT_EQ(gBoAuditor, auditor);
        TDataSet* q = f->QryMaestro;
        // Starts on the second record, so that finding the master there afterwards proves the
        // export put the position back.
        q->SetRecNo(2);
        const QString file = FRoot.filePath(QStringLiteral("ubicaciones.txt"));
        // Both users write to the same path; without this the second round could read the first
        // one's file.
        QFile::remove(file);
        driver.AnswerFile(file);
        f->Texto1->Click();
        ASSERT_EQ(driver.Met().size(), 1);
        EXPECT_EQ(driver.Met().first().Caption, "Tesmar - Exportar ");
        EXPECT_EQ(q->RecNo(), 2);
        EXPECT_FALSE(q->ControlsDisabled());
        const QByteArray escrito = ReadAll(file);
        if (!auditor) {
            EXPECT_EQ(escrito, esperado);
        } else {
            // The last line also ends with a line break, so splitting gives one empty piece more
            // than there are rows.
            const QList<QByteArray> lineas = escrito.split('\n');
            ASSERT_EQ(lineas.size(), filas.Rows.size() + 1);
            for (int r = 0; r < filas.Rows.size(); ++r) {
                // chopped(1) takes off the carriage return that splitting at the line feed leaves
                // at the end.
                const QList<QByteArray> valores = lineas[r].chopped(1).split('\t');
                ASSERT_EQ(valores.size(), 8);
                // A CHAR column can come back padded with blanks, so both sides are trimmed.
                EXPECT_EQ(QString::fromUtf8(valores[5]).trimmed(), filas.Rows[r][5].toString().trimmed());
                EXPECT_FALSE(valores[6].isEmpty());
                EXPECT_EQ(QString::fromUtf8(valores[7]), filas.Rows[r][6].toString());
            }
        }
        // The first location had its address set to null above, so its line begins with the
        // company, the number and two tabs in a row.
        EXPECT_TRUE(escrito.startsWith("1\t" + QByteArray::number(filas.Rows[0][1].toInt()) + "\t\t"));
        FForm->Free();
        FForm = nullptr;
        driver.Reset();
    }
}

TEST_P(SalidasEnMotores, TextExportKeepsTheLinesReadBeforeAFailureAndCancellingWritesNothing) {
    TFrmSalidas* f = Start();
    TDataSet* q = f->QryMaestro;
    ASSERT_GT(q->RecordCount(), 3);
    const QString file = FRoot.filePath(QStringLiteral("parcial.txt"));
    driver.CancelFile();
    // The handler is called directly in this test, so that an exception reaches the caller and
    // Raised can catch it.
    f->Texto1Click(nullptr);
    EXPECT_FALSE(QFile::exists(file));

    // Fails on arrival at the third record, when the first two have been written.
    q->AfterScroll = [](TDataSet* d) {
        if (d->RecNo() == 3) throw EDatabaseError(QStringLiteral("lectura interrumpida"));
    };
    driver.AnswerFile(file);
    EXPECT_EQ(Raised([&] { f->Texto1Click(nullptr); }), "lectura interrumpida");
    // Taken off at once, so that later moves through the dataset, those while the form is freed
    // included, do not raise it again.
    q->AfterScroll = nullptr;
    const QList<QByteArray> lines = ReadAll(file).split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and what follows the last line break
    EXPECT_TRUE(lines[0].startsWith("1\t"));
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST_P(SalidasEnMotores, XmlExportSavesTheMasterAsADataPacketThatLoadsBack) {
    TFrmSalidas* f = Start();
    const QString file = FRoot.filePath(QStringLiteral("ubicaciones.xml"));
    driver.AnswerFile(file);
    f->MnuIExportXML->Click();
    ASSERT_EQ(driver.Met().size(), 1);
    EXPECT_EQ(driver.Met().first().Caption, "Tesmar - Exportar ");
    // A dataset with no server or provider: everything it shows comes from the file, the field
    // definitions included.
    TClientDataSet leido;
    leido.LoadFromFile(file);
    ASSERT_EQ(leido.RecordCount(), f->QryMaestro->RecordCount());
    EXPECT_EQ(leido.FieldCount(), f->QryMaestro->FieldCount());
    // Both are compared on the last row, so a file cut short would be noticed. The three fields
    // cover a number, a text and a date with time.
    f->QryMaestro->Last();
    leido.Last();
    for (const char* campo : {"RMT_UBIF", "DIR_UBIC", "ACT_HORA"})
        EXPECT_EQ(leido.FieldByName(QString::fromLatin1(campo))->AsString(),
                  f->QryMaestro->FieldByName(QString::fromLatin1(campo))->AsString())
            << campo;
}

// -- Excel and database file ------------------------------------------------------------------

TEST_P(SalidasEnMotores, ExcelExportOffersTheMasterOrARegisteredDetailRestrictedByTheSelection) {
    TFrmSalidas* f = Start();
    const int locations = f->QryMaestro->RecordCount();
    ASSERT_GT(locations, 1);
    // Prepares the three answers one export asks for: the choice of columns, the file and the
    // closing message. It only queues them, so it has to be called before the click that starts
    // the export.
    auto exportar = [&](const QString& file) {
        driver.AnswerModal(
            [](TCustomForm& form) {
                // The cast relies on the class name given below, which reserves this answer for
                // that dialog.
                auto& d = static_cast<TFrmExcelex&>(form);
                d.SpdBttnAsociaTodo->Click();
                d.BitBtn1->Click();
                // BitBtn1 has already confirmed the dialog, so the answer adds no result of its
                // own.
                return mrNone;
            },
            QStringLiteral("TFrmExcelex"));
        driver.AnswerFile(file);
        driver.AnswerMessage([](const TUIInteraction& m) {
            EXPECT_EQ(m.Text, "Se ha generado el archivo Excel correctamente.\rValide por favor.");
            return IDOK;
        });
    };
    // Without extra datasets the export dialog comes at once.
    const QString maestro = FRoot.filePath(QStringLiteral("maestro.xlsx"));
    exportar(maestro);
    f->SpExportaExcel->Click();
    QJsonObject wb = ReadWorkbook(maestro);
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    // One row for each location plus the row of titles.
    EXPECT_EQ(wb["max_row"].toInt(), locations + 1);

    // A detail: the employees of the locations the master selects.
    const int rmt =
        Sql(QStringLiteral("SELECT MIN(RMT_UBIF) FROM SO_UBIEM WHERE COD_EMPR = 1")).Rows[0][0].toInt();
    const int empleados =
        Sql(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM WHERE COD_EMPR = 1 AND RMT_UBIF = %1").arg(rmt))
            .Rows[0][0]
            .toInt();
    ASSERT_GT(empleados, 0);
    // The chosen location must hold fewer employees than the whole table, or an export that
    // ignored the selection would give the same count.
    ASSERT_LT(empleados, Sql(QStringLiteral("SELECT COUNT(*) FROM SO_UBIEM")).Rows[0][0].toInt());
    Select(QStringLiteral(" AND RMT_UBIF = %1").arg(rmt));
    auto* detalle = new TClientDataSet(f);
    detalle->SetName(QStringLiteral("CdsEmpleados"));
    detalle->SetRemoteServer(f->DCOMCnction);
    detalle->SetProviderName(QStringLiteral("DtsPTemporal"));
    // The statement has no condition. The export has to add the master's selection, here one
    // location, and the row count below proves that it did.
    detalle->SetCommandText(QStringLiteral("SELECT COD_EMPR, RMT_UBIF, COD_EMPL, NRO_CONT FROM SO_UBIEM"));
    int antes = 0;
    // The callback runs before the detail is exported; the counter shows that one export calls it
    // once.
    f->ExportarConDetalle_Agregar(detalle, QStringLiteral("Empleados"), [&](TComponent*) { ++antes; });
    QStringList ofrecidas;
    // With a detail registered, this choice comes before the export dialog, so its answer is
    // queued before the others. Index 0 is the standard export and is preselected; index 1 is the
    // detail.
    driver.AnswerModal([&](TCustomForm& form) {
        auto* grupo = form.FindComponent(QStringLiteral("rdgTipSele"));
        auto* radio = qobject_cast<TRadioGroup*>(grupo);
        ofrecidas = radio->Items()->ToStringList();
        EXPECT_EQ(form.Caption(), "Exportar a Excel");
        EXPECT_EQ(radio->ItemIndex(), 0);
        radio->SetItemIndex(1);
        return mrOk;
    });
    const QString file = FRoot.filePath(QStringLiteral("detalle.xlsx"));
    exportar(file);
    f->ExportarExcel1->Click();
    EXPECT_EQ(ofrecidas, (QStringList{"Exportación estándar", "Empleados"}));
    EXPECT_EQ(antes, 1);
    wb = ReadWorkbook(file);
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    EXPECT_EQ(wb["max_row"].toInt(), empleados + 1);
    EXPECT_EQ(wb["max_col"].toInt(), 4);
    EXPECT_TRUE(f->gStSqlExcel.isEmpty());

    // Cancelling the choice ends the command.
    driver.AnswerModal(mrCancel);
    // No further answer is queued, so the command has to end with the choice and must not go on to
    // ask for columns or a file.
    f->SpBExcelClick(nullptr);
}

TEST_P(SalidasEnMotores, ExportsOfAnEmptySelectionAreRefused) {
    TFrmSalidas* f = Start();
    Select(QStringLiteral(" AND 1=0"));
    for (TSpeedButton* b : {f->SpExportaExcel, f->spAccessExport}) {
        SCOPED_TRACE(b->Name().toStdString());
        // The handlers are called directly so that the exception reaches Raised. The buttons serve
        // to name the case and to pick the handler.
        EXPECT_EQ(Raised([&] {
                      if (b == f->SpExportaExcel)
                          f->SpBExcelClick(nullptr);
                      else
                          f->spAccessExportClick(nullptr);
                  }),
                  "No ha seleccionado registros para Exportar.");
    }
}

TEST_P(SalidasEnMotores, AccessExportWritesTheMastersRowsIntoADatabaseFile) {
    TFrmSalidas* f = Start();
    const QString file = FRoot.filePath(QStringLiteral("ubicaciones.db"));
    // The same column dialog as for Excel, confirmed with every column taken over.
    driver.AnswerModal(
        [](TCustomForm& form) {
            auto& d = static_cast<TFrmExcelex&>(form);
            d.SpdBttnAsociaTodo->Click();
            d.BitBtn1->Click();
            return mrNone;
        },
        QStringLiteral("TFrmExcelex"));
    driver.AnswerFile(file);
    driver.AnswerMessage(IDOK);
    f->ExportarAccess1->Click();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages()[0],
              QStringLiteral("Se ha generado la base de datos %1.\rEs una base de datos SQLite: "
                             "se abre con DB Browser for SQLite o con sqlite3; MS Access no "
                             "la lee.")
                  .arg(file));
    QString error;
    // The table in the new file carries the dataset's name. The count checks that all rows arrived
    // and the maximum that the values did.
    const auto rows = QueryDatabase(file, "SELECT COUNT(*), MAX(RMT_UBIF) FROM QryMaestro", &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(rows[0][0].toInt(), f->QryMaestro->RecordCount());
    EXPECT_EQ(
        rows[0][1].toInt(),
        Sql(QStringLiteral("SELECT MAX(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1")).Rows[0][0].toInt());
}

TEST_P(SalidasEnMotores, ProgrammedExcelExportTakesTheMastersSelectionAndLabels) {
    // A location without employees, needed by the second refused case further down. It is stored
    // before the form opens.
    Sql(QStringLiteral("INSERT INTO SO_UBIFI (COD_EMPR, RMT_UBIF) VALUES (1, 9999)"));
    TFrmSalidas* f = Start();
    Select(QStringLiteral(" AND RMT_UBIF <= 2"));
    // The label given to the master's field has to appear as the title of the exported column:
    // DIR_UBIC is the third column, so it is read from cell C1.
    f->QryMaestro->FieldByName(QStringLiteral("DIR_UBIC"))->SetDisplayLabel(QStringLiteral("Dirección"));
    const int elegidas = f->QryMaestro->RecordCount();
    ASSERT_GT(elegidas, 0);
    // The programmed statement names the columns and leaves out the condition. The export takes
    // the condition from the master, so the file gets the chosen rows plus a title row, in three
    // columns.
    const QString columnas = QStringLiteral("SELECT COD_EMPR, RMT_UBIF, DIR_UBIC FROM SO_UBIFI");
    f->gStSqlExcel = columnas;
    const QString file = FRoot.filePath(QStringLiteral("programada.xlsx"));
    driver.AnswerModal(
        [](TCustomForm& form) {
            auto& d = static_cast<TFrmExcelex&>(form);
            d.SpdBttnAsociaTodo->Click();
            d.BitBtn1->Click();
            return mrNone;
        },
        QStringLiteral("TFrmExcelex"));
    driver.AnswerFile(file);
    driver.AnswerMessage(IDOK);
    f->SpBExcelClick(nullptr);
    const QJsonObject wb = ReadWorkbook(file);
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    EXPECT_EQ(wb["max_row"].toInt(), elegidas + 1);
    EXPECT_EQ(wb["max_col"].toInt(), 3);
    EXPECT_EQ(wb["cells"].toObject()["C1"].toObject()["v"].toString(), "Dirección");
    // The export works on a statement of its own: the programmed one is unchanged and can be used
    // again, and the temporary dataset is closed.
    EXPECT_EQ(f->gStSqlExcel, columnas);
    EXPECT_FALSE(f->CdsTmpExpExcel->Active());

    // A selection without a condition exports every row the columns read.
    f->QryMaestro->Close();
    // kSelect alone has no WHERE, so not even the company limits the rows, and the whole table is
    // counted as the expected result.
    f->QryMaestro->SetCommandText(kSelect);
    f->QryMaestro->Open();
    f->gStSqlExcel = QStringLiteral("SELECT COD_EMPR, RMT_UBIF FROM SO_UBIFI");
    const QString todas = FRoot.filePath(QStringLiteral("todas.xlsx"));
    driver.AnswerModal(
        [](TCustomForm& form) {
            auto& d = static_cast<TFrmExcelex&>(form);
            d.SpdBttnAsociaTodo->Click();
            d.BitBtn1->Click();
            return mrNone;
        },
        QStringLiteral("TFrmExcelex"));
    driver.AnswerFile(todas);
    driver.AnswerMessage(IDOK);
    f->SpBExcelClick(nullptr);
    EXPECT_EQ(ReadWorkbook(todas)["max_row"].toInt(), Count(QStringLiteral("1=1")) + 1);

    // Two ways to be refused. NRO_PISO is a column the master does not read, so the structures
    // differ. Location 9999 exists in SO_UBIFI, so the master has a row, but SO_UBIEM has none for
    // it and the export finds nothing to write.
    const struct {
        const char* columnas;
        const char* condicion;
        const char* mensaje;
    } casos[] = {
        {"SELECT COD_EMPR, RMT_UBIF, NRO_PISO FROM SO_UBIFI", "",
         "Error al Exportar a Excel: La estructura de Dataset de exportación no es igual al Dataset "
         "principal. "
         "Valide por favor."},
        // The location without employees is selected; the programmed columns read the employees.
        {"SELECT COD_EMPR, RMT_UBIF FROM SO_UBIEM", " AND RMT_UBIF = 9999",
         "Error al Exportar a Excel: No se han encontrado registros para exportar."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.columnas);
        Select(QString::fromLatin1(c.condicion));
        f->gStSqlExcel = QString::fromLatin1(c.columnas);
        EXPECT_EQ(Raised([&] { f->SpBExcelClick(nullptr); }), QString::fromUtf8(c.mensaje));
        // After a failure the programmed statement must be intact and the temporary dataset
        // closed, just as after a success.
        EXPECT_EQ(f->gStSqlExcel, QString::fromLatin1(c.columnas));
        EXPECT_FALSE(f->CdsTmpExpExcel->Active());
    }

    // The seven level columns get their name columns, which need the organisation tree's data
    // module; no form of this module assigns one.
    const QString niveles =
        QStringLiteral("COD_NIV1, COD_NIV2, COD_NIV3, COD_NIV4, COD_NIV5, COD_NIV6, COD_NIV7");
    f->QryMaestro->Close();
    // The master has to read the level columns as well, or the export would already stop at the
    // comparison of structures.
    f->QryMaestro->SetCommandText(
        QStringLiteral("SELECT COD_EMPR, RMT_UBIF, RMT_NIVE, ACT_USUA, ACT_HORA, ACT_ESTA, ") + niveles +
        QStringLiteral(" FROM SO_UBIFI WHERE COD_EMPR = 1"));
    f->QryMaestro->Open();
    f->gStSqlExcel = QStringLiteral("SELECT RMT_UBIF, ") + niveles + QStringLiteral(" FROM SO_UBIFI");
    EXPECT_EQ(Raised([&] { f->SpBExcelClick(nullptr); }),
              "Error al Exportar a Excel: El DataModule del Árbol de Nómina no ha sido asignado. Valide por "
              "favor.");
    QStringList calculados;
    // The temporary dataset keeps its fields after the failure, so the columns added before it can
    // still be looked at.
    for (TField* campo : f->CdsTmpExpExcel->Fields())
        if (campo->FieldKind() == fkCalculated)
            calculados << campo->FieldName() + u':' + campo->DisplayLabel();
    // Eight calculated fields: a name for each of the seven levels and one for the combined codes,
    // DtfCodNiveles.
    EXPECT_EQ(calculados.size(), 8);
    EXPECT_TRUE(calculados.contains(QStringLiteral("DtfNmbNiv7:Nombre Nivel 7")));
    EXPECT_TRUE(calculados.contains(QStringLiteral("DtfCodNiveles:Códigos de Nivel")));
    // The temporary dataset takes the program's name from gStPrograma.
    EXPECT_EQ(f->CdsTmpExpExcel->Name(), "ZPelmar");
}

TEST_P(SalidasEnMotores, UserWithoutPrintPermissionFindsEveryOutputButtonDisabled) {
    // The fifth letter is the print permission, refused here while the first four stay granted.
    // The row is changed before Start because the form reads the permissions as it opens.
    Sql(QStringLiteral("UPDATE SV_PERMI SET FLA_PERM = 'SSSSNNNNN' WHERE UPPER(COD_USUA) = 'OPERADOR'"));
    TFrmSalidas* f = Start(QStringLiteral("OPERADOR"));
    // Each output has a button and a menu entry, and both must be disabled; a check on the buttons
    // alone would miss a command still reachable through the menu.
    for (TSpeedButton* b :
         {f->SpdBttnGraph, f->SpdBttnReportes, f->SpBAyuda, f->SpExportaExcel, f->spAccessExport})
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString();
    for (TMenuItem* m :
         {f->Graficas1, f->Reportes1, f->CombinacionWord1, f->ExportarExcel1, f->ExportarAccess1})
        EXPECT_FALSE(m->Enabled()) << m->Name().toStdString();
    // Copy and paste are not outputs and stay.
    EXPECT_TRUE(f->SpeedButton2->Enabled());
}

// -- report manager, charts, user-defined reports ---------------------------------------------

TEST_P(SalidasEnMotores, ReportManagerShowsTheProgramsReports) {
    // The report is stored under the program's name, which is how the manager finds it; LblVacio
    // is the part it shows when there are no reports.
    Sql(QStringLiteral(
        "INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP) "
        "VALUES ('ADMIN', '2024-01-01 00:00:00', 'A', 'ZPelmar', 5, 'Por piso', 'x')"));
    TFrmSalidas* f = Start();
    QString programa;
    bool vacio = true;
    driver.AnswerModal([&](TCustomForm& form) {
        // The library's dialog is read through Parte and Qt properties because its classes are its
        // own copies and cannot be cast to the ones used here.
        programa = Parte(form, "LblPrograma")->property("Caption").toString();
        vacio = Parte(form, "LblVacio")->property("Visible").toBool();
        return mrOk;
    });
    f->GenerarReportes1->Click();
    EXPECT_EQ(programa, "Reportes del programa ZPelmar");
    EXPECT_FALSE(vacio);
}

TEST_P(SalidasEnMotores, ChartsGoToTheChartLibraryAndRebuildTheirMenu) {
    // Stored before the form opens. The definition goes as a blob parameter because it is bytes
    // and not part of the statement's text.
    OpenDatabase()->Execute(
        QStringLiteral("INSERT INTO GN_DGRAF (FOR_DGRA, RMT_DGRA, NOM_DGRA, DEF_DGRA) VALUES ('ZPelmar', 3, "
                       "'Por piso', :DEF_DGRA)"),
        {TParamValue{QStringLiteral("DEF_DGRA"), TFieldType::ftBlob,
                     QByteArray(R"({"grupo":"NRO_PISO","funcion":"CONTAR","tipo":"BARRAS"})")}});
    TFrmSalidas* f = Start();
    // The chart is already stored, but the menu has only its three fixed commands until it is read
    // again.
    EXPECT_EQ(Captions(f->Graficas1), (QStringList{"&Insertar", "&Eliminar", "E&ditar"}));
    QStringList ofrecidos;
    driver.AnswerModal([&](TCustomForm& form) {
        ofrecidos = Parte(form, "CmbGrupo")->property("Items").toStringList();
        return mrCancel;
    });
    ItemOf(f->Graficas1, QStringLiteral("&Insertar"))->Click();
    // The library was handed the master dataset: its chart offers the master's columns.
    EXPECT_TRUE(ofrecidos.contains("EDI_FICI")) << ofrecidos.join(u',').toStdString();
    // The stored chart groups by NRO_PISO, which kSelect does not read; this is why opening it
    // below ends in a message.
    EXPECT_FALSE(ofrecidos.contains("NRO_PISO"));
    // Returning from the library's dialog rebuilds the menu, even after a cancel. The entry is
    // made of the chart's number and name, here 3 and Por piso.
    EXPECT_EQ(Captions(f->Graficas1), (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&3 Por piso"}));

    // A stored chart is opened by its number; this one needs a column the master lacks.
    driver.AnswerMessage(IDOK);
    ItemOf(f->Graficas1, QStringLiteral("&3 Por piso"))->Click();
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages().first(),
              "No fue posible abrir la gráfica: La gráfica usa la columna NRO_PISO, "
              "que no está en los datos de la pantalla.");

    // Deleting through the library's list leaves the menu without the chart.
    driver.Reset();
    driver.AnswerModal([](TCustomForm& form) {
        // The list belongs to the library, so its selection is set as a property. Index 0 is the
        // only chart stored.
        Parte(form, "LstGraficas")->setProperty("ItemIndex", 0);
        return mrOk;
    });
    driver.AnswerMessage(IDYES);
    ItemOf(f->Graficas1, QStringLiteral("&Eliminar"))->Click();
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM GN_DGRAF")).Rows[0][0].toInt(), 0);
    // The separator has gone together with the last chart.
    EXPECT_EQ(Captions(f->Graficas1), (QStringList{"&Insertar", "&Eliminar", "E&ditar"}));
}

TEST_P(SalidasEnMotores, SuiteLibrariesThatCannotLoadAreTold) {
    QTemporaryDir roto;
    // The files carry the names under which the libraries are looked for on this platform, while
    // the messages below give the names the program asks for, ending in .dll.
    for (const char* lib : {"libZelManRepo.so", "libZelrGrafica.so"}) {
        QFile falso(roto.filePath(QString::fromLatin1(lib)));
        ASSERT_TRUE(falso.open(QIODevice::WriteOnly));
        // The files exist but hold plain text, so it is the loading that fails and not the search
        // for them.
        falso.write("no es una biblioteca");
    }
    // Set after SetUp has loaded the error library, which is therefore not affected by the broken
    // folder.
    qputenv("TESMAR_LIB_PATH", roto.path().toUtf8());
    TFrmSalidas* f = Start();
    EXPECT_EQ(Raised([&] { f->GenerarReportes1Click(nullptr); }),
              "No se ha sido posible cargar la librería de Reportes: ZelManRepo.dll.");
    EXPECT_EQ(Raised([&] { f->SpdBttnGraphClick(nullptr); }),
              "No se ha sido posible cargar la librería Gráficos: ZelrGrafica.dll.");
    // TearDown does not reset this variable, so it is removed here; later tests need the real
    // libraries.
    qunsetenv("TESMAR_LIB_PATH");
}

TEST_P(SalidasEnMotores, NewUserReportStartsOnTheFirstRecordAndGivesThePositionBack) {
    TFrmSalidas* f = Start();
    TDataSet* q = f->QryMaestro;
    // Starts on record 3, so that the move to the first record inside the dialog and the return to
    // the third can both be seen.
    q->SetRecNo(3);
    int enReporte = 0;
    QString clase;
    driver.AnswerModal([&](TCustomForm& form) {
        // Only the class name is needed to know which dialog opened, so the form is not cast.
        clase = form.metaObject()->className();
        enReporte = q->RecNo();
        return mrCancel;
    });
    f->SpdBttnReportes->Click();
    EXPECT_EQ(clase, "TFrmUDRepor");
    EXPECT_EQ(enReporte, 1);
    EXPECT_EQ(q->RecNo(), 3);
    EXPECT_FALSE(q->ControlsDisabled());
}

TEST_P(SalidasEnMotores, StoredUserReportsAreDeletedAndEditedThroughTheirDialogsAndTheMenuFollows) {
    for (int n : {5, 6})
        Sql(QStringLiteral(
                "INSERT INTO GN_DREPO (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, "
                "RUT_DREP) VALUES ('ADMIN', '2024-01-01 10:30:00', 'A', 'ZPelmar', %1, 'Reporte %1', 'x')")
                .arg(n));
    TFrmSalidas* f = Start();
    // The search dialog is cancelled; going through DBQbe1 is enough for the menu to list the two
    // stored reports.
    driver.AnswerModal(mrCancel, QStringLiteral("TZQBE"));
    f->DBQbe1->Click();
    ASSERT_EQ(Captions(f->Reportes1),
              (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&5 Reporte 5", "&6 Reporte 6"}));

    driver.AnswerModal(
        [](TCustomForm& form) {
            auto& d = static_cast<TFrmEliminarDRepo&>(form);
            // The list follows the report numbers, so index 0 is report 5 and report 6 is the one
            // left in the menu.
            d.ZLCRepo->SetSelected(0, true);
            d.BtnAceptar->Click();
            return mrNone;
        },
        QStringLiteral("TFrmEliminarDRepo"));
    driver.AnswerMessage(IDYES);
    ItemOf(f->Reportes1, QStringLiteral("&Eliminar"))->Click();
    EXPECT_EQ(Captions(f->Reportes1),
              (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&6 Reporte 6"}));

    driver.AnswerModal(mrCancel, QStringLiteral("TFrmEditarDRepo"));
    ItemOf(f->Reportes1, QStringLiteral("E&ditar"))->Click();
    // No answer left over means that the edit dialog really opened. The five entries are the three
    // commands, the separator and report 6.
    EXPECT_EQ(driver.Pending(), 0);
    EXPECT_EQ(Captions(f->Reportes1).size(), 5);
}

// -- Word merges ------------------------------------------------------------------------------

TEST_P(SalidasEnMotores, NewAndEditedMergesOpenTheirDialogsOnTheMasterAndTheStoredMerges) {
    Sql(QStringLiteral("INSERT INTO GN_CWORD (FOR_CWOR, RMT_CWOR, NOM_CWOR, RUT_PLAN, RUT_DATA, CAM_GENE) "
                       "VALUES ('ZPelmar', 4, 'Sobre', 'a.docx', 'a.txt', 'RMT_UBIF')"));
    TFrmSalidas* f = Start();
    QString titulo;
    QStringList campos;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            titulo = form.Caption();
            campos = static_cast<TFrmCrearWord&>(form).ZLCDisp->Codigos()->ToStringList();
            return mrCancel;
        },
        QStringLiteral("TFrmCrearWord"));
    // SpBAyuda is the button that opens the dialog for a new merge, whatever its name suggests.
    f->SpBAyuda->Click();
    EXPECT_EQ(titulo, QStringLiteral("Tesmar - ") + Application->Title());
    EXPECT_TRUE(campos.contains("DIR_UBIC")) << campos.join(u',').toStdString();
    // Nothing was stored, so the menu was not read again.
    EXPECT_EQ(Captions(f->CombinacionWord1), (QStringList{"&Insertar", "&Eliminar", "E&ditar"}));

    QStringList guardadas;
    bool habilitada = false;
    driver.AnswerModal(
        [&](TCustomForm& form) {
            // The dialog lists the merge by name, which shows that it read the rows stored for
            // this program.
            guardadas = static_cast<TFrmEditarWord&>(form).ZLCWord->Items()->ToStringList();
            habilitada = form.Enabled();
            return mrCancel;
        },
        QStringLiteral("TFrmEditarWord"));
    ItemOf(f->CombinacionWord1, QStringLiteral("E&ditar"))->Click();
    EXPECT_EQ(guardadas, QStringList{"Sobre"});
    EXPECT_TRUE(habilitada);
    // Here the menu is read again although the dialog was cancelled. The dialog for a new merge
    // did not do so above, so the two commands behave differently after a cancel.
    EXPECT_EQ(Captions(f->CombinacionWord1),
              (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&4 Sobre"}));
}

TEST_P(SalidasEnMotores, StoredMergeNeedsBothFilesAndDeletingRemovesFilesAndRow) {
    const QString plantilla = FRoot.filePath(QStringLiteral("carta.docx"));
    const QString datos = FRoot.filePath(QStringLiteral("carta.txt"));
    Sql(QStringLiteral("INSERT INTO GN_CWORD (FOR_CWOR, RMT_CWOR, NOM_CWOR, RUT_PLAN, RUT_DATA, CAM_GENE) "
                       "VALUES ('ZPelmar', 12, 'Carta', '%1', '%2', 'RMT_UBIF,DIR_UBIC')")
            .arg(plantilla, datos));
    TFrmSalidas* f = Start();
    // As with the reports, cancelling the search dialog is enough to bring the stored merge into
    // the menu.
    driver.AnswerModal(mrCancel, QStringLiteral("TZQBE"));
    f->DBQbe1->Click();
    TMenuItem* carta = ItemOf(f->CombinacionWord1, QStringLiteral("&12 Carta"));
    ASSERT_NE(carta, nullptr);
    const QString prefijo =
        QStringLiteral("Se produjo un error durante la apertura de la combinación de correspondencia: ");
    // Neither file exists yet. The template is checked first, so only its absence is reported; the
    // message about the data file comes once the template is there.
    EXPECT_EQ(Raised([&] { f->ClickCombinacionWord(carta); }),
              prefijo + QStringLiteral("Archivo de Plantilla de Word ") + plantilla +
                  QStringLiteral(" no Encontrato."));
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(plantilla).open(QIODevice::WriteOnly);
    EXPECT_EQ(Raised([&] { f->ClickCombinacionWord(carta); }),
              prefijo + QStringLiteral("Archivo de Datos para Combinación ") + datos +
                  QStringLiteral(" no Encontrato."));
    QFile(datos).open(QIODevice::WriteOnly);
    driver.AnswerMessage(IDYES);
    f->ClickCombinacionWord(carta);
    // The data file is written again with the current rows: titles, then one line per location.
    EXPECT_EQ(ReadAll(datos).count('\n'), f->QryMaestro->RecordCount() + 1);

    // The dialog is worked by the names of its parts: the only merge is selected and confirmed,
    // and the question that follows is answered separately.
    driver.AnswerModal([](TCustomForm& form) {
        auto* lista = qobject_cast<TZsListCodigo*>(form.FindComponent(QStringLiteral("ZLCWord")));
        lista->SetSelected(0, true);
        qobject_cast<TBitBtn*>(form.FindComponent(QStringLiteral("BtnAceptar")))->Click();
        return mrNone;
    });
    driver.AnswerMessage(IDYES);
    ItemOf(f->CombinacionWord1, QStringLiteral("&Eliminar"))->Click();
    EXPECT_FALSE(QFile::exists(plantilla));
    EXPECT_FALSE(QFile::exists(datos));
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM GN_CWORD")).Rows[0][0].toInt(), 0);
    EXPECT_EQ(Captions(f->CombinacionWord1), (QStringList{"&Insertar", "&Eliminar", "E&ditar"}));
}

// -- group delete -----------------------------------------------------------------------------

TEST_P(SalidasEnMotores, DeleteStatementIsTheSelectionsTableAndConditionWithoutAlias) {
    TFrmSalidas* f = Start();
    // The result is two strings, DELETE and the rest. The alias goes from the table and the
    // columns but not from inside quotes, so 'Casa A.B' stays whole. ORDER BY is dropped, as a
    // delete cannot have it. The table is written as the main table's name while the condition
    // keeps its own case. A comma, a JOIN or a missing WHERE is refused, because the delete would
    // not be limited to the rows on the screen.
    const struct {
        const char* sql;
        const char* segunda; // null: refused with the message
        const char* mensaje;
    } casos[] = {
        {"SELECT A.RMT_UBIF FROM SO_UBIFI A WHERE A.COD_EMPR = 1 AND A.EDI_FICI = 'Casa A.B' ORDER BY "
         "A.RMT_UBIF",
         "FROM SO_UBIFI WHERE COD_EMPR = 1 AND EDI_FICI = 'Casa A.B'", nullptr},
        {"select rmt_ubif from so_ubifi where cod_empr = 1", "FROM SO_UBIFI where cod_empr = 1", nullptr},
        {"SELECT U.RMT_UBIF FROM SO_UBIFI AS U WHERE U.COD_EMPR = 1 ORDER BY 1",
         "FROM SO_UBIFI WHERE COD_EMPR = 1", nullptr},
        {"SELECT A.RMT_UBIF FROM SO_UBIFI A, SO_UBIEM B WHERE A.COD_EMPR = 1", nullptr,
         "La consulta principal debe ser de una única tabla."},
        {"SELECT A.RMT_UBIF FROM SO_UBIFI A JOIN SO_UBIEM B ON A.RMT_UBIF = B.RMT_UBIF WHERE A.COD_EMPR = 1",
         nullptr, "La consulta principal debe ser de una única tabla."},
        {"SELECT RMT_UBIF FROM SO_UBIFI", nullptr,
         "La consulta principal debe tener una condición para el borrado en grupo."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        // The statement is only set and not opened: GenerarSqlBorrado works on the text, and
        // nothing is deleted here.
        f->QryMaestro->SetCommandText(QString::fromUtf8(c.sql));
        TStringList sql;
        if (c.segunda) {
            f->GenerarSqlBorrado(&sql);
            EXPECT_EQ(sql.ToStringList(), (QStringList{" DELETE ", QString::fromUtf8(c.segunda)}));
        } else {
            EXPECT_EQ(Raised([&] { f->GenerarSqlBorrado(&sql); }), QString::fromUtf8(c.mensaje));
        }
    }
}

TEST_P(SalidasEnMotores, GeneralDeleteRemovesTheSelectedRowsOnlyAndLogsTheStatement) {
    TFrmSalidas* f = Start();
    // Counted over all companies before anything is deleted, so the later difference shows that
    // rows outside the selection were left alone.
    const int todas = Count(QStringLiteral("1=1"));
    const int elegidas = Count(QStringLiteral("COD_EMPR = 1 AND RMT_UBIF > 1"));
    ASSERT_GT(elegidas, 0);
    Select(QStringLiteral(" AND RMT_UBIF > 1"));

    // No leaves the table and the open selection as they were.
    driver.AnswerMessage(IDNO);
    f->LogGeneral1->Click();
    EXPECT_EQ(Count(QStringLiteral("1=1")), todas);
    EXPECT_TRUE(f->QryMaestro->Active());

    driver.AnswerMessage([](const TUIInteraction& m) {
        // This text differs from the one for deleting record by record by a blank before the
        // question mark, and the buttons are Yes and No instead of OK and Cancel.
        EXPECT_EQ(m.Text, "Realmente Desea Borrar Toda La Selección?");
        EXPECT_EQ(m.Flags, MB_YESNO | MB_ICONQUESTION);
        return IDYES;
    });
    f->LogGeneral1->Click();
    EXPECT_EQ(Count(QStringLiteral("1=1")), todas - elegidas);
    EXPECT_EQ(Count(QStringLiteral("COD_EMPR = 1 AND RMT_UBIF > 1")), 0);
    // The rows on the screen no longer exist, so the master is closed and not left showing them.
    EXPECT_FALSE(f->QryMaestro->Active());
    // One statement deletes all the rows, so the log gets a single entry of type D that holds the
    // statement itself.
    const SqlResult log =
        Sql(QStringLiteral("SELECT LOG_USUA, LOG_TABL, LOG_REGI FROM GN_LOGBO WHERE LOG_TIPO = 'D'"));
    ASSERT_EQ(log.Rows.size(), 1);
    EXPECT_EQ(log.Rows[0][0].toString().trimmed(), "ADMIN");
    EXPECT_EQ(log.Rows[0][1].toString(), "SO_UBIFI");
    EXPECT_TRUE(log.Rows[0][2].toString().startsWith("DELETE")) << log.Rows[0][2].toString().toStdString();
}

TEST_P(SalidasEnMotores, RecordByRecordDeleteAsksForEachRecordThroughTheGuard) {
    TFrmSalidas* f = Start();
    const int antes = Count(QStringLiteral("1=1"));
    Select(QStringLiteral(" AND RMT_UBIF <= 2"));
    const int elegidas = f->QryMaestro->RecordCount();
    ASSERT_GT(elegidas, 1);
    // The first question is about the whole selection. The deletion needs one answer more than
    // there are records: this one and those queued in the loop.
    driver.AnswerMessage([](const TUIInteraction& m) {
        EXPECT_EQ(m.Text, "Realmente Desea Borrar Toda La Selección ?");
        EXPECT_EQ(m.Flags, MB_OKCANCEL | MB_ICONQUESTION);
        return IDOK;
    });
    // One answer for each record, because every deletion also passes the form's own guard, which
    // asks again.
    for (int i = 0; i < elegidas; ++i)
        driver.AnswerMessage(IDOK);
    f->LogRegistro1->Click();
    EXPECT_TRUE(f->QryMaestro->IsEmpty());
    EXPECT_EQ(Count(QStringLiteral("1=1")), antes - elegidas);
    EXPECT_FALSE(f->QryMaestro->ControlsDisabled());
    // One log entry for each record, unlike the general delete, which logs its statement once.
    EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).Rows[0][0].toInt(), elegidas);
}

TEST_P(SalidasEnMotores, GroupOperationsWithoutPermissionOnlyTellTheUser) {
    TFrmSalidas* f = Start();
    const int antes = Count(QStringLiteral("1=1"));
    // Each row holds the address of the permission its command depends on, so the test can
    // withdraw it after the form has opened. The menu entries are still there then, and the
    // refusal has to come from the command itself.
    const struct {
        TMenuItem* item;
        QString* permiso;
        const char* mensaje;
    } casos[] = {
        {f->LogRegistro1, &gStPermBorrar, "Usuario No Tiene Permiso De Borrado"},
        {f->LogGeneral1, &gStPermBorrar, "Usuario No Tiene Permiso De Borrado"},
        {f->LogRegistro2, &gStPermModificar, "Usuario No Tiene Permiso De Actualización en Grupo"},
        {f->LogGeneral2, &gStPermModificar, "Usuario No Tiene Permiso De Actualización en Grupo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item->Name().toStdString());
        // The permission is put back right after the click and before the assertion, which would
        // leave the test on failure with the global still at N.
        const QString guardado = *c.permiso;
        *c.permiso = QStringLiteral("N");
        // Empties the driver's record, so that the single dialog counted below belongs to this
        // command.
        driver.Reset();
        driver.AnswerMessage(IDOK);
        c.item->Click();
        *c.permiso = guardado;
        ASSERT_EQ(driver.Met().size(), 1);
        EXPECT_EQ(driver.Met().first().Text, QString::fromUtf8(c.mensaje));
        EXPECT_EQ(driver.Met().first().Flags, MB_OK | MB_ICONWARNING);
        EXPECT_EQ(driver.Met().first().Caption, f->NotasTesmar->TituloForma());
    }
    EXPECT_EQ(Count(QStringLiteral("1=1")), antes);
}

// -- group update -----------------------------------------------------------------------------

/// Types the values into the group-update dialog's grid and confirms with "Si".
TTestUIDriver::TModalAnswer Valores(const QMap<QString, QString>& valores) {
    // The values are captured by copy because the answer runs later, when the dialog opens and the
    // caller's temporary map is gone.
    return [valores](TCustomForm& form) {
        auto* grid = qobject_cast<TStringGrid*>(form.FindComponent(QStringLiteral("StrngGrdUpdate")));
        // Row 0 holds the titles. Column 1 has the field's name and column 3 takes the new value.
        // A name that is not in the grid is passed over without notice, so a misspelt field shows
        // up only in the later checks.
        for (int row = 1; row < grid->RowCount(); ++row) {
            const QString campo = grid->Cells(1, row).trimmed();
            if (valores.contains(campo)) grid->SetCells(3, row, valores.value(campo));
        }
        qobject_cast<TSpeedButton*>(form.FindComponent(QStringLiteral("SpeedButton1")))->Click();
        return mrNone;
    };
}

TEST_P(SalidasEnMotores, RecordByRecordUpdateSetsEveryNamedFieldAndCutsAValueAtItsComma) {
    TFrmSalidas* f = Start();
    Select(QStringLiteral(" AND RMT_UBIF <= 2"));
    const int elegidas = f->QryMaestro->RecordCount();
    ASSERT_GT(elegidas, 1);
    // The first value has a comma on purpose: this way of updating keeps only what comes before
    // it, so "Calle 5, sur" is stored as "Calle 5". The second value has none and is stored whole.
    driver.AnswerModal(Valores({{"DIR_UBIC", "Calle 5, sur"}, {"EDI_FICI", "Torre B"}}), "TFrmGnUpdate");
    driver.AnswerMessage(IDOK);
    f->LogRegistro2->Click();
    EXPECT_FALSE(f->QryMaestro->Active());
    const SqlResult filas = Sql(QStringLiteral(
        "SELECT DIR_UBIC, TRIM(EDI_FICI), ACT_ESTA FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF <= 2"));
    ASSERT_EQ(filas.Rows.size(), elegidas);
    for (const QVariantList& fila : filas.Rows) {
        EXPECT_EQ(fila[0].toString(), "Calle 5");
        EXPECT_EQ(fila[1].toString(), "Torre B");
    }
    // Counted over the whole table, so a location outside the selection that was changed as well
    // would raise the number.
    EXPECT_EQ(Count(QStringLiteral("DIR_UBIC = 'Calle 5'")), elegidas);
    EXPECT_GE(Sql(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).Rows[0][0].toInt(), elegidas);

    // A value the field refuses stops the update without leaving the record in edit.
    Select(QStringLiteral(" AND RMT_UBIF <= 2"));
    // EDI_FICI would accept its value, but RMT_UBIF is a number and refuses "x". The record has to
    // be given up as a whole, so Torre C must not be stored either.
    driver.AnswerModal(Valores({{"EDI_FICI", "Torre C"}, {"RMT_UBIF", "x"}}), "TFrmGnUpdate");
    driver.AnswerMessage(IDOK);
    // Only the fact that something was raised is checked; the wording comes from the field and is
    // not part of this test.
    EXPECT_NE(Raised([&] { f->LogRegistro2Click(nullptr); }), "<nothing raised>");
    EXPECT_EQ(f->QryMaestro->State(), dsBrowse);
    EXPECT_FALSE(f->QryMaestro->ControlsDisabled());
    EXPECT_EQ(Count(QStringLiteral("TRIM(EDI_FICI) = 'Torre C'")), 0);
}

TEST_P(SalidasEnMotores, GeneralUpdateRunsOneStatementWithTheTypedValuesAsTheyAre) {
    TFrmSalidas* f = Start();
    Select(QStringLiteral(" AND RMT_UBIF <= 2"));
    const int elegidas = f->QryMaestro->RecordCount();
    // The exact complement of the selection. Counting it again at the end shows whether a row was
    // lost outside the selected ones.
    const int otras = Count(QStringLiteral("NOT (COD_EMPR = 1 AND RMT_UBIF <= 2)"));
    // A value that reads like SQL stays a value.
    const QString valor = QStringLiteral("O'Hara'; DELETE FROM SO_UBIFI; --");
    driver.AnswerModal(Valores({{"EDI_FICI", valor}}), "TFrmGnUpdate");
    driver.AnswerMessage(IDOK);
    f->LogGeneral2->Click();
    EXPECT_FALSE(f->QryMaestro->Active());
    // The quotes are doubled here only because the check is written as an SQL text; the stored
    // value has single ones. The update also has to mark each row as changed, with state M and the
    // user's name.
    EXPECT_EQ(
        Sql(QStringLiteral("SELECT COUNT(*) FROM SO_UBIFI WHERE TRIM(EDI_FICI) = 'O''Hara''; DELETE FROM "
                           "SO_UBIFI; --' AND ACT_ESTA = 'M' AND ACT_USUA = 'ADMIN'"))
            .Rows[0][0]
            .toInt(),
        elegidas);
    // The value contains a DELETE on this very table. The unchanged count shows that it was stored
    // as text and not run.
    EXPECT_EQ(Count(QStringLiteral("NOT (COD_EMPR = 1 AND RMT_UBIF <= 2)")), otras);
    const SqlResult log = Sql(QStringLiteral("SELECT LOG_TABL FROM GN_LOGBO WHERE LOG_TIPO = 'E'"));
    // One statement, one log entry, here of type E, where the general delete writes type D.
    ASSERT_EQ(log.Rows.size(), 1);
    EXPECT_EQ(log.Rows[0][0].toString(), "SO_UBIFI");

    // A query over two tables is refused before the dialog.
    f->QryMaestro->SetCommandText(kSelect + QStringLiteral(", SO_UBIEM WHERE SO_UBIFI.COD_EMPR = 1"));
    // No answer is queued for the update dialog, so the refusal must come before it opens. The
    // statement's text is enough for the check: the master is closed at this point.
    EXPECT_EQ(Raised([&] { f->LogGeneral2Click(nullptr); }),
              "La consulta principal debe ser de una única tabla.");
}

TEST_P(SalidasEnMotores, GeneralUpdateWritesTextColumnsAndTellsWhyItRefusesAStatement) {
    TFrmSalidas* f = Start();
    Select(QStringLiteral(" AND RMT_UBIF <= 2"));
    const int elegidas = f->QryMaestro->RecordCount();
    ASSERT_GT(elegidas, 0);
    // DIR_UBIC is a VARCHAR column: it is written like the CHAR ones.
    driver.AnswerModal(Valores({{"DIR_UBIC", "Calle Larga 10-20"}}), "TFrmGnUpdate");
    driver.AnswerMessage(IDOK);
    // Goes through the menu entry's QAction, the way a real choice in the menu arrives, and not
    // through Click.
    f->LogGeneral2->Action()->trigger();
    EXPECT_EQ(Count(QStringLiteral("COD_EMPR = 1 AND RMT_UBIF <= 2 AND DIR_UBIC = 'Calle Larga 10-20'")),
              elegidas);

    // A value that cannot be written is refused with the reason, and nothing changes.
    Select(QStringLiteral(" AND RMT_UBIF <= 2"));
    driver.Reset();
    // The first value is valid and the second is not. Both belong to one statement, so the valid
    // one must not be written either, which the count of EXT_CORP below confirms.
    driver.AnswerModal(Valores({{"EXT_CORP", "101"}, {"RMT_UBIF", "uno"}}), "TFrmGnUpdate");
    driver.AnswerMessage(IDOK);
    f->LogGeneral2->Action()->trigger();
    // Two dialogs: the grid with the values and the message with the reason. It is told in a
    // message, so nothing is raised to the caller.
    ASSERT_EQ(driver.Met().size(), 2);
    EXPECT_EQ(driver.Met().last().Text,
              QString::fromUtf8("El valor \"uno\" de \"RMT_UBIF\" no es un número. No se actualizó ningún "
                                "registro."));
    EXPECT_EQ(driver.Met().last().Flags, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(Count(QStringLiteral("TRIM(EXT_CORP) = '101'")), 0);
    // A refused update leaves the selection open, so the user can correct the value; a successful
    // one closes it.
    EXPECT_TRUE(f->QryMaestro->Active());
}

} // namespace
