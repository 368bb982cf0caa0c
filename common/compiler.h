// What the compiler offers beyond standard C++, each with a plain C++
// fallback: bit scans, byte swaps, the host's byte order, vectors of lanes,
// inlining marks and the unroll pragma.  GCC and clang get their builtins;
// any other compiler, and every build with REGFIT_PORTABLE defined (the
// CMake option of that name), gets the fallbacks.  Each fallback gives the
// same value as the builtin for every argument the code passes, and each
// lane of a fallback vector operation is the same IEEE operation as the
// scalar one, so the choice changes speed, never a result.  Shared by the
// library and the program; nothing else in either uses a builtin, an
// attribute or a pragma (the export mark of regfit/regfit.h aside).
#ifndef COMMON_COMPILER_H
#define COMMON_COMPILER_H

#include <cstddef>
#include <cstdint>
#include <utility>

#if (defined(__GNUC__) || defined(__clang__)) && !defined(REGFIT_PORTABLE)
#define REGFIT_GNU_EXTENSIONS 1
#endif

// --- Inlining and unrolling: hints only, and nothing in the fallback --------

#if defined(REGFIT_GNU_EXTENSIONS)
#define REGFIT_ALWAYS_INLINE __attribute__((always_inline)) inline
#define REGFIT_NOINLINE __attribute__((noinline))
#define REGFIT_PRAGMA(text) _Pragma(#text)
// Unrolls the loop that follows completely when it has at most n steps; n
// must be a literal, as the pragma takes one.
#define REGFIT_UNROLL(n) REGFIT_PRAGMA(GCC unroll n)
#else
#define REGFIT_ALWAYS_INLINE inline
#define REGFIT_NOINLINE
#define REGFIT_UNROLL(n)
#endif

// --- Bit scans and byte swaps ---------------------------------------------

// The fallbacks, defined in every build, so that a test can hold each to
// its builtin.  The zero bits below the lowest set bit of x != 0, and above
// the highest, one bit a step; the bytes of x in the reverse order.
template <typename U>
inline int trailing_zeros_bit_by_bit(U x)
{
    int n = 0;
    for (; (x & 1) == 0; x >>= 1)
        ++n;
    return n;
}

inline int leading_zeros_bit_by_bit_32(std::uint32_t x)
{
    int n = 0;
    for (; (x & 0x80000000u) == 0; x <<= 1)
        ++n;
    return n;
}

inline int leading_zeros_bit_by_bit_64(std::uint64_t x)
{
    int n = 0;
    for (; (x & 0x8000000000000000u) == 0; x <<= 1)
        ++n;
    return n;
}

inline std::uint32_t byte_swap_by_shifts_32(std::uint32_t x)
{
    return x >> 24 | (x >> 8 & 0xff00u) | (x << 8 & 0xff0000u) | x << 24;
}

inline std::uint64_t byte_swap_by_shifts_64(std::uint64_t x)
{
    return std::uint64_t{byte_swap_by_shifts_32(static_cast<std::uint32_t>(x))} << 32 |
           byte_swap_by_shifts_32(static_cast<std::uint32_t>(x >> 32));
}

// The number of zero bits below the lowest set bit of x != 0.
inline int count_trailing_zeros_32(std::uint32_t x)
{
#if defined(REGFIT_GNU_EXTENSIONS)
    return __builtin_ctz(x);
#else
    return trailing_zeros_bit_by_bit(x);
#endif
}

inline int count_trailing_zeros_64(std::uint64_t x)
{
#if defined(REGFIT_GNU_EXTENSIONS)
    return __builtin_ctzll(x);
#else
    return trailing_zeros_bit_by_bit(x);
#endif
}

// The number of zero bits above the highest set bit of x != 0.
inline int count_leading_zeros_32(std::uint32_t x)
{
#if defined(REGFIT_GNU_EXTENSIONS)
    return __builtin_clz(x);
#else
    return leading_zeros_bit_by_bit_32(x);
#endif
}

inline int count_leading_zeros_64(std::uint64_t x)
{
#if defined(REGFIT_GNU_EXTENSIONS)
    return __builtin_clzll(x);
#else
    return leading_zeros_bit_by_bit_64(x);
#endif
}

inline std::uint32_t byte_swap_32(std::uint32_t x)
{
#if defined(REGFIT_GNU_EXTENSIONS)
    return __builtin_bswap32(x);
#else
    return byte_swap_by_shifts_32(x);
#endif
}

inline std::uint64_t byte_swap_64(std::uint64_t x)
{
#if defined(REGFIT_GNU_EXTENSIONS)
    return __builtin_bswap64(x);
#else
    return byte_swap_by_shifts_64(x);
#endif
}

// --- The host's byte order ------------------------------------------------

