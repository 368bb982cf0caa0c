// The shapes the library's kernels are built for: the lanes of a vector of
// doubles, and the small order up to which the normal equations and the
// solve are built as straight unrolled sequences.  Internal to the library.
#ifndef REGFIT_ENGINE_KERNEL_SHAPE_H
#define REGFIT_ENGINE_KERNEL_SHAPE_H

#include "common/compiler.h"

// Lanes of the widest vectors the target has, or REGFIT_LANES where the
// build forces a count (2, 4 or 8): GCC's vector extensions lower a vector
// wider than the machine's into several of its own, so every count runs on
// every machine (vector_of, common/compiler.h).  Each lane of a vector
// operation is one IEEE operation on doubles, rounded on its own, exactly as
// the scalar operation would be, so the count changes no result.
#if defined(REGFIT_LANES)
constexpr int lanes = REGFIT_LANES;
#elif defined(__AVX512F__)
constexpr int lanes = 8;
#elif defined(__AVX__)
constexpr int lanes = 4;
#else
constexpr int lanes = 2;
#endif
static_assert(lanes == 2 || lanes == 4 || lanes == 8, "vectors of 2, 4 or 8 doubles");

// Orders up to small_order are handled by code whose loops are unrolled for
// each order.  REGFIT_UNROLL_SMALL unrolls a loop of at most that many
// steps; the literal is the same constant, as a pragma needs one.
#define REGFIT_SMALL_ORDER 16
constexpr int small_order = REGFIT_SMALL_ORDER;
#define REGFIT_UNROLL_SMALL REGFIT_UNROLL(REGFIT_SMALL_ORDER)

#endif
