// The windowed run: the echo and the sums of the normal equations, the
// residual pass, then the report, each a reading of the file a window of
// rows at a time, every reading after the first held to the first.
#include "fitreport/windowed.h"

#include "datafile/diagnosis.h"
#include "datafile/messages.h"
#include "datafile/read.h"
#include "datafile/storage.h"
#include "fitreport/report.h"
#include "regfit/engine/gram.h"
#include "regfit/engine/solve.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// What the readings keep from window to window.
struct windowed_state {
    int pass;                // 1, 2 or 3
    bool sums;               // whether the counts let the fit's sums be made
    std::uint64_t* hashes;   // the first reading's hash of each window
    std::size_t windows;     // their number
    std::size_t at;          // the window at hand
    bool changed;            // a window differs from the first reading's
    bool finite;             // every value of the first reading is finite
    double rss, sumw;        // the residual pass's sums
    output* out;             // the report's observation lines
    observation_lines lines;
    double s2;
};

// A hash of the values of the rows, to tell the same rows read again from
// others: each value's bits times an odd constant of its place in the row,
// the products of a row summed, and the rows' sums folded in order.  The
// multiplications of a row are independent of one another, and so cheap
// beside the reading of its values.
std::uint64_t hash_rows(int npr, int rows, const double* w, const double* y, double* const* x)
{
    const std::uint64_t odd = 0x9e3779b97f4a7c15u;
    auto bits = [](double v) {
        std::uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    std::uint64_t h = 0;
    for (int k = 0; k < rows; ++k) {
        std::uint64_t r = bits(w[k]) * odd + bits(y[k]) * (3 * odd);
        for (int j = 0; j < npr; ++j)
            r += bits(x[k][j]) * ((2 * static_cast<std::uint64_t>(j) + 5) * odd);
        h = ((h << 7) | (h >> 57)) ^ r;
    }
    return h;
}

// The window's rows, as the reader hands them: kept or checked, and put to
// the pass's use.  False stops the reading.
bool take_window(void* context, storage& s, int rows)
{
    windowed_state& st = *static_cast<windowed_state*>(context);
    int npr = s.npr > 0 ? s.npr : 0;
    std::uint64_t h = hash_rows(npr, rows, s.w, s.y, s.x);
    if (st.pass == 1) {
        st.hashes[st.at++] = h;
        if (st.sums) {
            st.finite = st.finite && rows_finite(npr, rows, s.w, s.y, s.x);
            gram_accumulate(rows, npr, s.w, s.y, s.x, s.par, s.a);
        }
        return true;
    }
    if (st.at >= st.windows || st.hashes[st.at++] != h) {
        st.changed = true;
        return false;
    }
    if (st.pass == 2) {
        residual_sums(rows, npr, s.w, s.y, s.x, s.par, st.rss, st.sumw);
        return true;
    }
    double rss = 0.0, sumw = 0.0;
    residual_sums(rows, npr, s.w, s.y, s.x, s.par, rss, sumw);
    print_observation_rows(*st.out, st.lines, rows, s.y, s.x, npr, s.par, s.a, st.s2);
    return true;
}

// The observations read again from the start of the file, for the pass at
// hand; false where the file is not the one first read.
bool read_again(input& in, rereadable& again, storage& s, windowed_state& st)
{
    file_state now;
    if (!file_state_of(again.file, now) || !same_file_state(now, again.state))
        return false;
    if (std::fseek(again.file, 0, SEEK_SET) != 0)
        return false;
    std::clearerr(again.file);
    input_from_stream(in, again.file, again.block, again.block_size);

    // A failure to read what was read before is a change: its message goes
    // nowhere.
    char quiet_block[256];
    output quiet;
    output_discard(quiet, quiet_block, sizeof quiet_block);
    silent_sink reader{quiet};
    int npt, npr, nc;
    double ss;
    st.at = 0;
    if (!read_header(in, reader, npt, npr, nc) || npt != s.npt || npr != s.npr || nc != s.nc ||
        !read_observation_records(in, reader, s, ss) || st.changed || st.at != st.windows)
        return false;
    return file_state_of(again.file, now) && same_file_state(now, again.state);
}

// From the sums of the first reading on, as fit_and_report goes from
// reg_fit on (run.cpp).
run_status fit_windowed(input& in, output& out, rereadable& again, storage& s,
                        windowed_state& st, double ss)
{
    int npr = s.npr, nc = s.nc, n = npr + nc;
    if (const char* message = fit_message(check_fit_counts(s.npt, npr, nc))) {
        put_text(out, message);
        return run_no_fit;
    }
    // The constraint values, which the solve overwrites in par; then
    // reg_fit's steps after its sums.
    for (int q = 0; q < nc; ++q)
        s.d[q] = s.par[npr + q];
    gram_mirror(npr, s.a);
    border(npr, nc, s.c, s.a);
    if (const char* message = fit_message(solve_bordered(npr, nc, s.par, s.a))) {
        put_text(out, message);
        return run_no_fit;
    }

    st.pass = 2;
    st.rss = 0.0;
    st.sumw = 0.0;
    if (!read_again(in, again, s, st)) {
        print_changed_file_error(out);
        return run_failed;
    }
    double s2 = residual_mean_square(st.rss, st.sumw, npr, nc);

    // The diagnosis, as that of the fit of every value (run.cpp), from what
    // the first reading found of values that are not finite; a weight
    // below 0 the reader has made 0.
    fit_finding data{st.finite ? finding_none : finding_not_finite, argument_none, -1, -1, 0.0,
                     0.0};
    fit_finding finding;
    std::size_t width = static_cast<std::size_t>(npr), order = static_cast<std::size_t>(n);
    diagnose_sums(npr, nc, 0, data, true, fit_matrix{s.c_block, width, 1}, s.d, s.par,
                  fit_matrix{s.a_block, order, 1}, finding);
    bool diagnosed = finding.kind == finding_none;

    fit_sums sums = {ss, s2, st.sumw};
    bool parameters = print_parameters(out, s, s2);
    bool statistics = print_statistics(out, s, sums);
    st.pass = 3;
    st.out = &out;
    st.s2 = s2;
    observation_lines_start(st.lines);
    if (!read_again(in, again, s, st)) {
        print_changed_file_error(out);
        return run_failed;
    }
    bool printed = parameters && statistics && observation_lines_are_result(st.lines);
    return diagnosed && printed ? run_report : run_not_a_result;
}

} // namespace

