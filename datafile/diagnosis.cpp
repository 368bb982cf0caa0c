// The diagnosis of a reg_fit's results: each check and the rounding bound it
// rests on, with the derivation of the bound.
#include "datafile/diagnosis.h"

#include "common/compiler.h"

#include <cmath>
#include <cstring>

// Notation.  u = 2^-53 is the unit roundoff of double, and gamma_m =
// m*u / (1 - m*u) bounds the relative error of m rounded operations in a
// row: prod (1 + delta_i)^(+-1) = 1 + theta with |theta| <= gamma_m
// (Higham, Accuracy and Stability of Numerical Algorithms, 2nd ed., Lemma
// 3.1), for m*u < 1.  N = npr + nc is the order of the bordered matrix
// K, and L, D are its computed factors, which reg_fit leaves in a.
//
// No bound below is tight: each is a worst case.  What the checks need is
// only that a result inside its bound be one that rounding alone can
// explain, so that a finding is never the mere noise of the arithmetic,
// and that a bound be within a small factor of that worst case, so that a
// finding is not missed by much.  The tests of the borderline hold each
// bound to that factor in both directions.

namespace {

constexpr double unit_roundoff = 0x1p-53;

// gamma_m, computed for m*u < 1/2, where it is below 2*m*u; rounded
// upwards by a factor 1 + 4u, which covers its own three roundings.
double rounding_gamma(double m)
{
    double mu = m * unit_roundoff;
    return mu / (1.0 - mu) * (1.0 + 4.0 * unit_roundoff);
}

bool finite_value(double v)
{
    return v - v == 0.0;
}

fit_finding nothing()
{
    return fit_finding{finding_none, argument_none, -1, -1, 0.0, 0.0};
}

// --- Data that are not numbers ------------------------------------------------
//
// Claim: if any of x, y and w holds a NaN or an infinity, then s2 or sumw as
// reg_fit returns them is not finite.  So the data need a scan only where
// one of them is not finite, or where reg_fit stopped at a zero or NaN
// pivot.  Proof: a weight w[k] that is not finite makes sumw, a sum of
// every weight, infinite or NaN (inf + finite = inf, inf + -inf = NaN).
// With every weight finite, let x[k][j] or y[k] not be finite.  The
// residual y[k] - sum_j x[k][j]*par[j] is then infinite or NaN: an
// infinite y[k] minus finite products stays infinite, an infinite x[k][j]
// times a nonzero par[j] is infinite and times 0 is NaN, a NaN anywhere
// stays NaN, and once infinite or NaN, a sum stays so.  Its term
// (w[k]*r)*r of the sum for s2 is then infinite (w[k] != 0) or NaN
// (w[k] = 0, 0*inf), the sum is not finite, and neither is its quotient by
// the degrees of freedom (a finite number, zero included).  C and d are
// not covered by the claim and are always scanned: nc * npr values.

// The first row whose weight or regressors hold a value that is not
// finite, the weight before the regressors; and only where there is none,
// the first whose observation is not finite.  So where y holds the
// residuals, a residual is blamed on its observation only where every
// weight and regressor is finite: then a residual that is not finite comes
// from its observation, or from estimates that are not finite, which only
// an observation that is not finite (or an overflow) makes, though not
// necessarily this one.
bool scan_observations(int npt, int npr, const double* w, const double* y, const fit_matrix& x,
                       fit_finding& f)
{
    for (int k = 0; k < npt; ++k) {
        if (w && !finite_value(w[k])) {
            f = fit_finding{finding_not_finite, argument_w, k, -1, w[k], 0.0};
            return true;
        }
        for (int j = 0; j < npr; ++j) {
            double v = element(x, k, j);
            if (!finite_value(v)) {
                f = fit_finding{finding_not_finite, argument_x, k, j, v, 0.0};
                return true;
            }
        }
    }
    for (int k = 0; k < npt; ++k) {
        if (!finite_value(y[k])) {
            f = fit_finding{finding_not_finite, argument_y, k, -1, y[k], 0.0};
            return true;
        }
    }
    return false;
}

bool scan_constraints(int npr, int nc, const fit_matrix& c, const double* d, fit_finding& f)
{
    for (int q = 0; q < nc; ++q) {
        if (!finite_value(d[q])) {
            f = fit_finding{finding_not_finite, argument_d, q, -1, d[q], 0.0};
            return true;
        }
        for (int j = 0; j < npr; ++j) {
            double v = element(c, q, j);
            if (!finite_value(v)) {
                f = fit_finding{finding_not_finite, argument_c, q, j, v, 0.0};
                return true;
            }
        }
    }
    return false;
}

// --- Reg_fit's zero pivot -----------------------------------------------------
//
// After result 1 the pivots D_0..D_{k-1} passed the test (nonzero, not NaN)
// and D_k failed it, so the first diagonal element that is zero or NaN is
// the pivot that stopped the factorization.  With every value of the data
// finite (they have been scanned), a NaN pivot is inf - inf or 0 * inf of
// products that overflowed: no zero pivot, but an overflow.

void zero_pivot(int npr, int nc, const fit_matrix& a, fit_finding& f)
{
    int n = npr + nc;
    int k = 0;
    while (k < n - 1 && (element(a, k, k) < 0.0 || element(a, k, k) > 0.0))
        ++k;
    double pivot = element(a, k, k);
    int kind = pivot == 0.0 ? finding_zero_pivot : finding_overflow;
    f = k < npr ? fit_finding{kind, argument_none, -1, k, pivot, 0.0}
                : fit_finding{kind, argument_none, k - npr, -1, pivot, 0.0};
}

// The finding of kind at element k of the bordered system: parameter k, or
// constraint k - npr.
fit_finding at_element(int kind, int npr, int k, double value, double bound)
{
    return k < npr ? fit_finding{kind, argument_none, -1, k, value, bound}
                   : fit_finding{kind, argument_none, k - npr, -1, value, bound};
}

// --- Pivots within their rounding bound ---------------------------------------
//
// ldlt_factor computes pivot k (0-based) as s <- a_kk, then for j = 0..k-1
// s <- s - (D_j*L_kj)*L_kj.  Let p_j = D_j*L_kj^2, the exact product of the
// computed D_j and L_kj.  Each term is rounded twice before it is
// subtracted and every subtraction once, so a term meets at most k+2
// roundings and, by Lemma 3.1 as in the analysis of recursive summation,
//
//     |D_k - (a_kk - sum_j p_j)| <= gamma_{k+2} * (|a_kk| + sum_j |p_j|).   (1)
//
// a_kk - sum_j p_j is the pivot that the computed columns 0..k-1 leave in
// exact arithmetic.  Where |D_k| is within the right-hand side of (1),
// rounding alone can account for the whole pivot: changing a_kk by no more
// than that makes the pivot exactly 0, and with it the leading (k+1) x
// (k+1) block singular, its columns 0..k-1 being independent (their pivots
// passed).  For X'WX this says that column k of the weighted design is, to
// rounding, a combination of the columns before it; in the constraint rows,
// that constraint q = k - npr is one of the constraints before it, as the
// design sees them (c_q M^-1 a combination of the earlier c_i M^-1, M =
// X'WX, and so c_q of the earlier c_i).
//
// The bound in the terms the factors hold.  The factorization overwrites
// a_kk with D_k.  In the constraint rows a_kk = 0, as reg_fit borders X'WX
// with zeros.  In the parameter rows (1) gives back what a_kk can be:
// |a_kk| <= |D_k| + sum_j |p_j| + (the right-hand side of (1)), so with
// S = sum_j |p_j|,
//
//     gamma_{k+2} * (|a_kk| + S) <= gamma_{k+2}/(1 - gamma_{k+2}) * (|D_k| + 2 S),
//
// about gamma_k times twice the diagonal element a_kk where the pivot is
// small beside it.  S is computed as the sum in order of (|D_j|*L_kj)*L_kj,
// with a relative error of at most gamma_{k+2}; gamma_{k+3} in place of
// gamma_{k+2} covers both factors (1 + O(gamma_{k+2})), since gamma_{k+3}
// - gamma_{k+2} >= u and the excess is 3*gamma_{k+2}^2, below u while
// (k+2)^2 * 3u < 1, for any order a matrix in memory can have.  So
//
//     parameter rows:  B_k = gamma_{k+3} * (|D_k| + 2 S)
//     constraint rows: B_k = gamma_{k+3} * S.
//
// A pivot that is infinite (a NaN one stops the factorization) comes from
// products that overflowed, data being finite, and is an overflow; so is a
// pivot whose bound overflowed, which cannot then be told from rounding.
//
// A pivot of X'WX is a finding where D_k <= B_k while every weight is at
// least 0: X'WX is then positive semidefinite, a negative pivot is rounding
// and nothing else, and D_k = 0 would be the exact result.  With a negative
// weight X'WX is indefinite, a negative pivot is no sign of anything, and
// the test is |D_k| <= B_k, as it is for the constraint rows, whose pivots
// are negative by construction (-c M^-1 c' for the first).

// Whether every weight is at least 0 (-0 included); w null is all 1.
bool weights_not_negative(int npt, const double* w)
{
    if (!w)
        return true;
    for (int k = 0; k < npt; ++k)
        if (w[k] < 0.0)
            return false;
    return true;
}

// Whether X'WX is positive semidefinite, every weight at least 0; the
// weights are scanned the first time it is asked, the answer kept in known.
bool semidefinite(int npt, const double* w, int& known)
{
    if (known < 0)
        known = weights_not_negative(npt, w) ? 1 : 0;
    return known == 1;
}

// S = sum over j < k of (|D_j| * L_kj) * L_kj, in ascending j.
double pivot_sum(const fit_matrix& a, int k)
{
    double s = 0.0;
    for (int j = 0; j < k; ++j) {
        double l = element(a, k, j);
        s = (std::fabs(element(a, j, j)) * l) * l + s;
    }
    return s;
}

// known: whether every weight is at least 0, where the caller knows (1 or
// 0); -1 for a scan of w the first time it is needed.
bool dependent_pivot(int npt, int npr, int nc, const double* w, int known, const fit_matrix& a,
                     fit_finding& f)
{
    int n = npr + nc;
    for (int k = 0; k < n; ++k) {
        double pivot = element(a, k, k);
        double s = pivot_sum(a, k);
        double g = rounding_gamma(k + 3.0);
        double bound = k < npr ? g * (std::fabs(pivot) + 2.0 * s) : g * s;
        if (!finite_value(pivot) || !finite_value(bound)) {
            f = at_element(finding_overflow, npr, k, pivot, 0.0);
            return true;
        }
        bool found;
        if (k < npr && pivot < 0.0)
            found = semidefinite(npt, w, known) || -pivot <= bound;
        else
            found = std::fabs(pivot) <= bound;
        if (found) {
            f = at_element(k < npr ? finding_dependent_column : finding_dependent_constraint,
                           npr, k, pivot, bound);
            return true;
        }
    }
    return false;
}

// --- A solution that is not finite -----------------------------------------------
//
// With finite data and every pivot finite and above its bound, an estimate
// or a multiplier that is not finite can only be a quotient or a sum that
// overflowed.

bool solution_not_finite(int npr, int nc, const double* par, fit_finding& f)
{
    for (int k = 0; k < npr + nc; ++k) {
        if (!finite_value(par[k])) {
            f = at_element(finding_overflow, npr, k, par[k], 0.0);
            return true;
        }
    }
    return false;
}

// --- Constraints not met ------------------------------------------------------
//
// The solution z = (b, lambda) that ldlt_solve computes from the factors
// satisfies, by the backward error analysis of the factorization and of the
// two triangular solves and the division by D (Higham, Theorems 9.3 and
// 8.5, for L*D*L' as for L*U with U = D*L'),
//
//     |r - K z| <= gamma_{3N+2} * |L| |D| |L'| |z|,
//
// componentwise, r the right-hand side (X'Wy, d).  Row npr + q of K is
// (c_q, 0): (K z)_{npr+q} = c_q b exactly, so
//
//     |c_q b - d_q| <= gamma_{3N+2} * (|L| |D| |L'| |z|)_{npr+q}.
//
// This needs no condition number: it holds however ill-conditioned X'WX or
// the constraints are, which is what a check may rely on.  A residual
// beyond it is one that rounding in the solve cannot explain, as where
// the arithmetic left the range of normal doubles.  The residual itself is
// computed as the sum in order of c_qj*b_j, less d_q, which adds at most
// gamma_{npr+1} * (sum_j |c_qj b_j| + |d_q|).  Both bounds are sums and
// products of numbers of one sign, each computed with a relative error of
// at most gamma_{N+2}, which gamma_{4N+4} and gamma_{2 npr+3} in place of
// gamma_{3N+2} and gamma_{npr+1} cover (the same argument as above).  The
// check is "not |residual| <= bound", so that a residual or a bound that
// is NaN is a finding too.
//
// |L| |D| |L'| |z| in rows npr..N-1 only: v = |L'| |z| (v_j = |z_j| + sum
// over m > j of |L_mj| |z_m|, all N of them), t = |D| v, then row r of
// |L| t (t_r + sum over j < r of |L_rj| t_j): about N^2/2 + nc*N
// operations.

// The constraints in groups of this many, whose sums run side by side on
// the stack, so that each v_j is computed once for a group: the cost is
// N^2/2 for each group, at most nc*N^2/64 in all, well below the
// factorization's N^3/6.
constexpr int group = 64;

bool unmet_constraint(int npr, int nc, const fit_matrix& a, const double* par, const fit_matrix& c,
                      const double* d, fit_finding& f)
{
    int n = npr + nc;
    double solve_gamma = rounding_gamma(4.0 * n + 4.0);
    double residual_gamma = rounding_gamma(2.0 * npr + 3.0);
    for (int q0 = 0; q0 < nc; q0 += group) {
        int q1 = nc - q0 < group ? nc : q0 + group;

        // solve[q - q0] = (|L| |D| |L'| |z|)_{npr+q}, summed in ascending j;
        // the rows of the group reach j = npr + q1 - 1 at most.
        double solve[group] = {};
        for (int j = 0; j < npr + q1; ++j) {
            double v = std::fabs(par[j]);
            for (int m = j + 1; m < n; ++m)
                v = std::fabs(element(a, m, j)) * std::fabs(par[m]) + v;
            double t = std::fabs(element(a, j, j)) * v;
            for (int q = q0; q < q1; ++q) {
                int r = npr + q;
                if (j < r)
                    solve[q - q0] = std::fabs(element(a, r, j)) * t + solve[q - q0];
                else if (j == r)
                    solve[q - q0] = t + solve[q - q0];
            }
        }

        for (int q = q0; q < q1; ++q) {
            double residual = 0.0, size = 0.0;
            for (int j = 0; j < npr; ++j) {
                double term = element(c, q, j) * par[j];
                residual = residual + term;
                size = size + std::fabs(term);
            }
            residual = residual - d[q];
            size = size + std::fabs(d[q]);
            double bound = solve_gamma * solve[q - q0] + residual_gamma * size;
            if (!(std::fabs(residual) <= bound)) {
                f = fit_finding{finding_constraint_not_met, argument_none, q, -1, residual, bound};
                return true;
            }
        }
    }
    return false;
}

} // namespace

