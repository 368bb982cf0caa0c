// fitreport <data file>: reads one problem, echoes it, fits it and reports.
#include "fitreport/messages.h"
#include "fitreport/run.h"

#include <cstdio>

namespace {

// Writes what out gathered; a report that could not be written is no
// report.
run_status finish(output& out, run_status status)
{
    if (!output_flush(out) || std::fflush(stdout) != 0 || std::ferror(stdout))
        return run_failed;
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return run_failed;

    // The file is read and the report written in large blocks; stdio's own
    // buffers would only copy them once more.
    char out_block[1 << 16];
    output sink;
    output_to_stream(sink, stdout, out_block, sizeof out_block);

    std::FILE* in = std::fopen(argv[1], "r");
    if (!in) {
        print_opening_error(sink, argv[1]);
        return finish(sink, run_failed);
    }
    char in_block[1 << 16];
    std::setvbuf(in, nullptr, _IONBF, 0);
    input source;
    input_from_stream(source, in, in_block, sizeof in_block);

    run_status status = run(source, sink);
    std::fclose(in);
    return finish(sink, status);
}
