// UTF-8 from UTF-16, the encoding of all the program prints and reads: a
// Windows path, which comes as UTF-16, for the opening error, and a data
// file in UTF-16 (as Windows PowerShell 5.1 and Notepad's "Unicode" write
// it), which the reader takes as its UTF-8.
#ifndef DATAFILE_UTF16_TO_UTF8_H
#define DATAFILE_UTF16_TO_UTF8_H

#include <cstddef>
#include <cstdint>

// Bytes that utf16_to_utf8 may write for len units: three for a unit alone,
// four for a pair of surrogates, which is two units.
constexpr std::size_t utf8_room(std::size_t len)
{
    return 3 * len;
}

// Writes the UTF-8 of the code point c (at most U+10FFFF) at p and returns
// the number of bytes, 1 to 4.
inline std::size_t put_utf8(char* p, std::uint32_t c)
{
    if (c < 0x80) {
        p[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        p[0] = static_cast<char>(0xC0 | c >> 6);
        p[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        p[0] = static_cast<char>(0xE0 | c >> 12);
        p[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        p[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    p[0] = static_cast<char>(0xF0 | c >> 18);
    p[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    p[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    p[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// U+FFFD, the replacement character, for a surrogate without its partner.
constexpr std::uint32_t replacement_character = 0xFFFD;

// UTF-16 unit by unit.  A high surrogate is kept in high (0: none) until
// the unit after it: a low one makes the code point of the pair; anything
// else, or the end of the units, makes the high one U+FFFD, and the unit
// after it is read afresh.  A low surrogate without a high one before it is
// U+FFFD.

// Writes at p what the unit gives, 0 to 6 bytes, and returns the number.
inline std::size_t put_utf16_unit(char* p, std::uint32_t& high, std::uint32_t unit)
{
    std::size_t n = 0;
    if (high != 0) {
        std::uint32_t first = high;
        high = 0;
        if (unit >= 0xDC00 && unit < 0xE000)
            return put_utf8(p, 0x10000 + ((first - 0xD800) << 10) + (unit - 0xDC00));
        n = put_utf8(p, replacement_character);
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        high = unit;
        return n;
    }
    if (unit >= 0xDC00 && unit < 0xE000)
        unit = replacement_character;
    return n + put_utf8(p + n, unit);
}

// After the last unit: writes U+FFFD for a high surrogate still kept, and
// returns the number of bytes, 0 or 3.
inline std::size_t end_utf16(char* p, std::uint32_t& high)
{
    if (high == 0)
        return 0;
    high = 0;
    return put_utf8(p, replacement_character);
}

// Writes the UTF-8 of the len UTF-16 units at s to out, which has room for
// utf8_room(len) bytes, and returns the number of bytes written.  Unit is
// any 16-bit type: char16_t, or wchar_t on Windows.
template <typename Unit>
std::size_t utf16_to_utf8(const Unit* s, std::size_t len, char* out)
{
    static_assert(sizeof(Unit) == 2, "UTF-16 comes in 16-bit units");
    std::uint32_t high = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < len; ++i)
        n += put_utf16_unit(out + n, high, static_cast<std::uint16_t>(s[i]));
    return n + end_utf16(out + n, high);
}

#endif
