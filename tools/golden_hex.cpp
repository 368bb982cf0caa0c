// golden_hex DATA_FILE: every figure of a problem's fit, as the C++ library
// gives it, one named value a line with the bits of each double in hex, on
// standard output (in binary mode on Windows), for the tests of the
// bindings; tests/bindings/README.md holds the format.  The file is read as
// fitreport reads it, into the program's own storage, and fitted by reg_fit
// and reg_predict called directly, and its results diagnosed by the
// diagnosis that the C interface and the program compile in
// (datafile/diagnosis.h), whose findings it writes as the C interface's result
// codes.  The golden file records DATA_FILE as it is given: a path relative
// to the source tree, for the bindings to find.
#include "datafile/input.h"
#include "datafile/output.h"
#include "datafile/read.h"
#include "datafile/storage.h"
#include "datafile/diagnosis.h"
#include "regfit/regfit.h"
#include "regfit_c/findings.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// "NAME HEX": the 64 bits of v as 16 hex digits, most significant first;
// every NaN is "nan", its sign and payload being the machine's.
void put(std::FILE* f, const char* name, double v)
{
    if (std::isnan(v)) {
        std::fprintf(f, "%s nan\n", name);
        return;
    }
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    std::fprintf(f, "%s %016" PRIx64 "\n", name, b);
}

void put_indexed(std::FILE* f, const char* name, int i, double v)
{
    char label[64];
    std::snprintf(label, sizeof label, "%s[%d]", name, i);
    put(f, label, v);
}

void put_entry(std::FILE* f, const char* name, int i, int j, double v)
{
    char label[64];
    std::snprintf(label, sizeof label, "%s[%d][%d]", name, i, j);
    put(f, label, v);
}

// The fit's results, and the order of the block reg_predict uses: npr
// without the constraints, npr + nc with them (the vector padded by zeros).
struct fitted {
    storage& s;
    double s2, sumw;
    double* v;  // npr + nc, all zero between uses
};

double variance(const fitted& f, int order)
{
    double yhat, var;
    reg_predict(order, f.v, f.s.par, f.s.a, f.s2, yhat, var);
    return var;
}

// The variance at e_i + sign * e_j, the vector all zero again afterwards.
double variance_at(const fitted& f, int order, int i, int j, double sign)
{
    f.v[i] = 1.0;
    if (j != i)
        f.v[j] = sign;
    double var = variance(f, order);
    f.v[i] = 0.0;
    f.v[j] = 0.0;
    return var;
}

// A variance under the constraints, ready for its square root: a negative
// one (rounding's, along a direction they fix) is 0.
double clamped(double var)
{
    return var <= 0 ? 0.0 : var;
}

// Estimates, multipliers, s2, sumw, both standard errors and both
// covariance matrices (the diagonal the variance at e_j, off it the
// difference of the variances at e_i + e_j and e_i - e_j over 4).
void put_parameters(std::FILE* out, const fitted& f)
{
    int npr = f.s.npr, n = npr + f.s.nc;
    for (int j = 0; j < npr; ++j)
        put_indexed(out, "estimate", j, f.s.par[j]);
    for (int q = 0; q < f.s.nc; ++q)
        put_indexed(out, "multiplier", q, f.s.par[npr + q]);
    put(out, "s2", f.s2);
    put(out, "sumw", f.sumw);
    for (int j = 0; j < npr; ++j)
        put_indexed(out, "se", j, std::sqrt(variance_at(f, npr, j, j, 1.0)));
    for (int j = 0; j < npr; ++j)
        put_indexed(out, "se_constrained", j, std::sqrt(clamped(variance_at(f, n, j, j, 1.0))));
    const char* names[] = {"cov", "cov_constrained"};
    for (int kind = 0; kind < 2; ++kind) {
        int order = kind == 0 ? npr : n;
        for (int i = 0; i < npr; ++i)
            for (int j = 0; j < npr; ++j) {
                double c = i == j ? variance_at(f, order, i, i, 1.0)
                                  : (variance_at(f, order, i, j, 1.0) -
                                     variance_at(f, order, i, j, -1.0)) / 4;
                put_entry(out, names[kind], i, j, c);
            }
    }
}

// The statistics lines of the report, in its operations and order.
void put_statistics(std::FILE* out, const fitted& f, double ss)
{
    int npr = f.s.npr;
    double rss = (f.sumw - npr) * f.s2;
    double ssreg = ss - rss;
    put(out, "ss", ss);
    put(out, "rsq", 1.0 - rss / ss);
    put(out, "reg_ms", ssreg / npr);
    put(out, "f", ssreg / (npr * f.s2));
    put(out, "res_ms", f.s2);
    put(out, "res_stdev", std::sqrt(f.s2));
}

