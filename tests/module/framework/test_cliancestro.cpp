// The client ancestor form: server functions through "Generic" on a real in-process server, the
// small helpers, the component and export lists, the option dialog through the test driver, and
// the language start-up against a real translation service.

#include "module/data/USClientDataSet.h"
#include "module/data/PostgresDemo.h"
#include "module/data/USDCOMConnection.h"
#include "module/framework/UCliAncestro.h"
#include "module/framework/Ugnnorma.h"
#include "module/translation/UZLngDefi.h"
#include "platform/connection/ConnectionTestServer.h"
#include "platform/remote/WireFormat.h"
#include "platform/rtl/Variants.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TRadioGroup.h"
#include "platform/ui/TTabSheet.h"
#include "platform/ui/UITestFixture.h"

#ifdef TOLVO_SERVICE_PATH
#include "tolvo/TolvoServiceProcess.h"
#endif

#include <QDir>
#include <QFile>
#include <QTcpServer>

using namespace connection_test;

namespace {

// Checks the ancestor form from several sides. The remote function tests log in to an in-process
// server on a new database and compare result code, reply array and error text. The helper tests
// call static methods on controls built on the spot, with no server. The option dialog tests queue
// an answer with the driver before calling InputOptionSelect, which blocks while the dialog is
// open. The language tests share one service process per suite but set up server, form and dataset
// anew, and they depend on the global component list, which ClearModuleSession empties afterwards.
QString ScreensDir() {
    // The temporary folder is used only when the variable is not set. mkpath also succeeds on a
    // folder that exists, so each caller can ask for the path again.
    const QString dir =
        qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

/// A real server on a copy of the demo database, with two functions of the test's own.
class RemoteFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        FFile = NewDemoDatabase();
        // The returned core is where the test adds its own functions. A handler's return value
        // reaches the client as the result code, and the text it puts in error as the message.
        auto core = InstallInProcessServer(OptionsFor(FFile));
        // How many arguments arrived: shows what the request carried besides the name.
        core->RemoteFunctions().Register(
            QStringLiteral("ContarArgumentos"),
            [](ServerConnection&, const QVariantList& args, QVariantList& results, QString&) {
                // The function name is not among args: a request with three values answers 3, and
                // one with only the name answers 0.
                results = {int(args.size())};
                return 0;
            });
        core->RemoteFunctions().Register(
            QStringLiteral("Rechazar"),
            [](ServerConnection&, const QVariantList&, QVariantList&, QString& error) {
                error = QStringLiteral("Empleado sin contrato");
                return 1;
            });
    }
    // Connections owned by FOwner are destroyed with the fixture, that is, after the server has
    // been removed.
    void TearDown() override { RemoveInProcessServer(); }

    SDCOMConnection* Connect() {
        auto* connection = new SDCOMConnection(&FOwner);
        connection->SetServerGUID(kServerClassId);
        connection->SetServerName(kServerProgId);
        // Login takes two steps: what LogIn returns is turned into the arguments of ProgramLogin,
        // which answers 0 when it accepts them. EXPECT is used because a fatal ASSERT only
        // compiles in a function that returns void.
        QVariantList args = ProgramLoginArgs(connection->LogIn(QStringLiteral("ADMIN"), kPassword));
        EXPECT_EQ(connection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt(), 0);
        return connection;
    }

    QString FFile;
    TComponent FOwner;
};

