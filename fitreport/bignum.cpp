// Whole numbers in 32-bit limbs: products by small factors, shifts,
// comparison, subtraction and the divisions that reading and printing need.
#include "fitreport/bignum.h"

namespace {

constexpr std::uint64_t limb_mask = 0xffffffffu;

// Drops the zero limbs at the top.
void trim(bignum& a)
{
    while (a.size > 0 && a.limb[a.size - 1] == 0)
        --a.size;
}

// 31 - the index of the top bit of x > 0.
int leading_zeros(std::uint32_t x)
{
    int n = 0;
    for (std::uint32_t bit = 0x80000000u; (x & bit) == 0; bit >>= 1)
        ++n;
    return n;
}

} // namespace

void big_set(bignum& a, std::uint64_t v)
{
    a.limb[0] = static_cast<std::uint32_t>(v & limb_mask);
    a.limb[1] = static_cast<std::uint32_t>(v >> 32);
    a.size = 2;
    trim(a);
}

void big_mul_add(bignum& a, std::uint32_t m, std::uint32_t add)
{
    // limb * m + carry < 2^64: (2^32 - 1)^2 + 2^32 - 1 < 2^64.
    std::uint64_t carry = add;
    for (int i = 0; i < a.size; ++i) {
        std::uint64_t t = std::uint64_t{a.limb[i]} * m + carry;
        a.limb[i] = static_cast<std::uint32_t>(t & limb_mask);
        carry = t >> 32;
    }
    if (carry != 0)
        a.limb[a.size++] = static_cast<std::uint32_t>(carry);
}

void big_mul_pow5(bignum& a, int k)
{
    const std::uint32_t pow5_13 = 1220703125u;  // the largest power of five below 2^32
    for (; k >= 13; k -= 13)
        big_mul_add(a, pow5_13, 0);
    std::uint32_t rest = 1;
    for (; k > 0; --k)
        rest *= 5;
    if (rest != 1)
        big_mul_add(a, rest, 0);
}

void big_shift_left(bignum& a, int k)
{
    if (a.size == 0)
        return;
    int limbs = k / 32, bits = k % 32;
    if (bits != 0) {
        std::uint32_t out = a.limb[a.size - 1] >> (32 - bits);
        for (int i = a.size - 1; i > 0; --i)
            a.limb[i] = a.limb[i] << bits | a.limb[i - 1] >> (32 - bits);
        a.limb[0] <<= bits;
        if (out != 0)
            a.limb[a.size++] = out;
    }
    if (limbs != 0) {
        for (int i = a.size - 1; i >= 0; --i)
            a.limb[i + limbs] = a.limb[i];
        for (int i = 0; i < limbs; ++i)
            a.limb[i] = 0;
        a.size += limbs;
    }
}

int big_bit_length(const bignum& a)
{
    if (a.size == 0)
        return 0;
    return 32 * a.size - leading_zeros(a.limb[a.size - 1]);
}

int big_compare(const bignum& a, const bignum& b)
{
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

void big_subtract(bignum& a, const bignum& b)
{
    std::uint64_t borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        std::uint64_t t = std::uint64_t{a.limb[i]} - (i < b.size ? b.limb[i] : 0) - borrow;
        a.limb[i] = static_cast<std::uint32_t>(t & limb_mask);
        borrow = t >> 63;  // t wrapped below zero
    }
    trim(a);
}

std::uint32_t big_divide_small(bignum& a, std::uint32_t d)
{
    std::uint64_t rest = 0;
    for (int i = a.size - 1; i >= 0; --i) {
        std::uint64_t t = rest << 32 | a.limb[i];  // rest < d, so t < d * 2^32
        a.limb[i] = static_cast<std::uint32_t>(t / d);
        rest = t % d;
    }
    trim(a);
    return static_cast<std::uint32_t>(rest);
}

std::uint64_t big_top_64(const bignum& a, int& bits, bool& sticky)
{
    bits = big_bit_length(a);
    // The top three limbs hold the top 64 bits: the top limb has at least one.
    int top = a.size - 1;
    std::uint64_t l2 = a.limb[top];
    std::uint64_t l1 = top >= 1 ? a.limb[top - 1] : 0;
    std::uint64_t l0 = top >= 2 ? a.limb[top - 2] : 0;
    int z = leading_zeros(a.limb[top]);
    std::uint64_t high = l2 << 32 | l1;  // top bit at 63 - z
    std::uint64_t r = z == 0 ? high : high << z | l0 >> (32 - z);
    std::uint32_t dropped = z == 0 ? static_cast<std::uint32_t>(l0)
                                   : static_cast<std::uint32_t>(l0 << z & limb_mask);
    sticky = dropped != 0;
    for (int i = top - 3; i >= 0 && !sticky; --i)
        sticky = a.limb[i] != 0;
    return r;
}

std::uint64_t big_divide_64(bignum& a, const bignum& b, bool& inexact)
{
    // Restoring division: with d = b * 2^63, the invariant a < 2 * d holds
    // at each comparison (first by a < b * 2^64, then because a - d < d
    // or a < d before the doubling), so each step yields one bit.  After
    // the last step a is the remainder times 2^63.
    bignum d = b;
    big_shift_left(d, 63);
    std::uint64_t q = 0;
    for (int step = 0; step < 64; ++step) {
        if (step != 0)
            big_shift_left(a, 1);
        q <<= 1;
        if (big_compare(a, d) >= 0) {
            big_subtract(a, d);
            q |= 1;
        }
    }
    inexact = a.size != 0;
    return q;
}

void big_shift_right_rounded(bignum& a, int k)
{
    if (k <= 0)
        return;
    int bits = big_bit_length(a);
    if (k > bits) {  // a < 2^(k - 1): below the half
        a.size = 0;
        return;
    }
    auto bit = [&](int i) { return (a.limb[i / 32] >> (i % 32)) & 1u; };
    bool half = bit(k - 1) != 0;
    bool below = false;
    for (int i = 0; i < (k - 1) / 32 && !below; ++i)
        below = a.limb[i] != 0;
    if ((k - 1) % 32 != 0)
        below = below || (a.limb[(k - 1) / 32] & ((1u << ((k - 1) % 32)) - 1)) != 0;

    int limbs = k / 32, shift = k % 32;
    int size = a.size - limbs;
    for (int i = 0; i < size; ++i) {
        std::uint32_t low = a.limb[i + limbs] >> shift;
        std::uint32_t high = shift != 0 && i + limbs + 1 < a.size
                                 ? a.limb[i + limbs + 1] << (32 - shift)
                                 : 0;
        a.limb[i] = low | high;
    }
    a.size = size;
    trim(a);
    if (half && (below || (a.size > 0 && (a.limb[0] & 1) != 0))) {
        // Add one, carrying through limbs of all ones.
        int i = 0;
        for (; i < a.size && a.limb[i] == 0xffffffffu; ++i)
            a.limb[i] = 0;
        if (i == a.size)
            a.limb[a.size++] = 1;
        else
            ++a.limb[i];
    }
}
