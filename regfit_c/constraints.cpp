// regfit_parse_constraint: a constraint written as an equation over the
// coefficients' names ("x1 + 2*x2 = 3"), the one parser of such equations
// for every binding.
#include "regfit_c/regfit_c.h"

#include "datafile/number.h"
#include "regfit_c/checks.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

using namespace regfit_c_detail;

namespace {

// The caller's message, written piece by piece and cut to its room, always
// terminated; nothing at all where there is no room.
struct message_text {
    char* at;
    std::size_t size;
    std::size_t len;
};

void append(message_text& m, const char* text, std::size_t n)
{
    if (!m.at || m.size == 0)
        return;
    std::size_t room = m.size - 1 - m.len;
    std::size_t k = n < room ? n : room;
    std::memcpy(m.at + m.len, text, k);
    m.len += k;
    m.at[m.len] = '\0';
}

void append(message_text& m, const char* text)
{
    append(m, text, std::strlen(text));
}

// The equation being read, the names it may use, and what it makes.
struct equation {
    const char* at;  // the rest of the text
    int npr;
    const char* const* names;
    double* c;
    double d;
    bool failed;         // once something is wrong, the rest is not read
    message_text& why;   // what is wrong
};

bool is_blank(char ch)
{
    return ch == ' ' || ch == '\t';
}

void skip_blanks(equation& e)
{
    while (is_blank(*e.at))
        ++e.at;
}

// Something is wrong: the message is the pieces given, the middle one
// between quotes where it is given.  False, for the caller to return.
bool fail(equation& e, const char* before, const char* quoted = nullptr,
          std::size_t quoted_len = 0, const char* after = "")
{
    if (e.failed)
        return false;
    e.failed = true;
    append(e.why, before);
    if (quoted) {
        append(e.why, "\"");
        append(e.why, quoted, quoted_len);
        append(e.why, "\"");
    }
    append(e.why, after);
    return false;
}

// The length of the start of text up to a blank or one of + - * =: the word
// a message quotes.
std::size_t word_length(const char* text)
{
    const char* end = text;
    while (*end && !is_blank(*end) && !std::strchr("+-*=", *end))
        ++end;
    return static_cast<std::size_t>(end - text);
}

// 'unknown coefficient name "NAME" in the constraints; the coefficients are
// "A", "B", ...'.
bool unknown_name(equation& e, const char* name, std::size_t len)
{
    fail(e, "unknown coefficient name ", name, len,
         " in the constraints; the coefficients are ");
    for (int j = 0; j < e.npr; ++j) {
        append(e.why, j > 0 ? ", \"" : "\"");
        append(e.why, e.names[j]);
        append(e.why, "\"");
    }
    return false;
}

// The coefficient whose name stands at the start of the text: the longest
// name followed by the end, a blank or one of + - * =, or a name between
// backquotes taken as it stands.  j <- its index; false where there is
// none (a failure only for a backquote, which must close on a name).
bool take_name(equation& e, int& j)
{
    if (*e.at == '`') {
        const char* close = std::strchr(e.at + 1, '`');
        if (!close)
            return fail(e, "a backquote is not closed");
        std::size_t len = static_cast<std::size_t>(close - (e.at + 1));
        for (int k = 0; k < e.npr; ++k) {
            if (std::strlen(e.names[k]) == len && std::memcmp(e.names[k], e.at + 1, len) == 0) {
                j = k;
                e.at = close + 1;
                return true;
            }
        }
        return unknown_name(e, e.at + 1, len);
    }
    std::size_t longest = 0;
    j = -1;
    for (int k = 0; k < e.npr; ++k) {
        std::size_t len = std::strlen(e.names[k]);
        if (len == 0 || len <= longest || std::strncmp(e.at, e.names[k], len) != 0)
            continue;
        char follows = e.at[len];
        if (follows == '\0' || is_blank(follows) || std::strchr("+-*=", follows)) {
            longest = len;
            j = k;
        }
    }
    if (j < 0)
        return false;
    e.at += longest;
    return true;
}

// The decimal number at the start of the text: digits with an optional
// point and fraction, or a point and digits, then an optional exponent;
// read correctly rounded, as the data file's numbers are.  False where
// there is none.
bool take_number(equation& e, double& v)
{
    const char* p = e.at;
    const char* digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    if (p > digits) {
        if (*p == '.')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    } else if (*p == '.' && p[1] >= '0' && p[1] <= '9') {
        ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
    } else {
        return false;
    }
    const char* exponent = p;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (*p >= '0' && *p <= '9') {
            while (*p >= '0' && *p <= '9')
                ++p;
        } else {
            p = exponent;
        }
    }
    std::size_t len = static_cast<std::size_t>(p - e.at);
    if (parse_real(e.at, len, v) != number_ok)
        return fail(e, "the number ", e.at, len, " is out of range");
    e.at = p;
    return true;
}

