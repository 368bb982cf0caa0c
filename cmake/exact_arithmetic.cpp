// The probe of the arithmetic rule (cmake/arithmetic.txt), which CMake, python/setup.py and the R package's configure compile with all their flags.
//
// It compiles only where doubles are evaluated as doubles, are IEEE
// binary64 and get no fast math; run, it exits with status 0 and prints
// "rounded twice" where a product and a sum are each rounded, with status 1
// and "fused" where they are contracted into a fused multiply-add.  a*a is
// 1 + 2^-26 + 2^-54 exactly; rounded, the 2^-54 is lost, and adding
// -(1 + 2^-26) gives 0, where a fused multiply-add gives 2^-54.
#include <cstdio>
#if !defined(__FLT_EVAL_METHOD__) || (__FLT_EVAL_METHOD__ != 0 && __FLT_EVAL_METHOD__ != 1)
#error doubles are not evaluated as doubles
#endif
#if __DBL_MANT_DIG__ != 53 || defined(__FAST_MATH__)
#error double is not IEEE binary64 with exact operations
#endif
volatile double a = 1.0 + 1.0 / 134217728.0;  // 1 + 2^-27
volatile double c = -(1.0 + 1.0 / 67108864.0); // -(1 + 2^-26)
double product_plus(double x, double y, double z) { return x * y + z; }
int main()
{
    double r = product_plus(a, a, c);
    std::printf("%s\n", r == 0.0 ? "rounded twice" : "fused");
    return r == 0.0 ? 0 : 1;
}
