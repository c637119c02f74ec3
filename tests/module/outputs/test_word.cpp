// Word merge documents: the builder writes the data file and the template, stores the pair in
// GN_CWORD on the demo database, regenerates it, and the edit and delete dialogs change the rows.
// The word processor is never started: winword and the opener are recording scripts.

#include "module/controls/ZsLsCod.h"
#include "module/data/DataTestFixture.h"
#include "module/dialogs/ScreenShots.h"
#include "module/outputs/UCrearWord.h"
#include "module/outputs/UEditarWord.h"
#include "module/outputs/UEliminarWord.h"
#include "module/outputs/UINFOP50.h"
#include "platform/db/FieldFactory.h"
#include "platform/db/TClientDataSet.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TGroupBox.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TProgressBar.h"
#include "platform/ui/TSpeedButton.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

using data_test::DataTest;
using enum TFieldType;

// Returns the message of the Exception thrown by `action`, or a marker text that matches none of
// the expected messages, so a comparison still fails readably when nothing was thrown. Only
// Exception is caught; another type passes through to the test framework.
QString Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// A file that cannot be opened gives "<missing>" and an empty one gives an empty array, so a
// failed comparison tells the two apart.
QByteArray Contenido(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// WriteOnly truncates, so existing content is replaced as a whole. The ASSERT leaves only this
// helper when the file cannot be opened: the calling test records a fatal failure but carries on
// with its next line. `ejecutable` sets the owner's execute bit, which the recording scripts need
// to be started by path.
void Escribir(const QString& path, const QByteArray& bytes, bool ejecutable = false) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    if (ejecutable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// One column for Tabla. `name` is read as Latin-1 and `label` as UTF-8, so accented characters
// belong in the label only.
struct Col {
    const char* name;
    TFieldType type;
    const char* label;
};

/// An in-memory dataset with persistent fields for `cols` holding `rows`.
TClientDataSet* Tabla(TComponent* owner, const QList<Col>& cols, const QList<QVariantList>& rows) {
    auto* ds = new TClientDataSet(owner);
    // The counter is shared by the whole process, so each dataset gets a name of its own:
    // QryPrueba1, QryPrueba2 and so on, also for several tables under one owner.
    static int numero = 0;
    ds->SetName(QStringLiteral("QryPrueba%1").arg(++numero));
    for (const Col& c : cols) {
        // String columns hold 40 characters. The other types get 0, which also skips SetSize
        // below.
        const int size = c.type == ftString ? 40 : 0;
        // The definition and the persistent field take the same name, type and size, and both have
        // to be in place before CreateDataSet builds the table from them.
        ds->FieldDefs().Add(QString::fromLatin1(c.name), c.type, size);
        TField* f = CreateFieldOfType(c.type, owner);
        f->SetFieldName(QString::fromLatin1(c.name));
        if (size) f->SetSize(size);
        f->SetDisplayLabel(QString::fromUtf8(c.label));
        f->SetDataSet(ds);
    }
    ds->CreateDataSet();
    for (const QVariantList& row : rows)
        ds->AppendRecord(row);
    // Appending leaves the cursor on the last row, so it is put back on the first and each test
    // starts from a known record.
    ds->First();
    return ds;
}

/// Every test has its own profile folder, suite root and PATH entry; "winword" and the opener
/// are scripts that write down what they were given.
class WordTest : public DataTest {
protected:
    // The old variables are saved before the first qputenv; in the other order TearDown would
    // restore this test's own values. Connect comes after the environment has been switched to the
    // test's folders.
    void SetUp() override {
        DataTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"HOME", "TESMAR_ROOT", "TESMAR_OPENER", "PATH"})
            saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        QDir(dir.path()).mkpath(QStringLiteral("home"));
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        qputenv("HOME", dir.filePath("home").toUtf8());
        qputenv("TESMAR_ROOT", dir.filePath("raiz").toUtf8());
        // The test's bin folder comes first, so a "winword" script placed there is found before
        // any other. The system folders stay because the scripts call mv and the template test
        // starts unzip and xmllint by name.
        qputenv("PATH", (dir.filePath("bin") + QStringLiteral(":/usr/bin:/bin")).toUtf8());
        Escribir(dir.filePath("abridor.sh"), Registrador(dir.filePath("abierto.txt")), true);
        qputenv("TESMAR_OPENER", dir.filePath("abridor.sh").toUtf8());
        connection = Connect();
        // The application title is what the tests later expect as the caption of the message
        // boxes.
        Application->SetTitle(QStringLiteral("Ubicación Física"));
    }
    // A variable that did not exist before is removed again instead of being left empty, since
    // programs may treat an empty PATH or HOME differently from an unset one.
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.had)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        DataTest::TearDown();
    }

    /// A script that writes its arguments, one a line, to `out` once it has them all.
    static QByteArray Registrador(const QString& out) {
        // The arguments go to a .tmp file that is renamed once complete, so the final name appears
        // only with its whole content and Recibido may take its existence as the end of the run.
        // One argument "a b" gives one line, two arguments give two. `out` stands inside single
        // quotes: spaces are fine, but a single quote in the path would break the script.
        return QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp' && mv "
                              "'%1.tmp' '%1'\n")
            .arg(out)
            .toUtf8();
    }

    /// What a recording script was given, once its detached run has finished.
    QString Recibido(const QString& file) {
        // The script runs detached, so there is no process to wait for: the file is polled every
        // 20 ms for up to 20 s. A file left by an earlier run is returned at once, so a test that
        // expects a second start has to delete it first.
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(file) && clock.elapsed() < 20000)
            QThread::msleep(20);
        return QFile::exists(file) ? QString::fromUtf8(Contenido(file)) : QStringLiteral("<never started>");
    }

    /// The builder as the master form prepares it.
    TFrmCrearWord* Constructor(TDataSet* ds) {
        // The fields are set before the two loading calls because the result depends on them:
        // CargarCampos offers other columns when gBoUsuaAudi is true. "ZPelmar" is the program key
        // that Guardadas filters on, and "FrmPelmar" ends up in the proposed file names. The
        // caller frees the form.
        auto* form = CreateForm<TFrmCrearWord>(&FOwner, connection);
        form->gSmCodiEmpr = 1;
        form->gStCodiUsua = QStringLiteral("ADMIN");
        form->gStNombProg = QStringLiteral("ZPelmar");
        form->gBoUsuaAudi = false;
        form->gStForma = QStringLiteral("FrmPelmar");
        form->gQrPrinc = ds;
        form->gBoCreoReporte = false;
        form->gBoGeneroReporte = false;
        form->AbrirCombinaciones();
        form->CargarCampos();
        return form;
    }

    // Chooses columns by code, in the given order. SeleccionarCampo takes a position in the list
    // of available fields, so the position is looked up again for each code: an earlier choice may
    // have shifted the remaining entries. Each code has to be on offer, as IndexOf finds no
    // position for any other.
    static void Elegir(TFrmCrearWord* form, const QStringList& codigos) {
        for (const QString& codigo : codigos)
            form->SeleccionarCampo(form->ZLCDisp->Codigos()->IndexOf(codigo));
    }

    /// The rows of GN_CWORD for the program as a second client reads them now, by number.
    QList<QVariantMap> Guardadas() {
        // The second connection is opened on first use and then kept. Reading through it shows
        // what has reached the database, not what the form's own dataset merely holds in memory.
        if (!reader) reader = Connect();
        SClientDataSet cds;
        cds.SetRemoteServer(reader);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(
            QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = 'ZPelmar' ORDER BY RMT_CWOR"));
        cds.Open();
        QList<QVariantMap> rows;
        // The values are copied into maps because `cds` is gone when the function returns. The
        // ORDER BY above makes rows[0] the lowest stored number.
        for (cds.First(); !cds.Eof(); cds.Next()) {
            QVariantMap row;
            for (TField* f : cds.Fields())
                row.insert(f->FieldName(), f->Value());
            rows.append(row);
        }
        return rows;
    }

    /// Runs the builder modally like a user: columns, "&Generar", "&Plantilla", "&Guardar".
    void CrearCombinacion(TDataSet* ds, const QStringList& codigos) {
        TFrmCrearWord* form = Constructor(ds);
        // The answers are registered before ShowModal, which does not return until the dialog
        // closes. The handler captures by reference, which works because it runs inside that call,
        // while `form` and `codigos` are still alive.
        driver.AnswerModal(
            [&](TCustomForm&) {
                Elegir(form, codigos);
                form->BtnGenerar->Click();
                form->BtnPlantilla->Click();
                form->BtnGuardar->Click();
                return mrCancel;
            },
            "TFrmCrearWord");
        // The answers are used up in the order the clicks raise their messages. No answer for an
        // overwrite question is needed, because each new combination is proposed with a number,
        // and so with file names, of its own.
        driver.AnswerMessage() // data file saved
            .AnswerMessage()   // template saved
            .AnswerMessage(IDYES); // store
        form->ShowModal();
        EXPECT_TRUE(form->gBoCreoReporte);
        form->Free();
    }

    // The builder's default folder below the test's HOME. It ends in a slash, so file names are
    // appended to it directly.
    QString Carpeta() const {
        return dir.filePath("home") + QStringLiteral("/Desktop/Tesmar Combinacion Word/");
    }

    // One environment variable as it was before the test. `had` tells an unset variable from one
    // that was set to an empty value, which qgetenv alone cannot do.
    struct Saved {
        const char* name;
        QByteArray value;
        bool had;
    };
    QList<Saved> saved;
    // Deleted with all its content when the fixture object is destroyed, which is after TearDown.
    QTemporaryDir dir;
    SDCOMConnection* connection = nullptr;
    SDCOMConnection* reader = nullptr;
};

