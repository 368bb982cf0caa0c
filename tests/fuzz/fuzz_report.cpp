// The program's whole path over arbitrary bytes as a data file: reader,
// echo, fit and report, in process.  The bytes are read once from a buffer
// and from a stream in blocks of a few bytes and of 64 KiB, and the reports
// must be the same bytes: how the input arrives changes nothing.
#include "fitreport/run.h"
#include "tests/scratch_file.h"

#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Streams over memory: the C library's where it has them (glibc), fast
// enough for fuzzing; scratch files where it has none (the Windows C
// runtime), for the replay of the inputs.

#ifdef _WIN32
// A stream that reads the size bytes at bytes.
std::FILE* reading_stream(const char* bytes, std::size_t size)
{
    std::FILE* f = scratch_file();
    if (!f || std::fwrite(bytes, 1, size, f) != size || std::fseek(f, 0, SEEK_SET) != 0)
        std::abort();
    return f;
}

// A stream to write to, and what was written, once it is closed, in
// storage of its own that the caller frees.
struct writing_stream {
    std::FILE* f;
};

writing_stream open_writing_stream()
{
    std::FILE* f = scratch_file();
    if (!f)
        std::abort();
    return {f};
}

char* close_writing_stream(writing_stream& w, std::size_t& size)
{
    long end = std::ftell(w.f);
    if (end < 0 || std::fseek(w.f, 0, SEEK_SET) != 0)
        std::abort();
    size = static_cast<std::size_t>(end);
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (!text || std::fread(text, 1, size, w.f) != size || std::fclose(w.f) != 0)
        std::abort();
    return text;
}
#else
std::FILE* reading_stream(const char* bytes, std::size_t size)
{
    std::FILE* f = fmemopen(const_cast<char*>(bytes), size, "r");
    if (!f)
        std::abort();
    return f;
}

struct writing_stream {
    std::FILE* f;
    char* text;
    std::size_t size;
};

writing_stream open_writing_stream()
{
    writing_stream w = {nullptr, nullptr, 0};
    w.f = open_memstream(&w.text, &w.size);
    if (!w.f)
        std::abort();
    return w;
}

char* close_writing_stream(writing_stream& w, std::size_t& size)
{
    if (std::fclose(w.f) != 0)
        std::abort();
    size = w.size;
    return w.text;
}
#endif

// The report of one run; status through run_status.
char* report(input& in, std::size_t& size, int& status)
{
    writing_stream w = open_writing_stream();
    static char buf[1 << 12];
    output out;
    output_to_stream(out, w.f, buf, sizeof buf);
    status = run(in, out);
    if (!output_flush(out))
        std::abort();
    return close_writing_stream(w, size);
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
    static char block[input_block_size];
    for (std::size_t block_size : {7 + input_padding, sizeof block}) {
        if (size == 0)
            break;
        std::FILE* f = reading_stream(bytes, size);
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
        status_a != run_data_left && status_a != run_not_a_result)
        std::abort();
    std::free(a);
    return 0;
}
