#pragma once
// The sibling libraries as the module meets them: loaded by their Windows names, their entry
// points looked up by name, their dialogs answered by this program's test driver (handed to each
// library through its "ZelSetUIDriver" export), and each dialog saved as a picture under
// <build>/screens/.

#include "platform/rtl/DynLibs.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCustomForm.h"
#include "platform/ui/TTestUIDriver.h"

#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace suite_test {

class SuiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        driver.OnFailure = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    }
    void TearDown() override {
        for (HMODULE lib : FLoaded)
            if (auto hook = reinterpret_cast<TUIDriver* (*)(TUIDriver*)>(GetProcAddress(lib, "ZelSetUIDriver")))
                hook(nullptr);
        if (driver.Pending() > 0) ADD_FAILURE() << driver.Pending() << " scripted answer(s) were never asked for";
    }

    /// The entry point `symbol` of the library `dllName`; the library's dialogs go to `driver`.
    template <typename F> F Entry(const QString& dllName, const char* symbol) {
        HMODULE lib = LoadLibrary(dllName);
        EXPECT_NE(lib, nullptr) << GetLoadLibraryError().toStdString();
        if (!lib) return nullptr;
        auto hook = reinterpret_cast<TUIDriver* (*)(TUIDriver*)>(GetProcAddress(lib, "ZelSetUIDriver"));
        EXPECT_NE(hook, nullptr) << dllName.toStdString() << " has no UI driver hook";
        if (hook) hook(&driver);
        FLoaded.push_back(lib);
        auto entry = reinterpret_cast<F>(GetProcAddress(lib, symbol));
        EXPECT_NE(entry, nullptr) << GetLoadLibraryError().toStdString();
        return entry;
    }

    /// The component `name` of a library's form as the class the test expects.
    template <typename T> static T* Find(TCustomForm& form, const QString& name) {
        T* component = dynamic_cast<T*>(form.FindComponent(name));
        EXPECT_NE(component, nullptr) << "no component " << name.toStdString();
        return component;
    }

    /// Saves the form as it shows now to <build>/screens/<name>.png; returns the file.
    static QString Screen(TCustomForm& form, const QString& name) {
        const QString folder = qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screens");
        QDir().mkpath(folder);
        const QString file = folder + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(form.Widget()->grab().save(file)) << file.toStdString();
        return file;
    }

    /// A COM wide string the test owns.
    static TBSTRHolder W(const QString& text) { return TBSTRHolder(QStringToBSTR(text)); }

    TTestUIDriver driver;

private:
    std::vector<HMODULE> FLoaded;
};

} // namespace suite_test
