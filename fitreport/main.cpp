// fitreport <data file>: reads one problem, echoes it, fits it and reports.
#include "datafile/messages.h"
#include "fitreport/budget.h"
#include "fitreport/run.h"
#include "fitreport/windowed.h"

#include <cstdio>

#ifdef _WIN32
#include "datafile/open_file.h"
#include "datafile/utf16_to_utf8.h"

#include <cwchar>
#include <fcntl.h>
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

// The report's block, and the input's in report(), are static storage, not
// the stack: 128 KiB would be all of the stack some systems give (a wasm
// build of a later emscripten has 64 KiB).  Plain arrays of char, zeroed
// without a constructor, used once by the one run of the program.
char out_block[1 << 16];

// Writes what out gathered; a report that could not be written is no
// report.
run_status finish(output& out, run_status status)
{
    if (!output_flush(out) || std::fflush(stdout) != 0 || std::ferror(stdout))
        return run_failed;
    return status;
}

// The run over the open data file, which is read in large blocks: stdio's
// own buffers would only copy them once more.  The file is opened in binary
// mode on every system, so that its bytes are read as they are: a CRLF pair
// stays two bytes (the reader takes the CR for white space), and a Ctrl-Z is
// a byte like any other, not the end of the file.
//
// A regular file can be read again from its start, which lets a file whose
// values pass the memory budget (budget.h) be read in windows instead of
// being kept; a pipe or a device cannot.
run_status report(std::FILE* in, output& sink)
{
    static char in_block[input_block_size];  // off the stack, as out_block
    std::setvbuf(in, nullptr, _IONBF, 0);
    input source;
    input_from_stream(source, in, in_block, sizeof in_block);
    rereadable again{in, in_block, sizeof in_block, {}};
#if defined(FITREPORT_PAGE_HOOKS)
    // The page's hooks are handed every observation at once: its build
    // keeps the values of every file.
    bool regular = false;
#else
    bool regular = file_state_of(in, again.state);
#endif
    run_status status = run(source, sink, regular ? &again : nullptr, memory_budget());
    std::fclose(in);
    return status;
}

#ifdef _WIN32
// The opening error with the path in UTF-8.  The whole command line, and
// so the path, has at most 32767 UTF-16 units.
void print_opening_error_utf16(output& out, const wchar_t* path)
{
    constexpr std::size_t max_units = 32767;
    static char utf8[utf8_room(max_units) + 1];
    std::size_t len = std::wcslen(path);
    if (len > max_units)
        len = max_units;
    utf8[utf16_to_utf8(path, len, utf8)] = '\0';
    print_opening_error(out, utf8);
}

#endif

} // namespace

#ifdef _WIN32
// On Windows the path arrives as UTF-16 (wmain; the program is linked with
// -municode), so that every character of it comes through whatever the ANSI
// code page, and is opened as such.  Standard output is put in binary mode:
// the report's bytes, line feeds included, are those of every other system.
int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return run_failed;
    int fd = _fileno(stdout);
    if (fd >= 0)
        _setmode(fd, _O_BINARY);

    output sink;
    output_to_stream(sink, stdout, out_block, sizeof out_block);

    std::FILE* in = open_data_file(argv[1]);
    if (!in) {
        print_opening_error_utf16(sink, argv[1]);
        return finish(sink, run_failed);
    }
    return finish(sink, report(in, sink));
}
#else
int main(int argc, char** argv)
{
    if (argc < 2)
        return run_failed;

    output sink;
    output_to_stream(sink, stdout, out_block, sizeof out_block);

    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        print_opening_error(sink, argv[1]);
        return finish(sink, run_failed);
    }
    return finish(sink, report(in, sink));
}
#endif
