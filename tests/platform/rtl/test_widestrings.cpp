/*
 * Checks two kinds of UTF-16 string whose pointer addresses the first character while the header
 * lies in the bytes just before it. A BSTR has a 4-byte length there, and a counted string has 12
 * bytes that end in its reference count and length. The tests compare raw memory first and then go
 * through the access functions, which must agree with it. Allocation is explicit, so each string
 * made here needs its matching free, holder or release.
 */
#include "platform/rtl/WideStrings.h"

#include "QtPrinters.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copies total bytes, starting the given number of bytes ahead of the characters. The range must
// stay inside the allocation: two characters of a BSTR take 4 + 4 + 2 = 10 bytes, the final NUL
// included.
QByteArray bytesAround(const void* chars, int before, int total) {
    return QByteArray(static_cast<const char*>(chars) - before, total);
}

TEST(Bstr, LayoutIsByteLengthThenCharactersThenNul) {
    BSTR s = SysAllocString(u"Añ");
    // An ASSERT, because the next check reads memory just ahead of this pointer.
    ASSERT_NE(s, nullptr);
    // Little-endian prefix 4 = two characters, then 'A', 'ñ' (U+00F1), NUL.
    EXPECT_EQ(bytesAround(s, 4, 10), QByteArray("\x04\x00\x00\x00"
                                                "A\x00"
                                                "\xF1\x00"
                                                "\x00\x00",
                                                10));
    // The prefix holds bytes, so the character count is half of it: 4 bytes, 2 characters.
    EXPECT_EQ(SysStringLen(s), 2u);
    EXPECT_EQ(SysStringByteLen(s), 4u);
    EXPECT_EQ(BSTRToQString(s), "Añ");
    SysFreeString(s);
}

TEST(Bstr, NullIsEmptyAndLengthsComeFromThePrefix) {
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(BSTRToQString(nullptr), "");
    EXPECT_EQ(WidePtrToQString(nullptr), "");
    SysFreeString(nullptr);

    // The length is passed in and kept in the prefix, so a NUL in the middle is ordinary data.
    const char16_t withNul[] = {u'a', 0, u'b'};
    TBSTRHolder embedded(SysAllocStringLen(withNul, 3));
    EXPECT_EQ(SysStringLen(embedded.get()), 3u);
    EXPECT_EQ(BSTRToQString(embedded.get()), QString::fromUtf16(withNul, 3));
    EXPECT_EQ(WidePtrToQString(embedded.get()), "a"); // a plain pointer stops at the NUL

    // Without a source the characters are zeroed, but the prefix still says 4 bytes.
    TBSTRHolder zeros(SysAllocStringLen(nullptr, 2));
    EXPECT_EQ(bytesAround(zeros.get(), 4, 10), QByteArray("\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00", 10));

    // An empty text gets a real allocation with length 0 and a NUL, unlike the null pointer above.
    TBSTRHolder empty(QStringToBSTR(""));
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(SysStringLen(empty.get()), 0u);
    EXPECT_EQ(empty.get()[0], 0);
}

TEST(Bstr, ReallocReplacesTheVariable) {
    BSTR var = QStringToBSTR("viejo");
    ASSERT_EQ(SysReAllocString(&var, u"nuevo valor"), 1);
    EXPECT_EQ(BSTRToQString(var), "nuevo valor");
    // Skips the six characters of "nuevo " and takes the five of "valor". The source lies in the
    // string being replaced, so it must be copied before the old memory is released.
    ASSERT_EQ(SysReAllocStringLen(&var, var + 6, 5), 1); // source inside the old string
    EXPECT_EQ(BSTRToQString(var), "valor");
    ASSERT_EQ(SysReAllocString(&var, nullptr), 1);
    EXPECT_EQ(var, nullptr);
}

TEST(CountedString, LayoutAndReferenceCounting) {
    // The new string starts with one reference, owned by this test. Three characters need 12 + 6 +
    // 2 = 20 bytes.
    char16_t* s = NewCountedString("800");
    // 1200 (0x04B0), 2, count 1, length 3, then "800" and NUL.
    EXPECT_EQ(bytesAround(s, 12, 20), QByteArray("\xB0\x04"
                                                 "\x02\x00"
                                                 "\x01\x00\x00\x00"
                                                 "\x03\x00\x00\x00"
                                                 "8\x00"
                                                 "0\x00"
                                                 "0\x00"
                                                 "\x00\x00",
                                                 20));
    EXPECT_EQ(CountedStringToQString(s), "800");
    EXPECT_EQ(CountedStringLength(s), 3);
    // Each added reference needs its own release; the count goes 1, 2, 1 and the last release ends
    // the life of s.
    CountedStringAddRef(s);
    EXPECT_EQ(CountedStringRefCount(s), 2);
    CountedStringRelease(s);
    EXPECT_EQ(CountedStringRefCount(s), 1);
    CountedStringRelease(s); // frees it
    EXPECT_EQ(CountedStringToQString(nullptr), "");
    EXPECT_EQ(CountedStringLength(nullptr), 0);
    CountedStringAddRef(nullptr);
    CountedStringRelease(nullptr);
}

TEST(CountedString, ConstantsAreNeverChanged) {
    // A count of -1, seen as four \xFF bytes, marks a constant that takes no part in counting.
    static const TCountedStringConstant kAncho(u"600");
    EXPECT_EQ(bytesAround(kAncho.Ptr(), 12, 20), QByteArray("\xB0\x04"
                                                            "\x02\x00"
                                                            "\xFF\xFF\xFF\xFF"
                                                            "\x03\x00\x00\x00"
                                                            "6\x00"
                                                            "0\x00"
                                                            "0\x00"
                                                            "\x00\x00",
                                                            20));
    CountedStringAddRef(kAncho.Ptr());
    // Released once more than it was referenced: a counted string would lose a reference, but here
    // the count must stay at -1 and the text readable.
    CountedStringRelease(kAncho.Ptr());
    CountedStringRelease(kAncho.Ptr());
    EXPECT_EQ(CountedStringRefCount(kAncho.Ptr()), -1);
    EXPECT_EQ(CountedStringToQString(kAncho.Ptr()), "600");
}

} // namespace
