// Lookup buttons and the record picker against a real server on a copy of the demo database:
// accepting a row, the list's messages, opening rules, searching, and the validation of typed
// values. Also renders the picker to PNG under <build>/screens/.

#include "module/controls/UTesmarDBgrid.h"
#include "module/controls/ZsCmCod.h"
#include "module/data/DataTestFixture.h"
#include "module/location/DLLUFORM.h"
#include "module/location/ZPField.h"
#include "module/qbe/ZDBQBE.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TLabel.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

using namespace data_test;

namespace {

// Falls back to the parent of the executable's folder when TESMAR_BINARY_DIR is unset or empty, so
// the test can also be started by hand. mkpath creates missing parent folders and accepts a folder
// that already exists.
QString ScreensDir() {
    QString root = qEnvironmentVariable("TESMAR_BINARY_DIR");
    if (root.isEmpty()) root = QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath();
    QDir().mkpath(root + "/screens");
    return root + "/screens";
}

/// Types `text` into the edit key by key, as a user does.
void Teclear(TEdit* edit, const QString& text) {
    for (QChar c : text) {
        // Qt numbers letter keys by their capital, so 'a' (0x61) is sent as key 0x41, while the
        // event's text keeps the case that was typed.
        const int key = c.toUpper().unicode(); // Qt's key codes of Latin-1 characters
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // sendEvent delivers synchronously and leaves ownership with the caller, so the event can
        // live on the stack and its handlers have run before the next character is sent.
        QApplication::sendEvent(edit->LineEdit(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit->LineEdit(), &release);
    }
}

/// The cost centres of company 1 as the location form lists them.
const QString kCcost = QStringLiteral("SELECT COD_CCOS, NOM_CCOS\r\n  FROM GN_CCOST\r\n WHERE COD_EMPR = 1");

// The cast is unchecked. Callers use it only in answers queued for "TCaptura", where the form
// shown is the picker.
TCaptura& Picker(TCustomForm& f) {
    return static_cast<TCaptura&>(f);
}

} // namespace

// Base for the picker tests. A test builds a button on FForm, queues the answers to the dialogs it
// expects, then calls EjecutarCapturaCampo. That call runs the modal form, so an answer queued
// after it would come too late.
class ZPFieldTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        FConnection = Connect();
        FForm = new TForm(Application);
        FForm->SetName(QStringLiteral("FrmPrueba"));
    }
    // The button registry is emptied while the buttons still exist, then the form that owns them
    // is freed. The picker is reached through a pointer that outlives a single test, so it is
    // freed and set to null here, and the base class is torn down last.
    void TearDown() override {
        TZPField::LimpiarRegistro();
        FForm->Free();
        if (Captura) {
            Captura->Free();
            Captura = nullptr;
        }
        DataTest::TearDown();
    }

    /// The locations of company 1 with the columns the lookup buttons write.
    SClientDataSet* Ubicaciones() {
        // FForm owns the dataset, so tests never free it. Its name matters too: the configuration
        // messages quote it, as in "query [QryPelmar]".
        auto* cds = new SClientDataSet(FForm);
        cds->SetName(QStringLiteral("QryPelmar"));
        cds->SetRemoteServer(FConnection);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        cds->SetSMainTable(QStringLiteral("SO_UBIFI"));
        cds->SQL().Add(
            QStringLiteral("SELECT COD_EMPR, RMT_UBIF, COD_CCOS, COD_ZONA, DIR_UBIC FROM SO_UBIFI"));
        cds->SQL().Add(QStringLiteral("WHERE COD_EMPR = 1 ORDER BY RMT_UBIF"));
        cds->Open();
        return cds;
    }

    /// The cost-centre button of the location form.
    TZPField* BotonCcost(TDataSet* destino, int tag = 0) {
        // A tag of 0 opens the list directly. With a tag of 1 the query-by-example dialog comes
        // first and the list follows.
        auto* b = new TZPField(FForm);
        b->SetName(QStringLiteral("ZPFCcost"));
        b->SetTag(tag);
        // As the master form sets it, knowing the button only by its class name.
        EXPECT_TRUE(b->InheritsFrom("TZPField"));
        // The template argument is spelled out so that the variant holds the base-class pointer
        // type. Left to deduction, it would hold an SDCOMConnection pointer, which is a different
        // type to QVariant.
        b->setProperty("Servidor", QVariant::fromValue<TCustomRemoteServer*>(FConnection));
        b->SetDataSet(destino);
        // Splitting at the line breaks gives three lines: the SELECT, the FROM and the WHERE.
        b->SetSQLList(kCcost.split("\r\n"));
        // Titles match the columns of the SELECT by position: the first labels COD_CCOS, the
        // second NOM_CCOS.
        b->SetTitulosList({"Código", "Centro de Costos"});
        // Variables name columns of the list and destinations name fields of the target dataset.
        // They are paired by position, so both lists need the same length.
        b->SetVariablesList({"COD_CCOS"});
        b->SetDestinoList({"COD_CCOS"});
        return b;
    }

    /// A column of the rows the server holds, in the order given.
    QStringList Columna(const QString& sql, const QString& column) {
        // A dataset of its own, without an owner, reads the expected values independently of the
        // picker and is destroyed on return. A query without rows gives an empty list.
        SClientDataSet cds;
        cds.SetRemoteServer(FConnection);
        cds.SetProviderName(QStringLiteral("DtsPTemporal"));
        cds.SetCommandText(sql);
        cds.Open();
        QStringList values;
        for (cds.First(); !cds.Eof(); cds.Next())
            values << cds.FieldByName(column)->AsString();
        return values;
    }

    SDCOMConnection* FConnection = nullptr;
    TForm* FForm = nullptr;
};

