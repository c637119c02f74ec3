/*
 * Runs the column chooser form, the Excel writer and the SQLite database writer against small
 * client datasets and checks the files they produce. A test queues its dialog answers on `driver`
 * first, then starts the export, then reads the result back with ReadWorkbook or QueryDatabase;
 * the answers must be queued before the call, because the dialogs open inside it. The fixture
 * gives a test its own temporary directory, registry root and opener script, passed to the
 * exporters through environment variables. Those variables and FormatSettings belong to the whole
 * process, so the fixture saves or resets them around a test.
 */
#include "module/controls/ZsLsCod.h"
#include "module/outputs/UGnExcex.h"
#include "module/outputs/UZAccessExport.h"
#include "module/outputs/scExcelExport.h"
#include "platform/db/FieldFactory.h"
#include "platform/db/TClientDataSet.h"
#include "platform/db/TField.h"
#include "platform/office/ReadBack.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/UITestFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Describes one column for MakeDataSet. It is filled by position, so reaching a late member means
// passing the earlier ones: the hidden column COD_OCUL needs size 0, a label and a null format
// before its `false`. Size 0 and null pointers leave the field's own default in place. The
// pointers are not owned, so text built at run time must outlive the MakeDataSet call.
struct Col {
    const char* name;
    TFieldType type;
    int size = 0;
    const char* label = nullptr;
    const char* displayFormat = nullptr;
    bool visible = true;
    TFieldKind kind = fkData;
};

/// A client dataset named `name` with persistent fields for `cols`, open and empty.
TClientDataSet* MakeDataSet(TComponent* owner, const QString& name, const QList<Col>& cols) {
    // The dataset and its fields are all created under `owner`, which is why the tests do not
    // delete them.
    auto* ds = new TClientDataSet(owner);
    ds->SetName(name);
    for (const Col& c : cols) {
        // A calculated column gets a field object but no stored definition. It therefore takes no
        // value in AppendRecord: the eleven columns of UbicacionesDataSet are filled with ten
        // values.
        if (c.kind == fkData) ds->FieldDefs().Add(QString::fromLatin1(c.name), c.type, c.size);
        TField* f = CreateFieldOfType(c.type, owner);
        f->SetFieldName(QString::fromLatin1(c.name));
        if (c.size) f->SetSize(c.size);
        if (c.label) f->SetDisplayLabel(QString::fromUtf8(c.label));
        if (c.displayFormat) f->SetDisplayFormat(QString::fromUtf8(c.displayFormat));
        f->SetVisible(c.visible);
        f->SetFieldKind(c.kind);
        f->SetDataSet(ds);
    }
    // Comes after the loop because the definitions and fields must be in place when the dataset is
    // created and opened.
    ds->CreateDataSet();
    return ds;
}

// Turns the outcome of `action` into a string, so that "raised this message" and "raised nothing"
// can both be checked with one EXPECT_EQ. Only Exception and its descendants are caught; anything
// else passes on to the test framework. `className` is written only when something was caught and
// otherwise keeps its earlier value.
QString Raised(const std::function<void()>& action, QString* className = nullptr) {
    try {
        action();
    } catch (const Exception& e) {
        if (className) *className = e.ClassName();
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// Leaving out the time gives midnight, which matters to the Excel tests: a date and time value at
// midnight counts as having no time part when the column format is chosen.
QDateTime At(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, nn, ss));
}

/// Every export test runs on its own suite root (no registry keys: no Excel version) with an
/// opener that records what it was asked to open.
class ExportTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ResetFormatSettings();
        // The old values must be captured before the first qputenv below. qgetenv returns an empty
        // array both for an unset variable and for an empty one, so the separate flag is what lets
        // TearDown tell the two apart.
        for (const char* name : {"TESMAR_OPENER", "TESMAR_ROOT"})
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        // The registry lives under a subdirectory of its own, so a test can drop every registered
        // key by deleting `raiz` without touching the script or the exported files.
        qputenv("TESMAR_ROOT", dir.filePath("raiz").toUtf8());
        opened = dir.filePath("abierto.txt");
        const QString script = dir.filePath("abridor.sh");
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its argument to a temporary name and then renames it, so `abierto.txt`
        // appears only once its content is complete. OpenedDocument waits for the file to exist
        // and could otherwise read half a path. printf with '%s' adds no line break, so the text
        // compares equal to the file name. A single arg() call fills all three places marked %1.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n")
                    .arg(opened)
                    .toUtf8());
        // Closing flushes the text to disk before anything can run the script, and the execute
        // permission set next is what allows it to be started as a program.
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("TESMAR_OPENER", script.toUtf8());
    }
    // Puts the environment back as SetUp found it. A variable that was not set is removed again
    // instead of being set to an empty value, since the two differ for code that asks whether it
    // exists.
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.had)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        // FormatSettings is global and FormatsFollowTheLocaleAndTheCurrentRecord changes it, so
        // without this reset its euro sign and date separator would leak into later tests.
        ResetFormatSettings();
        UITest::TearDown();
    }

    /// Any attempt to open a document fails at once, so an export that should show nothing
    /// would raise if it tried.
    void ForbidOpening() { qputenv("TESMAR_OPENER", dir.filePath("sin-abridor").toUtf8()); }

    /// What the opener was given, once its detached run has finished.
    QString OpenedDocument() {
        // The opener runs as a separate process, so its output file may appear some time after the
        // export returns. This polls every 20 ms, gives up after 20 seconds and then returns a
        // marker text that matches no path. The file is not removed after reading, so a second
        // call in the same test would return the first document again.
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(opened) && clock.elapsed() < 20000)
            QThread::msleep(20);
        QFile f(opened);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<never opened>");
        return QString::fromUtf8(f.readAll());
    }

    // Makes one Excel version look installed by creating its key below the test's registry root;
    // "11.0" gives \Software\Microsoft\Office\11.0\Excel. The `true` passed to OpenKey lets it
    // create the key. A failing ASSERT_TRUE leaves only this method, not the calling test.
    void RegisterExcel(const char* version) {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(
            QStringLiteral("\\Software\\Microsoft\\Office\\%1\\Excel").arg(QLatin1String(version)), true));
        registry.WriteString(QStringLiteral("Ruta"), QStringLiteral("c:\\Office"));
    }

    // The result maps a cell reference such as "A2" to an object whose "v" is the value and whose
    // "f" is the number format.
    static QJsonObject Cells(const QJsonObject& workbook) { return workbook["cells"].toObject(); }
    /// The value of one cell of Cells().
    static QJsonValue V(const QJsonObject& cells, const QString& ref) {
        // A cell that is absent gives an undefined value here, which reads as an empty string or
        // as 0. Checks made through this helper should therefore expect something other than those
        // two, or a missing cell would pass.
        return cells.value(ref).toObject().value(QStringLiteral("v"));
    }

    // One environment variable as it was before the test. `value` means something only when `had`
    // is true.
    struct Saved {
        const char* name;
        QByteArray value;
        bool had;
    };
    QList<Saved> saved;
    QTemporaryDir dir;
    QString opened;
    // Declared last so that it is destroyed first: the datasets, forms and exporters it owns are
    // gone before the temporary directory is removed.
    TComponent owner;
};

// ---- column chooser ------------------------------------------------------------------------------

