// The echo of what is read, the reader's consumer that the program uses:
// every value as "%lf" prints it, after a label such as "  x(3) = ".  The
// usual value, a plain decimal, is echoed by copying its own characters.
#ifndef DATAFILE_ECHO_H
#define DATAFILE_ECHO_H

#include "datafile/messages.h"
#include "datafile/number.h"
#include "datafile/output.h"
#include "datafile/read.h"

#include <cstring>

// The labels "  x(j) = " of the first label_count subscripts for one letter,
// made once for the records at hand, each in a slot that is copied whole.
constexpr int label_count = 256;
struct labels {
    char letter;
    char text[label_count][16];
    unsigned char length[label_count];
};

void make_labels(labels& l, char letter);

// Subscripts past the table: the label put piece by piece.
void put_label_piecewise(output& out, char letter, int j);

static_assert(sizeof(labels{}.text[0]) <= output_label_max, "a label fits the room before an item");

// Whether the plain decimal d, spelt at token, is echoed by a copy of its
// characters.  "%lf" of the double nearest a plain decimal x of at most
// eight digits before the point, without a leading zero, and at most six
// after it, is x's own characters with zeros up to six places: that double
// is within 2^-53 * x < 10^-6 / 2 of x, too near to round to another
// multiple of 10^-6.
inline bool echo_copies(const char* token, const plain_decimal& d)
{
    return d.fraction <= 6 && d.whole >= 1 && d.whole <= 8 &&
           (d.whole == 1 || token[d.negative] != '0');
}

// The value v, read as e shows it, where there is room for it: a copy of
// the token's sign and digits, then the point and six places (all 16 bytes
// are copied whatever the token's length, and what follows it written
// over), or v as "%lf" prints it.
inline void put_echo_in_room(output& out, double v, const token_copy& e)
{
    if (!e.copy) {
        out.pos = format_lf(out.pos, v);
        return;
    }
    std::memcpy(out.pos, e.text, sizeof e.text);
    char* point = out.pos + e.d.negative + e.d.whole;
    std::memcpy(point + 1 + e.d.fraction, "00000000", 8);
    *point = '.';
    out.pos = point + 7;
}

// The value v, read as e says.
inline void put_echo(output& out, double v, const token_copy& e)
{
    reserve(out);
    put_echo_in_room(out, v, e);
}

// The label of subscript j, "  x(j) = ", and the value v after it, read as
// e says, with one check for the room of both.
inline void put_labelled_echo(output& out, const labels& l, int j, double v,
                              const token_copy& e)
{
    if (j >= label_count) {
        put_label_piecewise(out, l.letter, j);
        return put_echo(out, v, e);
    }
    reserve(out);
    std::memcpy(out.pos, l.text[j], sizeof l.text[j]);
    out.pos += l.length[j];
    put_echo_in_room(out, v, e);
}

// --- The echo as the reader's consumer (read.h) --------------------------------

// What the echo keeps between the values it is told: its output, whether a
// line is open (from its first value until its "\n", which a failure
// closes), the labels of the rows at hand and the number of the next
// observation's line.
struct echo_sink {
    output& out;
    bool line_open;
    labels row_labels;
    decimal_counter index;
};

template <>
struct keeps_tokens<echo_sink> {
    static constexpr bool value = true;
};

// "npt = %d, npr = %d, nc = %d\n".
inline void take_counts(echo_sink& e, int npt, int npr, int nc)
{
    print_counts(e.out, npt, npr, nc);
}

inline void begin_records(echo_sink& e, char letter)
{
    make_labels(e.row_labels, letter);
    counter_start(e.index);
}

// "K: w = W  y = Y", the line left open for the regressors.
inline void take_observation(echo_sink& e, double w, const token_copy& w_token, double y,
                             const token_copy& y_token)
{
    output& out = e.out;
    put_counter(out, e.index);
    put_literal(out, ": w = ");
    put_echo(out, w, w_token);
    put_literal(out, "  y = ");
    put_echo(out, y, y_token);
    e.line_open = true;
    counter_step(e.index);
}

// "Q: d = D", the line left open for the coefficients.
inline void take_constraint(echo_sink& e, int q, double d, const token_copy& token)
{
    put_int(e.out, q);
    put_literal(e.out, ": d = ");
    put_echo(e.out, d, token);
    e.line_open = true;
}

// "  x(j) = V" or "  c(j) = V".
inline void take_row_value(echo_sink& e, int j, double v, const token_copy& token)
{
    put_labelled_echo(e.out, e.row_labels, j, v, token);
}

inline void end_record(echo_sink& e)
{
    put_char(e.out, '\n');
    e.line_open = false;
}

// "ss = SS".
inline void take_ss(echo_sink& e, double ss)
{
    put_literal(e.out, "ss = ");
    put_lf(e.out, ss);
    put_char(e.out, '\n');
}

// The open line closed, then "Error in reading ...".
inline void take_failure(echo_sink& e, const value_name& name, const reading_failure& why)
{
    if (e.line_open)
        put_char(e.out, '\n');
    e.line_open = false;
    print_reading_error(e.out, name, why);
}

#endif
