// The registration of the package's entry points: R finds them by these
// names only, and no other symbol of the library is looked up.
#include "calls.h"

#include <R_ext/Rdynload.h>

namespace {

// The table R_init_regfit hands to R when the library loads. Each number is the argument count R
// checks a .Call against, so it must change together with the declaration in calls.h: regfit_r_fit
// has 6, and a NULL w still counts as one. The all-null row ends the table, as R is given no
// length.
const R_CallMethodDef call_methods[] = {
    {"regfit_r_first_negative", reinterpret_cast<DL_FUNC>(&regfit_r_first_negative), 1},
    {"regfit_r_fit", reinterpret_cast<DL_FUNC>(&regfit_r_fit), 6},
    {"regfit_r_predict", reinterpret_cast<DL_FUNC>(&regfit_r_predict), 6},
    {"regfit_r_covariance", reinterpret_cast<DL_FUNC>(&regfit_r_covariance), 5},
    {"regfit_r_fixed_parameters", reinterpret_cast<DL_FUNC>(&regfit_r_fixed_parameters), 3},
    {"regfit_r_parse_constraint", reinterpret_cast<DL_FUNC>(&regfit_r_parse_constraint), 2},
    {"regfit_r_statistics", reinterpret_cast<DL_FUNC>(&regfit_r_statistics), 5},
    {"regfit_r_deviance", reinterpret_cast<DL_FUNC>(&regfit_r_deviance), 2},
    {"regfit_r_column_means", reinterpret_cast<DL_FUNC>(&regfit_r_column_means), 1},
    {"regfit_r_read_problem", reinterpret_cast<DL_FUNC>(&regfit_r_read_problem), 1},
    {"regfit_r_acc_new", reinterpret_cast<DL_FUNC>(&regfit_r_acc_new), 2},
    {"regfit_r_acc_free", reinterpret_cast<DL_FUNC>(&regfit_r_acc_free), 1},
    {"regfit_r_acc_add", reinterpret_cast<DL_FUNC>(&regfit_r_acc_add), 5},
    {"regfit_r_acc_solve", reinterpret_cast<DL_FUNC>(&regfit_r_acc_solve), 3},
    {"regfit_r_acc_add_residuals", reinterpret_cast<DL_FUNC>(&regfit_r_acc_add_residuals), 7},
    {"regfit_r_acc_finish", reinterpret_cast<DL_FUNC>(&regfit_r_acc_finish), 2},
    {"regfit_r_strerror", reinterpret_cast<DL_FUNC>(&regfit_r_strerror), 1},
    {"regfit_r_version", reinterpret_cast<DL_FUNC>(&regfit_r_version), 0},
    {nullptr, nullptr, 0}};

} // namespace

// R runs this by its name, R_init_ and the library's name, on loading it; hence the C linkage.
extern "C" void R_init_regfit(DllInfo* dll)
{
    // The slots are .C, .Call, .Fortran and .External, in that order; only .Call has routines
    // here.
    R_registerRoutines(dll, nullptr, call_methods, nullptr, nullptr);
    R_useDynamicSymbols(dll, FALSE);
    // With this, .Call must be given the registered symbol object: a name as a character string is
    // refused.
    R_forceSymbols(dll, TRUE);
}
