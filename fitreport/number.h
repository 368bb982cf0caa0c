// The numbers that tokens of a data file spell.
#ifndef FITREPORT_NUMBER_H
#define FITREPORT_NUMBER_H

#include "regfit/ieee_double.h"

#include <cstddef>

// Results of parse_int and parse_real.
enum number_status {
    number_ok,
    number_invalid,      // the whole token is not a number of the kind read
    number_out_of_range  // a well-formed number the type cannot hold
};

// Both parsers read s[0..len-1] as one whole token; on any result but
// number_ok, v is left as it was.

// A whole token of optional sign and decimal digits, within int range.
int parse_int(const char* s, std::size_t len, int& v);

// A whole token read as a double, the same in every locale: optional sign,
// then digits with an optional fraction (".5" and "5." included) and an
// optional exponent, or one of "inf", "infinity" and "nan" in any case.  The
// result is the correctly rounded double; values too small become subnormal
// or zero, a finite literal too large for a double is out of range.
int parse_real(const char* s, std::size_t len, double& v);

#endif