TEST_F(RemoteFunctionTest, RequestAndReplyArrays) {
    SDCOMConnection* connection = Connect();
    TFrmCliAncestro form;
    struct Case {
        const char* name;
        QString function;
        QVariant in;
        int result;
        QVariantList out;
        QString error;
    };
    // An empty expected list still means an array: a refusal and an unknown function must both
    // hand back an array without elements. The first case has a Null in the middle, to show that
    // values keep their positions around it.
    const Case cases[] = {
        {"values come back in order",
         QStringLiteral("Eco"),
         VarArrayOf({7, QStringLiteral("dos ñ"), Null(), 2.5}),
         0,
         {7, QStringLiteral("dos ñ"), Null(), 2.5},
         {}},
        {"no arguments: only element 0 comes back", QStringLiteral("Eco"), VarArrayOf({}), 0, {}, {}},
        {"a value that is not an array sends nothing",
         QStringLiteral("ContarArgumentos"),
         QStringLiteral("x"),
         0,
         {0},
         {}},
        {"an empty array sends only the name",
         QStringLiteral("ContarArgumentos"),
         VarArrayOf({}),
         0,
         {0},
         {}},
        {"three arguments", QStringLiteral("ContarArgumentos"), VarArrayOf({1, 2, 3}), 0, {3}, {}},
        {"the server refuses",
         QStringLiteral("Rechazar"),
         VarArrayOf({1}),
         1,
         {},
         QStringLiteral("Empleado sin contrato")},
        {"unknown function",
         QStringLiteral("NoExiste"),
         Unassigned(),
         1,
         {},
         QStringLiteral("La función remota 'NoExiste' no existe en el servidor")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both outputs start with old content, so a call that leaves one of them untouched fails
        // the comparison. Success therefore has to clear the error text as well.
        QVariant out = QStringLiteral("anterior");
        QString error = QStringLiteral("anterior");
        EXPECT_EQ(form.ExecRemoteFunction(connection, c.function, c.in, out, error), c.result);
        ASSERT_TRUE(VarIsArray(out));
        EXPECT_EQ(out.toList(), c.out);
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(RemoteFunctionTest, LocalFailuresBecomeResultOneWithTheMessage) {
    // A port nobody listens on.
    QTcpServer probe;
    // Port 0 lets the system pick a free port; closing the probe then leaves a number on which
    // connections are refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    SDCOMConnection unreachable;
    unreachable.SetComputerName(QStringLiteral("127.0.0.1:%1").arg(port));
    QString platformMessage;
    // The failure is provoked once directly to learn the platform's own text, which can differ
    // between systems. The wrapped message is then compared against it.
    try {
        unreachable.GetServer();
    } catch (const Exception& e) {
        platformMessage = e.Message();
    }
    // An empty text here would mean that GetServer did not throw, and the comparison below would
    // prove nothing.
    ASSERT_FALSE(platformMessage.isEmpty());

    QVariant out = QStringLiteral("anterior");
    QString error;
    // The static variant turns the exception into result 1, so the caller sees a local failure in
    // the same way as a refusal by the server.
    EXPECT_EQ(TFrmCliAncestro::ExecRemoteFunctionTS(&unreachable, QStringLiteral("Fecha'Hora"),
                                                    VarArrayOf({1}), out, error),
              1);
    // The function name stands between apostrophes, so the one inside it is doubled: Fecha'Hora
    // becomes 'Fecha''Hora'.
    EXPECT_EQ(error,
              QStringLiteral("Error al llamar la función remota 'Fecha''Hora'\r\nError: ") + platformMessage);
    // A local failure leaves out Empty, whereas a refusal by the server leaves an array without
    // elements. The old content is gone in both cases.
    EXPECT_TRUE(VarIsEmpty(out));
}

TEST(CliAncestro, ValOfVarArray) {
    // The valid indexes are 0 to 3, with Null at 1 and Unassigned at 2, so 4 and -1 are the
    // nearest indexes outside.
    const QVariant array = VarArrayOf({1, Null(), Unassigned(), QStringLiteral("c")});
    struct Case {
        QVariant value;
        int index;
        QVariant def;
        QVariant expected;
    };
    // The default replaces both an unset element and an index out of range. The last row shows
    // that a default which is itself Unassigned comes back as Null.
    const Case cases[] = {
        {array, 0, 9, 1},
        {array, 3, 9, QStringLiteral("c")},
        {array, 1, 9, 9},                 // Null element
        {array, 2, 9, 9},                 // Empty element
        {array, 4, 9, 9},                 // past the high bound
        {array, -1, 9, 9},                // before the low bound
        {QStringLiteral("abc"), 0, 9, 9}, // not an array
        {array, 1, Unassigned(), Null()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const QVariant got = TFrmCliAncestro::ValOfVarArray(c.value, c.index, c.def);
        EXPECT_EQ(got, c.expected);
        // Whether the value is Null is compared separately, so that the test does not depend on
        // how QVariant equality treats null values.
        EXPECT_EQ(VarIsNull(got), VarIsNull(c.expected));
    }
    // Without a third argument the default is Null.
    EXPECT_TRUE(VarIsNull(TFrmCliAncestro::ValOfVarArray(array, 9)));
}

TEST(CliAncestro, CopyFromTo) {
    const QString s = QStringLiteral("antes<b>medio</b>después");
    struct Case {
        QString a, b;
        bool include;
        QString expected;
    };
    // [BOF] and [EOF] stand for the two ends of the text, so asking to include them adds nothing
    // and the whole text comes back unchanged. Real marks are returned only with include set. A
    // second mark that is missing, or found only before the first, gives an empty text.
    const Case cases[] = {
        {QStringLiteral("<b>"), QStringLiteral("</b>"), false, QStringLiteral("medio")},
        {QStringLiteral("<b>"), QStringLiteral("</b>"), true, QStringLiteral("<b>medio</b>")},
        {QStringLiteral("[BOF]"), QStringLiteral("[EOF]"), false, s},
        {QStringLiteral("[BOF]"), QStringLiteral("[EOF]"), true, s},
        {QStringLiteral("[BOF]"), QStringLiteral("<b>"), false, QStringLiteral("antes")},
        {QStringLiteral("</b>"), QStringLiteral("[EOF]"), false, QStringLiteral("después")},
        {QStringLiteral("</b>"), QStringLiteral("<b>"), false, QString()}, // B before A
        {QStringLiteral("<b>"), QStringLiteral("<x>"), false, QString()},  // B missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + c.b).toStdString());
        EXPECT_EQ(TFrmCliAncestro::CopyFromTo(s, c.a, c.b, c.include), c.expected);
    }
}

TEST(CliAncestro, CenterControlAndPropagateEnable) {
    TForm form;
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 301, 201);
    auto* inner = new TPanel(&form);
    inner->SetParent(panel);
    auto* edit = new TEdit(&form);
    edit->SetParent(inner);
    auto* label = new TLabel(&form);
    label->SetParent(inner);
    edit->SetBounds(0, 0, 51, 21);

    // The position is worked out from the panel's size although the edit's parent is the inner
    // panel. With false only the horizontal position changes, so Top stays 0.
    TFrmCliAncestro::CenterControl(edit, panel, false);
    // Odd sizes make the integer halves visible: 301 gives 150 and 51 gives 25, so Left becomes
    // 125.
    EXPECT_EQ(edit->Left(), 150 - 25);
    EXPECT_EQ(edit->Top(), 0);
    TFrmCliAncestro::CenterControl(edit, panel, true);
    // With true the height counts too: 201 gives 100 and 21 gives 10, so Top becomes 90.
    EXPECT_EQ(edit->Top(), 100 - 10);

    edit->SetColor(clWindow);
    // The change goes down through nested containers: from the panel to the inner panel and on to
    // its edit and label. clNone leaves the colours as they are, so the edit keeps clWindow.
    TFrmCliAncestro::PropagateEnable(panel, false, clNone, clNone);
    for (TControl* c : {static_cast<TControl*>(panel), static_cast<TControl*>(inner),
                        static_cast<TControl*>(edit), static_cast<TControl*>(label)})
        EXPECT_FALSE(c->Enabled()) << c->ClassName().toStdString();
    EXPECT_EQ(edit->Color(), clWindow);

    // The first colour is applied when enabling and the second when disabling: the edit turns
    // yellow here and grey in the next call.
    TFrmCliAncestro::PropagateEnable(QList<TWinControl*>{inner, panel}, true, clYellow, clGray);
    EXPECT_TRUE(edit->Enabled());
    EXPECT_TRUE(label->Enabled());
    EXPECT_EQ(edit->Color(), clYellow);
    EXPECT_EQ(panel->Color(), clYellow);
    // Only the control in the list is touched, so the inner panel that holds it stays enabled.
    TFrmCliAncestro::PropagateEnable(QList<TControl*>{edit}, false, clYellow, clGray);
    EXPECT_EQ(edit->Color(), clGray);
    EXPECT_TRUE(inner->Enabled());
}

TEST(CliAncestro, SetPageControlTab) {
    TForm form;
    auto* pages = new TPageControl(&form);
    pages->SetParent(&form);
    QList<TTabSheet*> sheets;
    for (int i = 0; i < 3; ++i) {
        auto* sheet = new TTabSheet(&form);
        sheet->SetPageControl(pages);
        sheets << sheet;
    }
    // With both flags true, page 2 becomes active and keeps its tab, while the tabs of the other
    // pages are hidden.
    TFrmCliAncestro::SetPageControlTab(pages, 2, true, true);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    EXPECT_FALSE(sheets[0]->TabVisible());
    EXPECT_FALSE(sheets[1]->TabVisible());
    EXPECT_TRUE(sheets[2]->TabVisible());
    TFrmCliAncestro::SetPageControlTab(pages, 7, false, false); // no such page: the active one stays
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    // Hiding a tab does not deactivate its page: page 2 is still the active one.
    EXPECT_FALSE(sheets[2]->TabVisible());
}

TEST(CliAncestro, ComponentList) {
    auto* list = new TZListComponents;
    auto* menu = new TComponent;
    menu->SetName(QStringLiteral("MnuParametros"));
    auto* lng = new TZLngDefi;
    lng->SetName(QStringLiteral("ZLngDefiTesmar"));
    // A QPointer turns null when its object is deleted, which shows below who has freed what.
    QPointer<TComponent> watchMenu = menu, watchLng = lng;
    EXPECT_EQ(list->Add(menu), 0);
    EXPECT_EQ(list->Add(lng), 1);
    // The lookup ignores case and surrounding blanks; a name that is not found gives nullptr.
    EXPECT_EQ(list->ItemByName(QStringLiteral("  zlngdefitesmar ")), lng);
    EXPECT_EQ(list->ItemByName(QStringLiteral("Otro")), nullptr);
    EXPECT_TRUE(list->ItemIs(QStringLiteral("ZLNGDEFITESMAR"), "TZLngDefi"));
    EXPECT_FALSE(list->ItemIs(QStringLiteral("MnuParametros"), "TZLngDefi"));
    // Entries can be tested by index as well as by name. An index past the end answers false.
    EXPECT_TRUE(list->ItemIs(0, "TComponent"));
    EXPECT_FALSE(list->ItemIs(5, "TComponent"));
    delete menu; // an entry freed elsewhere is not freed again
    EXPECT_FALSE(list->ItemIs(0, "TComponent"));
    // The list owns its entries, so deleting it must free the translation component, and must do
    // so without touching the menu that is already gone.
    delete list;
    EXPECT_TRUE(watchLng.isNull());
}

TEST(CliAncestro, ExportList) {
    TClientDataSet a, b;
    a.SetCommandText(QStringLiteral("  SELECT * FROM SO_UBIEM  "));
    TFrmCliAncestro form;
    // Starts with an empty module session, so that the list found below is the one created by
    // ExportarConDetalle_Agregar.
    ClearModuleSession();
    TComponent* sender = nullptr;
    form.ExportarConDetalle_Agregar(&a, QStringLiteral(" Empleados "), [&](TComponent* s) { sender = s; });
    ASSERT_NE(gLstExportar, nullptr);
    EXPECT_EQ(gLstExportar->Add(&b, QStringLiteral("Otros"), {}), 1);
    // Adding a dataset that is already listed returns its existing index, 0, and ignores the new
    // title, so the count stays at 2.
    EXPECT_EQ(gLstExportar->Add(&a, QStringLiteral("Repetido"), {}), 0);
    ASSERT_EQ(gLstExportar->Count(), 2);
    EXPECT_EQ(gLstExportar->Items(0)->Titulo(), QStringLiteral("Empleados"));
    // The statement is copied without its outer blanks when the dataset is added. Changing the
    // command text afterwards must not alter what the entry remembers.
    EXPECT_EQ(gLstExportar->Items(0)->SQLInicial(), QStringLiteral("SELECT * FROM SO_UBIEM"));
    a.SetCommandText(QStringLiteral("SELECT 1"));
    EXPECT_EQ(gLstExportar->Items(0)->SQLInicial(), QStringLiteral("SELECT * FROM SO_UBIEM"));
    // The handler receives the list entry as its sender, not the dataset.
    gLstExportar->Items(0)->OnBeforeExport(gLstExportar->Items(0));
    EXPECT_EQ(sender, gLstExportar->Items(0));
    // The titles passed in come before those of the entries, also trimmed; a title made only of
    // blanks is dropped instead of giving an empty option.
    EXPECT_EQ(gLstExportar->Titulos({QStringLiteral(" Exportación estándar ")}),
              (QStringList{"Exportación estándar", "Empleados", "Otros"}));
    EXPECT_EQ(gLstExportar->Titulos({QStringLiteral("  ")}), (QStringList{"Empleados", "Otros"}));
    form.ExportarConDetalle_Eliminar(&a);
    EXPECT_EQ(gLstExportar->IndexOf(&a), -1);
    EXPECT_EQ(gLstExportar->IndexOf(&b), 0);
    // Removing a dataset that is no longer listed changes nothing, so the count stays at 1.
    form.ExportarConDetalle_Eliminar(&a);
    EXPECT_EQ(gLstExportar->Count(), 1);
    // The list is global and still refers to b, a local variable, so it is cleared before b goes
    // out of scope.
    ClearModuleSession();
}

class OptionDialogTest : public UITest {};

TEST_F(OptionDialogTest, ChoosesAnOptionOrCancels) {
    const QStringList options{QStringLiteral(" Exportación estándar "),
                              QStringLiteral("Empleados de la ubicación"), QStringLiteral("Notas")};
    // The dialog is a plain TForm, so the driver can only match that class name; the Name check
    // inside the callback tells which form it really is.
    driver.AnswerModal(
        [](TCustomForm& f) {
            auto* group = qobject_cast<TRadioGroup*>(f.FindComponent(QStringLiteral("rdgTipSele")));
            auto* ok = qobject_cast<TBitBtn*>(f.FindComponent(QStringLiteral("btnOk")));
            auto* cancel = qobject_cast<TBitBtn*>(f.FindComponent(QStringLiteral("btnCancel")));
            EXPECT_EQ(f.Name(), QStringLiteral("dlgInputSelect"));
            EXPECT_EQ(f.Caption(), QStringLiteral("Exportar a Excel"));
            EXPECT_EQ(group->Caption(), QStringLiteral("Seleccione una opción"));
            EXPECT_EQ(group->ItemList(),
                      (QStringList{"Exportación estándar", "Empleados de la ubicación", "Notas"}));
            EXPECT_EQ(group->ItemIndex(), 1);
            // Each option takes 28 pixels, so three give a height of 84.
            EXPECT_EQ(group->Height(), 3 * 28);
            EXPECT_EQ(ok->Left(), group->Left() + group->Width() + 8);
            EXPECT_EQ(cancel->Top(), ok->Top() + ok->Height() + 8);
            EXPECT_EQ(ok->Caption(), QStringLiteral("Aceptar"));
            EXPECT_EQ(cancel->Caption(), QStringLiteral("Cancelar"));
            EXPECT_GE(f.ClientHeight(), group->Top() + group->Height() + 8);
            EXPECT_GE(f.ClientWidth(), group->Width() + ok->Width() + 24);
            const QImage image = f.Widget()->grab().toImage();
            EXPECT_TRUE(image.save(ScreensDir() + QStringLiteral("/input-option-select.png")));
            group->SetItemIndex(2);
            // The click closes the dialog with its own result, so the callback returns mrNone and
            // adds no answer.
            ok->Click();
            return mrNone;
        },
        "TForm");
    // The result is the zero-based index of the option: the third one gives 2, although the dialog
    // opened on 1.
    EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral(" Exportar a Excel "), options, 1), 2);

    driver.AnswerModal(
        [](TCustomForm& f) {
            auto* group = qobject_cast<TRadioGroup*>(f.FindComponent(QStringLiteral("rdgTipSele")));
            EXPECT_EQ(group->Caption(), QStringLiteral("Formato"));
            EXPECT_EQ(group->ItemIndex(), -1); // the initial index is past the options
            group->SetItemIndex(0);
            // Cancelling wins over a choice already made: option 0 is selected, yet the call
            // returns -1.
            return mrCancel;
        },
        "TForm");
    EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral("Exportar"), options, 3,
                                                 QStringLiteral(" Formato ")),
              -1);

    // Confirmed without a choice.
    driver.AnswerModal(mrOk, "TForm");
    // Confirming with nothing selected also returns -1, so a caller cannot tell it from
    // cancelling.
    EXPECT_EQ(TFrmCliAncestro::InputOptionSelect(QStringLiteral("Exportar"), options, -1), -1);
}

