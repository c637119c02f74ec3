// The exports called in-process, where the session context and the module's objects can be seen.
// The module's start-up reaches a real in-process server on a copy of the demo database, and every
// dialog it shows is answered by the test driver.

#include "module/controls/ZsCmCod.h"
#include "module/data/USClientDataSet.h"
#include "module/data/USDCOMConnection.h"
#include "module/framework/Ugnnorma.h"
#include "module/host/CPelmar.h"
#include "module/host/Gn_globa.h"
#include "module/location/DLLUFORM.h"
#include "module/location/DPelmar.h"
#include "module/location/UNmRMenu.h"
#include "module/location/UPelmar.h"
#include "platform/connection/ConnectionTestServer.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/remote/WireFormat.h"
#include "platform/rtl/DynLibs.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TTestUIDriver.h"
#include "suite/ZelError/ZelEntryPoints.h"

#include "appserver/SqlBackend.h"
#include "platform/report/TfrxMemoView.h"
#include "platform/report/TfrxReport.h"
#include "platform/ui/TButton.h"

#ifdef TOLVO_SERVICE_PATH
#include "tolvo/TolvoServiceProcess.h"
#endif

#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace connection_test;

// Gives each test its own root directory, database copy and server. The module's globals and forms
// are process-wide, though, so isolation between tests rests on TearDown unloading whatever a test
// loaded.
class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(root.isValid());
        qputenv("TESMAR_ROOT", root.path().toLocal8Bit());
        // The path is kept because a test may need to change the database behind the server's back
        // before it loads the module.
        FFile = NewDemoDatabase();
        InstallInProcessServer(OptionsFor(FFile));
        // Driver failures become non-fatal test failures: the test runs on, and its later checks
        // still report.
        driver.OnFailure = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        // The driver is a member of the fixture and dies with it, so the one installed before is
        // remembered and put back in TearDown.
        previous = SetUIDriver(&driver);
        // Loaded before any test body, since refused start-ups are told through this library's
        // dialog. The fatal assertion keeps the test body from running without it.
        errorLib = LoadLibrary(QStringLiteral("ZelError.dll"));
        ASSERT_NE(errorLib, nullptr) << GetLoadLibraryError().toStdString();
    }
    void TearDown() override {
        // Goes first, while the scripted driver and the server are still in place, so that closing
        // the forms can still use both. For tests that unloaded by themselves this is a harmless
        // second call.
        ZelUnLoadDll();
        SetUIDriver(previous);
        // A queued answer nobody used means that an expected dialog never appeared. Without this
        // check such a test would pass.
        if (driver.Pending() > 0)
            ADD_FAILURE() << driver.Pending() << " scripted answer(s) were never asked for";
        RemoveInProcessServer();
        qunsetenv("TESMAR_ROOT");
    }

    /// A session the demo server opened for `user`, as the menu hands it over.
    static QString OpenSession(const QString& user = QStringLiteral("ADMIN")) {
        // The connection is local to this function and gone when it returns; callers rely on the
        // session text alone to log in afterwards.
        SDCOMConnection host;
        host.SetServerGUID(kServerClassId);
        host.SetServerName(kServerProgId);
        return host.LogIn(user, kPassword);
    }
    QString FFile;

    /// The start-up of a load is refused: the error library's dialog tells it; its message is
    /// added to `shown`.
    void ExpectErrorDialog() {
        // Must be queued before the load: the dialog is modal and runs inside the export, so the
        // test gets no chance to answer once the call has begun. The class name given last ties
        // the answer to that one dialog.
        driver.AnswerModal(
            [this](TCustomForm& form) {
                // The label is found by name and read through its property, so the test needs no
                // knowledge of the dialog's class. A dialog lacking the label still adds one
                // entry, which keeps the count in `shown` right.
                TComponent* lbl = form.FindComponent(QStringLiteral("LblMensaje"));
                shown << (lbl ? lbl->property("Caption").toString() : QStringLiteral("<no message>"));
                return mrOk;
            },
            QStringLiteral("TFrmMostrarError"));
    }

    /// A load without a user: the form tells so before any log-in.
    void ExpectNoUser() {
        // Like the error dialog, this has to be queued before the load. The text is compared
        // inside the handler, so tests using it need no check of their own.
        driver.AnswerMessage([](const TUIInteraction& m) {
            EXPECT_EQ(m.Text, QStringLiteral("Tesmar\rNo Existe Usuario de Conexión a Tesmar!!"));
            return IDOK;
        });
    }

    // Fixes the first argument at 0 and passes the other eight on in the export's own order.
    static std::uintptr_t LoadW(const char16_t* protocolo, const char16_t* sesion, const char16_t* servidor,
                                const char16_t* usuario, const char16_t* clave, const char16_t* empresa,
                                const char16_t* criterio, const char16_t* version) {
        return ZelLoadDllW(0, protocolo, sesion, servidor, usuario, clave, empresa, criterio, version);
    }

    QTemporaryDir root;
    TTestUIDriver driver;
    TUIDriver* previous = nullptr;
    HMODULE errorLib = nullptr;
    QStringList shown;
};

