// Whitespace-separated tokens of a data file, and the numbers they spell.
#ifndef FITREPORT_TOKEN_H
#define FITREPORT_TOKEN_H

#include <cstddef>
#include <cstdio>

// Longest token kept; longer ones cannot be a number of the data file (the
// exact decimal expansion of any double is shorter) and are rejected whole.
constexpr std::size_t token_max = 4096;

// Results of next_token.
enum token_status {
    token_ok,         // text[0..len-1] holds the token, text[len] is NUL
    token_end,        // end of file before any token
    token_too_long,   // the token had more than token_max bytes; the first
                      // token_max are kept and the rest was skipped
    token_read_error  // the stream reported an error
};

// Results of parse_int and parse_real.
enum number_status {
    number_ok,
    number_invalid,      // the whole token is not a number of the kind read
    number_out_of_range  // a well-formed number the type cannot hold
};

struct token_stream {
    std::FILE* file;
    std::size_t len;
    char text[token_max + 1];
};

// Tokens are separated by the C locale's white space: space, \t, \n, \v, \f
// and \r (so CRLF line ends read as plain ones).  Nothing after the end of
// the last token asked for is read but the one character ending it.
int next_token(token_stream& ts);

// The parsers read s[0..len-1] as one whole token, and require s[len] to be
// NUL, as token_stream.text has it.  On any result but number_ok, v is left
// as it was.

// A whole token of optional sign and decimal digits, within int range.
int parse_int(const char* s, std::size_t len, int& v);

// A whole token read as a double in the C locale: optional sign, then
// digits with an optional fraction (".5" and "5." included) and an optional
// exponent, or one of "inf", "infinity" and "nan" in any case.  The result is
// the correctly rounded double; values too small become subnormal or zero, a
// finite literal too large for a double is out of range.
int parse_real(const char* s, std::size_t len, double& v);

#endif
