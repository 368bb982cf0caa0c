// The whole numbers in limbs: long division against one bit at a time.
#include "fitreport/bignum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

bignum make(const std::vector<std::uint32_t>& limbs)
{
    bignum a;
    a.size = 0;
    for (std::uint32_t l : limbs)
        a.limb[a.size++] = l;
    while (a.size > 0 && a.limb[a.size - 1] == 0)
        --a.size;
    return a;
}

// -1, 0 or 1 as a < b, a == b or a > b.
int compare(const bignum& a, const bignum& b)
{
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    for (int i = a.size - 1; i >= 0; --i)
        if (a.limb[i] != b.limb[i])
            return a.limb[i] < b.limb[i] ? -1 : 1;
    return 0;
}

// a - b, for a >= b.
void subtract(bignum& a, const bignum& b)
{
    std::uint64_t borrow = 0;
    for (int i = 0; i < a.size; ++i) {
        std::uint64_t t = std::uint64_t{a.limb[i]} - (i < b.size ? b.limb[i] : 0) - borrow;
        a.limb[i] = static_cast<std::uint32_t>(t);
        borrow = t >> 63;  // t wrapped below zero
    }
    while (a.size > 0 && a.limb[a.size - 1] == 0)
        --a.size;
}

// floor(a / b) one bit at a time, and whether b divides a.
std::uint64_t divide_by_bits(bignum a, const bignum& b, bool& inexact)
{
    bignum d = b;
    big_shift_left(d, 63);
    std::uint64_t q = 0;
    for (int step = 0; step < 64; ++step) {
        if (step != 0)
            big_shift_left(a, 1);
        q <<= 1;
        if (compare(a, d) >= 0) {
            subtract(a, d);
            q |= 1;
        }
    }
    inexact = a.size != 0;
    return q;
}

// Limbs that are mostly all ones or all zeros, with the top bit of a limb
// set or not, put the quotient digits' estimates at their worst.
std::uint32_t awkward_limb(std::mt19937_64& rng)
{
    switch (rng() % 6) {
    case 0: return 0;
    case 1: return 0xffffffffu;
    case 2: return 0x80000000u;
    case 3: return 0x7fffffffu;
    case 4: return 1;
    default: return static_cast<std::uint32_t>(rng());
    }
}

TEST(Bignum, LongDivisionAgreesWithOneBitAtATime)
{
    struct division {
        std::vector<std::uint32_t> a, b;
    };
    // The quotient digit one too large after its correction (the add-back).
    std::vector<division> cases = {{{0, 0, 0x80000000u, 0x7fffffffu}, {1, 0, 0x80000000u}},
                                   {{0, 0xfffffffeu, 0, 0x7fffffffu}, {0xffffffffu, 0, 0x80000000u}},
                                   {{5}, {7}},
                                   {{0xffffffffu, 0xffffffffu}, {1}},
                                   {{0, 0, 1}, {3}}};
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        int n = 1 + static_cast<int>(rng() % 12);
        division c;
        for (int j = 0; j < n; ++j)
            c.b.push_back(awkward_limb(rng));
        c.b.back() |= 1;  // nonzero
        // a below b * 2^64: at most n + 2 limbs, the top one below b's top.
        for (int j = 0; j < n + 2; ++j)
            c.a.push_back(awkward_limb(rng));
        c.a.back() = static_cast<std::uint32_t>(rng() % c.b.back());
        cases.push_back(c);
    }
    for (const division& c : cases) {
        bignum a = make(c.a), b = make(c.b);
        bool expected_inexact, inexact;
        std::uint64_t expected = divide_by_bits(a, b, expected_inexact);
        std::uint64_t q = big_divide_64(a, b, inexact);
        ASSERT_EQ(q, expected) << testing::PrintToString(c.a) << " / " << testing::PrintToString(c.b);
        ASSERT_EQ(inexact, expected_inexact) << testing::PrintToString(c.a);
    }
}

} // namespace
