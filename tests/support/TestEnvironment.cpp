// Linked into every test program: the environment the tests expect, also when a test program is
// started by hand rather than through ctest. Each test process gets a folder of its own that
// stands for the home (desktop, settings, caches) and the suite root, so that nothing a test
// does lands in the real ones; the folder goes when the process ends.

#include <QByteArray>
#include <QDir>
#include <QtGlobal>
#include <cstdlib>

namespace {

struct TestEnvironment {
    QByteArray Folder;

    TestEnvironment() {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qEnvironmentVariableIsSet("TESMAR_SOURCE_DIR")) qputenv("TESMAR_SOURCE_DIR", TESMAR_TEST_SOURCE_DIR);
        if (!qEnvironmentVariableIsSet("TESMAR_BINARY_DIR")) qputenv("TESMAR_BINARY_DIR", TESMAR_TEST_BINARY_DIR);

        QByteArray base = qgetenv("TMPDIR");
        if (base.isEmpty()) base = "/tmp";
        QByteArray pattern = base + "/tesmar-test-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        Folder = pattern;
        const QByteArray home = Folder + "/home";
        for (const char* sub : {"/home/Desktop", "/home/.config", "/home/.cache", "/home/.local/share", "/root"})
            QDir().mkpath(QString::fromLocal8Bit(Folder + sub));
        qputenv("HOME", home);
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("XDG_CACHE_HOME", home + "/.cache");
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_DESKTOP_DIR", home + "/Desktop");
        qputenv("TESMAR_ROOT", Folder + "/root");
    }
    ~TestEnvironment() { QDir(QString::fromLocal8Bit(Folder)).removeRecursively(); }
} const gTestEnvironment;

}  // namespace
