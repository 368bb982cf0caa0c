#include "fitreport/number.h"

#include "fitreport/c_locale.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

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

// The digits of a decimal token: its value is m * 10^e10 when the token
// has at most 19 digits (exact is then true, and m cannot overflow).
struct decimal {
    std::uint64_t m;
    int e10;
    bool exact;
};

// Appends the run of digits at p..end-1 to m; returns where it stops.
const char* digits(const char* p, const char* end, std::uint64_t& m)
{
    for (; p < end && is_digit(*p); ++p)
        m = m * 10 + static_cast<std::uint64_t>(*p - '0');
    return p;
}

// Reads s[i..len-1] as digits with an optional fraction, at least one digit
// in all, and then an optional exponent; false if it is anything else.
bool scan_decimal(const char* s, std::size_t i, std::size_t len, decimal& d)
{
    const char* p = s + i;
    const char* end = s + len;
    d.m = 0;
    const char* whole = p;
    p = digits(p, end, d.m);
    long count = p - whole;
    long fraction = 0;
    if (p < end && *p == '.') {
        const char* first = ++p;
        p = digits(p, end, d.m);
        fraction = p - first;
        count += fraction;
    }
    if (count == 0)
        return false;

    long exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p < end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        const char* first = p;
        for (; p < end && is_digit(*p); ++p)
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
        if (p == first)
            return false;
        if (negative)
            exponent = -exponent;
    }
    if (p != end)
        return false;
    d.exact = count <= 19;
    d.e10 = static_cast<int>(exponent - fraction);  // fraction < token_max
    return true;
}

// The correctly rounded value when one rounding gives it: m and 10^|e10|
// are then exact doubles, and their IEEE product or quotient is the exact
// value rounded once.
bool fast_value(const decimal& d, double& r)
{
    if (!d.exact || d.m > (std::uint64_t(1) << 53) || d.e10 < -22 || d.e10 > 22)
        return false;
    double m = static_cast<double>(d.m);
    r = d.e10 >= 0 ? m * exact_powers_of_ten[d.e10] : m / exact_powers_of_ten[-d.e10];
    return true;
}

// Any other decimal, through strtod, which is correctly rounded, in the C
// locale, whose decimal point is '.'.  The token is known to be all of
// strtod's syntax.
number_status slow_value(const char* s, std::size_t len, double& v)
{
    char text[token_max + 1];
    if (len > token_max)
        return number_invalid;
    std::memcpy(text, s, len);
    text[len] = '\0';
    locale_t previous = enter_c_locale();
    double r = std::strtod(text, nullptr);
    leave_c_locale(previous);
    if (std::isinf(r))
        return number_out_of_range;
    v = r;
    return number_ok;
}

} // namespace

number_status parse_int(const char* s, std::size_t len, int& v)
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

number_status parse_real(const char* s, std::size_t len, double& v)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';

    const double inf = std::numeric_limits<double>::infinity();
    bool word = i < len && !is_digit(s[i]) && s[i] != '.';
    if (word && (equals_word(s + i, len - i, "inf") || equals_word(s + i, len - i, "infinity"))) {
        v = negative ? -inf : inf;
        return number_ok;
    }
    if (word && equals_word(s + i, len - i, "nan")) {
        v = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
        return number_ok;
    }
    decimal d;
    if (!scan_decimal(s, i, len, d))
        return number_invalid;
    double r;
    if (fast_value(d, r)) {
        v = negative ? -r : r;
        return number_ok;
    }
    return slow_value(s, len, v);
}
