// The echo of what is read: every value as "%lf" prints it, after a label
// such as "  x(3) = ".  The usual value, a plain decimal, is echoed by
// copying its own characters.
#ifndef FITREPORT_ECHO_H
#define FITREPORT_ECHO_H

#include "fitreport/number.h"
#include "fitreport/output.h"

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

inline void put_label(output& out, const labels& l, int j)
{
    if (j >= label_count)
        return put_label_piecewise(out, l.letter, j);
    reserve(out);
    std::memcpy(out.pos, l.text[j], sizeof l.text[j]);
    out.pos += l.length[j];
}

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

// The value v, read as e says.
inline void put_echo(output& out, double v, const echo& e)
{
    if (e.copy)
        put_copy(out, e);
    else
        put_lf(out, v);
}

#endif
