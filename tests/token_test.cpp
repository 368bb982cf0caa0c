/*
 * Checks how text becomes doubles and ints and how a byte stream is cut into tokens. The number
 * tests look at both the returned status and the output variable, which rejected text is expected
 * to leave unchanged. The token tests write bytes to a temporary file and read them back with
 * next_token until it reports neither a token nor an overlong one.
 */
#include "fitreport/token.h"
#include "arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

int parse_real(const std::string& s, double& v)
{
    return ::parse_real(s.c_str(), s.size(), v);
}

int parse_int(const std::string& s, int& v)
{
    return ::parse_int(s.c_str(), s.size(), v);
}

struct real_case {
    const char* text;
    double value;
};

TEST(ParseReal, AcceptsDecimalsAndTheNamesOfInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Underflow is no error: 1e-400 is accepted as 0, and 4.9e-324 rounds to the least subnormal,
    // 2^-1074.
    const real_case cases[] = {
        {"1", 1},          {"+1.5", 1.5},       {"-2", -2},           {".5", 0.5},
        {"5.", 5},         {"-.25e1", -2.5},    {"1e3", 1000},        {"1E+3", 1000},
        {"25e-2", 0.25},   {"007", 7},          {"0.1", 0.1},         {"inf", inf},
        {"-Infinity", -inf}, {"+INF", inf},     {"4.9e-324", std::ldexp(1.0, -1074)},
        {"1e-400", 0},     {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        // Halfway between 1 and its successor: ties to even.
        {"1.00000000000000011102230246251565404236316680908203125", 1},
    };
    for (const real_case& t : cases) {
        double v = canary();
        EXPECT_EQ(parse_real(t.text, v), number_ok) << t.text;
        EXPECT_EQ(bits(v), bits(t.value)) << t.text;
    }
}

TEST(ParseReal, KeepsTheSignOfZeroAndReadsNaN)
{
    double v;
    ASSERT_EQ(parse_real("-0", v), number_ok);
    // -0.0 == 0.0 holds, so only the bits show that the sign was kept.
    EXPECT_EQ(bits(v), bits(-0.0));
    for (const char* text : {"nan", "NaN", "-nan", "+NAN"}) {
        ASSERT_EQ(parse_real(text, v), number_ok) << text;
        EXPECT_TRUE(std::isnan(v)) << text;
    }
}

TEST(ParseReal, RejectsAnythingButAWholeNumber)
{
    for (const char* text : {"", "+", "-", ".", "e5", "1e", "1e+", "1.5x", "1,5", "0x10", "0x1p3",
                             "nan(1)", "infx", "in", "--1", "1..2", "1e5.5", "1.2.3", "+-1", "\xe2\x88\x92" "1"}) {
        double v = canary();
        EXPECT_EQ(parse_real(text, v), number_invalid) << text;
        EXPECT_EQ(bits(v), bits(canary())) << text;
    }
    double v;
    // The explicit length 3 carries the text past its NUL; a parser that stopped there would
    // accept it as 1. The literal is split so that \0 and 2 do not join into one octal escape.
    EXPECT_EQ(::parse_real("1\0" "2", 3, v), number_invalid);
}

TEST(ParseReal, FiniteLiteralTooLargeIsOutOfRange)
{
    // The largest double is 2^1024 - 2^971, so the long literal is 2^1024 - 2^970. The tie goes to
    // the even side, 2^1024, which is out of range.
    for (const char* text : {"1e309", "-1e999", "1.8e308",
                             // halfway between the largest double and 2^1024
                             "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792"}) {
        double v = canary();
        EXPECT_EQ(parse_real(text, v), number_out_of_range) << text;
        EXPECT_EQ(bits(v), bits(canary())) << text;
    }
}

TEST(ParseInt, AcceptsWholeNumbersInIntRange)
{
    // Leading zeros do not mean octal: 0042 is 42, not 34.
    const std::pair<const char*, int> cases[] = {
        {"0", 0}, {"-0", 0}, {"+7", 7}, {"0042", 42}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1}, {"-1", -1},
    };
    for (const auto& t : cases) {
        int v = 99;
        EXPECT_EQ(parse_int(t.first, v), number_ok) << t.first;
        EXPECT_EQ(v, t.second) << t.first;
    }
}

TEST(ParseInt, RejectsOtherTokensAndValuesBeyondInt)
{
    for (const char* text : {"", "+", "-", "1.0", "1e3", "0x1", "12a", " 1", "--1"}) {
        int v = 99;
        EXPECT_EQ(parse_int(text, v), number_invalid) << text;
        EXPECT_EQ(v, 99);
    }
    for (const char* text : {"2147483648", "-2147483649", "99999999999999999999999"}) {
        int v = 99;
        EXPECT_EQ(parse_int(text, v), number_out_of_range) << text;
        EXPECT_EQ(v, 99);
    }
}

// Tokens of a stream holding the given bytes.
std::vector<std::string> tokens_of(const std::string& bytes, int& last)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // A stream needs a repositioning call between writing and reading, and reading has to start at
    // the first byte.
    std::rewind(f);
    static token_stream ts;
    ts.file = f;
    std::vector<std::string> out;
    // An overlong token leaves a placeholder and the loop goes on; the code that ends the loop
    // stays in last for the caller.
    while ((last = next_token(ts)) == token_ok || last == token_too_long)
        out.push_back(last == token_ok ? std::string(ts.text, ts.len) : "<long>");
    std::fclose(f);
    return out;
}

TEST(NextToken, SplitsOnCLocaleWhiteSpaceOnly)
{
    int last;
    const char bytes[] = " 4\t2\r\n1\v\f-3 a\0b\n";
    // The explicit length drops the terminating NUL but keeps the one between a and b, which must
    // not separate tokens.
    std::vector<std::string> t = tokens_of(std::string(bytes, sizeof bytes - 1), last);
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], "4");
    EXPECT_EQ(t[1], "2");
    EXPECT_EQ(t[2], "1");
    EXPECT_EQ(t[3], "-3");
    EXPECT_EQ(t[4], std::string("a\0b", 3));
    EXPECT_EQ(last, token_end);
}

TEST(NextToken, OverlongTokenIsReportedWholeAndReadingGoesOn)
{
    int last;
    // The first token just fits and the second is one byte too long. Exactly three results show
    // that the excess is skipped, not returned as another token.
    std::vector<std::string> t = tokens_of(std::string(token_max, '1') + " " +
                                           std::string(token_max + 1, '2') + " 3", last);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], std::string(token_max, '1'));
    EXPECT_EQ(t[1], "<long>");
    EXPECT_EQ(t[2], "3");
}

} // namespace
