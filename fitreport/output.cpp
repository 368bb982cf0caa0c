// The output buffer, its flush to the stream, and the puts of text and whole numbers.
#include "fitreport/output.h"

#include "fitreport/format.h"

#include <charconv>
#include <cstring>

// Gathers output in a caller's buffer between buf and end, with pos as the next free byte. Text
// and numbers are appended at pos, and a flush hands the bytes to the stream and rewinds pos.
// Bytes still in the buffer reach the stream only through a last output_flush.
void output_to_stream(output& out, std::FILE* f, char* buf, std::size_t size)
{
    out.file = f;
    out.buf = buf;
    out.pos = buf;
    out.end = buf + size;
    out.failed = false;
}

void output_discard(output& out, char* buf, std::size_t size)
{
    output_to_stream(out, nullptr, buf, size);
}

bool output_flush(output& out)
{
    std::size_t n = static_cast<std::size_t>(out.pos - out.buf);
    // A null file skips the write and counts as success; after one failure no further write is
    // tried.
    if (out.file && !out.failed && n > 0 && std::fwrite(out.buf, 1, n, out.file) != n)
        out.failed = true;
    // Rewinds even after a failure, so later puts still find room and the loss shows only in
    // failed.
    out.pos = out.buf;
    return !out.failed;
}

// With 100 bytes free in a 400-byte buffer, 600 bytes go in as 100, 400 and 100, with two flushes
// between. A buffer of size 0 would never make progress.
void put_text_flushing(output& out, const char* s, std::size_t len)
{
    while (len > 0) {
        if (out.pos == out.end)
            output_flush(out);
        std::size_t room = static_cast<std::size_t>(out.end - out.pos);
        std::size_t n = len < room ? len : room;
        std::memcpy(out.pos, s, n);
        out.pos += n;
        s += n;
        len -= n;
    }
}

void put_text(output& out, const char* s)
{
    put_text(out, s, std::strlen(s));
}

void put_int(output& out, int v)
{
    reserve(out);
    if (v >= 0 && v < 10) {  // the subscripts of most echo lines
        *out.pos++ = static_cast<char>('0' + v);
        return;
    }
    // to_chars writes no NUL; ptr is one past the last digit, hence the new pos.
    out.pos = std::to_chars(out.pos, out.end, v).ptr;
}

void put_count(output& out, std::uint64_t v)
{
    reserve(out);
    out.pos = std::to_chars(out.pos, out.end, v).ptr;
}

void counter_start(decimal_counter& c)
{
    // Fills with the character '0', not zero bytes, so the count starts as text.
    std::memset(c.digits, '0', sizeof c.digits);
    c.first = 15;
}