TEST_F(OptionDialogTest, WidensForLongTexts) {
    const QString longOption =
        QStringLiteral("Empleados activos de todas las ubicaciones de la empresa seleccionada");
    driver.AnswerModal(
        [&](TCustomForm& f) {
            auto* group = qobject_cast<TRadioGroup*>(f.FindComponent(QStringLiteral("rdgTipSele")));
            // The text is measured with the form's own font, so the limit holds whatever font the
            // machine provides.
            const QFontMetrics metrics(f.Font()->ToQFont());
            EXPECT_GE(group->Width(), metrics.horizontalAdvance(longOption) + 32);
            EXPECT_GE(f.ClientWidth(), group->Width() + 75 + 24);
            return mrCancel;
        },
        "TForm");
    EXPECT_EQ(
        TFrmCliAncestro::InputOptionSelect(QStringLiteral("Exportar"), {QStringLiteral("A"), longOption}, 0),
        -1);
}

#ifdef TOLVO_SERVICE_PATH

void WriteFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves only this function; the caller carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

/// The demo database with the user's language and the service addresses of each case, a real
/// translation service, and the form with the master form's translation component.
class InicLanguageTest : public ::testing::Test {
protected:
    // One folder and one process serve the whole suite, and the definitions are in place before
    // the service starts on that folder.
    static void SetUpTestSuite() {
        gDefs = new QTemporaryDir;
        const QByteArray definition =
            R"({"texto":{"traducciones":[{"original":"Cargar Empleados","traducido":"Load Employees"}]}})";
        // Definitions lie in a folder named after the language number, so 2/ZPelmar.json answers
        // for language 2, and language 3 has none.
        WriteFile(gDefs->filePath(QStringLiteral("2/ZPelmar.json")), definition);
        // Served for language 0 too, so that a call that should not happen would show.
        WriteFile(gDefs->filePath(QStringLiteral("0/ZPelmar.json")), definition);
        gService = new TTolvoServiceProcess(gDefs->path());
    }
    static void TearDownTestSuite() {
        // The service goes first, because it works on the folder that is deleted next.
        delete gService;
        delete gDefs;
    }

