// The builtins of common/compiler.h against their plain C++ fallbacks, on
// every build: the bit scans and byte swaps value for value, and the lanes
// of each vector operation bit for bit, the IEEE operation of each lane
// (with infinities, NaNs and subnormals among the values).  In a build with
// the fallbacks forced (REGFIT_PORTABLE) both sides are the fallback.
#include "common/compiler.h"
#include "tools/problems.h"
#include "tools/random_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

TEST(Compiler, BitScansAndByteSwapsAreTheirFallbacks)
{
    std::uint64_t state = 3;
    for (int i = 0; i < 20000; ++i) {
        // Every single bit, then random words shifted to every length.
        std::uint64_t x = i < 64 ? std::uint64_t{1} << i : random_next(state) >> (i % 64);
        if (x == 0)
            continue;
        auto low = static_cast<std::uint32_t>(x);
        if (low != 0) {
            ASSERT_EQ(count_trailing_zeros_32(low), trailing_zeros_bit_by_bit(low)) << low;
            ASSERT_EQ(count_leading_zeros_32(low), leading_zeros_bit_by_bit_32(low)) << low;
        }
        ASSERT_EQ(count_trailing_zeros_64(x), trailing_zeros_bit_by_bit(x)) << x;
        ASSERT_EQ(count_leading_zeros_64(x), leading_zeros_bit_by_bit_64(x)) << x;
        ASSERT_EQ(byte_swap_32(low), byte_swap_by_shifts_32(low)) << low;
        ASSERT_EQ(byte_swap_64(x), byte_swap_by_shifts_64(x)) << x;
    }
    EXPECT_EQ(byte_swap_by_shifts_64(0x0102030405060708u), 0x0807060504030201u);
    EXPECT_EQ(leading_zeros_bit_by_bit_32(1), 31);
    EXPECT_EQ(leading_zeros_bit_by_bit_64(1), 63);
}

// A double that is now and then an infinity, a NaN, a zero or a subnormal.
double awkward(std::uint64_t& state)
{
    const double odd[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), std::nan(""),
                          std::numeric_limits<double>::denorm_min(), 1e-310,
                          std::numeric_limits<double>::max()};
    std::uint64_t pick = random_below(state, 16);
    if (pick < 8)
        return odd[pick];
    double v;
    std::uint64_t b = random_next(state);
    std::memcpy(&v, &b, sizeof v);
    return v;
}

template <int n>
void expect_same_lanes(const vector_of<double, n>& u, const plain_vector<double, n>& v)
{
    for (int i = 0; i < n; ++i)
        ASSERT_TRUE(same(lane(u, i), lane(v, i))) << "lane " << i << ": " << lane(u, i) << " against "
                                                  << lane(v, i);
}

template <int n>
void vectors_of_doubles_are_their_lanes()
{
    std::uint64_t state = n;
    for (int trial = 0; trial < 5000; ++trial) {
        double a[n], b[n];
        for (int i = 0; i < n; ++i) {
            a[i] = awkward(state);
            b[i] = awkward(state);
        }
        double s = awkward(state);
        vector_of<double, n> u, v;
        plain_vector<double, n> pu, pv;
        std::memcpy(&u, a, sizeof a);
        std::memcpy(&v, b, sizeof b);
        std::memcpy(&pu, a, sizeof a);
        std::memcpy(&pv, b, sizeof b);
        expect_same_lanes<n>(u + v, pu + pv);
        expect_same_lanes<n>(u * v, pu * pv);
        expect_same_lanes<n>(s * u, s * pu);
        expect_same_lanes<n>(u * s, pu * s);
        expect_same_lanes<n>(u - v, pu - pv);
        expect_same_lanes<n>(u / s, pu / s);
        expect_same_lanes<n>((s * u) * b[0] + v, (s * pu) * b[0] + pv);  // as the kernels use it
        expect_same_lanes<n>(u - v * s, pu - pv * s);                    // as the solves use it
        expect_same_lanes<n>(u / s - s * v, pu / s - s * pv);
        vector_of<double, n> zero = {};
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(bits(lane(zero, i)), 0u);
    }
}

TEST(Compiler, VectorsOfDoublesAreTheIeeeOperationsOfTheirLanes)
{
    vectors_of_doubles_are_their_lanes<2>();
    vectors_of_doubles_are_their_lanes<4>();
    vectors_of_doubles_are_their_lanes<8>();
}

TEST(Compiler, VectorsOfBytesCountMatchesLaneByLane)
{
    // Ones where a lane equals the byte, added up 300 times: each lane
    // wraps at 256, as an unsigned char does.
    std::uint64_t state = 8;
    unsigned char bytes[16];
    for (auto& byte : bytes)
        byte = static_cast<unsigned char>(random_below(state, 4) == 0 ? '\n' : random_below(state, 256));
    vector_of<unsigned char, 16> b, count = {};
    plain_vector<unsigned char, 16> pb, plain_count = {};
    std::memcpy(&b, bytes, sizeof bytes);
    std::memcpy(&pb, bytes, sizeof bytes);
    for (int step = 0; step < 300; ++step) {
        count += ones_where_equal(b, static_cast<unsigned char>('\n'));
        plain_count += ones_where_equal(pb, static_cast<unsigned char>('\n'));
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(lane(count, i), lane(plain_count, i)) << "lane " << i;
        EXPECT_EQ(lane(plain_count, i), bytes[i] == '\n' ? 300 % 256 : 0) << "lane " << i;
    }
}

} // namespace
