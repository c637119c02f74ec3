#pragma once
// The sibling libraries as the module meets them: loaded by their Windows names, their entry
// points looked up by name, their dialogs answered by this program's test driver (handed to each
// library through its "ZelSetUIDriver" export), and each dialog saved as a picture under
// <build>/screens/.

#include "appserver/InProcessTransport.h"
#include "appserver/SqlBackend.h"
#include "platform/connection/ConnectionTestServer.h"
#include "platform/connection/TDCOMConnection.h"
#include "platform/remote/WireFormat.h"
#include "platform/rtl/DynLibs.h"
#include "platform/rtl/WideStrings.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCustomForm.h"
#include "platform/ui/TTestUIDriver.h"
#include "suite/ZelError/ZelEntryPoints.h"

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
            if (auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(lib, "ZelSetUIDriver")))
                hook(nullptr);
        if (driver.Pending() > 0)
            ADD_FAILURE() << driver.Pending() << " scripted answer(s) were never asked for";
    }

    /// The entry point `symbol` of the library `dllName`; the library's dialogs go to `driver`.
    template <typename F> F Entry(const QString& dllName, const char* symbol, bool hasDialogs = true) {
        HMODULE lib = LoadLibrary(dllName);
        EXPECT_NE(lib, nullptr) << GetLoadLibraryError().toStdString();
        if (!lib) return nullptr;
        auto hook = reinterpret_cast<ZelSetUIDriverProc>(GetProcAddress(lib, "ZelSetUIDriver"));
        if (hasDialogs) {
            EXPECT_NE(hook, nullptr) << dllName.toStdString() << " has no UI driver hook";
        }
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
        const QString folder =
            qEnvironmentVariable("TESMAR_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screens");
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

/// A test with a real application server on a copy of the demo database, reached in this process
/// through a connection that has logged in as a form's start-up does.
class SuiteServerTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        FFile = connection_test::NewDemoDatabase();
        InstallInProcessServer(connection_test::OptionsFor(FFile));
    }
    void TearDown() override {
        delete FConnection;
        RemoveInProcessServer();
        SuiteTest::TearDown();
    }

    /// Runs `sql` on the database directly, as another program would.
    void Sql(const QString& sql, const QList<TParamValue>& params = {}) {
        std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + FFile);
        db->Execute(sql, params);
    }
    /// The rows of `sql` read from the database directly.
    QList<QVariantList> Rows(const QString& sql) {
        std::unique_ptr<SqlBackend> db = OpenSqlBackend(QStringLiteral("sqlite:") + FFile);
        return db->Execute(sql).Rows;
    }

    /// The connection of ADMIN in company 1, past the host and program log-in.
    TDCOMConnection* Connection() {
        if (FConnection) return FConnection;
        FConnection = new TDCOMConnection();
        FConnection->SetServerGUID(kServerClassId);
        FConnection->SetServerName(kServerProgId);
        QVariantList args = connection_test::ProgramLoginArgs(
            FConnection->LogIn(QStringLiteral("ADMIN"), connection_test::kPassword));
        EXPECT_EQ(FConnection->AppServer()->Call(QStringLiteral("ProgramLogin"), args).toInt(), 0)
            << args.value(2).toString().toStdString();
        return FConnection;
    }

    static TParamValue Text(const QString& name, const QString& value) {
        return TParamValue{name, TFieldType::ftString, value};
    }
    static TParamValue Int(const QString& name, int value) {
        return TParamValue{name, TFieldType::ftInteger, value};
    }

    QString FFile;

private:
    TDCOMConnection* FConnection = nullptr;
};

} // namespace suite_test