// One term, after its signs: a name, a number, or a number and a name with
// "*" between them, either way round.  sign <- -1 for an odd number of "-"
// before it; j <- the name's index, or -1 for a number alone.
bool take_term(equation& e, double& sign, double& number, int& j)
{
    sign = 1.0;
    while (*e.at == '+' || *e.at == '-' || is_blank(*e.at)) {
        if (*e.at == '-')
            sign = -sign;
        ++e.at;
    }
    if (*e.at == '\0')
        return fail(e, "a term is missing");
    if (*e.at == '=' || *e.at == '*')
        return fail(e, "a term is missing before ", e.at, std::strlen(e.at));
    number = 1.0;
    if (take_name(e, j)) {
        skip_blanks(e);
        if (*e.at != '*')
            return true;
        ++e.at;
        skip_blanks(e);
        if (!take_number(e, number)) {
            std::size_t len = std::strlen(e.names[j]);
            fail(e, "a number must follow \"");
            append(e.why, e.names[j], len);
            append(e.why, " *\"");
            return false;
        }
        return true;
    }
    if (e.failed)
        return false;
    j = -1;
    if (!take_number(e, number))
        return e.failed ? false : unknown_name(e, e.at, word_length(e.at));
    skip_blanks(e);
    if (*e.at != '*')
        return true;
    ++e.at;
    skip_blanks(e);
    if (take_name(e, j))
        return true;
    if (e.failed)
        return false;
    std::size_t len = word_length(e.at);
    return len == 0 ? fail(e, "a coefficient name must follow \"*\"")
                    : unknown_name(e, e.at, len);
}

// The whole equation: terms on either side of one "=", the names' numbers
// moved to the left and the numbers alone to the right, each added in the
// order written.
bool parse(equation& e)
{
    double side = 1.0;
    for (;;) {
        double sign, number;
        int j;
        if (!take_term(e, sign, number, j))
            return false;
        double term = (side * sign) * number;
        if (j < 0)
            e.d = e.d - term;
        else
            e.c[j] = e.c[j] + term;
        skip_blanks(e);
        if (*e.at == '\0')
            break;
        if (*e.at == '=') {
            if (side < 0)
                return fail(e, "more than one \"=\"");
            side = -1.0;
            ++e.at;
        } else if (*e.at != '+' && *e.at != '-') {
            return fail(e, "\"+\", \"-\" or \"=\" expected before ", e.at, std::strlen(e.at));
        }
    }
    if (side > 0)
        return fail(e, "no \"=\"");
    for (int j = 0; j < e.npr; ++j)
        if (e.c[j] != 0.0)
            return true;
    return fail(e, "the constraint has no coefficient that is not zero");
}

} // namespace

extern "C" int regfit_parse_constraint(const char* text, int npr, const char* const* names,
                                       double* c, double* d, char* message, size_t message_size)
{
    message_text why = {message, message_size, 0};
    if (message && message_size > 0)
        message[0] = '\0';
    if (npr <= 0)
        return REGFIT_NONPOSITIVE_NPR;
    bool named = names != nullptr;
    for (int j = 0; named && j < npr; ++j)
        named = names[j] != nullptr;
    if (!text || !named || !c || !d)
        return REGFIT_NULL_ARRAY;

    // The row is made in storage of its own, so that a failure writes
    // nothing but the message.
    std::size_t n = static_cast<std::size_t>(npr);
    double* coefficients = static_cast<double*>(allocate(n * sizeof(double)));
    if (!coefficients)
        return REGFIT_NO_MEMORY;
    for (std::size_t j = 0; j < n; ++j)
        coefficients[j] = 0.0;
    equation e = {text, npr, names, coefficients, 0.0, false, why};
    bool parsed = parse(e);
    if (parsed) {
        std::memcpy(c, coefficients, n * sizeof(double));
        *d = e.d;
    }
    std::free(coefficients);
    return parsed ? REGFIT_OK : REGFIT_BAD_EQUATION;
}
