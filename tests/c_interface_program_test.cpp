// The C interface against the program, on every golden input: the reader
// gives the values the program reads and, for a file it refuses, the
// program's own message; and the fit, predictions and statistics, printed
// as the report prints them, are the program's report lines.
#include "regfit_c/regfit_c.h"

#include "datafile/input.h"
#include "datafile/read.h"
#include "datafile/storage.h"
#include "tests/c_interface_problems.h"
#include "tests/formatted.h"
#include "tools/problems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string file_text(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string s;
    if (!f)
        return s;
    char buf[1 << 12];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// A golden case of the program: its input, report and exit status.
struct golden_case {
    std::string input, report;
    int status;
};

// Every golden case that reads a file: tests/cli/NAME.out with its
// .status, the input tests/cli/NAME.in or examples/NAME.dat.  The tests run
// in the source tree.
std::vector<golden_case> golden_cases()
{
    std::vector<golden_case> cases;
    for (const auto& entry : std::filesystem::directory_iterator("tests/cli")) {
        std::filesystem::path out = entry.path();
        if (out.extension() != ".out")
            continue;
        std::string name = out.stem().string();
        std::string input = "tests/cli/" + name + ".in";
        if (!std::filesystem::exists(input))
            input = "examples/" + name + ".dat";
        if (!std::filesystem::exists(input))
            continue;  // a case of the command line, not of a file
        cases.push_back({input, file_text(out.string()),
                         std::stoi(file_text("tests/cli/" + name + ".status"))});
    }
    EXPECT_GT(cases.size(), 50u) << "tests/cli holds too few cases: not run in the source tree?";
    return cases;
}

std::string last_line(const std::string& report)
{
    std::size_t end = report.size() - (!report.empty() && report.back() == '\n');
    std::size_t start = report.rfind('\n', end == 0 ? 0 : end - 1);
    start = start == std::string::npos || start >= end ? 0 : start + 1;
    return report.substr(start, end - start);
}

// The program's reading of the file: its storage, filled as the program
// fills it, the ss it echoes, and whether data follow the records.
struct program_reading {
    bool read;
    storage s;
    double ss;
    bool data_left;
};

program_reading read_as_the_program(const std::string& path)
{
    static char in_block[1 << 16];
    static char out_block[1 << 12];
    program_reading r{false, storage{}, 0.0, false};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return r;
    input in;
    output out;
    input_from_stream(in, f, in_block, sizeof in_block);
    output_discard(out, out_block, sizeof out_block);
    int npt, npr, nc;
    if (read_header(in, out, npt, npr, nc) && storage_alloc(r.s, npt, npr, nc)) {
        r.read = read_records(in, out, r.s, r.ss);
        r.data_left = r.read && data_follows(in);
    }
    std::fclose(f);
    return r;
}

std::vector<std::uint64_t> storage_bits(const double* const* rows, int n, int cols)
{
    std::vector<std::uint64_t> b;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < cols; ++j)
            b.push_back(bits(rows[i][j]));
    return b;
}

