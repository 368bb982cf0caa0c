// The report's number formatting against the tests' own exact reference and
// printf, byte for byte.
#include "datafile/output.h"
#include "tests/exact_decimal.h"
#include "tests/formatted.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#endif

namespace {

// printf's output, but for NaNs, which print as "nan" whatever their sign.
std::string printed(double v, int decimals)
{
    if (std::isnan(v))
        return "nan";
    char buf[512];
    std::snprintf(buf, sizeof buf, decimals == 6 ? "%lf" : "%.9lf", v);
    return buf;
}

// Empty where the report prints v as the exact reference and printf do;
// otherwise the three, for the message.
std::string disagreement(double v, int decimals)
{
    std::string ours = formatted(v, decimals), exact = exact_fixed(v, decimals),
                theirs = printed(v, decimals);
    if (ours == exact && ours == theirs)
        return "";
    return "printed " + ours + ", exactly " + exact + ", by printf " + theirs;
}

double from_bits(std::uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// Values where fixed notation goes wrong first.
std::vector<double> adversarial()
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> v = {0.0, -0.0, inf, -inf, std::nan(""), -std::nan(""),
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(), 1e300, -1e300, 0.5e-6,
                             1.5e-6, 2.5e-6, 0.0000005, 0.9999995, 999999.9999995, 4.35, 2.675};
    // Ties at the last printed digit: odd multiples of 2^-7 (six decimals)
    // and of 2^-10 (nine), also far from zero.
    for (int m = 1; m < 4000; m += 2) {
        v.push_back(m / 128.0);
        v.push_back(-m / 1024.0);
        v.push_back(1e6 + m / 128.0);
    }
    for (int e = -1074; e <= 1023; ++e)
        v.push_back(std::ldexp(1.0, e));
    // Where the scaled value stops fitting in 64 bits, for each precision.
    for (double edge : {18446744073709551616.0 / 1e6, 18446744073709551616.0 / 1e9}) {
        double u = edge, d = edge;
        for (int i = 0; i < 64; ++i) {
            v.push_back(u = std::nextafter(u, inf));
            v.push_back(d = std::nextafter(d, 0.0));
        }
    }
    // 10^k and its neighbours, and the halves just below a carry.
    for (int k = -12; k <= 22; ++k) {
        double p = std::pow(10.0, k);
        v.push_back(p);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(std::nextafter(p, inf));
        v.push_back(p - 0.0000005);
        v.push_back(-(p - 0.0000000005));
    }
    return v;
}

TEST(Output, NumbersPrintAsPrintfOnAdversarialValues)
{
    for (double v : adversarial())
        for (int decimals : {6, 9})
            ASSERT_EQ(disagreement(v, decimals), "") << "decimals " << decimals;
}

// The floating-point path rounds |v| * 10^d once and decides exactly only
// within a few units of the last place of a half; these values put the
// exact product just beside a half (and on it, when the half is a double),
// from small magnitudes up to where |v| * 10^d reaches 2^53 and that path
// gives way to the exact one.
std::vector<double> near_halves(int decimals)
{
    const double scale = decimals == 6 ? 1e6 : 1e9;
    std::mt19937_64 rng(static_cast<std::uint64_t>(decimals));
    std::vector<double> v;
    for (int i = 0; i < 20000; ++i) {
        double magnitude = std::ldexp(1.0, static_cast<int>(rng() % 53));
        double half = std::floor(magnitude * std::ldexp(static_cast<double>(rng() >> 11), -53)) + 0.5;
        double x = half / scale;
        for (int step = 0; step < 4; ++step) {
            v.push_back(x);
            v.push_back(-x);
            x = std::nextafter(x, step % 2 ? 0.0 : 1e300);
        }
    }
    for (double edge : {9007199254740992.0 / scale, 9007199254740991.5 / scale}) {
        double u = edge, d = edge;
        for (int i = 0; i < 64; ++i) {
            v.push_back(u = std::nextafter(u, 1e300));
            v.push_back(d = std::nextafter(d, 0.0));
        }
    }
    return v;
}

TEST(Output, NumbersNextToAHalfOfTheLastPlacePrintAsPrintf)
{
    for (int decimals : {6, 9})
        for (double v : near_halves(decimals))
            ASSERT_EQ(disagreement(v, decimals), "")
                << std::hexfloat << v << " decimals " << decimals;
}

// From 2^64 / 10^d up, |v| * 10^d no longer fits in two words and is
// rounded in whole numbers of many bits: ties at the last printed digit
// (odd multiples of 2^-7 for six decimals, of 2^-10 for nine, as far up as
// they are doubles), values whose 53 bits reach into the fraction, and
// whole numbers up to the largest double.
TEST(Output, NumbersPastTwoWordsPrintAsPrintf)
{
    std::mt19937_64 rng(9);
    std::vector<double> v;
    for (int i = 0; i < 20000; ++i) {
        double odd = static_cast<double>(2 * (rng() % 512) + 1);
        auto whole = [&](int bits) {  // below 2^bits
            return std::floor(std::ldexp(static_cast<double>(rng() >> 11), bits - 53));
        };
        v.push_back(std::ldexp(1.0, 44 + static_cast<int>(rng() % 2)) + whole(40) + odd / 128);
        v.push_back(std::ldexp(1.0, 35 + static_cast<int>(rng() % 8)) + whole(29) + odd / 1024);
        v.push_back(std::ldexp(static_cast<double>((rng() >> 11) | (std::uint64_t(1) << 52)),
                               static_cast<int>(rng() % 990) - 19));
    }
    for (double x : v)
        for (int decimals : {6, 9}) {
            ASSERT_EQ(disagreement(x, decimals), "") << std::hexfloat << x;
            ASSERT_EQ(disagreement(-x, decimals), "") << std::hexfloat << x;
        }
}

TEST(Output, EveryNaNPrintsAsNanWhateverItsSignAndPayload)
{
    for (std::uint64_t b : {0x7ff8000000000000ULL, 0xfff8000000000000ULL, 0x7ff0000000000001ULL,
                            0xffffffffffffffffULL, 0x7ff4dead0000beefULL})
        for (int decimals : {6, 9})
            EXPECT_EQ(formatted(from_bits(b), decimals), "nan") << std::hex << b;
}

TEST(Output, NumbersPrintAsPrintfOnRandomValues)
{
    std::mt19937_64 rng(42);
    for (int i = 0; i < 300000; ++i) {
        // Every bit pattern, then ordinary sizes with many digits.
        double any = from_bits(rng());
        double usual = std::ldexp(static_cast<double>(rng() >> 11), -53 + static_cast<int>(rng() % 80) - 30);
        for (double v : {any, usual, -usual})
            for (int decimals : {6, 9})
                ASSERT_EQ(disagreement(v, decimals), "")
                    << "value " << std::hexfloat << v << " decimals " << decimals;
    }
}

// put_count as "%llu" prints it.
std::string whole_disagreement(std::uint64_t v)
{
    char buf[2 * output_item_max];
    output out;
    output_discard(out, buf, sizeof buf);
    put_count(out, v);
    std::string ours(out.buf, out.pos);
    char theirs[32];
    std::snprintf(theirs, sizeof theirs, "%llu", static_cast<unsigned long long>(v));
    return ours == theirs ? "" : "printed " + ours + ", by printf " + theirs;
}

// Whole numbers are written as parts of nine digits, each from one product
// and a product for every two digits after it, the first part without its
// leading zeros: every number of up to six digits, then parts whose digits
// change at each place (a first digit of 0 to 9 and the rest next to a power
// of ten, or on half of it) in each of the three parts, and random ones.
TEST(Output, WholeNumbersPrintAsPrintf)
{
    for (std::uint64_t v = 0; v < 1000000; ++v)
        ASSERT_EQ(whole_disagreement(v), "") << v;
    std::vector<std::uint64_t> parts;
    const std::uint64_t near[] = {0,      1,       9,        10,       99,       100,     999,
                                  1000,   9999,    10000,    99999,    100000,   999999,  1000000,
                                  9999999, 10000000, 49999999, 50000000, 99999999};
    for (std::uint64_t first = 0; first < 10; ++first)
        for (std::uint64_t rest : near)
            parts.push_back(first * 100000000 + rest);
    const std::uint64_t e9 = 1000000000, e18 = e9 * e9;
    for (std::uint64_t part : parts) {
        ASSERT_EQ(whole_disagreement(part), "") << part;
        ASSERT_EQ(whole_disagreement(e9 + part), "") << part;          // the last of two parts
        ASSERT_EQ(whole_disagreement(part * e9 + 7), "") << part;      // the first of two
        ASSERT_EQ(whole_disagreement(e18 + part * e9 + part), "") << part;  // the middle of three
        for (std::uint64_t top : {1, 9, 10, 17, 18}) {
            if (top < 18 || part < 446744073) {
                ASSERT_EQ(whole_disagreement(top * e18 + part), "") << top << ' ' << part;
            }
        }
    }
    for (int k = 0; k < 20; ++k) {
        std::uint64_t p = 1;
        for (int i = 0; i < k; ++i)
            p *= 10;
        for (std::uint64_t v : {p - 1, p, p + 1})
            ASSERT_EQ(whole_disagreement(v), "") << v;
    }
    ASSERT_EQ(whole_disagreement(~std::uint64_t(0)), "");
    std::mt19937_64 rng(11);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t v = rng() >> (rng() % 64);
        ASSERT_EQ(whole_disagreement(v), "") << v;
    }
}

