// The run over a data file too large for the program's memory budget: the
// observations read in windows of rows, three times, in constant memory.
#ifndef FITREPORT_WINDOWED_H
#define FITREPORT_WINDOWED_H

#include "datafile/input.h"
#include "datafile/output.h"
#include "fitreport/file_state.h"
#include "fitreport/run.h"

#include <cstddef>
#include <cstdio>

// A data file that can be read again from its start: a regular file, open
// in binary mode, read through in from block (block_size bytes, as
// input_from_stream takes them), and its state when the run began.
struct rereadable {
    std::FILE* file;
    char* block;
    std::size_t block_size;
    file_state state;
};

/*
 * run_windowed - the run for the counts of the header just read from in,
 * without the storage of every observation: the same output, byte for
 * byte, and the same status as the run that keeps them all (run.h), from
 * three readings of the file.
 *
 *   1. The echo, as the run that keeps the values prints it, and the sums
 *      of the normal equations, added a window of rows at a time in the
 *      order of the observations (the sums of reg_fit, bit for bit); then
 *      the fit's own steps from those sums: the estimates.
 *   2. The residuals and their sums: s2 and sumw, those of reg_fit.
 *   3. The report, its observation lines from the rows read once more.
 *
 * Each reading after the first checks that the file is the one first read:
 * its size and time of change before and after, and every window's rows
 * against what the first reading found in them (a hash of their values).
 * A file that changed gives "Error in reading the data file again: it
 * changed after it was first read" and run_failed, after what it printed
 * from the file as first read, and never a line from another.
 *
 * Its storage is that of window rows (window >= 1), the constraints and the
 * work matrix, whatever npt is: where even that cannot be had, the run ends as
 * the run that keeps every value does without its storage.  The caller has
 * read the header from in, whose file is again's.
 */
run_status run_windowed(input& in, output& out, rereadable& again, int npt, int npr, int nc,
                        int window);

// Rows in a window for npr, the program's: about 1 MiB of values, at least
// 1.  The output is the same for any window of 1 row or more.
int window_rows(int npr);

#endif
