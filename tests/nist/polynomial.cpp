// A polynomial fitted in the powers of its centred and scaled variable, and
// the coefficients of the raw powers from that fit: the worked example of
// docs/accuracy.md for Filip, which shows this file from its first function
// on.
#include "tests/nist/polynomial.h"

#include "regfit/regfit.h"

#include <cmath>
#include <vector>

// Fits y with the weights w on the design rows x of a polynomial of degree
// npr - 1, x[k][j] = t_k^j, in the powers of z = (t - m)/s instead, m the
// mean and s the standard deviation (divisor npt - 1) of t: x[k][j] becomes
// z_k^j in place, each power the one before times z_k.  Then the
// coefficient of t^i is v_i.b' with v_ij = C(j, i) (-m)^(j-i) / s^j for
// j >= i and 0 below, and reg_predict at v_i gives it with its variance.
// b and se are the estimates and standard errors of the raw powers; the
// result is reg_fit's.  par and a are of order npr.
int fit_powers_of_centred(int npt, int npr, double* w, double* y, double** x, double* par,
                          double** a, double* b, double* se, double& s2)
{
    double sum = 0;
    for (int k = 0; k < npt; ++k)
        sum = sum + x[k][1];
    double m = sum / npt;
    double squares = 0;
    for (int k = 0; k < npt; ++k)
        squares = squares + (x[k][1] - m) * (x[k][1] - m);
    double s = std::sqrt(squares / (npt - 1));
    for (int k = 0; k < npt; ++k) {
        double z = (x[k][1] - m) / s, power = 1;
        for (int j = 0; j < npr; ++j) {
            x[k][j] = power;
            power = power * z;
        }
    }
    double sumw;
    int result = reg_fit(npt, npr, 0, w, y, x, par, a, nullptr, s2, sumw);
    if (result != 0)
        return result;

    std::vector<double> v(static_cast<std::size_t>(npr));
    for (int i = 0; i < npr; ++i) {
        // v_j = C(j, i) (-m)^(j-i) / s^j, from j = i upwards: C(j+1, i) =
        // C(j, i) (j+1)/(j+1-i), one more factor -m and one more 1/s.
        double binomial = 1, shift = 1, scale = 1;
        for (int j = 0; j < i; ++j)
            scale = scale / s;
        for (int j = 0; j < npr; ++j) {
            if (j < i) {
                v[static_cast<std::size_t>(j)] = 0;
                continue;
            }
            if (j > i) {
                binomial = binomial * j / (j - i);
                shift = shift * -m;
                scale = scale / s;
            }
            v[static_cast<std::size_t>(j)] = binomial * shift * scale;
        }
        double var;
        reg_predict(npr, v.data(), par, a, s2, b[i], var);
        se[i] = std::sqrt(var);
    }
    return 0;
}
