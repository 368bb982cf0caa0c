#include "fitreport/read.h"

#include "fitreport/number.h"

#include <cmath>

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

// Where a reading goes from and to; an echo line is open from its first
// value until its "\n".
struct reader {
    input& in;
    output& out;
    bool line_open;
};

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

bool read_real(reader& r, const value_name& name, double& v)
{
    const char* text;
    std::size_t len;
    int token = next_token(r.in, text, len);
    int number = token == token_ok ? parse_real(text, len, v) : number_invalid;
    if (token == token_ok && number == number_ok)
        return true;
    print_error(r, name, token, number, text, len);
    return false;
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
    const char label[] = {' ', ' ', letter, '('};
    for (int j = 0; j < n; ++j) {
        if (!read_real(r, {field, j, record, number}, row[j]))
            return false;
        put_text(r.out, label, sizeof label);
        put_int(r.out, j);
        put_literal(r.out, ") = ");
        put_lf(r.out, row[j]);
    }
    return true;
}

bool read_observations(reader& r, int npt, int npr, storage& s, double& ss)
{
    for (int k = 0; k < npt; ++k) {
        if (!read_real(r, {"w", -1, "observation", k}, s.w[k]) ||
            !read_real(r, {"y", -1, "observation", k}, s.y[k]))
            return false;
        // Negative and NaN weights count as 0; -0 is not below 0 and stays.
        if (s.w[k] < 0.0 || std::isnan(s.w[k]))
            s.w[k] = 0.0;
        put_int(r.out, k);
        put_literal(r.out, ": w = ");
        put_lf(r.out, s.w[k]);
        put_literal(r.out, "  y = ");
        put_lf(r.out, s.y[k]);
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
    for (int q = 0; q < nc; ++q) {
        // With npr < 0 the first -npr values have no place in par.
        double unplaced = 0.0;
        long long at = static_cast<long long>(npr) + q;
        double& d = at >= 0 ? s.par[at] : unplaced;
        if (!read_real(r, {"d", -1, "constraint", q}, d))
            return false;
        put_int(r.out, q);
        put_literal(r.out, ": d = ");
        put_lf(r.out, d);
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
    reader r = {in, out, false};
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
    reader r = {in, out, false};
    ss = 0.0;
    if (!read_observations(r, npt, npr, s, ss))
        return false;
    put_literal(out, "ss = ");
    put_lf(out, ss);
    put_char(out, '\n');
    return read_constraints(r, npr, nc, s);
}
