/*
 * Checks loading shared libraries by their Windows names: how a name maps to a file, which folder
 * is searched first, how exports are looked up and which error text remains. The loading tests use
 * the small RtlProbe library and run with TESMAR_LIB_PATH unset unless they set it themselves.
 */
#include "platform/rtl/DynLibs.h"

#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Answer = int (*)();

// Sets TESMAR_LIB_PATH for one test and restores it.
class LibPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty value and an unset variable both read as empty bytes, so whether it existed is
        // kept separately for TearDown.
        had = qEnvironmentVariableIsSet("TESMAR_LIB_PATH");
        saved = qgetenv("TESMAR_LIB_PATH");
        qunsetenv("TESMAR_LIB_PATH");
    }
    void TearDown() override {
        if (had)
            qputenv("TESMAR_LIB_PATH", saved);
        else
            qunsetenv("TESMAR_LIB_PATH");
    }
    bool had = false;
    QByteArray saved;
};

// The .dll ending is dropped in any letter case, then lib and .so are added. Names that are
// already shared objects stay as they are, and in a path only the last part gets the prefix.
TEST(LibraryNames, WindowsNamesMapToSharedObjects) {
    EXPECT_EQ(LibraryFileName("ZelParams.dll"), "libZelParams.so");
    EXPECT_EQ(LibraryFileName("zelsrlocal.DLL"), "libzelsrlocal.so");
    EXPECT_EQ(LibraryFileName("ZelError"), "libZelError.so");
    EXPECT_EQ(LibraryFileName("libm.so.6"), "libm.so.6");
    EXPECT_EQ(LibraryFileName("libz.so"), "libz.so");
    EXPECT_EQ(LibraryFileName("c:\\libs\\ZelNota.dll"), "c:/libs/libZelNota.so");
}

TEST_F(LibPathTest, LoadsFromTheProgramFolderByWindowsName) {
    TLibraryHandle lib(LoadLibrary("RtlProbe.dll"));
    ASSERT_NE(lib.get(), nullptr) << GetLoadLibraryError().toStdString();
    // A successful load leaves no error text behind.
    EXPECT_EQ(GetLoadLibraryError(), "");
    auto answer = reinterpret_cast<Answer>(GetProcAddress(lib.get(), "RtlProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(GetModuleFileName(lib.get()).endsWith("/libRtlProbe.so"));
    EXPECT_EQ(GetProcAddress(lib.get(), "NoSuchExport"), nullptr);
    EXPECT_TRUE(GetLoadLibraryError().contains("NoSuchExport"));
}

TEST_F(LibPathTest, LibraryPathComesFirstAndBrokenFilesAreReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLibraryHandle original(LoadLibrary("RtlProbe.dll"));
    ASSERT_NE(original.get(), nullptr);
    // The copy keeps the library's file name, so only its folder tells which of the two was
    // loaded.
    const QString copy = dir.filePath("libRtlProbe.so");
    ASSERT_TRUE(QFile::copy(GetModuleFileName(original.get()), copy));
    QFile broken(dir.filePath("libRoto.so"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();

    // The variable holds a colon-separated list. Its first folder does not exist, and the search
    // must go on to the next.
    qputenv("TESMAR_LIB_PATH", ("/no/such/folder:" + dir.path()).toUtf8());
    TLibraryHandle fromPath(LoadLibrary("RtlProbe.dll"));
    ASSERT_NE(fromPath.get(), nullptr);
    EXPECT_EQ(GetModuleFileName(fromPath.get()), copy);

    // This file exists under the right name but is no library, so the reason must name it.
    EXPECT_EQ(LoadLibrary("Roto.dll"), nullptr);
    EXPECT_TRUE(GetLoadLibraryError().contains("libRoto.so")) << GetLoadLibraryError().toStdString();
}

TEST_F(LibPathTest, MissingLibraryGivesNullAndAReason) {
    EXPECT_EQ(LoadLibrary("ZelNoExiste.dll"), nullptr);
    EXPECT_TRUE(GetLoadLibraryError().contains("libZelNoExiste.so")) << GetLoadLibraryError().toStdString();
    EXPECT_EQ(LoadLibrary(""), nullptr);
    EXPECT_FALSE(GetLoadLibraryError().isEmpty());
    EXPECT_FALSE(FreeLibrary(nullptr));
}

} // namespace
