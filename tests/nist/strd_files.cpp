// Reading the data files and the certificates of the NIST StRD sets with
// the program's tokens and numbers (the files are opened in binary mode,
// and the reader takes any line end).
#include "tests/nist/strd_files.h"

#include "datafile/input.h"
#include "datafile/number.h"

#include <cstdio>
#include <cstring>

namespace {

// A file's tokens, with its path for the messages.
struct token_file {
    const char* path;
    std::FILE* f;
    input in;
    char block[1 << 16];
};

bool open_file(token_file& t, const char* path)
{
    t.path = path;
    t.f = std::fopen(path, "rb");
    if (!t.f) {
        std::printf("%s: cannot be opened\n", path);
        return false;
    }
    input_from_stream(t.in, t.f, t.block, sizeof t.block);
    return true;
}

bool fail(const token_file& t, const char* what, const char* why)
{
    std::printf("%s: %s: %s\n", t.path, what, why);
    return false;
}

// The next token of t, or false with a message saying what was missing.
bool next(token_file& t, const char* what, const char*& text, std::size_t& len)
{
    switch (next_token(t.in, text, len)) {
    case token_ok:
        return true;
    case token_end:
        return fail(t, what, "end of file");
    case token_too_long:
        return fail(t, what, "token too long");
    case token_read_error:
        break;
    }
    return fail(t, what, "read error");
}

bool next_real(token_file& t, const char* what, double& v)
{
    const char* text;
    std::size_t len;
    return next(t, what, text, len) &&
           (parse_real(text, len, v) == number_ok || fail(t, what, "not a number"));
}

bool next_int(token_file& t, const char* what, int& v)
{
    const char* text;
    std::size_t len;
    return next(t, what, text, len) &&
           (parse_int(text, len, v) == number_ok || fail(t, what, "not a whole number"));
}

// Whether the token text[0..len-1] is word.
bool is_word(const char* text, std::size_t len, const char* word)
{
    return len == std::strlen(word) && std::memcmp(text, word, len) == 0;
}

bool expect(token_file& t, const char* word)
{
    const char* text;
    std::size_t len;
    return next(t, word, text, len) && (is_word(text, len, word) || fail(t, word, "expected here"));
}

bool read_records(token_file& t, strd_problem& p)
{
    int nc;
    if (!next_int(t, "npt", p.npt) || !next_int(t, "npr", p.npr) || !next_int(t, "nc", nc))
        return false;
    if (p.npt <= 0 || p.npr <= 0 || nc != 0)
        return fail(t, "header", "not npt > 0, npr > 0 and nc = 0");
    std::size_t npt = static_cast<std::size_t>(p.npt), npr = static_cast<std::size_t>(p.npr);
    p.w.assign(npt, 0.0);
    p.y.assign(npt, 0.0);
    p.x.assign(npt * npr, 0.0);
    for (std::size_t k = 0; k < npt; ++k) {
        if (!next_real(t, "w", p.w[k]) || !next_real(t, "y", p.y[k]))
            return false;
        for (std::size_t j = 0; j < npr; ++j)
            if (!next_real(t, "x", p.x[k * npr + j]))
                return false;
    }
    return true;
}

// The parameters' lines, then resid_sd, rsq and dof; rsq_centered, which
// the report's uncentred R-sq has no use for, is not read.
bool read_certified(token_file& t, strd_certificate& c)
{
    c.estimate.clear();
    c.stddev.clear();
    for (;;) {
        const char* text;
        std::size_t len;
        if (!next(t, "param or resid_sd", text, len))
            return false;
        if (is_word(text, len, "resid_sd"))
            break;
        if (!is_word(text, len, "param"))
            return fail(t, "param or resid_sd", "expected here");
        int j;
        double estimate, stddev;
        if (!next_int(t, "param", j) || !next_real(t, "estimate", estimate) ||
            !next_real(t, "stddev", stddev))
            return false;
        if (j != static_cast<int>(c.estimate.size()))
            return fail(t, "param", "parameters not numbered in order from 0");
        c.estimate.push_back(estimate);
        c.stddev.push_back(stddev);
    }
    double rsq;
    return next_real(t, "resid_sd", c.resid_sd) && expect(t, "rsq") &&
           next_real(t, "rsq", rsq) && expect(t, "dof") && next_int(t, "dof", c.dof);
}

// Reads the file at path with read, and closes it; a read error of the
// stream is an error even where read got what it needed.
template <typename T>
bool read_file(const char* path, T& result, bool (*read)(token_file&, T&))
{
    static token_file t;  // its 64 KiB block is not for the stack
    if (!open_file(t, path))
        return false;
    bool ok = read(t, result);
    if (ok && t.in.failed)
        ok = fail(t, "file", "read error");
    std::fclose(t.f);
    return ok;
}

} // namespace

bool read_problem(const char* path, strd_problem& p)
{
    return read_file(path, p, read_records);
}

bool read_certificate(const char* path, strd_certificate& c)
{
    return read_file(path, c, read_certified);
}