// ---- columns ------------------------------------------------------------------------------------

TEST_F(WordTest, OffersFieldsByUserAndTakesBackOnlyPlainFields) {
    // The six columns cover the cases of the offer: CAS_CONT is left out for both kinds of user,
    // while COD_EMPR and the three ACT_ columns appear only once gBoUsuaAudi is true. The dataset
    // needs no rows, as only its fields are read.
    auto* ds = Tabla(&FOwner,
                     {{"COD_EMPR", ftSmallint, "Empresa"},
                      {"CAS_CONT", ftString, "Casilla"},
                      {"NOM_EMPL", ftString, "Nombre"},
                      {"ACT_USUA", ftString, "Usuario"},
                      {"ACT_HORA", ftDateTime, "Hora"},
                      {"ACT_ESTA", ftString, "Estado"}},
                     {});
    ds->FieldByName(QStringLiteral("NOM_EMPL"))->SetVisible(false); // hidden fields are offered too
    TFrmCrearWord* form = Constructor(ds);
    EXPECT_EQ(form->ZLCDisp->Codigos()->ToStringList(), QStringList{QStringLiteral("NOM_EMPL")});
    form->gBoUsuaAudi = true;
    form->CargarCampos();
    EXPECT_EQ(form->ZLCDisp->Codigos()->ToStringList(),
              (QStringList{"COD_EMPR", "NOM_EMPL", "ACT_USUA", "ACT_HORA", "ACT_ESTA"}));
    EXPECT_EQ(form->ZLCDisp->ItemList(), (QStringList{"Empresa", "Nombre", "Usuario", "Hora", "Estado"}));

    // The buttons move the chosen entries in order; taken back, only plain fields return.
    form->ZLCDisp->SetSelected(1, true);
    // Positions 1 and 3 of the five entries are NOM_EMPL and ACT_HORA. COD_EMPR, ACT_USUA and
    // ACT_ESTA stay behind, and the two that come back later are appended after them instead of
    // returning to their old places.
    form->ZLCDisp->SetSelected(3, true);
    form->SpdBttnAsociaUno->Click();
    EXPECT_EQ(form->ZLCSele->Codigos()->ToStringList(), (QStringList{"NOM_EMPL", "ACT_HORA"}));
    // These codes name no field of the dataset, so they have to vanish when everything is taken
    // back. They are added to Items and Codigos alike, since both lists describe the same entries
    // by position.
    for (const char* codigo : {"DtfNmbEmpleado", "DtfApeEmpleado", "&Titulo"}) {
        form->ZLCSele->Items()->Add(QString::fromLatin1(codigo));
        form->ZLCSele->Codigos()->Add(QString::fromLatin1(codigo));
    }
    form->SpdBttnDisponerTodo->Click();
    EXPECT_EQ(form->ZLCSele->Count(), 0);
    EXPECT_EQ(form->ZLCSele->Codigos()->Count(), 0);
    EXPECT_EQ(form->ZLCDisp->Codigos()->ToStringList(),
              (QStringList{"COD_EMPR", "ACT_USUA", "ACT_ESTA", "NOM_EMPL", "ACT_HORA"}));
    // Captions and codes are matched by index, so a move that updated only one list would attach
    // the wrong code to a caption.
    EXPECT_EQ(form->ZLCDisp->Items()->Count(), form->ZLCDisp->Codigos()->Count());
    form->Free();
}

// ---- "&Generar" -------------------------------------------------------------------------------

