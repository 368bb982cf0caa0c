// The package's calls into the C interface: R's vectors in, R's vectors out,
// each result code handed back to R, which turns it into a condition.
#include "regfit_c/regfit_c.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#define R_NO_REMAP
#include <R.h>
#include <Rinternals.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Elements of a block of a vector that is searched for a negative value:
// one pass over the block without a branch, then the search where it has
// one.
constexpr R_xlen_t block_rows = 1024;

// The index, from 1, of the first of v[0..n) that is below 0; 0 where there
// is none.  A NaN is not below 0: the library's diagnosis tells of it.
R_xlen_t first_negative(const double* v, R_xlen_t n);

// The workspace of a fit, from the heap: *block, to be freed, and the
// workspace within it (null where the heap refuses).  On Linux one of 4 MiB
// or more starts on a 2 MiB boundary and is advised into transparent huge
// pages, as numpy advises its large arrays: the heap's new 4 KiB pages each
// cost a fault on first touch, and the 88 MB of a fit of 1e6 x 10 in R's
// column-major order (its row-major copy, and the row pointers) would fault
// for longer than the fit takes.
void* take_workspace(std::size_t bytes, void*& block);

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

// Whether any of v[0..n) is below 0, over a block short enough to stay in
// the cache, without a branch.
bool block_negative(const double* v, R_xlen_t n)
{
    bool bad = false;
    for (R_xlen_t i = 0; i < n; ++i)
        bad |= v[i] < 0;
    return bad;
}

R_xlen_t first_negative(const double* v, R_xlen_t n)
{
    for (R_xlen_t start = 0; start < n; start += block_rows) {
        R_xlen_t len = n - start < block_rows ? n - start : block_rows;
        if (!block_negative(v + start, len))
            continue;
        for (R_xlen_t i = start; i < start + len; ++i)
            if (v[i] < 0)
                return i + 1;
    }
    return 0;
}

void* take_workspace(std::size_t bytes, void*& block)
{
    const std::size_t huge = std::size_t(1) << 21;
    bool advise = false;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    advise = bytes >= 2 * huge;
#endif
    std::size_t extra = advise ? huge : 0;
    block = bytes <= SIZE_MAX - extra ? std::malloc(bytes + extra) : nullptr;
    if (!block || !advise)
        return block;
    std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    std::uintptr_t aligned = (start + huge - 1) & ~static_cast<std::uintptr_t>(huge - 1);
    void* work = reinterpret_cast<char*>(block) + (aligned - start);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Advice only: where the system keeps no huge pages, nothing changes.
    madvise(work, bytes & ~(huge - 1), MADV_HUGEPAGE);
#endif
    return work;
}

// The diagnosis as a list for R: its fields under their names, row and
// column from 0 as the C interface counts them.
SEXP diagnosis_list(const regfit_diagnosis& g)
{
    static const char* const names[] = {"code", "factored", "argument", "row", "column",
                                        "value", "bound"};
    SEXP list = PROTECT(named_list(7, names));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(g.code));
    SET_VECTOR_ELT(list, 1, Rf_ScalarLogical(g.factored));
    SET_VECTOR_ELT(list, 2, Rf_ScalarInteger(g.argument));
    // An integer, as R counts rows; an observation's index beyond R's
    // integers (an accumulator counts its rows in int64_t) a double, which
    // holds it exactly below 2^53.
    bool small = g.row >= -1 && g.row < INT_MAX;
    SET_VECTOR_ELT(list, 3, small ? Rf_ScalarInteger(static_cast<int>(g.row))
                                  : Rf_ScalarReal(static_cast<double>(g.row)));
    SET_VECTOR_ELT(list, 4, Rf_ScalarInteger(g.column));
    SET_VECTOR_ELT(list, 5, Rf_ScalarReal(g.value));
    SET_VECTOR_ELT(list, 6, Rf_ScalarReal(g.bound));
    UNPROTECT(1);
    return list;
}

// Whether a code is one that regfit_diagnose explains: reg_fit's zero pivot
// or a finding of the diagnosis.
bool diagnosed(int code)
{
    return code == REGFIT_SINGULAR || (code >= REGFIT_NOT_FINITE && code <= REGFIT_ARITHMETIC_OVERFLOW);
}

// The tag of the external pointers that hold accumulators, so that no
// other pointer is taken for one.
SEXP accumulator_tag()
{
    static SEXP tag = Rf_install("regfit_accumulator");
    return tag;
}

// The accumulator of an external pointer of the package; null for any
// other object, or one released, which the C interface refuses
// (REGFIT_NULL_ARRAY).
regfit_accumulator* accumulator_of(SEXP ptr)
{
    if (TYPEOF(ptr) != EXTPTRSXP || R_ExternalPtrTag(ptr) != accumulator_tag())
        return nullptr;
    return static_cast<regfit_accumulator*>(R_ExternalPtrAddr(ptr));
}