QString Str(const char16_t* text) {
    return WidePtrToQString(text);
}

// Borrows the string's buffer, so the QString must outlive the use of the pointer. A temporary
// passed inside a call, as in LoadW(..., Utf(OpenSession()), ...), lives until that call has
// returned.
const char16_t* Utf(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

TEST_F(ExportsTest, NullPointersArriveAsEmptyTextsAndTheFormStillComes) {
    // A leftover value shows whether the load really overwrites the global; had it been empty
    // already, a skipped argument would go unnoticed.
    gStServidor = QStringLiteral("stale");
    ExpectNoUser();
    const std::uintptr_t handle =
        LoadW(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(handle, 0u);
    // Eight arguments fill nine globals: the last one is split into client version and date, and
    // both parts must come out empty.
    for (const QString* value : {&gStProtocolo, &gStSesion, &gStServidor, &gStUsuarioHost, &gStClaveHost,
                                 &gStEmpresaHost, &gStCriterio, &gStVersionCliente, &gStFechaCliente})
        EXPECT_TRUE(value->isEmpty()) << value->toStdString();
}

TEST_F(ExportsTest, BothFlavoursStoreEveryArgumentAsHandedOver) {
    struct Case {
        const char* Name;
        bool Wide;
    };
    for (const Case c : {Case{"wide pointers", true}, Case{"COM wide strings", false}}) {
        SCOPED_TRACE(c.Name);
        // The values differ from one another except for their type, so two swapped arguments would
        // show up in the checks below.
        const char16_t* args[] = {u"dcom",          u"S-41",      u"srv01:7210", u"ADMIN",
                                  u"clave secreta", u"12C SNSNS", u"",           u"14.2;2026-12-01"};
        if (c.Wide) {
            // These arguments cannot open a session, so each pass expects one error dialog. The
            // globals are stored all the same, which is what the test looks at.
            ExpectErrorDialog();
            LoadW(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
        } else {
            // The holders leave scope before the checks below, so the globals must have copied the
            // texts instead of pointing into the caller's strings.
            TBSTRHolder b[8];
            for (int i = 0; i < 8; ++i)
                b[i].reset(QStringToBSTR(Str(args[i])));
            ExpectErrorDialog();
            ZelLoadDll(0, b[0].get(), b[1].get(), b[2].get(), b[3].get(), b[4].get(), b[5].get(), b[6].get(),
                       b[7].get());
        }
        // The protocol is kept as written: only an exact "DCOM" connects directly later on.
        EXPECT_EQ(gStProtocolo, QStringLiteral("dcom"));
        EXPECT_EQ(gStSesion, QStringLiteral("S-41"));
        EXPECT_EQ(gStServidor, QStringLiteral("srv01:7210"));
        EXPECT_EQ(gStUsuarioHost, QStringLiteral("ADMIN"));
        EXPECT_EQ(gStClaveHost, QStringLiteral("clave secreta"));
        EXPECT_EQ(gStEmpresaHost, QStringLiteral("12C SNSNS"));
        // The last argument is cut at the semicolon: "14.2;2026-12-01" gives version "14.2" and
        // date "2026-12-01".
        EXPECT_EQ(gStVersionCliente, QStringLiteral("14.2"));
        EXPECT_EQ(gStFechaCliente, QStringLiteral("2026-12-01"));
        // Clears the globals between the flavours. Otherwise the values of the first pass would
        // satisfy the second even if it stored nothing.
        ZelUnLoadDll();
    }
}

TEST_F(ExportsTest, CriteriaAndVersionArgumentsAreParsed) {
    struct Case {
        const char16_t* Criterio;
        const char16_t* VersionFecha;
        const char* Criteria;
        const char* Version;
        const char* Fecha;
    };
    // Only a quoted first part counts as criteria: "AND COD_EMPR = 1" loses its quotes and the
    // words after it are dropped, while the unquoted uno dos gives an empty text. Of the version
    // argument only the first two fields are used; ";2026-12-01" leaves the version empty and
    // "14.2" leaves the date empty.
    const Case cases[] = {
        {u"", u"14.2;2026-12-01", "", "14.2", "2026-12-01"},
        // Blank criteria are not parsed: they stay as they came.
        {u"   ", u"14.2;01/12/2026;resto;mas", "   ", "14.2", "01/12/2026"},
        {u"\"AND COD_EMPR = 1\" uno dos", u";2026-12-01", "AND COD_EMPR = 1", "", "2026-12-01"},
        {u"uno dos", u"14.2", "", "14.2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.Criterio).toStdString() + " | " + Str(c.VersionFecha).toStdString());
        // The user is empty in each case, so the load stops at this message. The parsed globals
        // must be set regardless.
        ExpectNoUser();
        LoadW(u"DCOM", u"", u"", u"", u"", u"", c.Criterio, c.VersionFecha);
        EXPECT_EQ(gStCriterio, QString::fromUtf8(c.Criteria));
        EXPECT_EQ(gStVersionCliente, QString::fromUtf8(c.Version));
        EXPECT_EQ(gStFechaCliente, QString::fromUtf8(c.Fecha));
        ZelUnLoadDll();
    }
}

TEST_F(ExportsTest, LoadCreatesTheFourObjectsInOrderAndReturnsTheMainWindow) {
    ExpectErrorDialog();
    // A user without a session or password is refused, but the objects are created and the handle
    // returned anyway.
    const std::uintptr_t handle = LoadW(u"DCOM", u"", u"", u"ADMIN", u"", u"1C", u"", u"1.0;2026-12-01");
    ASSERT_TRUE(DtmPelmar && FrmPelmar && FrmMenu && Captura);
    // The application lists its components in the order they were added, so comparing positions
    // compares the order of creation.
    const QList<TComponent*>& owned = Application->Components();
    const qsizetype dtm = owned.indexOf(DtmPelmar), frm = owned.indexOf(FrmPelmar),
                    menu = owned.indexOf(FrmMenu), captura = owned.indexOf(Captura);
    // Needed for the chain below: indexOf gives -1 for an absent component, which would pass as
    // "less than". With the first at 0 or above, the three comparisons also prove that the others
    // are present.
    EXPECT_GE(dtm, 0);
    EXPECT_LT(dtm, frm);
    EXPECT_LT(frm, menu);
    EXPECT_LT(menu, captura);

    EXPECT_EQ(Application->MainForm(), FrmPelmar);
    EXPECT_EQ(FormaPrincipal(), FrmPelmar);
    EXPECT_EQ(handle, FrmPelmar->Handle());
    // The handle is a window id, and QWidget::find resolves it only for widgets of this same
    // process.
    QWidget* window = QWidget::find(WId(handle));
    ASSERT_EQ(window, FrmPelmar->Widget());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(FrmMenu->Caption(), QStringLiteral("Reportes Ubicación Física"));
    // The menu and capture forms are created along with the main one but stay hidden until
    // something asks for them.
    EXPECT_FALSE(FrmMenu->Visible());
    EXPECT_FALSE(Captura->Visible());
}

TEST_F(ExportsTest, TheStartUpReportsARefusedSessionAndTheLoadStillReturnsTheForm) {
    quint16 cerrado = 0;
    {
        QTcpServer probe; // a port that was free a moment ago: nothing listens there
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        cerrado = probe.serverPort();
    }
    // One session serves several refused loads and the successful one at the end, so a refusal
    // must not use it up.
    const QString valida = OpenSession();
    const QString sinServidor = QStringLiteral("127.0.0.1:%1").arg(cerrado);
    const QString noLanzado = QStringLiteral(
        "No ha ejecutado el programa a través del Menú TESMAR HCM o el tiempo de sesión ha sido superado.");
    struct Case {
        const char* Name;
        QString Sesion, Servidor, Clave, Empresa;
        bool ErrorLibrary; // else a plain message box
        QString Mensaje;   // how the text begins; empty: the connection's own words
    };
    // Each row spoils one argument: the session twice, then the password, the type letter after
    // the company number ("1X" against "1C") and the server address.
    const Case cases[] = {
        // A session the server does not know counts as a start outside the menu.
        {"no session", QString(), QString(), kPassword, "1C", true, noLanzado},
        {"stale session", "sesion-vencida", QString(), kPassword, "1C", true, noLanzado},
        {"wrong password", valida, QString(), "clave errada", "1C", true, "Error al iniciar sesión: "},
        {"bad user type", valida, QString(), kPassword, "1X", false, "Tipo de Usuario Invalido"},
        {"no server", valida, sinServidor, kPassword, "1C", true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        shown.clear();
        if (c.ErrorLibrary)
            ExpectErrorDialog();
        else
            driver.AnswerMessage(mrOk);
        const std::uintptr_t handle = LoadW(u"DCOM", Utf(c.Sesion), Utf(c.Servidor), u"ADMIN", Utf(c.Clave),
                                            Utf(c.Empresa), u"", u"1.0;2026-12-01");
        // The plain message box does not pass through ExpectErrorDialog, so its text is taken from
        // the driver's record. From here on both kinds are checked alike through `shown`.
        if (!c.ErrorLibrary) shown = driver.Messages();
        ASSERT_EQ(shown.size(), 1) << driver.Messages().join(u'|').toStdString();
        EXPECT_FALSE(shown[0].isEmpty());
        // An empty expected text matches any beginning, so for the "no server" row only the check
        // for a non-empty message counts.
        EXPECT_TRUE(shown[0].startsWith(c.Mensaje)) << shown[0].toStdString();
        // The form stays open, without data, and the host still receives it.
        ASSERT_TRUE(FrmPelmar && DtmPelmar);
        EXPECT_EQ(handle, FrmPelmar->Handle());
        EXPECT_TRUE(FrmPelmar->Widget()->isVisible());
        // The form is wired to its query although the start-up failed; the query is merely left
        // closed.
        EXPECT_EQ(FrmPelmar->dtsFrm->DataSet(), static_cast<TDataSet*>(DtmPelmar->QryPelmar));
        EXPECT_FALSE(DtmPelmar->QryPelmar->Active());
        EXPECT_EQ(FrmPelmar->cmbEmpresa->Items()->Count(), 0);
        EXPECT_EQ(driver.Pending(), 0);
        ZelUnLoadDll();
        // Drops the recorded dialogs. The next pass expects exactly one, and the load after the
        // loop expects none at all.
        driver.Reset();
    }

    // The session the server opened starts the form at once, with nothing to tell.
    const std::uintptr_t handle =
        LoadW(u"DCOM", Utf(valida), u"", u"ADMIN", Utf(kPassword), u"1CSSSSSSSSS", u"", u"1.0;2026-12-01");
    EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
    ASSERT_TRUE(FrmPelmar);
    EXPECT_EQ(handle, FrmPelmar->Handle());
    EXPECT_GT(FrmPelmar->cmbEmpresa->Items()->Count(), 0);
    EXPECT_TRUE(DtmPelmar->QryPelmar->Active());
    EXPECT_EQ(Application->Tag(), 1);
}

TEST_F(ExportsTest, UnloadClosesAndFreesInOrderAndClearsTheSession) {
    QStringList events;
    // The name is copied up front because `destroyed` is emitted from the QObject destructor, when
    // the component's own part is already gone and can no longer be asked.
    auto watch = [&events](TComponent* component) {
        const QString name = component->Name();
        QObject::connect(component, &QObject::destroyed, [&events, name] { events << "free " + name; });
    };
    ExpectErrorDialog();
    LoadW(u"DCOM", u"S-1", u"", u"ADMIN", u"x", u"1C", u"", u"1.0;2026-12-01");
    for (TComponent* c : std::initializer_list<TComponent*>{DtmPelmar, FrmPelmar, FrmMenu, Captura})
        watch(c);
    // Assigned after the load, so the recorder takes the place of any close handler the form had
    // by then.
    FrmPelmar->OnClose = [&events](TComponent*, TCloseAction&) {
        events << QStringLiteral("close FrmPelmar");
    };
    FrmMenu->OnClose = [&events](TComponent*, TCloseAction&) { events << QStringLiteral("close FrmMenu"); };
    // What the start-up and the commands left behind goes with the session as well.
    gStPermModificar = QStringLiteral("S");
    // These globals are set by hand to values other than their defaults; otherwise the checks
    // after the unload would prove nothing about clearing them.
    gBoAuditor = true;
    gStMotor = QStringLiteral("PG");
    gStCarpetaConsultas = QStringLiteral("c:\\Tesmar\\Consultas\\TFrmPelmar");

    ZelUnLoadDll();
    // The data module goes last, after the form whose data source points at its query. Captura
    // shows only a "free" entry because no close recorder was put on it.
    EXPECT_EQ(events, QStringList({"close FrmPelmar", "free FrmPelmar", "free Captura", "close FrmMenu",
                                   "free FrmMenu", "free DtmPelmar"}));
    EXPECT_FALSE(DtmPelmar || FrmPelmar || FrmMenu || Captura);
    EXPECT_EQ(FormaPrincipal(), nullptr);
    EXPECT_TRUE(gStUsuarioHost.isEmpty() && gStSesion.isEmpty() && gStVersionCliente.isEmpty());
    EXPECT_TRUE(gStPermModificar.isEmpty() && !gBoAuditor && gStMotor.isEmpty() && gStCarpetaConsultas.isEmpty());

    // Nothing is left to free: a second unload leaves what the application still owns alone.
    TfrmFormaMaestro* bare = PFormCreate(0);
    // The bare form belongs to the application but not to a load, so the unload must leave the
    // component count as it is.
    const int owned = Application->ComponentCount();
    ZelUnLoadDll();
    EXPECT_EQ(Application->ComponentCount(), owned);
    // The unload does not free this form, so the test does; otherwise it would stay with the
    // application for the tests that follow.
    delete bare;
}

TEST_F(ExportsTest, UnloadSkipsAnObjectThatWasFreedAlready) {
    ExpectNoUser();
    LoadW(u"DCOM", u"", u"", u"", u"", u"", u"", u"1.0;2026-12-01");
    // The global is cleared on unload in any case; the QPointer tells whether the object itself
    // was destroyed.
    QPointer<TFrmPelmar> form = FrmPelmar;
    // Freeing the form also clears its global, which is how the unload can tell that there is
    // nothing to close. The remaining objects must still be freed.
    FrmMenu->Free();
    EXPECT_EQ(FrmMenu, nullptr);
    ZelUnLoadDll();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(DtmPelmar, nullptr);
}

TEST_F(ExportsTest, SizeExportsSetTheMainFormLimits) {
    // Before any load there is no form to limit.
    CambiarTamano(800, 600);
    ExpectNoUser();
    LoadW(u"DCOM", u"", u"", u"", u"", u"", u"", u"1.0;2026-12-01");
    FrmPelmar->SetBounds(0, 0, 1000, 900);

    struct Case {
        int Alto, Ancho, MaxHeight, MaxWidth;
    };
    // A host smaller than its frame gives no limit (0), never a negative one.
    for (const Case c :
         {Case{800, 600, 782, 598}, Case{18, 2, 0, 0}, Case{10, 1, 0, 0}, Case{700, 1000, 682, 998}}) {
        // The limits are the host's size less 18 in height and 2 in width: 800x600 gives 782 and
        // 598. For 10x1 the subtraction would give -8 and -1, and both are raised to 0.
        SCOPED_TRACE(std::to_string(c.Alto) + "x" + std::to_string(c.Ancho));
        CambiarTamano(c.Alto, c.Ancho);
        EXPECT_EQ(FrmPelmar->MaxHeight(), c.MaxHeight);
        EXPECT_EQ(FrmPelmar->MaxWidth(), c.MaxWidth);
        // A limit of 0 means "none" on the form, which Qt expresses as QWIDGETSIZE_MAX; a literal
        // maximum of 0 would collapse the widget.
        EXPECT_EQ(FrmPelmar->Widget()->maximumHeight(), c.MaxHeight ? c.MaxHeight : QWIDGETSIZE_MAX);
        EXPECT_EQ(FrmPelmar->Widget()->maximumWidth(), c.MaxWidth ? c.MaxWidth : QWIDGETSIZE_MAX);
    }
    // The form shrinks into a new limit.
    FrmPelmar->SetBounds(0, 0, 1000, 900);
    CambiarTamano(800, 600);
    EXPECT_EQ(FrmPelmar->Height(), 782);
    EXPECT_EQ(FrmPelmar->Width(), 598);

    CambiarAltura(500);
    // Only the height follows the call, 500 - 18 = 482; the width keeps the limit set before.
    EXPECT_EQ(FrmPelmar->MaxHeight(), 482);
    EXPECT_EQ(FrmPelmar->MaxWidth(), 598);
}

TEST_F(ExportsTest, CountedStringSizesKeepTheCallersReferences) {
    ExpectNoUser();
    LoadW(u"DCOM", u"", u"", u"", u"", u"", u"", u"1.0;2026-12-01");
    // The caller holds the height twice; a module that released without taking a reference would
    // leave it at one.
    char16_t* alto = NewCountedString(QStringLiteral("800"));
    CountedStringAddRef(alto);
    static constexpr TCountedStringConstant ancho(u"600");

    CambiarTamanoW(alto, ancho.Ptr());
    EXPECT_EQ(FrmPelmar->MaxHeight(), 782);
    EXPECT_EQ(FrmPelmar->MaxWidth(), 598);
    EXPECT_EQ(CountedStringRefCount(alto), 2);
    // A constant reports -1 in place of a count, before and after the call, and is not released by
    // the caller.
    EXPECT_EQ(CountedStringRefCount(ancho.Ptr()), -1);

    // Not a decimal integer: the module shows the conversion error, nothing reaches the caller
    // and no limit changes.
    for (const QString& bad : {QStringLiteral("8OO"), QString(), QStringLiteral("12.5")}) {
        SCOPED_TRACE(bad.toStdString());
        char16_t* malo = NewCountedString(bad);
        shown.clear();
        ExpectErrorDialog();
        // The good text is the height here and the bad one the width. A height of 600 would give a
        // limit of 582, so the 782 checked below shows that both texts are converted before either
        // limit is set.
        EXPECT_NO_THROW(CambiarTamanoW(ancho.Ptr(), malo));
        EXPECT_EQ(shown, QStringList{QStringLiteral("'%1' no es un valor entero válido").arg(bad)});
        // The reference must be balanced on the error path too, where the conversion fails halfway
        // through the export.
        EXPECT_EQ(CountedStringRefCount(malo), 1);
        CountedStringRelease(malo);
        EXPECT_EQ(FrmPelmar->MaxHeight(), 782);
        EXPECT_EQ(FrmPelmar->MaxWidth(), 598);
    }
    // Two releases for the two references held: the one from creation and the one added.
    CountedStringRelease(alto);
    CountedStringRelease(alto);
}

TEST_F(ExportsTest, IdentityGettersCopyOrHandOutTheConstants) {
    struct Case {
        void (*Getter)(BSTR*);
        const char16_t* (*GetterW)(const char16_t**);
        // Refers to the module's own text, so the test follows a change of the constants without
        // being edited.
        const QString& Expected;
    };
    const Case cases[] = {{getServerGuidNet, getServerGuidNetW, gStServerGUIDNet},
                          {getServerNameNet, getServerNameNetW, gStServerNameNet},
                          {getServerPublicT, getServerPublicTW, gStPublicKeyToken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        // The variable starts out filled because the getter has to replace an existing text, not
        // just fill an empty variable.
        BSTR value = QStringToBSTR(QStringLiteral("a previous text that must go"));
        c.Getter(&value);
        EXPECT_EQ(BSTRToQString(value), c.Expected);
        EXPECT_EQ(SysStringLen(value), std::uint32_t(c.Expected.size()));
        // The copy belongs to the caller and is freed here. The pointer from the W getter below is
        // the module's constant and must not be freed.
        SysFreeString(value);

        const char16_t* variable = nullptr;
        const char16_t* first = c.GetterW(&variable);
        EXPECT_EQ(variable, first);
        // The variable is optional for the W getters: with a null address the result still comes
        // back as the return value, at the same address.
        EXPECT_EQ(c.GetterW(nullptr), first);
        EXPECT_EQ(WidePtrToQString(first), c.Expected);
    }
    // A null variable address is ignored by the copying getters.
    getServerGuidNet(nullptr);
}

TEST_F(ExportsTest, FormCreateMakesABareMasterFormOfTheApplication) {
    TfrmFormaMaestro* form = PFormCreate(0);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(frmFormaMaestro, form);
    EXPECT_EQ(form->Owner(), static_cast<TComponent*>(Application));
    // Compares the exact class name, since a derived form such as the main one would also fit the
    // pointer type.
    EXPECT_STREQ(form->metaObject()->className(), "TfrmFormaMaestro");
    delete form;
    // Deleting the form clears the global that pointed to it, so no dangling pointer is left for
    // later code.
    EXPECT_EQ(frmFormaMaestro, nullptr);
}

#ifdef TOLVO_SERVICE_PATH
TEST_F(ExportsTest, ATranslatedUserGetsTheDataModulesLabelsAndReportTextsInTheirLanguage) {
    TTolvoServiceProcess service(QStringLiteral(TOLVO_SAMPLE_DEFINITIONS));
    ASSERT_FALSE(service.Url().isEmpty()) << service.Error().toStdString();
    {
        // Has to happen before the load, which looks the service's address up in this table. The
        // inner block closes this second connection to the database file before the module starts.
        std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + FFile);
        db->Execute(QStringLiteral("UPDATE GN_WEBSE SET WES_URLU = :PST_URL WHERE TIP_SERV = 'EML'"),
                    {{QStringLiteral("PST_URL"), TFieldType::ftString, service.Url()}});
    }
    // TRADUC works in language 2.
    LoadW(u"DCOM", Utf(OpenSession(QStringLiteral("TRADUC"))), u"", u"TRADUC", Utf(kPassword), u"1CSSSSSNNNN",
          u"", u"1.0;2026-12-01");
    EXPECT_TRUE(driver.Met().isEmpty()) << driver.Messages().join(u'|').toStdString();
    ASSERT_TRUE(DtmPelmar && FrmPelmar);
    EXPECT_EQ(FrmPelmar->Button1->Caption(), QStringLiteral("Load Employees"));
    // The data module's fields, by name...
    EXPECT_EQ(DtmPelmar->QrySoUbiem->FieldByName(QStringLiteral("COD_EMPL"))->DisplayLabel(),
              QStringLiteral("Employee"));
    // ...and its reports' texts.
    QStringList textos;
    // A std::function rather than a plain lambda variable, because the body calls itself by name
    // to go down through the nested components.
    std::function<void(TComponent*)> recoger = [&](TComponent* c) {
        for (TComponent* o : c->Components()) {
            if (auto* memo = qobject_cast<TfrxMemoView*>(o)) textos << memo->Text();
            recoger(o);
        }
    };
    // Memos sit at varying depths below the report, so the whole tree is walked and not just its
    // direct children.
    recoger(DtmPelmar->frxRepNormal);
    for (const char* t : {"OCCUPATIONAL HEALTH - REPORTS", "Physical Location Report", "Identification",
                          "First Names", "Surnames", "Contract"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
    // The match is on the whole memo text, including the two spaces before the last word. With a
    // single space this check would pass even if the Spanish title were still there.
    EXPECT_FALSE(textos.contains(QStringLiteral("Reporte de Ubicación  Física")));
}
#endif

} // namespace
