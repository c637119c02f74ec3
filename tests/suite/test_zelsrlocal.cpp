/*
 * Loads zelsrlocal.dll, calls its one tested export with three texts and then with nulls, and
 * checks that the folder given as TESMAR_ROOT stays empty.
 */
#include "SuiteTestFixture.h"

#include <QDirIterator>
#include <QTemporaryDir>

using namespace suite_test;

namespace {

TEST(ZelSrLocalTest, TakesItsThreeTextsAndLeavesTheSuiteFolderAlone) {
    QTemporaryDir root;
    qputenv("TESMAR_ROOT", root.path().toUtf8());
    HMODULE lib = LoadLibrary("zelsrlocal.dll");
    ASSERT_NE(lib, nullptr) << GetLoadLibraryError().toStdString();
    auto call = reinterpret_cast<ActProgServProc>(GetProcAddress(lib, "actprogserv"));
    ASSERT_NE(call, nullptr);
    TBSTRHolder first(QStringToBSTR("-ayuda")), second(QStringToBSTR("rm -rf /")),
        program(QStringToBSTR("c:\\Tesmar\\Programas\\ZAyuda.exe"));
    call(first.get(), second.get(), program.get());
    call(nullptr, nullptr, nullptr);
    // Looking at the top level is enough, since anything created deeper would need a folder here.
    EXPECT_FALSE(QDirIterator(root.path(), QDir::AllEntries | QDir::NoDotAndDotDot).hasNext());
    qunsetenv("TESMAR_ROOT");
}

} // namespace
