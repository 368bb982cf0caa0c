#include "fitreport/read.h"

#include "fitreport/number.h"

#include <cmath>
#include <cstdint>
#include <cstring>

static_assert(token_max == 4096, "the message of an overlong token names its limit");

namespace {

// Names a value in error messages: "x(1) of observation 2", "d of
// constraint 0", "npr in the header".
struct value_name {
    const char* field;
    int index;           // subscript of the field, or -1 for none
    const char* record;  // "observation", "constraint", or null for the header
    int number;
};

// The echo's labels "  x(j) = " of the first label_count subscripts, made
// once for the letter of the records at hand, each in a slot that is copied
// whole.
constexpr int label_count = 256;
struct labels {
    char text[label_count][16];
    unsigned char length[label_count];
};

// Where a reading goes from and to; an echo line is open from its first
// value until its "\n".
struct reader {
    input& in;
    output& out;
    bool line_open;
    labels row_labels;
};

void make_labels(labels& l, char letter)
{
    for (int j = 0; j < label_count; ++j) {
        char* t = l.text[j];
        int n = 0;
        t[n++] = ' ';
        t[n++] = ' ';
        t[n++] = letter;
        t[n++] = '(';
        if (j >= 100)
            t[n++] = static_cast<char>('0' + j / 100);
        if (j >= 10)
            t[n++] = static_cast<char>('0' + j / 10 % 10);
        t[n++] = static_cast<char>('0' + j % 10);
        std::memcpy(t + n, ") = ", 4);
        n += 4;
        l.length[j] = static_cast<unsigned char>(n);
    }
}

void put_label(reader& r, char letter, int j)
{
    output& out = r.out;
    if (j < label_count) {
        reserve(out);
        std::memcpy(out.pos, r.row_labels.text[j], sizeof r.row_labels.text[j]);
        out.pos += r.row_labels.length[j];
        return;
    }
    const char open[] = {' ', ' ', letter, '('};
    put_text(out, open, sizeof open);
    put_int(out, j);
    put_literal(out, ") = ");
}

// The echo of a value read is "%lf" of it.  For a plain decimal x of at most
// eight digits before the point, without a leading zero, and at most six
// after it, that is x's own characters and zeros up to six places: the
// double nearest x is within 2^-53 * x < 10^-6 / 2 of it, too near to round
// to another multiple of 10^-6.  Such a token is kept, as the 16 bytes from
// its start (the block's padding keeps them inside it), until it is echoed,
// after the block may have been read over.
struct echo {
    bool copy;      // text holds the token to copy; otherwise format the value
    plain_decimal d;
    char text[16];
};

inline bool copies(const char* token, const plain_decimal& d)
{
    return d.fraction <= 6 && d.whole >= 1 && d.whole <= 8 &&
           (d.whole == 1 || token[d.negative] != '0');
}

// The token's sign and digits, then the point and six places: all 16 bytes
// are copied whatever the token's length, and what follows it written over.
inline void put_copy(output& out, const echo& e)
{
    reserve(out);
    std::memcpy(out.pos, e.text, sizeof e.text);
    char* point = out.pos + e.d.negative + e.d.whole;
    std::memcpy(point + 1 + e.d.fraction, "00000000", 8);
    *point = '.';
    out.pos = point + 7;
}

inline void put_echo(output& out, double v, const echo& e)
{
    if (e.copy)
        put_copy(out, e);
    else
        put_lf(out, v);
}

// Prints the token for a message: printable ASCII as it is, any other byte,
// quote and backslash escaped, and at most 64 bytes of it.
void print_token(output& out, const char* text, std::size_t len)
{
    const std::size_t shown = 64;
    const char hex[] = "0123456789abcdef";
    put_char(out, '"');
    for (std::size_t i = 0; i < len && i < shown; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch < 0x21 || ch > 0x7e || ch == '"' || ch == '\\') {
            const char escape[] = {'\\', 'x', hex[ch >> 4], hex[ch & 15]};
            put_text(out, escape, sizeof escape);
        } else {
            put_char(out, static_cast<char>(ch));
        }
    }
    put_text(out, len > shown ? "...\"" : "\"");
}

void print_error(reader& r, const value_name& name, int token, int number,
                 const char* text, std::size_t len)
{
    output& out = r.out;
    if (r.line_open)
        put_char(out, '\n');
    r.line_open = false;

    put_literal(out, "Error in reading ");
    put_text(out, name.field);
    if (name.index >= 0) {
        put_char(out, '(');
        put_int(out, name.index);
        put_char(out, ')');
    }
    if (name.record) {
        put_literal(out, " of ");
        put_text(out, name.record);
        put_char(out, ' ');
        put_int(out, name.number);
    } else {
        put_literal(out, " in the header");
    }
    bool present = token == token_ok || token == token_too_long;
    if (present) {
        put_literal(out, " on line ");
        put_count(out, token_line(r.in, text));
    }
    put_literal(out, ": ");

    if (token == token_end)
        put_literal(out, "end of file");
    else if (token == token_read_error)
        put_literal(out, "read error");
    else if (token == token_too_long)
        put_literal(out, "token longer than 4096 characters: ");  // token_max
    else if (number == number_out_of_range)
        put_literal(out, "out of range: ");
    else
        put_text(out, name.record ? "not a number: " : "not a whole number: ");
    if (present)
        print_token(out, text, len);
    put_char(out, '\n');
}

