// gen_data NPT NPR NC SEED [FORM]: writes a data file of that shape to
// standard output, the same bytes for the same arguments on every machine.
//
// Observations are a linear model with a column of ones, regressors of a
// few decimals and noise; weights lie between 0.5 and 2; the constraints
// are independent rows of small whole coefficients.  FORM says how the
// reals are written:
//   decimals  as few decimals as they have (the default): 1.234, -0.25000
//   g17       the same doubles as "%.17g" writes them, every digit a tool
//             keeps for a round trip: 1.2339999999999999
//   e17       the same doubles as "%.17e": 1.23399999999999990e+00
//   huge      "%.17g" of the regressors but the first times 1e39 and of the
//             observations times 1e144 (each one IEEE product), about 1e41
//             and 1e146; the weights and the constraints as in g17
//   huge17    every real as "%.16e", 17 significant digits, with the
//             regressors but the first drawn at about 1e41, seventeen
//             digits each, and the observations the model at about 1e146
//             with noise of seventeen digits about 1e145
// Every form but the first needs a printf exact to 17 digits, as the C
// libraries of glibc and MinGW-w64 are.
#include "tools/random_numbers.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

enum form { decimals, g17, e17, huge, huge17 };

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

// Writes v as the form writes its reals.
void put_double(std::FILE* f, form how, double v)
{
    std::fprintf(f, how == e17 ? "%.17e" : how == huge17 ? "%.16e" : "%.17g", v);
}

// Writes the real m / 10^places in the form, times scale for the huge one:
// m and 10^places are exact doubles, so their quotient is the double nearest
// the decimal, the one a reader of the decimal gets.
void put_real(std::FILE* f, form how, whole m, int places, double scale = 1.0)
{
    if (how == decimals)
        return put_decimal(f, m, places);
    double power = 1.0;
    for (int i = 0; i < places; ++i)
        power *= 10.0;
    double v = static_cast<double>(m) / power;
    if (how == huge)
        v *= scale;
    put_double(f, how, v);
}

// A real of seventeen significant digits, either sign, about 10^(16 + e):
// a whole number of seventeen digits times power_of_ten, 10^e, each step
// one IEEE operation.
double seventeen_digits(std::uint64_t& s, double power_of_ten)
{
    whole digits = 10000000000000000 + below(s, 90000000000000000);
    double v = static_cast<double>(digits) * power_of_ten;
    return below(s, 2) != 0 ? -v : v;
}

} // namespace

int main(int argc, char** argv)
{
    const char* names[] = {"decimals", "g17", "e17", "huge", "huge17"};
    form how = decimals;
    if (argc == 6) {
        int i = 0;
        while (i < 5 && std::strcmp(argv[5], names[i]) != 0)
            ++i;
        how = static_cast<form>(i);
    }
    if ((argc != 5 && argc != 6) || how > huge17) {
        std::printf("usage: gen_data NPT NPR NC SEED [decimals|g17|e17|huge|huge17]\n");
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
    std::vector<double> drawn(static_cast<std::size_t>(npr));
    for (whole k = 0; k < npt && how == huge17; ++k) {
        // x drawn at about 1e41, y = (b / 1000) . x * 1e105 about 1e146, in
        // doubles, plus the noise.
        double fit = 0.0;
        for (int j = 0; j < npr; ++j) {
            double xj = j == 0 ? 1.0 : seventeen_digits(s, 1e25);
            drawn[static_cast<std::size_t>(j)] = xj;
            fit = fit + static_cast<double>(b[static_cast<std::size_t>(j)]) * xj;
        }
        double y = fit / 1000.0 * 1e105 + seventeen_digits(s, 1e129);
        put_real(f, how, 500 + below(s, 1501), 3);
        std::fputc(' ', f);
        put_double(f, how, y);
        for (int j = 0; j < npr; ++j) {
            std::fputc(' ', f);
            put_double(f, how, drawn[static_cast<std::size_t>(j)]);
        }
        std::fputc('\n', f);
    }
    for (whole k = 0; k < npt && how != huge17; ++k) {
        // x in ten-thousandths, y in hundredths of a thousandth.
        whole fit = 0;
        for (int j = 0; j < npr; ++j) {
            x[static_cast<std::size_t>(j)] = j == 0 ? 10000 : below(s, 2000001) - 1000000;
            fit += x[static_cast<std::size_t>(j)] / 100 * b[static_cast<std::size_t>(j)];
        }
        whole y = fit + below(s, 2000001) - 1000000;
        put_real(f, how, 500 + below(s, 1501), 3);
        std::fputc(' ', f);
        put_real(f, how, y, 5, 1e144);
        for (int j = 0; j < npr; ++j) {
            std::fputc(' ', f);
            if (j == 0)
                put_real(f, how, 1, 0);
            else
                put_real(f, how, x[static_cast<std::size_t>(j)], 4, 1e39);
        }
        std::fputc('\n', f);
    }
    // Constraint q ties parameter q + 1 to a multiple of parameter q: rows
    // of a triangular system, so they are independent.
    for (int q = 0; q < nc; ++q) {
        put_real(f, how, below(s, 2001) - 1000, 2);
        for (int j = 0; j < npr; ++j) {
            whole c = j == q ? 1 : j == q + 1 ? -(1 + below(s, 3)) : 0;
            std::fputc(' ', f);
            put_real(f, how, c, 0);
        }
        std::fputc('\n', f);
    }
    return std::fflush(f) == 0 ? 0 : 1;
}
