/*
 * Reads a stream token by token and converts a token's text to an int or a double. next_token
 * fills len and text of the caller's token_stream, which parse_int or parse_real can then take;
 * both store v only after accepting the whole token. parse_real checks the spelling by hand first,
 * because strtod alone would also take forms such as hexadecimal and stop quietly before trailing
 * characters.
 */
#include "fitreport/token.h"

#include <cmath>
#include <cstdlib>

namespace {

bool is_space(int ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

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
    // Both must end together: "in" and "info" each fail against "inf" here.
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

} // namespace

int next_token(token_stream& ts)
{
    std::FILE* f = ts.file;
    int ch;
    do
        ch = std::getc(f);
    while (ch != EOF && is_space(ch));
    ts.len = 0;
    ts.text[0] = '\0';
    if (ch == EOF)
        return std::ferror(f) ? token_read_error : token_end;

    bool too_long = false;
    // Bytes past token_max are still consumed, so the next call starts at a new token and not in
    // this one's tail.
    for (; ch != EOF && !is_space(ch); ch = std::getc(f)) {
        if (ts.len < token_max)
            ts.text[ts.len++] = static_cast<char>(ch);
        else
            too_long = true;
    }
    ts.text[ts.len] = '\0';
    if (ch == EOF && std::ferror(f))
        return token_read_error;
    return too_long ? token_too_long : token_ok;
}

int parse_int(const char* s, std::size_t len, int& v)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < len && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // The second test catches an empty token or a lone sign, where zero digits equal the zero
    // characters left.
    if (digit_run(s, i, len) != len - i || i == len)
        return number_invalid;

    // Accumulate the magnitude, stopping once it is past any int.
    const long long limit = 2147483648LL;  // |INT_MIN|
    long long m = 0;
    // m is at most 2147483648 before each step, so m * 10 + 9 fits easily in long long, however
    // many digits follow.
    for (; i < len && m <= limit; ++i)
        m = m * 10 + (s[i] - '0');
    // -2147483648 passes, 2147483648 does not.
    if (m > limit || (!negative && m == limit))
        return number_out_of_range;
    v = static_cast<int>(negative ? -m : m);
    return number_ok;
}

int parse_real(const char* s, std::size_t len, double& v)
{
    std::size_t i = 0;
    if (i < len && (s[i] == '+' || s[i] == '-'))
        ++i;

    bool word = equals_word(s + i, len - i, "inf") ||
                equals_word(s + i, len - i, "infinity") ||
                equals_word(s + i, len - i, "nan");
    if (!word) {
        std::size_t whole = digit_run(s, i, len);
        i += whole;
        std::size_t fraction = 0;
        if (i < len && s[i] == '.') {
            fraction = digit_run(s, i + 1, len);
            i += 1 + fraction;
        }
        // "5." has one digit and passes; "." has none.
        if (whole + fraction == 0)
            return number_invalid;
        if (i < len && (s[i] == 'e' || s[i] == 'E')) {
            ++i;
            if (i < len && (s[i] == '+' || s[i] == '-'))
                ++i;
            std::size_t exponent = digit_run(s, i, len);
            if (exponent == 0)
                return number_invalid;
            i += exponent;
        }
        // For "0x10" the digits stop after the 0, so i is 1 and the token is refused.
        if (i != len)
            return number_invalid;
    }

    // The token is NUL-terminated and now known to be exactly what strtod
    // reads, so strtod consumes all of it.
    double r = std::strtod(s, nullptr);
    // strtod returns infinity both for "inf" and for an overflow such as 1e999; word tells them
    // apart.
    if (!word && std::isinf(r))
        return number_out_of_range;
    v = r;
    return number_ok;
}
