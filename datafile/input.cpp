// The data file's bytes in padded blocks (UTF-16 decoded into UTF-8), its tokens, and the lines they start on.
#include "datafile/input.h"

#include "datafile/utf16_to_utf8.h"

#include <cstring>

namespace {

// The UTF-8 byte order mark, skipped where the input starts with it.
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";
constexpr std::size_t byte_order_mark_size = sizeof byte_order_mark - 1;

bool starts_with_byte_order_mark(const char* p, std::size_t size)
{
    return size >= byte_order_mark_size &&
           std::memcmp(p, byte_order_mark, byte_order_mark_size) == 0;
}

// The encoding that a UTF-16 byte order mark at p names, or encoding_bytes.
input_encoding utf16_mark(const char* p, std::size_t size)
{
    if (size >= 2 && p[0] == '\xFF' && p[1] == '\xFE')
        return encoding_utf16_little_endian;
    if (size >= 2 && p[0] == '\xFE' && p[1] == '\xFF')
        return encoding_utf16_big_endian;
    return encoding_bytes;
}

// Makes the input UTF-16 of encoding e from raw..raw_end-1 on, the mark
// passed.
void start_utf16(input& in, input_encoding e, const char* raw, const char* raw_end)
{
    in.encoding = e;
    in.raw = raw;
    in.raw_end = raw_end;
    in.odd_byte = -1;
    in.high_surrogate = 0;
    in.padded = false;
    in.begin = in.pos = in.end = in.decoded;
}

// Reads the next block of the stream into in.block and returns its size:
// 0 at the end of the input (a buffer has no stream) and on an error of the
// stream, which sets in.failed.
std::size_t read_block(input& in)
{
    if (!in.file || in.failed)
        return 0;
    std::size_t n = std::fread(in.block, 1, in.block_size - input_padding, in.file);
    if (n == 0)
        in.failed = std::ferror(in.file) != 0;
    return n;
}

// More UTF-16 bytes: the next block from the stream, if any; false at its
// end or on an error.
bool take_utf16_bytes(input& in)
{
    std::size_t n = read_block(in);
    if (n == 0)
        return false;
    in.raw = in.block;
    in.raw_end = in.block + n;
    return true;
}

// The next UTF-16 unit of the bytes at hand, the byte kept from those
// before them first; false when they run out first (a byte is then kept).
bool next_utf16_unit(input& in, std::uint32_t& unit)
{
    if (in.raw == in.raw_end)
        return false;
    std::uint32_t first;
    if (in.odd_byte >= 0) {
        first = static_cast<std::uint32_t>(in.odd_byte);
        in.odd_byte = -1;
    } else {
        first = static_cast<unsigned char>(*in.raw++);
        if (in.raw == in.raw_end) {
            in.odd_byte = static_cast<int>(first);
            return false;
        }
    }
    std::uint32_t second = static_cast<unsigned char>(*in.raw++);
    unit = in.encoding == encoding_utf16_big_endian ? first << 8 | second : second << 8 | first;
    return true;
}

// The next decoded block: the UTF-8 of as many units as fill it, taking
// more bytes from the stream as those at hand run out; at the end of the
// input, a high surrogate still kept and an odd last byte are U+FFFD each.
// False when the input ends, or the stream fails, before any byte.
bool refill_utf16(input& in)
{
    char* out = in.decoded;
    // Room at each step for the most one unit or the end writes, 6 bytes.
    char* full = in.decoded + sizeof in.decoded - 6;
    while (out <= full) {
        std::uint32_t unit;
        if (next_utf16_unit(in, unit)) {
            out += put_utf16_unit(out, in.high_surrogate, unit);
        } else if (!take_utf16_bytes(in)) {
            if (!in.failed) {
                out += end_utf16(out, in.high_surrogate);
                if (in.odd_byte >= 0)
                    out += put_utf8(out, replacement_character);
                in.odd_byte = -1;
            }
            break;
        }
    }
    in.begin = in.pos = in.decoded;
    in.end = out;
    return out > in.decoded;
}

// The line feeds in p..end-1, sixteen bytes a step: each unsigned lane of
// count adds one for every line feed in its column, for at most 255 steps
// before the lanes are added up, so no lane passes 255.  A comparison gives
// all ones (-1) in a lane that matches, and the mask keeps its low bit.
// Each lane operation is a plain byte operation, whatever vectors the
// target has.
std::uint64_t line_feeds(const char* p, const char* end)
{
    typedef vector_of<unsigned char, 16> lanes;
    std::uint64_t n = 0;
    while (end - p >= 16) {
        lanes count = {};
        const char* stop = end - p >= 16 * 255 ? p + 16 * 255 : p + (end - p) / 16 * 16;
        for (; p < stop; p += 16) {
            lanes b;
            std::memcpy(&b, p, sizeof b);
            count += ones_where_equal(b, static_cast<unsigned char>('\n'));
        }
        for (int i = 0; i < 16; ++i)
            n += lane(count, i);
    }
    for (; p < end; ++p)
        n += *p == '\n';
    return n;
}

// Takes the next block from the stream, once the one at hand is read to
// its end; false at the end of the input or on an error.  The line feeds of
// the bytes left behind are counted first, once.
bool refill(input& in)
{
    in.lines_before += line_feeds(in.begin, in.end);
    in.begin = in.end;
    if (in.encoding != encoding_bytes)
        return refill_utf16(in);
    std::size_t n = read_block(in);
    if (n == 0)
        return false;
    in.begin = in.pos = in.block;
    in.end = in.block + n;
    std::memset(in.block + n, 0, input_padding);
    // fread gives a whole block unless the stream ends, so a mark at the
    // start is whole in the first block.
    if (in.at_start) {
        in.at_start = false;
        if (input_encoding e = utf16_mark(in.block, n)) {
            start_utf16(in, e, in.block + 2, in.block + n);
            return refill_utf16(in);
        }
        if (starts_with_byte_order_mark(in.begin, n))
            in.begin = in.pos = in.block + byte_order_mark_size;
    }
    return true;
}

} // namespace