    void SetUp() override {
        // Stops here with the service's own message if it did not start, rather than letting the
        // cases fail for another reason.
        ASSERT_FALSE(gService->Url().isEmpty()) << gService->Error().toStdString();
        EnsureGuiApplication();
        FOldUrl = qgetenv("TOLVO_URL");
        // A blank address would reach the service too: a call that should not happen shows.
        qputenv("TOLVO_URL", gService->Url().toUtf8());
        // FMain is reached through the global list, while FOwned belongs to the form. The tests
        // expect both to receive the same definition.
        gLstComponentes = new TZListComponents;
        FMain = new TZLngDefi;
        FMain->SetName(QStringLiteral("ZLngDefiTesmar"));
        gLstComponentes->Add(FMain);
        FForm = new TFrmCliAncestro;
        FOwned = new TZLngDefi(FForm);
        FLabel = new TLabel(FForm);
        FLabel->SetParent(FForm);
        FLabel->SetCaption(QStringLiteral("Cargar Empleados"));
    }
    void TearDown() override {
        // The form owns the connections and datasets made by Prepare, so they are destroyed while
        // the server is still installed. The global list follows, then the server.
        delete FForm;
        ClearModuleSession();
        RemoveInProcessServer();
        qputenv("TOLVO_URL", FOldUrl);
    }