TEST_F(ZPFieldTest, ChosenRowIsWrittenIntoTheEditedRecordAndReturned) {
    const QStringList codes = Columna(kCcost, "COD_CCOS");
    const QStringList names = Columna(kCcost, "NOM_CCOS");
    // The answer below moves one row down before accepting, so codes[1] and names[1] must exist.
    ASSERT_GE(codes.size(), 2);
    SClientDataSet* qry = Ubicaciones();
    TZPField* b = BotonCcost(qry);
    b->SetTitulo(QStringLiteral(" Lista de Valores"));
    b->SetLookUpField(QStringLiteral("NOM_CCOS"));
    // The chosen values are written only into a record that is being edited. In browse state they
    // would just be returned.
    qry->Edit();

    QString caption, version;
    QStringList combo, labels;
    bool enabled = false;
    driver.AnswerModal(
        [&](TCustomForm& f) {
            TCaptura& c = Picker(f);
            caption = c.Caption();
            version = c.LblVersion->Caption();
            combo = c.CmbCampos->ItemList();
            for (TField* field : c.CdsTmp->Fields())
                labels << field->DisplayLabel();
            enabled = c.BitBtnAceptar->Enabled();
            c.CdsTmp->Next();
            c.BitBtnAceptar->Click();
            // With mrNone the driver supplies no result of its own, so the 1 returned below comes
            // from the click on the accept button.
            return mrNone;
        },
        "TCaptura");
    EXPECT_EQ(EjecutarCapturaCampo(b), 1);
    EXPECT_EQ(caption, " Lista de Valores");
    const QDate today = QDate::currentDate();
    // The version is built from the current date: in 2031 it would read "Versión 31.0 2031".
    EXPECT_EQ(version, QStringLiteral("Versión %1.0 %2").arg(today.toString("yy")).arg(today.year()));
    EXPECT_EQ(combo, QStringList({"Código", "Centro de Costos"}));
    EXPECT_EQ(labels, QStringList({"Código", "Centro de Costos"}));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(qry->FieldByName("COD_CCOS")->AsString(), codes[1]);
    EXPECT_EQ(b->Valores()->ToStringList(), QStringList{codes[1]});
    EXPECT_EQ(b->LookUpValue(), names[1]);
    EXPECT_EQ(qry->FieldByName("COD_CCOS")->Tag(), 0) << "the raised tag is restored";
}

