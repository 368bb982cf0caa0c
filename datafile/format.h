// Exact fixed-point formatting of doubles, byte for byte what printf's
// "%.<d>lf" prints in the default rounding mode, the same on every machine.
#ifndef DATAFILE_FORMAT_H
#define DATAFILE_FORMAT_H

#include <cstdint>

// Room a format call needs at p: the largest double has 309 digits before
// the point, and a call may store a few bytes past the end it returns.
constexpr int format_fixed_max = 330;

// Write v at p, which must have format_fixed_max bytes of room, with six
// ("%lf") or nine ("%.9lf") digits after the point, and return the end: the
// exact value rounded to nearest with ties to even, a minus sign whenever
// the sign bit is set (so "-0.000000"), "inf" and "-inf" for the
// infinities, and "nan" for every NaN, whatever its sign bit (which the
// arithmetic of each machine sets its own way).  Apart from the NaNs'
// signs, this is what printf prints in the C locale; it is worked out here,
// with no call of the C library, and so is the same in every locale.
char* format_lf(char* p, double v);
char* format_9lf(char* p, double v);

// Write the whole number n at p as "%llu" prints it and return the end; p
// must have format_whole_max bytes of room (a few past the end may be
// written over).
constexpr int format_whole_max = 32;
char* format_whole(char* p, std::uint64_t n);

#endif
