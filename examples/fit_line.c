/* Fits y = b0 + b1*t through four points under b0 + b1 = 3 with the C
 * interface, and prints each figure: its name, its 64 bits in hex and its
 * value. */
#include <regfit_c/regfit_c.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { npt = 4, npr = 2, nc = 1, n = npr + nc };

static void show(const char* name, double v)
{
    unsigned long long b;
    memcpy(&b, &v, sizeof b);
    printf("%-18s %016llx %.9f\n", name, b, v);
}

static void check(int code, const char* what)
{
    if (code != REGFIT_OK) {
        printf("%s: %s\n", what, regfit_strerror(code));
        exit(1);
    }
}

/* A variance under the constraints, ready for its square root: along a
 * direction they fix, rounding leaves a tiny value of either sign. */
static double clamped(double var)
{
    return var <= 0 ? 0.0 : var;
}

int main(void)
{
    /* Row k of the design is (1, t_k); the constraint is c*b = d. */
    const double x[npt][npr] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    const double y[npt] = {1, 3, 4, 8};
    const double c[nc][npr] = {{1, 1}};
    const double d[nc] = {3};
    double par[n], a[n * n], resid[npt], s2, sumw;
    double cov[npr * npr], cov_constrained[npr * npr], stats[REGFIT_NSTATS];
    double fitted, var, var_constrained;
    int j;

    /* Unit weights (null); a holds the factors for what follows. */
    check(regfit_fit(REGFIT_ROW_MAJOR, npt, npr, nc, &x[0][0], npr, y, NULL, &c[0][0], npr, d,
                     par, a, n, resid, &s2, &sumw), "regfit_fit");
    check(regfit_covariance(npr, nc, REGFIT_UNCONSTRAINED, par, a, n, s2, cov, npr),
          "regfit_covariance");
    check(regfit_covariance(npr, nc, REGFIT_CONSTRAINED, par, a, n, s2, cov_constrained, npr),
          "regfit_covariance");
    check(regfit_statistics(npt, npr, y, NULL, s2, sumw, stats), "regfit_statistics");
    /* The prediction at t = 3, with its variance without and under the
     * constraint. */
    check(regfit_predict(REGFIT_ROW_MAJOR, 1, npr, nc, REGFIT_UNCONSTRAINED, x[3], npr, par, a,
                         n, s2, &fitted, &var), "regfit_predict");
    check(regfit_predict(REGFIT_ROW_MAJOR, 1, npr, nc, REGFIT_CONSTRAINED, x[3], npr, par, a,
                         n, s2, &fitted, &var_constrained), "regfit_predict");

    for (j = 0; j < npr; ++j) {
        char name[32];
        sprintf(name, "estimate[%d]", j);
        show(name, par[j]);
        sprintf(name, "se[%d]", j);
        show(name, sqrt(cov[j * npr + j]));
        sprintf(name, "se_constrained[%d]", j);
        show(name, sqrt(clamped(cov_constrained[j * npr + j])));
    }
    show("multiplier[0]", par[npr]);
    show("s2", s2);
    show("rsq", stats[REGFIT_STAT_RSQ]);
    show("f", stats[REGFIT_STAT_F]);
    show("fitted[3]", fitted);
    show("var[3]", var);
    show("var_constrained[3]", var_constrained);
    return 0;
}
