// The report's formatting of one value, as a string: put_lf (6 decimals) or
// put_9lf (9 decimals) into a buffer that is never written anywhere.
#ifndef TESTS_FORMATTED_H
#define TESTS_FORMATTED_H

#include "datafile/output.h"

#include <string>

inline std::string formatted(double v, int decimals)
{
    char buf[2 * output_item_max];
    output out;
    output_discard(out, buf, sizeof buf);
    if (decimals == 6)
        put_lf(out, v);
    else
        put_9lf(out, v);
    return std::string(out.buf, out.pos);
}

#endif
