// UTF-8 from UTF-16, as the Windows program prints a path: code points at
// each boundary of the encoding's lengths, surrogate pairs, and surrogates
// without their partner, which become U+FFFD.
#include "datafile/utf16_to_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8_of(const std::u16string& s)
{
    std::string out(utf8_room(s.size()) + 8, '#');
    std::size_t n = utf16_to_utf8(s.data(), s.size(), &out[0]);
    EXPECT_LE(n, utf8_room(s.size())) << "more bytes than utf8_room allows";
    EXPECT_EQ(out.substr(utf8_room(s.size())), std::string(8, '#')) << "wrote past its room";
    out.resize(n);
    return out;
}

TEST(Utf16ToUtf8, EncodesEveryLengthAtItsBoundaries)
{
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"d.dat", "d.dat"},
        {std::u16string(1, u'\0'), std::string(1, '\0')},
        {u"\u007F", "\x7F"},
        {u"\u0080", "\xC2\x80"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\uD7FF", "\xED\x9F\xBF"},
        {u"\uE000", "\xEE\x80\x80"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {u"\u03BB-donn\u00E9es/d.dat", "\xCE\xBB-donn\xC3\xA9" "es/d.dat"},
        {u"C:\\\u20AC\\\u65E5\u672C.dat", "C:\\\xE2\x82\xAC\\\xE6\x97\xA5\xE6\x9C\xAC.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_of(c.in), c.out);
}

TEST(Utf16ToUtf8, ASurrogateWithoutItsPartnerIsTheReplacementCharacter)
{
    const std::string fffd = "\xEF\xBF\xBD";
    const char16_t high = 0xD83D, low = 0xDE00, last_high = 0xDBFF, first_low = 0xDC00;
    const std::string pair = "\xF0\x9F\x98\x80";  // high, low: U+1F600
    const struct {
        std::u16string in;
        std::string out;
    } cases[] = {
        {{high}, fffd},
        {{low}, fffd},
        {{last_high}, fffd},
        {{first_low}, fffd},
        {{u'a', high}, "a" + fffd},
        {{high, u'a'}, fffd + "a"},
        {{low, high}, fffd + fffd},
        {{high, high, low}, fffd + pair},
        {{high, low, low}, pair + fffd},
        {{low, u'/', high, low}, fffd + "/" + pair},
        {{last_high, first_low}, "\xF4\x8F\xB0\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_of(c.in), c.out);
}

TEST(Utf16ToUtf8, TheRoomSufficesForTheLongestText)
{
    // Three bytes a unit: units of three bytes each, and lone surrogates
    // between pairs, which take four bytes for two units.
    const std::u16string three(100, u'\uFFFF');
    EXPECT_EQ(utf8_of(three).size(), utf8_room(three.size()));
    std::u16string mixed;
    for (int i = 0; i < 50; ++i)
        mixed += {char16_t(0xDC00), char16_t(0xD800), char16_t(0xDC00)};
    EXPECT_EQ(utf8_of(mixed).size(), 50u * (3 + 4));
}

} // namespace
