/*
 * golden_msvc PATH: the C interface from a program built as an MSVC user
 * builds one (clang-cl in MSVC mode, linked by lld-link against the .zip's
 * regfit_c.h and regfit_c.lib), run under wine.  It reads the data file at
 * PATH (UTF-16 on its command line, given to regfit_read_problem in UTF-8),
 * fits it, and writes every figure of its golden file but the source line,
 * in the golden format (tests/bindings/README.md), for a problem whose fit
 * is a result (code 0).  No MSVC C runtime is at hand, so the program has
 * its own entry point, takes no C library function, and calls kernel32
 * alone (tests/msvc/kernel32.def); its exit status is 0, or 1 with the
 * failing call's message written.
 */
#include <regfit_c/regfit_c.h>

#include <stddef.h>
#include <stdint.h>

/* The kernel32 functions used, declared as windows.h declares them. */
typedef void* HANDLE;
typedef unsigned long DWORD;
typedef int BOOL;
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define CP_UTF8 65001u
__declspec(dllimport) HANDLE __stdcall GetStdHandle(DWORD which);
__declspec(dllimport) BOOL __stdcall WriteFile(HANDLE file, const void* buffer, DWORD bytes,
                                               DWORD* written, void* overlapped);
__declspec(dllimport) const wchar_t* __stdcall GetCommandLineW(void);
__declspec(dllimport) int __stdcall WideCharToMultiByte(unsigned code_page, DWORD flags,
                                                        const wchar_t* s, int len, char* out,
                                                        int room, const char* default_char,
                                                        BOOL* used_default);
__declspec(dllimport) HANDLE __stdcall GetProcessHeap(void);
__declspec(dllimport) void* __stdcall HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned code);

/* The MSVC compilers reference this symbol from any code with floating
 * point; the C runtime would define it. */
int _fltused = 0;

static HANDLE out;

static size_t length(const char* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

static void write_text(const char* s)
{
    DWORD written;
    WriteFile(out, s, (DWORD)length(s), &written, NULL);
}

/* Ends the program with the message, when a call fails. */
static void fail(const char* what, const char* message)
{
    write_text("FAIL: ");
    write_text(what);
    write_text(": ");
    write_text(message);
    write_text("\n");
    ExitProcess(1);
}

static void* take(size_t count)
{
    void* p = HeapAlloc(GetProcessHeap(), 0, (count > 0 ? count : 1) * sizeof(double));
    if (!p)
        fail("HeapAlloc", "no storage");
    return p;
}

/* A line of the golden format being made: NAME, [i] and [j] where given,
 * then its value. */
typedef struct line {
    char s[96];
    size_t n;
} line;

static void add(line* l, const char* s)
{
    while (*s && l->n < sizeof l->s - 2)
        l->s[l->n++] = *s++;
}

static void add_int(line* l, int v)
{
    char digits[12];
    int n = 0;
    unsigned u = v < 0 ? 0u - (unsigned)v : (unsigned)v;
    if (v < 0)
        add(l, "-");
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u > 0);
    while (n > 0) {
        char c[2] = {digits[--n], '\0'};
        add(l, c);
    }
}

static void add_index(line* l, int i)
{
    add(l, "[");
    add_int(l, i);
    add(l, "]");
}

static void end(line* l)
{
    l->s[l->n++] = '\n';
    l->s[l->n] = '\0';
    write_text(l->s);
}

static void put_int(const char* name, int v)
{
    line l = {{0}, 0};
    add(&l, name);
    add(&l, " ");
    add_int(&l, v);
    end(&l);
}

/* NAME[i][j] (each index where it is not negative), then the 16 hex digits
 * of the bits of v, or "nan". */
static void put(const char* name, int i, int j, double v)
{
    static const char hex[] = "0123456789abcdef";
    line l = {{0}, 0};
    union {
        double v;
        uint64_t b;
    } bits;
    int k;
    add(&l, name);
    if (i >= 0)
        add_index(&l, i);
    if (j >= 0)
        add_index(&l, j);
    add(&l, " ");
    if (v != v) {
        add(&l, "nan");
    } else {
        bits.v = v;
        for (k = 60; k >= 0; k -= 4) {
            char c[2] = {hex[(bits.b >> k) & 15u], '\0'};
            add(&l, c);
        }
    }
    end(&l);
}

