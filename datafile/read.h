// Reading one problem from a data file, echoing every value to out as it is
// read.
#ifndef DATAFILE_READ_H
#define DATAFILE_READ_H

#include "datafile/input.h"
#include "datafile/output.h"
#include "datafile/storage.h"

// Reads the header "npt npr nc" and echoes it.  On a missing or bad count
// prints one "Error in reading" line and returns false; where the file
// ends, the line says how many of the header's three values it held.
bool read_header(input& in, output& out, int& npt, int& npr, int& nc);

// Reads and echoes the observation records into s.w, s.y and s.x, replacing
// weights below zero or NaN by 0, then the line of ss, the weighted sum of
// squares of the observations about zero.  Then reads and echoes the
// constraint records: the values into the tail of s.par, where they have a
// place in it, and the coefficients into s.c.  When s.npr is not positive a
// constraint record is its value alone.  On the first missing or bad value
// closes the open echo line, prints one "Error in reading" line naming the
// value and returns false; where the file ends, the line says how many of
// the values the counts call for it held.
bool read_records(input& in, output& out, storage& s, double& ss);

// After the last record: whether the file holds another token, which means
// that the counts of the header call for fewer values than the file holds.
// White space alone is no data; an error of the stream counts as none.
bool data_follows(input& in);

#endif
