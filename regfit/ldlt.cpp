#include "regfit/ldlt.h"

int ldlt_factor(double** a, int n)
{
    for (int k = 0; k < n; ++k) {
        // Eliminate the finished columns 0..k-1 from column k, diagonal first.
        double* ak = a[k];
        for (int i = k; i < n; ++i) {
            double* ai = a[i];
            for (int j = 0; j < k; ++j)
                ai[k] = ai[k] - (a[j][j] * ak[j]) * ai[j];
        }

        // Pivot test: false for +0, -0 and NaN alike.
        double d = ak[k];
        if (!(d < 0.0 || d > 0.0))
            return 1;

        // Scale the column below the pivot.
        for (int i = k + 1; i < n; ++i)
            a[i][k] = a[i][k] / d;
    }
    return 0;
}

void ldlt_solve(double* b, double** a, int n)
{
    // Forward: b <- L^-1 b.
    for (int i = 0; i < n; ++i) {
        double* ai = a[i];
        for (int j = 0; j < i; ++j)
            b[i] = b[i] - b[j] * ai[j];
    }

    // Backward: b <- L'^-1 D^-1 b, reading L column-wise below the diagonal.
    for (int i = n - 1; i >= 0; --i) {
        b[i] = b[i] / a[i][i];
        for (int m = i + 1; m < n; ++m)
            b[i] = b[i] - a[m][i] * b[m];
    }
}