    /// Starts the server on a demo database where ADMIN has `language` and the "EML" rows
    /// have the given addresses; returns the form's auxiliary dataset, connected.
    SClientDataSet* Prepare(const QVariant& language, const QStringList& urls) {
        AppServerOptions options;
        options.DatabaseUrl = DatabaseUrl();
        {
            // The inner block closes this backend before the server is installed on the same
            // database.
            std::unique_ptr<SqlBackend> db = OpenSqlBackend(options.DatabaseUrl);
            db->Execute(QStringLiteral("UPDATE GN_USUAR SET COD_LANG = :P WHERE COD_USUA = 'ADMIN'"),
                        {{QStringLiteral("P"), TFieldType::ftSmallint, language}});
            db->Execute(QStringLiteral("DELETE FROM GN_WEBSE"));
            // Rows are numbered from 1 in the order of the list, so the position of an address
            // decides which row it gets.
            for (int i = 0; i < urls.size(); ++i)
                db->Execute(QStringLiteral(
                                "INSERT INTO GN_WEBSE (TIP_SERV, RMT_WEBS, WES_URLU) VALUES ('EML', :R, :U)"),
                            {{QStringLiteral("R"), TFieldType::ftSmallint, i + 1},
                             {QStringLiteral("U"), TFieldType::ftString, urls.at(i)}});
        }
        InstallInProcessServer(options);
        // Form and connection live until TearDown, so a test that calls Prepare several times
        // collects one connection and one dataset per call.
        auto* connection = new SDCOMConnection(FForm);
        connection->SetServerGUID(kServerClassId);
        connection->SetServerName(kServerProgId);
        QVariantList args = ProgramLoginArgs(connection->LogIn(QStringLiteral("ADMIN"), kPassword));
        EXPECT_EQ(connection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt(), 0);
        auto* cds = new SClientDataSet(FForm);
        cds->SetRemoteServer(connection);
        cds->SetProviderName(QStringLiteral("DtsPTemporal"));
        return cds;
    }

