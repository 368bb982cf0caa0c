// regfit_acc_save and regfit_acc_load: an accumulator as bytes defined byte
// by byte, the same on every machine, and read back with every field
// checked.
#include "regfit_c/regfit_c.h"

#include "regfit_c/accumulate_exact.h"
#include "regfit_c/accumulate_pieces.h"
#include "regfit_c/accumulator.h"
#include "regfit_c/checks.h"

#include <cstdint>
#include <cstring>

using namespace regfit_c_detail;

namespace regfit_c_detail {
int new_accumulator(int sums, int npr, regfit_accumulator** out);
}

namespace {

// The format, version 1.  Every integer little-endian, whatever the host;
// a double as the 64 bits of its IEEE binary64 encoding, as an integer.
//
//   offset  size  field
//        0     8  the mark "regfitA\n"
//        8     4  the format's version, 1
//       12     4  the kind of sums: 0 ordered, 1 exact
//       16     4  npr
//       20     4  flags: bit 0, a weight below 0 was added; no other bit
//       24     8  rows of the first pass, >= 0
//       32     8  rows of the residual pass, >= 0
//       40    24  the first weight or regressor that is not finite
//       64    24  the first observation that is not finite
//       88        the sums: ordered, npr (npr + 1) / 2 doubles of the lower
//                 triangle of X'WX row by row, npr of X'Wy, REGFIT_NTOTALS
//                 totals; exact, the exact sums (accumulate_exact.cpp)
//
// A finding is a row (8 bytes, -1 for none), the array (4: 0 for none,
// else REGFIT_ARG_X, _Y or _W), the column (4, -1 for w and y and none) and
// the value (8, 0 for none, else NaN or an infinity).
constexpr unsigned char mark[8] = {'r', 'e', 'g', 'f', 'i', 't', 'A', '\n'};
constexpr std::uint32_t version = 1;
constexpr std::size_t head_bytes = 88;

std::size_t triangle(int npr)
{
    std::size_t n = static_cast<std::size_t>(npr);
    return n * (n + 1) / 2;
}

std::size_t sum_bytes(int sums, int npr)
{
    if (sums == REGFIT_SUMS_EXACT)
        return exact_store_bytes(npr);
    return (triangle(npr) + static_cast<std::size_t>(npr) + REGFIT_NTOTALS) * 8;
}

void put_u32(unsigned char*& p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        *p++ = static_cast<unsigned char>(v >> (8 * i));
}

void put_u64(unsigned char*& p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        *p++ = static_cast<unsigned char>(v >> (8 * i));
}

void put_f64(unsigned char*& p, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u64(p, bits);
}

std::uint32_t get_u32(const unsigned char*& p)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(*p++) << (8 * i);
    return v;
}

std::uint64_t get_u64(const unsigned char*& p)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(*p++) << (8 * i);
    return v;
}

double get_f64(const unsigned char*& p)
{
    std::uint64_t bits = get_u64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A signed value from its two's complement bits, without a conversion
// that is implementation-defined.
std::int64_t signed_of(std::uint64_t v)
{
    if (v <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v);
    return -static_cast<std::int64_t>(~v) - 1;
}

void put_finding(unsigned char*& p, const row_finding& f)
{
    put_u64(p, static_cast<std::uint64_t>(f.row));
    put_u32(p, static_cast<std::uint32_t>(f.argument));
    put_u32(p, static_cast<std::uint32_t>(f.column));
    put_f64(p, f.value);
}

// A finding of the given arrays (REGFIT_ARG_W and _X, or _Y), or none;
// false for anything else.  Ordered sums number their rows from 0 in
// order, so a row found is below the rows added.
bool get_finding(const unsigned char*& p, bool of_y, int npr, int sums, std::int64_t rows,
                 row_finding& f)
{
    f.row = signed_of(get_u64(p));
    std::uint32_t argument = get_u32(p), column = get_u32(p);
    f.value = get_f64(p);
    if (argument > REGFIT_ARG_D)
        return false;
    f.argument = static_cast<int>(argument);
    // The column from its two's complement bits: -1 or 0 .. npr - 1.
    if (column == 0xffffffffu)
        f.column = -1;
    else if (column < static_cast<std::uint32_t>(npr))
        f.column = static_cast<int>(column);
    else
        return false;
    std::uint64_t value_bits;
    std::memcpy(&value_bits, &f.value, sizeof value_bits);
    if (f.row == -1)
        return f.argument == 0 && f.column == -1 && value_bits == 0;
    if (f.row < 0 || finite(f.value) || (sums == REGFIT_SUMS_ORDERED && f.row >= rows))
        return false;
    if (of_y)
        return f.argument == REGFIT_ARG_Y && f.column == -1;
    if (f.argument == REGFIT_ARG_W)
        return f.column == -1;
    return f.argument == REGFIT_ARG_X && f.column >= 0 && f.column < npr;
}

}  // namespace

