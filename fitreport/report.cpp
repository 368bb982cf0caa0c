// The results report in its three parts: parameters, statistics, observations.
#include "fitreport/report.h"

#include "datafile/figures.h"
#include "datafile/verdict.h"
#include "fitreport/calls.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

bool print_parameters(output& out, storage& s, double s2)
{
    // Each estimate and its standard error, predicted at the unit vector.
    double marks = 0.0;
    for (int j = 0; j < s.npr; ++j) {
        for (int i = 0; i < s.npr; ++i)
            s.e[i] = 0.0;
        s.e[j] = 1.0;
        double yhat, var;
        call_reg_predict(s.npr, s.e, s.par, s.a, s2, yhat, var);
        double se = std::sqrt(var);
        marks = marks + parameter_mark(yhat, se);
        put_literal(out, "  par(");
        put_int(out, j);
        put_literal(out, ") = ");
        put_9lf(out, yhat);
        put_char(out, ' ');
        put_9lf(out, se);
        put_char(out, '\n');
    }
    return marks_are_result(marks);
}

bool print_statistics(output& out, const storage& s, const fit_sums& sums)
{
    statistics st = statistics_of(sums.ss, sums.s2, sums.sumw, s.npr);
    put_literal(out, "R-sq = ");
    put_lf(out, st.r_sq);
    put_literal(out, "\nReg. MS = ");
    put_lf(out, st.reg_ms);
    put_literal(out, " F = ");
    put_lf(out, st.f);
    put_literal(out, "\nRes. MS = ");
    put_9lf(out, st.res_ms);
    put_literal(out, "  Res.Stdev. = ");
    put_9lf(out, st.res_stdev);
    put_char(out, '\n');
    return statistics_are_result(st.r_sq, st.reg_ms, st.f, st.res_stdev);
}

namespace {

// The line of one observation: its number, residual, fitted value,
// variance and standard error; its mark added in.
inline void print_observation_line(output& out, observation_lines& lines, double residual,
                                   double yhat, double var)
{
    double se = std::sqrt(var);
    lines.marks = lines.marks + observation_mark(residual, yhat, se);
    put_counter(out, lines.index);
    put_literal(out, ": y = ");
    put_lf(out, residual);
    put_char(out, ' ');
    put_lf(out, yhat);
    put_char(out, ' ');
    put_lf(out, var);
    put_char(out, ' ');
    put_lf(out, se);
    put_char(out, '\n');
    counter_step(lines.index);
}

// Rows predicted by one call of the batch, then printed: whole batches.
constexpr int rows_per_call = 8 * predict_batch_rows;

} // namespace

void observation_lines_start(observation_lines& lines)
{
    counter_start(lines.index);
    lines.marks = 0.0;
}

void print_observation_rows(output& out, observation_lines& lines, int rows, const double* y,
                            double* const* x, int npr, double* par, double** a, double s2)
{
    // Orders above the small ones solve in scratch; where none can be had,
    // each row goes to reg_predict, whose own scratch is missing too then.
    std::size_t work_doubles = rows > 0 ? predict_batch_work(npr) : 0;
    double* work = nullptr;
    if (work_doubles > 0) {
        if (work_doubles <= static_cast<std::size_t>(-1) / sizeof(double))
            work = static_cast<double*>(std::malloc(sizeof(double) * work_doubles));
        if (!work) {
            for (int k = 0; k < rows; ++k) {
                double yhat, var;
                call_reg_predict(npr, x[k], par, a, s2, yhat, var);
                print_observation_line(out, lines, y[k], yhat, var);
            }
            return;
        }
    }
    for (int k0 = 0; k0 < rows; k0 += rows_per_call) {
        int count = rows - k0 < rows_per_call ? rows - k0 : rows_per_call;
        double yhat[rows_per_call], var[rows_per_call];
        call_predict_batch(npr, count, x + k0, par, a, s2, yhat, var, work);
        for (int q = 0; q < count; ++q)
            print_observation_line(out, lines, y[k0 + q], yhat[q], var[q]);
    }
    std::free(work);
}

bool observation_lines_are_result(const observation_lines& lines)
{
    return marks_are_result(lines.marks);
}

bool print_observations(output& out, const storage& s, double s2)
{
    // Residual, fitted value, its variance and standard error: all rows as
    // one chunk.
    observation_lines lines;
    observation_lines_start(lines);
    print_observation_rows(out, lines, s.npt, s.y, s.x, s.npr, s.par, s.a, s2);
    return observation_lines_are_result(lines);
}

bool print_report(output& out, storage& s, const fit_sums& sums)
{
    // Each part runs before the results are combined: calling them inside the && would skip the
    // later parts once one returned false.
    bool parameters = print_parameters(out, s, sums.s2);
    bool statistics = print_statistics(out, s, sums);
    bool observations = print_observations(out, s, sums.s2);
    return parameters && statistics && observations;
}
