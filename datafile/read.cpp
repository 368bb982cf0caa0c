// Reading the header, the observation and constraint records with their echo, and what follows them.
#include "datafile/read.h"

#include "common/compiler.h"
#include "common/ieee_double.h"
#include "datafile/echo.h"
#include "datafile/figures.h"
#include "datafile/messages.h"
#include "datafile/number.h"
#include "datafile/short_decimal.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Where a reading goes from and to; an echo line is open from its first
// value until its "\n".  The rest says how many values the counts call
// for and where the records at hand begin among them, for the message of a
// file that ends early; it is used only then.
struct reader {
    input& in;
    output& out;
    bool line_open;
    labels row_labels;
    std::uint64_t called_for;  // values the header calls for (3), or the records
    std::uint64_t first;       // values before the first record at hand
    std::uint64_t width;       // values of one such record
    std::uint64_t lead;        // values of a record before its x(0) or c(0)
};

// Closes the open echo line, then prints the reading error; before is the
// number of values read ahead of the one named.
void print_error(reader& r, const value_name& name, token_status token, number_status number,
                 const char* text, std::size_t len, std::uint64_t before)
{
    if (r.line_open)
        put_char(r.out, '\n');
    r.line_open = false;
    bool present = token == token_ok || token == token_too_long;
    print_reading_error(r.out, name,
                        {token, number, text, len, present ? token_line(r.in, text) : 0,
                         before, r.called_for});
}

// The count at place 0, 1 or 2 of the header.
bool read_count(reader& r, const char* field, int place, int& v)
{
    const char* text;
    std::size_t len;
    token_status token = next_token(r.in, text, len);
    number_status number = token == token_ok ? parse_int(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(r, {field, -1, nullptr, 0}, token, number, text, len,
                static_cast<std::uint64_t>(place));
    return false;
}

// The values a count calls for along its dimension: none when it is not
// positive.
std::uint64_t values_of(int count)
{
    return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

// The values of the npt observations the counts call for, 2 + npr each.
std::uint64_t observation_values(const storage& s)
{
    return values_of(s.npt) * (2 + values_of(s.npr));
}

// The values of the records that the counts call for: the observations
// and nc constraints of 1 + npr (a constraint is its value alone when npr is
// not positive).  Below 2^63 for any counts of int range, so the sum cannot
// wrap.
std::uint64_t record_values(const storage& s)
{
    return observation_values(s) + values_of(s.nc) * (1 + values_of(s.npr));
}

// The usual value, a decimal that ends inside a padded block, scanned and
// converted in one pass over the block's bytes, without taking it as a
// token first: a plain decimal in one rounding where that gives its value,
// echoed by a copy of its characters where that prints it; one of more
// digits, or with an exponent after them, from a 128-bit power of ten
// where that decides it.  False for any other, and nothing read.
REGFIT_ALWAYS_INLINE bool read_value_one_pass(input& in, double& v, echo& e)
{
    if (!in.padded)
        return false;
    const char* p = in.pos;
    while (is_space(*p))
        ++p;
    const char* end = scan_plain(p, e.d);
    if (!end || end == in.end)
        return false;
    if (is_space(*end) && plain_value_one_rounding(e.d, v)) {
        in.pos = end;
        e.copy = echo_copies(p, e.d);
        std::memcpy(e.text, p, sizeof e.text);
        return true;
    }
    int exponent;
    end = scan_exponent(end, exponent);
    double value = 0.0;
    // The digits are at most 19, but the exponent's are any number: a token
    // past the reader's limit is the token path's to refuse.
    if (!end || end == in.end || !is_space(*end) || static_cast<std::size_t>(end - p) > token_max ||
        !short_decimal_value(e.d.m, exponent - e.d.fraction, value))
        return false;
    v = e.d.negative ? -value : value;
    in.pos = end;
    e.copy = false;
    return true;
}

// Any other value: taken as a token, across blocks if need be, then given
// to the general parser, which checks the whole token; out of line, so that
// the one-pass path stays short (and stores nothing of the value's name).
REGFIT_NOINLINE bool read_value_by_token(reader& r, const char* field, int subscript,
                                         const char* record, int record_index, double& v)
{
    const char* text;
    std::size_t len;
    token_status token = next_token(r.in, text, len);
    number_status number = token == token_ok ? parse_real(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    // w and d open their records, y follows w, the row follows them.
    std::uint64_t place = subscript >= 0 ? r.lead + static_cast<std::uint64_t>(subscript)
                                         : field[0] == 'y';
    std::uint64_t before = r.first + r.width * static_cast<std::uint64_t>(record_index) + place;
    print_error(r, {field, subscript, record, record_index}, token, number, text, len, before);
    return false;
}

// Reads a value into v and says how to echo it; on a missing or bad value
// prints the error and returns false.
REGFIT_ALWAYS_INLINE bool read_real(reader& r, const char* field, int subscript,
                                     const char* record, int record_index, double& v, echo& e)
{
    if (read_value_one_pass(r.in, v, e))
        return true;
    e.copy = false;
    return read_value_by_token(r, field, subscript, record, record_index, v);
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
        put_labelled_echo(out, r.row_labels, j, row[j], e);
    }
    return true;
}

bool read_observations(reader& r, storage& s, double& ss)
{
    make_labels(r.row_labels, 'x');
    r.first = 0;
    r.width = 2 + values_of(s.npr);
    r.lead = 2;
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
        ss = add_square(ss, s.y[k], s.w[k]);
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
    r.first = observation_values(s);
    r.width = 1 + values_of(s.npr);
    r.lead = 1;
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
    reader r = {in, out, false, {}, 3, 0, 0, 0};
    if (!read_count(r, "npt", 0, npt) || !read_count(r, "npr", 1, npr) ||
        !read_count(r, "nc", 2, nc))
        return false;
    print_counts(out, npt, npr, nc);
    return true;
}

bool read_records(input& in, output& out, storage& s, double& ss)
{
    reader r = {in, out, false, {}, record_values(s), 0, 0, 0};
    ss = 0.0;
    if (!read_observations(r, s, ss))
        return false;
    put_literal(out, "ss = ");
    put_lf(out, ss);
    put_char(out, '\n');
    return read_constraints(r, s);
}

bool data_follows(input& in)
{
    const char* text;
    std::size_t len;
    token_status token = next_token(in, text, len);
    return token == token_ok || token == token_too_long;
}