TEST_F(WordTest, GenerarChecksInOrder) {
    // The locations of the demo database: those of company 1, and those of a company without any.
    SClientDataSet* llena = Locations(connection, QStringLiteral("QryLlena"));
    // Each situation has its own dataset because the "closed" case closes the one it uses; a
    // shared one would turn the later cases into "closed" as well.
    SClientDataSet* cerrada = Locations(connection, QStringLiteral("QryCerrada"));
    SClientDataSet* vacia = Locations(connection, QStringLiteral("QryVacia"));
    // A changed parameter takes effect only when the query is opened again. The assertion below
    // checks that company 999 really has no locations.
    vacia->Close();
    vacia->Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(999);
    vacia->Open();
    ASSERT_FALSE(llena->IsEmpty());
    ASSERT_TRUE(vacia->IsEmpty());
    // Each row meets the conditions tested by the rows before it and fails one further: the last
    // has a column, an open dataset and records, but a file name of two blanks, which counts as no
    // name.
    const struct {
        const char* caso;
        TDataSet* ds;
        bool elegir;
        bool cerrar;
        const char* archivo;
        const char* mensaje;
    } casos[] = {
        {"no column", llena, false, false, "datos.txt", "No Ha Seleccionado ningun Campo."},
        {"closed", cerrada, true, true, "datos.txt",
         "No Hay Datos Abiertos. Por Favor Abra el Query Haciendo QBE"},
        {"empty", vacia, true, false, "datos.txt",
         "El Query QBE no Tiene Registros. Sin Registros Word no Permite Crear un Combinación."},
        {"no data file", llena, true, false, "  ", "No Hay Definido Archivo de Datos."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        TFrmCrearWord* form = Constructor(c.ds);
        if (c.elegir) form->SeleccionarCampo(0);
        // Closed only after the form has loaded its fields and a column is chosen, so that the
        // closed dataset is the one thing left to complain about.
        if (c.cerrar) c.ds->Close();
        form->LblDireDatos->SetCaption(dir.path() + QLatin1Char('/'));
        form->EdtFileDatos->SetText(QString::fromLatin1(c.archivo));
        EXPECT_EQ(Raised([&] { form->BtnGenerar->Click(); }), QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(form->gBoGeneroReporte);
        EXPECT_FALSE(form->BtnPlantilla->Enabled());
        EXPECT_FALSE(form->BtnGuardar->Enabled());
        form->Free();
    }
    TFrmCrearWord* form = Constructor(llena);
    // The dataset is taken away after Constructor, which needs it to load the fields.
    // GenerarArchivoPlano is then called directly, past the button, to reach its own check.
    form->gQrPrinc = nullptr;
    TStringList codigos, titulos;
    EXPECT_EQ(Raised([&] { form->GenerarArchivoPlano(dir.filePath("x.txt"), &codigos, &titulos); }),
              QStringLiteral("No Ha Sido Asignado SQL Interno."));
    form->Free();
    // None of the refused runs, the direct call with x.txt included, may leave a text file behind.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.txt"}).isEmpty());
}

TEST_F(WordTest, DataFileIsTabSeparatedInTheSuiteCodePage) {
    auto* ds = Tabla(&FOwner,
                     {{"NOM_EMPL", ftString, "Nombre"},
                      {"CIU_EMPL", ftString, "Ciudad"},
                      {"EXT_CORP", ftInteger, "Extensión"}},
                     {{QStringLiteral("Ana"), QStringLiteral("Bogotá"), 101},
                      {QStringLiteral("Luis\tPérez"), QStringLiteral("Cali"), Null()},
                      {QStringLiteral("Ñusta"), QString(), 7}});
    ds->Next(); // the whole dataset is written, from its first record, wherever the cursor is
    TFrmCrearWord* form = Constructor(ds);
    // The order of choice differs from the order of the dataset's columns, and the file has to
    // follow the choice.
    Elegir(form, {"EXT_CORP", "NOM_EMPL", "CIU_EMPL"});
    // The folder dialog answers without a final slash and the button adds it, because folder label
    // and file name are joined as they are.
    driver.AnswerDirectory(dir.path());
    form->SpdBttnDireDatos->Click();
    EXPECT_EQ(form->LblDireDatos->Caption(), dir.path() + QLatin1Char('/'));
    form->EdtFileDatos->SetText(QStringLiteral("datos.txt"));
    driver.AnswerMessage();
    form->BtnGenerar->Click();
    EXPECT_EQ(driver.Messages(), QStringList{"Archivo guardado en " + dir.filePath("datos.txt")});

    // Windows-1252: á E1, é E9, Ñ D1; the TAB inside a value is written as it is.
    const QByteArray esperado = QByteArray("Extensi\xF3n\tNombre\tCiudad\t\r\n"
                                           "101\tAna\tBogot\xE1\t\r\n"
                                           "\tLuis\tP\xE9rez\tCali\t\r\n"
                                           "7\t\xD1usta\t\t\r\n");
    // The header takes the display labels, not the field names. Each value is followed by a TAB,
    // the last one too, so a line ends in TAB, CR, LF. The null number and the empty city leave
    // nothing before their TAB: the third record is "7", TAB, "Ñusta", TAB, nothing, TAB.
    EXPECT_EQ(Contenido(dir.filePath("datos.txt")), esperado);
    EXPECT_TRUE(form->gBoGeneroReporte);
    EXPECT_TRUE(form->BtnPlantilla->Enabled());
    EXPECT_TRUE(form->BtnGuardar->Enabled());
    // Writing ends with the cursor on the first record, not on the second, where it stood before
    // the click.
    EXPECT_EQ(ds->RecNo(), 1);
    // The form holds its progress dialog only while a file is being written; afterwards the
    // pointer is null again, and code that runs at other times has to check it.
    EXPECT_EQ(form->FrmInfoP50, nullptr);
    form->Free();
}

TEST_F(WordTest, OverwriteQuestionAndStoppingTheProgress) {
    QList<QVariantList> rows;
    for (int i = 1; i <= 6; ++i)
        rows.append({QStringLiteral("Empleado %1").arg(i)});
    auto* ds = Tabla(&FOwner, {{"NOM_EMPL", ftString, "Nombre"}}, rows);
    TFrmCrearWord* form = Constructor(ds);
    Elegir(form, {"NOM_EMPL"});
    const QString archivo = dir.filePath("datos.txt");
    form->LblDireDatos->SetCaption(dir.path() + QLatin1Char('/'));
    form->EdtFileDatos->SetText(QStringLiteral("datos.txt"));
    Escribir(archivo, "anterior\r\n");

    // "No" keeps the old file, yet the next steps become available.
    driver.AnswerMessage([](const TUIInteraction& m) {
        EXPECT_EQ(m.Caption, QStringLiteral("Ubicación Física"));
        EXPECT_EQ(m.Flags & MB_YESNO, MB_YESNO);
        return IDNO;
    });
    // The overwrite question is the only message here: after "No" there is no "Archivo guardado"
    // report.
    form->BtnGenerar->Click();
    EXPECT_EQ(driver.Messages(), QStringList{"Desea Sobreescribir el Archivo de Datos Existente?"});
    EXPECT_EQ(Contenido(archivo), QByteArray("anterior\r\n"));
    EXPECT_TRUE(form->BtnPlantilla->Enabled());
    EXPECT_TRUE(form->BtnGuardar->Enabled());

    // "Detener Proceso" pressed while the third record comes up: the records so far are written.
    QString mensaje;
    // FrmInfoP50 is null outside a run, so it is tested first. The click turns FContinuarProceso
    // off, which keeps the handler from pressing the button twice. The scroll to record 3 comes
    // after record 2 is written and before record 3 is, so the file ends up with the header and
    // two lines.
    ds->AfterScroll = [&](TDataSet* d) {
        if (form->FrmInfoP50 && d->RecNo() == 3 && form->FrmInfoP50->FContinuarProceso) {
            form->FrmInfoP50->BtnDetener->Click();
            mensaje = form->FrmInfoP50->LblMensaje->Caption();
        }
    };
    // The first answer is for the overwrite question, the second for the "saved" report, which
    // also appears when the run was stopped.
    driver.AnswerMessage(IDYES).AnswerMessage();
    form->BtnGenerar->Click();
    EXPECT_EQ(driver.Messages().last(), "Archivo guardado en " + archivo);
    EXPECT_EQ(mensaje, QStringLiteral("DETENIENDO EL PROCESO..."));
    EXPECT_EQ(Contenido(archivo), QByteArray("Nombre\t\r\nEmpleado 1\t\r\nEmpleado 2\t\r\n"));
    // The handler refers to the local variables `form` and `mensaje`, while the dataset belongs to
    // the fixture's owner and outlives both. It has to be removed before the form is freed.
    ds->AfterScroll = nullptr;
    form->Free();
}

TEST_F(WordTest, DataFileInMissingFolderIsReportedWithThePrefix) {
    auto* ds = Tabla(&FOwner, {{"NOM_EMPL", ftString, "Nombre"}}, {{QStringLiteral("Ana")}});
    TFrmCrearWord* form = Constructor(ds);
    Elegir(form, {"NOM_EMPL"});
    form->LblDireDatos->SetCaption(dir.filePath("no/existe") + QLatin1Char('/'));
    form->EdtFileDatos->SetText(QStringLiteral("datos.txt"));
    // The system's own error text follows the prefix and may vary, so only the beginning is
    // compared. The builder does not create the missing folder for a data file.
    const QString mensaje = Raised([&] { form->BtnGenerar->Click(); });
    EXPECT_TRUE(
        mensaje.startsWith(QStringLiteral("Error Creando el Archivo de Datos. Verifique que el Directorio "
                                          "Exista y que el Nombre del Archivo este Correcto.\r\r")))
        << mensaje.toStdString();
    EXPECT_FALSE(form->gBoGeneroReporte);
    form->Free();
}

// ---- the template ---------------------------------------------------------------------------------

TEST_F(WordTest, TemplateIsAnEmptyDocxOpenedAsOneArgument) {
    auto* ds = Tabla(&FOwner, {{"NOM_EMPL", ftString, "Nombre"}}, {{QStringLiteral("Ana")}});
    TFrmCrearWord* form = Constructor(ds);
    // Blank name: the button does nothing.
    form->EdtFilePlantilla->SetText(QStringLiteral("  "));
    // No data file is generated in this test, so the button is enabled by hand. That leaves the
    // blank name as the only thing that can stop the click.
    form->BtnPlantilla->SetEnabled(true);
    form->BtnPlantilla->Click();

    // Without winword the desktop's application opens it.
    const QString carpeta = dir.filePath("con espacios; y $(rm -rf x)");
    // The folder has spaces, a semicolon and a command substitution, and the file name has quotes.
    // Passed through a shell, such a path would be split or expanded. The recorder writes one line
    // per argument, so the path followed by a single line break proves that it arrived whole.
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString plantilla = carpeta + QStringLiteral("/Plantilla \"1\".docx");
    driver.AnswerMessage();
    form->AbrirAplicacionWord(plantilla);
    EXPECT_EQ(driver.Messages(), QStringList{"Archivo guardado en " + plantilla});
    EXPECT_EQ(Recibido(dir.filePath("abierto.txt")), plantilla + QLatin1Char('\n'));

    const QString xml = dir.filePath("document.xml");
    // A .docx is a zip package of XML parts. Each listed part is extracted to standard output and
    // has to be well-formed; xmllint with --noout prints errors only.
    for (const char* parte : {"[Content_Types].xml", "word/document.xml", "word/styles.xml", "_rels/.rels"}) {
        SCOPED_TRACE(parte);
        QProcess unzip;
        // unzip reads the entry name as a pattern: brackets are escaped.
        QString entrada = QString::fromLatin1(parte);
        entrada.replace(QLatin1Char('['), QStringLiteral("\\["))
            .replace(QLatin1Char(']'), QStringLiteral("\\]"));
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), plantilla, entrada});
        ASSERT_TRUE(unzip.waitForFinished(20000));
        ASSERT_EQ(unzip.exitCode(), 0);
        Escribir(xml, unzip.readAllStandardOutput());
        QProcess lint;
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), xml});
        ASSERT_TRUE(lint.waitForFinished(20000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
        if (QByteArray(parte) == "word/document.xml") {
            const QByteArray doc = Contenido(xml);
            // One letter-size page (12240 x 15840 twips), margins 30/30/25/25 mm, no text.
            EXPECT_TRUE(doc.contains("w:w=\"12240\"")) << doc.toStdString();
            // A twip is 1/1440 inch, so 12240 is 8.5 inches and 15840 is 11.
            EXPECT_TRUE(doc.contains("w:h=\"15840\"")) << doc.toStdString();
            // Without its closing bracket the pattern also matches other elements whose names
            // start with "w:t", such as tables and tabs, so the page has to be free of those as
            // well.
            EXPECT_FALSE(doc.contains("<w:t")) << doc.toStdString();
        }
    }

    // An existing template is opened as it is; winword on PATH gets it as its one argument.
    Escribir(dir.filePath("bin/winword"), Registrador(dir.filePath("word.txt")), true);
    Escribir(plantilla, "contenido del usuario");
    // No message is answered this time: the file exists, so it is neither written nor reported as
    // saved. The winword script now on PATH is preferred to the opener.
    form->AbrirAplicacionWord(plantilla);
    EXPECT_EQ(Recibido(dir.filePath("word.txt")), plantilla + QLatin1Char('\n'));
    EXPECT_EQ(Contenido(plantilla), QByteArray("contenido del usuario"));
    form->Free();
}

