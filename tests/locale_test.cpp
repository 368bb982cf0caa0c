// Numbers are read and printed the same way in every locale: the parser's
// and the formatter's rare calls of strtod and printf run in the C locale.
#include "fitreport/number.h"
#include "fitreport/output.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// A locale whose decimal point is a comma, if the machine has one.
bool use_decimal_comma()
{
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_ALL, name))
            return *std::localeconv()->decimal_point == ',';
    return false;
}

std::string formatted(double v)
{
    static char buf[2 * output_item_max];
    output out;
    output_discard(out, buf, sizeof buf);
    put_lf(out, v);
    return std::string(out.buf, out.pos);
}

TEST(Locale, ADecimalCommaChangesNoNumberReadOrPrinted)
{
    // 24 digits take strtod; 10^30 takes printf.
    const std::string token = "0.123456789012345678901234";
    double expected = std::strtod(token.c_str(), nullptr);
    if (!use_decimal_comma())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    double v = canary();
    number_status read = parse_real(token.c_str(), token.size(), v);
    std::string printed = formatted(1e30);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(read, number_ok);
    EXPECT_EQ(bits(v), bits(expected));
    EXPECT_EQ(printed, "1000000000000000019884624838656.000000");
}

} // namespace
