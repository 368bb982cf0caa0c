// The report program as plainly as it can be written: fscanf and printf,
// and the fit through the plain loops.  The benchmark measures fitreport
// against it and checks that both print the same bytes.  It assumes a
// well-formed data file.
#include "datafile/diagnosis.h"
#include "tools/plain_regfit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// An n x m matrix in one block with row pointers into it; the block's own
// pointer follows the n rows', for free_rows.  One block, so that the
// diagnosis of the fit reads the matrix as it reads the program's.
double** rows(int n, int m)
{
    std::size_t nn = n > 0 ? static_cast<std::size_t>(n) : 0;
    std::size_t mm = m > 0 ? static_cast<std::size_t>(m) : 0;
    double** r = static_cast<double**>(std::malloc(sizeof(double*) * (nn + 1)));
    double* block = static_cast<double*>(std::malloc(sizeof(double) * (nn * mm > 0 ? nn * mm : 1)));
    for (std::size_t i = 0; i < nn; ++i)
        r[i] = block + i * mm;
    r[nn] = block;
    return r;
}

double* vec(int n)
{
    return static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(n > 0 ? n : 1)));
}

void free_rows(double** r, int n)
{
    std::free(r[n > 0 ? n : 0]);
    std::free(r);
}

// Reads and echoes the records; false if the file ends early.
bool read_records(std::FILE* f, int npt, int npr, int nc, double* w, double* y, double** x,
                  double** c, double* par, double& ss)
{
    for (int k = 0; k < npt; ++k) {
        if (std::fscanf(f, "%lf %lf", &w[k], &y[k]) != 2)
            return false;
        if (w[k] < 0.0 || std::isnan(w[k]))
            w[k] = 0.0;
        std::printf("%d: w = %lf  y = %lf", k, w[k], y[k]);
        ss = (y[k] * w[k]) * y[k] + ss;
        for (int j = 0; j < npr; ++j) {
            if (std::fscanf(f, "%lf", &x[k][j]) != 1)
                return false;
            std::printf("  x(%d) = %lf", j, x[k][j]);
        }
        std::printf("\n");
    }
    std::printf("ss = %lf\n", ss);
    for (int q = 0; q < nc; ++q) {
        if (std::fscanf(f, "%lf", &par[npr + q]) != 1)
            return false;
        std::printf("%d: d = %lf", q, par[npr + q]);
        for (int j = 0; j < npr; ++j) {
            if (std::fscanf(f, "%lf", &c[q][j]) != 1)
                return false;
            std::printf("  c(%d) = %lf", j, c[q][j]);
        }
        std::printf("\n");
    }
    return true;
}

// Fits and prints the message or the report; the exit status: 0, 1 for a
// fit that failed, 4 for a report that holds a NaN, or an infinite
// estimate, standard error, residual, fitted value or variance, or for a
// fit that the diagnosis rejects (the program's own, datafile/diagnosis.h).
int fit_and_report(int npt, int npr, int nc, double* w, double* y, double** x, double** c,
                   double* par, double** a, double* e, double ss)
{
    double* d = vec(nc);
    for (int q = 0; q < nc && npr > 0; ++q)
        d[q] = par[npr + q];
    double s2, sumw;
    int r = plain::reg_fit(npt, npr, nc, w, y, x, par, a, c, s2, sumw);
    fit_finding finding{};
    if (r == 0) {
        std::size_t m = static_cast<std::size_t>(npr), n = m + static_cast<std::size_t>(nc);
        diagnose_fit(npt, npr, nc, 0, w, y, fit_matrix{x[npt], m, 1}, fit_matrix{c[nc], m, 1}, d,
                     par, fit_matrix{a[npr + nc], n, 1}, s2, sumw, finding);
    }
    std::free(d);
    const char* message[] = {nullptr, "No solution possible with these data\n",
                             "You specified a negative number of comstraints\n",
                             "The number of parameters must be positive\n",
                             "There must be more datapoints than parameters\n",
                             "There must be fewer constraints than parameters\n"};
    if (r >= 1 && r <= 5) {
        std::printf("%s", message[r]);
        return 1;
    }
    bool result = true;
    double yhat, var;
    for (int j = 0; j < npr; ++j) {
        for (int i = 0; i < npr; ++i)
            e[i] = 0.0;
        e[j] = 1.0;
        plain::reg_predict(npr, e, par, a, s2, yhat, var);
        std::printf("  par(%d) = %.9lf %.9lf\n", j, yhat, std::sqrt(var));
        result = result && std::isfinite(yhat) && std::isfinite(var) && std::isfinite(std::sqrt(var));
    }
    double r_sq = 1.0 - ((sumw - npr) * s2) / ss;
    std::printf("R-sq = %lf\n", r_sq);
    double ssreg = ss - (sumw - npr) * s2;
    std::printf("Reg. MS = %lf F = %lf\n", ssreg / npr, ssreg / (npr * s2));
    std::printf("Res. MS = %.9lf  Res.Stdev. = %.9lf\n", s2, std::sqrt(s2));
    // R-sq, Reg. MS and F may be infinite: F is beside a Res. MS of 0.
    result = result && !std::isnan(r_sq) && !std::isnan(ssreg / npr) &&
             !std::isnan(ssreg / (npr * s2)) && std::isfinite(s2) && std::isfinite(std::sqrt(s2));
    for (int k = 0; k < npt; ++k) {
        plain::reg_predict(npr, x[k], par, a, s2, yhat, var);
        std::printf("%d: y = %lf %lf %lf %lf\n", k, y[k], yhat, var, std::sqrt(var));
        result = result && std::isfinite(y[k]) && std::isfinite(yhat) && std::isfinite(var) &&
                 std::isfinite(std::sqrt(var));
    }
    return result && finding.kind == finding_none ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
#ifdef _WIN32
    // The same bytes as everywhere: no CR before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::printf("Error in opening %s\n", argv[1]);
        return 2;
    }
    int npt = 0, npr = 0, nc = 0;
    if (std::fscanf(f, "%d %d %d", &npt, &npr, &nc) != 3) {
        std::fclose(f);
        return 2;
    }
    std::printf("npt = %d, npr = %d, nc = %d\n", npt, npr, nc);
    int n = npr + nc;
    double* w = vec(npt);
    double* y = vec(npt);
    double** x = rows(npt, npr);
    double** c = rows(nc, npr);
    double* par = vec(n);
    double** a = rows(n, n);
    double* e = vec(npr);
    double ss = 0.0;
    int status = 2;
    if (read_records(f, npt, npr, nc, w, y, x, c, par, ss)) {
        // A token after the last record: the report stands, status 3, which
        // wins over 4.
        char after;
        bool data_left = std::fscanf(f, " %c", &after) == 1;
        status = fit_and_report(npt, npr, nc, w, y, x, c, par, a, e, ss);
        if ((status == 0 || status == 4) && data_left)
            status = 3;
    }
    std::fclose(f);
    std::free(w);
    std::free(y);
    std::free(par);
    std::free(e);
    free_rows(x, npt);
    free_rows(c, nc);
    free_rows(a, n);
    return status;
}