class ChooserTest : public ExportTest {
protected:
    // Holds one column for each rule the chooser applies: a blob, a hidden field, a picture, a
    // memo, three fields starting with ACT_ (one of them in lower case) and a calculated field.
    // The calculated field must stay last, because the expected lists in the first test drop it by
    // position.
    TClientDataSet* UbicacionesDataSet() {
        return MakeDataSet(
            &owner, QStringLiteral("QrySoUbifi"),
            {{"COD_EMPR", TFieldType::ftSmallint, 0, "Empresa"},
             {"NOM_UBIF", TFieldType::ftString, 40, "Nombre"},
             {"CAS_CONT", TFieldType::ftString, 10, "Casilla"},
             {"OBS_UBIF", TFieldType::ftMemo, 0, "Observaciones"},
             {"FOT_UBIF", TFieldType::ftGraphic, 0, "Foto"},
             {"BIN_UBIF", TFieldType::ftBlob, 0, "Binario"},
             {"COD_OCUL", TFieldType::ftInteger, 0, "Oculto", nullptr, false},
             {"ACT_USUA", TFieldType::ftString, 8, "Usuario"},
             {"ACT_HORA", TFieldType::ftDateTime, 0, "Hora"},
             {"act_esta", TFieldType::ftString, 1, "Estado"},
             {"DtfNomEmpr", TFieldType::ftString, 60, "Nombre Empresa", nullptr, true, fkCalculated}});
    }
    // The codes are the field names. They are kept apart from the display labels returned by
    // ItemList, so the tests check both lists to see that they stay in step.
    static QStringList Codes(TZsListCodigo* list) { return list->Codigos()->ToStringList(); }
};

TEST_F(ChooserTest, OfferedFieldsFollowUserTypeVisibilityAndDestination) {
    // BIN_UBIF is missing because blobs are not offered, and COD_OCUL because it is not visible.
    // The picture and the memo are offered.
    const QStringList all = {"COD_EMPR", "NOM_UBIF", "CAS_CONT", "OBS_UBIF",  "FOT_UBIF",
                             "ACT_USUA", "ACT_HORA", "act_esta", "DtfNomEmpr"};
    // What users "C" and "D" may choose from: the three ACT_ fields are gone, including
    // `act_esta`, so the prefix is matched without regard to case even though the user letter is
    // not.
    const QStringList noAudit = {"COD_EMPR", "NOM_UBIF", "CAS_CONT", "OBS_UBIF", "FOT_UBIF", "DtfNomEmpr"};
    // With `access` set the calculated field is dropped as well. It is the last entry of both
    // lists, so `end() - 1` removes exactly that one: user "C" with access is left with the five
    // names from COD_EMPR to FOT_UBIF.
    const struct {
        const char* user;
        bool access;
        QStringList expected;
    } cases[] = {
        {"A", false, all},
        {"", false, all},
        {"c", false, all}, // the letters are compared as given
        {"C", false, noAudit},
        {"D", false, noAudit},
        {"A", true, QStringList(all.begin(), all.end() - 1)},
        {"C", true, QStringList(noAudit.begin(), noAudit.end() - 1)},
    };
    TClientDataSet* ds = UbicacionesDataSet();
    for (const auto& c : cases) {
        // A new form for each case starts with empty lists, and it is deleted by hand so that the
        // forms do not pile up under `owner`. FUsuario has to be set before LlenarDisponibles,
        // because the list is filled according to that user.
        auto* form = new TFrmExcelex(&owner);
        form->FUsuario = QString::fromLatin1(c.user);
        form->LlenarDisponibles(ds, c.access);
        EXPECT_EQ(Codes(form->ZLCDisp), c.expected) << c.user << (c.access ? " access" : " excel");
        EXPECT_EQ(form->ZLCDisp->Count(), c.expected.size());
        EXPECT_EQ(form->ZLCSele->Count(), 0);
        delete form;
    }
    auto* form = new TFrmExcelex(&owner);
    form->FUsuario = QStringLiteral("A");
    form->LlenarDisponibles(ds, false);
    EXPECT_EQ(form->ZLCDisp->ItemList().mid(0, 3), QStringList({"Empresa", "Nombre", "Casilla"}));
}

TEST_F(ChooserTest, MovingItemsKeepsTextAndCodeTogetherInOrder) {
    TClientDataSet* ds = UbicacionesDataSet();
    TFrmExcelex form(&owner);
    form.FUsuario = QStringLiteral("C");
    form.LlenarDisponibles(ds, true); // COD_EMPR NOM_UBIF CAS_CONT OBS_UBIF FOT_UBIF
    // Index 3 is selected before index 1 on purpose. The expected result is NOM_UBIF and then
    // OBS_UBIF, so items move in list order and not in the order they were selected.
    form.ZLCDisp->SetSelected(3, true);
    form.ZLCDisp->SetSelected(1, true);
    form.SpdBttnAsociaUno->Click();
    EXPECT_EQ(Codes(form.ZLCSele), QStringList({"NOM_UBIF", "OBS_UBIF"}));
    EXPECT_EQ(form.ZLCSele->ItemList(), QStringList({"Nombre", "Observaciones"}));
    EXPECT_EQ(Codes(form.ZLCDisp), QStringList({"COD_EMPR", "CAS_CONT", "FOT_UBIF"}));
    EXPECT_EQ(form.ZLCDisp->ItemList(), QStringList({"Empresa", "Casilla", "Foto"}));

    // After the first move the left list is Empresa, Casilla, Foto, so index 2 is the picture. A
    // double click moves the item at ItemIndex to the end of the other list.
    form.ZLCDisp->SetItemIndex(2);
    form.ZLCDisp->OnDblClick(form.ZLCDisp);
    EXPECT_EQ(Codes(form.ZLCSele), QStringList({"NOM_UBIF", "OBS_UBIF", "FOT_UBIF"}));

    // The selection is cleared first so that item 0, NOM_UBIF, is the only one a double click can
    // move. It comes back at the end of the available list and not at its former place, which
    // gives COD_EMPR, CAS_CONT, NOM_UBIF.
    form.ZLCSele->ClearSelection();
    form.ZLCSele->SetItemIndex(0);
    form.ZLCSele->OnDblClick(form.ZLCSele);
    EXPECT_EQ(Codes(form.ZLCDisp), QStringList({"COD_EMPR", "CAS_CONT", "NOM_UBIF"}));
    EXPECT_EQ(form.ZLCDisp->ItemList(), QStringList({"Empresa", "Casilla", "Nombre"}));

    // Moving everything appends to what is already chosen: OBS_UBIF and FOT_UBIF keep their places
    // and the three remaining items follow in list order. Texts and codes are separate lists, so
    // both are checked for being empty afterwards.
    form.SpdBttnAsociaTodo->Click();
    EXPECT_EQ(Codes(form.ZLCSele),
              QStringList({"OBS_UBIF", "FOT_UBIF", "COD_EMPR", "CAS_CONT", "NOM_UBIF"}));
    EXPECT_EQ(form.ZLCDisp->Count(), 0);
    EXPECT_EQ(form.ZLCDisp->Codigos()->Count(), 0);

    // Index 1 of the chosen list is FOT_UBIF. Being sent back first, it also leads the available
    // list after the remaining four are returned.
    form.ZLCSele->SetSelected(1, true);
    form.SpdBttnDisponerUno->Click();
    EXPECT_EQ(Codes(form.ZLCDisp), QStringList({"FOT_UBIF"}));
    form.SpdBttnDisponerTodo->Click();
    EXPECT_EQ(Codes(form.ZLCDisp),
              QStringList({"FOT_UBIF", "OBS_UBIF", "COD_EMPR", "CAS_CONT", "NOM_UBIF"}));
    EXPECT_EQ(form.ZLCDisp->ItemList(),
              QStringList({"Foto", "Observaciones", "Empresa", "Casilla", "Nombre"}));
    EXPECT_EQ(form.ZLCSele->Count(), 0);
}