// Releases an accumulator once: by regfit_r_acc_free, or when R collects
// its pointer (or at the end of the session), whichever comes first.
void release_accumulator(SEXP ptr)
{
    regfit_acc_free(accumulator_of(ptr));
    R_ClearExternalPtr(ptr);
}

// The number of parameters of an accumulator, 0 where there is none.
int accumulator_npr(const regfit_accumulator* acc)
{
    int sums = 0, npr = 0;
    std::int64_t rows = 0, residual_rows = 0;
    if (regfit_acc_info(acc, &sums, &npr, &rows, &residual_rows) != REGFIT_OK)
        return 0;
    return npr;
}

// Whether a chunk's arrays have the shapes the C interface will read: x
// with npr columns, y and w (unless NULL) with a value for each of its
// rows.  R makes them so; this keeps any call from reading past them.
bool chunk_fits(SEXP x, SEXP y, SEXP w, int npr)
{
    R_xlen_t m = Rf_nrows(x);
    return Rf_ncols(x) == npr && XLENGTH(y) == m && (Rf_isNull(w) || XLENGTH(w) == m);
}

} // namespace

SEXP regfit_r_first_negative(SEXP v)
{
    return Rf_ScalarReal(static_cast<double>(first_negative(REAL(v), XLENGTH(v))));
}