TEST_F(ZPFieldTest, BrowsedRecordReceivesNothingButValuesAreReturned) {
    SClientDataSet* qry = Ubicaciones();
    const QString before = qry->FieldByName("COD_CCOS")->AsString();
    TZPField* b = BotonCcost(qry);
    // Two variables are used so that the returned values can be checked for both number and order.
    b->SetVariablesList({"COD_CCOS", "NOM_CCOS"});
    b->SetDestinoList({"COD_CCOS", "DIR_UBIC"});
    QStringList chosen;
    driver.AnswerModal(
        [&](TCustomForm& f) {
            TCaptura& c = Picker(f);
            // The last row is taken so that the chosen record differs from the one the list opens
            // on.
            c.CdsTmp->Last();
            chosen << c.CdsTmp->FieldByName("COD_CCOS")->AsString()
                   << c.CdsTmp->FieldByName("NOM_CCOS")->AsString();
            // The handler is called directly with the grid as its sender, so no mouse position or
            // grid cell is involved.
            c.DBGrid1->OnDblClick(c.DBGrid1);
            return mrNone;
        },
        "TCaptura");
    EXPECT_EQ(EjecutarCapturaCampo(b), 1) << "a double click accepts";
    EXPECT_EQ(b->Valores()->ToStringList(), chosen);
    EXPECT_EQ(qry->State(), dsBrowse);
    EXPECT_EQ(qry->FieldByName("COD_CCOS")->AsString(), before);

    // The second run uses the same button without clearing its values, so what is left afterwards
    // shows that cancelling does not touch them.
    driver.AnswerModal(mrCancel, "TCaptura");
    EXPECT_EQ(EjecutarCapturaCampo(b), 0);
    EXPECT_EQ(b->Valores()->ToStringList(), chosen) << "a cancelled picker leaves the values";
}

TEST_F(ZPFieldTest, ListConfigurationErrorsStopTheAcceptButTheDialogClosesWithOk) {
    struct Case {
        QStringList variables, destinos;
        QString lookUp;
        QString message;
        // Number of values collected before the error stopped the accept.
        int valores;
        // Whether COD_CCOS was written before the error stopped the accept.
        bool escrito;
    };
    const QList<Case> cases = {
        {{"COD_CCOS", "  "}, {"COD_CCOS", "DIR_UBIC"}, "", "[Error en VARIABLES][Linea (2) vacia ]", 1, true},
        {{" cod_ccos ", "NOPE"},
         {"COD_CCOS", "DIR_UBIC"},
         "",
         "[Error en VARIABLES][no existe variable <NOPE> en Query ]",
         1,
         true},
        {{"COD_CCOS"}, {" "}, "", "[Error en DESTINO][Linea (1) vacia ]", 1, false},
        {{"COD_CCOS"},
         {"COD_CCOS"},
         "NOM_XXXX",
         " Error de parametrización de componente [ZPFCcost] campo LookUpField [NOM_XXXX] no encontrado en "
         "query de consulta ",
         1,
         true},
    };
    SClientDataSet* qry = Ubicaciones();
    TZPField* b = BotonCcost(qry);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message.toStdString());
        qry->Edit();
        // Starting from null makes IsNull tell whether the accept wrote the field. An old value
        // would hide a missing write.
        qry->FieldByName("COD_CCOS")->Clear();
        b->SetVariablesList(k.variables);
        b->SetDestinoList(k.destinos);
        b->SetLookUpField(k.lookUp);
        // One button serves the four cases, so values of the previous case must not count in this
        // one.
        b->Valores()->Clear();
        driver
            .AnswerModal(
                [](TCustomForm& f) {
                    Picker(f).BitBtnAceptar->Click();
                    return mrNone;
                },
                "TCaptura")
            .AnswerMessage();
        EXPECT_EQ(EjecutarCapturaCampo(b), 1);
        // Messages accumulate over the cases, so the latest one belongs to this case.
        EXPECT_EQ(driver.Messages().value(driver.Messages().size() - 1), k.message);
        EXPECT_EQ(b->Valores()->Count(), k.valores);
        EXPECT_EQ(qry->FieldByName("COD_CCOS")->IsNull(), !k.escrito);
        // Dropping the edit gives the next case the original record again.
        qry->Cancel();
    }
}

