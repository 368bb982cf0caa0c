# Every floating-point operation must be one IEEE double operation rounded
# to nearest on its own: no fused multiply-add, no value-changing
# optimisation, and no wider intermediate precision.  32-bit x86 computes in
# the x87 unit's extended precision unless told otherwise, so there the
# build selects SSE2 arithmetic; a compiler that cannot give plain doubles
# stops the configuration here.
include(CheckCXXSourceCompiles)

string(TOLOWER "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE}}" _regfit_flags)
if(_regfit_flags MATCHES "fast-math|-ofast|unsafe-math|associative-math")
  message(FATAL_ERROR "regfit must not be built with value-changing math flags")
endif()

set(REGFIT_ARITHMETIC_FLAGS -ffp-contract=off -fno-fast-math)
check_cxx_source_compiles("
#if !defined(__i386__)
#error not 32-bit x86
#endif
int main() { return 0; }" REGFIT_TARGET_X86_32)
if(REGFIT_TARGET_X86_32)
  list(APPEND REGFIT_ARITHMETIC_FLAGS -msse2 -mfpmath=sse)
endif()

string(JOIN " " CMAKE_REQUIRED_FLAGS ${REGFIT_ARITHMETIC_FLAGS})
check_cxx_source_compiles("
#if !defined(__FLT_EVAL_METHOD__) || (__FLT_EVAL_METHOD__ != 0 && __FLT_EVAL_METHOD__ != 1)
#error doubles are not evaluated as doubles
#endif
#if __DBL_MANT_DIG__ != 53 || defined(__FAST_MATH__)
#error double is not IEEE binary64 with exact operations
#endif
int main() { return 0; }" REGFIT_PLAIN_DOUBLES)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT REGFIT_PLAIN_DOUBLES)
  message(FATAL_ERROR
    "regfit needs IEEE double arithmetic with each operation rounded to double: "
    "this compiler, with ${REGFIT_ARITHMETIC_FLAGS}, evaluates in a wider "
    "precision (on 32-bit x86 that means it cannot use SSE2)")
endif()
add_compile_options(${REGFIT_ARITHMETIC_FLAGS})
