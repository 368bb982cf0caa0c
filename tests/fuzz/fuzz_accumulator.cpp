// Saved accumulators from outside: regfit_acc_load on fuzzed bytes, and on
// the bytes of accumulators built from fuzzed rows and then damaged.  Bytes
// that load must be canonical (they save back as they are), and the
// accumulator they give must solve, total and merge without a fault; bytes
// that do not load must leave nothing behind.
#include "regfit_c/regfit_c.h"
#include "tests/fuzz/fuzz_bytes.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// A value hard on the sums, or a small whole number.
double next_value(bytes& b)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double odd[] = {0.0, -0.0, 1.0, -1.0, inf, -inf, std::nan(""),
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(), 1e-300, 1e300, 0.5};
    std::uint8_t pick = next_byte(b);
    if (pick < sizeof odd / sizeof odd[0])
        return odd[pick];
    return static_cast<double>(pick) - 128.0;
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::vector<unsigned char> saved(const regfit_accumulator* acc)
{
    std::size_t size = 0;
    check(regfit_acc_save(acc, nullptr, &size) == REGFIT_OK);
    std::vector<unsigned char> out(size);
    check(regfit_acc_save(acc, out.data(), &size) == REGFIT_OK && size == out.size());
    return out;
}

// The bytes loaded where they load: saved back unchanged, then solved,
// totalled and, for exact sums, merged with a copy of themselves.
void use(const unsigned char* data, std::size_t size)
{
    regfit_accumulator* acc = reinterpret_cast<regfit_accumulator*>(&acc);
    int code = regfit_acc_load(data, size, &acc);
    if (code != REGFIT_OK) {
        check(acc == nullptr && (code == REGFIT_BAD_BYTES || code == REGFIT_NO_MEMORY));
        return;
    }
    std::vector<unsigned char> back = saved(acc);
    check(back.size() == size && std::memcmp(back.data(), data, size) == 0);

    int sums, npr;
    std::int64_t rows, residual_rows;
    check(regfit_acc_info(acc, &sums, &npr, &rows, &residual_rows) == REGFIT_OK);
    check(rows >= 0 && residual_rows >= 0 && npr >= 1 && npr <= REGFIT_ACC_MAX_NPR);
    double totals[REGFIT_NTOTALS];
    check(regfit_acc_totals(acc, totals) == REGFIT_OK);
    if (npr <= 8 && rows >= npr) {
        std::vector<double> par(static_cast<std::size_t>(npr)),
            a(static_cast<std::size_t>(npr * npr));
        regfit_diagnosis d;
        int solved = regfit_acc_solve(acc, REGFIT_ROW_MAJOR, 0, nullptr, 1, nullptr, par.data(),
                                      a.data(), npr, &d);
        check(solved == d.code);
    }
    regfit_accumulator* copy = nullptr;
    check(regfit_acc_load(data, size, &copy) == REGFIT_OK);
    int merged = regfit_acc_merge(acc, copy);
    check(merged == (sums == REGFIT_SUMS_ORDERED ? REGFIT_OUT_OF_ORDER
                     : rows > INT64_MAX - rows || residual_rows > INT64_MAX - residual_rows
                         ? REGFIT_BAD_ARGUMENT
                         : REGFIT_OK));
    regfit_acc_free(copy);
    regfit_acc_free(acc);
}

// An accumulator of 1 to 4 parameters built from fuzzed rows, saved, and
// its bytes damaged where the fuzzer says.
void built(bytes& b)
{
    int sums = next_byte(b) % 2;
    int npr = 1 + next_byte(b) % 4;
    regfit_accumulator* acc;
    check(regfit_acc_new(sums, npr, &acc) == REGFIT_OK);
    int chunks = next_byte(b) % 4;
    std::int64_t at = 0;
    for (int i = 0; i < chunks; ++i) {
        int m = next_byte(b) % 6;
        std::vector<double> x, y, w;
        for (int k = 0; k < m; ++k) {
            y.push_back(next_value(b));
            w.push_back(next_value(b));
            for (int j = 0; j < npr; ++j)
                x.push_back(next_value(b));
        }
        int layout = next_byte(b) % 2 ? REGFIT_COL_MAJOR : REGFIT_ROW_MAJOR;
        std::vector<double> laid(x.size() + 1);
        for (int k = 0; k < m; ++k)
            for (int j = 0; j < npr; ++j)
                laid[layout == REGFIT_ROW_MAJOR ? static_cast<std::size_t>(k * npr + j)
                                                : static_cast<std::size_t>(k + j * m)] =
                    x[static_cast<std::size_t>(k * npr + j)];
        int ld = layout == REGFIT_ROW_MAJOR ? npr : (m > 0 ? m : 1);
        check(regfit_acc_add(acc, at, layout, m, laid.data(), ld, y.data(), w.data()) ==
              REGFIT_OK);
        at += m;
    }
    std::vector<unsigned char> out = saved(acc);
    regfit_acc_free(acc);
    while (b.left >= 3) {
        std::size_t where = (static_cast<std::size_t>(next_byte(b)) << 8 | next_byte(b)) % out.size();
        out[where] ^= next_byte(b);
    }
    use(out.data(), out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // "B": rows to build an accumulator from; anything else, bytes to load.
    if (size > 0 && data[0] == 'B') {
        bytes b{data + 1, size - 1};
        built(b);
    } else {
        use(data, size);
    }
    return 0;
}
