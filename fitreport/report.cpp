#include "fitreport/report.h"

#include "regfit/regfit.h"

#include <cmath>

const char* fit_message(int result)
{
    switch (result) {
    case 1: return "No solution possible with these data\n";
    case 2: return "You specified a negative number of comstraints\n";
    case 3: return "The number of parameters must be positive\n";
    case 4: return "There must be more datapoints than parameters\n";
    case 5: return "There must be fewer constraints than parameters\n";
    default: return nullptr;
    }
}

void print_report(output& out, int npt, int npr, storage& s, double ss, double s2, double sumw)
{
    double yhat;
    double var;

    // Each estimate and its standard error, predicted at the unit vector.
    for (int j = 0; j < npr; ++j) {
        for (int i = 0; i < npr; ++i)
            s.e[i] = 0.0;
        s.e[j] = 1.0;
        reg_predict(npr, s.e, s.par, s.a, s2, yhat, var);
        put_literal(out, "  par(");
        put_int(out, j);
        put_literal(out, ") = ");
        put_9lf(out, yhat);
        put_char(out, ' ');
        put_9lf(out, std::sqrt(var));
        put_char(out, '\n');
    }

    // Goodness of fit, uncentred: (sumw - npr) * s2 stands for the residual
    // sum of squares and ss for the total about zero.
    double rss = (sumw - npr) * s2;
    double ssreg = ss - rss;
    put_literal(out, "R-sq = ");
    put_lf(out, 1.0 - rss / ss);
    put_literal(out, "\nReg. MS = ");
    put_lf(out, ssreg / npr);
    put_literal(out, " F = ");
    put_lf(out, ssreg / (npr * s2));
    put_literal(out, "\nRes. MS = ");
    put_9lf(out, s2);
    put_literal(out, "  Res.Stdev. = ");
    put_9lf(out, std::sqrt(s2));
    put_char(out, '\n');

    // Residual, fitted value, its variance and standard error per observation.
    line_counter number;
    counter_start(number);
    for (int k = 0; k < npt; ++k, counter_step(number)) {
        reg_predict(npr, s.x[k], s.par, s.a, s2, yhat, var);
        put_counter(out, number);
        put_literal(out, ": y = ");
        put_lf(out, s.y[k]);
        put_char(out, ' ');
        put_lf(out, yhat);
        put_char(out, ' ');
        put_lf(out, var);
        put_char(out, ' ');
        put_lf(out, std::sqrt(var));
        put_char(out, '\n');
    }
}
