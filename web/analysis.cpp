// The page's own calls of the C interface, beside the program in the same
// module: the shared parser of constraints written with names, and the
// figures of the page's table of estimates (both kinds of standard error,
// the estimates the constraints fix, the constant, the sums behind R²) with
// the fit's diagnosis.  The report stays the program's: none of this
// changes what fitreport reads or prints.
#include "regfit_c/regfit_c.h"

#include <emscripten.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

// Hands the page's worker the figures of one analysis (Module.regfitTable,
// worker_table.js): n doubles at values, laid out as page_analyse says.
EM_JS(void, page_table_values, (const double* values, int n), {
    var at = (values >>> 0) / 8;
    Module.regfitTable(HEAPF64.slice(at, at + n));
});

// Hands the worker the header's codes that the page's words for a
// diagnosis tell apart (Module.regfitTableCodes), so that the page holds no
// copy of their values.
EM_JS(void, page_table_codes, (int ok, int singular, int not_finite, int dependent_column,
                               int dependent_constraint, int constraint_not_met, int overflow,
                               int arg_x, int arg_y, int arg_w, int arg_c, int arg_d), {
    Module.regfitTableCodes = {
        ok: ok, singular: singular, notFinite: not_finite, dependentColumn: dependent_column,
        dependentConstraint: dependent_constraint, constraintNotMet: constraint_not_met,
        overflow: overflow, x: arg_x, y: arg_y, w: arg_w, c: arg_c, d: arg_d
    };
});

namespace {

// A count or an index (never negative here) as a size.
std::size_t at(int n)
{
    return static_cast<std::size_t>(n);
}

// Sum of (w*e)*e over the rows, in their order; e = v - centre.
double weighted_squares(int n, const double* v, const double* w, double centre)
{
    double s = 0;
    for (std::size_t k = 0; k < at(n); ++k) {
        double e = v[k] - centre;
        s += (w[k] * e) * e;
    }
    return s;
}

// Whether the ones vector lies in the span that the constraints leave free:
// a column that is constant, nonzero and in no constraint; or else ones,
// fitted on X under C b = 0 with the fit's weights, leaving a weighted sum
// of squared residuals of at most 2^-52 times the weight total.
bool constant_in_span(const regfit_problem& p)
{
    std::size_t npr = at(p.npr);
    for (std::size_t j = 0; j < npr; ++j) {
        double first = p.x[j];
        bool constant = first != 0;
        for (std::size_t k = 1; constant && k < at(p.npt); ++k)
            constant = p.x[k * npr + j] == first;
        for (std::size_t q = 0; constant && q < at(p.nc); ++q)
            constant = p.c[q * npr + j] == 0;
        if (constant)
            return true;
    }
    int big = p.npr + p.nc;
    std::vector<double> ones(at(p.npt), 1.0), zeros(p.nc > 0 ? at(p.nc) : 1, 0.0), resid(at(p.npt));
    std::vector<double> par(at(big)), a(at(big) * at(big));
    double s2 = 0, sumw = 0;
    int code = regfit_fit(REGFIT_ROW_MAJOR, p.npt, p.npr, p.nc, p.x, p.npr, ones.data(), p.w,
                          p.c, p.npr, p.nc > 0 ? zeros.data() : nullptr, par.data(), a.data(), big,
                          resid.data(), &s2, &sumw);
    if (code != REGFIT_OK)
        return false;
    return weighted_squares(p.npt, resid.data(), p.w, 0) <= std::ldexp(1.0, -52) * sumw;
}

} // namespace

