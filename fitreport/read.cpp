#include "fitreport/read.h"

#include <cmath>
#include <cstdio>

namespace {

// Names a value in error messages: "x(1) of observation 2", "d of
// constraint 0", "npr in the header".
struct value_name {
    const char* field;
    int index;           // subscript of the field, or -1 for none
    const char* record;  // "observation", "constraint", or null for the header
    int number;
};

// An echo line is open from its first value until its "\n".
struct echo_state {
    bool line_open;
};

// Prints the token for a message: printable ASCII as it is, any other byte,
// quote and backslash escaped, and at most 64 bytes of it.
void print_token(const token_stream& ts)
{
    const std::size_t shown = 64;
    std::putchar('"');
    for (std::size_t i = 0; i < ts.len && i < shown; ++i) {
        unsigned char ch = static_cast<unsigned char>(ts.text[i]);
        if (ch < 0x21 || ch > 0x7e || ch == '"' || ch == '\\')
            std::printf("\\x%02x", ch);
        else
            std::putchar(ch);
    }
    std::fputs(ts.len > shown ? "...\"" : "\"", stdout);
}

void print_error(const value_name& name, echo_state& echo, const token_stream& ts,
                 int token, int number)
{
    if (echo.line_open)
        std::fputs("\n", stdout);
    echo.line_open = false;

    std::fputs("Error in reading ", stdout);
    std::fputs(name.field, stdout);
    if (name.index >= 0)
        std::printf("(%d)", name.index);
    if (name.record)
        std::printf(" of %s %d: ", name.record, name.number);
    else
        std::fputs(" in the header: ", stdout);

    if (token == token_end)
        std::fputs("end of file", stdout);
    else if (token == token_read_error)
        std::fputs("read error", stdout);
    else if (token == token_too_long)
        std::printf("token longer than %zu characters: ", token_max);
    else if (number == number_out_of_range)
        std::fputs("out of range: ", stdout);
    else
        std::fputs(name.record ? "not a number: " : "not a whole number: ", stdout);
    if (token == token_ok || token == token_too_long)
        print_token(ts);
    std::fputs("\n", stdout);
}

bool read_count(token_stream& ts, const char* field, int& v)
{
    echo_state echo = {false};
    value_name name = {field, -1, nullptr, 0};
    int token = next_token(ts);
    int number = token == token_ok ? parse_int(ts.text, ts.len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(name, echo, ts, token, number);
    return false;
}

bool read_real(token_stream& ts, const value_name& name, echo_state& echo, double& v)
{
    int token = next_token(ts);
    int number = token == token_ok ? parse_real(ts.text, ts.len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(name, echo, ts, token, number);
    return false;
}

// Reads and echoes the n values of row `number` of m, "  x(j) = ..." each.
// The row is reached only when n > 0, so m may be null otherwise.
bool read_row(token_stream& ts, const char* field, const char* record, int number, int n,
              double** m, echo_state& echo)
{
    for (int j = 0; j < n; ++j) {
        double& v = m[number][j];
        if (!read_real(ts, {field, j, record, number}, echo, v))
            return false;
        std::printf("  %s(%d) = %lf", field, j, v);
    }
    return true;
}

bool read_observations(token_stream& ts, int npt, int npr, storage& s, double& ss,
                       echo_state& echo)
{
    for (int k = 0; k < npt; ++k) {
        if (!read_real(ts, {"w", -1, "observation", k}, echo, s.w[k]) ||
            !read_real(ts, {"y", -1, "observation", k}, echo, s.y[k]))
            return false;
        // Negative and NaN weights count as 0; -0 is not below 0 and stays.
        if (s.w[k] < 0.0 || std::isnan(s.w[k]))
            s.w[k] = 0.0;
        std::printf("%d: w = %lf  y = %lf", k, s.w[k], s.y[k]);
        echo.line_open = true;
        ss = (s.y[k] * s.w[k]) * s.y[k] + ss;
        if (!read_row(ts, "x", "observation", k, npr, s.x, echo))
            return false;
        std::fputs("\n", stdout);
        echo.line_open = false;
    }
    return true;
}

bool read_constraints(token_stream& ts, int npr, int nc, storage& s, echo_state& echo)
{
    for (int q = 0; q < nc; ++q) {
        // With npr < 0 the first -npr values have no place in par.
        double unplaced = 0.0;
        long long at = static_cast<long long>(npr) + q;
        double& d = at >= 0 ? s.par[at] : unplaced;
        if (!read_real(ts, {"d", -1, "constraint", q}, echo, d))
            return false;
        std::printf("%d: d = %lf", q, d);
        echo.line_open = true;
        if (!read_row(ts, "c", "constraint", q, npr, s.c, echo))
            return false;
        std::fputs("\n", stdout);
        echo.line_open = false;
    }
    return true;
}

} // namespace

bool read_header(token_stream& ts, int& npt, int& npr, int& nc)
{
    if (!read_count(ts, "npt", npt) || !read_count(ts, "npr", npr) || !read_count(ts, "nc", nc))
        return false;
    std::printf("npt = %d, npr = %d, nc = %d\n", npt, npr, nc);
    return true;
}

bool read_records(token_stream& ts, int npt, int npr, int nc, storage& s, double& ss)
{
    echo_state echo = {false};
    ss = 0.0;
    if (!read_observations(ts, npt, npr, s, ss, echo))
        return false;
    std::printf("ss = %lf\n", ss);
    return read_constraints(ts, npr, nc, s, echo);
}
