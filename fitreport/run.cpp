#include "fitreport/run.h"

#include "fitreport/read.h"
#include "fitreport/report.h"
#include "fitreport/storage.h"
#include "fitreport/token.h"
#include "regfit/regfit.h"

#include <cstdio>

namespace {

int fit_and_report(int npt, int npr, int nc, storage& s, double ss)
{
    double s2 = 0.0;
    double sumw = 0.0;
    int result = reg_fit(npt, npr, nc, s.w, s.y, s.x, s.par, s.a, s.c, s2, sumw);
    if (const char* message = fit_message(result)) {
        std::fputs(message, stdout);
        return run_no_fit;
    }
    print_report(npt, npr, s, ss, s2, sumw);
    return run_report;
}

} // namespace

int run(std::FILE* in)
{
    static_assert(sizeof(token_stream) < 8192, "token_stream lives on the stack");
    token_stream ts;
    ts.file = in;

    int npt, npr, nc;
    if (!read_header(ts, npt, npr, nc))
        return run_failed;

    storage s;
    if (!storage_alloc(s, npt, npr, nc)) {
        std::printf("Error in allocating storage for npt = %d, npr = %d, nc = %d\n",
                    npt, npr, nc);
        return run_failed;
    }

    double ss = 0.0;
    int status = run_failed;
    if (read_records(ts, npt, npr, nc, s, ss))
        status = fit_and_report(npt, npr, nc, s, ss);
    storage_free(s);
    return status;
}