/* The path on the command line, after the program's name, in UTF-8. */
static char* path_argument(void)
{
    const wchar_t* s = GetCommandLineW();
    char* path;
    int room;
    if (*s == L'"') {
        ++s;
        while (*s && *s != L'"')
            ++s;
        if (*s)
            ++s;
    } else {
        while (*s && *s != L' ' && *s != L'\t')
            ++s;
    }
    while (*s == L' ' || *s == L'\t')
        ++s;
    room = WideCharToMultiByte(CP_UTF8, 0, s, -1, NULL, 0, NULL, NULL);
    if (room <= 1)
        fail("the command line", "no path");
    path = take((size_t)room);
    WideCharToMultiByte(CP_UTF8, 0, s, -1, path, room, NULL, NULL);
    return path;
}

static double clamped(double v)
{
    return v <= 0 ? 0.0 : v;
}

void start(void)
{
    regfit_problem p;
    char message[1024];
    double *par, *a, *resid, *cov[2], *var[2], *yhat, s2, sumw, stats[REGFIT_NSTATS];
    const char* names[2] = {"cov", "cov_constrained"};
    int npr, nc, n, j, k, kind, code;

    out = GetStdHandle(STD_OUTPUT_HANDLE);
    code = regfit_read_problem(path_argument(), &p, message, sizeof message);
    if (code != REGFIT_OK)
        fail("regfit_read_problem", message);
    npr = p.npr;
    nc = p.nc;
    n = npr + nc;
    par = take((size_t)n);
    a = take((size_t)n * (size_t)n);
    resid = take((size_t)p.npt);
    yhat = take((size_t)p.npt);
    code = regfit_fit(REGFIT_ROW_MAJOR, p.npt, npr, nc, p.x, npr, p.y, p.w, p.c, npr, p.d, par,
                      a, n, resid, &s2, &sumw);
    if (code != REGFIT_OK)
        fail("regfit_fit", regfit_strerror(code));
    for (kind = 0; kind < 2; ++kind) {
        int which = kind == 0 ? REGFIT_UNCONSTRAINED : REGFIT_CONSTRAINED;
        cov[kind] = take((size_t)npr * (size_t)npr);
        var[kind] = take((size_t)p.npt);
        code = regfit_covariance(npr, nc, which, par, a, n, s2, cov[kind], npr);
        if (code != REGFIT_OK)
            fail("regfit_covariance", regfit_strerror(code));
        code = regfit_predict(REGFIT_ROW_MAJOR, p.npt, npr, nc, which, p.x, npr, par, a, n, s2,
                              yhat, var[kind]);
        if (code != REGFIT_OK)
            fail("regfit_predict", regfit_strerror(code));
    }
    code = regfit_statistics(p.npt, npr, p.y, p.w, s2, sumw, stats);
    if (code != REGFIT_OK)
        fail("regfit_statistics", regfit_strerror(code));

    put_int("npt", p.npt);
    put_int("npr", npr);
    put_int("nc", nc);
    put_int("data_left", p.data_left);
    /* regfit_fit gave REGFIT_OK: reg_fit's factorization completed (its
     * result 0), and the diagnosis found nothing (code 0). */
    put_int("result", REGFIT_OK);
    put_int("code", REGFIT_OK);
    for (j = 0; j < npr; ++j)
        put("estimate", j, -1, par[j]);
    for (j = 0; j < nc; ++j)
        put("multiplier", j, -1, par[npr + j]);
    put("s2", -1, -1, s2);
    put("sumw", -1, -1, sumw);
    for (j = 0; j < npr; ++j)
        put("se", j, -1, __builtin_sqrt(cov[0][j * npr + j]));
    for (j = 0; j < npr; ++j)
        put("se_constrained", j, -1, __builtin_sqrt(clamped(cov[1][j * npr + j])));
    for (kind = 0; kind < 2; ++kind)
        for (j = 0; j < npr * npr; ++j)
            put(names[kind], j / npr, j % npr, cov[kind][j]);
    put("ss", -1, -1, stats[REGFIT_STAT_SS]);
    put("rsq", -1, -1, stats[REGFIT_STAT_RSQ]);
    put("reg_ms", -1, -1, stats[REGFIT_STAT_REG_MS]);
    put("f", -1, -1, stats[REGFIT_STAT_F]);
    put("res_ms", -1, -1, stats[REGFIT_STAT_RES_MS]);
    put("res_stdev", -1, -1, stats[REGFIT_STAT_RES_STDEV]);
    for (k = 0; k < p.npt; ++k) {
        put("resid", k, -1, resid[k]);
        put("fitted", k, -1, yhat[k]);
        put("var", k, -1, var[0][k]);
        put("var_constrained", k, -1, var[1][k]);
    }
    regfit_free_problem(&p);
    ExitProcess(0);
}