// --- Estimates the constraints fix ----------------------------------------------
//
// With y = L^-1 e_j, the variance under the constraints of b_j (s2 = 1) is
// e_j' K^-1 e_j = sum over all N of y_k^2 / D_k: the first npr terms are
// the variance without them, v_u, the rest negative (the constraint rows'
// pivots), so that v_c = v_u - r, r >= 0, and an estimate the constraints
// fix has r = v_u exactly.  reg_predict computes it by the two triangular
// solves, backward stable as for the residual of a constraint above, which
// leaves each of v_u and r with an error of at most gamma_{4N+4} of its own
// size (the same allowance), so that rounding alone can leave a fixed
// estimate a variance of either sign up to gamma_{4N+4} * (v_u + r) <=
// gamma_{4N+4} * 2 v_u.  A variance under the constraints within that is
// the constraints' zero.
bool fixed_by_constraints(double var_constrained, double var_unconstrained, int n)
{
    double bound = rounding_gamma(4.0 * n + 4.0) * (2.0 * var_unconstrained);
    return finite_value(bound) && var_constrained <= bound;
}

bool diagnose_solution(int npt, int npr, int nc, const double* w, const fit_matrix& c,
                       const double* d, const double* par, const fit_matrix& a,
                       fit_finding& finding)
{
    finding = nothing();
    return dependent_pivot(npt, npr, nc, w, -1, a, finding) ||
           solution_not_finite(npr, nc, par, finding) ||
           unmet_constraint(npr, nc, a, par, c, d, finding);
}

