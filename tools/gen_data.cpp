// gen_data NPT NPR NC SEED: writes a data file of that shape to standard
// output, the same bytes for the same arguments on every machine.
//
// Observations are a linear model with a column of ones, regressors of a
// few decimals and noise; weights lie between 0.5 and 2; the constraints
// are independent rows of small whole coefficients.
#include "tools/random_numbers.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Whole numbers are 64 bits wide on every target, so that the sums below
// cannot overflow where long is 32 bits.
typedef std::int64_t whole;

// A whole number in [0, n).
whole below(std::uint64_t& s, whole n)
{
    return static_cast<whole>(random_below(s, static_cast<std::uint64_t>(n)));
}

// Writes the decimal m / 10^places, with its sign.
void put_decimal(std::FILE* f, whole m, int places)
{
    whole scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    whole units = (m < 0 ? -m : m) / scale;
    whole part = (m < 0 ? -m : m) % scale;
    if (places == 0)
        std::fprintf(f, "%s%" PRId64, m < 0 ? "-" : "", units);
    else
        std::fprintf(f, "%s%" PRId64 ".%0*" PRId64, m < 0 ? "-" : "", units, places, part);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::printf("usage: gen_data NPT NPR NC SEED\n");
        return 2;
    }
    whole npt = std::strtoll(argv[1], nullptr, 10);
    int npr = std::atoi(argv[2]);
    int nc = std::atoi(argv[3]);
    std::uint64_t s = std::strtoull(argv[4], nullptr, 10);
    std::FILE* f = stdout;
    static char buf[1 << 16];
    std::setvbuf(f, buf, _IOFBF, sizeof buf);

    // True coefficients in thousandths: x / 100, in hundredths, times b
    // gives y in hundred-thousandths.
    std::vector<whole> b(static_cast<std::size_t>(npr));
    for (whole& v : b)
        v = below(s, 2001) - 1000;

    std::fprintf(f, "%" PRId64 " %d %d\n", npt, npr, nc);
    std::vector<whole> x(static_cast<std::size_t>(npr));
    for (whole k = 0; k < npt; ++k) {
        // x in ten-thousandths, y in hundredths of a thousandth.
        whole fit = 0;
        for (int j = 0; j < npr; ++j) {
            x[static_cast<std::size_t>(j)] = j == 0 ? 10000 : below(s, 2000001) - 1000000;
            fit += x[static_cast<std::size_t>(j)] / 100 * b[static_cast<std::size_t>(j)];
        }
        whole y = fit + below(s, 2000001) - 1000000;
        put_decimal(f, 500 + below(s, 1501), 3);
        std::fputc(' ', f);
        put_decimal(f, y, 5);
        for (int j = 0; j < npr; ++j) {
            std::fputc(' ', f);
            if (j == 0)
                std::fputc('1', f);
            else
                put_decimal(f, x[static_cast<std::size_t>(j)], 4);
        }
        std::fputc('\n', f);
    }
    // Constraint q ties parameter q + 1 to a multiple of parameter q: rows
    // of a triangular system, so they are independent.
    for (int q = 0; q < nc; ++q) {
        put_decimal(f, below(s, 2001) - 1000, 2);
        for (int j = 0; j < npr; ++j) {
            whole c = j == q ? 1 : j == q + 1 ? -(1 + below(s, 3)) : 0;
            std::fprintf(f, " %" PRId64, c);
        }
        std::fputc('\n', f);
    }
    return std::fflush(f) == 0 ? 0 : 1;
}