TEST_F(ChooserTest, ExcelEntryPointExportsTheChosenColumnsInTheirOrderAndShowsTheWorkbook) {
    TClientDataSet* ds = UbicacionesDataSet();
    ds->AppendRecord({1, "Sede Norte", "C1", "obs", Null(), Null(), 7, "ADMIN", At(2024, 5, 1, 8, 30), "A"});
    const QString file = dir.filePath("ubicaciones.xlsx");
    QString caption;
    // The answers are queued in the order in which the export asks: chooser, save dialog, closing
    // message. The lambda runs while PStGn_CamposExp is waiting in its modal form. It returns
    // mrNone so that the result comes from the click on BitBtn1, as it would for a user.
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto& form = static_cast<TFrmExcelex&>(f);
            caption = form.Caption();
            // Two separate moves pick Nombre first and Empresa second, the reverse of the dataset
            // order. The workbook must follow the chosen order, so column A is expected to hold
            // the name and column B the company number.
            form.ZLCDisp->SetSelected(1, true);
            form.SpdBttnAsociaUno->Click();
            form.ZLCDisp->SetSelected(0, true);
            form.SpdBttnAsociaUno->Click();
            form.BitBtn1->Click();
            return mrNone;
        },
        "TFrmExcelex");
    driver.AnswerFile(file);
    driver.AnswerMessage(IDOK);
    TFrmExcelex form(&owner);
    form.PStGn_CamposExp(ds, QStringLiteral("D"));
    EXPECT_EQ(caption, "Tesmar HCM - Exportar Excel");
    EXPECT_EQ(OpenedDocument(), file);
    ASSERT_EQ(driver.Messages().size(), 1);
    EXPECT_EQ(driver.Messages()[0], "Se ha generado el archivo Excel correctamente.\rValide por favor.");
    EXPECT_EQ(driver.Met().last().Flags, MB_OK | MB_ICONINFORMATION);
    const QJsonObject wb = ReadWorkbook(file);
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    EXPECT_EQ(wb["sheets"].toArray(), QJsonArray({"Tesmar - QrySoUbifi"}));
    EXPECT_EQ(V(Cells(wb), "A1").toString(), "Nombre");
    EXPECT_EQ(V(Cells(wb), "B1").toString(), "Empresa");
    EXPECT_EQ(V(Cells(wb), "A2").toString(), "Sede Norte");
    EXPECT_EQ(V(Cells(wb), "B2").toInt(), 1);
    // Two columns were chosen, so a higher number here would mean that fields the user left behind
    // were exported too.
    EXPECT_EQ(wb["max_col"].toInt(), 2);

    // Written, but this desktop has no program for it: the user learns both, and no export error.
    ForbidOpening();
    // Drops what the first export recorded, so that the message count below refers to the second
    // run alone.
    driver.Reset();
    const QString otro = dir.filePath("sin-programa.xlsx");
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto& form = static_cast<TFrmExcelex&>(f);
            form.SpdBttnAsociaTodo->Click();
            form.BitBtn1->Click();
            return mrNone;
        },
        "TFrmExcelex");
    driver.AnswerFile(otro);
    driver.AnswerMessage(IDOK);
    TFrmExcelex segunda(nullptr);
    EXPECT_EQ(Raised([&] { segunda.PStGn_CamposExp(ds, QStringLiteral("D")); }), "<nothing raised>");
    EXPECT_TRUE(QFile::exists(otro));
    ASSERT_EQ(driver.Messages().size(), 1);
    // Only the fixed beginning is compared, because the text after the colon gives the reason the
    // opening failed and depends on the system. The icon checked below also changes, from
    // information to warning, while the export itself still raises nothing.
    EXPECT_TRUE(driver.Messages()[0].startsWith(
        "Se ha generado el archivo Excel correctamente.\rValide por favor.\rNo fue posible abrirlo en este "
        "equipo: "))
        << driver.Messages()[0].toStdString();
    EXPECT_EQ(driver.Met().last().Flags, MB_OK | MB_ICONWARNING);
}

// User "A" is used so that the ACT_ fields are offered and can be followed into the database
// table. The second half takes the other way out of the chooser, through BitBtn2, and expects no
// export at all.
TEST_F(ChooserTest, AccessEntryPointWritesTheDatabaseAndClosingTheDialogWritesNothing) {
    TClientDataSet* ds = UbicacionesDataSet();
    ds->AppendRecord({1, "Sede Norte", "C1", "obs", Null(), Null(), 7, "ADMIN", At(2024, 5, 1, 8, 30), "A"});
    const QString file = dir.filePath("ubicaciones.db");
    QString caption;
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto& form = static_cast<TFrmExcelex&>(f);
            caption = form.Caption();
            form.SpdBttnAsociaTodo->Click();
            form.BitBtn1->Click();
            return mrNone;
        },
        "TFrmExcelex");
    driver.AnswerFile(file);
    driver.AnswerMessage(IDOK);
    TFrmExcelex form(&owner);
    form.AccessExport(ds, QStringLiteral("A"));
    EXPECT_EQ(caption, "Tesmar HCM - Exportar MS Access");
    EXPECT_TRUE(driver.Messages().last().contains("Es una base de datos SQLite"));
    QString error;
    const auto columns = QueryDatabase(file, "SELECT name FROM pragma_table_info('QrySoUbifi')", &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList names;
    for (const auto& row : columns)
        names.append(row[0].toString());
    // The picture has no column type in the database file; the calculated field is not offered.
    EXPECT_EQ(names, QStringList({"COD_EMPR", "NOM_UBIF", "CAS_CONT", "OBS_UBIF", "ACT_USUA", "ACT_HORA",
                                  "act_esta"}));

    ForbidOpening();
    const QString other = dir.filePath("nada.xlsx");
    // No file answer is queued for this run: leaving through BitBtn2 must end the call before any
    // save dialog is needed. The exporter on the form is then expected to hold no dataset.
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto& form = static_cast<TFrmExcelex&>(f);
            form.SpdBttnAsociaTodo->Click();
            form.BitBtn2->Click();
            return mrNone;
        },
        "TFrmExcelex");
    TFrmExcelex closed(nullptr);
    closed.PStGn_CamposExp(ds, QStringLiteral("A"));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(closed.scExcelExport1->Dataset(), nullptr);
}

TEST_F(ChooserTest, RendersToPicture) {
    TClientDataSet* ds = UbicacionesDataSet();
    TFrmExcelex form(&owner);
    form.FUsuario = QStringLiteral("A");
    form.LlenarDisponibles(ds, false);
    form.ZLCDisp->SetSelected(1, true);
    form.ZLCDisp->SetSelected(3, true);
    form.SpdBttnAsociaUno->Click();
    form.ZLCDisp->SetSelected(0, true);
    form.Show();
    // Lets the pending layout and paint events run, so that the grab below shows the finished
    // form.
    QCoreApplication::processEvents();
    // The picture goes outside the temporary directory so that it is still there to look at after
    // the run. TESMAR_BINARY_DIR must therefore be set in the environment of the test.
    const QString screens = qEnvironmentVariable("TESMAR_BINARY_DIR") + QStringLiteral("/screens");
    QDir().mkpath(screens);
    const QString file = screens + QStringLiteral("/export-chooser.png");
    const QImage image = form.Widget()->grab().toImage();
    ASSERT_TRUE(image.save(file));
    // grab() delivers device pixels while the client size is in logical ones, so the equality
    // holds for a display whose pixel ratio is 1.
    EXPECT_EQ(image.size(), QSize(form.ClientWidth(), form.ClientHeight()));
}

// ---- Excel writer --------------------------------------------------------------------------------