TEST_F(ZPFieldTest, TitlesLabelTheColumnsOrReportTheirCount) {
    // Without a destination dataset the picker still opens, which is enough for tests that look
    // only at the list.
    TZPField* b = BotonCcost(nullptr);
    b->SetTitulosList({"Solo uno"});
    const QString message = "[Error en TITULOS][Falta definicion de titulos]";
    QStringList labels, combo;
    // Once for the columns before showing, once for the rows.
    driver.AnswerMessage().AnswerMessage().AnswerModal(
        [&](TCustomForm& f) {
            for (TField* field : Picker(f).CdsTmp->Fields())
                labels << field->DisplayLabel();
            combo = Picker(f).CmbCampos->ItemList();
            return mrCancel;
        },
        "TCaptura");
    EXPECT_EQ(EjecutarCapturaCampo(b), 0);
    EXPECT_EQ(driver.Messages(), QStringList({message, message}));
    // With one title for two columns the field labels stay as the column names, while the combo
    // takes the title it has and fills the gap with the column name.
    EXPECT_EQ(labels, QStringList({"COD_CCOS", "NOM_CCOS"}));
    EXPECT_EQ(combo, QStringList({"Solo uno", "NOM_CCOS"}));
}

TEST_F(ZPFieldTest, QueryByExampleFirstOpensAnEmptyListWithTheRightCondition) {
    struct Case {
        QStringList sql;
        QString suffix;
    };
    // The false condition must keep the statement valid: a query that already has a WHERE is
    // extended with AND, and one without gets a WHERE of its own.
    const QList<Case> cases = {
        {{"SELECT COD_CCOS, NOM_CCOS", "  FROM GN_CCOST", " WHERE COD_EMPR = 1"}, " AND 1=0"},
        {{"SELECT COD_UBIF, NOM_UBIF FROM NM_UBIFI"}, " WHERE 1=0"},
    };
    TZPField* b = BotonCcost(nullptr, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.suffix.toStdString());
        b->SetSQLList(k.sql);
        // Both flags start at the opposite of what is expected, so the test fails if the picker's
        // answer never runs.
        bool empty = false, enabled = true;
        QString text;
        // The answers follow the order of the dialogs. Cancelling the query by example does not
        // end the call: the list still opens, without rows.
        driver.AnswerModal(mrCancel, "TZQBE")
            .AnswerModal(
                [&](TCustomForm& f) {
                    TCaptura& c = Picker(f);
                    // Active is tested as well, so that a dataset that was never opened does not
                    // pass for an empty list.
                    empty = c.CdsTmp->Active() && c.CdsTmp->IsEmpty();
                    enabled = c.BitBtnAceptar->Enabled();
                    text = c.CdsTmp->CommandText();
                    return mrCancel;
                },
                "TCaptura");
        EXPECT_EQ(EjecutarCapturaCampo(b), 0);
        EXPECT_TRUE(empty);
        EXPECT_FALSE(enabled);
        EXPECT_TRUE(text.endsWith(k.suffix)) << text.toStdString();
    }
}