TEST_F(WordTest, MissingWordProcessorIsShown) {
    // Replaces the opener set in SetUp with a path that does not exist. There is no winword script
    // in the bin folder either, so both ways of opening the template fail.
    qputenv("TESMAR_OPENER", dir.filePath("sin-abridor").toUtf8());
    auto* ds = Tabla(&FOwner, {{"NOM_EMPL", ftString, "Nombre"}}, {{QStringLiteral("Ana")}});
    TFrmCrearWord* form = Constructor(ds);
    form->LblDirePlantilla->SetCaption(dir.path() + QLatin1Char('/'));
    form->EdtFilePlantilla->SetText(QStringLiteral("plantilla.docx"));
    driver.AnswerMessage().AnswerMessage([](const TUIInteraction& m) {
        EXPECT_EQ(m.Caption, QStringLiteral("Ubicación Física"));
        EXPECT_EQ(m.Flags & MB_ICONERROR, MB_ICONERROR);
        return IDOK;
    });
    form->BtnPlantilla->Click();
    EXPECT_EQ(driver.Messages(),
              (QStringList{"Archivo guardado en " + dir.filePath("plantilla.docx"),
                           "No Fue Posible Abrir la Aplicación Word\rPosiblemente No se encuentra instalado."}));
    // The template is written before the application is started, and it stays on disk when the
    // start fails.
    EXPECT_TRUE(QFile::exists(dir.filePath("plantilla.docx")));
    form->Free();
}