// Both forms of the reader against the program: the same counts and the
// same bits of every value and of the echo's ss (which regfit_statistics
// also gives, where npr allows it), the same data beyond the records; for
// a file the program refuses, its message and an empty problem.
TEST(CInterfaceProgram, ReaderReadsWhatTheProgramReads)
{
    for (const golden_case& g : golden_cases()) {
        std::string text = file_text(g.input);
        regfit_problem from_file, from_text;
        char message[512], text_message[512];
        int code = regfit_read_problem(g.input.c_str(), &from_file, message, sizeof message);
        int text_code = regfit_read_problem_text(text.data(), text.size(), &from_text,
                                                 text_message, sizeof text_message);
        EXPECT_EQ(code, text_code) << g.input;
        EXPECT_STREQ(message, text_message) << g.input;
        if (g.status == 2) {
            EXPECT_TRUE(code == REGFIT_BAD_FILE || code == REGFIT_NO_MEMORY) << g.input;
            EXPECT_EQ(message, last_line(g.report)) << g.input;
            EXPECT_TRUE(from_file.w == nullptr && from_file.x == nullptr &&
                        from_file.d == nullptr && from_file.npt == 0)
                << g.input;
            continue;
        }
        ASSERT_EQ(code, REGFIT_OK) << g.input << ": " << message;
        EXPECT_STREQ(message, "");
        program_reading r = read_as_the_program(g.input);
        ASSERT_TRUE(r.read) << g.input;
        const storage& s = r.s;
        for (const regfit_problem* p : {&from_file, &from_text}) {
            ASSERT_EQ(p->npt, s.npt) << g.input;
            ASSERT_EQ(p->npr, s.npr) << g.input;
            ASSERT_EQ(p->nc, s.nc) << g.input;
            EXPECT_EQ(p->data_left, r.data_left ? 1 : 0) << g.input;
            EXPECT_EQ(bits(p->ss), bits(r.ss)) << g.input;
            double stats[REGFIT_NSTATS];
            if (p->npr > 0 && regfit_statistics(p->npt, p->npr, p->y, p->w, 1.0, 1.0, stats) ==
                                  REGFIT_OK) {
                EXPECT_EQ(bits(p->ss), bits(stats[REGFIT_STAT_SS])) << g.input;
            }
            // A failing fit keeps its status whatever follows the records.
            if (g.status != 1) {
                EXPECT_EQ(p->data_left, g.status == 3 ? 1 : 0) << g.input;
            }
            std::size_t npt = size_of(s.npt), npr = size_of(s.npr), nc = size_of(s.nc);
            EXPECT_EQ(bits(copied(p->w, npt)), bits(copied(s.w, npt))) << g.input;
            EXPECT_EQ(bits(copied(p->y, npt)), bits(copied(s.y, npt))) << g.input;
            EXPECT_EQ(bits(copied(p->x, npt * npr)), storage_bits(s.x, s.npt, s.npr)) << g.input;
            EXPECT_EQ(bits(copied(p->c, nc * npr)), storage_bits(s.c, s.nc, s.npr)) << g.input;
            // The values of the constraints where the program has a place
            // for them, the tail of its par.
            for (int q = 0; q < s.nc; ++q)
                if (s.npr + q >= 0 && s.par) {
                    EXPECT_EQ(bits(p->d[q]), bits(s.par[s.npr + q])) << g.input << " d" << q;
                }
        }
        storage_free(r.s);
        regfit_free_problem(&from_file);
        regfit_free_problem(&from_text);
    }
}

// The report the program prints after its echo, made from the C
// interface's results and formatted as the program formats them, whether
// the fit's factorization completed (so that the program prints a report
// at all), and whether the C interface calls the report a result.
std::string report_from_c_interface(const regfit_problem& p, int& code, bool& factored,
                                    int& is_result)
{
    int npr = p.npr, nc = p.nc, n = npr + nc;
    std::vector<double> par(size_of(n)), a(size_of(n) * size_of(n)), resid(size_of(p.npt));
    double s2, sumw;
    code = regfit_fit(REGFIT_ROW_MAJOR, p.npt, npr, nc, p.x, npr, p.y, p.w, p.c, npr, p.d,
                      par.data(), a.data(), n, resid.data(), &s2, &sumw);
    factored = false;
    if (code >= REGFIT_NEGATIVE_NC && code <= REGFIT_TOO_MANY_CONSTRAINTS)
        return "";
    regfit_diagnosis diagnosis;
    if (regfit_diagnose(REGFIT_ROW_MAJOR, p.npt, npr, nc, p.x, npr, p.y, p.w, p.c, npr, p.d,
                        par.data(), a.data(), n, s2, sumw, &diagnosis) != code ||
        diagnosis.code != code) {
        code = -1;
        return "";
    }
    factored = diagnosis.factored == 1;
    if (!factored)
        return "";
    std::vector<double> unit(size_of(npr) * size_of(npr), 0.0);
    for (int j = 0; j < npr; ++j)
        unit[size_of(j * npr + j)] = 1.0;
    std::vector<double> b(size_of(npr)), b_var(size_of(npr)), yhat(size_of(p.npt)),
        var(size_of(p.npt));
    double stats[REGFIT_NSTATS];
    if (regfit_predict(REGFIT_ROW_MAJOR, npr, npr, nc, REGFIT_UNCONSTRAINED, unit.data(), npr,
                       par.data(), a.data(), n, s2, b.data(), b_var.data()) != REGFIT_OK ||
        regfit_predict(REGFIT_ROW_MAJOR, p.npt, npr, nc, REGFIT_UNCONSTRAINED, p.x, npr,
                       par.data(), a.data(), n, s2, yhat.data(), var.data()) != REGFIT_OK ||
        regfit_statistics(p.npt, npr, p.y, p.w, s2, sumw, stats) != REGFIT_OK ||
        regfit_report_is_result(p.npt, npr, b.data(), b_var.data(), stats, resid.data(),
                                yhat.data(), var.data(), &is_result) != REGFIT_OK) {
        code = -1;
        return "";
    }
    std::string r;
    for (int j = 0; j < npr; ++j)
        r += "  par(" + std::to_string(j) + ") = " + formatted(b[size_of(j)], 9) + " " +
             formatted(std::sqrt(b_var[size_of(j)]), 9) + "\n";
    r += "R-sq = " + formatted(stats[REGFIT_STAT_RSQ], 6) + "\n";
    r += "Reg. MS = " + formatted(stats[REGFIT_STAT_REG_MS], 6) +
         " F = " + formatted(stats[REGFIT_STAT_F], 6) + "\n";
    r += "Res. MS = " + formatted(stats[REGFIT_STAT_RES_MS], 9) +
         "  Res.Stdev. = " + formatted(stats[REGFIT_STAT_RES_STDEV], 9) + "\n";
    for (int k = 0; k < p.npt; ++k) {
        std::size_t i = size_of(k);
        r += std::to_string(k) + ": y = " + formatted(resid[i], 6) + " " + formatted(yhat[i], 6) +
             " " + formatted(var[i], 6) + " " + formatted(std::sqrt(var[i]), 6) + "\n";
    }
    return r;
}

