/*
 * Allocates, measures, copies and frees the UTF-16 strings that cross the library boundary, and
 * converts them to and from QString. In both prefixed kinds the pointer handed out is that of the
 * first character, with the bookkeeping in front of it, so the functions step back by 4 bytes for
 * a BSTR or 12 for a counted string. The two layouts must not be mixed: a BSTR has one owner and
 * ends in SysFreeString, while a counted string is shared through CountedStringAddRef and ends in
 * CountedStringRelease.
 */
#include "platform/rtl/WideStrings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

std::uint32_t* lengthPrefix(const char16_t* bstr) {
    return reinterpret_cast<std::uint32_t*>(const_cast<char*>(reinterpret_cast<const char*>(bstr)) - 4);
}

// Valid only for the exact pointer a counted string was handed out as; a pointer further into the
// text would read characters as header.
TCountedStrHeader* headerOf(const char16_t* str) {
    return reinterpret_cast<TCountedStrHeader*>(const_cast<char*>(reinterpret_cast<const char*>(str)) -
                                                sizeof(TCountedStrHeader));
}

std::size_t wideLength(const char16_t* text) {
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
    // Prefix, characters and NUL take length * 2 + 6 bytes, and the limit keeps that sum within 32
    // bits. A length of 3 needs 4 + 6 + 2 = 12 bytes and stores 6 as its prefix.
    if (length > (std::numeric_limits<std::uint32_t>::max() - 6) / 2) return nullptr;
    const std::size_t bytes = std::size_t(length) * 2;
    char* block = static_cast<char*>(std::malloc(4 + bytes + 2));
    if (!block) return nullptr;
    const std::uint32_t prefix = std::uint32_t(bytes);
    std::memcpy(block, &prefix, 4);
    auto* chars = reinterpret_cast<char16_t*>(block + 4);
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

BSTR SysAllocString(const char16_t* text) {
    if (!text) return nullptr;
    return SysAllocStringLen(text, std::uint32_t(wideLength(text)));
}

// malloc returned the address of the prefix, so that address has to go back to free, not the
// characters'.
void SysFreeString(BSTR bstr) {
    if (bstr) std::free(reinterpret_cast<char*>(bstr) - 4);
}

std::uint32_t SysStringByteLen(const char16_t* bstr) {
    return bstr ? *lengthPrefix(bstr) : 0;
}
std::uint32_t SysStringLen(const char16_t* bstr) {
    return SysStringByteLen(bstr) / 2;
}

int SysReAllocStringLen(BSTR* bstr, const char16_t* text, std::uint32_t length) {
    if (!bstr) return 0;
    // Copy first: `text` may point into the old string.
    BSTR fresh = SysAllocStringLen(text, length);
    // On failure the old string stays in place and still belongs to the caller.
    if (!fresh) return 0;
    SysFreeString(*bstr);
    *bstr = fresh;
    return 1;
}

int SysReAllocString(BSTR* bstr, const char16_t* text) {
    if (!bstr) return 0;
    // Null text is a success that leaves a null BSTR, whereas an empty text allocates a block of
    // length 0.
    if (!text) {
        SysFreeString(*bstr);
        *bstr = nullptr;
        return 1;
    }
    return SysReAllocStringLen(bstr, text, std::uint32_t(wideLength(text)));
}

BSTR QStringToBSTR(const QString& text) {
    return SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), std::uint32_t(text.size()));
}

QString BSTRToQString(const char16_t* bstr) {
    if (!bstr) return QString();
    return QString::fromUtf16(bstr, qsizetype(SysStringLen(bstr)));
}

QString WidePtrToQString(const char16_t* text) {
    if (!text) return QString();
    return QString::fromUtf16(text, qsizetype(wideLength(text)));
}

// The result starts with one reference that the caller must give up through CountedStringRelease.
// Two characters take 12 + 6 = 18 bytes. Running out of memory throws here, unlike the BSTR
// functions, which return null.
char16_t* NewCountedString(const QString& text) {
    const std::size_t length = std::size_t(text.size());
    char* block = static_cast<char*>(std::malloc(sizeof(TCountedStrHeader) + (length + 1) * 2));
    if (!block) throw std::bad_alloc();
    const TCountedStrHeader header{CP_UTF16, 2, 1, std::int32_t(length)};
    std::memcpy(block, &header, sizeof header);
    auto* chars = reinterpret_cast<char16_t*>(block + sizeof(TCountedStrHeader));
    std::memcpy(chars, text.utf16(), length * 2);
    chars[length] = 0;
    return chars;
}

void CountedStringAddRef(const char16_t* str) {
    if (!str) return;
    TCountedStrHeader* h = headerOf(str);
    // atomic_ref makes the count thread-safe while the header stays a plain 12-byte struct.
    std::atomic_ref<std::int32_t> count(h->RefCnt);
    // A constant must not be written to at all, since its static storage may be read-only; hence
    // the test before the addition.
    if (count.load() < 0) return;
    count.fetch_add(1);
}

void CountedStringRelease(const char16_t* str) {
    if (!str) return;
    TCountedStrHeader* h = headerOf(str);
    std::atomic_ref<std::int32_t> count(h->RefCnt);
    if (count.load() < 0) return;
    // fetch_sub returns the count before the subtraction, so exactly one caller sees 1 and frees.
    // The block begins at the header, not at the characters.
    if (count.fetch_sub(1) == 1) std::free(h);
}

const TCountedStrHeader* CountedStringHeader(const char16_t* str) {
    return str ? headerOf(str) : nullptr;
}
int CountedStringLength(const char16_t* str) {
    return str ? headerOf(str)->Length : 0;
}
int CountedStringRefCount(const char16_t* str) {
    return str ? headerOf(str)->RefCnt : 0;
}

QString CountedStringToQString(const char16_t* str) {
    if (!str) return QString();
    return QString::fromUtf16(str, qsizetype(headerOf(str)->Length));
}
