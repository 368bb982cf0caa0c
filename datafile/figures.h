// The figures of the report's statistics lines, computed once, for the
// program that prints them and the C interface that gives them
// (regfit_statistics), each operation in the order the report defines.
#ifndef DATAFILE_FIGURES_H
#define DATAFILE_FIGURES_H

#include "common/ieee_double.h"

#include <cmath>

// The statistics of a fit: ss, the sum of w*y^2 about zero, and the
// uncentred figures from it and from reg_fit's s2 and sumw.
struct statistics {
    double ss;         // the echo's ss
    double r_sq;       // R-sq
    double reg_ms;     // Reg. MS
    double f;          // F
    double res_ms;     // Res. MS, that is s2
    double res_stdev;  // Res.Stdev., the square root of s2
};

// One observation's term of ss, added as the reader adds it while it reads:
// (y * w) * y + ss.
inline double add_square(double ss, double y, double w)
{
    return (y * w) * y + ss;
}

// The figures from ss, s2 and sumw.  R = (sumw - npr) * s2 stands for the
// residual sum of squares (it is that sum only without constraints); F is
// taken from SSreg itself, not from the printed mean square; npr is
// converted to double where it meets one.
inline statistics statistics_of(double ss, double s2, double sumw, int npr)
{
    double rss = (sumw - npr) * s2;
    double ssreg = ss - rss;
    return statistics{ss, 1.0 - rss / ss, ssreg / npr, ssreg / (npr * s2), s2, std::sqrt(s2)};
}

#endif
