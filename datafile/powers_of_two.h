// The powers of two 2^7, 2^14, ..., 2^966 in base 10^9, worked out by the
// compiler, for printing the large doubles, whole numbers m * 2^k.
#ifndef DATAFILE_POWERS_OF_TWO_H
#define DATAFILE_POWERS_OF_TWO_H

#include <cstdint>

// 2^(7 j) for j = 1 .. power_of_two_steps is
//     sum of powers_of_two.limb[powers_of_two.first[j] + i] * 10^(9 i)
// for i from 0 up to powers_of_two.first[j + 1] - powers_of_two.first[j] - 1,
// each limb below 10^9 and the top one not zero.  Steps of 7 bits leave
// m * 2^(k mod 7) below 2^59 < 10^18 for any m < 2^53, two limbs; 138
// steps reach 2^966, and with the rest the largest double's 2^971.
constexpr int power_of_two_step = 7;
constexpr int power_of_two_steps = 138;

namespace power_of_two_detail {

constexpr std::uint32_t base = 1000000000u;

// 2^(7 j) for j = 1 .. steps in base 10^9, one step at a time: each limb
// times 2^7 plus the carry stays below 10^9 * 2^7 + 2^7 < 2^37.  Calls
// visit(j, i, at, limb) for limb i of 2^(7 j), at in all, and returns the
// number of limbs.
template <typename visit_limb>
constexpr int each_limb(visit_limb visit)
{
    std::uint32_t limb[40] = {1};
    int size = 1, total = 0;
    for (int j = 1; j <= power_of_two_steps; ++j) {
        std::uint64_t carry = 0;
        for (int i = 0; i < size; ++i) {
            std::uint64_t t = std::uint64_t{limb[i]} * (std::uint64_t(1) << power_of_two_step) + carry;
            limb[i] = static_cast<std::uint32_t>(t % base);
            carry = t / base;
        }
        if (carry != 0)
            limb[size++] = static_cast<std::uint32_t>(carry);
        for (int i = 0; i < size; ++i)
            visit(j, i, total++, limb[i]);
    }
    return total;
}

struct count_only {
    constexpr void operator()(int, int, int, std::uint32_t) const {}
};

constexpr int limb_count = each_limb(count_only{});

struct table {
    std::uint32_t limb[limb_count];
    std::uint16_t first[power_of_two_steps + 2];  // first[0] unused
};

struct fill {
    table* t;
    constexpr void operator()(int j, int i, int at, std::uint32_t limb) const
    {
        t->limb[at] = limb;
        if (i == 0)
            t->first[j] = static_cast<std::uint16_t>(at);
    }
};

constexpr table make_table()
{
    table t{};
    int total = each_limb(fill{&t});
    t.first[power_of_two_steps + 1] = static_cast<std::uint16_t>(total);
    return t;
}

} // namespace power_of_two_detail

inline constexpr power_of_two_detail::table powers_of_two = power_of_two_detail::make_table();

#endif
