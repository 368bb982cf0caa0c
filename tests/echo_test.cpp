// The echo of what is read, through the whole reading path of a run: a
// plain decimal is echoed by copying its own characters where that is what
// "%lf" prints, and every echo is what printf prints for the value strtod
// reads.
#include "fitreport/run.h"
#include "tests/scratch_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The output of a run over bytes, read from a stream in blocks of block
// bytes.
std::string run_over(const std::string& bytes, std::size_t block)
{
    std::FILE* in_file = scratch_file();
    std::FILE* out_file = scratch_file();
    std::fwrite(bytes.data(), 1, bytes.size(), in_file);
    std::rewind(in_file);
    std::vector<char> in_block(block + input_padding), out_block(1 << 16);
    input in;
    input_from_stream(in, in_file, in_block.data(), in_block.size());
    output out;
    output_to_stream(out, out_file, out_block.data(), out_block.size());
    run(in, out);
    output_flush(out);
    std::string text(static_cast<std::size_t>(std::ftell(out_file)), '\0');
    std::rewind(out_file);
    text.resize(std::fread(&text[0], 1, text.size(), out_file));
    std::fclose(in_file);
    std::fclose(out_file);
    return text;
}

std::string printed(const std::string& token)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, "%lf", std::strtod(token.c_str(), nullptr));
    return buf;
}

// Observation lines "k: w = 1.000000  y = Y  x(0) = X" over pairs of tokens,
// against printf, for blocks that cut tokens anywhere and blocks that do not.
void expect_echoes(const std::vector<std::string>& tokens)
{
    std::size_t npt = tokens.size() / 2;
    std::string data = std::to_string(npt) + " 1 0\n";
    std::vector<std::string> expected = {"npt = " + std::to_string(npt) + ", npr = 1, nc = 0"};
    for (std::size_t k = 0; k < npt; ++k) {
        data += "1 " + tokens[2 * k] + " " + tokens[2 * k + 1] + "\n";
        expected.push_back(std::to_string(k) + ": w = 1.000000  y = " + printed(tokens[2 * k]) +
                           "  x(0) = " + printed(tokens[2 * k + 1]));
    }
    for (std::size_t block : {std::size_t(1) << 16, std::size_t(61)}) {
        std::string out = run_over(data, block);
        std::size_t at = 0;
        for (std::size_t line = 0; line < expected.size(); ++line) {
            std::size_t end = out.find('\n', at);
            ASSERT_NE(end, std::string::npos) << "blocks of " << block;
            ASSERT_EQ(out.substr(at, end - at), expected[line])
                << "blocks of " << block << ", tokens "
                << (line ? tokens[2 * line - 2] + " " + tokens[2 * line - 1] : "of the counts");
            at = end + 1;
        }
    }
}

TEST(Echo, PlainDecimalsEchoAsPrintfPrintsTheirValues)
{
    std::vector<std::string> tokens = {
        "0", "-0", "0.0", "-0.0", "5.", "-5.", ".5", "-.5", "007", "-00.25", "0.000001",
        "0.0000005", "0.0000015", "1.0000005", "12345678.123456", "-99999999.999999",
        "123456789.123456", "1234567890.123456",
        // Past 2^52 / 10^6 the nearest double can print another last digit.
        "4503599627.370495", "4503599627.370497", "9000000000.000001", "-9000000000.000003",
        "0.1234567", "1.00000049999", "2.5e0", "+1"};
    std::mt19937_64 rng(11);
    for (int i = 0; i < 4000; ++i) {
        std::string t = rng() % 3 ? "" : "-";
        int whole = static_cast<int>(rng() % 12);
        for (int d = 0; d < whole; ++d)
            t += static_cast<char>('0' + rng() % 10);
        if (rng() % 5)
            t += '.';
        int fraction = static_cast<int>(rng() % 9);
        for (int d = 0; d < fraction; ++d)
            t += static_cast<char>('0' + rng() % 10);
        if (t.find_first_of("0123456789") == std::string::npos)
            t += '7';
        tokens.push_back(t);
    }
    if (tokens.size() % 2)
        tokens.push_back("1");
    expect_echoes(tokens);
}

} // namespace
