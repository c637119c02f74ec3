// The exports called in-process, where the session context and the module's objects can be seen.

#include "module/framework/Ugnnorma.h"
#include "module/host/CPelmar.h"
#include "module/host/Gn_globa.h"
#include "module/location/DLLUFORM.h"
#include "module/location/DPelmar.h"
#include "module/location/UNmRMenu.h"
#include "module/location/UPelmar.h"
#include "platform/ui/TApplication.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        ASSERT_TRUE(root.isValid());
        qputenv("TESMAR_ROOT", root.path().toLocal8Bit());
    }
    void TearDown() override {
        ZelUnLoadDll();
        qunsetenv("TESMAR_ROOT");
    }

    static std::uintptr_t LoadW(const char16_t* protocolo, const char16_t* sesion, const char16_t* servidor,
                                const char16_t* usuario, const char16_t* clave, const char16_t* empresa,
                                const char16_t* criterio, const char16_t* version) {
        return ZelLoadDllW(0, protocolo, sesion, servidor, usuario, clave, empresa, criterio, version);
    }

    QTemporaryDir root;
};

QString Str(const char16_t* text) {
    return WidePtrToQString(text);
}

TEST_F(ExportsTest, NullPointersArriveAsEmptyTextsAndTheFormStillComes) {
    gStServidor = QStringLiteral("stale");
    const std::uintptr_t handle =
        LoadW(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(handle, 0u);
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
        const char16_t* args[] = {u"dcom",          u"S-41",      u"srv01:7210", u"ADMIN",
                                  u"clave secreta", u"12C SNSNS", u"",           u"14.2;2026-12-01"};
        if (c.Wide) {
            LoadW(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]);
        } else {
            TBSTRHolder b[8];
            for (int i = 0; i < 8; ++i)
                b[i].reset(QStringToBSTR(Str(args[i])));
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
        EXPECT_EQ(gStVersionCliente, QStringLiteral("14.2"));
        EXPECT_EQ(gStFechaCliente, QStringLiteral("2026-12-01"));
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
    const Case cases[] = {
        {u"", u"14.2;2026-12-01", "", "14.2", "2026-12-01"},
        // Blank criteria are not parsed: they stay as they came.
        {u"   ", u"14.2;01/12/2026;resto;mas", "   ", "14.2", "01/12/2026"},
        {u"\"AND COD_EMPR = 1\" uno dos", u";2026-12-01", "AND COD_EMPR = 1", "", "2026-12-01"},
        {u"uno dos", u"14.2", "", "14.2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.Criterio).toStdString() + " | " + Str(c.VersionFecha).toStdString());
        LoadW(u"DCOM", u"", u"", u"", u"", u"", c.Criterio, c.VersionFecha);
        EXPECT_EQ(gStCriterio, QString::fromUtf8(c.Criteria));
        EXPECT_EQ(gStVersionCliente, QString::fromUtf8(c.Version));
        EXPECT_EQ(gStFechaCliente, QString::fromUtf8(c.Fecha));
        ZelUnLoadDll();
    }
}

TEST_F(ExportsTest, LoadCreatesTheFourObjectsInOrderAndReturnsTheMainWindow) {
    const std::uintptr_t handle = LoadW(u"DCOM", u"", u"", u"ADMIN", u"", u"1C", u"", u"1.0;2026-12-01");
    ASSERT_TRUE(DtmPelmar && FrmPelmar && FrmMenu && Captura);
    const QList<TComponent*>& owned = Application->Components();
    const qsizetype dtm = owned.indexOf(DtmPelmar), frm = owned.indexOf(FrmPelmar),
                    menu = owned.indexOf(FrmMenu), captura = owned.indexOf(Captura);
    EXPECT_GE(dtm, 0);
    EXPECT_LT(dtm, frm);
    EXPECT_LT(frm, menu);
    EXPECT_LT(menu, captura);

    EXPECT_EQ(Application->MainForm(), FrmPelmar);
    EXPECT_EQ(FormaPrincipal(), FrmPelmar);
    EXPECT_EQ(handle, FrmPelmar->Handle());
    QWidget* window = QWidget::find(WId(handle));
    ASSERT_EQ(window, FrmPelmar->Widget());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(FrmMenu->Caption(), QStringLiteral("Reportes Ubicación Física"));
    EXPECT_FALSE(FrmMenu->Visible());
    EXPECT_FALSE(Captura->Visible());
}

TEST_F(ExportsTest, UnloadClosesAndFreesInOrderAndClearsTheSession) {
    QStringList events;
    auto watch = [&events](TComponent* component) {
        const QString name = component->Name();
        QObject::connect(component, &QObject::destroyed, [&events, name] { events << "free " + name; });
    };
    LoadW(u"DCOM", u"S-1", u"", u"ADMIN", u"x", u"1C", u"", u"1.0;2026-12-01");
    for (TComponent* c : std::initializer_list<TComponent*>{DtmPelmar, FrmPelmar, FrmMenu, Captura})
        watch(c);
    FrmPelmar->OnClose = [&events](TComponent*, TCloseAction&) {
        events << QStringLiteral("close FrmPelmar");
    };
    FrmMenu->OnClose = [&events](TComponent*, TCloseAction&) { events << QStringLiteral("close FrmMenu"); };

    ZelUnLoadDll();
    EXPECT_EQ(events, QStringList({"close FrmPelmar", "free FrmPelmar", "free Captura", "close FrmMenu",
                                   "free FrmMenu", "free DtmPelmar"}));
    EXPECT_FALSE(DtmPelmar || FrmPelmar || FrmMenu || Captura);
    EXPECT_EQ(FormaPrincipal(), nullptr);
    EXPECT_TRUE(gStUsuarioHost.isEmpty() && gStSesion.isEmpty() && gStVersionCliente.isEmpty());

    // Nothing is left to free: a second unload leaves what the application still owns alone.
    TfrmFormaMaestro* bare = PFormCreate(0);
    const int owned = Application->ComponentCount();
    ZelUnLoadDll();
    EXPECT_EQ(Application->ComponentCount(), owned);
    delete bare;
}

TEST_F(ExportsTest, UnloadSkipsAnObjectThatWasFreedAlready) {
    LoadW(u"DCOM", u"", u"", u"", u"", u"", u"", u"1.0;2026-12-01");
    QPointer<TFrmPelmar> form = FrmPelmar;
    FrmMenu->Free();
    EXPECT_EQ(FrmMenu, nullptr);
    ZelUnLoadDll();
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(DtmPelmar, nullptr);
}

TEST_F(ExportsTest, SizeExportsSetTheMainFormLimits) {
    // Before any load there is no form to limit.
    CambiarTamano(800, 600);
    LoadW(u"DCOM", u"", u"", u"", u"", u"", u"", u"1.0;2026-12-01");
    FrmPelmar->SetBounds(0, 0, 1000, 900);

    struct Case {
        int Alto, Ancho, MaxHeight, MaxWidth;
    };
    // A host smaller than its frame gives no limit (0), never a negative one.
    for (const Case c :
         {Case{800, 600, 782, 598}, Case{18, 2, 0, 0}, Case{10, 1, 0, 0}, Case{700, 1000, 682, 998}}) {
        SCOPED_TRACE(std::to_string(c.Alto) + "x" + std::to_string(c.Ancho));
        CambiarTamano(c.Alto, c.Ancho);
        EXPECT_EQ(FrmPelmar->MaxHeight(), c.MaxHeight);
        EXPECT_EQ(FrmPelmar->MaxWidth(), c.MaxWidth);
        EXPECT_EQ(FrmPelmar->Widget()->maximumHeight(), c.MaxHeight ? c.MaxHeight : QWIDGETSIZE_MAX);
        EXPECT_EQ(FrmPelmar->Widget()->maximumWidth(), c.MaxWidth ? c.MaxWidth : QWIDGETSIZE_MAX);
    }
    // The form shrinks into a new limit.
    FrmPelmar->SetBounds(0, 0, 1000, 900);
    CambiarTamano(800, 600);
    EXPECT_EQ(FrmPelmar->Height(), 782);
    EXPECT_EQ(FrmPelmar->Width(), 598);

    CambiarAltura(500);
    EXPECT_EQ(FrmPelmar->MaxHeight(), 482);
    EXPECT_EQ(FrmPelmar->MaxWidth(), 598);
}

TEST_F(ExportsTest, CountedStringSizesKeepTheCallersReferences) {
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
    EXPECT_EQ(CountedStringRefCount(ancho.Ptr()), -1);

    // Not a decimal integer: the conversion error reaches the caller and no limit changes.
    for (const QString& bad : {QStringLiteral("8OO"), QString(), QStringLiteral("12.5")}) {
        SCOPED_TRACE(bad.toStdString());
        char16_t* malo = NewCountedString(bad);
        EXPECT_THROW(CambiarTamanoW(ancho.Ptr(), malo), EConvertError);
        EXPECT_EQ(CountedStringRefCount(malo), 1);
        CountedStringRelease(malo);
        EXPECT_EQ(FrmPelmar->MaxHeight(), 782);
        EXPECT_EQ(FrmPelmar->MaxWidth(), 598);
    }
    CountedStringRelease(alto);
    CountedStringRelease(alto);
}

TEST_F(ExportsTest, IdentityGettersCopyOrHandOutTheConstants) {
    struct Case {
        void (*Getter)(BSTR*);
        const char16_t* (*GetterW)(const char16_t**);
        const QString& Expected;
    };
    const Case cases[] = {{getServerGuidNet, getServerGuidNetW, gStServerGUIDNet},
                          {getServerNameNet, getServerNameNetW, gStServerNameNet},
                          {getServerPublicT, getServerPublicTW, gStPublicKeyToken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        BSTR value = QStringToBSTR(QStringLiteral("a previous text that must go"));
        c.Getter(&value);
        EXPECT_EQ(BSTRToQString(value), c.Expected);
        EXPECT_EQ(SysStringLen(value), std::uint32_t(c.Expected.size()));
        SysFreeString(value);

        const char16_t* variable = nullptr;
        const char16_t* first = c.GetterW(&variable);
        EXPECT_EQ(variable, first);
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
    EXPECT_STREQ(form->metaObject()->className(), "TfrmFormaMaestro");
    delete form;
    EXPECT_EQ(frmFormaMaestro, nullptr);
}

} // namespace
