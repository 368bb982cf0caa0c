// Exact fixed-point formatting of doubles, byte for byte what printf's
// "%.<d>lf" prints in the default rounding mode.
#ifndef FITREPORT_FORMAT_H
#define FITREPORT_FORMAT_H

// Most bytes format_fixed writes: the largest double has 309 digits before
// the point.
constexpr int format_fixed_max = 330;

// Writes v with `decimals` digits after the point (0 < decimals <= 9) at p,
// which must have format_fixed_max bytes of room, and returns the end: the
// exact value rounded to nearest with ties to even, a minus sign whenever
// the sign bit is set (so "-0.000000"), and "inf", "-inf", "nan", "-nan"
// for the values that are not finite.
char* format_fixed(char* p, double v, int decimals);

#endif