// ---- storing and the stored combinations --------------------------------------------------------

TEST_F(WordTest, StoresNumbersAndProposesTheNextFreeOne) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    ASSERT_FALSE(ds->IsEmpty());
    TFrmCrearWord* form = Constructor(ds);
    // Called directly to get the proposed name, folders and files without a modal loop. It also
    // creates the default folder, as checked below.
    form->FormShow(form);
    EXPECT_EQ(form->EdtNomRepo->Text(), QStringLiteral("Combinación Word 1"));
    EXPECT_EQ(form->LblDireDatos->Caption(), Carpeta());
    EXPECT_EQ(form->LblDirePlantilla->Caption(), Carpeta());
    EXPECT_EQ(form->EdtFileDatos->Text(), QStringLiteral("CW_Data01_FrmPelmar.txt"));
    EXPECT_EQ(form->EdtFilePlantilla->Text(), QStringLiteral("CW_Plan01_FrmPelmar.docx"));
    EXPECT_TRUE(QDir(Carpeta()).exists());
    form->Free();

    CrearCombinacion(ds, {"DIR_UBIC", "RMT_UBIF"});
    CrearCombinacion(ds, {"EXT_CORP"});
    const QList<QVariantMap> rows = Guardadas();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["RMT_CWOR"].toInt(), 1);
    EXPECT_EQ(rows[1]["RMT_CWOR"].toInt(), 2);
    EXPECT_EQ(rows[0]["NOM_CWOR"].toString(), QStringLiteral("Combinación Word 1"));
    // The chosen codes are stored as one comma-separated text in the order of choice, which is
    // what a later regeneration works from.
    EXPECT_EQ(rows[0]["CAM_GENE"].toString(), QStringLiteral("DIR_UBIC,RMT_UBIF"));
    EXPECT_EQ(rows[0]["RUT_DATA"].toString(), Carpeta() + QStringLiteral("CW_Data01_FrmPelmar.txt"));
    EXPECT_EQ(rows[0]["RUT_PLAN"].toString(), Carpeta() + QStringLiteral("CW_Plan01_FrmPelmar.docx"));
    EXPECT_EQ(rows[0]["ACT_ESTA"].toString(), QStringLiteral("A"));
    EXPECT_EQ(rows[0]["ACT_USUA"].toString().trimmed(), QStringLiteral("ADMIN"));
    EXPECT_TRUE(rows[0]["ACT_HORA"].toDateTime().isValid());
    EXPECT_EQ(rows[1]["CAM_GENE"].toString(), QStringLiteral("EXT_CORP"));
    EXPECT_EQ(rows[1]["RUT_PLAN"].toString(), Carpeta() + QStringLiteral("CW_Plan02_FrmPelmar.docx"));

    // With 1 and 2 stored the third is proposed; after deleting 1, the count gives 2, taken, so 3.
    for (int paso = 0; paso < 2; ++paso) {
        SCOPED_TRACE(paso);
        form = Constructor(ds);
        form->FormShow(form);
        EXPECT_EQ(form->EdtNomRepo->Text(), QStringLiteral("Combinación Word 3"));
        EXPECT_EQ(form->EdtFileDatos->Text(), QStringLiteral("CW_Data03_FrmPelmar.txt"));
        EXPECT_EQ(form->EdtFilePlantilla->Text(), QStringLiteral("CW_Plan03_FrmPelmar.docx"));
        if (paso == 0) {
            // The deletion comes at the end of the first pass, after its proposals have been
            // checked, so the second pass starts with number 2 as the only stored row.
            ASSERT_TRUE(form->CdsCWord->Locate(QStringLiteral("RMT_CWOR"), 1));
            form->CdsCWord->Delete();
        }
        form->Free();
    }
}