int window_rows(int npr)
{
    long long per_row = 8LL * ((npr > 0 ? npr : 0) + 2);
    long long rows = (1LL << 20) / per_row;
    return rows < 1 ? 1 : static_cast<int>(rows);
}

run_status run_windowed(input& in, output& out, rereadable& again, int npt, int npr, int nc,
                        int window)
{
    if (npt > 0 && npt < window)
        window = npt;
    windowed_state st{};
    st.windows = npt > 0 ? (static_cast<std::size_t>(npt) + static_cast<std::size_t>(window) - 1) /
                               static_cast<std::size_t>(window)
                         : 0;
    st.hashes = st.windows > 0 ? static_cast<std::uint64_t*>(
                                     std::malloc(st.windows * sizeof(std::uint64_t)))
                               : nullptr;
    storage s;
    if ((st.windows > 0 && !st.hashes) ||
        !storage_alloc_window(s, npt, npr, nc, window, take_window, &st)) {
        std::free(st.hashes);
        print_allocation_error(out, npt, npr, nc);
        return run_failed;
    }
    st.pass = 1;
    st.finite = true;
    st.sums = check_fit_counts(npt, npr, nc) == 0;
    if (st.sums)
        gram_clear(npr, s.par, s.a);

    double ss = 0.0;
    run_status status = run_failed;
    if (read_records(in, out, s, ss)) {
        bool data_left = data_follows(in);
        status = fit_windowed(in, out, again, s, st, ss);
        if (data_left && (status == run_report || status == run_not_a_result))
            status = run_data_left;
    }
    storage_free(s);
    std::free(st.hashes);
    return status;
}
