// One run over a data file: the header, the storage, the records, the fit and the report, and the run's status.
#include "fitreport/run.h"

#include "fitreport/messages.h"
#include "fitreport/read.h"
#include "fitreport/report.h"
#include "fitreport/storage.h"
#include "regfit/regfit.h"

namespace {

run_status fit_and_report(output& out, storage& s, double ss)
{
    // ss was summed while reading, before the fit changes s.y; the two zeros are places that
    // reg_fit fills with s2 and sumw.
    fit_sums sums = {ss, 0.0, 0.0};
    int result = reg_fit(s.npt, s.npr, s.nc, s.w, s.y, s.x, s.par, s.a, s.c, sums.s2, sums.sumw);
    if (const char* message = fit_message(result)) {
        put_text(out, message);
        return run_no_fit;
    }
    return print_report(out, s, sums) ? run_report : run_not_a_result;
}

} // namespace

run_status run(input& in, output& out)
{
    int npt, npr, nc;
    // The counts must be read first, as they size the storage.
    if (!read_header(in, out, npt, npr, nc))
        return run_failed;

    storage s;
    if (!storage_alloc(s, npt, npr, nc)) {
        print_allocation_error(out, npt, npr, nc);
        return run_failed;
    }

    double ss = 0.0;
    // Stays run_failed when read_records returns false, its error line already printed.
    run_status status = run_failed;
    if (read_records(in, out, s, ss)) {
        bool data_left = data_follows(in);
        status = fit_and_report(out, s, ss);
        if (data_left && (status == run_report || status == run_not_a_result))
            status = run_data_left;
    }
    // Reached after a failed read as well as after a fit, so storage that was allocated is
    // released on either path.
    storage_free(s);
    return status;
}
