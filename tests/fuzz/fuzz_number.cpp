// Reading and printing numbers against the C library over arbitrary bytes:
// every token parse_real reads must be a whole token of strtod's too, with
// strtod's double (in the C locale, which the fuzzer never leaves), and
// every double, the one read and the one the first eight bytes spell, must
// print as printf prints it (NaNs aside, which print as "nan").  The first
// ten bytes also spell digits w and a power q for the short-decimal path,
// whose value, wherever it decides one, must be strtod's for w * 10^q.
#include "datafile/format.h"
#include "datafile/number.h"
#include "datafile/short_decimal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check_printed(double v)
{
    if (std::isnan(v))
        return;
    char mine[format_fixed_max], theirs[format_fixed_max];
    for (int decimals : {6, 9}) {
        char* end = decimals == 6 ? format_lf(mine, v) : format_9lf(mine, v);
        int n = std::snprintf(theirs, sizeof theirs, "%.*f", decimals, v);
        if (end - mine != n || std::memcmp(mine, theirs, static_cast<std::size_t>(n)) != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string token(reinterpret_cast<const char*>(data), size);
    double v = 0.0;
    number_status status = parse_real(token.data(), token.size(), v);
    if (status != number_invalid) {
        char* end = nullptr;
        double expected = std::strtod(token.c_str(), &end);
        if (end != token.c_str() + token.size())
            std::abort();
        if (status == number_out_of_range) {
            if (!std::isinf(expected))
                std::abort();
        } else if (std::isinf(v) && std::strpbrk(token.c_str(), "0123456789") != nullptr) {
            std::abort();  // a finite literal past the largest double is out of range, never inf
        } else if (std::isnan(expected) ? !std::isnan(v)
                                        : std::memcmp(&v, &expected, sizeof v) != 0) {
            std::abort();
        } else {
            check_printed(v);
        }
    }
    if (size >= sizeof(double)) {
        double x;
        std::memcpy(&x, data, sizeof x);
        check_printed(x);
    }
    if (size >= 10) {
        std::uint64_t w;
        std::memcpy(&w, data, sizeof w);
        int q = (data[8] | data[9] << 8) % 700 - 360;  // the table's powers, and a few past it
        double decided;
        if (w != 0 && short_decimal_value(w, q, decided)) {
            if (!std::isfinite(decided))
                std::abort();  // what rounds past the largest double is left undecided
            std::string decimal = std::to_string(w) + "e" + std::to_string(q);
            double expected = std::strtod(decimal.c_str(), nullptr);
            if (std::memcmp(&decided, &expected, sizeof decided) != 0)
                std::abort();
        }
    }
    return 0;
}
