// A polynomial fitted in the powers of its centred and scaled variable, and
// the coefficients of the raw powers from that fit: the worked example of
// docs/accuracy.md for Filip.
#ifndef TESTS_NIST_POLYNOMIAL_H
#define TESTS_NIST_POLYNOMIAL_H

int fit_powers_of_centred(int npt, int npr, double* w, double* y, double** x, double* par,
                          double** a, double* b, double* se, double& s2);

#endif
