// The library as a separate host program sees it: loaded with dlopen, exports found by name.

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Test programs, the host program and the library all land in the programs' folder.
QString ProgramsFolder() {
    // The link resolves to the running test binary itself, so the folder does not depend on the
    // working directory. It exists only where Linux-style /proc is mounted; elsewhere read_symlink
    // throws.
    return QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

// The host program gets the library's path as its only argument and reports on standard output as
// key=value lines, which are parsed into a map and compared with a fixed table. Because it runs in
// its own process, a crash there fails this test without ending the test program.
TEST(ExportsFromAnotherProcess, AHostProgramLoadsTheLibraryAndDrivesItsExports) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the host create forms on a machine without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TESMAR_ROOT"), root.path());
    host.setProcessEnvironment(env);
    host.start(ProgramsFolder() + QStringLiteral("/cpelmar_exports_host"),
               {ProgramsFolder() + QStringLiteral("/libCPelmar.so")});
    // False covers both a program that never started and one still running after 60 seconds;
    // errorString tells them apart.
    ASSERT_TRUE(host.waitForFinished(60000))
        << host.program().toStdString() << ": " << host.errorString().toStdString();
    const QString output = QString::fromUtf8(host.readAllStandardOutput());
    // An exit code means something only after a normal exit, so a crash stops the test here.
    ASSERT_EQ(host.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(host.exitCode(), 0) << output.toStdString() << host.readAllStandardError().toStdString();

    QMap<QString, QString> seen;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Cutting at the first '=' keeps later ones in the value: "tamano_max_height=682" has it
        // at 17, giving that key and "682". Lines with no '=' or an empty key are ignored, and a
        // repeated key keeps its last value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) seen.insert(line.left(eq), line.mid(eq + 1));
    }
    const QMap<QString, QString> expected = {
        {"exports", "13"},
        {"loadw_handle_set", "1"},
        {"loadw_is_form", "1"},
        {"loadw_visible", "1"},
        {"loadw_started", "1"},
        {"loadw_title", "GESTION Y ADMON. DE REC. HUMANOS - Salud Ocupacional - Ubicación Física"},
        {"embedded", "1"},
        {"tamano_max_height", "682"},
        {"tamano_max_width", "998"},
        {"tamanow_max_height", "782"},
        {"tamanow_max_width", "598"},
        {"alto_refcount", "2"},
        {"ancho_refcount", "-1"},
        {"convert_error", "Error de conversión de datos | '80O' no es un valor entero válido"},
        {"malo_refcount", "1"},
        {"after_error_max_height", "782"},
        {"after_error_max_width", "598"},
        {"altura_max_height", "482"},
        {"altura_max_width", "598"},
        {"guidnet", "{2C112C9A-E741-4559-A6C6-6398F24C4979}"},
        {"guidnet_w", "{2C112C9A-E741-4559-A6C6-6398F24C4979}"},
        {"guidnet_w_same_address", "1"},
        {"namenet", "ZPelmarBD.ZPelmar"},
        {"namenet_w", "ZPelmarBD.ZPelmar"},
        {"namenet_w_same_address", "1"},
        {"publict", "5b07d19e84c6a0f3"},
        {"publict_w", "5b07d19e84c6a0f3"},
        {"publict_w_same_address", "1"},
        {"unloaded_form_gone", "1"},
        {"load_handle_set", "1"},
        {"load_started", "1"},
        {"pformcreate", "1"},
        {"dlclose", "0"},
        {"done", "1"},
    };
    // Only the expected keys are checked, so extra output passes. The placeholder separates a key
    // never printed from one printed with an empty value.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(seen.value(it.key(), QStringLiteral("<missing>")).toStdString(), it.value().toStdString())
            << it.key().toStdString();
}

} // namespace
