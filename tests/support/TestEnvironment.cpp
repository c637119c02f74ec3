// Linked into every test program: the environment the tests expect, also when a test program is
// started by hand rather than through ctest.

#include <QByteArray>
#include <QtGlobal>

namespace {

struct TestEnvironment {
    TestEnvironment() {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!qEnvironmentVariableIsSet("TESMAR_SOURCE_DIR")) qputenv("TESMAR_SOURCE_DIR", TESMAR_TEST_SOURCE_DIR);
        if (!qEnvironmentVariableIsSet("TESMAR_BINARY_DIR")) qputenv("TESMAR_BINARY_DIR", TESMAR_TEST_BINARY_DIR);
    }
} const gTestEnvironment;

}  // namespace