void diagnose_fit(int npt, int npr, int nc, int result, const double* w, const double* y,
                  const fit_matrix& x, const fit_matrix& c, const double* d, const double* par,
                  const fit_matrix& a, double s2, double sumw, fit_finding& finding)
{
    finding = nothing();
    if (scan_constraints(npr, nc, c, d, finding))
        return;
    bool suspect = result != 0 || !finite_value(s2) || !finite_value(sumw);
    if (suspect && scan_observations(npt, npr, w, y, x, finding))
        return;
    if (result != 0) {
        zero_pivot(npr, nc, a, finding);
        return;
    }
    diagnose_solution(npt, npr, nc, w, c, d, par, a, finding);
}

void diagnose_sums(int npr, int nc, int result, const fit_finding& data, bool weights_not_negative,
                   const fit_matrix& c, const double* d, const double* par, const fit_matrix& a,
                   fit_finding& finding)
{
    finding = nothing();
    if (scan_constraints(npr, nc, c, d, finding))
        return;
    if (data.kind != finding_none) {
        finding = data;
        return;
    }
    if (result != 0) {
        zero_pivot(npr, nc, a, finding);
        return;
    }
    if (dependent_pivot(0, npr, nc, nullptr, weights_not_negative ? 1 : 0, a, finding) ||
        solution_not_finite(npr, nc, par, finding))
        return;
    unmet_constraint(npr, nc, a, par, c, d, finding);
}

bool rows_finite(int npr, int rows, const double* w, const double* y, double* const* x)
{
    typedef vector_of<double, 2> pair;
    pair s{};
    double t = 0.0;
    for (int k = 0; k < rows; ++k) {
        const double* xk = x[k];
        int j = 0;
        for (; j + 2 <= npr; j += 2) {
            pair v;
            std::memcpy(&v, xk + j, sizeof v);
            s = v * 0.0 + s;
        }
        for (; j < npr; ++j)
            t = xk[j] * 0.0 + t;
    }
    int k = 0;
    for (; k + 2 <= rows; k += 2) {
        pair v, u;
        std::memcpy(&v, w + k, sizeof v);
        std::memcpy(&u, y + k, sizeof u);
        s = v * 0.0 + s;
        s = u * 0.0 + s;
    }
    for (; k < rows; ++k)
        t = (w[k] * 0.0 + y[k] * 0.0) + t;
    double all = (lane(s, 0) + lane(s, 1)) + t;
    return all - all == 0.0;
}
