// The report's text, gathered in one large buffer and written to standard
// output in blocks.  Numbers come out byte for byte as printf prints them.
#ifndef DATAFILE_OUTPUT_H
#define DATAFILE_OUTPUT_H

#include "datafile/format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Room that one put may need: what a format call needs, the most of them
// all, after a label of the echo's (at most 16 bytes), so that one check
// makes room for both.
constexpr std::size_t output_label_max = 16;
constexpr std::size_t output_item_max = output_label_max + format_fixed_max;

struct output {
    std::FILE* file;   // where full blocks go; null discards them
    char* buf;         // caller's buffer of at least output_item_max bytes
    char* pos;         // next free byte
    char* end;
    bool failed;       // a write to the stream failed
    bool keep_line;    // a flush keeps the line being written (output_keep_last_line)
};

// Gathers text in buf[0..size-1] and writes it to f whenever it fills up.
void output_to_stream(output& out, std::FILE* f, char* buf, std::size_t size);

// Gathers text in buf as above and throws each full buffer away.
void output_discard(output& out, char* buf, std::size_t size);

// Gathers text in buf and, whenever it fills up, throws away all of it but
// the line being written, so that a message printed last can be taken from
// buf whatever was printed before it: reading without the echo.  A line
// longer than size - output_item_max (size must exceed output_item_max)
// loses its start, which no message is.
void output_keep_last_line(output& out, char* buf, std::size_t size);

// The last line gathered by output_keep_last_line, without its "\n": its
// text in out.buf, and its length.
std::size_t output_last_line(const output& out, const char*& text);

// Writes what is gathered; false once any write has failed.
bool output_flush(output& out);

// Makes room for one item of up to output_item_max bytes.
inline void reserve(output& out)
{
    if (static_cast<std::size_t>(out.end - out.pos) < output_item_max)
        output_flush(out);
}

// Text longer than the room left: copied a buffer at a time, flushing
// between.
void put_text_flushing(output& out, const char* s, std::size_t len);

inline void put_text(output& out, const char* s, std::size_t len)
{
    if (static_cast<std::size_t>(out.end - out.pos) < len)
        return put_text_flushing(out, s, len);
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

void put_int(output& out, int v);             // as "%d"
void put_count(output& out, std::uint64_t v); // as "%llu"

inline void put_lf(output& out, double v)     // as "%lf"
{
    reserve(out);
    out.pos = format_lf(out.pos, v);
}

inline void put_9lf(output& out, double v)    // as "%.9lf"
{
    reserve(out);
    out.pos = format_9lf(out.pos, v);
}

// A number that goes up by one, as the observation index of each line: its
// digits are kept as text, right-aligned in digits[0..15], and a step
// carries through the nines only.  Starts at 0.  The bytes after the digits
// let the number be copied with one fixed-size move.
struct decimal_counter {
    char digits[32];
    int first;  // digits[first..15] is the number
};

void counter_start(decimal_counter& c);

inline void counter_step(decimal_counter& c)
{
    int i = 15;
    for (; c.digits[i] == '9'; --i)
        c.digits[i] = '0';
    if (i < c.first)
        c.first = i;
    ++c.digits[i];
}

// Writes the counter's number, as "%d" would.
inline void put_counter(output& out, const decimal_counter& c)
{
    reserve(out);
    std::memcpy(out.pos, c.digits + c.first, 16);
    out.pos += 16 - c.first;
}

#endif
