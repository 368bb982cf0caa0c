// The numbers tokens spell: parse_real and parse_int against the grammar,
// the tests' own exact reference and strtod, and the one-pass plain decimals.
#include "datafile/number.h"
#include "tests/exact_decimal.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <limits>
#include <string>
#include <vector>

namespace {

int parse_real(const std::string& s, double& v)
{
    return ::parse_real(s.c_str(), s.size(), v);
}

int parse_int(const std::string& s, int& v)
{
    return ::parse_int(s.c_str(), s.size(), v);
}

std::string random_digits(std::mt19937_64& rng, int n)
{
    std::string d;
    for (int i = 0; i < n; ++i)
        d += static_cast<char>('0' + rng() % 10);
    return d;
}

struct real_case {
    const char* text;
    double value;
};

TEST(ParseReal, AcceptsDecimalsAndTheNamesOfInfinity)
{
    const double inf = std::numeric_limits<double>::infinity();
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
    EXPECT_EQ(::parse_real("1\0" "2", 3, v), number_invalid);
}

TEST(ParseReal, TokensPastTheReadersLimitAreNotRead)
{
    // Valid numbers, but longer than any token the reader keeps; the
    // exponent's zeros would otherwise be read as 1e5.
    double v = canary();
    EXPECT_EQ(parse_real("1." + std::string(token_max - 2, '0'), v), number_ok);
    EXPECT_EQ(v, 1.0);
    for (const std::string& text : {"1." + std::string(token_max - 1, '0'),
                                    "1e" + std::string(5000, '0') + "5"}) {
        v = canary();
        EXPECT_EQ(parse_real(text, v), number_invalid) << text.size();
        EXPECT_EQ(bits(v), bits(canary()));
    }
    int n = 99;
    EXPECT_EQ(parse_int(std::string(token_max, '0') + "1", n), number_invalid);
    EXPECT_EQ(n, 99);
}

// Exponents far past the range and long runs of digits, with what they
// must come to.
TEST(ParseReal, ReadsHugeExponentsAndLongDigitStrings)
{
    const std::string zeros(4000, '0');
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"1e-5000", 0.0},
        {"-1e-999999999999", -0.0},
        {"1" + zeros + "e-4000", 1.0},
        {"0." + zeros + "15e4002", 15.0},
        {"-0." + zeros + "e5000", -0.0},
        {"4.9406564584124654e-324", std::ldexp(1.0, -1074)},
        // Just below and just above half the least subnormal.
        {"2.4703282292062327e-324", 0.0},
        {"2.4703282292062328e-324", std::ldexp(1.0, -1074)},
        {"2.2250738585072011e-308", std::ldexp(1.0, -1022) - std::ldexp(1.0, -1074)},
        {"2.2250738585072012e-308", std::ldexp(1.0, -1022)},
        {"1" + zeros.substr(0, 308), 1e308},
    };
    for (const auto& t : cases) {
        double v = canary();
        EXPECT_EQ(parse_real(t.text, v), number_ok) << t.text.substr(0, 40);
        EXPECT_EQ(bits(v), bits(t.value)) << t.text.substr(0, 40);
    }
    for (const std::string& text : {std::string("1e5000"), std::string("-1e999999999999"),
                                    "1" + zeros.substr(0, 309), "0." + zeros + "1e4310"}) {
        double v = canary();
        EXPECT_EQ(parse_real(text, v), number_out_of_range) << text.substr(0, 40);
        EXPECT_EQ(bits(v), bits(canary()));
    }
}

// Past the largest double, up to the half between it and 2^1024 (just
// below 2^1024 - 2^970), a literal still rounds to the largest double.
TEST(ParseReal, FiniteLiteralBelowTheHalfPastTheLargestDoubleReadsAsIt)
{
    for (const char* text : {"1.797693134862315708e308", "1.797693134862315807e308",
                             "17976931348623158079372897140530341507993413271003782693617377898044"
                             "49682927647509466490179775872070963302864166928879109465555478519404"
                             "02630657488671505820681908902000708383676273854845817711531764475730"
                             "27006985557136695962284291481986083493647529271907416844436551070434"
                             "2711559699508093042880177904174497791.999"}) {
        double v = canary();
        EXPECT_EQ(parse_real(text, v), number_ok) << text;
        EXPECT_EQ(bits(v), bits(std::numeric_limits<double>::max())) << text;
    }
}

