// Reading the header, the observation and constraint records, and what
// follows them, each value told to the consumer as it is read.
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

// Where a reading goes from and to: the consumer is held here itself, not
// through a reference, so that the echo's output is one step away, as the
// hot path of every value needs it.  The rest says how many values the
// counts call for and where the records at hand begin among them, for the
// message of a file that ends early; it is used only then.
template <typename consumer>
struct reader {
    input& in;
    consumer c;
    char row_letter;           // the field of the rows at hand, 'x' or 'c'
    std::uint64_t called_for;  // values the header calls for (3), or the records
    std::uint64_t first;       // values before the first record at hand
    std::uint64_t width;       // values of one such record
    std::uint64_t lead;        // values of a record before its x(0) or c(0)
};

// Tells the consumer of the failure; before is the number of values read
// ahead of the one named.
template <typename consumer>
void fail(reader<consumer>& r, const value_name& name, token_status token, number_status number,
          const char* text, std::size_t len, std::uint64_t before)
{
    bool present = token == token_ok || token == token_too_long;
    take_failure(r.c, name,
                 {token, number, text, len, present ? token_line(r.in, text) : 0, before,
                  r.called_for});
}

// The count at place 0, 1 or 2 of the header.
template <typename consumer>
bool read_count(reader<consumer>& r, const char* field, int place, int& v)
{
    const char* text;
    std::size_t len;
    token_status token = next_token(r.in, text, len);
    number_status number = token == token_ok ? parse_int(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    fail(r, {field, -1, nullptr, 0}, token, number, text, len, static_cast<std::uint64_t>(place));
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
// its token kept, and whether the echo copies it, for a consumer that keeps
// tokens; one of more digits, or
// with an exponent after them, from a 128-bit power of ten where that
// decides it.  False for any other, and nothing read.
template <bool keep>
REGFIT_ALWAYS_INLINE bool read_value_one_pass(input& in, double& v, token_copy& e)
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
        if (keep) {
            e.copy = echo_copies(p, e.d);
            std::memcpy(e.text, p, sizeof e.text);
        }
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
template <typename consumer>
REGFIT_NOINLINE bool read_value_by_token(reader<consumer>& r, const char* field, int subscript,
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
    fail(r, {field, subscript, record, record_index}, token, number, text, len, before);
    return false;
}

// Reads a value into v and shows the consumer its token; on a missing or
// bad value tells the consumer and returns false.
template <typename consumer>
REGFIT_ALWAYS_INLINE bool read_real(reader<consumer>& r, const char* field, int subscript,
                                     const char* record, int record_index, double& v,
                                     token_copy& e)
{
    if (read_value_one_pass<keeps_tokens<consumer>::value>(r.in, v, e))
        return true;
    e.copy = false;
    return read_value_by_token(r, field, subscript, record, record_index, v);
}

// Reads the n values of row i of the matrix m over block, x(j) or c(j) for
// the record's letter, placing the row's pointer first; the record is
// record_index among its kind, for the message of a failure.  The row is reached
// only when n > 0, so m may be null otherwise.
template <typename consumer>
bool read_row(reader<consumer>& r, const char* record, int i, int record_index, int n,
              double** m, double* block)
{
    if (n <= 0)
        return true;
    double* row = storage_row(m, block, i, n);
    const char field[] = {r.row_letter, '\0'};
    for (int j = 0; j < n; ++j) {
        token_copy e;
        if (!read_real(r, field, j, record, record_index, row[j], e))
            return false;
        take_row_value(r.c, j, row[j], e);
    }
    return true;
}

// The observations into s, window by window where s holds fewer than all
// of them: observation k goes to row k - s.base, and each full window, and
// the last, is handed to s.take_rows before the next is read over it.
template <typename consumer>
bool read_observations(reader<consumer>& r, storage& s, double& ss)
{
    r.row_letter = 'x';
    begin_records(r.c, 'x');
    r.first = 0;
    r.width = 2 + values_of(s.npr);
    r.lead = 2;
    s.base = 0;
    for (int k = 0; k < s.npt; ++k) {
        int i = k - s.base;
        token_copy w_token{}, y_token{};
        if (!read_real(r, "w", -1, "observation", k, s.w[i], w_token) ||
            !read_real(r, "y", -1, "observation", k, s.y[i], y_token))
            return false;
        // Negative and NaN weights count as 0; -0 is not below 0 and stays.
        if (s.w[i] < 0.0 || std::isnan(s.w[i])) {
            s.w[i] = 0.0;
            w_token.copy = false;
        }
        take_observation(r.c, s.w[i], w_token, s.y[i], y_token);
        ss = add_square(ss, s.y[i], s.w[i]);
        if (!read_row(r, "observation", i, k, s.npr, s.x, s.x_block))
            return false;
        end_record(r.c);
        if (i + 1 == s.window && k + 1 < s.npt) {
            if (!s.take_rows(s.context, s, s.window))
                return false;
            s.base = k + 1;
        }
    }
    if (s.take_rows && s.npt > 0)
        return s.take_rows(s.context, s, s.npt - s.base);
    return true;
}

template <typename consumer>
bool read_constraints(reader<consumer>& r, storage& s)
{
    r.row_letter = 'c';
    begin_records(r.c, 'c');
    r.first = observation_values(s);
    r.width = 1 + values_of(s.npr);
    r.lead = 1;
    for (int q = 0; q < s.nc; ++q) {
        // With npr < 0 the first -npr values have no place in par.
        double unplaced = 0.0;
        long long at = static_cast<long long>(s.npr) + q;
        double& d = at >= 0 ? s.par[at] : unplaced;
        token_copy e;
        if (!read_real(r, "d", -1, "constraint", q, d, e))
            return false;
        take_constraint(r.c, q, d, e);
        if (!read_row(r, "constraint", q, q, s.npr, s.c, s.c_block))
            return false;
        end_record(r.c);
    }
    return true;
}

} // namespace

template <typename consumer>
bool read_header(input& in, const consumer& c, int& npt, int& npr, int& nc)
{
    reader<consumer> r = {in, c, 'x', 3, 0, 0, 0};
    if (!read_count(r, "npt", 0, npt) || !read_count(r, "npr", 1, npr) ||
        !read_count(r, "nc", 2, nc))
        return false;
    take_counts(r.c, npt, npr, nc);
    return true;
}

template <typename consumer>
bool read_records(input& in, const consumer& c, storage& s, double& ss)
{
    reader<consumer> r = {in, c, 'x', record_values(s), 0, 0, 0};
    ss = 0.0;
    if (!read_observations(r, s, ss))
        return false;
    take_ss(r.c, ss);
    return read_constraints(r, s);
}

template <typename consumer>
bool read_observation_records(input& in, const consumer& c, storage& s, double& ss)
{
    reader<consumer> r = {in, c, 'x', record_values(s), 0, 0, 0};
    ss = 0.0;
    return read_observations(r, s, ss);
}

// The consumers of the tree.
template bool read_header<echo_sink>(input&, const echo_sink&, int&, int&, int&);
template bool read_records<echo_sink>(input&, const echo_sink&, storage&, double&);
template bool read_header<silent_sink>(input&, const silent_sink&, int&, int&, int&);
template bool read_records<silent_sink>(input&, const silent_sink&, storage&, double&);
template bool read_observation_records<silent_sink>(input&, const silent_sink&, storage&,
                                                    double&);

bool read_header(input& in, output& out, int& npt, int& npr, int& nc)
{
    return read_header(in, echo_sink{out, false, {}, {}}, npt, npr, nc);
}

bool read_records(input& in, output& out, storage& s, double& ss)
{
    return read_records(in, echo_sink{out, false, {}, {}}, s, ss);
}

bool data_follows(input& in)
{
    const char* text;
    std::size_t len;
    token_status token = next_token(in, text, len);
    return token == token_ok || token == token_too_long;
}
