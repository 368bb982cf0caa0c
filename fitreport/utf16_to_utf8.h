// UTF-8 from UTF-16: Windows gives the command line as UTF-16, and the
// program prints a path from it as UTF-8, the encoding of all it prints.
#ifndef FITREPORT_UTF16_TO_UTF8_H
#define FITREPORT_UTF16_TO_UTF8_H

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

// Writes the UTF-8 of the len UTF-16 units at s to out, which has room for
// utf8_room(len) bytes, and returns the number of bytes written.  A high
// surrogate followed by a low one is the code point of the pair; a
// surrogate without its partner becomes U+FFFD, the replacement character,
// and the unit after it is read afresh.  Unit is any 16-bit type: char16_t,
// or wchar_t on Windows.
template <typename Unit>
std::size_t utf16_to_utf8(const Unit* s, std::size_t len, char* out)
{
    static_assert(sizeof(Unit) == 2, "UTF-16 comes in 16-bit units");
    std::size_t n = 0;
    for (std::size_t i = 0; i < len; ++i) {
        std::uint32_t c = static_cast<std::uint16_t>(s[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < len) {
            std::uint32_t low = static_cast<std::uint16_t>(s[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        n += put_utf8(out + n, c);
    }
    return n;
}

#endif
