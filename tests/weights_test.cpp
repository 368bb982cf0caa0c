// What the weights mean for the standard errors: frequency weights, the
// scaling law, and inverse-variance weights scaled to sum to npt giving the
// usual weighted fit with estimated scale, against the textbook formulas for
// a weighted straight line.
#include "regfit/regfit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const int npt = 6;
const double t[npt] = {0, 1, 2, 3, 4, 6};
const double obs[npt] = {1.1, 2.9, 5.2, 6.8, 9.1, 12.7};
const double sigma[npt] = {0.5, 1, 2, 1, 0.5, 4};  // the observations' own errors

// The line y = b0 + b1*t fitted with weights w, optionally under
// b0 + b1 = 3: the estimates and the standard errors from X'WX (order npr)
// and under the constraint (order npr + nc).
struct line_fit {
    double b[2];
    double se[2];
    double se_constrained[2];
    double s2;
};

line_fit fit_line(const double* weights, int nc)
{
    double w[npt], y[npt], rows[npt][2];
    double* x[npt];
    for (int k = 0; k < npt; ++k) {
        w[k] = weights[k];
        y[k] = obs[k];
        rows[k][0] = 1;
        rows[k][1] = t[k];
        x[k] = rows[k];
    }
    double crow[2] = {1, 1};
    double* c[1] = {crow};
    double par[3] = {0, 0, 3};
    double work[3][3];
    double* a[3] = {work[0], work[1], work[2]};
    line_fit f;
    double sumw;
    EXPECT_EQ(reg_fit(npt, 2, nc, w, y, x, par, a, c, f.s2, sumw), 0);
    for (int j = 0; j < 2; ++j) {
        double e[3] = {0, 0, 0};
        e[j] = 1;
        double var, var_constrained;
        reg_predict(2, e, par, a, f.s2, f.b[j], var);
        reg_predict(2 + nc, e, par, a, f.s2, f.b[j], var_constrained);
        f.se[j] = std::sqrt(var);
        f.se_constrained[j] = std::sqrt(var_constrained);
    }
    return f;
}

TEST(Weights, InverseVarianceWeightsScaledToSumToNptGiveTheUsualStandardErrors)
{
    // The textbook weighted line: sums of w = 1/sigma^2, estimates from the
    // 2x2 normal equations by Cramer's rule, scale sigma^2 estimated as
    // chi^2 / (npt - 2), slope variance sigma^2 * S / D.
    double w[npt], s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int k = 0; k < npt; ++k) {
        w[k] = 1 / (sigma[k] * sigma[k]);
        s += w[k];
        sx += w[k] * t[k];
        sy += w[k] * obs[k];
        sxx += w[k] * t[k] * t[k];
        sxy += w[k] * t[k] * obs[k];
    }
    double d = s * sxx - sx * sx;
    double slope = (s * sxy - sx * sy) / d;
    double intercept = (sxx * sy - sx * sxy) / d;
    double chi2 = 0;
    for (int k = 0; k < npt; ++k) {
        double r = obs[k] - intercept - slope * t[k];
        chi2 += w[k] * r * r;
    }
    double scale2 = chi2 / (npt - 2);
    double se_slope = std::sqrt(scale2 * s / d);
    double se_intercept = std::sqrt(scale2 * sxx / d);

    double scaled[npt];
    for (int k = 0; k < npt; ++k)
        scaled[k] = w[k] * npt / s;
    line_fit f = fit_line(scaled, 0);
    EXPECT_NEAR(f.b[0], intercept, 1e-12 * std::fabs(intercept));
    EXPECT_NEAR(f.b[1], slope, 1e-12 * std::fabs(slope));
    EXPECT_NEAR(f.se[0], se_intercept, 1e-12 * se_intercept);
    EXPECT_NEAR(f.se[1], se_slope, 1e-12 * se_slope);

    // Unscaled, the weights count as s = 9.3125 observations: the same
    // estimates, standard errors too small by sqrt((npt - 2) / (s - 2)).
    line_fit raw = fit_line(w, 0);
    EXPECT_NEAR(raw.b[1], slope, 1e-12 * std::fabs(slope));
    EXPECT_NEAR(raw.se[1] / se_slope, std::sqrt((npt - 2) / (s - 2)), 1e-12);
    EXPECT_LT(raw.se[1], 0.8 * se_slope);
}

TEST(Weights, ScalingEveryWeightByKScalesEveryStandardErrorByAboutOneOverRootK)
{
    // With W the weight total and npr - nc free parameters, s2 is the
    // weighted residual sum over W - npr + nc and every variance is s2
    // times a form in (k X'WX)^-1: scaling by k multiplies each standard
    // error by sqrt((W - npr + nc) / (k W - npr + nc)), near 1/sqrt(k) when
    // W is large against npr - nc.  With the constraint, the variances under
    // it follow the same law.
    const double ones[npt] = {1, 1, 1, 1, 1, 1};
    for (int nc = 0; nc <= 1; ++nc) {
        line_fit base = fit_line(ones, nc);
        for (double k : {0.5, 4.0, 1000.0}) {
            double w[npt];
            for (int i = 0; i < npt; ++i)
                w[i] = k;
            line_fit f = fit_line(w, nc);
            double law = std::sqrt((npt - 2 + nc) / (k * npt - 2 + nc));
            for (int j = 0; j < 2; ++j) {
                EXPECT_NEAR(f.b[j], base.b[j], 1e-12) << "k " << k << " nc " << nc;
                EXPECT_NEAR(f.se[j] / base.se[j], law, 1e-12 * law) << "k " << k << " nc " << nc;
                if (nc == 1) {
                    EXPECT_NEAR(f.se_constrained[j] / base.se_constrained[j], law, 1e-12 * law)
                        << "k " << k;
                }
            }
        }
    }
}

} // namespace
