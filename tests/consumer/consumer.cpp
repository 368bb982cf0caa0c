// Fits a straight line through four points and checks the estimates.
#include <regfit/regfit.h>

#include <cmath>
#include <cstdio>

int main()
{
    double w[4] = {1, 1, 1, 1};
    double y[4] = {1, 3, 4, 8};
    double rows[4][2] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    double* x[4] = {rows[0], rows[1], rows[2], rows[3]};
    double par[2];
    double work[2][2];
    double* a[2] = {work[0], work[1]};
    double s2 = 0, sumw = 0;

    if (reg_fit(4, 2, 0, w, y, x, par, a, nullptr, s2, sumw) != 0)
        return 1;
    // The vector {0, 1} picks out the slope, so yhat is the slope itself, 11 / 5 = 2.2. The
    // residuals 0.3, 0.1, -1.1 and 0.7 give s2 = 1.8 / 2 = 0.9, hence the variance 0.9 / 5 = 0.18.
    double e[2] = {0, 1};
    double yhat, var;
    reg_predict(2, e, par, a, s2, yhat, var);
    if (std::fabs(par[0] - 0.7) > 1e-12 || std::fabs(yhat - 2.2) > 1e-12 ||
        std::fabs(var - 0.18) > 1e-12)
        return 1;
    std::printf("slope %.6f, variance %.6f\n", yhat, var);
    return 0;
}
