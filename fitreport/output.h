// The report's text, gathered in one large buffer and written to standard
// output in blocks.  Numbers come out byte for byte as printf prints them.
#ifndef FITREPORT_OUTPUT_H
#define FITREPORT_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Room that one put call of a number may need at most: "%lf" of the largest
// double has 309 digits before the point.
constexpr std::size_t output_item_max = 400;

struct output {
    std::FILE* file;   // where full blocks go; null discards them
    char* buf;         // caller's buffer of at least output_item_max bytes
    char* pos;         // next free byte
    char* end;
    bool failed;       // a write to the stream failed
};

// Gathers text in buf[0..size-1] and writes it to f whenever it fills up.
void output_to_stream(output& out, std::FILE* f, char* buf, std::size_t size);

// Gathers text in buf as above and throws each full buffer away.
void output_discard(output& out, char* buf, std::size_t size);

// Writes what is gathered; false once any write has failed.
bool output_flush(output& out);

void put_text_slow(output& out, const char* s, std::size_t len);

inline void put_text(output& out, const char* s, std::size_t len)
{
    if (static_cast<std::size_t>(out.end - out.pos) < len)
        return put_text_slow(out, s, len);
    std::memcpy(out.pos, s, len);
    out.pos += len;
}

void put_text(output& out, const char* s);   // NUL-terminated

// A string literal, its length known where it is written.
template <std::size_t size>
inline void put_literal(output& out, const char (&s)[size])
{
    put_text(out, s, size - 1);
}

inline void put_char(output& out, char ch)
{
    if (out.pos == out.end)
        output_flush(out);
    *out.pos++ = ch;
}
void put_int(output& out, int v);            // as "%d"
void put_count(output& out, std::uint64_t v); // as "%llu"
void put_lf(output& out, double v);          // as "%lf"
void put_9lf(output& out, double v);         // as "%.9lf"

#endif
