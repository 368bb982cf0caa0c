// The program's whole path over arbitrary bytes as a data file: reader,
// echo, fit and report, in process.  The bytes are read once from a buffer
// and from a stream in blocks of a few bytes and of 64 KiB, and the reports
// must be the same bytes: how the input arrives changes nothing.
#include "fitreport/run.h"

#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The report of one run, in a memory stream; status through run_status.
char* report(input& in, std::size_t& size, int& status)
{
    char* text = nullptr;
    std::FILE* f = open_memstream(&text, &size);
    if (!f)
        std::abort();
    static char buf[1 << 12];
    output out;
    output_to_stream(out, f, buf, sizeof buf);
    status = run(in, out);
    if (!output_flush(out) || std::fclose(f) != 0)
        std::abort();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    input from_buffer;
    input_from_buffer(from_buffer, bytes, size);
    std::size_t size_a;
    int status_a;
    char* a = report(from_buffer, size_a, status_a);

    // fmemopen needs at least one byte; an empty file is the buffer's case.
    // Blocks of seven bytes cut most tokens; large ones leave almost every
    // token whole, for the one-pass path of plain decimals.
    static char block[(1 << 16) + input_padding];
    for (std::size_t block_size : {7 + input_padding, sizeof block}) {
        if (size == 0)
            break;
        std::FILE* f = fmemopen(const_cast<char*>(bytes), size, "r");
        if (!f)
            std::abort();
        input from_stream;
        input_from_stream(from_stream, f, block, block_size);
        std::size_t size_b;
        int status_b;
        char* b = report(from_stream, size_b, status_b);
        std::fclose(f);
        if (status_a != status_b || size_a != size_b || std::memcmp(a, b, size_a) != 0)
            std::abort();
        std::free(b);
    }
    if (status_a != run_report && status_a != run_no_fit && status_a != run_failed &&
        status_a != run_data_left)
        std::abort();
    std::free(a);
    return 0;
}
