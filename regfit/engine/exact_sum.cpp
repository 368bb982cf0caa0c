// The exact accumulator: adding, merging, propagating the carries, rounding once, and its bytes.
#include "regfit/engine/exact_sum.h"

#include "common/compiler.h"

#include <cstring>

/*
 * The bounds of the limbs, and why no signed overflow can happen.
 *
 * Every term goes in as exact_sum_add_scaled(v, shift): v * 2^r, where
 * r = shift mod 32, is split into three chunks c0, c1, c2 of 32 bits
 * (v < 2^64 and r <= 31, so v * 2^r < 2^95 and c2 < 2^31), and limbs q,
 * q + 1 and q + 2, q = floor(shift / 32) <= 63, each gain or lose one
 * chunk: every limb changes by at most 2^32 - 1, and limbs 66 and 67 by
 * nothing.  After a normalisation limbs 0 to 66 are digits in [0, 2^32)
 * and the top one is in [-2^20, 2^20); so after n adds
 *
 *     -n (2^32 - 1) <= limb[i] <= (n + 1) (2^32 - 1)   (i <= 66),
 *
 * and the top limb has not moved.  An add finding n = exact_sum_pending_limit
 * = 2^20 normalises first, so n <= 2^20 and |limb[i]| < (2^20 + 1) 2^32 <
 * 2^53: far inside the 2^63 of an int64, whose limit would be reached only
 * after 2^31 - 1 adds.  A merge adds the other's limbs to the sum's own,
 * both within the bound above (n <= 2^20 on either side), so every limb
 * stays below (2^21 + 2) 2^32 in magnitude and the top one, the sum of
 * two canonical top limbs, below 2^21; and it normalises at once.
 *
 * The carries.  exact_sum_normalize goes up from limb 0: with d = limb[i]
 * mod 2^32, in [0, 2^32), and c = (limb[i] - d) / 2^32, an exact division,
 * limb[i] <- d and limb[i + 1] <- limb[i + 1] + c, which keeps
 * limb[i] 2^(32 i) + limb[i + 1] 2^(32 i + 32), and so the sum.  With
 * every limb below A = (2^21 + 2) 2^32 in magnitude on entry, each carry
 * is below A / 2^32 + 2 in magnitude (by induction: a limb that receives a
 * carry stays below A + 2^23, and its own carry below A / 2^32 + 2), so no
 * step overflows; the top limb ends below 2^21 + 2^21 + 4.  No shift of a
 * negative value is used: d is the low 32 bits of the limb's two's
 * complement (a conversion to unsigned, defined modulo 2^64), c a
 * division that leaves no remainder.  Then N = top 2^2144 + D with
 * 0 <= D < 2^2144, so top = floor(N / 2^2144) and D's digits are N's last
 * 2144 bits: one form for each N, the canonical one.
 *
 * The range.  2^63 terms of magnitude below 2^1024 sum to below 2^1087,
 * N below 2^2161, whose top limb is in [-2^17, 2^17).  The canonical range
 * [-2^20, 2^20) holds every such sum; a top limb outside it can only come
 * from more terms than that (a sum merged into itself over and over), and
 * turns the sum into an infinity of its sign, so that even then no limb
 * can overflow.
 */

