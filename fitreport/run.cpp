// One run over a data file: the header, the storage, the records, the fit and the report, and the run's status.
#include "fitreport/run.h"

#include "datafile/messages.h"
#include "datafile/read.h"
#include "fitreport/calls.h"
#include "fitreport/report.h"
#include "fitreport/windowed.h"
#include "datafile/storage.h"
#include "datafile/diagnosis.h"

#include <cstddef>

namespace {

// Whether the results of a fit that returned 0 are a fit (datafile/diagnosis.h).
// The observations are gone, and their residuals stand for them: only
// whether anything is found matters here, not where.
bool fit_is_result(const storage& s, const fit_sums& sums)
{
    std::size_t npr = static_cast<std::size_t>(s.npr);
    std::size_t n = npr + static_cast<std::size_t>(s.nc);
    fit_finding finding;
    diagnose_fit(s.npt, s.npr, s.nc, 0, s.w, s.y, fit_matrix{s.x_block, npr, 1},
                 fit_matrix{s.c_block, npr, 1}, s.d, s.par, fit_matrix{s.a_block, n, 1}, sums.s2,
                 sums.sumw, finding);
    return finding.kind == finding_none;
}

run_status fit_and_report(output& out, storage& s, double ss)
{
    // The constraint values, which the fit overwrites in par.
    for (int q = 0; q < s.nc && s.npr > 0; ++q)
        s.d[q] = s.par[s.npr + q];
    fit_sums sums = {ss, 0.0, 0.0};
    int result = call_reg_fit(s.npt, s.npr, s.nc, s.w, s.y, s.x, s.par, s.a, s.c, sums.s2,
                              sums.sumw);
    if (const char* message = fit_message(result)) {
        put_text(out, message);
        return run_no_fit;
    }
    bool diagnosed = fit_is_result(s, sums);
    bool printed = print_report(out, s, sums);
    return diagnosed && printed ? run_report : run_not_a_result;
}

} // namespace

run_status run(input& in, output& out, rereadable* again, std::size_t budget)
{
    int npt, npr, nc;
    if (!read_header(in, out, npt, npr, nc))
        return run_failed;

    // A file that can be read again takes the windowed road where keeping
    // its values would pass the budget or their storage cannot be had.
    std::size_t bytes;
    bool over = !storage_bytes(npt, npr, nc, bytes) || bytes > budget;
    storage s;
    if ((again && over) || !storage_alloc(s, npt, npr, nc)) {
        if (again)
            return run_windowed(in, out, *again, npt, npr, nc, window_rows(npr));
        print_allocation_error(out, npt, npr, nc);
        return run_failed;
    }

    double ss = 0.0;
    run_status status = run_failed;
    if (read_records(in, out, s, ss)) {
        bool data_left = data_follows(in);
        status = fit_and_report(out, s, ss);
        if (data_left && (status == run_report || status == run_not_a_result))
            status = run_data_left;
    }
    storage_free(s);
    return status;
}
