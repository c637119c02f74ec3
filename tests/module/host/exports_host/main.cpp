// Loads the module library as a host program does (dlopen, symbols by name), calls its exports and
// prints "key=value" lines for the test that started it. Usage: cpelmar_exports_host LIBRARY.
// Like the menu, it logs in to the embedded demo first and leaves a launch mark for every load, so
// the module's start-up runs through and shows no dialog.

#include "menu/TMenuSession.h"
#include "menu/TModuleHost.h"
#include "platform/rtl/WideStrings.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <exception>

namespace {

using TZelLoadDll = std::uintptr_t (*)(std::int32_t, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR);
using TZelLoadDllW = std::uintptr_t (*)(std::int32_t, const char16_t*, const char16_t*, const char16_t*,
                                        const char16_t*, const char16_t*, const char16_t*, const char16_t*,
                                        const char16_t*);
using TProcedure = void (*)();
using TPFormCreate = void* (*)(std::uintptr_t);
using TGetter = void (*)(BSTR*);
using TGetterW = const char16_t* (*)(const char16_t**);
using TCambiarTamano = void (*)(std::int32_t, std::int32_t);
using TCambiarTamanoW = void (*)(const char16_t*, const char16_t*);
using TCambiarAltura = void (*)(std::int32_t);

void Print(const char* key, const QString& value) {
    std::printf("%s=%s\n", key, value.toUtf8().constData());
}
void Print(const char* key, long long value) {
    std::printf("%s=%lld\n", key, value);
}

// The host keeps the widget it embedded: reparenting may give it another window id.
void PrintLimits(const char* prefix, const QWidget* form) {
    const QString key = QString::fromLatin1(prefix);
    Print((key + QStringLiteral("_max_height")).toLatin1().constData(), form ? form->maximumHeight() : -1);
    Print((key + QStringLiteral("_max_width")).toLatin1().constData(), form ? form->maximumWidth() : -1);
}

const char16_t* Utf16(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

/// The mark and parameters the module's launch check consumes, one set per load.
void LaunchMark(const QString& user) {
    const QString mark = QUuid::createUuid().toString(QUuid::WithoutBraces);
    TModuleHost::WriteLaunchMark(mark);
    TModuleHost::WriteLaunchParameters(QStringLiteral("ZPelmar;") + user + QLatin1Char(';') + mark);
}

/// The module's start-up ran through when its company selector holds the user's companies.
bool StartedUp(const QWidget* form) {
    if (!form) return false;
    for (const QComboBox* combo : form->findChildren<QComboBox*>())
        if (combo->count() > 0 && combo->currentIndex() >= 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) return 2;
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        Print("dlopen_error", QString::fromLocal8Bit(dlerror()));
        return 1;
    }

    const char* names[] = {"ZelLoadDll",        "ZelLoadDllW",       "ZelUnLoadDll",     "PFormCreate",
                           "getServerGuidNet",  "getServerNameNet",  "getServerPublicT", "getServerGuidNetW",
                           "getServerNameNetW", "getServerPublicTW", "CambiarTamano",    "CambiarTamanoW",
                           "CambiarAltura"};
    int found = 0;
    for (const char* name : names) {
        if (dlsym(library, name))
            ++found;
        else
            Print("missing", QString::fromLatin1(name));
    }
    Print("exports", found);
    if (found != int(std::size(names))) return 1;
    auto sym = [library](const char* name) { return dlsym(library, name); };

    // The menu's log-in: the first one creates the demo database and the initial password's file.
    TMenuSession session;
    try {
        session.LogIn(QString(), QStringLiteral("ADMIN"), QString());
    } catch (const std::exception&) {
    }
    QFile passwordFile(TMenuSession::EmbeddedPasswordFile());
    if (!passwordFile.open(QIODevice::ReadOnly)) return 1;
    const QString password = QString::fromUtf8(passwordFile.readAll()).trimmed();
    try {
        session.LogIn(QString(), QStringLiteral("ADMIN"), password);
    } catch (const std::exception& e) {
        Print("login_error", QString::fromUtf8(e.what()));
        return 1;
    }
    const TMenuProgram* program = session.FindProgram(QStringLiteral("ZPelmar"));
    if (!program) return 1;
    const QString empresa = session.CompanyString(*program);

    // Plain wide pointers, the criteria null, as a host without a value passes them.
    auto loadW = reinterpret_cast<TZelLoadDllW>(sym("ZelLoadDllW"));
    LaunchMark(session.User());
    std::uintptr_t handle = loadW(0, u"DCOM", Utf16(session.SessionId()), u"", Utf16(session.User()),
                                  Utf16(password), Utf16(empresa), nullptr, u"1.0;2026-12-01");
    QPointer<QWidget> form = QWidget::find(WId(handle));
    Print("loadw_started", StartedUp(form));
    Print("loadw_handle_set", handle != 0);
    Print("loadw_is_form", !form.isNull());
    Print("loadw_visible", form && form->isVisible());
    Print("loadw_title", form ? form->windowTitle() : QString());

    // The host embeds the returned window in its own one, in this process.
    QWidget hostWindow;
    hostWindow.resize(1000, 700);
    if (form) {
        form->setParent(&hostWindow);
        form->show();
    }
    Print("embedded", form && form->parentWidget() == &hostWindow);

    auto cambiarTamano = reinterpret_cast<TCambiarTamano>(sym("CambiarTamano"));
    auto cambiarTamanoW = reinterpret_cast<TCambiarTamanoW>(sym("CambiarTamanoW"));
    auto cambiarAltura = reinterpret_cast<TCambiarAltura>(sym("CambiarAltura"));
    cambiarTamano(700, 1000);
    PrintLimits("tamano", form);

    // Counted strings: one the host holds twice, one constant.
    char16_t* alto = NewCountedString(QStringLiteral("800"));
    CountedStringAddRef(alto);
    static constexpr TCountedStringConstant ancho(u"600");
    cambiarTamanoW(alto, ancho.Ptr());
    PrintLimits("tamanow", form);
    Print("alto_refcount", CountedStringRefCount(alto));
    Print("ancho_refcount", CountedStringRefCount(ancho.Ptr()));

    // A bad text: the module shows the error in its own dialog (answered here as a user would,
    // by closing it) and nothing unwinds into the host.
    char16_t* malo = NewCountedString(QStringLiteral("80O"));
    QString shown = QStringLiteral("none");
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            QStringList texts;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (!label->text().isEmpty()) texts << label->text();
            shown = texts.join(QStringLiteral(" | "));
            dialog->close();
        }
    });
    closer.start(20);
    try {
        cambiarTamanoW(malo, ancho.Ptr());
        Print("convert_error", shown);
    } catch (const std::exception& e) {
        Print("convert_error", QStringLiteral("escaped: ") + QString::fromUtf8(e.what()));
    }
    closer.stop();
    Print("malo_refcount", CountedStringRefCount(malo));
    PrintLimits("after_error", form);
    CountedStringRelease(malo);
    CountedStringRelease(alto);
    CountedStringRelease(alto);

    cambiarAltura(500);
    PrintLimits("altura", form);

    // BSTR getters replace what the variable holds; W getters hand out the module's constant.
    const struct {
        const char* Key;
        const char* Name;
        const char* NameW;
    } getters[] = {{"guidnet", "getServerGuidNet", "getServerGuidNetW"},
                   {"namenet", "getServerNameNet", "getServerNameNetW"},
                   {"publict", "getServerPublicT", "getServerPublicTW"}};
    for (const auto& g : getters) {
        BSTR value = QStringToBSTR(QStringLiteral("previous value"));
        reinterpret_cast<TGetter>(sym(g.Name))(&value);
        Print(g.Key, BSTRToQString(value));
        SysFreeString(value);

        auto getterW = reinterpret_cast<TGetterW>(sym(g.NameW));
        const char16_t* first = nullptr;
        const char16_t* result = getterW(&first);
        const char16_t* second = getterW(nullptr);
        const QString key = QString::fromLatin1(g.Key);
        Print((key + QStringLiteral("_w")).toLatin1().constData(), WidePtrToQString(first));
        Print((key + QStringLiteral("_w_same_address")).toLatin1().constData(),
              first == result && first == second);
    }

    auto unload = reinterpret_cast<TProcedure>(sym("ZelUnLoadDll"));
    unload();
    Print("unloaded_form_gone", form.isNull());
    unload(); // a second unload has nothing left to free

    // The COM wide string flavour, then the bare master form.
    auto load = reinterpret_cast<TZelLoadDll>(sym("ZelLoadDll"));
    BSTR b[8];
    const QString texts[8] = {QStringLiteral("DCOM"),
                              session.SessionId(),
                              QString(),
                              session.User(),
                              password,
                              empresa,
                              QString(),
                              QStringLiteral("1.0;2026-12-01")};
    for (int i = 0; i < 8; ++i)
        b[i] = QStringToBSTR(texts[i]);
    LaunchMark(session.User());
    handle = load(0, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    for (BSTR text : b)
        SysFreeString(text);
    Print("load_handle_set", handle != 0 && QWidget::find(WId(handle)) != nullptr);
    Print("load_started", StartedUp(QWidget::find(WId(handle))));
    unload();

    void* bare = reinterpret_cast<TPFormCreate>(sym("PFormCreate"))(hostWindow.winId());
    Print("pformcreate", bare != nullptr);

    Print("dlclose", dlclose(library));
    Print("done", 1);
    std::fflush(stdout);
    return 0;
}