class ExcelTest : public ExportTest {
protected:
    // Prepares an exporter without running it, so that a test can still change its options. An
    // empty `fileName` makes ExportDataSet ask for one with the save dialog. Whether the workbook
    // is shown afterwards is left to the caller.
    TscExcelExport* Exporter(TDataSet* ds, const QStringList& campos, const QString& fileName) {
        auto* exporter = new TscExcelExport(&owner);
        exporter->SetDataset(ds);
        TStringList list;
        list.AddStrings(campos);
        exporter->SetCampos(list);
        exporter->SetFileName(fileName);
        return exporter;
    }
    // Runs a whole export and returns the workbook as read back from disk. It always writes to
    // `libro.xlsx`, so a second call in one test replaces the first workbook. ASSERT macros cannot
    // be used in a function that returns a value, so a failed export is only recorded here and
    // callers check the "error" entry before reading cells.
    QJsonObject Export(TDataSet* ds, const QStringList& campos, const QString& title = QString()) {
        ForbidOpening();
        const QString file = dir.filePath("libro.xlsx");
        TscExcelExport* exporter = Exporter(ds, campos, file);
        exporter->SetShowExcelAfterExport(false);
        exporter->SetWorkSheetTitle(title);
        const QString message = Raised([&] { exporter->ExportDataSet(); });
        EXPECT_EQ(message, "<nothing raised>");
        return ReadWorkbook(file);
    }
};

TEST_F(ExcelTest, EachRefusalBeforeWritingHasItsMessage) {
    ForbidOpening();
    // The two datasets have the same columns and differ only in that this one has no records. Each
    // case below can then break a single condition: no dataset, no chosen fields, no records, or a
    // binary field among the chosen ones.
    TClientDataSet* ds = MakeDataSet(
        &owner, "QryVacia", {{"NOM_UBIF", TFieldType::ftString, 10}, {"BIN_UBIF", TFieldType::ftBlob}});
    TClientDataSet* full = MakeDataSet(
        &owner, "QryLlena", {{"NOM_UBIF", TFieldType::ftString, 10}, {"BIN_UBIF", TFieldType::ftBlob}});
    full->AppendRecord({"a", QByteArray("b")});
    const QString file = dir.filePath("nunca.xlsx");
    const struct {
        TDataSet* ds;
        QStringList campos;
        const char* message;
    } cases[] = {
        {nullptr, {"NOM_UBIF"}, "Propiedad Dataset no ha sido asignada."},
        {full, {}, "Los campos a Exportar no han sido asignados."},
        {ds, {"NOM_UBIF"}, "La consulta no contiene registros para exportar."},
        {full,
         {"NOM_UBIF", "BIN_UBIF"},
         "La consulta tiene campos Binarios los cuales no pueden ser exportados a MS Excel.\rValide por "
         "favor."},
    };
    // All cases share one file name, and after each of them the file must still be missing: the
    // checks come before anything is written to disk.
    for (const auto& c : cases) {
        TscExcelExport* exporter = Exporter(c.ds, c.campos, file);
        EXPECT_EQ(Raised([&] { exporter->ExportDataSet(); }), QString::fromUtf8(c.message));
        EXPECT_FALSE(QFile::exists(file)) << c.message;
    }
    // The refusals reach the caller as exceptions only; the exporter itself shows no message and
    // opens no dialog.
    EXPECT_TRUE(driver.Met().isEmpty());
}

TEST_F(ExcelTest, TwentyOneRecordsFillRowsTwoToTwentyTwoUnderTheTitles) {
    TClientDataSet* ds = MakeDataSet(
        &owner, "QrySoUbiem",
        {{"RMT_UBIF", TFieldType::ftInteger, 0, "Ubicación"}, {"NOM_EMPL", TFieldType::ftString, 20}});
    // The names are padded with spaces and expected back without them, because text is trimmed on
    // export. Row 1 holds the titles, so record i lands in row i + 1: record 1 in row 2 and record
    // 21 in row 22.
    for (int i = 1; i <= 21; ++i)
        ds->AppendRecord({i, QStringLiteral("  Empleado %1 ").arg(i)});
    const QJsonObject wb = Export(ds, {"RMT_UBIF", "NOM_EMPL"});
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    const QJsonObject cells = Cells(wb);
    EXPECT_EQ(wb["max_row"].toInt(), 22);
    EXPECT_EQ(cells["A1"]["v"].toString(), "Ubicación");
    EXPECT_EQ(cells["B1"]["v"].toString(), "NOM_EMPL"); // no label: the field name
    for (int i = 1; i <= 21; ++i) {
        EXPECT_EQ(cells[QStringLiteral("A%1").arg(i + 1)]["v"].toInt(), i);
        EXPECT_EQ(cells[QStringLiteral("B%1").arg(i + 1)]["v"].toString(),
                  QStringLiteral("Empleado %1").arg(i));
    }
}

TEST_F(ExcelTest, ColumnsGetExcelFormatsWidthsAndTypedValues) {
    // Covers one column per rule for choosing a number format. A display format on the field wins,
    // as in RMT_UBIF and VAL_PORC; otherwise the field type decides. Type alone is not enough,
    // though: VAL_AREA, COD_EMPL and NUM_DOCU are all floats without a display format, yet the
    // first gets two decimals and the others a plain "0".
    TClientDataSet* ds =
        MakeDataSet(&owner, "QrySoUbifi",
                    {{"NOM_UBIF", TFieldType::ftString, 50, "Nombre"},
                     {"OBS_UBIF", TFieldType::ftMemo, 0, "Observaciones"},
                     {"COD_EMPR", TFieldType::ftSmallint},
                     {"RMT_UBIF", TFieldType::ftInteger, 0, nullptr, "#,##0"},
                     {"VAL_AREA", TFieldType::ftFloat},
                     {"VAL_PORC", TFieldType::ftFloat, 0, nullptr, "0.000"},
                     {"VAL_CUOT", TFieldType::ftCurrency},
                     {"COD_EMPL", TFieldType::ftFloat},
                     {"NUM_DOCU", TFieldType::ftFloat, 0, "Número de Identificación"},
                     {"FEC_INIC", TFieldType::ftDate},
                     {"ACT_HORA", TFieldType::ftDateTime},
                     {"HOR_ENTR", TFieldType::ftTime},
                     {"IND_ACTI", TFieldType::ftBoolean},
                     {"FEC_DISP", TFieldType::ftDateTime, 0, nullptr, "dd/mm/yyyy hh:nn AMPM"},
                     {"DES_LARG", TFieldType::ftString, 300}});
    // This record supplies the values expected in row 2. HOR_ENTR uses 30 December 1899, day zero
    // of the TDateTime scale, so the value is a bare time and the cell reads 07:45:00.
    ds->AppendRecord({"  Sede Norte  ", "  nota  ", 3, 12345, 1234.5, 0.25, 99.5, 80123456, 1020304,
                      At(2024, 2, 29), At(2024, 3, 5, 14, 30, 15),
                      QDateTime(QDate(1899, 12, 30), QTime(7, 45)), true, At(2024, 3, 5, 16, 5), "largo"});
    ds->AppendRecord({Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(),
                      Null(), Null(), Null(), Null()});
    ds->AppendRecord({"x", QString(30010, QLatin1Char('m')), 1, 1, 1, 1, 1, 1, 1, At(2024, 1, 1),
                      At(2024, 1, 1), Null(), false, Null(), Null()});
    // Appending leaves the last record current, and the column formats depend on the current
    // record. In the last record ACT_HORA is at midnight, which would give that column a format
    // without time instead of the one expected in column K.
    ds->First();
    QStringList campos;
    for (TField* f : ds->Fields())
        campos.append(f->FieldName());
    const QJsonObject wb = Export(ds, campos);
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    const QJsonObject cells = Cells(wb);

    // Each format shows a translation into Excel codes. For column N, "dd/mm/yyyy hh:nn AMPM"
    // becomes "dd/mm/yyyy hh:mm AM/PM": Excel writes minutes as mm, and the marker for morning and
    // afternoon takes a slash.
    const struct {
        const char* col;
        const char* format;
        QJsonValue value;
    } expected[] = {
        {"A", "@", "Sede Norte"},
        {"B", "@", "nota"},
        {"C", "0", 3},
        {"D", "#,##0", 12345},
        {"E", "#,##0.00", 1234.5},
        {"F", "0.000", 0.25},
        {"G", "\"$\" #,##0.00", 99.5},
        {"H", "0", 80123456},
        {"I", "0", 1020304},
        {"J", "dd/mm/yyyy", "2024-02-29T00:00:00"},
        {"K", "dd/mm/yyyy hh:mm:ss", "2024-03-05T14:30:15"},
        {"L", "hh:mm:ss", "07:45:00"},
        {"M", "General", true},
        {"N", "dd/mm/yyyy hh:mm AM/PM", "2024-03-05T16:05:00"},
        {"O", "@", "largo"},
    };
    for (const auto& e : expected) {
        const QJsonObject cell = cells[QLatin1String(e.col) + QStringLiteral("2")].toObject();
        EXPECT_EQ(cell["f"].toString(), QString::fromUtf8(e.format)) << e.col;
        EXPECT_EQ(cell["v"], e.value) << e.col << " " << QJsonDocument(cell).toJson().toStdString();
        // Row 3 holds only nulls: the cells stay empty and keep the column's format.
        if (QLatin1String(e.format) != QLatin1String("General")) {
            const QJsonObject empty = cells[QLatin1String(e.col) + QStringLiteral("3")].toObject();
            EXPECT_TRUE(empty["v"].isNull()) << e.col;
            EXPECT_EQ(empty["f"].toString(), QString::fromUtf8(e.format)) << e.col;
        }
    }
    // Text is cut at 30000 characters, below the 32767 an Excel cell can hold. The memo of the
    // third record has 30010, so its last ten are dropped.
    EXPECT_EQ(cells["B4"]["v"].toString(), QString(30000, QLatin1Char('m')));
    EXPECT_EQ(cells["A1"]["v"].toString(), "Nombre");
    EXPECT_EQ(cells["I1"]["v"].toString(), "Número de Identificación");
    // Only text fields with a declared size set a width. NOM_UBIF gives 50, DES_LARG is brought
    // down to 30, and the memo with size 0 and the other types leave the default, hence two
    // entries. The comparison drops the fraction that a stored width may carry.
    const QJsonObject widths = wb["widths"].toObject();
    EXPECT_EQ(int(widths["A"].toDouble()), 50);
    EXPECT_EQ(int(widths["O"].toDouble()), 30); // 300 is more than a column takes
    EXPECT_EQ(widths.size(), 2);
}