    /// A new copy of the demo database.
    virtual QString DatabaseUrl() { return QStringLiteral("sqlite:") + NewDemoDatabase(); }

    static inline QTemporaryDir* gDefs = nullptr;
    static inline TTolvoServiceProcess* gService = nullptr;
    QByteArray FOldUrl;
    TZLngDefi* FMain = nullptr;
    TFrmCliAncestro* FForm = nullptr;
    TZLngDefi* FOwned = nullptr;
    TLabel* FLabel = nullptr;
};

class IdiomaEnMotores : public data_test::OnBothEngines<InicLanguageTest> {};

// Bool() runs each TEST_P of this suite twice, with false and with true.
INSTANTIATE_TEST_SUITE_P(Motores, IdiomaEnMotores, ::testing::Bool(), data_test::EngineName);

TEST_P(IdiomaEnMotores, LoadsTheUsersLanguageAndTranslates) {
    // The first address is blank and has to be passed over; the second has blanks around it that
    // must be removed before it can be called.
    SClientDataSet* cds =
        Prepare(2, {QStringLiteral("  "), QStringLiteral(" ") + gService->Url() + QStringLiteral(" ")});
    FForm->InicLanguage(cds, QStringLiteral("ADMIN"), QStringLiteral("ZPelmar"));
    EXPECT_TRUE(FMain->JsonText().contains(QStringLiteral("Load Employees")));
    EXPECT_EQ(FOwned->JsonText(), FMain->JsonText());
    // The borrowed dataset is handed back closed and without its command text, ready for another
    // query.
    EXPECT_FALSE(cds->Active());
    EXPECT_TRUE(cds->CommandText().isEmpty());
    // InicLanguage only loads the definition; Traducir is what changes the captions.
    FForm->Traducir(FForm);
    EXPECT_EQ(FLabel->Caption(), QStringLiteral("Load Employees"));
}