TEST(ParseReal, FiniteLiteralTooLargeIsOutOfRange)
{
    for (const char* text : {"1e309", "-1e999", "1.8e308",
                             // just past the half beyond the largest double,
                             // in 17 and 19 digits: the short path's result
                             // is exactly 2^1024, the bits of infinity
                             "1.7976931348623159e308", "-1.797693134862315808e308",
                             // halfway between the largest double and 2^1024
                             "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792"}) {
        double v = canary();
        EXPECT_EQ(parse_real(text, v), number_out_of_range) << text;
        EXPECT_EQ(bits(v), bits(canary())) << text;
    }
}

// The parser must give the correctly rounded double of every decimal,
// however many digits and whatever the exponent: the exact reference's, and
// that of strtod, which is correctly rounded in the C locale.
TEST(ParseReal, AgreesWithTheExactReferenceAndStrtodOnRandomDecimals)
{
    std::mt19937_64 rng(1);
    auto digits = [&](int n) { return random_digits(rng, n); };
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        switch (i % 6) {
        case 0: {  // the shortest round trip of any finite double
            std::uint64_t b = rng();
            double v;
            std::memcpy(&v, &b, sizeof v);
            if (!std::isfinite(v))
                continue;
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.17g", v);
            text = buf;
            break;
        }
        case 1:  // long mantissas around halfway points
            text = digits(1 + static_cast<int>(rng() % 40)) + "." + digits(static_cast<int>(rng() % 40)) +
                   "e" + std::to_string(static_cast<int>(rng() % 660) - 340);
            break;
        case 2:  // ordinary data
            text = std::string(rng() % 2 ? "-" : "+") + digits(1 + static_cast<int>(rng() % 7)) + "." +
                   digits(static_cast<int>(rng() % 8));
            break;
        case 3:  // where one rounding stops being enough: 2^53, 10^22
            text = std::to_string(9007199254740990 + static_cast<long long>(rng() % 6)) + "e" +
                   std::to_string(static_cast<int>(rng() % 50) - 25);
            break;
        case 4:  // hundreds of digits, anywhere in the range and past it
            text = digits(1 + static_cast<int>(rng() % 800)) + "e" +
                   std::to_string(static_cast<int>(rng() % 1500) - 1150);
            break;
        default:  // near the ends of the range
            text = "." + digits(1 + static_cast<int>(rng() % 25)) + "E" +
                   (rng() % 2 ? "-30" : "30") + std::to_string(rng() % 10);
        }
        double exact = canary();
        bool in_range = exact_double(text, exact);
        double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(in_range, !std::isinf(expected)) << text;
        double v = canary();
        int r = parse_real(text, v);
        if (!in_range) {
            ASSERT_EQ(r, number_out_of_range) << text;
        } else {
            ASSERT_EQ(r, number_ok) << text;
            ASSERT_EQ(bits(v), bits(exact)) << text;
            ASSERT_EQ(bits(v), bits(expected)) << text;
        }
    }
}

// Whether the host's strtod rounds the tie between the third and the fourth
// least subnormals to the fourth, the even one: MinGW-w64's, for one, gives
// the least normal double.
bool strtod_rounds_subnormal_ties()
{
    double expected = std::ldexp(4.0, -1074);
    return bits(std::strtod(half_above(std::ldexp(3.0, -1074)).c_str(), nullptr)) == bits(expected);
}