TEST_F(ExcelTest, FormatsFollowTheLocaleAndTheCurrentRecord) {
    // Changes the global settings to see which formats react to them. Zero currency decimals also
    // remove the decimals of the plain float column, which becomes "#,##0". In the date format
    // each slash stands for the date separator, so "d/m/yy" comes out with dots, written as "\."
    // to make Excel take them literally.
    FormatSettings.CurrencyString = QStringLiteral("€");
    FormatSettings.CurrencyDecimals = 0;
    FormatSettings.ShortDateFormat = QStringLiteral("d/m/yy");
    FormatSettings.DateSeparator = QLatin1Char('.');
    TClientDataSet* ds = MakeDataSet(&owner, "QryFormatos",
                                     {{"VAL_CUOT", TFieldType::ftCurrency},
                                      {"VAL_AREA", TFieldType::ftFloat},
                                      {"ACT_HORA", TFieldType::ftDateTime}});
    ds->AppendRecord({10, 2.5, At(2024, 6, 30)});
    ds->AppendRecord({20, 3.5, At(2024, 7, 1, 10, 0)});
    ds->First(); // the first record has no time: the column shows dates only
    const QJsonObject wb = Export(ds, {"VAL_CUOT", "VAL_AREA", "ACT_HORA"});
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    const QJsonObject cells = Cells(wb);
    EXPECT_EQ(cells["A2"]["f"].toString(), "\"€\" #,##0");
    EXPECT_EQ(cells["B2"]["f"].toString(), "#,##0");
    EXPECT_EQ(cells["C2"]["f"].toString(), "d\\.m\\.yy");
    EXPECT_EQ(cells["C3"]["v"].toString(), "2024-07-01T10:00:00"); // the value keeps its time
}