namespace {

constexpr std::uint64_t low32 = 0xffffffffu;
constexpr std::int64_t radix = std::int64_t{1} << 32;
constexpr int top = exact_sum_limbs - 1;

std::uint64_t bits_of(double t)
{
    std::uint64_t b;
    std::memcpy(&b, &t, sizeof b);
    return b;
}

double double_of(std::uint64_t b)
{
    double t;
    std::memcpy(&t, &b, sizeof t);
    return t;
}

// The chunks of v * 2^r, r in 0..31, lowest first.
struct chunks {
    std::int64_t c0, c1, c2;
};

chunks split(std::uint64_t v, int r)
{
    std::uint64_t lo = v << r;
    std::uint64_t hi = r == 0 ? 0 : v >> (64 - r);
    return {static_cast<std::int64_t>(lo & low32), static_cast<std::int64_t>(lo >> 32),
            static_cast<std::int64_t>(hi)};
}

/*
 * The rounding.  The finite sum is N units of 2^-1074; with M = |N| and h
 * the position of its highest set bit:
 *
 * - M < 2^53 (h <= 52): M 2^-1074 is a double, a subnormal for M < 2^52
 *   and of biased exponent 1 otherwise, and in both cases its bits are M
 *   itself (the exponent field 1 stands for the leading bit 2^52).  No
 *   rounding, and no double rounding of subnormals: 2^-1074 is the unit.
 * - M >= 2^53: the 53 bits h - 52 .. h are the significand g, bit h - 53
 *   the round bit, and every bit below it is or-ed into the sticky bit.
 *   The nearest double, ties to even, is g + 1 when the round bit is set
 *   and either the sticky bit is or g is odd, g otherwise.  The value is
 *   g 2^(h - 52 - 1074), so the biased exponent is E = h - 51 (>= 2: a
 *   normal double) and the bits are (E - 1) 2^52 + g, the leading bit of
 *   g adding the last 1 to the exponent field.  Where rounding up makes
 *   g = 2^53, the same sum gives (E + 1) 2^52, the bits of 2^52 2^(h + 1
 *   - 52 - 1074): the carry moves into the exponent field by itself.  A
 *   value of 2^1024 or more is past the largest double, and as IEEE rounds
 *   an exact value there (with the exponent unbounded, then overflowing)
 *   the result is an infinity: E >= 2047 before rounding, or E = 2046 and
 *   a carry, whose sum is 2047 2^52, the infinity's bits.  So a sum of at
 *   least the largest double plus half its unit (2^970) rounds to
 *   infinity, the tie included (the largest double's significand is odd),
 *   and anything below it to at most the largest.
 */

// Bits lo .. lo + 63 of the magnitude m (its limbs lowest first); bits
// below 0 are zero.  lo >= -63.
std::uint64_t window(const std::uint32_t* m, int lo)
{
    if (lo < 0)
        return window(m, 0) << -lo;
    int q = lo / 32, r = lo % 32;
    auto limb = [m](int i) { return i < exact_sum_limbs ? std::uint64_t{m[i]} : 0; };
    std::uint64_t w = (limb(q) | limb(q + 1) << 32) >> r;
    if (r != 0)
        w |= limb(q + 2) << (64 - r);
    return w;
}

// Whether any bit of m below bit lo is set.
bool any_below(const std::uint32_t* m, int lo)
{
    if (lo <= 0)
        return false;
    int q = lo / 32, r = lo % 32;
    for (int i = 0; i < q; ++i)
        if (m[i] != 0)
            return true;
    return r != 0 && (m[q] & ((std::uint32_t{1} << r) - 1)) != 0;
}

// The nearest double to the normalised finite sum s.
double rounded(const exact_sum& s)
{
    bool negative = s.limb[top] < 0;
    // M = |N| in 32-bit digits: N itself, or its two's complement over all
    // 68 digits (the top limb, |top| <= 2^20, in 32 bits), which is -N.
    std::uint32_t m[exact_sum_limbs];
    std::uint64_t carry = 1;
    for (int i = 0; i < exact_sum_limbs; ++i) {
        std::uint32_t d = static_cast<std::uint32_t>(static_cast<std::uint64_t>(s.limb[i]) & low32);
        if (negative) {
            std::uint64_t x = std::uint64_t{~d} + carry;
            d = static_cast<std::uint32_t>(x & low32);
            carry = x >> 32;
        }
        m[i] = d;
    }
    int q = top;
    while (q >= 0 && m[q] == 0)
        --q;
    if (q < 0)
        return 0.0;
    std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    int h = 32 * q + 31 - count_leading_zeros_32(m[q]);
    if (h <= 52)
        return double_of(sign | window(m, 0));
    std::uint64_t w = window(m, h - 63);  // bit 63 is bit h
    std::uint64_t g = w >> 11;
    bool round = (w >> 10 & 1) != 0;
    bool sticky = (w & 0x3ff) != 0 || any_below(m, h - 63);
    if (round && (sticky || (g & 1) != 0))
        ++g;
    int e = h - 51;
    if (e >= 2047)
        return double_of(sign | std::uint64_t{0x7ff} << 52);
    return double_of(sign | ((static_cast<std::uint64_t>(e - 1) << 52) + g));
}

void put32(unsigned char* p, std::uint32_t v)
{
    for (int b = 0; b < 4; ++b)
        p[b] = static_cast<unsigned char>(v >> (8 * b) & 0xff);
}

std::uint32_t get32(const unsigned char* p)
{
    std::uint32_t v = 0;
    for (int b = 0; b < 4; ++b)
        v |= std::uint32_t{p[b]} << (8 * b);
    return v;
}

} // namespace

void exact_sum_clear(exact_sum& s)
{
    for (std::int64_t& l : s.limb)
        l = 0;
    s.pending = 0;
    s.flags = 0;
}

