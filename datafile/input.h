// The bytes of a data file, taken from an open stream in large blocks or
// from a buffer in memory, and the whitespace-separated tokens they hold.
// A file in UTF-16 is read as its UTF-8.
#ifndef DATAFILE_INPUT_H
#define DATAFILE_INPUT_H

#include "common/compiler.h"
#include "datafile/bytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Longest token kept, a policy of the program: a longer token is rejected
// whole, even where it spells a valid number ("1." and 5000 zeros), since in
// a data file it far more likely marks damage than data.  The message of an
// overlong token names the limit.
constexpr std::size_t token_max = 4096;

// Results of next_token.
enum token_status {
    token_ok,         // the token is text[0..len-1]
    token_end,        // end of input before any token
    token_too_long,   // the token had more than token_max bytes; text holds
                      // the first token_max and the rest was skipped
    token_read_error  // the stream reported an error
};

// How the input's bytes are text: as they are (ASCII, UTF-8), or UTF-16 of
// either byte order, taken as its UTF-8.
enum input_encoding {
    encoding_bytes,
    encoding_utf16_little_endian,
    encoding_utf16_big_endian
};

// The UTF-8 of UTF-16 input is made in a block of this size.
constexpr std::size_t decoded_block_size = 4096;

struct input {
    std::FILE* file;           // stream the blocks come from; null for a buffer
    char* block;               // caller's block of block_size bytes
    std::size_t block_size;
    const char* begin;         // the bytes at hand: begin..end-1, of which
    const char* pos;           // pos..end-1 are unread
    const char* end;
    std::uint64_t lines_before;  // line feeds before begin
    bool failed;               // the stream reported an error
    bool padded;               // end..end+input_padding-1 are NULs, not input
    bool at_start;             // no byte has been taken from the stream yet
    input_encoding encoding;
    // UTF-16 only: the bytes at hand not yet decoded (in block for a
    // stream, in the caller's buffer otherwise), a byte of a unit whose
    // other byte has not come yet (-1 for none) and a high surrogate that
    // waits for the unit after it (0 for none).
    const char* raw;
    const char* raw_end;
    int odd_byte;
    std::uint32_t high_surrogate;
    char spill[token_max];     // a token that runs across two blocks
    char decoded[decoded_block_size];  // UTF-16 only: the bytes at hand
};

// Bytes after those read from a stream: NULs, so that a scan that stops at
// anything but a digit, a point or white space needs no check for the end
// at every byte, and a step that reads or copies a few bytes ahead stays
// inside the block.
constexpr std::size_t input_padding = 32;

// The block a data file is read in, padding included: the program's, the
// C interface's and the report fuzz target's, so that a token is cut
// where a block ends at the same place in all three.
constexpr std::size_t input_block_size = 1 << 16;

// Both forms skip a UTF-8 byte order mark (EF BB BF) at the very start of
// the input, which editors on Windows put there; anywhere else those bytes
// are part of a token like any others.  A UTF-16 byte order mark there (FF
// FE little-endian, FE FF big-endian, as Windows PowerShell 5.1 and
// Notepad's "Unicode" write) makes the rest UTF-16, read as its UTF-8
// (utf16_to_utf8.h: a surrogate without its partner, and an odd last byte,
// are U+FFFD), a decoded block at a time; tokens, their lines (counted by
// line feeds) and the messages that quote them are those of the UTF-8.
// Such input takes the general path for every value: the decoded blocks
// are not padded.

// Reads f into block, which the caller owns, block_size - input_padding
// bytes at a time (block_size > input_padding, and at least 3 bytes more
// for a byte order mark to be seen whole), the padding after them.  For
// UTF-16 input the block holds the bytes before they are decoded.
void input_from_stream(input& in, std::FILE* f, char* block, std::size_t block_size);

// Reads the size bytes at data, which must stay valid while in is used;
// no padding follows them, so every token takes the general path.
void input_from_buffer(input& in, const char* data, std::size_t size);

// Tokens are separated by the C locale's white space: space, \t, \n, \v, \f
// and \r (so CRLF line ends read as plain ones); every other byte, NUL
// included, belongs to a token.  On token_ok and token_too_long, text and
// len give the token, valid until the next call; otherwise len is 0.
inline token_status next_token(input& in, const char*& text, std::size_t& len);

// Any token: skips white space up to the end of the block and refills it
// from the stream as often as that takes, and gathers a token that runs
// across blocks into spill.
token_status next_token_across_blocks(input& in, const char*& text, std::size_t& len);

// The line, counted from 1, on which the token that next_token has just
// given as text starts.  Lines end with a line feed (so CRLF ends one line
// and a lone CR none).  Line feeds are counted a block at a time as the
// blocks are left, and within the block at hand only when this is asked.
std::uint64_t token_line(const input& in, const char* text);

inline bool is_space(char ch)
{
    // The bytes up to ' ' are few; of them, ' ' and \t .. \r are bits of the
    // mask.  Digits and letters take the first test alone.
    unsigned byte = static_cast<unsigned char>(ch);
    return byte <= ' ' && (0x100003e00ULL >> byte & 1) != 0;
}

// The first white space in p..end-1, or end; eight bytes at a time while
// eight remain.  With the first byte lowest in the word, the mask marks the
// bytes below 0x21, all white space among them, and the first byte it marks
// is marked exactly (borrows only run towards later bytes).
inline const char* token_end_in_block(const char* p, const char* end)
{
    const std::uint64_t ones = 0x0101010101010101ULL;
    while (end - p >= 8) {
        std::uint64_t word = load_first_low(p);
        std::uint64_t low = (word - ones * 0x21) & ~word & (ones * 0x80);
        if (low == 0) {
            p += 8;
            continue;
        }
        p += count_trailing_zeros_64(low) / 8;
        if (is_space(*p))
            return p;
        ++p;  // a control byte inside the token
    }
    while (p < end && !is_space(*p))
        ++p;
    return p;
}

// The usual token, one that ends inside the block after a little white
// space, is taken in place; anything else goes to next_token_across_blocks.
inline token_status next_token(input& in, const char*& text, std::size_t& len)
{
    const char* p = in.pos;
    while (p < in.end && is_space(*p))
        ++p;
    const char* stop = token_end_in_block(p, in.end);
    if (stop < in.end && stop > p && static_cast<std::size_t>(stop - p) <= token_max) {
        in.pos = stop;
        text = p;
        len = static_cast<std::size_t>(stop - p);
        return token_ok;
    }
    in.pos = p;
    return next_token_across_blocks(in, text, len);
}

#endif