// Uses no fixture because the conversion is a static function that needs no files, so it has to
// reset FormatSettings itself: "ddddd" stands for the short date format and expands to whatever is
// set there.
TEST(ExcelDateTimeFormat, HostFormatsBecomeExcelCodes) {
    ResetFormatSettings();
    // Beyond the plain codes, the cases cover text in single quotes, which Excel wants in double
    // quotes, and a letter with no date meaning, which is escaped as in "\Q". The marker for
    // morning and afternoon moves to the end wherever it stood, so "ampm h:nn" becomes "h:mm
    // AM/PM". Milliseconds turn from ".zzz" into "\.000".
    const struct {
        const char* host;
        const char* excel;
    } cases[] = {
        {"dd/mm/yyyy", "dd/mm/yyyy"},       {"hh:nn:ss", "hh:mm:ss"},           {"d-mmm-yy", "d-mmm-yy"},
        {"hh:nn AM/PM", "hh:mm AM/PM"},     {"ampm h:nn", "h:mm AM/PM"},        {"ddddd", "dd/mm/yyyy"},
        {"'Día' dd", "\"Día\" dd"},         {"dd 'de' mmmm", "dd \"de\" mmmm"}, {"yyyy Q", "yyyy \\Q"},
        {"hh:nn:ss.zzz", "hh:mm:ss\\.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TscExcelExport::ExcelDateTimeFormat(QString::fromUtf8(c.host)), QString::fromUtf8(c.excel))
            << c.host;
}

TEST_F(ExcelTest, SheetTitleIsTheTrimmedTitleOrTheDatasetName) {
    TClientDataSet* ds = MakeDataSet(&owner, "QrySoUbifi", {{"COD_EMPR", TFieldType::ftSmallint}});
    ds->AppendRecord({1});
    // A title of spaces is empty after trimming and falls back to the dataset name just like a
    // missing one. Excel does not allow a colon or a slash in a sheet name, so both are replaced
    // by an underscore.
    const struct {
        const char* title;
        const char* sheet;
    } cases[] = {{"  Ubicaciones  ", "Ubicaciones"},
                 {"", "Tesmar - QrySoUbifi"},
                 {"   ", "Tesmar - QrySoUbifi"},
                 {"Sedes: 2024/2025", "Sedes_ 2024_2025"}};
    for (const auto& c : cases) {
        const QJsonObject wb = Export(ds, {"COD_EMPR"}, QString::fromUtf8(c.title));
        EXPECT_EQ(wb["sheets"].toArray(), QJsonArray({QString::fromUtf8(c.sheet)})) << c.title;
    }
}

TEST_F(ExcelTest, TwentySeventhColumnIsAA) {
    QList<Col> cols;
    QList<QByteArray> names;
    for (int i = 1; i <= 27; ++i)
        names.append(QStringLiteral("CAM_%1").arg(i, 4, 10, QLatin1Char('0')).toLatin1());
    // Col keeps only the pointer, so `names` must stay alive until MakeDataSet has copied the text
    // into strings. Building the names inline here would leave the pointers dangling.
    for (const QByteArray& n : names)
        cols.append({n.constData(), TFieldType::ftInteger});
    TClientDataSet* ds = MakeDataSet(&owner, "QryAncha", cols);
    // Column n carries n * 10, so the 27th column is recognised by 270 in AA2. Column 26 is still
    // Z, which makes 27 the first one to need two letters.
    QVariantList values;
    for (int i = 1; i <= 27; ++i)
        values.append(i * 10);
    ds->AppendRecord(values);
    QStringList campos;
    for (const QByteArray& n : names)
        campos.append(QString::fromLatin1(n));
    const QJsonObject wb = Export(ds, campos);
    ASSERT_FALSE(wb.contains("error")) << wb["error"].toString().toStdString();
    EXPECT_EQ(V(Cells(wb), "Z1").toString(), "CAM_0026");
    EXPECT_EQ(V(Cells(wb), "AA1").toString(), "CAM_0027");
    EXPECT_EQ(V(Cells(wb), "AA2").toInt(), 270);
    EXPECT_EQ(wb["max_col"].toInt(), 27);
}

TEST_F(ExcelTest, InstalledVersionSetsTheLimits) {
    TClientDataSet* ds = MakeDataSet(&owner, "QryUno", {{"COD_EMPR", TFieldType::ftSmallint}});
    ds->AppendRecord({1});
    // With several versions registered the highest number counts, and it is compared as a number:
    // of "8.0" and "11.0" the result is 11, where a comparison of texts would pick 8. Versions
    // below 12 get 65536 rows and 256 columns, later ones 1048576 and 16384. With no key at all
    // the version reads 99 and the larger limits apply.
    const struct {
        const char* keys[2];
        int version;
        int rows;
        int cols;
    } cases[] = {
        {{nullptr, nullptr}, 99, 1048576, 16384}, {{"8.0", nullptr}, 8, 65536, 256},
        {{"8.0", "11.0"}, 11, 65536, 256},        {{"11.0", "12.0"}, 12, 1048576, 16384},
        {{"14.0", "16.0"}, 16, 1048576, 16384},
    };
    for (const auto& c : cases) {
        // Removing the registry root first means that a case sees only the keys it registers
        // itself.
        QDir(dir.filePath("raiz")).removeRecursively();
        for (const char* key : c.keys)
            if (key) RegisterExcel(key);
        ForbidOpening();
        TscExcelExport* exporter = Exporter(ds, {"COD_EMPR"}, dir.filePath("v.xlsx"));
        exporter->SetShowExcelAfterExport(false);
        exporter->ExportDataSet();
        EXPECT_EQ(exporter->ExcelVersion(), c.version);
        EXPECT_EQ(exporter->ExcelRestrictions().MaxNumRows, c.rows) << c.version;
        EXPECT_EQ(exporter->ExcelRestrictions().MaxNumCols, c.cols) << c.version;
    }
}

TEST_F(ExcelTest, LimitsOfAnOldVersionStopTheExportWithTheirMessages) {
    // Version 11 brings the old sheet size of 65536 rows and 256 columns, small enough to reach
    // both limits in a test.
    RegisterExcel("11.0");
    ForbidOpening();
    QList<Col> cols;
    QList<QByteArray> names;
    // One column more than the sheet takes. The number of chosen fields is what counts: further
    // down the dataset keeps its 257 fields, yet the export succeeds once the list is cut to 256.
    for (int i = 1; i <= 257; ++i)
        names.append(QStringLiteral("C%1").arg(i).toLatin1());
    for (const QByteArray& n : names)
        cols.append({n.constData(), TFieldType::ftSmallint});
    TClientDataSet* wide = MakeDataSet(&owner, "QryAncha", cols);
    wide->AppendRecord(QVariantList(257, 1));
    QStringList campos;
    for (const QByteArray& n : names)
        campos.append(QString::fromLatin1(n));
    const QString file = dir.filePath("limite.xlsx");
    QString className;
    EXPECT_EQ(
        Raised([&] { Exporter(wide, campos, file)->ExportDataSet(); }, &className),
        "Se produjo un error durante la exportación: El número máximo de columnas (256) ha sido alcanzado.");
    EXPECT_FALSE(QFile::exists(file));
    campos.removeLast();
    TscExcelExport* fits = Exporter(wide, campos, file);
    fits->SetShowExcelAfterExport(false);
    fits->ExportDataSet();
    EXPECT_TRUE(QFile::exists(file));

    TClientDataSet* tall = MakeDataSet(&owner, "QryLarga", {{"COD_EMPR", TFieldType::ftSmallint}});
    for (int i = 0; i < 65535; ++i)
        tall->AppendRecord({1});
    TscExcelExport* full = Exporter(tall, {"COD_EMPR"}, dir.filePath("lleno.xlsx"));
    full->SetShowExcelAfterExport(false);
    full->ExportDataSet(); // 65535 records and the titles fill the sheet exactly
    EXPECT_TRUE(QFile::exists(dir.filePath("lleno.xlsx")));
    // The titles take row 1, so 65535 records end in row 65536, the last one available. This
    // additional record would need row 65537, and the export must stop without leaving a file
    // behind.
    tall->AppendRecord({1});
    const QString over = dir.filePath("excedido.xlsx");
    EXPECT_EQ(
        Raised([&] { Exporter(tall, {"COD_EMPR"}, over)->ExportDataSet(); }),
        "Se produjo un error durante la exportación: Se ha sobrepasado la cantidad de registros permitidos "
        "para la versión de Excel.");
    EXPECT_FALSE(QFile::exists(over));
}

TEST_F(ExcelTest, WithoutFileNameTheSaveDialogAsksAndCancellingWritesAndShowsNothing) {
    TClientDataSet* ds = MakeDataSet(&owner, "QrySoUbifi", {{"COD_EMPR", TFieldType::ftSmallint}});
    ds->AppendRecord({1});
    ForbidOpening();
    driver.CancelFile();
    TscExcelExport* exporter = Exporter(ds, {"COD_EMPR"}, QString());
    exporter->SetShowExcelAfterExport(false); // a new, unnamed workbook would be shown anyway
    exporter->ExportDataSet();
    ASSERT_EQ(driver.Met().size(), 1);
    EXPECT_EQ(driver.Met()[0].Kind, TDialogKind::SaveFile);
    EXPECT_EQ(driver.Met()[0].Caption, "Guardar Como");
    EXPECT_TRUE(driver.Messages().isEmpty());
    // Cancelling leaves the name empty, so the second ExportDataSet on the same exporter asks
    // again instead of reusing a rejected choice.
    EXPECT_TRUE(exporter->FileName().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.xlsx"}, QDir::Files).isEmpty());

    // Confirmed: an older file of that name is replaced and the new workbook is shown.
    qputenv("TESMAR_OPENER", dir.filePath("abridor.sh").toUtf8());
    const QString file = dir.filePath("elegido.xlsx");
    {
        // The inner block closes the old file before the exporter has to replace it. Its content
        // is not a workbook, so reading cell A2 at the end shows that nothing of it remained.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("viejo");
    }
    driver.AnswerFile(file);
    exporter->ExportDataSet();
    EXPECT_EQ(exporter->FileName(), file);
    EXPECT_EQ(OpenedDocument(), file);
    EXPECT_EQ(V(Cells(ReadWorkbook(file)), "A2").toInt(), 1);
}

TEST_F(ExcelTest, ShownAfterExportOnlyWhenAskedAndAFailedOpeningIsReported) {
    TClientDataSet* ds = MakeDataSet(&owner, "QrySoUbifi", {{"COD_EMPR", TFieldType::ftSmallint}});
    ds->AppendRecord({1});
    ForbidOpening();
    const QString file = dir.filePath("guardado.xlsx");
    TscExcelExport* exporter = Exporter(ds, {"COD_EMPR"}, file);
    exporter->SetShowExcelAfterExport(false);
    exporter->ExportDataSet(); // would raise if it tried to open the file
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(exporter->ErrorApertura().isEmpty());
    // Written but not shown: that is reported beside the workbook, not as a failed export.
    exporter->SetShowExcelAfterExport(true);
    // The export returns true although the opening fails: the reason goes to ErrorApertura, which
    // was empty after the previous run. The inner EXPECT_TRUE checks the return value while Raised
    // checks that no exception came out.
    EXPECT_EQ(Raised([&] { EXPECT_TRUE(exporter->ExportDataSet()); }), "<nothing raised>");
    EXPECT_FALSE(exporter->ErrorApertura().isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ExcelTest, DatasetGetsItsHandlersAndControlsBackAfterSuccessAndFailure) {
    // An old version is registered for the sake of the second half, where its limit of 256 columns
    // makes the export fail after it has started.
    RegisterExcel("9.0");
    TClientDataSet* ds = MakeDataSet(&owner, "QrySoUbifi", {{"COD_EMPR", TFieldType::ftSmallint}});
    for (int i = 0; i < 45; ++i)
        ds->AppendRecord({i});
    int scrolls = 0;
    // Both handlers add to the same counter, so one move of the dataset counts 2. Staying at 0
    // through an export of 45 records shows that the handlers were detached, and the 2 after
    // First() shows that they are attached again.
    ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    ds->BeforeScroll = [&](TDataSet*) { ++scrolls; };
    ForbidOpening();
    TscExcelExport* exporter = Exporter(ds, {"COD_EMPR"}, dir.filePath("h.xlsx"));
    exporter->SetShowExcelAfterExport(false);
    exporter->ExportDataSet();
    EXPECT_EQ(scrolls, 0);
    EXPECT_FALSE(ds->ControlsDisabled());
    ds->First();
    EXPECT_EQ(scrolls, 2);

    // A failure while filling: 257 columns are more than this version's sheet takes.
    QStringList many;
    // Repeating one field 257 times is enough to exceed the limit, as the columns are counted from
    // the chosen list.
    for (int i = 0; i < 257; ++i)
        many.append("COD_EMPR");
    TscExcelExport* failing = Exporter(ds, many, dir.filePath("f.xlsx"));
    EXPECT_NE(Raised([&] { failing->ExportDataSet(); }), "<nothing raised>");
    EXPECT_FALSE(ds->ControlsDisabled());
    ds->Next();
    // The 2 from First() plus 2 from this Next(). The failed export added nothing, and it still
    // gave the handlers back.
    EXPECT_EQ(scrolls, 4);
}

TEST_F(ExcelTest, WaitFormTellsWhatIsRunningAndIsGoneAfterwards) {
    TClientDataSet* ds =
        MakeDataSet(&owner, "QrySoUbifi",
                    {{"COD_EMPR", TFieldType::ftSmallint},
                     {"DtfNomEmpr", TFieldType::ftString, 20, nullptr, nullptr, true, fkCalculated}});
    ds->AppendRecord({1});
    // Collects the labels of every visible top-level window, because the wait form belongs to the
    // exporter and the test has no reference to it.
    const auto visibleTexts = [] {
        QStringList texts;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                for (QLabel* label : top->findChildren<QLabel*>())
                    texts.append(label->text());
        return texts;
    };
    QStringList during;
    // The calculated field is the way to look in during the export: its handler runs while records
    // are being read, when the wait form should be on screen. The texts are accumulated over all
    // calls, since some of them may come at a moment when the form is not showing.
    ds->OnCalcFields = [&](TDataSet*) { during += visibleTexts(); };
    ForbidOpening();
    TscExcelExport* exporter = Exporter(ds, {"COD_EMPR", "DtfNomEmpr"}, dir.filePath("espera.xlsx"));
    exporter->SetShowExcelAfterExport(false);
    exporter->ExportDataSet();
    EXPECT_TRUE(during.contains("Exportando a Excel, espere por favor.")) << during.join(" | ").toStdString();
    QCoreApplication::processEvents();
    EXPECT_FALSE(visibleTexts().contains("Exportando a Excel, espere por favor."));
}

// ---- database-file writer -------------------------------------------------------------------------

class AccessTest : public ExportTest {
protected:
    // Unlike the Excel exporter this one is given no file name here, as the name comes from its
    // save dialog. A test must queue AnswerFile or CancelFile before ExportarDataSet, except when
    // the dataset is null, which is refused before the dialog opens.
    TZAccessExport* Exporter(TDataSet* ds, const QStringList& campos) {
        auto* exporter = new TZAccessExport(&owner);
        exporter->SetDataset(ds);
        TStringList list;
        list.AddStrings(campos);
        exporter->SetCampos(list);
        return exporter;
    }
    static QStringList ColumnsOf(const QString& file, const QString& table) {
        QStringList out;
        // SQLite keeps a column type as it was declared, so texts such as "VARCHAR (20)" come back
        // exactly as the exporter wrote them.
        for (const auto& row :
             QueryDatabase(file, QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table)))
            out.append(row[0].toString() + QLatin1Char(' ') + row[1].toString());
        return out;
    }
    // The first nine fields have a column type in the database file; the boolean, currency, large
    // integer and calculated ones do not. The supported ones come first so that a record may be
    // appended with just their values, leaving the rest null.
    TClientDataSet* AllTypes() {
        return MakeDataSet(&owner, "QrySoUbifi",
                           {{"NOM_UBIF", TFieldType::ftString, 20},
                            {"COD_FIJO", TFieldType::ftFixedChar, 8},
                            {"COD_EMPR", TFieldType::ftSmallint},
                            {"RMT_UBIF", TFieldType::ftInteger},
                            {"VAL_AREA", TFieldType::ftFloat},
                            {"FEC_INIC", TFieldType::ftDate},
                            {"ACT_HORA", TFieldType::ftDateTime},
                            {"BIN_UBIF", TFieldType::ftBlob},
                            {"OBS_UBIF", TFieldType::ftMemo},
                            {"IND_ACTI", TFieldType::ftBoolean},
                            {"VAL_CUOT", TFieldType::ftCurrency},
                            {"NUM_LARG", TFieldType::ftLargeint},
                            {"DtfNomEmpr", TFieldType::ftString, 30, nullptr, nullptr, true, fkCalculated}});
    }
    static QStringList Names(TDataSet* ds) {
        QStringList out;
        for (TField* f : ds->Fields())
            out.append(f->FieldName());
        return out;
    }
};

TEST_F(AccessTest, TableColumnsFollowTheFieldTypesInTheChosenOrder) {
    TClientDataSet* ds = AllTypes();
    ds->AppendRecord({"a", "b", 1, 2, 3.5, At(2024, 1, 2), At(2024, 1, 2, 3, 4, 5), QByteArray("z"), "m",
                      true, 9.5, qint64(1) << 40});
    const QString file = dir.filePath("todo.accdb");
    driver.AnswerFile(file);
    QStringList campos = Names(ds);
    // Moving VAL_AREA to the front shows that the table follows the chosen list and not the
    // dataset. The unknown name is skipped without an error, as are the four fields whose type has
    // no column.
    campos.move(campos.indexOf("VAL_AREA"), 0);
    campos.append("NO_EXISTE");
    Exporter(ds, campos)->ExportarDataSet();
    EXPECT_EQ(ColumnsOf(file, "QrySoUbifi"),
              QStringList({"VAL_AREA DOUBLE", "NOM_UBIF VARCHAR (20)", "COD_FIJO VARCHAR (8)",
                           "COD_EMPR SMALLINT", "RMT_UBIF INTEGER", "FEC_INIC DATETIME", "ACT_HORA DATETIME",
                           "BIN_UBIF LONGBINARY", "OBS_UBIF MEMO"}));
    const auto rows = QueryDatabase(file, "SELECT * FROM QrySoUbifi");
    ASSERT_EQ(rows.size(), 1);
    // Dates are stored as text with a full time part, even for a pure date field. Integers come
    // back from SQLite as 64-bit values, hence the casts.
    EXPECT_EQ(rows[0], (QVariantList{3.5, "a", "b", qint64(1), qint64(2), "2024-01-02 00:00:00",
                                     "2024-01-02 03:04:05", QByteArray("z"), "m"}));
}

TEST_F(AccessTest, NullNumbersBecomeZeroAndEmptyOrZeroDatesStayEmpty) {
    TClientDataSet* ds = AllTypes();
    ds->AppendRecord({Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null()});
    // Midnight of 30 December 1899 is the value zero of TDateTime and is treated as no date, so it
    // is stored as null. The next record has 06:00 on that same day, which is 0.25 and not zero,
    // and is therefore kept.
    ds->AppendRecord({"x", "y", 0, 0, 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0)),
                      QDateTime(QDate(1899, 12, 30), QTime(0, 0)), Null(), ""});
    ds->AppendRecord({"x", "y", 0, 0, -1.25, At(1950, 5, 5), QDateTime(QDate(1899, 12, 30), QTime(6, 0))});
    const QString file = dir.filePath("nulos.accdb");
    driver.AnswerFile(file);
    Exporter(ds, Names(ds))->ExportarDataSet();
    // typeof() is needed to tell a stored null from a zero or an empty text. Of the numeric
    // columns only the float one turns null into 0.0; the smallint and integer columns keep the
    // null.
    const auto rows = QueryDatabase(
        file, "SELECT typeof(NOM_UBIF), typeof(COD_EMPR), typeof(RMT_UBIF), VAL_AREA, typeof(VAL_AREA), "
              "typeof(FEC_INIC), typeof(ACT_HORA), typeof(BIN_UBIF), typeof(OBS_UBIF) FROM QrySoUbifi");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], (QVariantList{"null", "null", "null", 0.0, "real", "null", "null", "null", "null"}));
    EXPECT_EQ(rows[1][5], "null");
    EXPECT_EQ(rows[1][6], "null");
    EXPECT_EQ(rows[2][3], -1.25);
    EXPECT_EQ(QueryDatabase(file, "SELECT FEC_INIC, ACT_HORA FROM QrySoUbifi WHERE rowid = 3")[0],
              (QVariantList{"1950-05-05 00:00:00", "1899-12-30 06:00:00"}));
}

