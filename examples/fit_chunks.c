/* Fits y = b0 + b1*t through four points under b0 + b1 = 3 as fit_line.c does, but with an
 * accumulator that takes the points in chunks of two, and prints the same figures, bit for bit. */
#include <regfit_c/regfit_c.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { npt = 4, npr = 2, nc = 1, n = npr + nc, chunk = 2 };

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
    /* Row k of the design is (1, t_k); the constraint is c*b = d.  A reader would hand out
     * the rows a chunk at a time, from a file or from other processes: here x holds them. */
    const double x[npt][npr] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}};
    const double y[npt] = {1, 3, 4, 8}, c[nc][npr] = {{1, 1}}, d[nc] = {3};
    double par[n], a[n * n], resid[chunk], s2, sumw, cov[npr * npr], cov_c[npr * npr];
    regfit_accumulator* acc = NULL;
    int64_t k;
    int j, code;

    /* Ordered sums: chunks given in order give regfit_fit's bits. */
    code = regfit_acc_new(REGFIT_SUMS_ORDERED, npr, &acc);
    /* The first pass, chunk by chunk (k, the index of the chunk's first row): the sums. */
    for (k = 0; code == REGFIT_OK && k < npt; k += chunk)
        code = regfit_acc_add(acc, k, REGFIT_ROW_MAJOR, chunk, x[k], npr, &y[k], NULL);
    /* The estimates and the factors, diagnosed as regfit_fit diagnoses its own. */
    if (code == REGFIT_OK)
        code = regfit_acc_solve(acc, REGFIT_ROW_MAJOR, nc, &c[0][0], npr, d, par, a, n, NULL);
    /* The second pass over the same chunks: each chunk's residuals, and their sums. */
    for (k = 0; code == REGFIT_OK && k < npt; k += chunk)
        code = regfit_acc_add_residuals(acc, k, REGFIT_ROW_MAJOR, chunk, x[k], npr, &y[k],
                                        NULL, par, 0.0, resid);
    if (code == REGFIT_OK)
        code = regfit_acc_finish(acc, nc, &s2, &sumw, NULL);
    regfit_acc_free(acc);

    /* From here on, as after regfit_fit. */
    if (code == REGFIT_OK)
        code = regfit_covariance(npr, nc, REGFIT_UNCONSTRAINED, par, a, n, s2, cov, npr);
    if (code == REGFIT_OK)
        code = regfit_covariance(npr, nc, REGFIT_CONSTRAINED, par, a, n, s2, cov_c, npr);
    if (code != REGFIT_OK) {
        fprintf(stderr, "fit_chunks: %s\n", regfit_strerror(code));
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