SEXP regfit_r_fit(SEXP x, SEXP counts, SEXP y, SEXP w, SEXP c, SEXP d)
{
    int npt = INTEGER(counts)[0], npr = INTEGER(counts)[1], nc = INTEGER(counts)[2];
    int n = nonnegative(npr) + nonnegative(nc);  // R has checked that it is an int
    static const char* const names[] = {"code", "diagnosis", "par", "factors", "residuals",
                                        "fitted", "s2", "sumw"};
    SEXP list = PROTECT(named_list(8, names));
    SEXP par = Rf_allocVector(REALSXP, n);
    SET_VECTOR_ELT(list, 2, par);
    SEXP factors = Rf_allocVector(REALSXP, static_cast<R_xlen_t>(n) * n);
    SET_VECTOR_ELT(list, 3, factors);
    SEXP resid = Rf_allocVector(REALSXP, nonnegative(npt));
    SET_VECTOR_ELT(list, 4, resid);
    SEXP fitted = Rf_allocVector(REALSXP, nonnegative(npt));
    SET_VECTOR_ELT(list, 5, fitted);
    SEXP s2 = Rf_ScalarReal(NA_REAL);
    SET_VECTOR_ELT(list, 6, s2);
    SEXP sumw = Rf_ScalarReal(NA_REAL);
    SET_VECTOR_ELT(list, 7, sumw);

    const double* xv = REAL(x);
    const double* wv = Rf_isNull(w) ? nullptr : REAL(w);
    const double* cv = nc > 0 ? REAL(c) : nullptr;
    const double* dv = nc > 0 ? REAL(d) : nullptr;
    int ldx = npt > 0 ? npt : 1, ldc = nc > 0 ? nc : 1, lda = n > 0 ? n : 1;
    // The size of the workspace, then the fit in it; no R function is
    // called while the workspace is held.
    auto fit_work = [&](void* work, std::size_t* bytes) {
        return regfit_fit_work(REGFIT_COL_MAJOR, npt, npr, nc, xv, ldx, REAL(y), wv, cv, ldc, dv,
                               REAL(par), REAL(factors), lda, REAL(resid), REAL(s2), REAL(sumw),
                               work, bytes);
    };
    std::size_t bytes = 0;
    void* block = nullptr;
    int code = fit_work(nullptr, &bytes);
    if (code == REGFIT_OK) {
        void* work = take_workspace(bytes, block);
        code = work ? fit_work(work, &bytes) : REGFIT_NO_MEMORY;
    }
    std::free(block);
    // Where the results are not a fit, what the diagnosis found and where;
    // where the factorization completed all the same, the fitted values
    // too, which are then those fitreport prints for the problem.
    bool factored = code == REGFIT_OK;
    if (diagnosed(code)) {
        regfit_diagnosis g;
        regfit_diagnose(REGFIT_COL_MAJOR, npt, npr, nc, xv, ldx, REAL(y), wv, cv, ldc, dv,
                        REAL(par), REAL(factors), lda, REAL(s2)[0], REAL(sumw)[0], &g);
        SET_VECTOR_ELT(list, 1, diagnosis_list(g));
        factored = g.factored == 1;
    }
    // The fitted values alone, reg_predict's sums, without the solve of each
    // variance; NaN where there are no factors to predict from.
    for (int k = 0; !factored && k < npt; ++k)
        REAL(fitted)[k] = R_NaN;
    if (factored) {
        int predicted = regfit_predict(REGFIT_COL_MAJOR, npt, npr, nc, REGFIT_UNCONSTRAINED, xv,
                                       ldx, REAL(par), REAL(factors), lda, REAL(s2)[0],
                                       REAL(fitted), nullptr);
        if (code == REGFIT_OK)
            code = predicted;
    }
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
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

SEXP regfit_r_fixed_parameters(SEXP counts, SEXP par, SEXP factors)
{
    int npr = INTEGER(counts)[0], nc = INTEGER(counts)[1];
    static const char* const names[] = {"code", "fixed"};
    SEXP list = PROTECT(named_list(2, names));
    SEXP fixed = Rf_allocVector(LGLSXP, nonnegative(npr));
    SET_VECTOR_ELT(list, 1, fixed);
    // R's logicals are ints, 1 for TRUE: the C interface's flags as they are.
    int code = regfit_fixed_parameters(npr, nc, REAL(par), REAL(factors), npr + nc,
                                       LOGICAL(fixed));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_parse_constraint(SEXP text, SEXP names)
{
    int npr = static_cast<int>(XLENGTH(names));
    // The strings in UTF-8, the equation's and the names' alike, so that
    // the parser's byte-for-byte match is a match of the characters; R_alloc'd
    // storage, released by R whatever happens.
    const char* equation = Rf_translateCharUTF8(STRING_ELT(text, 0));
    const char** name = reinterpret_cast<const char**>(
        R_alloc(static_cast<size_t>(npr > 0 ? npr : 1), sizeof(const char*)));
    // Room for the longest message: the equation's word and every name,
    // each quoted and separated.
    size_t size = std::strlen(equation) + 256;
    for (int j = 0; j < npr; ++j) {
        name[j] = Rf_translateCharUTF8(STRING_ELT(names, j));
        size += std::strlen(name[j]) + 4;
    }
    char* message = R_alloc(size, 1);
    static const char* const fields[] = {"code", "coefficients", "value", "message"};
    SEXP list = PROTECT(named_list(4, fields));
    SEXP c = Rf_allocVector(REALSXP, nonnegative(npr));
    SET_VECTOR_ELT(list, 1, c);
    SEXP d = Rf_ScalarReal(0.0);
    SET_VECTOR_ELT(list, 2, d);
    int code = regfit_parse_constraint(equation, npr, name, REAL(c), REAL(d), message, size);
    SET_VECTOR_ELT(list, 3, Rf_ScalarString(Rf_mkCharCE(message, CE_UTF8)));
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

SEXP regfit_r_deviance(SEXP resid, SEXP w)
{
    const double* r = REAL(resid);
    const double* wv = Rf_isNull(w) ? nullptr : REAL(w);
    double sum = 0.0;
    for (R_xlen_t k = 0; k < XLENGTH(resid); ++k)
        sum = ((wv ? wv[k] : 1.0) * r[k]) * r[k] + sum;
    return Rf_ScalarReal(sum);
}

SEXP regfit_r_column_means(SEXP x)
{
    int rows = Rf_nrows(x), cols = Rf_ncols(x);
    SEXP out = PROTECT(Rf_allocVector(REALSXP, cols));
    const double* xv = REAL(x);
    for (int j = 0; j < cols; ++j) {
        double sum = 0.0;
        for (int k = 0; k < rows; ++k)
            sum = xv[k + static_cast<R_xlen_t>(j) * rows] + sum;
        REAL(out)[j] = sum / rows;
    }
    UNPROTECT(1);
    return out;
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

SEXP regfit_r_acc_new(SEXP sums, SEXP npr)
{
    static const char* const names[] = {"code", "accumulator"};
    SEXP list = PROTECT(named_list(2, names));
    regfit_accumulator* acc = nullptr;
    int code = regfit_acc_new(Rf_asInteger(sums), Rf_asInteger(npr), &acc);
    if (code == REGFIT_OK) {
        // The pointer owns the accumulator from here: its finalizer
        // releases it, whatever error of R's comes later.
        SEXP ptr = R_MakeExternalPtr(acc, accumulator_tag(), R_NilValue);
        SET_VECTOR_ELT(list, 1, ptr);
        R_RegisterCFinalizerEx(ptr, release_accumulator, TRUE);
    }
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_acc_free(SEXP acc)
{
    if (accumulator_of(acc))
        release_accumulator(acc);
    return R_NilValue;
}

SEXP regfit_r_acc_add(SEXP acc, SEXP first_row, SEXP x, SEXP y, SEXP w)
{
    regfit_accumulator* a = accumulator_of(acc);
    int m = Rf_nrows(x);
    if (a && !chunk_fits(x, y, w, accumulator_npr(a)))
        return Rf_ScalarInteger(REGFIT_BAD_ARGUMENT);
    int code = regfit_acc_add(a, static_cast<std::int64_t>(Rf_asReal(first_row)),
                              REGFIT_COL_MAJOR, m, REAL(x), m > 0 ? m : 1, REAL(y),
                              Rf_isNull(w) ? nullptr : REAL(w));
    return Rf_ScalarInteger(code);
}

SEXP regfit_r_acc_solve(SEXP acc, SEXP c, SEXP d)
{
    regfit_accumulator* a = accumulator_of(acc);
    int npr = accumulator_npr(a), nc = Rf_nrows(c);
    int n = npr + nc;  // R has checked that it is an int
    static const char* const names[] = {"code", "diagnosis", "par", "factors"};
    SEXP list = PROTECT(named_list(4, names));
    SEXP par = Rf_allocVector(REALSXP, n);
    SET_VECTOR_ELT(list, 2, par);
    SEXP factors = Rf_allocVector(REALSXP, static_cast<R_xlen_t>(n) * n);
    SET_VECTOR_ELT(list, 3, factors);
    regfit_diagnosis g;
    if (a && nc > 0 && (Rf_ncols(c) != npr || XLENGTH(d) != nc)) {
        SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(REGFIT_BAD_ARGUMENT));
        UNPROTECT(1);
        return list;
    }
    int code = regfit_acc_solve(a, REGFIT_COL_MAJOR, nc, nc > 0 ? REAL(c) : nullptr,
                                nc > 0 ? nc : 1, nc > 0 ? REAL(d) : nullptr, REAL(par),
                                REAL(factors), n > 0 ? n : 1, &g);
    if (diagnosed(code))
        SET_VECTOR_ELT(list, 1, diagnosis_list(g));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_acc_add_residuals(SEXP acc, SEXP first_row, SEXP x, SEXP y, SEXP w, SEXP par,
                                SEXP factors)
{
    regfit_accumulator* a = accumulator_of(acc);
    int m = Rf_nrows(x), npr = accumulator_npr(a);
    int nc = static_cast<int>(XLENGTH(par)) - npr;
    static const char* const names[] = {"code", "residuals", "fitted"};
    SEXP list = PROTECT(named_list(3, names));
    SEXP resid = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(list, 1, resid);
    SEXP fitted = Rf_allocVector(REALSXP, m);
    SET_VECTOR_ELT(list, 2, fitted);
    int ldx = m > 0 ? m : 1;
    if (a && (!chunk_fits(x, y, w, npr) || nc < 0 ||
              XLENGTH(factors) != static_cast<R_xlen_t>(npr + nc) * (npr + nc))) {
        SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(REGFIT_BAD_ARGUMENT));
        UNPROTECT(1);
        return list;
    }
    int code = regfit_acc_add_residuals(a, static_cast<std::int64_t>(Rf_asReal(first_row)),
                                        REGFIT_COL_MAJOR, m, REAL(x), ldx, REAL(y),
                                        Rf_isNull(w) ? nullptr : REAL(w), REAL(par), 0.0,
                                        REAL(resid));
    // The fitted values as regfit_r_fit gives them: reg_predict's sums,
    // row by row, which no chunking changes.
    if (code == REGFIT_OK)
        code = regfit_predict(REGFIT_COL_MAJOR, m, npr, nc, REGFIT_UNCONSTRAINED, REAL(x), ldx,
                              REAL(par), REAL(factors), npr + nc, 0.0, REAL(fitted), nullptr);
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}

SEXP regfit_r_acc_finish(SEXP acc, SEXP nc)
{
    static const char* const names[] = {"code", "s2", "sumw", "stats"};
    SEXP list = PROTECT(named_list(4, names));
    SEXP s2 = Rf_ScalarReal(NA_REAL);
    SET_VECTOR_ELT(list, 1, s2);
    SEXP sumw = Rf_ScalarReal(NA_REAL);
    SET_VECTOR_ELT(list, 2, sumw);
    SEXP stats = Rf_allocVector(REALSXP, REGFIT_NSTATS);
    SET_VECTOR_ELT(list, 3, stats);
    int code = regfit_acc_finish(accumulator_of(acc), Rf_asInteger(nc), REAL(s2), REAL(sumw),
                                 REAL(stats));
    SET_VECTOR_ELT(list, 0, Rf_ScalarInteger(code));
    UNPROTECT(1);
    return list;
}
