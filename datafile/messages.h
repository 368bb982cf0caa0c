// Every message the program prints, each in its own words, and the line of
// the counts that the echo and the allocation message share.  Users' scripts
// match these texts: they change only on purpose, with their golden files.
#ifndef DATAFILE_MESSAGES_H
#define DATAFILE_MESSAGES_H

#include "datafile/input.h"
#include "datafile/number.h"
#include "datafile/output.h"

#include <cstddef>
#include <cstdint>

// "npt = %d, npr = %d, nc = %d\n": the first line of the echo, and the end
// of the allocation message.
void print_counts(output& out, int npt, int npr, int nc);

// "Error in opening PATH\n", the path exactly as it was given.
void print_opening_error(output& out, const char* path);

// "Error in allocating storage for npt = %d, npr = %d, nc = %d\n".
void print_allocation_error(output& out, int npt, int npr, int nc);

// "Error in reading the data file again: it changed after it was first
// read": a file read more than once whose second reading is not its first.
void print_changed_file_error(output& out);

// A value of the data file as a reading error names it: "x(1) of
// observation 2", "d of constraint 0", "npr in the header".
struct value_name {
    const char* field;     // "x", "w", "npr", ...
    int subscript;         // of the field, as in x(1), or -1 for none
    const char* record;    // "observation" or "constraint"; null for the header
    int record_index;
};

// What went wrong in reading a value: no token, a token that is not one
// (text[0..len-1], starting on the given line), or an error of the stream;
// and, for the end of the file, how many values were read before it and
// how many the header (3) or, for a record, the header's counts call for.
struct reading_failure {
    token_status token;
    number_status number;  // when the token was read
    const char* text;
    std::size_t len;
    std::uint64_t line;
    std::uint64_t values_read;
    std::uint64_t values_called_for;
};

// "Error in reading NAME[ on line N]: REASON[: "TOKEN"]\n", the line and the
// token where there is a token to blame: for example
// "Error in reading x(1) of observation 2 on line 4: not a number: \"1.5x\"".
// At the end of the file the reason counts the values: "end of file after
// 14 of the 15 values the header's counts call for", or in the header
// "end of file after 1 of the 3 values of the header".
void print_reading_error(output& out, const value_name& name, const reading_failure& why);

// The message line of fit results 1 to 5; null for any other result, which
// is reported like a success.
const char* fit_message(int result);

#endif