TEST_F(ZPFieldTest, IncrementalSearchConvertsToTheColumnTypeAndIgnoresCase) {
    const QStringList codes = Columna(kCcost, "COD_CCOS");
    const QStringList names = Columna(kCcost, "NOM_CCOS");
    // The test reads index 2 of both lists, so three rows are needed.
    ASSERT_GE(codes.size(), 3);
    TZPField* b = BotonCcost(nullptr);
    driver.AnswerModal(
        [&](TCustomForm& f) {
            TCaptura& c = Picker(f);
            auto current = [&](const char* column) { return c.CdsTmp->FieldByName(column)->AsString(); };
            // The code column is numeric: digits find the row, a letter is refused.
            Teclear(c.edtBusqueda, codes[2]);
            EXPECT_EQ(current("COD_CCOS"), codes[2]);
            // The value box is filled first so that its emptying by the refused letter can be
            // seen. The search box keeps the digits typed before.
            c.edtValor->SetText("abc");
            Teclear(c.edtBusqueda, "x");
            EXPECT_EQ(c.edtBusqueda->Text(), codes[2]);
            EXPECT_EQ(c.edtValor->Text(), "");
            // Another column empties both boxes; the name is found by a lower-case prefix.
            c.edtValor->SetText("zz");
            // Index 1 is the second column, NOM_CCOS, so the searches from here on compare text.
            c.CmbCampos->Select(1);
            EXPECT_EQ(c.edtBusqueda->Text(), "");
            EXPECT_EQ(c.edtValor->Text(), "");
            const QString prefix = names[2].left(4);
            int first = 0;
            // An earlier name may share the four letters, so the expected row is the first that
            // matches, not necessarily row 2. The loop ends at index 2 at the latest, because
            // names[2] starts with its own prefix.
            while (!names[first].startsWith(prefix, Qt::CaseInsensitive))
                ++first;
            // Moving to the last row first means the search has to move the cursor back to reach
            // an earlier match.
            c.CdsTmp->Last();
            Teclear(c.edtBusqueda, prefix.toLower());
            // RecNo counts from one and the list index from zero, so a match at index 0 is record
            // 1.
            EXPECT_EQ(c.CdsTmp->RecNo(), first + 1);
            // Search by value copies the value into the incremental search.
            c.CdsTmp->Last();
            c.edtValor->SetText(names[0].left(5).toUpper());
            c.SpeedButton1->Click();
            EXPECT_EQ(c.edtBusqueda->Text(), names[0].left(5).toUpper());
            EXPECT_TRUE(current("NOM_CCOS").startsWith(names[0].left(5), Qt::CaseInsensitive));
            return mrCancel;
        },
        "TCaptura");
    EXPECT_EQ(EjecutarCapturaCampo(b), 0);
}

TEST_F(ZPFieldTest, RenderThePickerToPng) {
    TZPField* b = BotonCcost(nullptr);
    QString file;
    driver.AnswerModal(
        [&](TCustomForm& f) {
            TCaptura& c = Picker(f);
            c.CdsTmp->Next();
            // Pending layout and paint events are handled first, so that the picture shows the
            // finished form on the row just selected.
            QApplication::processEvents();
            file = ScreensDir() + "/captura.png";
            EXPECT_TRUE(c.Widget()->grab().save(file, "PNG"));
            return mrCancel;
        },
        "TCaptura");
    EjecutarCapturaCampo(b);
    // The picture is read back from disk. If it had not been saved the image would be null, with
    // width 0, and the size check would fail.
    const QImage image(file);
    EXPECT_EQ(image.width(), 600);
    EXPECT_GE(image.height(), 420);
}

// ---- validation of typed values

class ZPFieldValidationTest : public ZPFieldTest {
protected:
    /// The zone button writing into COD_ZONA, validating.
    TZPField* BotonZona(TDataSet* destino, TForm* form = nullptr, const QString& name = "ZPFZona") {
        // Without a form the button belongs to FForm. The name appears in the configuration
        // messages, so tests that compare them rely on the default.
        auto* b = new TZPField(form ? form : FForm);
        b->SetName(name);
        b->SetServidor(FConnection);
        b->SetDataSet(destino);
        b->SetDataBaseName(QStringLiteral("Tesmar"));
        b->SetValidate(true);
        b->SetLookUpField(QStringLiteral("NOM_UBIF"));
        // The button is captured as a pointer by value, since the handler outlives this function's
        // local variable.
        b->AssignSQL = [b](TComponent*) {
            b->Inicializar();
            b->SetSQLList({"SELECT COD_UBIF, NOM_UBIF", "  FROM NM_UBIFI", " WHERE COD_EMPR = 1"});
            b->SetVariablesList({"COD_UBIF"});
            b->SetDestinoList({"COD_ZONA"});
        };
        // Running the handler here fills the lists at once, so a test can still change them before
        // it wires the button.
        b->AssignSQL(b);
        return b;
    }
};

