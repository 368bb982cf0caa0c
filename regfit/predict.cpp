// reg_predict: a prediction and its variance from the factors reg_fit left.
#include "regfit/regfit.h"
#include "regfit/engine/ldlt.h"

#include <cmath>
#include <cstdlib>

void reg_predict(int n, double* x, double* par, double** a, double s2,
                 double& yhat, double& var)
{
    // Scratch vector for K^-1 x; none is needed when there is nothing to solve.
    double* t = nullptr;
    if (n > 0)
        t = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));

    // Prediction, and the right-hand side of the solve.
    yhat = 0.0;
    var = 0.0;
    for (int i = 0; i < n; ++i) {
        yhat = par[i] * x[i] + yhat;
        if (t)
            t[i] = x[i];
    }
    if (n > 0 && !t) {
        var = std::nan("");
        return;
    }

    // var <- s2 * x' K^-1 x.
    ldlt_solve(t, a, n);
    for (int i = 0; i < n; ++i)
        var = t[i] * x[i] + var;
    var = s2 * var;
    std::free(t);
}