// REGFIT_HOST_FIRST_LOW where an integer's first byte in memory is its
// lowest, REGFIT_HOST_FIRST_HIGH where it is its highest; neither where
// the compiler does not say (and in the fallback), and then code that
// needs the order goes byte by byte.
#if defined(REGFIT_GNU_EXTENSIONS) && defined(__BYTE_ORDER__)
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define REGFIT_HOST_FIRST_LOW 1
#elif __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define REGFIT_HOST_FIRST_HIGH 1
#endif
#endif

// --- Vectors of lanes -----------------------------------------------------

// vector_of<T, n>: n lanes of T (double, or unsigned char), with lane-wise
// +, - and * (between vectors; * also with a T on either side, which every
// lane takes), / by a T, +=, and ones_where_equal; lane(v, i) reads lane
// i, and load_lanes(v, p) sets every lane from p[0..n-1], one value at a
// time (no memcpy).  Value-initialised ({}) every lane is zero, and the bytes are the n
// values in order, so memcpy moves a vector to and from an array of n T.
// Each lane of an operation is the scalar operation on that lane's values:
// with GCC's vector extensions the target's vector instructions where it
// has them (a vector wider than the machine's is lowered into several of
// its own), in the fallback, plain_vector, a loop.  plain_vector is defined
// in every build, so that a test can hold the two to each other.

template <typename T, int n>
struct plain_vector {
    T values[std::size_t{n}];
};

template <typename T, int n>
inline T lane(const plain_vector<T, n>& v, int i)
{
    return v.values[i];
}

template <typename T, int n>
inline void load_lanes(plain_vector<T, n>& v, const T* p)
{
    for (int i = 0; i < n; ++i)
        v.values[i] = p[i];
}

template <typename T, int n>
inline plain_vector<T, n> operator+(const plain_vector<T, n>& u, const plain_vector<T, n>& v)
{
    plain_vector<T, n> r;
    for (int i = 0; i < n; ++i)
        r.values[i] = static_cast<T>(u.values[i] + v.values[i]);
    return r;
}

template <typename T, int n>
inline plain_vector<T, n>& operator+=(plain_vector<T, n>& u, const plain_vector<T, n>& v)
{
    u = u + v;
    return u;
}

template <typename T, int n>
inline plain_vector<T, n> operator-(const plain_vector<T, n>& u, const plain_vector<T, n>& v)
{
    plain_vector<T, n> r;
    for (int i = 0; i < n; ++i)
        r.values[i] = static_cast<T>(u.values[i] - v.values[i]);
    return r;
}

template <typename T, int n>
inline plain_vector<T, n> operator*(const plain_vector<T, n>& u, const plain_vector<T, n>& v)
{
    plain_vector<T, n> r;
    for (int i = 0; i < n; ++i)
        r.values[i] = static_cast<T>(u.values[i] * v.values[i]);
    return r;
}

template <typename T, int n>
inline plain_vector<T, n> operator*(T s, const plain_vector<T, n>& v)
{
    plain_vector<T, n> r;
    for (int i = 0; i < n; ++i)
        r.values[i] = static_cast<T>(s * v.values[i]);
    return r;
}

template <typename T, int n>
inline plain_vector<T, n> operator*(const plain_vector<T, n>& v, T s)
{
    plain_vector<T, n> r;
    for (int i = 0; i < n; ++i)
        r.values[i] = static_cast<T>(v.values[i] * s);
    return r;
}

template <typename T, int n>
inline plain_vector<T, n> operator/(const plain_vector<T, n>& v, T s)
{
    plain_vector<T, n> r;
    for (int i = 0; i < n; ++i)
        r.values[i] = static_cast<T>(v.values[i] / s);
    return r;
}

template <typename T, int n>
inline plain_vector<T, n> ones_where_equal(const plain_vector<T, n>& v, T x)
{
    plain_vector<T, n> r;
    for (int i = 0; i < n; ++i)
        r.values[i] = v.values[i] == x ? T(1) : T(0);
    return r;
}

#if defined(REGFIT_GNU_EXTENSIONS)

template <typename T, int n>
struct vector_type {
    typedef T type __attribute__((vector_size(n * sizeof(T))));
};

template <typename T, int n>
using vector_of = typename vector_type<T, n>::type;

template <typename V>
inline auto lane(const V& v, int i)
{
    return v[i];
}

template <typename V, typename T, std::size_t... i>
inline void load_lanes_of(V& v, const T* p, std::index_sequence<i...>)
{
    v = V{p[i]...};
}

template <typename V, typename T>
inline void load_lanes(V& v, const T* p)
{
    load_lanes_of(v, p, std::make_index_sequence<sizeof(V) / sizeof(T)>());
}

// 1 in each lane whose value is x, 0 in the others.
template <typename V, typename T>
inline V ones_where_equal(const V& v, T x)
{
    return reinterpret_cast<V>(v == x) & 1;
}

#else

template <typename T, int n>
using vector_of = plain_vector<T, n>;

#endif

#endif