// Every golden case the program fits: the report's lines from the C
// interface, which calls the results a fit and the report a result where
// the program ends with status 0, and not where it ends with 4 (3, data
// beyond the counts, wins over both).  A fit whose factorization stops
// gives the code the program's message names: reg_fit's count codes as
// they are, and the rest (a zero pivot, and data that are not numbers or
// products that overflow where they stop it) its result 1.
TEST(CInterfaceProgram, ResultsPrintAsTheReport)
{
    const char* messages[] = {"",
                              "No solution possible with these data\n",
                              "You specified a negative number of comstraints\n",
                              "The number of parameters must be positive\n",
                              "There must be more datapoints than parameters\n",
                              "There must be fewer constraints than parameters\n"};
    int fitted = 0, not_results = 0, diagnosed = 0;
    for (const golden_case& g : golden_cases()) {
        if (g.status == 2)
            continue;
        regfit_problem p;
        ASSERT_EQ(regfit_read_problem(g.input.c_str(), &p, nullptr, 0), REGFIT_OK) << g.input;
        int code, is_result = -1;
        bool factored;
        std::string report = report_from_c_interface(p, code, factored, is_result);
        regfit_free_problem(&p);
        ASSERT_NE(code, -1) << g.input;
        if (g.status == 1) {
            ASSERT_FALSE(factored) << g.input;
            bool counts = code >= REGFIT_NEGATIVE_NC && code <= REGFIT_TOO_MANY_CONSTRAINTS;
            EXPECT_TRUE(counts || code == REGFIT_SINGULAR || code == REGFIT_NOT_FINITE ||
                        code == REGFIT_ARITHMETIC_OVERFLOW)
                << g.input;
            EXPECT_EQ(last_line(g.report) + "\n", messages[counts ? code : 1]) << g.input;
            continue;
        }
        ASSERT_TRUE(factored) << g.input << ", code " << code;
        std::size_t start = g.report.find("\n  par(0) = ");
        ASSERT_NE(start, std::string::npos) << g.input;
        EXPECT_EQ(g.report.substr(start + 1), report) << g.input;
        if (g.status != 3) {
            bool result = is_result == 1 && code == REGFIT_OK;
            EXPECT_EQ(result, g.status == 0) << g.input << ", status " << g.status << ", code "
                                              << code;
            not_results += g.status == 4;
            diagnosed += code != REGFIT_OK && is_result == 1;
        }
        ++fitted;
    }
    EXPECT_GT(fitted, 15);
    EXPECT_GE(not_results, 5);
    // Reports whose figures are all numbers, which only the diagnosis of
    // the fit tells from a result.
    EXPECT_GE(diagnosed, 3);
}

} // namespace
