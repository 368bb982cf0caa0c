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
    int status = run(in);
    std::fclose(in);

    // A report that could not be written is no report.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        status = run_failed;
    return status;
}
