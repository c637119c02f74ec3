/*
 * Checks two helpers with tables of inputs and expected results: the guess of a MIME type from a
 * file name, and the test that an address may be used in the SMTP envelope. The functions take
 * plain text, so no file needs to exist and no server runs.
 */
#include "platform/mail/MimeMessage.h"

#include <gtest/gtest.h>

namespace {

TEST(GuessMimeType, FromTheExtension) {
    // Upper case must not matter, and both an unknown extension and a missing one fall back to
    // application/octet-stream.
    const struct {
        const char* File;
        const char* Type;
    } cases[] = {
        {"informe.pdf", "application/pdf"},
        {"INFORME.PDF", "application/pdf"},
        {"notas.txt", "text/plain"},
        {"foto.png", "image/png"},
        {"foto.jpeg", "image/jpeg"},
        {"carta.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"datos.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"archivo.zzqqxx", "application/octet-stream"},
        {"sin_extension", "application/octet-stream"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuessMimeType(QString::fromLatin1(c.File)), QString::fromLatin1(c.Type)) << c.File;
}

TEST(IsValidMailAddress, RefusesWhatCouldBreakTheEnvelope) {
    const struct {
        const char* Address;
        bool Valid;
    } cases[] = {
        {"ana@example.com", true},
        {"a.b+tag@sub.example.co", true},
        {"", false},
        {"sin-arroba", false},
        {"@example.com", false},
        {"ana@", false},
        {"ana@example.com>\r\nRCPT TO:<otro@example.com", false},
        {"ana @example.com", false},
        {"<ana@example.com>", false},
        {"ana@example.com,otro@example.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsValidMailAddress(QString::fromLatin1(c.Address)), c.Valid) << c.Address;
    // Kept out of the table because the table is read as Latin-1, which would turn the two UTF-8
    // bytes of é into two other characters.
    EXPECT_FALSE(IsValidMailAddress(QStringLiteral("josé@example.com")));
}

} // namespace
