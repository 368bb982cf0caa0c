// The package's calls into the C interface: R's vectors in, R's vectors out,
// each result code handed back to R, which turns it into a condition.
#include "regfit_c/regfit_c.h"

#include <climits>
#include <cstring>

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#include "calls.h"

namespace {

// A list of n values under the names given; its elements are set by the
// caller (SET_VECTOR_ELT), so each is protected as soon as it is made.
SEXP named_list(int n, const char* const* names)
{
    SEXP list = PROTECT(Rf_allocVector(VECSXP, n));
    SEXP nm = PROTECT(Rf_allocVector(STRSXP, n));
    for (int i = 0; i < n; ++i)
        SET_STRING_ELT(nm, i, Rf_mkChar(names[i]));
    Rf_setAttrib(list, R_NamesSymbol, nm);
    UNPROTECT(2);
    return list;
}

int nonnegative(int n) { return n > 0 ? n : 0; }

// A column-major rows x cols matrix from the row-major block m (null when
// either is 0).
SEXP matrix_from_rows(const double* m, int rows, int cols)
{
    int r = nonnegative(rows), k = nonnegative(cols);
    SEXP out = Rf_allocMatrix(REALSXP, r, k);
    double* o = REAL(out);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < k; ++j)
            o[i + static_cast<R_xlen_t>(j) * r] = m[static_cast<R_xlen_t>(i) * k + j];
    return out;
}

SEXP vector_from(const double* v, int n)
{
    SEXP out = Rf_allocVector(REALSXP, nonnegative(n));
    if (n > 0)
        std::memcpy(REAL(out), v, static_cast<size_t>(n) * sizeof(double));
    return out;
}

// What the reading of a problem leaves, for R_ExecWithCleanup.
struct read_result {
    int code;
    char message[2048];
    regfit_problem problem;
};

SEXP problem_to_list(void* data)
{
    const read_result* r = static_cast<const read_result*>(data);
    const regfit_problem& p = r->problem;
    static const char* const names[] = {"code", "message", "npt", "npr", "nc", "w", "y",
                                        "x", "C", "d", "data_left"};
    SEXP list = PROTECT(named_list(11, names));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(r->code));
    SET_VECTOR_ELT(list, 1, Rf_mkString(r->message));
    SET_VECTOR_ELT(list, 2, Rf_ScalarInteger(p.npt));
    SET_VECTOR_ELT(list, 3, Rf_ScalarInteger(p.npr));
    SET_VECTOR_ELT(list, 4, Rf_ScalarInteger(p.nc));
    SET_VECTOR_ELT(list, 5, vector_from(p.w, p.npt));
    SET_VECTOR_ELT(list, 6, vector_from(p.y, p.npt));
    SET_VECTOR_ELT(list, 7, matrix_from_rows(p.x, p.npt, p.npr));
    SET_VECTOR_ELT(list, 8, matrix_from_rows(p.c, p.nc, p.npr));
    SET_VECTOR_ELT(list, 9, vector_from(p.d, p.nc));
    SET_VECTOR_ELT(list, 10, Rf_ScalarLogical(p.data_left));
    UNPROTECT(1);
    return list;
}

void free_problem(void* data)
{
    regfit_free_problem(&static_cast<read_result*>(data)->problem);
}

} // namespace

SEXP regfit_r_all_finite(SEXP v)
{
    const double* p = REAL(v);
    R_xlen_t n = XLENGTH(v);
    int finite = 1;
    for (R_xlen_t i = 0; i < n && finite; ++i)
        finite = R_FINITE(p[i]);
    return Rf_ScalarLogical(finite);
}

