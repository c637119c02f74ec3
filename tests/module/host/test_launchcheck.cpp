/*
 * Checks the launch gate VerificarLanzamiento from outside: a one-time permission comes either as
 * a parameter string handed to the ZelParams library or as a registry mark, and each test plants
 * one, both or neither and then reads the refusal message. Code 2 needs one of the two, code 0
 * passes without them, and a call uses up whatever was planted, so the order of calls inside a
 * test matters.
 */
#include "module/host/Gn_globa.h"

#include "platform/rtl/DynLibs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TRegistry.h"
#include "platform/rtl/WideStrings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kRefused =
    "No ha ejecutado el programa a través del Menú TESMAR HCM o el tiempo de sesión ha sido superado.";

class LaunchCheck : public ::testing::Test {
protected:
    void SetUp() override { qputenv("TESMAR_ROOT", root.path().toUtf8()); }
    void TearDown() override { qunsetenv("TESMAR_ROOT"); }

    /// What the host does before it starts a program.
    static void LeaveParameters(const QString& text) {
        HMODULE lib = LoadLibrary("ZelParams.dll");
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(lib, nullptr) << GetLoadLibraryError().toStdString();
        auto setParams = reinterpret_cast<void (*)(BSTR)>(GetProcAddress(lib, "SetParams"));
        ASSERT_NE(setParams, nullptr);
        BSTR value = QStringToBSTR(text);
        setParams(value);
        SysFreeString(value);
    }
    static void WriteMark(const QString& mark) {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        // True lets OpenKey create the key when it is absent.
        ASSERT_TRUE(reg.OpenKey("CoSymUndoAsq", true));
        reg.WriteString("CusVerK", mark);
        reg.CloseKey();
    }
    static QString ReadMark() {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        // Kept apart from an emptied mark, which reads as an empty string.
        if (!reg.OpenKey("CoSymUndoAsq", false)) return "<no key>";
        return reg.ReadString("CusVerK");
    }
    static QString CheckMessage(int code) {
        try {
            VerificarLanzamiento(code);
            // An empty string stands for no exception.
            return QString();
        } catch (const Exception& e) {
            return e.Message();
        }
    }

    QTemporaryDir root;
};

TEST_F(LaunchCheck, WithoutParametersOrMarkCodeTwoIsRefused) {
    EXPECT_EQ(CheckMessage(2), QString::fromUtf8(kRefused));
    EXPECT_EQ(CheckMessage(0), QString());  // a valid session needs neither
}

TEST_F(LaunchCheck, ParametersPassOnceAndAreConsumed) {
    LeaveParameters("ZPelmar;criterio");
    EXPECT_EQ(CheckMessage(2), QString());
    EXPECT_EQ(CheckMessage(2), QString::fromUtf8(kRefused));
}

TEST_F(LaunchCheck, MarkPassesOnceAndIsEmptiedNotRemoved) {
    WriteMark("1");
    EXPECT_EQ(CheckMessage(2), QString());
    EXPECT_EQ(ReadMark(), "");
    EXPECT_EQ(CheckMessage(2), QString::fromUtf8(kRefused));
}

TEST_F(LaunchCheck, BothSourcesAreConsumedWhateverTheOutcome) {
    LeaveParameters("x");
    WriteMark("1");
    EXPECT_EQ(CheckMessage(0), QString());
    // Code 0 did not need the mark, yet the mark is emptied, and the later code 2 finds no
    // parameters either.
    EXPECT_EQ(ReadMark(), "");
    EXPECT_EQ(CheckMessage(2), QString::fromUtf8(kRefused));
}

}  // namespace
