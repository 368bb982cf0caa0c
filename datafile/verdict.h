// Whether the figures of the results report are a result: the program's
// rule for its exit status 4, which the report applies as it prints and the
// C interface applies to the same figures.
#ifndef DATAFILE_VERDICT_H
#define DATAFILE_VERDICT_H

// v - v: +0 for every finite v, NaN for an infinity or a NaN.  The marks of
// the figures summed are NaN where any figure is not finite: a subtraction
// and an addition for each figure, beside the hundreds of instructions that
// print it, and no branch.  A standard error is the root of its variance,
// so its mark covers the variance too: a variance that is infinite, NaN or
// negative gives a root that is infinite or NaN.
inline double mark(double v)
{
    return v - v;
}

// The mark of a parameter line: its estimate and standard error.
inline double parameter_mark(double estimate, double se)
{
    return mark(estimate) + mark(se);
}

// The mark of an observation line: its residual, fitted value and standard
// error (the root of the variance it prints).
inline double observation_mark(double residual, double fitted, double se)
{
    return (mark(residual) + mark(fitted)) + mark(se);
}

// Whether the statistics lines are a result.  Of R-sq, Reg. MS and F only a
// NaN counts: F is infinite beside a Res. MS of 0, which is the right answer
// for data that the model fits exactly.  stdev is the root of Res. MS, so
// its mark covers Res. MS too.
inline bool statistics_are_result(double r_sq, double reg_ms, double f, double stdev)
{
    return r_sq == r_sq && reg_ms == reg_ms && f == f && mark(stdev) == 0.0;
}

// Whether the lines whose marks were summed into marks are a result.
inline bool marks_are_result(double marks)
{
    return marks == 0.0;
}

#endif
