// The arithmetic the program's numbers rest on: IEEE binary64, each
// operation rounded to nearest on its own.  Reading a token in one rounding,
// formatting from a rounded product and summing the statistics are exact
// only so; the build asks for it (no contraction into fused multiply-adds,
// no fast math, SSE2 on 32-bit x86), and this stops a compilation that
// evaluates doubles any other way.
#ifndef FITREPORT_IEEE_DOUBLE_H
#define FITREPORT_IEEE_DOUBLE_H

#include <limits>

#if defined(__FAST_MATH__)
#error "fitreport must not be compiled with fast math"
#endif
#if !defined(__FLT_EVAL_METHOD__) || (__FLT_EVAL_METHOD__ != 0 && __FLT_EVAL_METHOD__ != 1)
#error "fitreport needs doubles evaluated as doubles (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "fitreport needs IEEE binary64 doubles");
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest,
              "fitreport needs doubles rounded to nearest");

#endif
