// The whole numbers in limbs: long division against the tests' exact
// reference, which divides one bit at a time.
#include "datafile/bignum.h"
#include "tests/exact_decimal.h"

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
        // make() has dropped the zero limbs on top, as whole_number wants.
        whole_number rest(a.limb, a.limb + a.size);
        std::uint64_t expected = word(divide(rest, whole_number(b.limb, b.limb + b.size)), 0);
        bool expected_inexact = !rest.empty(), inexact;
        std::uint64_t q = big_divide_64(a, b, inexact);
        ASSERT_EQ(q, expected) << testing::PrintToString(c.a) << " / " << testing::PrintToString(c.b);
        ASSERT_EQ(inexact, expected_inexact) << testing::PrintToString(c.a);
    }
}

} // namespace