TEST_F(ZPFieldValidationTest, TypedValuesAreCheckedAsParametersNotAsText) {
    {
        // The row is inserted through a direct connection to the database file, and the block
        // closes that connection before the queries below. The code contains a double quote, which
        // would end a quoted literal early if it were pasted into the SQL.
        std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + FFile);
        db->Execute(
            "INSERT INTO NM_UBIFI (COD_EMPR, COD_UBIF, NOM_UBIF) VALUES (1, 'Z\"1', 'Zona con comilla')");
    }
    const QStringList zones =
        Columna("SELECT COD_UBIF FROM NM_UBIFI WHERE COD_EMPR = 1 ORDER BY COD_UBIF", "COD_UBIF");
    const QStringList names =
        Columna("SELECT NOM_UBIF FROM NM_UBIFI WHERE COD_EMPR = 1 ORDER BY COD_UBIF", "NOM_UBIF");
    ASSERT_FALSE(zones.isEmpty());
    SClientDataSet* qry = Ubicaciones();
    TField* zona = qry->FieldByName("COD_ZONA");
    QStringList seen;
    // The handlers are installed before wiring, so they stand for the ones a form already has on
    // the field. The button must keep calling them.
    zona->OnChange = [&](TField* f) { seen << "change " + f->AsString(); };
    zona->OnValidate = [&](TField* f) { seen << "validate " + f->AsString(); };
    TZPField* b = BotonZona(qry);
    ASSERT_TRUE(b->Conectar_Eventos());
    ASSERT_TRUE(b->Conectar_Eventos()) << "wiring again keeps the field's own handlers";
    // Wiring stores the button's number in the tag of its destination field. Numbers start at one,
    // and Boton finds the button by that number.
    EXPECT_EQ(zona->Tag(), 1);
    EXPECT_EQ(TZPField::Boton(1), b);

    qry->Edit();
    zona->SetAsString(zones[0]);
    EXPECT_EQ(zona->AsString(), zones[0]);
    EXPECT_EQ(b->LookUpValue(), names[0]);
    // One entry of each kind shows that wiring twice did not chain the handlers twice. Validation
    // runs before the change.
    EXPECT_EQ(seen, QStringList({"validate " + zones[0], "change " + zones[0]}));

    zona->SetAsString("Z\"1");
    EXPECT_EQ(zona->AsString(), "Z\"1");
    EXPECT_EQ(b->LookUpValue(), "Zona con comilla");

    // A typed value that would widen a condition written into the text finds nothing.
    seen.clear();
    driver.AnswerMessage();
    // Pasted between double quotes, this text would read "x" OR "1"="1" and match any row. Passed
    // as a parameter it is compared as one whole code, which no zone has.
    EXPECT_THROW(zona->SetAsString("x\" OR \"1\"=\"1"), EAbort);
    EXPECT_EQ(driver.Messages().value(0), " Valor para campo [COD_ZONA] no valido ");
    EXPECT_TRUE(zona->IsNull()) << "the field is emptied";
    EXPECT_EQ(seen, QStringList({"validate ", "change "})) << "only the emptying reaches the handlers";

    // With AbortOnError the field keeps its value.
    zona->SetAsString(zones[0]);
    // Without this option a refused value empties the field, as above. With it the field goes back
    // to zones[0], and EAbort is raised in both cases.
    b->SetAbortOnError(true);
    driver.AnswerMessage();
    EXPECT_THROW(zona->SetAsString("NO"), EAbort);
    EXPECT_EQ(zona->AsString(), zones[0]);

    // A value from the list is not queried again; the handlers still run.
    seen.clear();
    // A tag raised by 1000 marks a value coming from the list: 1001 still belongs to button 1.
    // ZZZZ is therefore accepted without a message, and the tag is put back afterwards so that
    // typed values are checked again.
    zona->SetTag(1001);
    zona->SetAsString("ZZZZ");
    zona->SetTag(1);
    EXPECT_EQ(zona->AsString(), "ZZZZ");
    EXPECT_EQ(seen, QStringList({"validate ZZZZ", "change ZZZZ"}));
    qry->Cancel();
}

