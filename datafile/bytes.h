// Words read from and written to memory with the first byte lowest in the
// word, whatever the host's byte order: as they are on a little-endian host,
// byte-swapped on a big-endian one, byte by byte where the order is not
// known.  No code elsewhere reads or writes an integer's bytes directly.
#ifndef DATAFILE_BYTES_H
#define DATAFILE_BYTES_H

#include "common/compiler.h"

#include <cstdint>
#include <cstring>

inline std::uint64_t load_first_low(const char* p)
{
#if defined(REGFIT_HOST_FIRST_LOW) || defined(REGFIT_HOST_FIRST_HIGH)
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
#if defined(REGFIT_HOST_FIRST_HIGH)
    w = byte_swap_64(w);
#endif
    return w;
#else
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = w << 8 | static_cast<unsigned char>(p[i]);
    return w;
#endif
}

inline std::uint32_t load_first_low_2(const char* p)
{
    return std::uint32_t(static_cast<unsigned char>(p[0])) |
           std::uint32_t(static_cast<unsigned char>(p[1])) << 8;
}

template <int bytes>
inline void store_first_low_bytes(char* p, std::uint64_t w)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<char>(w >> (8 * i));
}

inline void store_first_low(char* p, std::uint64_t w)
{
#if defined(REGFIT_HOST_FIRST_LOW)
    std::memcpy(p, &w, sizeof w);
#elif defined(REGFIT_HOST_FIRST_HIGH)
    w = byte_swap_64(w);
    std::memcpy(p, &w, sizeof w);
#else
    store_first_low_bytes<8>(p, w);
#endif
}

inline void store_first_low_4(char* p, std::uint32_t w)
{
#if defined(REGFIT_HOST_FIRST_LOW)
    std::memcpy(p, &w, sizeof w);
#elif defined(REGFIT_HOST_FIRST_HIGH)
    w = byte_swap_32(w);
    std::memcpy(p, &w, sizeof w);
#else
    store_first_low_bytes<4>(p, w);
#endif
}

#endif