// Decimals on, just below and just above the half between two doubles,
// with up to 767 significant digits and padded to the reader's limit: ties
// go to even, and one digit far out decides the rest.  Taken from the
// least subnormals, the subnormal boundary, 1, random doubles and the
// largest ones.  The exact reference decides everywhere; strtod is a second
// opinion where it rounds these right.
TEST(ParseReal, AgreesWithTheExactReferenceOnHalvesBetweenDoubles)
{
    const bool strtod_too = strtod_rounds_subnormal_ties();
    if (!strtod_too)
        std::printf("note: this C library's strtod misrounds %.24s... (3.5 times the least "
                    "subnormal), so only the exact reference checks the halves here\n",
                    half_above(std::ldexp(3.0, -1074)).c_str());
    std::vector<double> v = {0.0, 1.0, std::numeric_limits<double>::max()};
    for (double start : {std::ldexp(1.0, -1074), std::ldexp(1.0, -1022), 1.0, 9007199254740992.0,
                         std::numeric_limits<double>::max()}) {
        double up = start, down = start;
        for (int i = 0; i < 20; ++i) {
            v.push_back(up = std::nextafter(up, std::numeric_limits<double>::infinity()));
            v.push_back(down = std::nextafter(down, 0.0));
        }
    }
    std::mt19937_64 rng(5);
    for (int i = 0; i < 1500; ++i) {
        double x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 2100) - 1127);
        if (std::isfinite(x))
            v.push_back(x);
    }
    int checked = 0;
    for (double x : v) {
        if (!std::isfinite(x))
            continue;
        std::string half = half_above(x);
        std::size_t e = half.find('e');
        std::string digits = half.substr(0, e), exponent = half.substr(e);
        std::size_t room = token_max - digits.size() - exponent.size() - 1;
        std::string below = digits.substr(0, digits.size() - 1) + exponent;  // a 5 dropped
        if (digits.size() == 1)  // "5e-X": one below is 4.99..., far out
            below = "4." + std::string(room, '9') + exponent;
        for (const std::string& text :
             {half, below, digits + std::string(room + 1, '0') + exponent,
              digits + std::string(room, '0') + "1" + exponent, "-" + below}) {
            ASSERT_LE(text.size(), token_max);
            double exact = canary();
            bool in_range = exact_double(text, exact);
            double got = canary();
            int r = parse_real(text, got);
            if (!in_range) {
                ASSERT_EQ(r, number_out_of_range) << text.substr(0, 60);
            } else {
                ASSERT_EQ(r, number_ok) << text.substr(0, 60);
                ASSERT_EQ(bits(got), bits(exact)) << text.substr(0, 60) << " size " << text.size();
            }
            if (strtod_too) {
                ASSERT_EQ(bits(std::strtod(text.c_str(), nullptr)), bits(in_range ? exact : HUGE_VAL))
                    << text.substr(0, 60);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 7000);
}

// The one-pass scan of the usual token, over bytes that go on past it as a
// padded block does: the value, where it gives one, is the exact
// reference's and strtod's.
struct plain_result {
    bool scanned;  // a plain decimal ending at the token's end
    bool valued;   // one rounding gives its value
    double value;
};

plain_result scan(const std::string& token)
{
    std::string bytes = token + ' ' + std::string(32, '\0');
    plain_decimal d;
    const char* end = scan_plain(bytes.c_str(), d);
    plain_result r{end == bytes.c_str() + token.size(), false, canary()};
    if (r.scanned)
        r.valued = plain_value_one_rounding(d, r.value);
    return r;
}

TEST(PlainDecimal, ValuesAgreeWithTheExactReferenceUpToTheOneRoundingBoundary)
{
    std::mt19937_64 rng(3);
    auto digits = [&](int n) { return random_digits(rng, n); };
    std::vector<std::string> tokens;
    for (int i = 0; i < 100000; ++i) {
        int whole = static_cast<int>(rng() % 12), fraction = static_cast<int>(rng() % 12);
        tokens.push_back((rng() % 2 ? "-" : "") + digits(whole) + (rng() % 4 ? "." : "") +
                         digits(fraction));
    }
    // Digits of 2^53 and beside it, the point anywhere among them: one
    // rounding is exact up to 2^53, and a second could creep in past it.
    for (long long m = 9007199254740992 - 100; m <= 9007199254740992 + 300; ++m) {
        std::string text = std::to_string(m);
        for (std::size_t point = 0; point <= text.size(); ++point)
            tokens.push_back(text.substr(0, point) + "." + text.substr(point));
    }
    for (const std::string& token : tokens) {
        std::size_t digit_count = token.size() - (token[0] == '-') - (token.find('.') != std::string::npos);
        plain_result r = scan(token);
        ASSERT_EQ(r.scanned, digit_count >= 1 && digit_count <= 19) << token;
        if (!r.valued)
            continue;
        double exact = canary();
        ASSERT_TRUE(exact_double(token, exact)) << token;
        ASSERT_EQ(bits(r.value), bits(exact)) << token;
        ASSERT_EQ(bits(r.value), bits(std::strtod(token.c_str(), nullptr))) << token;
    }
}

TEST(PlainDecimal, OtherTokensAreLeftToTheGeneralParser)
{
    for (const char* token : {"+1", "1e5", "1.2.3", "-", ".", "--1", "1,5", "inf", "nan", "0x1",
                              "12345678901234567890", "-.", "1-"}) {
        plain_result r = scan(token);
        EXPECT_FALSE(r.scanned) << token;
    }
    // 2^53 + 1 needs a second rounding: it is not valued here.
    EXPECT_TRUE(scan("9007199254740993").scanned);
    EXPECT_FALSE(scan("9007199254740993").valued);
    EXPECT_TRUE(scan("9007199254740992").valued);
}

TEST(ParseInt, AcceptsWholeNumbersInIntRange)
{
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

} // namespace
