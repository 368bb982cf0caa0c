// fitreport <data file>: reads one problem, echoes it, fits it and reports.
#include "fitreport/run.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return run_failed;

    std::FILE* in = std::fopen(argv[1], "r");
    if (!in) {
        std::printf("Error in opening %s\n", argv[1]);
        return run_failed;
    }

    // The file is read and the report written in large blocks; stdio's own
    // buffers would only copy them once more.
    char in_block[1 << 16];
    char out_block[1 << 16];
    std::setvbuf(in, nullptr, _IONBF, 0);
    input source;
    input_from_stream(source, in, in_block, sizeof in_block);
    output sink;
    output_to_stream(sink, stdout, out_block, sizeof out_block);

    int status = run(source, sink);
    std::fclose(in);

    // A report that could not be written is no report.
    if (!output_flush(sink) || std::fflush(stdout) != 0 || std::ferror(stdout))
        status = run_failed;
    return status;
}
