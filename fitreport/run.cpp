#include "fitreport/run.h"

#include "fitreport/read.h"
#include "fitreport/report.h"
#include "fitreport/storage.h"
#include "regfit/regfit.h"


namespace {

int fit_and_report(output& out, int npt, int npr, int nc, storage& s, double ss)
{
    double s2 = 0.0;
    double sumw = 0.0;
    int result = reg_fit(npt, npr, nc, s.w, s.y, s.x, s.par, s.a, s.c, s2, sumw);
    if (const char* message = fit_message(result)) {
        put_text(out, message);
        return run_no_fit;
    }
    print_report(out, npt, npr, s, ss, s2, sumw);
    return run_report;
}

} // namespace

int run(input& in, output& out)
{
    int npt, npr, nc;
    if (!read_header(in, out, npt, npr, nc))
        return run_failed;

    storage s;
    if (!storage_alloc(s, npt, npr, nc)) {
        put_literal(out, "Error in allocating storage for ");
        print_counts(out, npt, npr, nc);
        return run_failed;
    }

    double ss = 0.0;
    int status = run_failed;
    if (read_records(in, out, npt, npr, nc, s, ss))
        status = fit_and_report(out, npt, npr, nc, s, ss);
    storage_free(s);
    return status;
}
