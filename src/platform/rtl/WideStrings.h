#pragma once
// The string kinds that cross the module's library boundary, all UTF-16:
// - COM wide string (BSTR): a pointer to NUL-terminated characters preceded by a 32-bit byte
//   length, from the system allocator below; a null pointer is the empty string.
// - Plain wide pointer: NUL-terminated characters; null is the empty string.
// - Counted string: NUL-terminated characters preceded by 12 bytes, in address order: 16-bit code
//   page (1200), 16-bit element size (2), 32-bit reference count (-1 marks a constant that is never
//   changed or freed), 32-bit length in characters.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

using WideChar = char16_t;
using BSTR = char16_t*;

/// A copy of the NUL-terminated text; null for a null argument.
BSTR SysAllocString(const char16_t* text);
/// `length` characters copied from `text` (zeros when `text` is null), then a NUL.
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length);
/// Frees a BSTR; null is allowed.
void SysFreeString(BSTR bstr);
/// Characters of the BSTR (from its length prefix); 0 for null.
std::uint32_t SysStringLen(const char16_t* bstr);
std::uint32_t SysStringByteLen(const char16_t* bstr);
/// Replaces *bstr with a new copy of `text`, freeing the old one; 1 on success.
int SysReAllocString(BSTR* bstr, const char16_t* text);
int SysReAllocStringLen(BSTR* bstr, const char16_t* text, std::uint32_t length);

/// A new BSTR holding `text` (the caller frees it); an empty text still gives a BSTR.
BSTR QStringToBSTR(const QString& text);
/// The BSTR's text, embedded NULs included; "" for null.
QString BSTRToQString(const char16_t* bstr);
/// A plain wide pointer's text up to its NUL; "" for null.
QString WidePtrToQString(const char16_t* text);

struct TBSTRDeleter {
    void operator()(char16_t* bstr) const { SysFreeString(bstr); }
};
/// Owns a BSTR and frees it with SysFreeString.
using TBSTRHolder = std::unique_ptr<char16_t, TBSTRDeleter>;
/// A new BSTR holding `text`, freed when the holder goes.
inline TBSTRHolder OwnedBSTR(const QString& text) {
    return TBSTRHolder(QStringToBSTR(text));
}

struct TCountedStrHeader {
    std::uint16_t CodePage;
    std::uint16_t ElemSize;
    std::int32_t RefCnt;
    std::int32_t Length;
};
static_assert(sizeof(TCountedStrHeader) == 12, "the counted string header is 12 bytes");

constexpr std::uint16_t CP_UTF16 = 1200;

/// A new counted string with reference count 1.
char16_t* NewCountedString(const QString& text);
/// Raises the reference count; constants (-1) and null are left alone.
void CountedStringAddRef(const char16_t* str);
/// Lowers the reference count and frees the string when it reaches 0; constants and null are
/// left alone.
void CountedStringRelease(const char16_t* str);
/// The header in front of the characters; null for null.
const TCountedStrHeader* CountedStringHeader(const char16_t* str);
int CountedStringLength(const char16_t* str);
int CountedStringRefCount(const char16_t* str);
/// The text, `Length` characters; "" for null.
QString CountedStringToQString(const char16_t* str);

/// A counted-string constant in static storage: header with count -1, then the characters.
template <std::size_t N> struct TCountedStringConstant {
    TCountedStrHeader Header;
    char16_t Chars[N];

    constexpr explicit TCountedStringConstant(const char16_t (&text)[N])
        : Header{CP_UTF16, 2, -1, std::int32_t(N - 1)}, Chars{} {
        for (std::size_t i = 0; i < N; ++i)
            Chars[i] = text[i];
    }
    const char16_t* Ptr() const { return Chars; }
};