extern "C" int regfit_acc_save(const regfit_accumulator* acc, unsigned char* bytes, size_t* size)
{
    if (!acc || !size)
        return REGFIT_NULL_ARRAY;
    std::size_t need = head_bytes + sum_bytes(acc->sums, acc->npr);
    if (!bytes) {
        *size = need;
        return REGFIT_OK;
    }
    if (*size < need)
        return REGFIT_BAD_ARGUMENT;

    unsigned char* p = bytes;
    std::memcpy(p, mark, sizeof mark);
    p += sizeof mark;
    put_u32(p, version);
    put_u32(p, static_cast<std::uint32_t>(acc->sums));
    put_u32(p, static_cast<std::uint32_t>(acc->npr));
    put_u32(p, acc->negative_weight ? 1u : 0u);
    put_u64(p, static_cast<std::uint64_t>(acc->rows));
    put_u64(p, static_cast<std::uint64_t>(acc->residual_rows));
    put_finding(p, acc->first_xw);
    put_finding(p, acc->first_y);
    if (acc->exact) {
        exact_store(acc->exact, acc->npr, p);
    } else {
        for (int i = 0; i < acc->npr; ++i)
            for (int j = 0; j <= i; ++j)
                put_f64(p, acc->lower_rows[i][j]);
        for (int i = 0; i < acc->npr; ++i)
            put_f64(p, acc->xty[i]);
        for (double t : acc->totals)
            put_f64(p, t);
    }
    *size = need;
    return REGFIT_OK;
}

extern "C" int regfit_acc_load(const unsigned char* bytes, size_t size, regfit_accumulator** acc)
{
    if ((size > 0 && !bytes) || !acc)
        return REGFIT_NULL_ARRAY;
    *acc = nullptr;
    if (size < head_bytes || std::memcmp(bytes, mark, sizeof mark) != 0)
        return REGFIT_BAD_BYTES;
    const unsigned char* p = bytes + sizeof mark;
    std::uint32_t format = get_u32(p), kind = get_u32(p), width = get_u32(p), flags = get_u32(p);
    if (format != version || kind > 1)
        return REGFIT_BAD_BYTES;
    int sums = static_cast<int>(kind);
    if (width < 1 || width > static_cast<std::uint32_t>(max_npr(sums)))
        return REGFIT_BAD_BYTES;
    int npr = static_cast<int>(width);
    if (size != head_bytes + sum_bytes(sums, npr) || flags > 1)
        return REGFIT_BAD_BYTES;
    std::int64_t rows = signed_of(get_u64(p)), residual_rows = signed_of(get_u64(p));
    row_finding xw, y;
    if (rows < 0 || residual_rows < 0 || !get_finding(p, false, npr, sums, rows, xw) ||
        !get_finding(p, true, npr, sums, rows, y))
        return REGFIT_BAD_BYTES;

    regfit_accumulator* a;
    if (int code = new_accumulator(sums, npr, &a))
        return code;
    a->rows = rows;
    a->residual_rows = residual_rows;
    a->negative_weight = static_cast<int>(flags & 1u);
    a->first_xw = xw;
    a->first_y = y;
    if (a->exact) {
        if (!exact_load(a->exact, npr, p)) {
            regfit_acc_free(a);
            return REGFIT_BAD_BYTES;
        }
    } else {
        for (int i = 0; i < npr; ++i)
            for (int j = 0; j <= i; ++j)
                a->lower_rows[i][j] = get_f64(p);
        for (int i = 0; i < npr; ++i)
            a->xty[i] = get_f64(p);
        for (double& t : a->totals)
            t = get_f64(p);
    }
    *acc = a;
    return REGFIT_OK;
}
