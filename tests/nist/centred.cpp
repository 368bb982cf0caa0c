// Fitting with the regressors centred and scaled, and the estimates of the
// original regressors from that fit: the worked example of
// docs/accuracy.md, which shows this file from its first function on.
#include "tests/nist/centred.h"

#include "regfit/regfit.h"

#include <cmath>
#include <vector>

// Centres and scales regressors 1..npr-1 of the npt design rows x in place
// (regressor 0 is the intercept's column of ones): x[k][j] becomes
// (x[k][j] - m[j]) / s[j], m[j] being the mean and s[j] the standard
// deviation (divisor npt - 1) of the column, each sum taken over the rows
// in order.
void centre_and_scale(int npt, int npr, double** x, double* m, double* s)
{
    for (int j = 1; j < npr; ++j) {
        double sum = 0;
        for (int k = 0; k < npt; ++k)
            sum = sum + x[k][j];
        m[j] = sum / npt;
        double squares = 0;
        for (int k = 0; k < npt; ++k)
            squares = squares + (x[k][j] - m[j]) * (x[k][j] - m[j]);
        s[j] = std::sqrt(squares / (npt - 1));
        for (int k = 0; k < npt; ++k)
            x[k][j] = (x[k][j] - m[j]) / s[j];
    }
}

// From reg_fit's par, a and s2 for the centred and scaled rows, the
// estimates b and standard errors se of the original regressors.  A slope
// is b'_j / s_j, its standard error se'_j / s_j.  The intercept
// b'_0 - sum of b'_j m_j / s_j is v.b' with v = (1, -m_1/s_1, ...), so
// reg_predict at v gives it together with its variance, which takes the
// covariances of the b'_j into account.
void map_back(int npr, const double* m, const double* s, double* par, double** a, double s2,
              double* b, double* se)
{
    std::vector<double> storage(static_cast<std::size_t>(npr), 0.0);
    double* v = storage.data();
    for (int j = 1; j < npr; ++j) {
        v[j] = 1;  // the unit vector e_j
        double bj, var;
        reg_predict(npr, v, par, a, s2, bj, var);
        b[j] = bj / s[j];
        se[j] = std::sqrt(var) / s[j];
        v[j] = 0;
    }
    v[0] = 1;
    for (int j = 1; j < npr; ++j)
        v[j] = -(m[j] / s[j]);
    double var;
    reg_predict(npr, v, par, a, s2, b[0], var);
    se[0] = std::sqrt(var);
}

// Fits y with the weights w on the design rows x, their regressors but the
// first centred and scaled in place, and gives the estimates b and the
// standard errors se of the original regressors, and s2; the result is
// reg_fit's.  par, a, m and s are of order npr.
int fit_centred(int npt, int npr, double* w, double* y, double** x, double* par, double** a,
                double* m, double* s, double* b, double* se, double& s2)
{
    centre_and_scale(npt, npr, x, m, s);
    double sumw;
    int result = reg_fit(npt, npr, 0, w, y, x, par, a, nullptr, s2, sumw);
    if (result == 0)
        map_back(npr, m, s, par, a, s2, b, se);
    return result;
}