TEST_F(WordTest, StoringNeedsBothFilesAndSurvivesANumberTakenMeanwhile) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    TFrmCrearWord* form = Constructor(ds);
    form->FormShow(form);
    Elegir(form, {"DIR_UBIC"});
    // The question comes before the files are checked, so "Yes" has to be ready even though the
    // click ends in a refusal. Each following step then supplies one missing file: first the data,
    // then the template.
    driver.AnswerMessage(IDYES);
    EXPECT_EQ(Raised([&] { form->BtnGuardar->Click(); }),
              QStringLiteral("Archivo de Datos no Existe o no ha sido Generado."));
    driver.AnswerMessage();
    form->BtnGenerar->Click();
    driver.AnswerMessage(IDYES);
    EXPECT_EQ(Raised([&] { form->BtnGuardar->Click(); }),
              QStringLiteral("Archivo de Plantilla de Word no Existe o no ha sido Creado."));
    driver.AnswerMessage();
    form->BtnPlantilla->Click();
    // Declining stores nothing.
    driver.AnswerMessage(IDNO);
    form->BtnGuardar->Click();
    EXPECT_TRUE(Guardadas().isEmpty());
    EXPECT_FALSE(form->gBoCreoReporte);

    // Another user stores number 1 after this one read the highest number.
    SDCOMConnection* otro = Connect();
    // BeforePost fires after the builder has settled on a number and before its row reaches the
    // server, which is the moment when another client can still take that number. The competing
    // row goes through a connection of its own, as it would from another machine.
    form->CdsCWord->BeforePost = [&](TDataSet*) {
        SClientDataSet cds;
        cds.SetRemoteServer(otro);
        cds.SetProviderName(QStringLiteral("DtsPCWord"));
        cds.SetCommandText(QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = 'ZPelmar'"));
        cds.Open();
        cds.Append();
        cds.FieldByName(QStringLiteral("FOR_CWOR"))->SetAsString(QStringLiteral("ZPelmar"));
        cds.FieldByName(QStringLiteral("RMT_CWOR"))->SetAsInteger(1);
        cds.FieldByName(QStringLiteral("NOM_CWOR"))->SetAsString(QStringLiteral("De otro usuario"));
        cds.Post();
    };
    driver.AnswerMessage(IDYES);
    form->BtnGuardar->Click();
    // The handler is removed so that the later save does not insert the competing row again.
    form->CdsCWord->BeforePost = nullptr;
    const QList<QVariantMap> rows = Guardadas();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["NOM_CWOR"].toString(), QStringLiteral("De otro usuario"));
    // Only the number moves on to 2; the name stays the proposed "Combinación Word 1", so the
    // digit in a name need not match RMT_CWOR.
    EXPECT_EQ(rows[1]["RMT_CWOR"].toInt(), 2);
    EXPECT_EQ(rows[1]["NOM_CWOR"].toString(), QStringLiteral("Combinación Word 1"));
    EXPECT_TRUE(form->gBoCreoReporte);
    // A successful save clears the choice and disables both buttons, so the next combination
    // starts again from its columns.
    EXPECT_EQ(form->ZLCSele->Count(), 0);
    EXPECT_FALSE(form->BtnPlantilla->Enabled());
    EXPECT_FALSE(form->BtnGuardar->Enabled());

    // A refusal for another reason clears the flag and carries the prefix.
    form->gBoCreoReporte = false;
    // Without a server neither dataset can reach the database, so the save fails for a reason that
    // taking another number cannot cure.
    form->CdsCWord->SetRemoteServer(nullptr);
    form->CdsTemporal->SetRemoteServer(nullptr);
    driver.AnswerMessage(IDYES);
    EXPECT_TRUE(Raised([&] {
                    form->GuardarReporte();
                }).startsWith(QStringLiteral("Ocurrió un error al momento de guardar la plantilla: ")));
    EXPECT_FALSE(form->gBoCreoReporte);
    form->Free();
}

TEST_F(WordTest, StoredCombinationIsRegeneratedWithTheCurrentRecords) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    CrearCombinacion(ds, {"RMT_UBIF", "DIR_UBIC"});
    const QString datos = Carpeta() + QStringLiteral("CW_Data01_FrmPelmar.txt");
    const QString plantilla = Carpeta() + QStringLiteral("CW_Plan01_FrmPelmar.docx");
    ASSERT_TRUE(QFile::exists(datos));
    ASSERT_TRUE(QFile::exists(plantilla));
    // Creating the combination also started the opener. Its record is deleted, as Recibido would
    // otherwise return the old text without waiting for the new start.
    QFile::remove(dir.filePath("abierto.txt"));

    // The master dataset now holds one location only.
    ds->Close();
    // The inner SELECT picks the lowest location number, so exactly one row is left, with fewer
    // columns than before but both of the stored ones.
    ds->SetCommandText(
        QStringLiteral("SELECT RMT_UBIF, DIR_UBIC FROM SO_UBIFI WHERE COD_EMPR = 1 AND RMT_UBIF = "
                       "(SELECT MIN(RMT_UBIF) FROM SO_UBIFI WHERE COD_EMPR = 1)"));
    ds->Open();
    ASSERT_EQ(ds->RecordCount(), 1);
    // These fields have no display label of their own, so the header shows their names. Latin-1
    // and Windows-1252 agree on the accented letters, which makes toLatin1 sufficient here.
    const QByteArray esperado = "RMT_UBIF\tDIR_UBIC\t\r\n" +
                                ds->FieldByName(QStringLiteral("RMT_UBIF"))->AsString().toLatin1() + "\t" +
                                ds->FieldByName(QStringLiteral("DIR_UBIC"))->AsString().toLatin1() + "\t\r\n";

    TFrmCrearWord* form = Constructor(ds);
    driver.AnswerMessage(IDYES); // overwrite the data file
    // The argument is the stored number, not a list position. No column is chosen on this form:
    // the columns come from the stored combination.
    form->AbrirCombinacion(1);
    EXPECT_EQ(Contenido(datos), esperado);
    EXPECT_EQ(Recibido(dir.filePath("abierto.txt")), plantilla + QLatin1Char('\n'));

    // Without its template nothing is written.
    QFile::remove(plantilla);
    Escribir(datos, "sin tocar");
    // The template is checked before the data file is touched, so the text "sin tocar" survives.
    // Afterwards the template is put back and the data file removed to reach the second check: a
    // combination opens only when both files exist, although the data file is then rewritten.
    EXPECT_EQ(Raised([&] { form->AbrirCombinacion(1); }), QStringLiteral("Archivo de Plantilla de Word ") +
                                                              plantilla + QStringLiteral(" no Encontrato."));
    EXPECT_EQ(Contenido(datos), QByteArray("sin tocar"));
    Escribir(plantilla, "x");
    QFile::remove(datos);
    EXPECT_EQ(Raised([&] { form->AbrirCombinacion(1); }),
              QStringLiteral("Archivo de Datos para Combinación ") + datos +
                  QStringLiteral(" no Encontrato."));
    form->Free();
}