void exact_sum_add_scaled(exact_sum& s, std::uint64_t v, int shift, bool negative)
{
    if (s.pending >= exact_sum_pending_limit)
        exact_sum_normalize(s);
    ++s.pending;
    chunks c = split(v, shift % 32);
    std::int64_t* l = s.limb + shift / 32;
    if (negative) {
        l[0] -= c.c0;
        l[1] -= c.c1;
        l[2] -= c.c2;
    } else {
        l[0] += c.c0;
        l[1] += c.c1;
        l[2] += c.c2;
    }
}

void exact_sum_add(exact_sum& s, double t)
{
    std::uint64_t b = bits_of(t);
    std::uint64_t m = b & ((std::uint64_t{1} << 52) - 1);
    int e = static_cast<int>(b >> 52 & 0x7ff);
    bool negative = b >> 63 != 0;
    if (e == 0x7ff)
        s.flags |= m != 0 ? exact_sum_nan : negative ? exact_sum_minus_infinity : exact_sum_plus_infinity;
    else if (e != 0)  // (2^52 + m) 2^(e - 1075)
        exact_sum_add_scaled(s, m | std::uint64_t{1} << 52, e - 1, negative);
    else if (m != 0)  // m 2^-1074; a zero of either sign adds nothing
        exact_sum_add_scaled(s, m, 0, negative);
}

void exact_sum_normalize(exact_sum& s)
{
    for (int i = 0; i < top; ++i) {
        std::int64_t d = static_cast<std::int64_t>(static_cast<std::uint64_t>(s.limb[i]) & low32);
        s.limb[i + 1] += (s.limb[i] - d) / radix;
        s.limb[i] = d;
    }
    s.pending = 0;
    if (s.limb[top] < -exact_sum_top_bound || s.limb[top] >= exact_sum_top_bound) {
        s.flags |= s.limb[top] < 0 ? exact_sum_minus_infinity : exact_sum_plus_infinity;
        for (std::int64_t& l : s.limb)
            l = 0;
    }
}

void exact_sum_merge(exact_sum& s, const exact_sum& other)
{
    // Each limb read before it is written: other may be s.
    s.flags |= other.flags;
    for (int i = 0; i < exact_sum_limbs; ++i)
        s.limb[i] += other.limb[i];
    exact_sum_normalize(s);
}

double exact_sum_value(const exact_sum& s)
{
    if ((s.flags & exact_sum_nan) != 0 ||
        (s.flags & (exact_sum_plus_infinity | exact_sum_minus_infinity)) ==
            (exact_sum_plus_infinity | exact_sum_minus_infinity))
        return double_of(std::uint64_t{0x7ff8} << 48);
    if ((s.flags & exact_sum_plus_infinity) != 0)
        return double_of(std::uint64_t{0x7ff} << 52);
    if ((s.flags & exact_sum_minus_infinity) != 0)
        return double_of(std::uint64_t{0xfff} << 52);
    exact_sum n = s;
    exact_sum_normalize(n);
    // The normalisation may have found a sum beyond the range: an infinity.
    if (n.flags != s.flags)
        return exact_sum_value(n);
    return rounded(n);
}

void exact_sum_store(const exact_sum& s, unsigned char* bytes)
{
    exact_sum n = s;
    exact_sum_normalize(n);
    bytes[0] = exact_sum_format;
    bytes[1] = static_cast<unsigned char>(n.flags);
    for (int i = 0; i < exact_sum_limbs; ++i)
        put32(bytes + 2 + 4 * i, static_cast<std::uint32_t>(static_cast<std::uint64_t>(n.limb[i]) & low32));
}

bool exact_sum_load(exact_sum& s, const unsigned char* bytes)
{
    if (bytes[0] != exact_sum_format || bytes[1] > 7)
        return false;
    // The top limb from its 32 bits of two's complement, without a
    // conversion of an out-of-range value to a signed type.
    std::uint32_t t = get32(bytes + 2 + 4 * top);
    std::int64_t high = t >> 31 != 0 ? static_cast<std::int64_t>(t) - radix : static_cast<std::int64_t>(t);
    if (high < -exact_sum_top_bound || high >= exact_sum_top_bound)
        return false;
    for (int i = 0; i < top; ++i)
        s.limb[i] = static_cast<std::int64_t>(get32(bytes + 2 + 4 * i));
    s.limb[top] = high;
    s.pending = 0;
    s.flags = bytes[1];
    return true;
}
