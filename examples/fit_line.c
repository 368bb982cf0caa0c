/* Fits y = b0 + b1*t through four points under b0 + b1 = 3 with the C interface and
 * prints the estimates, their standard errors without and under the constraint, and s2. */
#include <regfit_c/regfit_c.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { npt = 4, npr = 2, nc = 1, n = npr + nc };

/* NAME[j] (NAME alone for j < 0), the 64 bits of v in hex, and v. */
static void show(const char* name, int j, double v)
{
    char label[32];
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    snprintf(label, sizeof label, j < 0 ? "%s" : "%s[%d]", name, j);
    printf("%-17s %016llx %.9f\n", label, (unsigned long long)bits, v);
}

int main(void)
{
    /* Row k of the design is (1, t_k); the constraint is c*b = d. */
    const double x[npt][npr] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    const double y[npt] = {1, 3, 4, 8}, c[nc][npr] = {{1, 1}}, d[nc] = {3};
    double par[n], a[n * n], resid[npt], s2, sumw, cov[npr * npr], cov_c[npr * npr];
    int j, code;

    /* Unit weights (null); a keeps the factors that the covariances need. */
    code = regfit_fit(REGFIT_ROW_MAJOR, npt, npr, nc, &x[0][0], npr, y, NULL, &c[0][0], npr, d,
                      par, a, n, resid, &s2, &sumw);
    if (code == REGFIT_OK)
        code = regfit_covariance(npr, nc, REGFIT_UNCONSTRAINED, par, a, n, s2, cov, npr);
    if (code == REGFIT_OK)
        code = regfit_covariance(npr, nc, REGFIT_CONSTRAINED, par, a, n, s2, cov_c, npr);
    if (code != REGFIT_OK) {
        fprintf(stderr, "fit_line: %s\n", regfit_strerror(code));
        return 1;
    }
    for (j = 0; j < npr; ++j) {
        /* Where the constraint fixes b_j, rounding can leave v tiny and negative. */
        double v = cov_c[j * npr + j];
        show("estimate", j, par[j]);
        show("se", j, sqrt(cov[j * npr + j]));
        show("se_constrained", j, sqrt(v <= 0 ? 0.0 : v));
    }
    show("s2", -1, s2);
    return 0;
}
