// Whole numbers in 32-bit limbs: products by small factors, shifts and the
// divisions that reading needs.
#include "datafile/bignum.h"

#include "common/compiler.h"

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
    return count_leading_zeros_32(x);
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
    if (b.size == 1) {  // a < 2^96: the quotient is a itself, afterwards
        inexact = big_divide_small(a, b.limb[0]) != 0;
        std::uint64_t q = a.size > 0 ? a.limb[0] : 0;
        if (a.size > 1)
            q |= std::uint64_t{a.limb[1]} << 32;
        return q;
    }

    // Long division in base 2^32 (Knuth's algorithm D).  Both are shifted
    // so that the divisor's top limb has its top bit set; then each
    // estimate of a quotient digit from the top two limbs of the remainder
    // and the top limb of the divisor, corrected by the divisor's second
    // limb, is the digit or one too large, and the multiplication and
    // subtraction that follow find out which.  a < b * 2^64 keeps the
    // shifted a within n + 2 limbs, so there are at most three digits, the
    // top one 0.
    const int n = b.size;
    const int norm = leading_zeros(b.limb[n - 1]);
    bignum v = b;
    big_shift_left(v, norm);
    big_shift_left(a, norm);
    const int m = a.size;
    if (m < n) {
        inexact = m != 0;
        return 0;
    }
    a.limb[m] = 0;
    std::uint32_t* u = a.limb;
    std::uint32_t digit[3] = {0, 0, 0};
    const std::uint64_t base = std::uint64_t(1) << 32;
    for (int j = m - n; j >= 0; --j) {
        std::uint64_t top = std::uint64_t{u[j + n]} << 32 | u[j + n - 1];
        std::uint64_t qhat = top / v.limb[n - 1];
        std::uint64_t rhat = top - qhat * v.limb[n - 1];
        while (qhat >= base || qhat * v.limb[n - 2] > (rhat << 32 | u[j + n - 2])) {
            --qhat;
            rhat += v.limb[n - 1];
            if (rhat >= base)
                break;
        }
        // u[j..j+n] - qhat * v; borrow <= 2^32 keeps each product below 2^64.
        std::uint64_t borrow = 0;
        for (int i = 0; i < n; ++i) {
            std::uint64_t p = qhat * v.limb[i] + borrow;
            std::uint32_t low = static_cast<std::uint32_t>(p & limb_mask);
            borrow = (p >> 32) + (u[i + j] < low);
            u[i + j] -= low;
        }
        bool negative = u[j + n] < borrow;
        u[j + n] = static_cast<std::uint32_t>((u[j + n] - borrow) & limb_mask);
        if (negative) {  // qhat was one too large: add v back
            --qhat;
            std::uint64_t carry = 0;
            for (int i = 0; i < n; ++i) {
                std::uint64_t t = std::uint64_t{u[i + j]} + v.limb[i] + carry;
                u[i + j] = static_cast<std::uint32_t>(t & limb_mask);
                carry = t >> 32;
            }
            u[j + n] = static_cast<std::uint32_t>((u[j + n] + carry) & limb_mask);
        }
        digit[j] = static_cast<std::uint32_t>(qhat);
    }
    inexact = false;
    for (int i = 0; i < n && !inexact; ++i)
        inexact = u[i] != 0;
    return std::uint64_t{digit[1]} << 32 | digit[0];
}
