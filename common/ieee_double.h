// The arithmetic that the library's results and the program's exact
// reading and printing rest on: IEEE binary64, each operation rounded to
// nearest on its own.  The build asks for it (no contraction into fused
// multiply-adds, no fast math, SSE2 on 32-bit x86); this stops a
// compilation that evaluates doubles any other way.  Shared by the library
// and the program, neither of which reaches into the other's code for it.
#ifndef COMMON_IEEE_DOUBLE_H
#define COMMON_IEEE_DOUBLE_H

#include <cfloat>
#include <limits>

#if defined(__FAST_MATH__)
#error "regfit and fitreport must not be compiled with fast math"
#endif
#if !defined(FLT_EVAL_METHOD) || (FLT_EVAL_METHOD != 0 && FLT_EVAL_METHOD != 1)
#error "regfit and fitreport need doubles evaluated as doubles (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "regfit and fitreport need IEEE binary64 doubles");
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest,
              "regfit and fitreport need doubles rounded to nearest");

#endif
