// Every message the program prints, and the counts line of the echo.
#include "datafile/messages.h"

static_assert(token_max == 4096, "the message of an overlong token names its limit");

namespace {

// "x(1) of observation 2", "npr in the header".
void put_value_name(output& out, const value_name& name)
{
    put_text(out, name.field);
    if (name.subscript >= 0) {
        put_char(out, '(');
        put_int(out, name.subscript);
        put_char(out, ')');
    }
    if (name.record) {
        put_literal(out, " of ");
        put_text(out, name.record);
        put_char(out, ' ');
        put_int(out, name.record_index);
    } else {
        put_literal(out, " in the header");
    }
}

// The token for a message: printable ASCII as it is, any other byte, the
// quote and the backslash as \xHH, and at most its first 64 bytes.
void put_token(output& out, const char* text, std::size_t len)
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

// "end of file after 14 of the 15 values the header's counts call for";
// in the header, "... of the 3 values of the header".
void put_end_of_file(output& out, const value_name& name, const reading_failure& why)
{
    put_literal(out, "end of file after ");
    put_count(out, why.values_read);
    put_literal(out, " of the ");
    put_count(out, why.values_called_for);
    put_text(out, why.values_called_for == 1 ? " value" : " values");
    put_text(out, name.record ? " the header's counts call for" : " of the header");
}

// Why the value could not be read: "end of file after ...", "not a number:
// "1.5x"".  A count is a whole number, so its token is "not a whole number".
void put_reason(output& out, const value_name& name, const reading_failure& why)
{
    switch (why.token) {
    case token_end:
        put_end_of_file(out, name, why);
        return;
    case token_read_error:
        put_literal(out, "read error");
        return;
    case token_too_long:
        put_literal(out, "token longer than 4096 characters: ");  // token_max
        break;
    case token_ok:
        if (why.number == number_out_of_range)
            put_literal(out, "out of range: ");
        else
            put_text(out, name.record ? "not a number: " : "not a whole number: ");
        break;
    }
    put_token(out, why.text, why.len);
}

} // namespace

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

void print_opening_error(output& out, const char* path)
{
    put_literal(out, "Error in opening ");
    put_text(out, path);
    put_char(out, '\n');
}

void print_allocation_error(output& out, int npt, int npr, int nc)
{
    put_literal(out, "Error in allocating storage for ");
    print_counts(out, npt, npr, nc);
}

void print_changed_file_error(output& out)
{
    put_literal(out, "Error in reading the data file again: it changed after it was first read\n");
}

void print_reading_error(output& out, const value_name& name, const reading_failure& why)
{
    put_literal(out, "Error in reading ");
    put_value_name(out, name);
    if (why.token == token_ok || why.token == token_too_long) {
        put_literal(out, " on line ");
        put_count(out, why.line);
    }
    put_literal(out, ": ");
    put_reason(out, name, why);
    put_char(out, '\n');
}

const char* fit_message(int result)
{
    switch (result) {
    case 1: return "No solution possible with these data\n";
    // "comstraints" is the program's established message, kept on purpose.
    case 2: return "You specified a negative number of comstraints\n";
    case 3: return "The number of parameters must be positive\n";
    case 4: return "There must be more datapoints than parameters\n";
    case 5: return "There must be fewer constraints than parameters\n";
    default: return nullptr;
    }
}