TEST_F(AccessTest, TheFileIsAnSQLiteDatabaseAndTheDialogSaysSoWhateverTheChosenName) {
    TClientDataSet* ds = MakeDataSet(&owner, "QrySoUbiem", {{"NOM_EMPL", TFieldType::ftString, 10}});
    ds->AppendRecord({"Ana"});
    EXPECT_EQ(Exporter(ds, {"NOM_EMPL"})->SaveDialog()->Filter(), "Base de Datos SQLite (*.db)|*.db");
    EXPECT_EQ(Exporter(ds, {"NOM_EMPL"})->SaveDialog()->DefaultExt(), "db");
    for (const char* name : {"empleados.db", "empleados.accdb"}) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        driver.AnswerFile(file);
        TZAccessExport* exporter = Exporter(ds, {"NOM_EMPL"});
        exporter->ExportarDataSet();
        EXPECT_EQ(exporter->SaveDialog()->FileName(), file);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // An SQLite file starts with these 16 bytes, the last of them a zero byte. The explicit
        // length keeps that zero in the expected value, where a plain string would end before it.
        EXPECT_EQ(f.read(16), QByteArray("SQLite format 3\0", 16)) << name;
        EXPECT_EQ(QueryDatabase(file, "SELECT NOM_EMPL FROM QrySoUbiem"), QList<QVariantList>({{"Ana"}}))
            << name;
    }
    // Two rounds and two dialogs, both for saving: the exporters created only to read the filter
    // and the extension never ran. The chosen names are kept as given, so a file ending in .accdb
    // stays beside the .db one.
    ASSERT_EQ(driver.Met().size(), 2);
    EXPECT_EQ(driver.Met()[0].Kind, TDialogKind::SaveFile);
    EXPECT_EQ(QDir(dir.path()).entryList({"empleados.*"}, QDir::Files).size(), 2);
}

