// Fits y = b0 + b1*t through four points under b0 + b1 = 3, and prints the
// estimates with their standard errors, without and under the constraint.
#include <regfit/regfit.h>

#include <cmath>
#include <cstdio>

// A variance under the constraints, ready for its square root.  Along a
// direction the constraints fix it is 0, and rounding leaves it a tiny
// value of either sign, about 1e-16 of the variance without them: a
// negative one is 0.
static double clamped(double var)
{
    return var <= 0 ? 0.0 : var;
}

int main()
{
    const int npt = 4, npr = 2, nc = 1, n = npr + nc;
    double w[npt] = {1, 1, 1, 1};
    double y[npt] = {1, 3, 4, 8};
    double rows[npt][npr] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    double* x[npt] = {rows[0], rows[1], rows[2], rows[3]};
    double crow[npr] = {1, 1};
    double* c[nc] = {crow};
    double par[n] = {0, 0, 3};  // par[npr + q] holds the value of constraint q
    double work[n][n];
    double* a[n] = {work[0], work[1], work[2]};
    double s2, sumw;

    int result = reg_fit(npt, npr, nc, w, y, x, par, a, c, s2, sumw);
    if (result != 0) {
        std::printf("reg_fit failed with result %d\n", result);
        return 1;
    }
    for (int j = 0; j < npr; ++j) {
        // Order npr: the variance from X'WX alone; order npr + nc with the
        // constraint's entry 0: the variance under the constraint.
        double e[n] = {0, 0, 0};
        e[j] = 1;
        double b, var, var_constrained;
        reg_predict(npr, e, par, a, s2, b, var);
        reg_predict(n, e, par, a, s2, b, var_constrained);
        std::printf("b%d = %.6f  se = %.6f  se under the constraint = %.6f\n", j, b,
                    std::sqrt(var), std::sqrt(clamped(var_constrained)));
    }
    // 3*b0 + 3*b1 is fixed at 9 by the constraint; its variance under the
    // constraint comes out near -1e-16 here, whose square root is NaN.
    double fixed[n] = {3, 3, 0};
    double sum, var_fixed;
    reg_predict(n, fixed, par, a, s2, sum, var_fixed);
    std::printf("3*b0 + 3*b1 = %.6f  se under the constraint = %.6f\n", sum,
                std::sqrt(clamped(var_fixed)));
    std::printf("s2 = %.6f from a weight total of %.1f\n", s2, sumw);
    return 0;
}
