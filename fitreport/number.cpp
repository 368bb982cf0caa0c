#include "fitreport/number.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

bool is_digit(char ch)
{
    return ch >= '0' && ch <= '9';
}

// Case-insensitive comparison of s[0..len-1] with the lower-case word.
bool equals_word(const char* s, std::size_t len, const char* word)
{
    std::size_t i = 0;
    for (; i < len && word[i]; ++i) {
        char ch = s[i];
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        if (ch != word[i])
            return false;
    }
    return i == len && !word[i];
}

// Length of the run of decimal digits at s[i..len-1].
std::size_t digit_run(const char* s, std::size_t i, std::size_t len)
{
    std::size_t start = i;
    while (i < len && is_digit(s[i]))
        ++i;
    return i - start;
}

// Whether s[i..len-1] is digits with an optional fraction, at least one
// digit in all, and then an optional exponent.
bool is_decimal(const char* s, std::size_t i, std::size_t len)
{
    std::size_t whole = digit_run(s, i, len);
    i += whole;
    std::size_t fraction = 0;
    if (i < len && s[i] == '.') {
        fraction = digit_run(s, i + 1, len);
        i += 1 + fraction;
    }
    if (whole + fraction == 0)
        return false;
    if (i < len && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < len && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t exponent = digit_run(s, i, len);
        if (exponent == 0)
            return false;
        i += exponent;
    }
    return i == len;
}

// A decimal that from_chars reports out of range: too large for a double, or
// so small that it rounds to a subnormal or to zero, which strtod gives
// correctly rounded.  The token is at most a few kilobytes.
int parse_extreme(const char* s, std::size_t len, double& v)
{
    char text[8192];
    if (len >= sizeof text)
        return number_out_of_range;
    std::memcpy(text, s, len);
    text[len] = '\0';
    double r = std::strtod(text, nullptr);
    if (std::isinf(r))
        return number_out_of_range;
    v = r;
    return number_ok;
}

} // namespace

int parse_int(const char* s, std::size_t len, int& v)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (digit_run(s, i, len) != len - i || i == len)
        return number_invalid;

    // Accumulate the magnitude, stopping once it is past any int.
    const long long limit = 2147483648LL;  // |INT_MIN|
    long long m = 0;
    for (; i < len && m <= limit; ++i)
        m = m * 10 + (s[i] - '0');
    if (m > limit || (!negative && m == limit))
        return number_out_of_range;
    v = static_cast<int>(negative ? -m : m);
    return number_ok;
}

int parse_real(const char* s, std::size_t len, double& v)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';

    const double inf = std::numeric_limits<double>::infinity();
    if (equals_word(s + i, len - i, "inf") || equals_word(s + i, len - i, "infinity")) {
        v = negative ? -inf : inf;
        return number_ok;
    }
    if (equals_word(s + i, len - i, "nan")) {
        v = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
        return number_ok;
    }
    if (!is_decimal(s, i, len))
        return number_invalid;

    // from_chars takes a leading minus but no plus; it is correctly rounded
    // and knows no locale.  The token is known to be all of its syntax.
    const char* first = s + (s[0] == '+' ? 1 : 0);
    double r;
    std::from_chars_result got = std::from_chars(first, s + len, r, std::chars_format::general);
    if (got.ec == std::errc::result_out_of_range)
        return parse_extreme(s, len, v);
    if (got.ec != std::errc() || got.ptr != s + len)
        return number_invalid;
    v = r;
    return number_ok;
}