SEXP regfit_r_fit(SEXP x, SEXP counts, SEXP y, SEXP w, SEXP c, SEXP d)
{
    int npt = INTEGER(counts)[0], npr = INTEGER(counts)[1], nc = INTEGER(counts)[2];
    int n = nonnegative(npr) + nonnegative(nc);  // R has checked that it is an int
    static const char* const names[] = {"code", "par", "factors", "residuals", "fitted",
                                        "s2", "sumw"};
    SEXP list = PROTECT(named_list(7, names));
    SEXP par = Rf_allocVector(REALSXP, n);
    SET_VECTOR_ELT(list, 1, par);
    SEXP factors = Rf_allocVector(REALSXP, static_cast<R_xlen_t>(n) * n);
    SET_VECTOR_ELT(list, 2, factors);
    SEXP resid = Rf_allocVector(REALSXP, nonnegative(npt));
    SET_VECTOR_ELT(list, 3, resid);
    SEXP fitted = Rf_allocVector(REALSXP, nonnegative(npt));
    SET_VECTOR_ELT(list, 4, fitted);
    SEXP s2 = Rf_ScalarReal(NA_REAL);
    SET_VECTOR_ELT(list, 5, s2);
    SEXP sumw = Rf_ScalarReal(NA_REAL);
    SET_VECTOR_ELT(list, 6, sumw);

    const double* xv = REAL(x);
    int code = regfit_fit(REGFIT_COL_MAJOR, npt, npr, nc, xv, npt > 0 ? npt : 1, REAL(y),
                          Rf_isNull(w) ? nullptr : REAL(w), nc > 0 ? REAL(c) : nullptr,
                          nc > 0 ? nc : 1, nc > 0 ? REAL(d) : nullptr, REAL(par),
                          REAL(factors), n > 0 ? n : 1, REAL(resid), REAL(s2), REAL(sumw));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    if (code == REGFIT_OK) {
        // The predicted value of each observation as reg_predict sums it,
        // par[j]*x[k][j] added to a sum from 0 for j = 0, 1, ..., here a
        // column at a time; regfit_predict would give the same bits but
        // solve for a variance at every row as well.
        const double* b = REAL(par);
        double* f = REAL(fitted);
        for (int k = 0; k < npt; ++k)
            f[k] = 0.0;
        for (int j = 0; j < npr; ++j) {
            const double* col = xv + static_cast<R_xlen_t>(j) * npt;
            double bj = b[j];
            for (int k = 0; k < npt; ++k)
                f[k] = bj * col[k] + f[k];
        }
    }
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_predict(SEXP x, SEXP counts, SEXP kind, SEXP par, SEXP factors, SEXP s2)
{
    int m = INTEGER(counts)[0], npr = INTEGER(counts)[1], nc = INTEGER(counts)[2];
    static const char* const names[] = {"code", "fit", "var"};
    SEXP list = PROTECT(named_list(3, names));
    SEXP yhat = Rf_allocVector(REALSXP, nonnegative(m));
    SET_VECTOR_ELT(list, 1, yhat);
    SEXP var = Rf_allocVector(REALSXP, nonnegative(m));
    SET_VECTOR_ELT(list, 2, var);
    int code = regfit_predict(REGFIT_COL_MAJOR, m, npr, nc, Rf_asInteger(kind), REAL(x),
                              m > 0 ? m : 1, REAL(par), REAL(factors), npr + nc,
                              Rf_asReal(s2), REAL(yhat), REAL(var));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_covariance(SEXP counts, SEXP kind, SEXP par, SEXP factors, SEXP s2)
{
    int npr = INTEGER(counts)[0], nc = INTEGER(counts)[1];
    static const char* const names[] = {"code", "cov"};
    SEXP list = PROTECT(named_list(2, names));
    SEXP cov = Rf_allocMatrix(REALSXP, npr, npr);
    SET_VECTOR_ELT(list, 1, cov);
    int code = regfit_covariance(npr, nc, Rf_asInteger(kind), REAL(par), REAL(factors),
                                 npr + nc, Rf_asReal(s2), REAL(cov), npr > 0 ? npr : 1);
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_statistics(SEXP y, SEXP w, SEXP npr, SEXP s2, SEXP sumw)
{
    static const char* const names[] = {"code", "stats"};
    SEXP list = PROTECT(named_list(2, names));
    SEXP stats = Rf_allocVector(REALSXP, REGFIT_NSTATS);
    SET_VECTOR_ELT(list, 1, stats);
    int code = regfit_statistics(static_cast<int>(XLENGTH(y)), Rf_asInteger(npr), REAL(y),
                                 Rf_isNull(w) ? nullptr : REAL(w), Rf_asReal(s2),
                                 Rf_asReal(sumw), REAL(stats));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_read_problem(SEXP source)
{
    // R_alloc'd, so that an error of R's leaves no storage of its own; the
    // problem's arrays are released by the cleanup whatever happens.
    read_result* r = reinterpret_cast<read_result*>(R_alloc(1, sizeof(read_result)));
    if (TYPEOF(source) == RAWSXP)
        r->code = regfit_read_problem_text(reinterpret_cast<const char*>(RAW(source)),
                                           static_cast<size_t>(XLENGTH(source)), &r->problem,
                                           r->message, sizeof r->message);
    else
        r->code = regfit_read_problem(Rf_translateChar(STRING_ELT(source, 0)),
                                      &r->problem, r->message, sizeof r->message);
    return R_ExecWithCleanup(problem_to_list, r, free_problem, r);
}

SEXP regfit_r_strerror(SEXP code)
{
    return Rf_mkString(regfit_strerror(Rf_asInteger(code)));
}

SEXP regfit_r_version(void)
{
    return Rf_mkString(regfit_version());
}
