// regfit_read_problem and regfit_read_problem_text: a data file read by the
// program's own reader, without its echo, the message of a failure kept.
#include "regfit_c/regfit_c.h"

#include "datafile/input.h"
#include "datafile/messages.h"
#include "datafile/open_file.h"
#include "datafile/output.h"
#include "datafile/read.h"
#include "datafile/storage.h"
#include "regfit_c/checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace regfit_c_detail;

namespace {

// What one reading needs besides the problem: the input and its block, the
// output that keeps the message printed last (the reader's failure or the
// allocation error), and on Windows the path in UTF-16.  Taken from the
// heap, as a caller's thread may have a small stack.
struct reading {
    input in;
    output out;
    char out_block[4 * output_item_max];
    char in_block[input_block_size];
#ifdef _WIN32
    wchar_t path_units[path_units_max];
#endif
};

// The message for the caller: at most size - 1 bytes of text, terminated.
void give_message(char* message, std::size_t size, const char* text, std::size_t len)
{
    if (!message || size == 0)
        return;
    std::size_t n = len < size - 1 ? len : size - 1;
    std::memcpy(message, text, n);
    message[n] = '\0';
}

// The line printed last, the message, and the code.
int failure(reading& r, int code, char* message, std::size_t size)
{
    const char* text;
    std::size_t len = output_last_line(r.out, text);
    give_message(message, size, text, len);
    return code;
}

std::size_t count_of(int n)
{
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// p <- storage for a * b doubles (or pointers), null for none; false when
// the size overflows or the heap refuses.
template <typename T>
bool take(T*& p, std::size_t a, std::size_t b = 1)
{
    p = nullptr;
    if (a == 0 || b == 0)
        return true;
    if (a > max_doubles / b)
        return false;
    p = static_cast<T*>(allocate(a * b * sizeof(T)));
    return p != nullptr;
}

void free_arrays(regfit_problem& p)
{
    std::free(p.w);
    std::free(p.y);
    std::free(p.x);
    std::free(p.c);
    std::free(p.d);
    p = regfit_problem{};
}

// The arrays of the problem and the reader's storage over them.  The
// reader places constraint q at s.par[s.npr + q]; with npr not positive it
// reads a constraint as its value alone whatever npr is, so it is given
// npr = 0 and every value has its place, at the start of d.
bool take_arrays(regfit_problem& p, storage& s, double**& x_rows, double**& c_rows)
{
    std::size_t npt = count_of(p.npt), npr = count_of(p.npr), nc = count_of(p.nc);
    x_rows = c_rows = nullptr;
    bool ok = take(p.w, npt) && take(p.y, npt) && take(p.x, npt, npr) && take(x_rows, npt) &&
              take(p.c, nc, npr) && take(c_rows, nc) && take(p.d, nc == 0 ? 0 : npr + nc);
    if (!ok) {
        std::free(x_rows);
        std::free(c_rows);
        free_arrays(p);
        return false;
    }
    s = storage{};
    s.npt = p.npt;
    s.window = p.npt;
    s.npr = static_cast<int>(npr);
    s.nc = p.nc;
    s.w = p.w;
    s.y = p.y;
    s.x = npr > 0 ? x_rows : nullptr;
    s.x_block = p.x;
    s.c = npr > 0 ? c_rows : nullptr;
    s.c_block = p.c;
    s.par = p.d;
    return true;
}

// The whole reading from in: header, arrays, records, what follows them.
int read_from(reading& r, regfit_problem& p, char* message, std::size_t size)
{
    silent_sink reader{r.out};
    int npt, npr, nc;
    if (!read_header(r.in, reader, npt, npr, nc))
        return failure(r, REGFIT_BAD_FILE, message, size);
    p.npt = npt;
    p.npr = npr;
    p.nc = nc;
    storage s;
    double** x_rows;
    double** c_rows;
    if (!take_arrays(p, s, x_rows, c_rows)) {
        print_allocation_error(r.out, npt, npr, nc);
        return failure(r, REGFIT_NO_MEMORY, message, size);
    }
    double ss;
    bool ok = read_records(r.in, reader, s, ss);
    std::free(x_rows);
    std::free(c_rows);
    if (!ok) {
        free_arrays(p);
        return failure(r, REGFIT_BAD_FILE, message, size);
    }
    p.ss = ss;
    p.data_left = data_follows(r.in) ? 1 : 0;
    // The values of the constraints, after the room the reader left for the
    // estimates.
    if (p.d && s.npr > 0)
        std::memmove(p.d, p.d + s.npr, count_of(nc) * sizeof(double));
    give_message(message, size, "", 0);
    return REGFIT_OK;
}

// The checks both forms begin with; *problem is cleared where it is given.
bool arguments_given(const void* source, regfit_problem* problem, char* message,
                     std::size_t size)
{
    if (problem)
        *problem = regfit_problem{};
    if (source && problem)
        return true;
    const char* text = regfit_strerror(REGFIT_NULL_ARRAY);
    give_message(message, size, text, std::strlen(text));
    return false;
}

// The data file at the UTF-8 path, opened for reading in binary mode as
// the program opens it: on Windows in UTF-16 (open_file.h), a path that is
// not UTF-8 opening nothing; elsewhere its bytes, as fopen takes them.
std::FILE* open_path(reading& r, const char* path)
{
#ifdef _WIN32
    if (!utf16_of_utf8_path(path, r.path_units, path_units_max))
        return nullptr;
    return open_data_file(r.path_units);
#else
    (void)r;
    return std::fopen(path, "rb");
#endif
}

// The opening error, whole, in storage of its own: the reading's block
// keeps only the end of a line longer than itself, and a path may be far
// longer.
int opening_failure(const char* path, char* message, std::size_t size)
{
    std::size_t room = std::strlen(path) + 2 * output_item_max;
    char* block = static_cast<char*>(allocate(room));
    if (!block) {
        const char* text = regfit_strerror(REGFIT_NO_MEMORY);
        give_message(message, size, text, std::strlen(text));
        return REGFIT_NO_MEMORY;
    }
    output out;
    output_keep_last_line(out, block, room);
    print_opening_error(out, path);
    const char* text;
    std::size_t len = output_last_line(out, text);
    give_message(message, size, text, len);
    std::free(block);
    return REGFIT_CANNOT_OPEN;
}

reading* take_reading(char* message, std::size_t size)
{
    reading* r = static_cast<reading*>(allocate(sizeof(reading)));
    if (!r) {
        const char* text = regfit_strerror(REGFIT_NO_MEMORY);
        give_message(message, size, text, std::strlen(text));
        return nullptr;
    }
    output_keep_last_line(r->out, r->out_block, sizeof r->out_block);
    return r;
}

} // namespace

extern "C" int regfit_read_problem(const char* path, regfit_problem* problem, char* message,
                                   size_t message_size)
{
    if (!arguments_given(path, problem, message, message_size))
        return REGFIT_NULL_ARRAY;
    reading* r = take_reading(message, message_size);
    if (!r)
        return REGFIT_NO_MEMORY;

    // In binary mode, in large blocks of the reader's own, as the program
    // reads it.
    int result;
    std::FILE* f = open_path(*r, path);
    if (!f) {
        result = opening_failure(path, message, message_size);
    } else {
        std::setvbuf(f, nullptr, _IONBF, 0);
        input_from_stream(r->in, f, r->in_block, sizeof r->in_block);
        result = read_from(*r, *problem, message, message_size);
        std::fclose(f);
    }
    std::free(r);
    return result;
}

extern "C" int regfit_read_problem_text(const char* text, size_t len, regfit_problem* problem,
                                        char* message, size_t message_size)
{
    const char* none = "";
    if (!arguments_given(text || len == 0 ? none : nullptr, problem, message, message_size))
        return REGFIT_NULL_ARRAY;
    reading* r = take_reading(message, message_size);
    if (!r)
        return REGFIT_NO_MEMORY;
    input_from_buffer(r->in, text ? text : none, len);
    int result = read_from(*r, *problem, message, message_size);
    std::free(r);
    return result;
}

extern "C" void regfit_free_problem(regfit_problem* problem)
{
    if (problem)
        free_arrays(*problem);
}
