/*
 * Checks how text values from a configuration section become mail settings, how failures are
 * worded for the user, and how the sender factory is replaced. The settings and wording tests
 * compare plain return values and need no server. The factory test changes state shared by the
 * whole process, so it has to put the default back before it ends.
 */
#include "platform/mail/MailExceptions.h"
#include "platform/mail/TMailSettings.h"

#include <gtest/gtest.h>

namespace {

// The first group holds the raw texts as the section would give them, the second the settings
// expected from them. UseAExchange works in reverse: "S" there means that no login is made.
struct CorreoCase {
    const char* Name;
    const char* Port;
    const char* UseASSL;
    const char* UseAExchange;
    const char* UseTLS;
    int ExpectedPort;
    bool ExpectedSSL;
    bool ExpectedTLS;
    bool ExpectedAuthenticate;
};

class FromCorreoSectionTest : public ::testing::TestWithParam<CorreoCase> {};

TEST_P(FromCorreoSectionTest, MapsTheSectionFlags) {
    const CorreoCase& c = GetParam();
    const TMailSettings s = FromCorreoSection(
        QStringLiteral(" mail.example.com "), QString::fromLatin1(c.Port), QString::fromLatin1(c.UseASSL),
        QString::fromLatin1(c.UseAExchange), QString::fromLatin1(c.UseTLS),
        QStringLiteral("buzon@example.com"), QStringLiteral("clave"));
    EXPECT_EQ(s.Host, QStringLiteral("mail.example.com"));
    EXPECT_EQ(s.Port, c.ExpectedPort);
    EXPECT_EQ(s.UseSSL, c.ExpectedSSL);
    EXPECT_EQ(s.UseTLS, c.ExpectedTLS);
    EXPECT_EQ(s.Authenticate, c.ExpectedAuthenticate);
    EXPECT_EQ(s.User, QStringLiteral("buzon@example.com"));
    EXPECT_EQ(s.Password, QStringLiteral("clave"));
}

// Only S counts as yes, in either case and with blanks around it, so "Y", "X" and "1" all read as
// no. A port that is empty, not entirely numeric or above 65535 becomes 0: "25a" gives 0, not 25,
// while " 2525 " is trimmed and gives 2525.
INSTANTIATE_TEST_SUITE_P(
    Flags, FromCorreoSectionTest,
    ::testing::Values(CorreoCase{"Defaults", "0", "N", "N", "N", 0, false, false, true},
                      CorreoCase{"ImplicitTls", "465", "S", "N", "N", 465, true, false, true},
                      CorreoCase{"ExplicitTls", "587", "N", "N", "S", 587, false, true, true},
                      // Both flags: the TLS layer is there for STARTTLS, not a second handshake on connect.
                      CorreoCase{"BothMeanStartTls", "587", "S", "N", "S", 587, false, true, true},
                      CorreoCase{"ExchangeNoLogin", "25", "N", "S", "N", 25, false, false, false},
                      CorreoCase{"LowerCaseAndBlanks", " 2525 ", " s", "s ", "n", 2525, true, false, false},
                      CorreoCase{"EmptyValues", "", "", "", "", 0, false, false, true},
                      CorreoCase{"PortNotANumber", "25a", "N", "N", "N", 0, false, false, true},
                      CorreoCase{"PortOutOfRange", "70000", "N", "N", "N", 0, false, false, true},
                      CorreoCase{"OtherLetters", "25", "Y", "X", "1", 25, false, false, true}),
    [](const ::testing::TestParamInfo<CorreoCase>& info) { return std::string(info.param.Name); });

TEST(MailFailureTexts, AreWordedForTheNotesForm) {
    // The connect text separates its two lines with a lone CR, while the send text uses CRLF and
    // adds the class name. The tests compare these characters exactly.
    const EMailConnectError connect(QStringLiteral("Couldn't connect to server"), 7);
    EXPECT_EQ(ConnectFailureText(QStringLiteral("smtp.example.com"), connect),
              QStringLiteral(
                  "Imposible conectar con el servidor \"smtp.example.com\"\rCouldn't connect to server"));
    const EMailSendError send(QStringLiteral("Login denied"), 67);
    EXPECT_EQ(SendFailureText(send),
              QStringLiteral("Error enviando correo electrónico. \r\nEMailSendError: Login denied"));
    // Catching through the base keeps the real class in the text.
    const EMailError& base = send;
    EXPECT_TRUE(SendFailureText(base).contains(QStringLiteral("EMailSendError: ")));
}

} // namespace

#include "platform/mail/TCurlMailSender.h"

namespace {

// Does nothing in its three methods; it exists so that dynamic_cast can tell it from the default
// sender.
class RecordingSender : public TMailSender {
public:
    void Connect(const TMailSettings&) override {}
    void Send(const TMailMessage&) override {}
    void Disconnect() override {}
};

TEST(MailSenderFactory, CurlByDefaultAndReplaceable) {
    EXPECT_NE(dynamic_cast<TCurlMailSender*>(CreateMailSender().get()), nullptr);
    SetMailSenderFactory([] { return std::make_unique<RecordingSender>(); });
    EXPECT_NE(dynamic_cast<RecordingSender*>(CreateMailSender().get()), nullptr);
    // An empty function restores the default. Without this step, later tests in the same process
    // would get the replacement.
    SetMailSenderFactory({});
    EXPECT_NE(dynamic_cast<TCurlMailSender*>(CreateMailSender().get()), nullptr);
}

} // namespace
