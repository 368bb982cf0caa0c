// The reader's tokens and their lines, from buffers and from streams in blocks of every size.
#include "datafile/input.h"
#include "tests/scratch_file.h"
#include "tools/random_numbers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#endif

namespace {

// The tokens of bytes, "<long>" for an overlong one, then the final status.
std::vector<std::string> drain(input& in)
{
    std::vector<std::string> out;
    const char* text;
    std::size_t len;
    int last;
    while ((last = next_token(in, text, len)) == token_ok || last == token_too_long)
        out.push_back(last == token_ok ? std::string(text, len) : "<long:" + std::string(text, 3) + ">");
    out.push_back(last == token_end ? "<end>" : "<error>");
    return out;
}

std::vector<std::string> tokens_of_buffer(const std::string& bytes)
{
    input in;
    input_from_buffer(in, bytes.data(), bytes.size());
    return drain(in);
}

std::vector<std::string> tokens_of_stream(const std::string& bytes, std::size_t block_size)
{
    std::FILE* f = scratch_file();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    input in;
    std::vector<char> block(block_size + input_padding);
    input_from_stream(in, f, block.data(), block.size());
    std::vector<std::string> out = drain(in);
    std::fclose(f);
    return out;
}

const char white_and_nul[] = " 4\t2\r\n1\v\f-3 a\0b\n";

TEST(NextToken, SplitsOnCLocaleWhiteSpaceOnly)
{
    std::string bytes(white_and_nul, sizeof white_and_nul - 1);
    std::vector<std::string> expected = {"4", "2", "1", "-3", std::string("a\0b", 3), "<end>"};
    EXPECT_EQ(tokens_of_buffer(bytes), expected);
    EXPECT_EQ(tokens_of_stream(bytes, 1 << 16), expected);
}

// The white space of the C locale, every byte value against isspace (the
// tests run in the C locale).
TEST(NextToken, WhiteSpaceIsTheCLocalesForEveryByte)
{
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(is_space(static_cast<char>(byte)), std::isspace(byte) != 0) << byte;
}

TEST(NextToken, OverlongTokenIsReportedWholeAndReadingGoesOn)
{
    std::string bytes = std::string(token_max, '1') + " " + std::string(token_max + 1, '2') + " 3";
    std::vector<std::string> expected = {std::string(token_max, '1'), "<long:222>", "3", "<end>"};
    EXPECT_EQ(tokens_of_buffer(bytes), expected);
    EXPECT_EQ(tokens_of_stream(bytes, 1 << 16), expected);
    EXPECT_EQ(tokens_of_stream(bytes, 7), expected);
}

TEST(NextToken, BlockBoundariesDoNotChangeTheTokens)
{
    std::string bytes = "12 345\t6789  0.125e-3\n" + std::string(300, 'x') + " -7 8";
    std::vector<std::string> expected = tokens_of_buffer(bytes);
    ASSERT_EQ(expected.size(), 8u);
    for (std::size_t block = 1; block <= 40; ++block)
        EXPECT_EQ(tokens_of_stream(bytes, block), expected) << "block of " << block;
}

TEST(NextToken, EmptyAndBlankInputEndAtOnce)
{
    for (const std::string& bytes : {std::string(), std::string(" \n\t "), std::string("\r\n")}) {
        EXPECT_EQ(tokens_of_buffer(bytes), std::vector<std::string>{"<end>"});
        EXPECT_EQ(tokens_of_stream(bytes, 3), std::vector<std::string>{"<end>"});
    }
}

// Each token with the line it starts on, "token@line".
std::vector<std::string> lines_of(input& in)
{
    std::vector<std::string> out;
    const char* text;
    std::size_t len;
    int last;
    while ((last = next_token(in, text, len)) == token_ok || last == token_too_long)
        out.push_back(std::string(text, len < 8 ? len : 8) + "@" + std::to_string(token_line(in, text)));
    return out;
}

std::vector<std::string> lines_of_stream(const std::string& bytes, std::size_t block_size)
{
    std::FILE* f = scratch_file();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    std::vector<char> block(block_size + input_padding);
    input in;
    input_from_stream(in, f, block.data(), block.size());
    std::vector<std::string> lines = lines_of(in);
    std::fclose(f);
    return lines;
}

TEST(TokenLine, CountsLineFeedsOnlyAndIsTheSameForEveryBlockSize)
{
    // CRLF ends one line, a lone CR none; a token may run across blocks.
    const std::string bytes = "4 2\r\n1\r2\n\n\n  " + std::string(20, '7') + "\n\t\v\f8\n9";
    const std::vector<std::string> expected = {"4@1", "2@1", "1@2", "2@2", "77777777@5", "8@6", "9@7"};
    input in;
    input_from_buffer(in, bytes.data(), bytes.size());
    EXPECT_EQ(lines_of(in), expected);
    for (std::size_t block = 1; block <= 40; ++block) {
        EXPECT_EQ(lines_of_stream(bytes, block), expected) << "block of " << block;
    }
}

TEST(TokenLine, LongInputsCountEveryLineFeed)
{
    // Random separators, and runs of line feeds long enough to fill each
    // lane of the sixteen-byte count past 255.
    std::mt19937_64 rng(5);
    std::string bytes;
    std::vector<std::string> expected;
    std::uint64_t line = 1;
    const char* separators[] = {" ", "\n", "\r\n", "\r", "\t", "\n\n", "  \n "};
    for (int i = 0; i < 30000; ++i) {
        std::string token = std::to_string(rng() % 100000);
        bytes += token;
        expected.push_back(token + "@" + std::to_string(line));
        std::string separator = i % 5000 == 4999 ? std::string(9000, '\n') : separators[rng() % 7];
        for (char ch : separator)
            line += ch == '\n';
        bytes += separator;
    }
    input in;
    input_from_buffer(in, bytes.data(), bytes.size());
    EXPECT_EQ(lines_of(in), expected);
    for (std::size_t block : {std::size_t(4093), std::size_t(1) << 16}) {
        EXPECT_EQ(lines_of_stream(bytes, block), expected) << "block of " << block;
    }
}

TEST(NextToken, AByteOrderMarkIsSkippedAtTheVeryStartOnly)
{
    // Anywhere but at the first byte, and in part, the mark's bytes belong
    // to a token, as any bytes that are not white space do.
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        std::string bytes;
        std::vector<std::string> tokens;
    } cases[] = {
        {mark + "4 2\r\n", {"4", "2", "<end>"}},
        {mark, {"<end>"}},
        {mark + "\n", {"<end>"}},
        {mark + mark + "4", {mark + "4", "<end>"}},
        {" " + mark + "4", {mark + "4", "<end>"}},
        {"4 " + mark + "2", {"4", mark + "2", "<end>"}},
        {"\xEF\xBB" "4", {"\xEF\xBB" "4", "<end>"}},
        {"\xEF\xBB", {"\xEF\xBB", "<end>"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokens_of_buffer(c.bytes), c.tokens) << c.bytes;
        for (std::size_t block : {std::size_t(3), std::size_t(4), std::size_t(1) << 16})
            EXPECT_EQ(tokens_of_stream(c.bytes, block), c.tokens) << c.bytes << ", block of " << block;
    }

    // The mark ends no line, so the lines are those of the rest.
    const std::string bytes = mark + "4\n\n2";
    const std::vector<std::string> expected = {"4@1", "2@3"};
    input in;
    input_from_buffer(in, bytes.data(), bytes.size());
    EXPECT_EQ(lines_of(in), expected);
    EXPECT_EQ(lines_of_stream(bytes, 3), expected);
}

// Text in UTF-16 of either byte order, its byte order mark first.
std::string utf16_bytes(const std::u16string& text, bool big_endian)
{
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

const std::size_t utf16_blocks[] = {2, 3, 4, 5, 7, 16, 4093, std::size_t(1) << 16};

TEST(Utf16Input, IsReadAsItsUtf8InEitherByteOrder)
{
    // Characters of one to four bytes in UTF-8, CRLF and LF line ends; the
    // tokens and their lines are those of the UTF-8 text.
    const std::u16string text = u"4 2\r\n1\u00E9 \U0001F600x\r\n\r\n \u20AC7\t-3.25\n";
    const std::string utf8 = "4 2\r\n1\xC3\xA9 \xF0\x9F\x98\x80x\r\n\r\n \xE2\x82\xAC" "7\t-3.25\n";
    const std::vector<std::string> expected = {"4@1", "2@1", "1\xC3\xA9@2", "\xF0\x9F\x98\x80x@2",
                                               "\xE2\x82\xAC" "7@4", "-3.25@4"};
    input plain;
    input_from_buffer(plain, utf8.data(), utf8.size());
    ASSERT_EQ(lines_of(plain), expected);
    for (bool big_endian : {false, true}) {
        std::string bytes = utf16_bytes(text, big_endian);
        input in;
        input_from_buffer(in, bytes.data(), bytes.size());
        EXPECT_EQ(lines_of(in), expected) << "big-endian " << big_endian;
        for (std::size_t block : utf16_blocks)
            EXPECT_EQ(lines_of_stream(bytes, block), expected)
                << "big-endian " << big_endian << ", block of " << block;
    }
}

TEST(Utf16Input, LoneSurrogatesAndAnOddLastByteAreTheReplacementCharacter)
{
    const char16_t high = 0xD83D, low = 0xDE00;
    const std::string fffd = "\xEF\xBF\xBD", pair = "\xF0\x9F\x98\x80";
    const struct {
        std::string bytes;
        std::vector<std::string> tokens;
    } cases[] = {
        {utf16_bytes({high, u'5'}, false), {fffd + "5", "<end>"}},
        {utf16_bytes({u'1', low, u' ', u'2'}, false), {"1" + fffd, "2", "<end>"}},
        {utf16_bytes({u'1', high}, true), {"1" + fffd, "<end>"}},
        {utf16_bytes({high, high, low, u' ', low, high}, false), {fffd + pair, fffd + fffd, "<end>"}},
        {utf16_bytes(u"1 2", false) + "3", {"1", "2" + fffd, "<end>"}},
        {utf16_bytes(u"1 ", true) + std::string(1, '\0'), {"1", fffd, "<end>"}},
        {utf16_bytes({u'1', high}, false) + "x", {"1" + fffd + fffd, "<end>"}},
        {utf16_bytes(u"", false), {"<end>"}},
        {utf16_bytes(u"\r\n", true), {"<end>"}},
        // A mark anywhere but at the start is bytes of a token, as ever.
        {"4 \xFF\xFE", {"4", "\xFF\xFE", "<end>"}},
        {utf16_bytes(u"4", false) + "\xFF\xFE", {"4\xEF\xBB\xBF", "<end>"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokens_of_buffer(c.bytes), c.tokens);
        for (std::size_t block : utf16_blocks)
            EXPECT_EQ(tokens_of_stream(c.bytes, block), c.tokens) << "block of " << block;
    }
}

TEST(Utf16Input, LongInputsKeepEveryTokenAndLineAcrossDecodedBlocks)
{
    // Many decoded blocks, with characters of every UTF-8 length and
    // tokens of every length up to the longest (and one beyond) across
    // their ends.
    const struct {
        std::u16string utf16;
        std::string utf8;
    } pieces[] = {{u"12", "12"},        {u"\u00E9", "\xC3\xA9"},  {u"\u20AC5", "\xE2\x82\xAC" "5"},
                  {u"\U0001F600", "\xF0\x9F\x98\x80"}, {u"-3.25", "-3.25"}},
      separators[] = {{u" ", " "}, {u"\r\n", "\r\n"}, {u"\t", "\t"}, {u"\n\n", "\n\n"}};
    std::u16string text;
    std::string utf8;
    std::uint64_t state = 16;
    for (int i = 0; i < 6000; ++i) {
        std::size_t repeat = i % 1000 == 999 ? token_max / 2 + random_below(state, 3) : 1 + random_below(state, 4);
        for (std::size_t r = 0; r < repeat; ++r) {
            const auto& piece = pieces[random_below(state, 5)];
            text += piece.utf16;
            utf8 += piece.utf8;
        }
        const auto& separator = separators[random_below(state, 4)];
        text += separator.utf16;
        utf8 += separator.utf8;
    }
    input plain;
    input_from_buffer(plain, utf8.data(), utf8.size());
    const std::vector<std::string> expected = lines_of(plain);
    ASSERT_GT(utf8.size(), 20 * decoded_block_size);
    const std::string bytes = utf16_bytes(text, false);
    input in;
    input_from_buffer(in, bytes.data(), bytes.size());
    EXPECT_EQ(lines_of(in), expected);
    for (std::size_t block : {std::size_t(3), std::size_t(4093), std::size_t(1) << 16})
        EXPECT_EQ(lines_of_stream(bytes, block), expected) << "block of " << block;
    EXPECT_EQ(tokens_of_buffer(bytes), tokens_of_buffer(utf8));
}

TEST(NextToken, StreamErrorIsAReadError)
{
#ifdef _WIN32
    // Reading a stream whose descriptor is closed fails (a stream opened
    // for writing only just ends under wine).
    std::FILE* w = scratch_file();
    ASSERT_TRUE(w);
    std::fputs("4 2 1", w);
    std::rewind(w);
    _close(_fileno(w));
#else
    // Reading a stream opened for writing only fails.
    std::FILE* w = std::fopen("/dev/null", "w");
    ASSERT_TRUE(w);
#endif
    input in;
    char block[16 + input_padding];
    input_from_stream(in, w, block, sizeof block);
    EXPECT_EQ(drain(in), std::vector<std::string>{"<error>"});
    std::fclose(w);
}

} // namespace