TEST_F(AccessTest, CancellingTheDialogWritesNothing) {
    TClientDataSet* ds = MakeDataSet(&owner, "QrySoUbiem", {{"NOM_EMPL", TFieldType::ftString, 10}});
    ds->AppendRecord({"Ana"});
    EXPECT_EQ(Raised([&] { Exporter(nullptr, {"NOM_EMPL"})->ExportarDataSet(); }),
              "Propiedad Dataset no ha sido asignada.");
    driver.CancelFile();
    Exporter(ds, {"NOM_EMPL"})->ExportarDataSet();
    // The opener script is the only file the fixture creates directly in this directory, so its
    // being alone shows that nothing was written, not even a temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"abridor.sh"}));
    EXPECT_TRUE(driver.Messages().isEmpty());
}

TEST_F(AccessTest, AFailureKeepsTheDatabaseMessageAndGivesTheDatasetBack) {
    TClientDataSet* ds =
        MakeDataSet(&owner, "QrySoUbiem",
                    {{"NOM_EMPL", TFieldType::ftString, 10},
                     {"DtfCalc", TFieldType::ftString, 10, nullptr, nullptr, true, fkCalculated}});
    // The records the handlers saw: while the export walks the records they are off.
    QList<int> seen;
    ds->OnCalcFields = [&](TDataSet* d) { seen.append(d->RecNo()); };
    ds->AfterScroll = [&](TDataSet* d) { seen.append(d->RecNo()); };
    for (const char* n : {"Ana", "Luis", "Eva"})
        ds->AppendRecord({n});
    // The messages are those of SQLite itself, passed on unchanged. The first case creates the
    // same column twice. In the second the calculated field is skipped, which leaves the column
    // list of the new table empty.
    const struct {
        QStringList campos;
        const char* message;
    } cases[] = {
        {{"NOM_EMPL", "NOM_EMPL"}, "duplicate column name: NOM_EMPL"},
        {{"DtfCalc"}, "near \")\": syntax error"}, // nothing of it is a data field: an empty table
    };
    for (const auto& c : cases) {
        driver.AnswerFile(dir.filePath("falla.accdb"));
        // Starts from the last record, number 3, so that finding record 1 afterwards shows the
        // exporter moved the dataset back to the start even though it failed.
        ds->Last();
        QString className;
        EXPECT_EQ(Raised([&] { Exporter(ds, c.campos)->ExportarDataSet(); }, &className), c.message);
        EXPECT_EQ(className, "Exception");
        EXPECT_EQ(ds->RecNo(), 1);
        EXPECT_FALSE(ds->ControlsDisabled());
    }
    // Filling the dataset and the moves above have already added entries, so the list is emptied
    // to hold only what the next export triggers.
    seen.clear();
    driver.AnswerFile(dir.filePath("bien.accdb"));
    Exporter(ds, {"NOM_EMPL"})->ExportarDataSet();
    EXPECT_EQ(QueryDatabase(dir.filePath("bien.accdb"), "SELECT count(*) FROM QrySoUbiem")[0][0], qint64(3));
    // Record 1 may appear, because the dataset ends up there with its handlers attached again.
    // Records 2 and 3 are visited only during the walk, so seeing either would mean the handlers
    // were still active.
    EXPECT_FALSE(seen.contains(2) || seen.contains(3)) << seen.size();
    EXPECT_EQ(ds->RecNo(), 1);
    seen.clear();
    ds->Next();
    EXPECT_TRUE(seen.contains(2)); // the handlers are back
}

} // namespace
