// The arithmetic every result rests on: IEEE binary64, each operation
// rounded to nearest on its own.  The build asks for it (no contraction into
// fused multiply-adds, no fast math, SSE2 on 32-bit x86); this stops a
// compilation that evaluates doubles any other way.
#ifndef REGFIT_IEEE_DOUBLE_H
#define REGFIT_IEEE_DOUBLE_H

#include <limits>

#if defined(__FAST_MATH__)
#error "regfit must not be compiled with fast math"
#endif
#if !defined(__FLT_EVAL_METHOD__) || (__FLT_EVAL_METHOD__ != 0 && __FLT_EVAL_METHOD__ != 1)
#error "regfit needs doubles evaluated as doubles (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "regfit needs IEEE binary64 doubles");

#endif
