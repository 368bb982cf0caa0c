#include "fitreport/report.h"

#include "regfit/regfit.h"

#include <cmath>
#include <cstdio>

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

void print_report(int npt, int npr, storage& s, double ss, double s2, double sumw)
{
    double yhat;
    double var;

    // Each estimate and its standard error, predicted at the unit vector.
    for (int j = 0; j < npr; ++j) {
        for (int i = 0; i < npr; ++i)
            s.e[i] = 0.0;
        s.e[j] = 1.0;
        reg_predict(npr, s.e, s.par, s.a, s2, yhat, var);
        std::printf("  par(%d) = %.9lf %.9lf\n", j, yhat, std::sqrt(var));
    }

    // Goodness of fit, uncentred: (sumw - npr) * s2 stands for the residual
    // sum of squares and ss for the total about zero.
    double rss = (sumw - npr) * s2;
    double ssreg = ss - rss;
    std::printf("R-sq = %lf\n", 1.0 - rss / ss);
    std::printf("Reg. MS = %lf F = %lf\n", ssreg / npr, ssreg / (npr * s2));
    std::printf("Res. MS = %.9lf  Res.Stdev. = %.9lf\n", s2, std::sqrt(s2));

    // Residual, fitted value, its variance and standard error per observation.
    for (int k = 0; k < npt; ++k) {
        reg_predict(npr, s.x[k], s.par, s.a, s2, yhat, var);
        std::printf("%d: y = %lf %lf %lf %lf\n", k, s.y[k], yhat, var, std::sqrt(var));
    }
}
