// The fuzzers' reading of their input: its bytes one at a time, zeros once they run out.
#ifndef TESTS_FUZZ_FUZZ_BYTES_H
#define TESTS_FUZZ_FUZZ_BYTES_H

#include <cstddef>
#include <cstdint>

struct bytes {
    const std::uint8_t* p;
    std::size_t left;
};

inline std::uint8_t next_byte(bytes& b)
{
    if (b.left == 0)
        return 0;
    --b.left;
    return *b.p++;
}

#endif