// Per observation: the residual, the fitted value and both variances.
void put_observations(std::FILE* out, const fitted& f, const double* resid)
{
    int npr = f.s.npr, n = npr + f.s.nc;
    for (int k = 0; k < f.s.npt; ++k) {
        double yhat, var, yhat_padded, var_constrained;
        reg_predict(npr, f.s.x[k], f.s.par, f.s.a, f.s2, yhat, var);
        for (int j = 0; j < npr; ++j)
            f.v[j] = f.s.x[k][j];
        reg_predict(n, f.v, f.s.par, f.s.a, f.s2, yhat_padded, var_constrained);
        for (int j = 0; j < npr; ++j)
            f.v[j] = 0.0;
        put_indexed(out, "resid", k, resid[k]);
        put_indexed(out, "fitted", k, yhat);
        put_indexed(out, "var", k, var);
        put_indexed(out, "var_constrained", k, var_constrained);
    }
}

// The C interface's code for the results, and what its diagnosis found;
// y holds the observations.
void put_diagnosis(std::FILE* out, const storage& s, int result, const double* y, const fitted& f)
{
    if (result > 1) {
        std::fprintf(out, "code %d\n", result);
        return;
    }
    std::size_t npr = static_cast<std::size_t>(s.npr), n = npr + static_cast<std::size_t>(s.nc);
    fit_finding finding;
    diagnose_fit(s.npt, s.npr, s.nc, result, s.w, y, fit_matrix{s.x_block, npr, 1},
                 fit_matrix{s.c_block, npr, 1}, s.d, s.par, fit_matrix{s.a_block, n, 1}, f.s2,
                 f.sumw, finding);
    int code = regfit_c_detail::finding_code(finding);
    std::fprintf(out, "code %d\n", code);
    if (code == REGFIT_OK)
        return;
    std::fprintf(out, "argument %d\nrow %d\ncolumn %d\n",
                 regfit_c_detail::argument_code(finding.argument), finding.row, finding.column);
    put(out, "value", finding.value);
    put(out, "bound", finding.bound);
}

// The problem of the open file in s, as the program reads it; false where
// it cannot be read.
bool read_problem(std::FILE* in, storage& s, double& ss, bool& data_left)
{
    static char in_block[1 << 16];
    static char out_block[1 << 12];
    input source;
    output discard;
    input_from_stream(source, in, in_block, sizeof in_block);
    output_discard(discard, out_block, sizeof out_block);
    int npt, npr, nc;
    if (!read_header(source, discard, npt, npr, nc) || !storage_alloc(s, npt, npr, nc))
        return false;
    if (!read_records(source, discard, s, ss)) {
        storage_free(s);
        return false;
    }
    data_left = data_follows(source);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: golden_hex DATA_FILE\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::printf("%s cannot be opened\n", argv[1]);
        return 2;
    }
    storage s;
    double ss = 0.0;
    bool data_left = false;
    bool read = read_problem(in, s, ss, data_left);
    std::fclose(in);
    if (!read) {
        std::printf("%s cannot be read as a data file\n", argv[1]);
        return 2;
    }
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::FILE* out = stdout;

    std::fprintf(out, "source %s\nnpt %d\nnpr %d\nnc %d\ndata_left %d\n", argv[1], s.npt, s.npr,
                 s.nc, data_left ? 1 : 0);
    // The residuals replace the observations, and the estimates the values
    // of the constraints: both are kept for the diagnosis.
    fitted f = {s, 0.0, 0.0, nullptr};
    std::size_t npt = static_cast<std::size_t>(s.npt > 0 ? s.npt : 0);
    double* y = static_cast<double*>(std::malloc(sizeof(double) * (npt > 0 ? npt : 1)));
    if (!y) {
        std::printf("no storage for a copy of the observations\n");
        storage_free(s);
        return 2;
    }
    if (npt > 0)
        std::memcpy(y, s.y, sizeof(double) * npt);
    for (int q = 0; q < s.nc && s.npr > 0; ++q)
        s.d[q] = s.par[s.npr + q];
    int result = reg_fit(s.npt, s.npr, s.nc, s.w, s.y, s.x, s.par, s.a, s.c, f.s2, f.sumw);
    std::fprintf(out, "result %d\n", result);
    put_diagnosis(out, s, result, y, f);
    std::free(y);
    if (result == 0) {
        f.v = static_cast<double*>(std::calloc(static_cast<std::size_t>(s.npr + s.nc), sizeof(double)));
        if (!f.v) {
            std::printf("no storage for the vectors of the predictions\n");
            storage_free(s);
            return 2;
        }
        put_parameters(out, f);
        put_statistics(out, f, ss);
        put_observations(out, f, s.y);
        std::free(f.v);
    }
    bool written = std::fflush(out) == 0 && !std::ferror(out);
    storage_free(s);
    return written ? 0 : 1;
}
