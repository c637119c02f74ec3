// Loads the module library as a host program does (dlopen, symbols by name), calls its exports and
// prints "key=value" lines for the test that started it. Usage: cpelmar_exports_host LIBRARY.

#include "platform/rtl/WideStrings.h"

#include <QApplication>
#include <QPointer>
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

    // Plain wide pointers, some of them null, as a host without a value passes them.
    auto loadW = reinterpret_cast<TZelLoadDllW>(sym("ZelLoadDllW"));
    std::uintptr_t handle =
        loadW(0, u"DCOM", nullptr, u"", u"ADMIN", nullptr, u"1C", nullptr, u"1.0;2026-12-01");
    QPointer<QWidget> form = QWidget::find(WId(handle));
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

    char16_t* malo = NewCountedString(QStringLiteral("80O"));
    try {
        cambiarTamanoW(malo, ancho.Ptr());
        Print("convert_error", QStringLiteral("none"));
    } catch (const std::exception& e) {
        Print("convert_error", QString::fromUtf8(e.what()));
    }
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
    BSTR protocolo = QStringToBSTR(QStringLiteral("DCOM"));
    handle = load(0, protocolo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    SysFreeString(protocolo);
    Print("load_handle_set", handle != 0 && QWidget::find(WId(handle)) != nullptr);
    unload();

    void* bare = reinterpret_cast<TPFormCreate>(sym("PFormCreate"))(hostWindow.winId());
    Print("pformcreate", bare != nullptr);

    Print("dlclose", dlclose(library));
    Print("done", 1);
    std::fflush(stdout);
    return 0;
}
