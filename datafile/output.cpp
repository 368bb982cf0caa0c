// The output buffer, its flush to the stream, and the puts of text and whole numbers.
#include "datafile/output.h"

#include "datafile/format.h"

#include <charconv>
#include <cstring>

void output_to_stream(output& out, std::FILE* f, char* buf, std::size_t size)
{
    out.file = f;
    out.buf = buf;
    out.pos = buf;
    out.end = buf + size;
    out.failed = false;
    out.keep_line = false;
}

void output_discard(output& out, char* buf, std::size_t size)
{
    output_to_stream(out, nullptr, buf, size);
}

namespace {

// The start of the line that ends at end, which a line feed before it or
// from marks.
const char* line_start(const char* from, const char* end)
{
    const char* p = end;
    while (p > from && p[-1] != '\n')
        --p;
    return p;
}

// Keeps the line being written, moved to the start of the buffer, where it
// leaves room for another item; a longer one is thrown away with the rest.
void keep_last_line(output& out)
{
    const char* start = line_start(out.buf, out.pos);
    std::size_t n = static_cast<std::size_t>(out.pos - start);
    if (n > static_cast<std::size_t>(out.end - out.buf) - output_item_max)
        n = 0;
    std::memmove(out.buf, start, n);
    out.pos = out.buf + n;
}

} // namespace

void output_keep_last_line(output& out, char* buf, std::size_t size)
{
    output_to_stream(out, nullptr, buf, size);
    out.keep_line = true;
}

std::size_t output_last_line(const output& out, const char*& text)
{
    const char* end = out.pos > out.buf && out.pos[-1] == '\n' ? out.pos - 1 : out.pos;
    text = line_start(out.buf, end);
    return static_cast<std::size_t>(end - text);
}

bool output_flush(output& out)
{
    if (out.keep_line) {
        keep_last_line(out);
        return true;
    }
    std::size_t n = static_cast<std::size_t>(out.pos - out.buf);
    if (out.file && !out.failed && n > 0 && std::fwrite(out.buf, 1, n, out.file) != n)
        out.failed = true;
    out.pos = out.buf;
    return !out.failed;
}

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
    out.pos = std::to_chars(out.pos, out.end, v).ptr;
}

void put_count(output& out, std::uint64_t v)
{
    reserve(out);
    out.pos = format_whole(out.pos, v);
}

void counter_start(decimal_counter& c)
{
    std::memset(c.digits, '0', sizeof c.digits);
    c.first = 15;
}
