// The files of the NIST StRD sets as the accuracy test reads them: a set's
// data file and its certificate, through the program's own reader, so that
// every platform reads the same doubles.
#ifndef TESTS_NIST_STRD_FILES_H
#define TESTS_NIST_STRD_FILES_H

#include <vector>

// One problem of a data file without constraints: npt observations, each
// with its weight, its observation and npr regressors, x[k * npr + j]
// being regressor j of observation k.
struct strd_problem {
    int npt, npr;
    std::vector<double> w, y, x;
};

// NIST's certified values: per parameter the estimate and its standard
// deviation, then the residual standard deviation and the degrees of
// freedom npt - npr.
struct strd_certificate {
    std::vector<double> estimate, stddev;
    double resid_sd;
    int dof;
};

// Each reads the file at path; false, with a line on standard output
// naming the file and what is wrong, where it cannot be opened or read or
// is not of its form.  A data file must have nc = 0.
bool read_problem(const char* path, strd_problem& p);
bool read_certificate(const char* path, strd_certificate& c);

#endif
