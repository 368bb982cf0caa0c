// Fitting with the regressors centred and scaled, and the estimates of the
// original regressors from that fit: the worked example of
// docs/accuracy.md.
#ifndef TESTS_NIST_CENTRED_H
#define TESTS_NIST_CENTRED_H

void centre_and_scale(int npt, int npr, double** x, double* m, double* s);
void map_back(int npr, const double* m, const double* s, double* par, double** a, double s2,
              double* b, double* se);
int fit_centred(int npt, int npr, double* w, double* y, double** x, double* par, double** a,
                double* m, double* s, double* b, double* se, double& s2);

#endif