TEST_F(ZPFieldValidationTest, ConfigurationErrorsAreShownAndEndTheApplication) {
    struct Case {
        // Spoils one setting of a button that is otherwise valid, so the message can come only
        // from that setting.
        std::function<void(TZPField*)> romper;
        QString message;
    };
    // The two counting cases are separate checks: two variables against one destination differ in
    // number, while two empty lists have equal counts and must be refused for being empty.
    const QList<Case> cases = {
        {[](TZPField* b) { b->SetDataBaseName("  "); },
         " Error pendiente definir nombre de base de datos en [ZPFZona]"},
        {[](TZPField* b) { b->SetDataSet(nullptr); }, " Error pendiente definir query destino en [ZPFZona]"},
        {[](TZPField* b) {
             b->SetVariablesList({"COD_UBIF", "NOM_UBIF"});
         },
         " Error en parametrización de componente [ZPFZona] número de campos en variables y destino deben "
         "ser iguales "},
        {[](TZPField* b) {
             b->SetVariablesList({});
             b->SetDestinoList({});
         },
         " Error en parametrización de componente [ZPFZona] campos en variables y destino no definidos "},
        {[](TZPField* b) { b->SetDestinoList({"COD_NADA"}); },
         " Error en parametrización de componente [ZPFZona] \r el campo [COD_NADA] no fue encontrado en "
         "query [QryPelmar]"},
        {[](TZPField* b) { b->SetAliasField("A.B"); }, " Error en parametrización de componente [ZPFZona] \r "
                                                       "caracter [.] no valido en propiedad [AliasName] "},
    };
    SClientDataSet* qry = Ubicaciones();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message.toStdString());
        TZPField* b = BotonZona(qry);
        k.romper(b);
        driver.AnswerMessage();
        // Remembers where this case's messages begin, since those of earlier cases remain in the
        // list.
        const int before = int(driver.Messages().size());
        EXPECT_FALSE(b->Conectar_Eventos());
        EXPECT_EQ(driver.Messages().value(before), k.message);
        // Only the first case can prove that the error ended the application. Later on, the flag
        // could still be set from before.
        if (&k == &cases.first()) {
            EXPECT_TRUE(Application->Terminated());
        }
        EXPECT_FALSE(qry->FieldByName("COD_ZONA")->OnValidate) << "nothing is wired";
        // The spoilt button would otherwise stay on the form. Wiring covers the buttons of the
        // whole application, so it could disturb the next case.
        delete b;
    }
}

TEST_F(ZPFieldValidationTest, AtMostThirtyButtonsPerApplication) {
    // The second form shows that the limit applies to the application and not to a single form: 20
    // buttons on one and 10 on the other reach 30.
    auto* other = new TForm(Application);
    SClientDataSet* qry = Ubicaciones();
    for (int i = 0; i < 20; ++i)
        BotonZona(qry, FForm, QStringLiteral("ZPF%1").arg(i));
    for (int i = 20; i < 30; ++i)
        BotonZona(qry, other, QStringLiteral("ZPF%1").arg(i));
    // Wiring may be started from a button without an owner. It handles the buttons on the forms
    // and is not itself counted, since 30 still pass.
    EXPECT_TRUE(TZPField(nullptr).Conectar_Eventos()) << "thirty buttons on two forms are wired";
    EXPECT_NE(TZPField::Boton(30), nullptr);

    // The thirty-first button exceeds the limit, so wiring reports it and returns false.
    BotonZona(qry, other, QStringLiteral("ZPF30"));
    driver.AnswerMessage();
    EXPECT_FALSE(TZPField(nullptr).Conectar_Eventos());
    EXPECT_EQ(
        driver.Messages(),
        QStringList{" Error se ha superado el máximo número \r de componentes lupa por aplicación [30]"});
    // TearDown frees only FForm, so this form is released by the test that created it.
    other->Free();
}