extern "C" {

// Storage for the worker's arguments and results.
EMSCRIPTEN_KEEPALIVE void* page_alloc(std::size_t bytes)
{
    return std::malloc(bytes > 0 ? bytes : 1);
}

EMSCRIPTEN_KEEPALIVE void page_free(void* p)
{
    std::free(p);
}

// regfit_parse_constraint itself, under a name the module exports.
EMSCRIPTEN_KEEPALIVE int page_parse_constraint(const char* text, int npr, const char* const* names,
                                               double* c, double* d, char* message,
                                               std::size_t message_size)
{
    return regfit_parse_constraint(text, npr, names, c, d, message, message_size);
}

// The table of the data file of len bytes at text (the program's format),
// read by the program's reader and fitted by the C interface as the
// program fits it.  Hands page_table_codes the codes, then
// page_table_values these doubles:
//   [0] regfit_read_problem_text's code; where not REGFIT_OK, nothing more
//       but the message (in message);
//   [1] regfit_fit's code, [2] npt, [3] npr, [4] nc, [5] data_left,
//   [6] factored, [7] argument, [8] row, [9] column, [10] value, [11] bound
//       (the diagnosis),
//   [12] s2, [13] sumw, [14] k (1 where the model holds a constant),
//   [15] ssr = sum of w r^2, [16] the uncentred and [17] the centred total
//       sum of squares of y less the part of the fit the constraints fix
//       (NaN where they hold at no point that leaves the others 0),
//   [18] the report's ss, [19] the report's R-sq,
//   then for each parameter j, four doubles at 20 + 4j: the estimate as the
//   report prints it (the prediction at e_j), its variance without and
//   under the constraints, and 1 where the constraints fix it, else 0.
// Where the factorization did not complete, the figures from [12] on are
// NaN.  Returns the fit's code, or the reader's.
EMSCRIPTEN_KEEPALIVE int page_analyse(const char* text, std::size_t len, char* message,
                                      std::size_t message_size)
{
    const double nan = std::nan("");
    page_table_codes(REGFIT_OK, REGFIT_SINGULAR, REGFIT_NOT_FINITE, REGFIT_DEPENDENT_COLUMN,
                     REGFIT_DEPENDENT_CONSTRAINT, REGFIT_CONSTRAINT_NOT_MET, REGFIT_ARITHMETIC_OVERFLOW,
                     REGFIT_ARG_X, REGFIT_ARG_Y, REGFIT_ARG_W, REGFIT_ARG_C, REGFIT_ARG_D);
    regfit_problem p;
    int read = regfit_read_problem_text(text, len, &p, message, message_size);
    if (read != REGFIT_OK) {
        double v = read;
        page_table_values(&v, 1);
        return read;
    }
    int npr = p.npr > 0 ? p.npr : 0;
    std::vector<double> out(20 + 4 * at(npr), nan);
    out[0] = REGFIT_OK;
    out[2] = p.npt;
    out[3] = p.npr;
    out[4] = p.nc;
    out[5] = p.data_left;
    int big = p.npr + p.nc;
    regfit_diagnosis diagnosis = {};
    // Counts that the fit refuses: its code, from its checks, which come
    // before any array is read.
    int code = regfit_fit(REGFIT_ROW_MAJOR, p.npt, p.npr, p.nc, nullptr, 1, nullptr, nullptr,
                          nullptr, 1, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr);
    bool counts_ok = code != REGFIT_NEGATIVE_NC && code != REGFIT_NONPOSITIVE_NPR &&
                     code != REGFIT_TOO_FEW_OBSERVATIONS && code != REGFIT_TOO_MANY_CONSTRAINTS;
    diagnosis.code = code;
    if (counts_ok) {
        std::vector<double> par(at(big)), a(at(big) * at(big)), resid(at(p.npt));
        double s2 = 0, sumw = 0;
        code = regfit_fit(REGFIT_ROW_MAJOR, p.npt, p.npr, p.nc, p.x, p.npr, p.y, p.w, p.c, p.npr,
                          p.d, par.data(), a.data(), big, resid.data(), &s2, &sumw);
        diagnosis.code = code;
        if (code == REGFIT_OK || code == REGFIT_SINGULAR ||
            (code >= REGFIT_NOT_FINITE && code <= REGFIT_ARITHMETIC_OVERFLOW))
            regfit_diagnose(REGFIT_ROW_MAJOR, p.npt, p.npr, p.nc, p.x, p.npr, p.y, p.w, p.c, p.npr,
                            p.d, par.data(), a.data(), big, s2, sumw, &diagnosis);
        if (code == REGFIT_OK || (code >= REGFIT_NOT_FINITE && code <= REGFIT_ARITHMETIC_OVERFLOW &&
                                  diagnosis.factored)) {
            out[12] = s2;
            out[13] = sumw;
            std::size_t n = at(p.npr);
            std::vector<double> unit(n * n, 0.0);
            for (std::size_t j = 0; j < n; ++j)
                unit[j * n + j] = 1;
            std::vector<double> est(n), var(n), est_c(n), var_c(n);
            std::vector<int> fixed(n, 0);
            regfit_predict(REGFIT_ROW_MAJOR, p.npr, p.npr, p.nc, REGFIT_UNCONSTRAINED, unit.data(),
                           p.npr, par.data(), a.data(), big, s2, est.data(), var.data());
            regfit_predict(REGFIT_ROW_MAJOR, p.npr, p.npr, p.nc, REGFIT_CONSTRAINED, unit.data(),
                           p.npr, par.data(), a.data(), big, s2, est_c.data(), var_c.data());
            if (regfit_fixed_parameters(p.npr, p.nc, par.data(), a.data(), big, fixed.data()) !=
                REGFIT_OK)
                fixed.assign(n, 0);
            for (std::size_t j = 0; j < n; ++j) {
                out[20 + 4 * j] = est[j];
                out[21 + 4 * j] = var[j];
                out[22 + 4 * j] = var_c[j];
                out[23 + 4 * j] = fixed[j];
            }
            out[14] = constant_in_span(p) ? 1 : 0;
            out[15] = weighted_squares(p.npt, resid.data(), p.w, 0);
            // The response of the totals: y less X b_f, b_f the estimates
            // the constraints fix (the others 0), where C b_f = d to within
            // 2^-26 of the size of each row's terms.
            bool defined = true;
            for (std::size_t q = 0; q < at(p.nc) && defined; ++q) {
                double missed = 0, size = 0;
                for (std::size_t j = 0; j < n; ++j) {
                    double other = fixed[j] ? 0.0 : par[j];
                    double cq = p.c[q * n + j];
                    missed += cq * other;
                    size += std::fabs(cq) * std::fabs(other);
                }
                defined = !(std::fabs(missed) > std::ldexp(1.0, -26) * size);
            }
            if (defined) {
                std::vector<double> response(p.y, p.y + p.npt);
                for (std::size_t j = 0; j < n; ++j)
                    if (fixed[j] && par[j] != 0)
                        for (std::size_t k = 0; k < at(p.npt); ++k)
                            response[k] -= p.x[k * n + j] * par[j];
                double total = 0, weighted = 0;
                for (std::size_t k = 0; k < at(p.npt); ++k) {
                    total += p.w[k];
                    weighted += p.w[k] * response[k];
                }
                out[16] = weighted_squares(p.npt, response.data(), p.w, 0);
                out[17] = weighted_squares(p.npt, response.data(), p.w, weighted / total);
            }
            double stats[REGFIT_NSTATS];
            if (regfit_statistics(p.npt, p.npr, p.y, p.w, s2, sumw, stats) == REGFIT_OK) {
                out[18] = stats[REGFIT_STAT_SS];
                out[19] = stats[REGFIT_STAT_RSQ];
            }
        }
    }
    out[1] = code;
    out[6] = diagnosis.factored;
    out[7] = diagnosis.argument;
    out[8] = static_cast<double>(diagnosis.row);
    out[9] = diagnosis.column;
    out[10] = diagnosis.value;
    out[11] = diagnosis.bound;
    regfit_free_problem(&p);
    page_table_values(out.data(), static_cast<int>(out.size()));
    return code;
}

} // extern "C"
