#include "fitreport/read.h"

#include "fitreport/echo.h"
#include "fitreport/messages.h"
#include "fitreport/number.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Where a reading goes from and to; an echo line is open from its first
// value until its "\n".
struct reader {
    input& in;
    output& out;
    bool line_open;
    labels row_labels;
};

// Closes the open echo line, then prints the reading error.
void print_error(reader& r, const value_name& name, token_status token, number_status number,
                 const char* text, std::size_t len)
{
    if (r.line_open)
        put_char(r.out, '\n');
    r.line_open = false;
    bool present = token == token_ok || token == token_too_long;
    print_reading_error(r.out, name,
                        {token, number, text, len, present ? token_line(r.in, text) : 0});
}

bool read_count(reader& r, const char* field, int& v)
{
    const char* text;
    std::size_t len;
    token_status token = next_token(r.in, text, len);
    number_status number = token == token_ok ? parse_int(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(r, {field, -1, nullptr, 0}, token, number, text, len);
    return false;
}

// The usual value, a plain decimal that ends inside a padded block, read in
// one pass from the block's bytes; false for any other, and nothing read.
__attribute__((always_inline)) inline bool read_plain(input& in, double& v, echo& e)
{
    if (!in.padded)
        return false;
    const char* p = in.pos;
    while (is_space(*p))
        ++p;
    const char* end = scan_plain(p, e.d);
    if (!end || end == in.end || !is_space(*end) || !plain_value(e.d, v))
        return false;
    in.pos = end;
    e.copy = echo_copies(p, e.d);
    std::memcpy(e.text, p, sizeof e.text);
    return true;
}

// Any other value, token by token; out of line, so that the usual path
// stays short (and stores nothing of the value's name).
__attribute__((noinline)) bool read_token_real(reader& r, const char* field, int subscript,
                                               const char* record, int record_index, double& v)
{
    const char* text;
    std::size_t len;
    token_status token = next_token(r.in, text, len);
    number_status number = token == token_ok ? parse_real(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(r, {field, subscript, record, record_index}, token, number, text, len);
    return false;
}

// Reads a value into v and says how to echo it; on a missing or bad value
// prints the error and returns false.
__attribute__((always_inline)) inline bool read_real(reader& r, const char* field,
                                                    int subscript, const char* record,
                                                    int record_index, double& v, echo& e)
{
    if (read_plain(r.in, v, e))
        return true;
    e.copy = false;
    return read_token_real(r, field, subscript, record, record_index, v);
}

// Reads and echoes the n values of row i of the matrix m over block,
// "  x(j) = ..." each, for the one-letter field of the record, placing the
// row's pointer first.  The row is reached only when n > 0, so m may be null
// otherwise.
bool read_row(reader& r, const char* record, int i, int n, double** m, double* block)
{
    if (n <= 0)
        return true;
    double* row = storage_row(m, block, i, n);
    const char field[] = {r.row_labels.letter, '\0'};
    output& out = r.out;
    for (int j = 0; j < n; ++j) {
        echo e;
        if (!read_real(r, field, j, record, i, row[j], e))
            return false;
        put_label(out, r.row_labels, j);
        put_echo(out, row[j], e);
    }
    return true;
}

bool read_observations(reader& r, storage& s, double& ss)
{
    make_labels(r.row_labels, 'x');
    decimal_counter index_text;
    counter_start(index_text);
    for (int k = 0; k < s.npt; ++k, counter_step(index_text)) {
        echo w_echo{}, y_echo{};
        if (!read_real(r, "w", -1, "observation", k, s.w[k], w_echo) ||
            !read_real(r, "y", -1, "observation", k, s.y[k], y_echo))
            return false;
        // Negative and NaN weights count as 0; -0 is not below 0 and stays.
        if (s.w[k] < 0.0 || std::isnan(s.w[k])) {
            s.w[k] = 0.0;
            w_echo.copy = false;
        }
        put_counter(r.out, index_text);
        put_literal(r.out, ": w = ");
        put_echo(r.out, s.w[k], w_echo);
        put_literal(r.out, "  y = ");
        put_echo(r.out, s.y[k], y_echo);
        r.line_open = true;
        ss = (s.y[k] * s.w[k]) * s.y[k] + ss;
        if (!read_row(r, "observation", k, s.npr, s.x, s.x_block))
            return false;
        put_char(r.out, '\n');
        r.line_open = false;
    }
    return true;
}

bool read_constraints(reader& r, storage& s)
{
    make_labels(r.row_labels, 'c');
    for (int q = 0; q < s.nc; ++q) {
        // With npr < 0 the first -npr values have no place in par.
        double unplaced = 0.0;
        long long at = static_cast<long long>(s.npr) + q;
        double& d = at >= 0 ? s.par[at] : unplaced;
        echo e;
        if (!read_real(r, "d", -1, "constraint", q, d, e))
            return false;
        put_int(r.out, q);
        put_literal(r.out, ": d = ");
        put_echo(r.out, d, e);
        r.line_open = true;
        if (!read_row(r, "constraint", q, s.npr, s.c, s.c_block))
            return false;
        put_char(r.out, '\n');
        r.line_open = false;
    }
    return true;
}

} // namespace

bool read_header(input& in, output& out, int& npt, int& npr, int& nc)
{
    reader r = {in, out, false, {}};
    if (!read_count(r, "npt", npt) || !read_count(r, "npr", npr) || !read_count(r, "nc", nc))
        return false;
    print_counts(out, npt, npr, nc);
    return true;
}

bool read_records(input& in, output& out, storage& s, double& ss)
{
    reader r = {in, out, false, {}};
    ss = 0.0;
    if (!read_observations(r, s, ss))
        return false;
    put_literal(out, "ss = ");
    put_lf(out, ss);
    put_char(out, '\n');
    return read_constraints(r, s);
}