TEST_F(WordTest, EditRenamesAndMovesTheStoredPaths) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    CrearCombinacion(ds, {"DIR_UBIC"});
    CrearCombinacion(ds, {"EXT_CORP"});
    auto* form = CreateForm<TFrmEditarWord>(&FOwner, connection);
    // The parameter limits the list to one program's combinations and has to be set before Open;
    // CargarCombinaciones then fills the list from the open dataset.
    form->CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).SetAsString(QStringLiteral("ZPelmar"));
    form->CdsCWord->Open();
    form->CargarCombinaciones();
    EXPECT_EQ(form->ZLCWord->ItemList(), (QStringList{"Combinación Word 1", "Combinación Word 2"}));
    EXPECT_EQ(form->ZLCWord->Codigos()->ToStringList(), (QStringList{"1", "2"}));

    form->ZLCWord->SetItemIndex(1);
    // Setting the index only selects the entry; Click runs the handler that loads name, folders
    // and files into the controls.
    form->ZLCWord->Click();
    EXPECT_EQ(form->EdtNomRepo->Text(), QStringLiteral("Combinación Word 2"));
    EXPECT_EQ(form->LblDireDatos->Caption(), Carpeta());
    EXPECT_EQ(form->EdtFileDatos->Text(), QStringLiteral("CW_Data02_FrmPelmar.txt"));
    EXPECT_EQ(form->EdtFilePlantilla->Text(), QStringLiteral("CW_Plan02_FrmPelmar.docx"));
    // Loading an entry does not count as a change. The button comes on only when a control is
    // altered afterwards, as the cases below show.
    EXPECT_FALSE(form->BtnActualizar->Enabled());

    // Blank entries are refused after the question; the button is off afterwards in every case.
    const struct {
        TEdit* edit;
        const char* mensaje;
    } blancos[] = {{form->EdtNomRepo, "Nuevo Nombre del Reporte Inválido."},
                   {form->EdtFileDatos, "Nombre Archivo de Datos Inválido."},
                   {form->EdtFilePlantilla, "Nombre Archivo de Plantilla de Word Inválido."}};
    for (const auto& b : blancos) {
        SCOPED_TRACE(b.mensaje);
        // The text is put back at the end of each pass, so the next case has just its own control
        // blank.
        const QString antes = b.edit->Text();
        b.edit->SetText(QStringLiteral("  "));
        EXPECT_TRUE(form->BtnActualizar->Enabled());
        driver.AnswerMessage(IDYES);
        EXPECT_EQ(Raised([&] { form->BtnActualizar->Click(); }), QString::fromUtf8(b.mensaje));
        EXPECT_FALSE(form->BtnActualizar->Enabled());
        b.edit->SetText(antes);
    }

    // The folder "otra" is not created: the edit changes the stored path and neither makes folders
    // nor moves files.
    driver.AnswerDirectory(dir.filePath("otra"));
    form->SpdBttnDirePlantilla->Click();
    EXPECT_EQ(form->LblDirePlantilla->Caption(), dir.filePath("otra") + QLatin1Char('/'));
    EXPECT_TRUE(form->BtnActualizar->Enabled());
    // The trailing blank has to be gone in both places checked below, the list entry and the
    // stored row.
    form->EdtNomRepo->SetText(QStringLiteral("Cartas de Bienvenida "));
    driver.AnswerMessage(IDYES);
    form->BtnActualizar->Click();
    EXPECT_EQ(driver.Messages().last(),
              QStringLiteral("Esta Seguro Desea Cambiar la Información de la Combinación con Word?"));
    EXPECT_FALSE(form->BtnActualizar->Enabled());
    EXPECT_EQ(form->ZLCWord->Items()->Strings(1), QStringLiteral("Cartas de Bienvenida"));
    const QList<QVariantMap> rows = Guardadas();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]["NOM_CWOR"].toString(), QStringLiteral("Combinación Word 1"));
    EXPECT_EQ(rows[1]["NOM_CWOR"].toString(), QStringLiteral("Cartas de Bienvenida"));
    EXPECT_EQ(rows[1]["RUT_PLAN"].toString(),
              dir.filePath("otra") + QStringLiteral("/CW_Plan02_FrmPelmar.docx"));
    EXPECT_EQ(rows[1]["RUT_DATA"].toString(), Carpeta() + QStringLiteral("CW_Data02_FrmPelmar.txt"));
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("CW_Plan02_FrmPelmar.docx"))); // files stay
    form->Free();
}

TEST_F(WordTest, DeleteRemovesTheChosenRowsAndTheirFiles) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    CrearCombinacion(ds, {"DIR_UBIC"});
    CrearCombinacion(ds, {"EXT_CORP"});
    CrearCombinacion(ds, {"RMT_UBIF"});
    // The first pass answers "No" and has to leave the three rows alone, or the second, with
    // "Yes", would find other entries at positions 0 and 2.
    for (const bool confirmar : {false, true}) {
        SCOPED_TRACE(confirmar);
        auto* form = CreateForm<TFrmEliminarWord>(&FOwner, connection);
        form->CdsCWord->Params()
            .ParamByName(QStringLiteral("FORCWOR"))
            .SetAsString(QStringLiteral("ZPelmar"));
        form->CdsCWord->Open();
        form->CargarCombinaciones();
        // Selects the first and third entries and double-clicks, which raises the question. mrNone
        // leaves the modal result to the form, so ShowModal returns what the dialog itself
        // decided.
        driver.AnswerModal(
            [form](TCustomForm&) {
                form->ZLCWord->SetSelected(0, true);
                form->ZLCWord->SetSelected(2, true);
                form->ZLCWord->OnDblClick(form->ZLCWord);
                return mrNone;
            },
            "TFrmEliminarWord");
        driver.AnswerMessage(confirmar ? IDYES : IDNO);
        // The dialog ends with mrOk after "No" as well. The user's decision is in gBoConfirmado
        // alone, and a caller has to test that flag before deleting.
        EXPECT_EQ(form->ShowModal(), mrOk);
        EXPECT_EQ(driver.Messages().last(),
                  QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?"));
        EXPECT_EQ(form->gBoConfirmado, confirmar);
        // The dialog only collects the selection; rows and files go when the caller runs
        // EliminarSeleccionados, which has to happen before the form is freed.
        if (form->gBoConfirmado) form->EliminarSeleccionados();
        form->Free();
    }
    const QList<QVariantMap> rows = Guardadas();
    ASSERT_EQ(rows.size(), 1);
    // Positions 0 and 2 were the numbers 1 and 3, so number 2 keeps its row and its template.
    EXPECT_EQ(rows[0]["RMT_CWOR"].toInt(), 2);
    for (const char* n : {"01", "03"}) {
        EXPECT_FALSE(
            QFile::exists(Carpeta() + QStringLiteral("CW_Data%1_FrmPelmar.txt").arg(QLatin1String(n))));
        EXPECT_FALSE(
            QFile::exists(Carpeta() + QStringLiteral("CW_Plan%1_FrmPelmar.docx").arg(QLatin1String(n))));
    }
    EXPECT_TRUE(QFile::exists(Carpeta() + QStringLiteral("CW_Plan02_FrmPelmar.docx")));

    auto* form = CreateForm<TFrmEliminarWord>(&FOwner, connection);
    driver.AnswerModal(
        [form](TCustomForm&) {
            form->BtnCancelar->Click();
            return mrNone;
        },
        "TFrmEliminarWord");
    EXPECT_EQ(form->ShowModal(), mrCancel);
    form->Free();
}