TEST(Output, IntegersPrintAsPrintf)
{
    for (int v : {0, -1, 7, 10, 99999, -2147483647 - 1, 2147483647}) {
        char buf[2 * output_item_max];
        output out;
        output_discard(out, buf, sizeof buf);
        put_int(out, v);
        EXPECT_EQ(std::string(out.buf, out.pos), std::to_string(v));
    }
}

TEST(Output, FullBuffersGoToTheStreamInOrder)
{
    std::FILE* f = scratch_file();
    std::vector<char> buf(output_item_max);
    output out;
    output_to_stream(out, f, buf.data(), buf.size());
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        put_text(out, "v = ");
        put_lf(out, i * 0.25);
        put_char(out, '\n');
        expected += "v = " + printed(i * 0.25, 6) + "\n";
    }
    ASSERT_TRUE(output_flush(out));
    std::rewind(f);
    std::string got(expected.size() + 1, '\0');
    got.resize(std::fread(&got[0], 1, got.size(), f));
    std::fclose(f);
    EXPECT_EQ(got, expected);
}

// The mode that reads without the echo keeps the last line whole, however
// much came before it and wherever a flush fell; a line too long for the
// buffer loses its start, which leaves room for the next item.
TEST(Output, KeepingTheLastLineKeepsItWhole)
{
    std::vector<char> buf(2 * output_item_max);
    for (int before = 0; before < 600; before += 7) {
        output out;
        output_keep_last_line(out, buf.data(), buf.size());
        for (int i = 0; i < before; ++i) {
            put_literal(out, "v = ");
            put_lf(out, i * 0.25);
            put_char(out, i % 3 ? ' ' : '\n');
        }
        put_char(out, '\n');
        put_literal(out, "Error in reading x(1) of observation 2 on line 4: not a number: ");
        put_lf(out, before);
        put_char(out, '\n');
        const char* text;
        std::size_t len = output_last_line(out, text);
        ASSERT_EQ(std::string(text, len),
                  "Error in reading x(1) of observation 2 on line 4: not a number: " +
                      printed(before, 6))
            << before << " values before";
    }
    output out;
    output_keep_last_line(out, buf.data(), buf.size());
    std::string line(3 * buf.size(), 'x');
    put_text(out, line.data(), line.size());
    put_lf(out, 1.5);
    const char* text;
    std::size_t len = output_last_line(out, text);
    EXPECT_LT(len, line.size());
    EXPECT_EQ(std::string(text, len), std::string(len - 8, 'x') + "1.500000");
}

TEST(Output, AFailedWriteIsReported)
{
#ifdef _WIN32
    // Windows has no device that refuses writes: a stream whose descriptor
    // is closed refuses them.
    std::FILE* f = scratch_file();
    ASSERT_TRUE(f);
    _close(_fileno(f));
#else
    std::FILE* f = std::fopen("/dev/full", "w");
    ASSERT_TRUE(f);
#endif
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<char> buf(output_item_max);
    output out;
    output_to_stream(out, f, buf.data(), buf.size());
    put_text(out, "text");
    EXPECT_FALSE(output_flush(out));
    std::fclose(f);
}

} // namespace
