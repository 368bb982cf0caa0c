// One run of the report program over a data file.
#ifndef FITREPORT_RUN_H
#define FITREPORT_RUN_H

#include "datafile/input.h"
#include "datafile/output.h"

#include <cstddef>
#include <cstdint>

// Exit statuses of the program.
enum run_status {
    run_report = 0,     // the results report was printed
    run_no_fit = 1,     // one of the fit's failure messages was printed
    run_failed = 2,     // bad or missing input, or no storage: nothing fitted
    run_data_left = 3,  // the results report was printed, but the file holds
                        // data beyond what the header's counts call for: the
                        // counts may be wrong
    run_not_a_result = 4  // the results report was printed, but it is not a
                          // result: it holds a NaN, or an infinite estimate,
                          // standard error, residual, fitted value or
                          // variance, or the fit's diagnosis found a
                          // singular design, dependent or unmet constraints
                          // or data that are not numbers
};

// Reads the problem from in, echoing it to out, fits it and prints the fit's
// message or the results report.  A report that is not a result (see
// print_report), or of a fit that its diagnosis rejects
// (datafile/diagnosis.h), is run_not_a_result.  Once the records are read it looks
// for one more token, which turns run_report and run_not_a_result into
// run_data_left: with counts that drop records the figures are those of
// another problem, whatever they are, and the counts are what to mend
// first.  The output is the same whatever the status, and a failing fit
// keeps run_no_fit.  The caller flushes out.
//
// With again, the file that in reads can be read once more from its start:
// where the values of every observation would take more than budget bytes,
// or their storage cannot be had, the run reads the file in windows of
// rows instead, three times (windowed.h), and its output and status are the
// same.  Without, the values are kept, or their storage is missing
// ("Error in allocating storage").
struct rereadable;
run_status run(input& in, output& out, rereadable* again = nullptr,
               std::size_t budget = SIZE_MAX);

#endif
