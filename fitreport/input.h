// The bytes of a data file, taken from an open stream in large blocks or
// from a buffer in memory, and the whitespace-separated tokens they hold.
#ifndef FITREPORT_INPUT_H
#define FITREPORT_INPUT_H

#include <cstddef>
#include <cstdio>

// Longest token kept; longer ones cannot be a number of the data file (the
// exact decimal expansion of any double is shorter) and are rejected whole.
constexpr std::size_t token_max = 4096;

// Results of next_token.
enum token_status {
    token_ok,         // the token is text[0..len-1]
    token_end,        // end of input before any token
    token_too_long,   // the token had more than token_max bytes; text holds
                      // the first token_max and the rest was skipped
    token_read_error  // the stream reported an error
};

struct input {
    std::FILE* file;           // stream the blocks come from; null for a buffer
    char* block;               // caller's block of block_size bytes
    std::size_t block_size;
    const char* pos;           // unread bytes of the current block: pos..end-1
    const char* end;
    bool failed;               // the stream reported an error
    char spill[token_max];     // a token that runs across two blocks
};

// Reads f in blocks of block_size bytes into block, which the caller owns.
void input_from_stream(input& in, std::FILE* f, char* block, std::size_t block_size);

// Reads the size bytes at data, which must stay valid while in is used.
void input_from_buffer(input& in, const char* data, std::size_t size);

// Tokens are separated by the C locale's white space: space, \t, \n, \v, \f
// and \r (so CRLF line ends read as plain ones); every other byte, NUL
// included, belongs to a token.  On token_ok and token_too_long, text and
// len give the token, valid until the next call; otherwise len is 0.
int next_token(input& in, const char*& text, std::size_t& len);

#endif
