/*
 * Checks reading and writing of ini files against the exact bytes on disk. TIniFile works on the
 * file at each call, so a second object sees changes at once, while TMemIniFile holds them until
 * UpdateFile. Writes must leave comments, order, line endings and encoding as they were. Each test
 * gets its own temporary folder, which is removed with the fixture.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/TIniFile.h"
#include "platform/rtl/TStringList.h"

#include "QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The local QFile closes when the function returns, so the bytes are on disk before the caller
    // uses the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The marker text keeps a missing file distinguishable from an empty one.
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

// The sample gathers the awkward cases: comments, spaces around an equals sign, a value containing
// quotes, semicolons and another equals sign, a hexadecimal number, and a section repeated in
// other letter case with a duplicate key.
const QByteArray kTextos = "; colores de la grilla\r\n"
                           "[GRILLA]\r\n"
                           "ColorFilaA=clInfoBk\r\n"
                           "ColorFoco = $00FFCC00 \r\n"
                           "\r\n"
                           "[CORREO]\r\n"
                           "; servidor de alertas\r\n"
                           "Servidor=smtp.local\r\n"
                           "Firma=\"Saludos\"; equipo=SO, a;b\r\n"
                           "Puerto=0x19\r\n"
                           "[grilla]\r\n"
                           "ColorFilaA=duplicada\r\n";

TEST_F(IniFileTest, ReadsCaseInsensitivelyAndVerbatim) {
    TIniFile ini(write("textos.ini", kTextos));
    EXPECT_EQ(ini.ReadString("grilla", "COLORFILAA", "x"), "clInfoBk"); // first of duplicates
    // Spaces around the key and the value are trimmed, but quotes and semicolons inside a value,
    // as in Firma below, are kept.
    EXPECT_EQ(ini.ReadString("GRILLA", "ColorFoco", "x"), "$00FFCC00");
    EXPECT_EQ(ini.ReadString("CORREO", "Firma", "x"), "\"Saludos\"; equipo=SO, a;b");
    EXPECT_EQ(ini.ReadString("CORREO", "falta", "def"), "def");
    EXPECT_EQ(ini.ReadString("NADA", "Servidor", "def"), "def");
    // Hexadecimal is understood: 0x19 is 16 + 9 = 25. Text that is not a number gives the default
    // instead.
    EXPECT_EQ(ini.ReadInteger("CORREO", "Puerto", 0), 25);
    EXPECT_EQ(ini.ReadInteger("CORREO", "Servidor", -1), -1);
    EXPECT_FALSE(ini.ValueExists("CORREO", "; servidor de alertas"));
    EXPECT_TRUE(ini.ValueExists("correo", "SERVIDOR"));
    EXPECT_TRUE(ini.SectionExists("Correo"));
    EXPECT_FALSE(ini.SectionExists("AYUDAS"));

    TStringList keys;
    ini.ReadSection("CORREO", keys);
    EXPECT_EQ(keys.ToStringList(), QStringList({"Servidor", "Firma", "Puerto"}));
    ini.ReadSections(keys);
    // Lookups ignore case, yet this lists each section header as written, so both spellings
    // appear. The earlier contents of the list are replaced.
    EXPECT_EQ(keys.ToStringList(), QStringList({"GRILLA", "CORREO", "grilla"}));
    ini.ReadSectionValues("GRILLA", keys);
    EXPECT_EQ(keys.ToStringList(), QStringList({"ColorFilaA=clInfoBk", "ColorFoco=$00FFCC00"}));
}

TEST_F(IniFileTest, WritesKeepOrderAndComments) {
    const QString path = write("textos.ini", kTextos);
    TIniFile ini(path);
    // An existing key keeps its spelling and place; only its value changes, and the line loses the
    // spaces around the equals sign.
    ini.WriteString("grilla", "colorfoco", "clRed");
    // A new key goes after the last key of its section, before the blank line that separates it
    // from the next.
    ini.WriteString("GRILLA", "ColorFilaB", "a=b;c");
    // A missing section is appended at the end of the file after a blank line.
    ini.WriteString("AYUDAS", "ServidorWeb", "\\\\srv\\ayuda");
    ini.DeleteKey("CORREO", "Puerto");
    EXPECT_EQ(contents(path), QByteArray("; colores de la grilla\r\n"
                                         "[GRILLA]\r\n"
                                         "ColorFilaA=clInfoBk\r\n"
                                         "ColorFoco=clRed\r\n"
                                         "ColorFilaB=a=b;c\r\n"
                                         "\r\n"
                                         "[CORREO]\r\n"
                                         "; servidor de alertas\r\n"
                                         "Servidor=smtp.local\r\n"
                                         "Firma=\"Saludos\"; equipo=SO, a;b\r\n"
                                         "[grilla]\r\n"
                                         "ColorFilaA=duplicada\r\n"
                                         "\r\n"
                                         "[AYUDAS]\r\n"
                                         "ServidorWeb=\\\\srv\\ayuda\r\n"));
    ini.EraseSection("grilla"); // both spellings go
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.ToStringList(), QStringList({"CORREO", "AYUDAS"}));
    // None of these could be read back as written: a line break splits the value, an equals sign
    // ends the key early, and a leading bracket or semicolon turns the line into a header or
    // comment. A blank key and a section name with a closing bracket are refused as well.
    for (const auto& [section, key, value] :
         {std::tuple<QString, QString, QString>{"CORREO", "Texto", "dos\nlineas"},
          {"CORREO", "a=b", "x"},
          {"CORREO", "[OTRA]", "x"},
          {"CORREO", ";nota", "x"},
          {"CORREO", " ", "x"},
          {"MAL]", "k", "x"}})
        EXPECT_THROW(ini.WriteString(section, key, value), EIniFileException) << key.toStdString();
    TStringList after;
    ini.ReadSections(after);
    EXPECT_EQ(after.ToStringList(), QStringList({"CORREO", "AYUDAS"}));
}

TEST_F(IniFileTest, EachCallSeesTheFileAsItIsNow) {
    const QString path = dir.filePath("sub/carpeta/consulta.zqb");
    // The reader is created before the file exists and is not renewed, so what it finds later can
    // only come from reading the file again.
    TIniFile reader(path);
    EXPECT_EQ(reader.ReadString("SQL", "NOM_UBIF", "none"), "none"); // missing file reads empty
    TIniFile writer(path);
    writer.WriteString("SQL", "NOM_UBIF", "BOD%"); // creates the folders
    writer.WriteBool("SQL", "Activo", true);
    EXPECT_EQ(reader.ReadString("sql", "nom_ubif", "none"), "BOD%");
    EXPECT_TRUE(reader.ReadBool("SQL", "Activo", false));
    EXPECT_EQ(contents(path), QByteArray("[SQL]\r\nNOM_UBIF=BOD%\r\nActivo=1\r\n"));
}

TEST_F(IniFileTest, SuitePathsMapBelowTheRoot) {
    const bool had = qEnvironmentVariableIsSet("TESMAR_ROOT");
    const QByteArray saved = qgetenv("TESMAR_ROOT");
    // The earlier value is restored at the end of the test because the environment is shared by
    // the whole process.
    qputenv("TESMAR_ROOT", dir.path().toUtf8());
    {
        TIniFile ini("c:\\Tesmar\\Version\\help.ini");
        // The drive and the Tesmar folder are replaced by the root, and backslashes become
        // slashes.
        EXPECT_EQ(ini.FileName(), dir.path() + "/Version/help.ini");
        ini.WriteString("AYUDAS", "ServidorWeb", "ERROR");
    }
    EXPECT_EQ(contents(dir.path() + "/Version/help.ini"), QByteArray("[AYUDAS]\r\nServidorWeb=ERROR\r\n"));
    if (had)
        qputenv("TESMAR_ROOT", saved);
    else
        qunsetenv("TESMAR_ROOT");
}

TEST_F(IniFileTest, MemIniFileWritesOnlyOnUpdate) {
    // Floats and dates are written using the global format settings, so defaults are needed for
    // 2,5 and 07/03/2026 to appear.
    ResetFormatSettings();
    const QString path = write("m.ini", "[A]\nx=1\n"); // LF file stays LF
    TMemIniFile ini(path);
    ini.WriteFloat("A", "y", 2.5);
    ini.WriteDate("A", "z", QDate(2026, 3, 7));
    // The writes are still only in memory, so the file must not have changed yet.
    EXPECT_EQ(contents(path), QByteArray("[A]\nx=1\n"));
    ini.UpdateFile();
    EXPECT_EQ(contents(path), QByteArray("[A]\nx=1\ny=2,5\nz=07/03/2026\n"));
    // A new object is built for each read, so the values come from the file and not from memory.
    EXPECT_DOUBLE_EQ(TMemIniFile(path).ReadFloat("a", "Y", 0), 2.5);
    EXPECT_EQ(TMemIniFile(path).ReadDate("a", "Z", QDate()), QDate(2026, 3, 7));
}

TEST_F(IniFileTest, LegacyEncodingIsReadAndKept) {
    // The byte F3 is ó in Latin-1 but not valid UTF-8 at this place, so the file has to be
    // recognised as single-byte text. The later write must use the same encoding, which makes ñ
    // the single byte F1.
    const QString path = write("viejo.ini", "[DIR]\r\nCalle=Direcci\xF3n\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("DIR", "Calle", ""), "Dirección");
    ini.WriteString("DIR", "Piso", "Año");
    EXPECT_EQ(contents(path), QByteArray("[DIR]\r\nCalle=Direcci\xF3n\r\nPiso=A\xF1o\r\n"));
}

TEST_F(IniFileTest, UnwritableFileRaises) {
    const QString blocker = write("archivo", "x");
    // The parent is an ordinary file, so no folder can be made there whatever the user's
    // permissions.
    TIniFile ini(blocker + "/dentro.ini"); // a folder that is a file
    try {
        ini.WriteString("A", "b", "c");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to " + blocker + "/dentro.ini");
    }
}

} // namespace