bool read_count(reader& r, const char* field, int& v)
{
    const char* text;
    std::size_t len;
    int token = next_token(r.in, text, len);
    int number = token == token_ok ? parse_int(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(r, {field, -1, nullptr, 0}, token, number, text, len);
    return false;
}

// The usual value, a plain decimal that ends inside the block, read in one
// pass from the block's bytes (which end with a sentinel); false for any
// other, and nothing read.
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
    e.copy = copies(p, e.d);
    std::memcpy(e.text, p, sizeof e.text);
    return true;
}

// Any other value, token by token; out of line, so that the usual path
// stays short.
__attribute__((noinline)) bool read_token_real(reader& r, const char* field, int index,
                                               const char* record, int record_index, double& v)
{
    value_name name = {field, index, record, record_index};
    const char* text;
    std::size_t len;
    int token = next_token(r.in, text, len);
    int number = token == token_ok ? parse_real(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(r, name, token, number, text, len);
    return false;
}

// Reads a value into v and says how to echo it; on a missing or bad value
// prints the error and returns false.
__attribute__((always_inline)) inline bool read_real(reader& r, const char* field, int index,
                                                    const char* record, int record_index,
                                                    double& v, echo& e)
{
    if (read_plain(r.in, v, e))
        return true;
    e.copy = false;
    return read_token_real(r, field, index, record, record_index, v);
}

// Reads and echoes the n values of row `number` of the matrix m over block,
// "  x(j) = ..." each, for the one-letter field, placing the row's pointer
// first.  The row is reached only when n > 0, so m may be null otherwise.
bool read_row(reader& r, char letter, const char* record, int number, int n, double** m,
              double* block)
{
    if (n <= 0)
        return true;
    double* row = storage_row(m, block, number, n);
    const char field[] = {letter, '\0'};
    for (int j = 0; j < n; ++j) {
        echo e;
        if (!read_real(r, field, j, record, number, row[j], e))
            return false;
        put_label(r, letter, j);
        put_echo(r.out, row[j], e);
    }
    return true;
}

bool read_observations(reader& r, int npt, int npr, storage& s, double& ss)
{
    make_labels(r.row_labels, 'x');
    line_counter number;
    counter_start(number);
    for (int k = 0; k < npt; ++k, counter_step(number)) {
        echo w_echo{}, y_echo{};
        if (!read_real(r, "w", -1, "observation", k, s.w[k], w_echo) ||
            !read_real(r, "y", -1, "observation", k, s.y[k], y_echo))
            return false;
        // Negative and NaN weights count as 0; -0 is not below 0 and stays.
        if (s.w[k] < 0.0 || std::isnan(s.w[k])) {
            s.w[k] = 0.0;
            w_echo.copy = false;
        }
        put_counter(r.out, number);
        put_literal(r.out, ": w = ");
        put_echo(r.out, s.w[k], w_echo);
        put_literal(r.out, "  y = ");
        put_echo(r.out, s.y[k], y_echo);
        r.line_open = true;
        ss = (s.y[k] * s.w[k]) * s.y[k] + ss;
        if (!read_row(r, 'x', "observation", k, npr, s.x, s.x_block))
            return false;
        put_char(r.out, '\n');
        r.line_open = false;
    }
    return true;
}

bool read_constraints(reader& r, int npr, int nc, storage& s)
{
    make_labels(r.row_labels, 'c');
    for (int q = 0; q < nc; ++q) {
        // With npr < 0 the first -npr values have no place in par.
        double unplaced = 0.0;
        long long at = static_cast<long long>(npr) + q;
        double& d = at >= 0 ? s.par[at] : unplaced;
        echo e;
        if (!read_real(r, "d", -1, "constraint", q, d, e))
            return false;
        put_int(r.out, q);
        put_literal(r.out, ": d = ");
        put_echo(r.out, d, e);
        r.line_open = true;
        if (!read_row(r, 'c', "constraint", q, npr, s.c, s.c_block))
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

void print_counts(output& out, int npt, int npr, int nc)
{
    put_literal(out, "npt = ");
    put_int(out, npt);
    put_literal(out, ", npr = ");
    put_int(out, npr);
    put_literal(out, ", nc = ");
    put_int(out, nc);
    put_char(out, '\n');
}

bool read_records(input& in, output& out, int npt, int npr, int nc, storage& s, double& ss)
{
    reader r = {in, out, false, {}};
    ss = 0.0;
    if (!read_observations(r, npt, npr, s, ss))
        return false;
    put_literal(out, "ss = ");
    put_lf(out, ss);
    put_char(out, '\n');
    return read_constraints(r, npr, nc, s);
}
