// Random numbers for the tests and the tools that must come out the same on
// every machine, compiler and standard library: splitmix64, a fixed 64-bit
// generator, and mappings of its numbers to whole numbers and doubles that
// are exact or one IEEE operation each.  The standard library's
// distributions are not used: their algorithms are each library's own.
#ifndef TOOLS_RANDOM_NUMBERS_H
#define TOOLS_RANDOM_NUMBERS_H

#include <cstdint>

// The next number of the sequence that state seeds, and the state moved on.
inline std::uint64_t random_next(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// A whole number in [0, n), n > 0: the next number modulo n.
inline std::uint64_t random_below(std::uint64_t& state, std::uint64_t n)
{
    return random_next(state) % n;
}

// A double in [0, 1): the top 53 bits of the next number times 2^-53,
// exactly.
inline double random_unit(std::uint64_t& state)
{
    return static_cast<double>(random_next(state) >> 11) * 0x1p-53;
}

// A double in [lo, hi]: lo + (hi - lo) * u for u = random_unit, each
// operation rounded to double.
inline double random_between(std::uint64_t& state, double lo, double hi)
{
    return lo + (hi - lo) * random_unit(state);
}

#endif