TEST_P(IdiomaEnMotores, NoLanguageOrNoAddressMeansNoCall) {
    struct Case {
        const char* name;
        QVariant language;
        QStringList urls;
    };
    const Case cases[] = {
        {"language 0", 0, {gService->Url()}},
        {"language null", Null(), {gService->Url()}},
        {"no address", 2, {}},
        {"blank address", 2, {QStringLiteral("   ")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SClientDataSet* cds = Prepare(c.language, c.urls);
        FForm->InicLanguage(cds, QStringLiteral("ADMIN"), QStringLiteral("ZPelmar"));
        // The service would also answer for language 0 and for an empty address, so an empty text
        // shows that no call was made, not that a call failed.
        EXPECT_TRUE(FMain->JsonText().isEmpty());
        EXPECT_TRUE(FOwned->JsonText().isEmpty());
        // Prepare installs a new server for each case, so the current one is removed first.
        RemoveInProcessServer();
    }
}

TEST_F(InicLanguageTest, AFailingServiceKeepsTheInterface) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString closed = QStringLiteral("http://127.0.0.1:%1/ZWsTolvo.svc").arg(probe.serverPort());
    probe.close();
    // Nobody answering, and a service without a definition for the language.
    for (const auto& [url, language] : {std::pair{closed, 2}, std::pair{gService->Url(), 3}}) {
        SCOPED_TRACE(url.toStdString());
        SClientDataSet* cds = Prepare(language, {url});
        EXPECT_NO_THROW(FForm->InicLanguage(cds, QStringLiteral("ADMIN"), QStringLiteral("ZPelmar")));
        EXPECT_TRUE(FMain->JsonText().isEmpty());
        FForm->Traducir(FForm);
        EXPECT_EQ(FLabel->Caption(), QStringLiteral("Cargar Empleados"));
        RemoveInProcessServer();
    }
    // A lookup that cannot run is the caller's to handle.
    SClientDataSet orphan;
    // This dataset has no remote server, so the lookup of the language itself fails. Unlike a
    // failing service, that error is passed on.
    EXPECT_THROW(FForm->InicLanguage(&orphan, QStringLiteral("ADMIN"), QStringLiteral("ZPelmar")), Exception);
}

#endif

} // namespace
