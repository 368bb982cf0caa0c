// Reading one problem from a data file, and telling a consumer what is read
// as it is read: the echo prints every value (echo.h), the silent consumer
// keeps only the message of a failure.
#ifndef DATAFILE_READ_H
#define DATAFILE_READ_H

#include "datafile/input.h"
#include "datafile/messages.h"
#include "datafile/number.h"
#include "datafile/output.h"
#include "datafile/storage.h"

// The reader is written once and compiled for each consumer, which is a
// type with these functions of its own (declared with it):
//
//   take_counts(c, npt, npr, nc)            the header, read
//   begin_records(c, letter)                the observations ('x') or the
//                                           constraints ('c') begin
//   take_observation(c, w, w_token, y, y_token)
//                                           an observation's w and y
//   take_constraint(c, q, d, d_token)       constraint q's value
//   take_row_value(c, j, v, token)          the row's value j, x(j) or c(j)
//   end_record(c)                           the record's last value, read
//   take_ss(c, ss)                          after the observations: ss
//   take_failure(c, name, why)              a value missing or bad; the
//                                           reading stops
//
// and a constant keeps_tokens<consumer>::value, true where the consumer is
// shown each plain token's own characters (token_copy, below), and false
// where the reader may leave them out.  Each read function is
// instantiated in read.cpp for the consumers of the tree: echo_sink
// (echo.h) and silent_sink (below).

// A value's token as the reader shows it to a consumer that keeps tokens.
// Where copy, the value is that of the plain decimal d, and "%lf" prints it
// as the token's own characters with zeros up to six places (echo_copies,
// echo.h); the token is kept as the 16 bytes from its start (a padded
// block has them), for as long as the consumer needs, after its block may
// have been read over.  A value the reader replaced (a weight below zero or
// NaN, now 0) is no copy.
struct token_copy {
    bool copy;
    plain_decimal d;
    char text[16];
};

template <typename consumer>
struct keeps_tokens;

// The consumer that prints nothing but the message of a failure, to out:
// the C interface's, which reads a file without its echo.
struct silent_sink {
    output& out;
};

template <>
struct keeps_tokens<silent_sink> {
    static constexpr bool value = false;
};

inline void take_counts(silent_sink&, int, int, int) {}
inline void begin_records(silent_sink&, char) {}
inline void take_observation(silent_sink&, double, const token_copy&, double, const token_copy&)
{
}
inline void take_constraint(silent_sink&, int, double, const token_copy&) {}
inline void take_row_value(silent_sink&, int, double, const token_copy&) {}
inline void end_record(silent_sink&) {}
inline void take_ss(silent_sink&, double) {}

inline void take_failure(silent_sink& c, const value_name& name, const reading_failure& why)
{
    print_reading_error(c.out, name, why);
}

// Each takes a copy of the consumer c, which it tells what it reads (a
// consumer holds references to where its output goes).
//
// Reads the header "npt npr nc" and tells c.  On a missing or bad count
// tells c of the failure and returns false; where the file ends, the
// failure says how many of the header's three values it held.
template <typename consumer>
bool read_header(input& in, const consumer& c, int& npt, int& npr, int& nc);

// Reads the observation records into s.w, s.y and s.x, replacing weights
// below zero or NaN by 0, and sums ss, the weighted sum of squares of the
// observations about zero; then the constraint records: the values into
// the tail of s.par, where they have a place in it, and the coefficients
// into s.c.  When s.npr is not positive a constraint record is its value
// alone.  On the first missing or bad value tells c of the failure, naming
// the value, and returns false; where the file ends, the failure says how
// many of the values the counts call for it held.
template <typename consumer>
bool read_records(input& in, const consumer& c, storage& s, double& ss);

// read_records up to the end of the observations, for a second reading of
// them (in windows, where s holds fewer than all).
template <typename consumer>
bool read_observation_records(input& in, const consumer& c, storage& s, double& ss);

// The program's reading, with the echo to out: the counts line, a line for
// each record, the line of ss, or, on a failure, the open echo line closed
// and one "Error in reading" line.
bool read_header(input& in, output& out, int& npt, int& npr, int& nc);
bool read_records(input& in, output& out, storage& s, double& ss);

// After the last record: whether the file holds another token, which means
// that the counts of the header call for fewer values than the file holds.
// White space alone is no data; an error of the stream counts as none.
bool data_follows(input& in);

#endif