void input_from_stream(input& in, std::FILE* f, char* block, std::size_t block_size)
{
    in.file = f;
    in.block = block;
    in.block_size = block_size;
    in.begin = in.pos = in.end = block;
    in.lines_before = 0;
    in.failed = false;
    in.padded = true;
    in.at_start = true;
    in.encoding = encoding_bytes;
    std::memset(block, 0, input_padding);
}

void input_from_buffer(input& in, const char* data, std::size_t size)
{
    in.file = nullptr;
    in.block = nullptr;
    in.block_size = 0;
    in.lines_before = 0;
    in.failed = false;
    in.padded = false;
    in.at_start = false;
    in.encoding = encoding_bytes;
    if (input_encoding e = utf16_mark(data, size)) {
        start_utf16(in, e, data + 2, data + size);
        return;
    }
    in.end = data + size;
    if (starts_with_byte_order_mark(data, size))
        data += byte_order_mark_size;
    in.begin = in.pos = data;
}

// A token held in the spill buffer began in a block left since, and ran to
// that block's end: with no line feed inside a token, its line is the one
// the block at hand begins on.
std::uint64_t token_line(const input& in, const char* text)
{
    const char* start = text == in.spill ? in.begin : text;
    return 1 + in.lines_before + line_feeds(in.begin, start);
}

token_status next_token_across_blocks(input& in, const char*& text, std::size_t& len)
{
    text = in.spill;
    len = 0;
    for (;;) {
        while (in.pos < in.end && is_space(*in.pos))
            ++in.pos;
        if (in.pos < in.end)
            break;
        if (!refill(in))
            return in.failed ? token_read_error : token_end;
    }

    // The usual case: the token ends inside the block and is used in place.
    const char* start = in.pos;
    const char* stop = token_end_in_block(in.pos, in.end);
    if (stop < in.end) {
        in.pos = stop;
        text = start;
        len = static_cast<std::size_t>(stop - start);
        if (len <= token_max)
            return token_ok;
        len = token_max;
        return token_too_long;
    }

    // The token reaches the end of the block: gather it across blocks.
    bool too_long = false;
    for (;;) {
        std::size_t n = static_cast<std::size_t>(stop - in.pos);
        std::size_t room = token_max - len;
        if (n > room)
            too_long = true;
        std::memcpy(in.spill + len, in.pos, n < room ? n : room);
        len += n < room ? n : room;
        in.pos = stop;
        if (stop < in.end)
            break;
        if (!refill(in)) {
            if (in.failed) {
                len = 0;
                return token_read_error;
            }
            break;
        }
        stop = token_end_in_block(in.pos, in.end);
    }
    return too_long ? token_too_long : token_ok;
}
