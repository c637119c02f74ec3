/*
 * Maps Windows paths and registry keys onto a folder tree on disk and checks where each one ends
 * up. The fixture puts that tree under a temporary folder through TESMAR_ROOT, which TesmarRoot
 * reads, SuitePath builds on and TRegistry uses for its ini files. Each test therefore starts with
 * no suite files and no keys, and creates what it needs. Splitting a path into parts depends on no
 * root, so those checks run without the fixture.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SuitePaths.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/TStringList.h"

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Points the suite root at a fresh folder for the test and puts the environment back after.
class SuiteRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        saved = qgetenv("TESMAR_ROOT");
        // qgetenv returns an empty array both for an unset variable and for an empty one. This
        // flag lets TearDown remove a variable that was not there instead of leaving it set to
        // nothing.
        hadRoot = qEnvironmentVariableIsSet("TESMAR_ROOT");
        // Only the name is chosen here; the folder does not exist until a test or the registry
        // code creates it.
        root = dir.path() + "/raiz";
        qputenv("TESMAR_ROOT", root.toUtf8());
    }
    void TearDown() override {
        if (hadRoot)
            qputenv("TESMAR_ROOT", saved);
        else
            qunsetenv("TESMAR_ROOT");
    }
    // Deletes the folder and its content when the fixture object is destroyed, which happens after
    // TearDown. Each test gets its own object, so no files pass from one to the next.
    QTemporaryDir dir;
    QString root;
    QByteArray saved;
    bool hadRoot = false;
};

TEST_F(SuiteRootTest, RootComesFromTheEnvironment) {
    EXPECT_EQ(TesmarRoot(), root);
    // With the variable gone the root falls back to XDG_DATA_HOME plus "/Tesmar", and without that
    // to .local/share/Tesmar in the home folder.
    qunsetenv("TESMAR_ROOT");
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QByteArray("/datos/xdg"));
    EXPECT_EQ(TesmarRoot(), "/datos/xdg/Tesmar");
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(TesmarRoot(), QDir::homePath() + "/.local/share/Tesmar");
    // TearDown restores TESMAR_ROOT only, so this variable is put back here. The checks above are
    // EXPECT and not ASSERT, which lets a failed one still reach this line.
    if (hadXdg) qputenv("XDG_DATA_HOME", xdg);
}

TEST_F(SuiteRootTest, WindowsSuitePathsMapBelowTheRoot) {
    struct Case {
        QString windows, local;
    };
    // The prefix matches in any case and with either slash, but only as a whole folder name:
    // "c:\TesmarOtro" stays outside the root and just gets its slashes turned. A ".." removes the
    // folder before it and stops at the root. In the passwd case the first one drops Consultas and
    // the other two have nothing left to drop, which gives root + "/etc/passwd".
    const Case cases[] = {
        {"c:\\Tesmar\\Version\\textos.ini", root + "/Version/textos.ini"},
        {"C:\\TESMAR\\Consultas\\TFrmPelmar\\", root + "/Consultas/TFrmPelmar/"},
        {"c:/tesmar/zdblocal/errayuda.html", root + "/zdblocal/errayuda.html"},
        {"c:\\Tesmar", root},
        {"c:\\TesmarOtro\\x.ini", "c:/TesmarOtro/x.ini"},
        {"relativo\\a.txt", "relativo/a.txt"},
        {"c:\\Tesmar\\Consultas\\..\\..\\..\\etc\\passwd", root + "/etc/passwd"},
        {"c:\\Tesmar\\Consultas\\TForm\\..\\x.zqb", root + "/Consultas/x.zqb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SuitePath(c.windows), c.local) << c.windows.toStdString();
    // Existing entries are found whatever the case the caller wrote.
    ASSERT_TRUE(QDir().mkpath(root + "/Version"));
    QFile f(root + "/Version/textos.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Each existing part takes its spelling from the disk. In the next check "version" becomes
    // "Version", while "nuevo" and "x.ini" do not exist and stay as written.
    EXPECT_EQ(SuitePath("c:\\tesmar\\VERSION\\TEXTOS.INI"), root + "/Version/textos.ini");
    EXPECT_EQ(SuitePath("c:\\tesmar\\version\\nuevo\\x.ini"), root + "/Version/nuevo/x.ini");
}

TEST(FileNames, PartsOfPaths) {
    struct Case {
        QString path, filePath, fileName, ext, changed;
    };
    // The extension starts at the last dot of the file name, so the dot in "/carpeta.d/" does not
    // count and "b.tar.gz" has only ".gz". Both slashes separate folders, and the folder part
    // keeps its final one. ChangeFileExt appends when there is no extension to replace.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b/", "c.txt", ".txt", "/a/b/c.zqb"},
        {"c:\\Tesmar\\Version\\help.ini", "c:\\Tesmar\\Version\\", "help.ini", ".ini",
         "c:\\Tesmar\\Version\\help.zqb"},
        {"sin_extension", "", "sin_extension", "", "sin_extension.zqb"},
        {"/carpeta.d/archivo", "/carpeta.d/", "archivo", "", "/carpeta.d/archivo.zqb"},
        {"/a/b.tar.gz", "/a/", "b.tar.gz", ".gz", "/a/b.tar.zqb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath) << c.path.toStdString();
        EXPECT_EQ(ExtractFileName(c.path), c.fileName) << c.path.toStdString();
        EXPECT_EQ(ExtractFileExt(c.path), c.ext) << c.path.toStdString();
        EXPECT_EQ(ChangeFileExt(c.path, ".zqb"), c.changed) << c.path.toStdString();
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/"), "/tmp");
    // Leaves out the final slash that ExtractFilePath keeps.
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
    EXPECT_TRUE(GetTempDir().endsWith('/'));
}

TEST_F(SuiteRootTest, FileQueries) {
    const QString folder = dir.path() + "/x/y";
    EXPECT_FALSE(DirectoryExists(folder));
    // Neither x nor y exists yet, so both levels have to be created in one call.
    EXPECT_TRUE(ForceDirectories(folder));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_FALSE(FileExists(folder));
    QFile f(folder + "/f.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FileExists(folder + "/f.txt"));
    EXPECT_TRUE(DeleteFile(folder + "/f.txt"));
    // The file is already gone, and that is reported as false, not as an exception.
    EXPECT_FALSE(DeleteFile(folder + "/f.txt"));
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(SuiteRootTest, RegistryLaunchMarkRoundTrip) {
    {
        // The menu writes the mark.
        TRegistry reg;
        EXPECT_FALSE(reg.KeyExists("CoSymUndoAsq"));
        ASSERT_TRUE(reg.OpenKey("CoSymUndoAsq", true));
        reg.WriteString("CusVerK", "ZPelmar;20260307");
        reg.CloseKey();
    }
    // The module reads and clears it, never creating the key.
    TRegistry reg;
    // The writer above set no root key, so finding its key here shows that HKEY_CURRENT_USER is
    // the default. That object is also destroyed by now, so the value has to come from the file.
    // Key and value names match in any case.
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.KeyExists("cosymundoasq"));
    ASSERT_TRUE(reg.OpenKey("CoSymUndoAsq", false));
    EXPECT_EQ(reg.ReadString("cusverk"), "ZPelmar;20260307");
    reg.WriteString("CusVerK", "");
    EXPECT_EQ(reg.ReadString("CusVerK"), "");
    // ReadString gives an empty text for a missing value too, so only ValueExists can tell a
    // cleared mark from one that was never written.
    EXPECT_TRUE(reg.ValueExists("CusVerK"));
    EXPECT_EQ(reg.ReadString("Falta"), "");
    reg.CloseKey();
    EXPECT_TRUE(QFile::exists(root + "/Registro/HKEY_CURRENT_USER.ini"));

    TRegistry machine;
    machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists("CoSymUndoAsq")); // a separate file
    EXPECT_FALSE(machine.OpenKey("CoSymUndoAsq", false));
}

TEST_F(SuiteRootTest, RegistryKeysValuesAndAccess) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Microsoft\\Office\\16.0\\Excel", true));
    reg.WriteInteger("Nivel", 3);
    reg.WriteBool("Activo", true);
    EXPECT_EQ(reg.ReadInteger("nivel"), 3);
    EXPECT_TRUE(reg.ReadBool("Activo"));
    // A missing value throws here, whereas ReadString returns an empty text for one.
    EXPECT_THROW(reg.ReadInteger("Falta"), ERegistryException);
    reg.WriteString("Texto", "no es número");
    try {
        reg.ReadInteger("Texto");
        FAIL() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'Texto'");
    }
    TStringList names;
    reg.GetValueNames(names);
    // Names come back in the order they were first written, with their original spelling.
    EXPECT_EQ(names.ToStringList(), QStringList({"Nivel", "Activo", "Texto"}));
    EXPECT_TRUE(reg.DeleteValue("Texto"));
    EXPECT_FALSE(reg.DeleteValue("Texto"));
    reg.CloseKey();

    ASSERT_TRUE(reg.OpenKey("Software", false));          // exists through its subkeys
    ASSERT_TRUE(reg.OpenKey("Microsoft\\Office", false)); // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Microsoft\\Office");
    // The names left from the earlier call are replaced, not added to. Only direct children are
    // listed, so Excel, one level further down, is absent.
    reg.GetKeyNames(names);
    EXPECT_EQ(names.ToStringList(), QStringList({"16.0"}));
    reg.CloseKey();
    EXPECT_FALSE(reg.KeyExists("\\Software\\Microsoft\\Office\\15.0\\Excel"));

    TRegistry reader(KEY_READ);
    ASSERT_TRUE(reader.OpenKey("Software\\Microsoft\\Office\\16.0\\Excel", false));
    EXPECT_EQ(reader.ReadInteger("Nivel"), 3);
    // Without write access a write throws, while asking OpenKey to create a key just returns
    // false.
    EXPECT_THROW(reader.WriteString("Nivel", "4"), ERegistryException);
    EXPECT_FALSE(reader.OpenKey("Nueva", true)); // no key created without write access

    // No key is open in reg, so the path starts at the root. Everything below Microsoft goes too,
    // and Software, which existed only through that branch, goes with it.
    EXPECT_TRUE(reg.DeleteKey("Software\\Microsoft"));
    EXPECT_FALSE(reg.KeyExists("Software"));
}

} // namespace
