// The results report in its three parts: parameters, statistics, observations.
#include "fitreport/report.h"

#include "datafile/figures.h"
#include "datafile/verdict.h"
#include "fitreport/calls.h"

#include <cmath>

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

bool print_observations(output& out, const storage& s, double s2)
{
    // Residual, fitted value, its variance and standard error.
    double marks = 0.0;
    decimal_counter index_text;
    counter_start(index_text);
    for (int k = 0; k < s.npt; ++k, counter_step(index_text)) {
        double yhat, var;
        call_reg_predict(s.npr, s.x[k], s.par, s.a, s2, yhat, var);
        double residual = s.y[k];
        double se = std::sqrt(var);
        marks = marks + observation_mark(residual, yhat, se);
        put_counter(out, index_text);
        put_literal(out, ": y = ");
        put_lf(out, residual);
        put_char(out, ' ');
        put_lf(out, yhat);
        put_char(out, ' ');
        put_lf(out, var);
        put_char(out, ' ');
        put_lf(out, se);
        put_char(out, '\n');
    }
    return marks_are_result(marks);
}

bool print_report(output& out, storage& s, const fit_sums& sums)
{
    bool parameters = print_parameters(out, s, sums.s2);
    bool statistics = print_statistics(out, s, sums);
    bool observations = print_observations(out, s, sums.s2);
    return parameters && statistics && observations;
}
