// The echo of what is read: every value as "%lf" prints it, after a label
// such as "  x(3) = ".  The usual value, a plain decimal, is echoed by
// copying its own characters.
#ifndef DATAFILE_ECHO_H
#define DATAFILE_ECHO_H

#include "datafile/number.h"
#include "datafile/output.h"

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

// How a value read is echoed.  "%lf" of the double nearest a plain decimal
// x of at most eight digits before the point, without a leading zero, and at
// most six after it, is x's own characters with zeros up to six places: that
// double is within 2^-53 * x < 10^-6 / 2 of x, too near to round to another
// multiple of 10^-6.  Such a token is kept, as the 16 bytes from its start
// (a padded block has them), until it is echoed, after its block may have
// been read over.
struct echo {
    bool copy;  // text holds the token to copy; otherwise format the value
    plain_decimal d;
    char text[16];
};

// Whether the plain decimal d, spelt at token, is echoed by a copy.
inline bool echo_copies(const char* token, const plain_decimal& d)
{
    return d.fraction <= 6 && d.whole >= 1 && d.whole <= 8 &&
           (d.whole == 1 || token[d.negative] != '0');
}

// The value v, read as e says, where there is room for it: a copy of the
// token's sign and digits, then the point and six places (all 16 bytes are
// copied whatever the token's length, and what follows it written over), or
// v as "%lf" prints it.
inline void put_echo_in_room(output& out, double v, const echo& e)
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
inline void put_echo(output& out, double v, const echo& e)
{
    reserve(out);
    put_echo_in_room(out, v, e);
}

// The label of subscript j, "  x(j) = ", and the value v after it, read as
// e says, with one check for the room of both.
inline void put_labelled_echo(output& out, const labels& l, int j, double v, const echo& e)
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

#endif