// ---- the progress dialog ------------------------------------------------------------------------

TEST_F(WordTest, ProgressDialogCountsTimesAndColours) {
    TFrmInfoP50 info(&FOwner);
    info.Inicializar(4, true);
    EXPECT_EQ(info.LblNumeroItem->Caption(), QStringLiteral("0 de 4"));
    EXPECT_EQ(info.LblTiempoItem->Caption(), QStringLiteral("00m:00s:00ms"));
    EXPECT_EQ(info.LblTiempoTotal->Caption(), QStringLiteral("0h:00m:00s"));
    EXPECT_FALSE(info.BtnSalir->Enabled());
    EXPECT_TRUE(info.BtnDetener->Enabled());
    // A TColor keeps red in the lowest byte, green in the next and blue above them, so this is
    // pure green.
    EXPECT_EQ(info.ColorBarra(), 0x00FF00);

    // Red rises over the first half, green falls over the second: green, yellow, red.
    const TColor colores[] = {0x00FF7F, 0x00FFFF, 0x007F00 | 0xFF, 0x0000FF};
    // With four items, red reaches half of FF, 7F, after the first, while green stays at FF. After
    // the second both are FF, which is yellow; after the third green is down to 7F, and after the
    // fourth it is 0, leaving red.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        info.EmpleadoActual(1234567.0, QStringLiteral("ANA PÉREZ"));
        EXPECT_EQ(info.LblItemActual->Caption(), QStringLiteral("1234567   ANA PÉREZ"));
        // The label counts the item as soon as it starts, while the gauge moves only when
        // ItemActualTerminado reports it done. Callers have to keep the order: name the item, show
        // messages, finish it.
        EXPECT_EQ(info.LblNumeroItem->Caption(), QStringLiteral("%1 de 4").arg(i + 1));
        info.MensajeDelProceso(QStringLiteral("Procesando"));
        info.ItemActualTerminado();
        EXPECT_EQ(info.Gauge1->Position(), i + 1);
        // The mask compares red and green only.
        EXPECT_EQ(info.ColorBarra() & 0xFFFF, colores[i] & 0xFFFF);
    }
    // Elapsed times differ from run to run, so only their shape is checked; milliseconds may take
    // two or three digits.
    EXPECT_TRUE(info.LblTiempoItem->Caption().contains(
        QRegularExpression(QStringLiteral("^\\d{2}m:\\d{2}s:\\d{2,3}ms$"))));
    EXPECT_TRUE(info.LblTiempoTotal->Caption().contains(
        QRegularExpression(QStringLiteral("^\\d+h:\\d{2}m:\\d{2}s$"))));

    info.UltimoError(QStringLiteral("sin contrato"));
    info.UltimoError(QStringLiteral("sin cargo"));
    EXPECT_EQ(info.FNumeroDeErroresProducidos, 2);
    // Both errors are counted but only the latest is shown, with the current item's caption in
    // front of it.
    EXPECT_EQ(info.LblUltimoError->Caption(), QStringLiteral("1234567   ANA PÉREZ: sin cargo"));
    // An empty text clears the label without counting as an error.
    info.UltimoError(QString());
    EXPECT_EQ(info.LblUltimoError->Caption(), QString());
    EXPECT_EQ(info.FNumeroDeErroresProducidos, 2);

    info.BtnDetener->Click();
    // Once stopping has been requested, further messages from the running process are ignored, so
    // the notice stays visible until Finalizar replaces it.
    info.MensajeDelProceso(QStringLiteral("no se muestra"));
    EXPECT_EQ(info.LblMensaje->Caption(), QStringLiteral("DETENIENDO EL PROCESO..."));
    EXPECT_FALSE(info.FContinuarProceso);
    info.Finalizar();
    EXPECT_EQ(info.LblMensaje->Caption(), QStringLiteral("PROCESO TERMINADO"));
    EXPECT_EQ(info.ColorBarra(), clBlue);
    EXPECT_TRUE(info.BtnSalir->Enabled());
    EXPECT_FALSE(info.BtnDetener->Enabled());

    // The button works as a switch: the first press shows the details and enlarges the group, the
    // second restores the exact height.
    const int alto = info.GrpEstadisticas->Height();
    info.BtnVerDetalles->Click();
    EXPECT_TRUE(info.PnlDetalles->Visible());
    EXPECT_GT(info.GrpEstadisticas->Height(), alto);
    info.BtnVerDetalles->Click();
    EXPECT_EQ(info.GrpEstadisticas->Height(), alto);

    // Without resetting all, errors and the stop stay; a given position moves the gauge there.
    info.Inicializar(10, false);
    // A caller that reuses the dialog with `false` after a stop begins with FContinuarProceso
    // already false, so a loop that tests this flag would end at once.
    EXPECT_EQ(info.FNumeroDeErroresProducidos, 2);
    EXPECT_FALSE(info.FContinuarProceso);
    // Without a position the count goes up by one per item; with one, label and gauge jump
    // straight to it, here 7 of 10.
    info.NombreItemActual(QStringLiteral("x"), 7);
    EXPECT_EQ(info.LblNumeroItem->Caption(), QStringLiteral("7 de 10"));
    info.EmpleadoActualTerminado(7);
    EXPECT_EQ(info.Gauge1->Position(), 7);
}

TEST_F(WordTest, RendersTheBuilderAndTheProgressDialog) {
    SClientDataSet* ds = Locations(connection, QStringLiteral("QrySoUbifi"));
    TFrmCrearWord* form = Constructor(ds);
    Elegir(form, {"DIR_UBIC", "RMT_UBIF"});
    form->Show();
    // Lets the pending layout and paint events run before the window is captured. The test
    // compares nothing itself; the pictures are saved for viewing.
    QCoreApplication::processEvents();
    dialogs_test::SaveScreen(form->Widget(), QStringLiteral("word-builder"));
    form->Free();

    TFrmInfoP50 info(&FOwner);
    info.Inicializar(10, true);
    // Six of ten items put the gauge past its middle, so the picture shows the bar in the half
    // where green is already falling.
    for (int i = 0; i < 6; ++i) {
        info.NombreItemActual(QStringLiteral("Generando Registros..."));
        info.MensajeDelProceso(QStringLiteral("Combinación con Word"));
        info.ItemActualTerminado();
    }
    info.BtnVerDetalles->Click();
    QCoreApplication::processEvents();
    dialogs_test::SaveScreen(info.Widget(), QStringLiteral("word-progress"));
}

} // namespace
