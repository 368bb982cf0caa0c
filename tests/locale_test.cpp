// Numbers are read and printed the same way in every locale: the program's
// own arithmetic does both, and no locale has a say in it.
#include "datafile/number.h"
#include "datafile/output.h"
#include "tests/formatted.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct results {
    std::vector<int> status;
    std::vector<std::uint64_t> read;
    std::vector<std::string> printed;
};

// Tokens for every way of reading (one rounding, whole numbers of many
// bits, out of range) and values for every way of printing (one rounding,
// two words, many bits), read and printed in the locale at hand.
results read_and_print()
{
    const char* tokens[] = {"0.5", "-1.25e3", "0.123456789012345678901234", "1e-400",
                            "2.4703282292062328e-324", "1e400"};
    const double values[] = {0.5, -1234.5678, 0.0000005, 1e13 + 0.5, 1e30, -1.7976931348623157e308};
    results r;
    for (const char* token : tokens) {
        double v = canary();
        r.status.push_back(parse_real(token, std::char_traits<char>::length(token), v));
        r.read.push_back(bits(v));
    }
    for (double v : values)
        for (int decimals : {6, 9})
            r.printed.push_back(formatted(v, decimals));
    return r;
}

TEST(Locale, ADecimalCommaChangesNoNumberReadOrPrinted)
{
    ASSERT_TRUE(std::setlocale(LC_ALL, "C"));
    results in_c = read_and_print();
    bool comma = false;
    // The last is the name Windows gives it.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "German_Germany.1252"})
        if (std::setlocale(LC_ALL, name)) {
            comma = *std::localeconv()->decimal_point == ',';
            break;
        }
    if (!comma) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "the locale de_DE.UTF-8, whose decimal point is a comma, is not installed";
    }
    results in_de = read_and_print();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(in_de.status, in_c.status);
    EXPECT_EQ(in_de.read, in_c.read);
    EXPECT_EQ(in_de.printed, in_c.printed);
    // And the C locale's results are the numbers themselves.
    EXPECT_EQ(in_c.printed[8], "1000000000000000019884624838656.000000");
}

} // namespace
