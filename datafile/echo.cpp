// The echo's labels, made once per kind of record, and the values echoed beside them.
#include "datafile/echo.h"

// Spells each subscript's label into a fixed slot with its length, so that an echo copies the slot
// whole and advances by the length; later subscripts are written straight to the output.
void make_labels(labels& l, char letter)
{
    l.letter = letter;
    for (int j = 0; j < label_count; ++j) {
        char* t = l.text[j];
        int n = 0;
        t[n++] = ' ';
        t[n++] = ' ';
        t[n++] = letter;
        t[n++] = '(';
        if (j >= 100)
            t[n++] = static_cast<char>('0' + j / 100);
        // Tests j, not the digit, so 105 keeps its middle zero.
        if (j >= 10)
            t[n++] = static_cast<char>('0' + j / 10 % 10);
        t[n++] = static_cast<char>('0' + j % 10);
        // No terminator is copied: three digits make 11 characters of the 16.
        std::memcpy(t + n, ") = ", 4);
        n += 4;
        l.length[j] = static_cast<unsigned char>(n);
    }
}

void put_label_piecewise(output& out, char letter, int j)
{
    // Unterminated, hence put with its size.
    const char open[] = {' ', ' ', letter, '('};
    put_text(out, open, sizeof open);
    put_int(out, j);
    put_literal(out, ") = ");
}
