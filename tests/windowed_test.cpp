// The windowed run: the bytes and the status of the run that keeps every
// value, for every golden input and windows of any size; a file that
// changed between its readings is an error, never a report of two files.
#include "fitreport/run.h"
#include "fitreport/windowed.h"
#include "datafile/read.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ran {
    std::string text;
    int status;
};

std::string contents(std::FILE* f)
{
    std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    text.resize(std::fread(&text[0], 1, text.size(), f));
    return text;
}

std::FILE* file_of(const std::string& bytes)
{
    std::FILE* f = scratch_file();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
    std::rewind(f);
    return f;
}

// A run over the bytes: window 0 keeps every value; otherwise the windowed
// run with windows of that many rows, reading again from second where it is
// given (a file of the same size and state, other bytes), else from the
// file itself.
ran run_over(const std::string& bytes, int window, const std::string* second = nullptr)
{
    std::FILE* in_file = file_of(bytes);
    std::FILE* again_file = second ? file_of(*second) : in_file;
    std::FILE* out_file = scratch_file();
    std::vector<char> in_block(input_block_size), again_block(input_block_size);
    std::vector<char> out_block(1 << 16);
    input in;
    input_from_stream(in, in_file, in_block.data(), in_block.size());
    output out;
    output_to_stream(out, out_file, out_block.data(), out_block.size());
    ran r{"", 0};
    if (window == 0) {
        r.status = run(in, out);
    } else {
        rereadable again{again_file, second ? again_block.data() : in_block.data(),
                         input_block_size, {}};
        EXPECT_TRUE(file_state_of(again_file, again.state));
        int npt, npr, nc;
        r.status = read_header(in, out, npt, npr, nc)
                       ? run_windowed(in, out, again, npt, npr, nc, window)
                       : run_failed;
    }
    output_flush(out);
    r.text = contents(out_file);
    std::fclose(in_file);
    if (second)
        std::fclose(again_file);
    std::fclose(out_file);
    return r;
}

std::string read_whole(const std::filesystem::path& path)
{
    std::FILE* f = std::fopen(path.string().c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    std::string bytes;
    char chunk[4096];
    for (std::size_t n; f && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        bytes.append(chunk, n);
    if (f)
        std::fclose(f);
    return bytes;
}

// Every golden input of the program and every example: the windowed run
// prints the bytes of the run that keeps the values, with its status, for
// windows of one row, of a few, and of more than the file holds.
TEST(Windowed, EveryGoldenInputGivesTheSameBytesAndStatusInWindowsOfAnySize)
{
    int inputs = 0;
    for (const char* folder : {"tests/cli", "examples"}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::string ext = entry.path().extension().string();
            if (ext != ".in" && ext != ".dat")
                continue;
            std::string bytes = read_whole(entry.path());
            ran kept = run_over(bytes, 0);
            for (int window : {1, 2, 3, 7, 1 << 20}) {
                ran windowed = run_over(bytes, window);
                ASSERT_EQ(windowed.text, kept.text) << entry.path() << ", windows of " << window;
                ASSERT_EQ(windowed.status, kept.status) << entry.path();
            }
            ++inputs;
        }
    }
    EXPECT_GT(inputs, 60);
}

const char* const problem =
    "5 2 1\n"
    "1 1.5 1 0\n1 2.5 1 1\n1 4.5 1 2\n2 5.5 1 3\n1 8 1 4\n"
    "1 1 1\n";

// The same bytes with one observation changed and the file's size kept.
const char* const changed =
    "5 2 1\n"
    "1 1.5 1 0\n1 2.5 1 1\n1 4.5 1 2\n2 5.5 1 3\n1 9 1 4\n"
    "1 1 1\n";

TEST(Windowed, AFileThatChangedBetweenItsReadingsIsAnError)
{
    ran kept = run_over(problem, 0);
    ASSERT_EQ(kept.status, run_report);
    std::string echo = kept.text.substr(0, kept.text.find("  par(0)"));
    const std::string error = "Error in reading the data file again: it changed after it was first read\n";

    // Other values read the second time, the size and the state the same:
    // the windows' hashes tell them apart.
    const std::string other = changed;
    for (int window : {1, 2, 5}) {
        ran r = run_over(problem, window, &other);
        EXPECT_EQ(r.status, run_failed);
        EXPECT_EQ(r.text, echo + error) << "windows of " << window;
    }

    // A file whose size or time of change is not the one first seen.
    std::FILE* in_file = file_of(problem);
    std::FILE* out_file = scratch_file();
    std::vector<char> in_block(input_block_size), out_block(1 << 16);
    input in;
    input_from_stream(in, in_file, in_block.data(), in_block.size());
    output out;
    output_to_stream(out, out_file, out_block.data(), out_block.size());
    rereadable again{in_file, in_block.data(), input_block_size, {}};
    ASSERT_TRUE(file_state_of(in_file, again.state));
    again.state.size += 1;
    int npt, npr, nc;
    ASSERT_TRUE(read_header(in, out, npt, npr, nc));
    EXPECT_EQ(run_windowed(in, out, again, npt, npr, nc, 2), run_failed);
    output_flush(out);
    EXPECT_EQ(contents(out_file), echo + error);
    std::fclose(in_file);
    std::fclose(out_file);
}

// A pipe, or anything else that is no regular file, cannot be read again.
TEST(Windowed, OnlyARegularFileCanBeReadAgain)
{
    std::FILE* f = scratch_file();
    file_state state;
    EXPECT_TRUE(file_state_of(f, state));
    std::fclose(f);
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    std::FILE* pipe = popen("echo 1 1 0", "r");
    ASSERT_NE(pipe, nullptr);
    EXPECT_FALSE(file_state_of(pipe, state));
    pclose(pipe);
#endif
}

}  // namespace
