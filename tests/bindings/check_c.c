/*
 * check_c GOLDEN...: the C interface against the golden files of the C++
 * library, run in the source tree.  For each golden file it reads the data
 * file the file names with regfit_read_problem, fits it with regfit_fit and
 * predicts, and writes every figure in the golden format (README.md beside
 * this file); the text must be the golden file's, byte for byte, and where
 * every weight is 1, fitting with null weights (unit ones) must write it
 * too.  Where an accumulator can take the problem (its counts are those of
 * a fit), the same fit in chunks through an accumulator of ordered sums,
 * chunks of 1, 2, ..., 7 rows in turn, must write the same text, both ways.
 * Where an accumulator of exact sums takes it, the fit through exact sums
 * must give the same bits (the saved bytes after each pass, the code and
 * diagnosis, par, the factors, the residuals, s2, sumw and the statistics)
 * every way it is given the rows: in order in one chunk, shuffled in runs
 * of 1 to 7 rows in either layout, shuffled row by row, and over three
 * accumulators merged in two orders, once through their saved bytes; and
 * the digest of those bits must be that of golden/exact-digest.txt, made
 * on one machine and the same on every other.
 * Then the bytes of regfit_acc_save are read as docs/c-interface.md defines
 * them, by the offsets and sizes of its tables, and must be what was saved.
 * Written in C99, as a binding in C would be.
 */
#include <regfit_c/regfit_c.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The text made so far, growing. */
typedef struct text {
    char* s;
    size_t len, room;
} text;

static void append(text* t, const char* s)
{
    size_t n = strlen(s);
    if (t->len + n + 1 > t->room) {
        size_t room = 2 * (t->len + n + 1);
        char* grown = realloc(t->s, room);
        if (!grown) {
            printf("no storage for the text\n");
            exit(2);
        }
        t->s = grown;
        t->room = room;
    }
    memcpy(t->s + t->len, s, n + 1);
    t->len += n;
}

/* "NAME HEX\n", the bits of v as 16 hex digits; "nan" for every NaN. */
static void put(text* t, const char* name, double v)
{
    char line[96];
    uint64_t b;
    memcpy(&b, &v, sizeof b);
    if (isnan(v))
        snprintf(line, sizeof line, "%s nan\n", name);
    else
        snprintf(line, sizeof line, "%s %08x%08x\n", name, (unsigned)(b >> 32),
                 (unsigned)(b & 0xffffffffu));
    append(t, line);
}

static void put_indexed(text* t, const char* name, int i, double v)
{
    char label[64];
    snprintf(label, sizeof label, "%s[%d]", name, i);
    put(t, label, v);
}

static void put_int(text* t, const char* name, long long v)
{
    char line[96];
    snprintf(line, sizeof line, "%s %lld\n", name, v);
    append(t, line);
}

/* A variance under the constraints, ready for its square root. */
static double clamped(double var)
{
    return var <= 0 ? 0.0 : var;
}

static void* take(size_t n)
{
    void* p = calloc(n > 0 ? n : 1, sizeof(double));
    if (!p) {
        printf("no storage\n");
        exit(2);
    }
    return p;
}

/* Everything the golden file holds after the fit's code and its diagnosis,
 * from the C interface. */
static int put_results(text* t, const regfit_problem* p, const double* w, const double* par,
                       const double* a, int lda, const double* resid, double s2, double sumw)
{
    int npr = p->npr, nc = p->nc, j, k, kind;
    size_t npt = (size_t)p->npt;
    double* cov[2];
    double* yhat = take(npt);
    double* var[2];
    double stats[REGFIT_NSTATS];
    const char* names[] = {"cov", "cov_constrained"};
    int code = 0;

    for (kind = 0; kind < 2; ++kind) {
        int which = kind == 0 ? REGFIT_UNCONSTRAINED : REGFIT_CONSTRAINED;
        cov[kind] = take((size_t)npr * (size_t)npr);
        var[kind] = take(npt);
        code = code ? code : regfit_covariance(npr, nc, which, par, a, lda, s2, cov[kind], npr);
        code = code ? code
                    : regfit_predict(REGFIT_ROW_MAJOR, p->npt, npr, nc, which, p->x, npr, par,
                                     a, lda, s2, yhat, var[kind]);
    }
    code = code ? code : regfit_statistics(p->npt, npr, p->y, w, s2, sumw, stats);
    if (code == 0) {
        for (j = 0; j < npr; ++j)
            put_indexed(t, "estimate", j, par[j]);
        for (j = 0; j < nc; ++j)
            put_indexed(t, "multiplier", j, par[npr + j]);
        put(t, "s2", s2);
        put(t, "sumw", sumw);
        for (j = 0; j < npr; ++j)
            put_indexed(t, "se", j, sqrt(cov[0][j * npr + j]));
        for (j = 0; j < npr; ++j)
            put_indexed(t, "se_constrained", j, sqrt(clamped(cov[1][j * npr + j])));
        for (kind = 0; kind < 2; ++kind)
            for (j = 0; j < npr * npr; ++j) {
                char label[64];
                snprintf(label, sizeof label, "%s[%d][%d]", names[kind], j / npr, j % npr);
                put(t, label, cov[kind][j]);
            }
        put(t, "ss", stats[REGFIT_STAT_SS]);
        put(t, "rsq", stats[REGFIT_STAT_RSQ]);
        put(t, "reg_ms", stats[REGFIT_STAT_REG_MS]);
        put(t, "f", stats[REGFIT_STAT_F]);
        put(t, "res_ms", stats[REGFIT_STAT_RES_MS]);
        put(t, "res_stdev", stats[REGFIT_STAT_RES_STDEV]);
        for (k = 0; k < p->npt; ++k) {
            put_indexed(t, "resid", k, resid[k]);
            put_indexed(t, "fitted", k, yhat[k]);
            put_indexed(t, "var", k, var[0][k]);
            put_indexed(t, "var_constrained", k, var[1][k]);
        }
    }
    for (kind = 0; kind < 2; ++kind) {
        free(cov[kind]);
        free(var[kind]);
    }
    free(yhat);
    return code;
}

/* One pass of an accumulator over the rows of p in chunks of 1, 2, ..., 7
 * rows in turn (the last what is left): the first pass (par null) or the
 * residual pass with the estimates par. */
static int chunks(regfit_accumulator* acc, const regfit_problem* p, const double* w,
                  const double* par, double centre, double* resid)
{
    int k, m, rows, code = REGFIT_OK;
    for (k = 0, m = 1; k < p->npt && code == REGFIT_OK; k += rows, m = m % 7 + 1) {
        const double* x = p->x + (size_t)k * (size_t)p->npr;
        const double* wk = w ? w + k : NULL;
        rows = p->npt - k < m ? p->npt - k : m;
        code = par ? regfit_acc_add_residuals(acc, k, REGFIT_ROW_MAJOR, rows, x, p->npr, p->y + k,
                                              wk, par, centre, resid + k)
                   : regfit_acc_add(acc, k, REGFIT_ROW_MAJOR, rows, x, p->npr, p->y + k, wk);
    }
    return code;
}

/* The fit of regfit_fit through an accumulator of ordered sums, in chunks:
 * the first pass, the solve and its diagnosis, and where the factorization
 * completed the residual pass and s2.  The code of the solve; -1, said,
 * where a step of the passes fails. */
static int fit_in_chunks(const regfit_problem* p, const double* w, double* par, double* a,
                         int lda, double* resid, double* s2, double* sumw,
                         regfit_diagnosis* diagnosis)
{
    regfit_accumulator* acc;
    double totals[REGFIT_NTOTALS];
    int step, code = regfit_acc_new(REGFIT_SUMS_ORDERED, p->npr, &acc);
    if (code == REGFIT_OK)
        code = chunks(acc, p, w, NULL, 0.0, NULL);
    if (code != REGFIT_OK) {
        printf("the first pass of the accumulator: %s\n", regfit_strerror(code));
        regfit_acc_free(acc);
        return -1;
    }
    code = regfit_acc_solve(acc, REGFIT_ROW_MAJOR, p->nc, p->c, p->npr, p->d, par, a, lda,
                            diagnosis);
    step = REGFIT_OK;
    if (diagnosis->factored) {
        step = regfit_acc_totals(acc, totals);
        if (step == REGFIT_OK)
            step = chunks(acc, p, w, par, totals[REGFIT_TOTAL_WY] / totals[REGFIT_TOTAL_SUMW],
                          resid);
        if (step == REGFIT_OK)
            step = regfit_acc_finish(acc, p->nc, s2, sumw, NULL);
    }
    regfit_acc_free(acc);
    if (step != REGFIT_OK) {
        printf("the residual pass of the accumulator: %s\n", regfit_strerror(step));
        return -1;
    }
    return code;
}

/* The golden text of the problem p, read from the file source, from the C
 * interface, fitted with the weights w (p->w, or null for unit weights) by
 * regfit_fit or, chunked, through an accumulator. */
static int golden_text(const char* source, const regfit_problem* p, const double* w, int chunked,
                       text* t)
{
    int code, result, diagnosed, n, lda;
    regfit_diagnosis diagnosis;
    double *par, *a, *resid, s2 = 0, sumw = 0;
    append(t, "source ");
    append(t, source);
    append(t, "\n");
    put_int(t, "npt", p->npt);
    put_int(t, "npr", p->npr);
    put_int(t, "nc", p->nc);
    put_int(t, "data_left", p->data_left);

    /* Storage only where the counts make sense; a fit that refuses them
     * reads none of it. */
    n = p->npr > 0 && p->nc >= 0 ? p->npr + p->nc : 1;
    lda = n;
    par = take((size_t)n);
    a = take((size_t)n * (size_t)n);
    resid = take(p->npt > 0 ? (size_t)p->npt : 1);
    if (chunked)
        code = fit_in_chunks(p, w, par, a, lda, resid, &s2, &sumw, &diagnosis);
    else
        code = regfit_fit(REGFIT_ROW_MAJOR, p->npt, p->npr, p->nc, p->x,
                          p->npr > 0 ? p->npr : 1, p->y, w, p->c, p->npr > 0 ? p->npr : 1, p->d,
                          par, a, lda, resid, &s2, &sumw);
    result = code;
    diagnosed = code == REGFIT_OK || code == REGFIT_SINGULAR ||
                (code >= REGFIT_NOT_FINITE && code <= REGFIT_ARITHMETIC_OVERFLOW);
    if (diagnosed && chunked) {
        /* The solve's diagnosis, which it made without the data. */
        if (diagnosis.code != code) {
            printf("regfit_acc_solve's diagnosis does not give its code %d\n", code);
            code = -1;
            diagnosed = 0;
        }
        result = diagnosis.factored ? REGFIT_OK : REGFIT_SINGULAR;
    } else if (diagnosed) {
        /* reg_fit's own result: whether its factorization completed. */
        if (regfit_diagnose(REGFIT_ROW_MAJOR, p->npt, p->npr, p->nc, p->x, p->npr, p->y, w, p->c,
                            p->npr, p->d, par, a, lda, s2, sumw, &diagnosis) != code ||
            diagnosis.code != code) {
            printf("regfit_diagnose does not give regfit_fit's code %d\n", code);
            code = -1;
            diagnosed = 0;
        }
        result = diagnosis.factored ? REGFIT_OK : REGFIT_SINGULAR;
    }
    put_int(t, "result", result);
    put_int(t, "code", code);
    if (diagnosed && code != REGFIT_OK) {
        put_int(t, "argument", diagnosis.argument);
        put_int(t, "row", diagnosis.row);
        put_int(t, "column", diagnosis.column);
        put(t, "value", diagnosis.value);
        put(t, "bound", diagnosis.bound);
    }
    if (diagnosed && result == REGFIT_OK)
        code = put_results(t, p, w, par, a, lda, resid, s2, sumw);
    else if (diagnosed || (code >= REGFIT_NEGATIVE_NC && code <= REGFIT_TOO_MANY_CONSTRAINTS))
        code = REGFIT_OK; /* a fit refused or diagnosed, which the golden file records */
    free(par);
    free(a);
    free(resid);
    return code;
}

/* Whether every weight of p is 1 (so too where there is none). */
static int unit_weights(const regfit_problem* p)
{
    int k;
    for (k = 0; k < p->npt; ++k)
        if (p->w[k] != 1.0)
            return 0;
    return 1;
}

/* The golden file's text, or null. */
static char* read_file(const char* path, size_t* len)
{
    FILE* f = fopen(path, "rb");
    char* s;
    long size;
    if (!f)
        return NULL;
    if (fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return NULL;
    }
    s = malloc((size_t)size + 1);
    if (s && fread(s, 1, (size_t)size, f) != (size_t)size) {
        free(s);
        s = NULL;
    }
    fclose(f);
    if (s)
        s[size] = '\0';
    *len = (size_t)size;
    return s;
}

/* The golden file's name of its data file: the rest of its first line. */
static int source_of(const char* golden, char* source, size_t size)
{
    const char* end = strchr(golden, '\n');
    size_t n;
    if (strncmp(golden, "source ", 7) != 0 || !end)
        return 0;
    n = (size_t)(end - golden) - 7;
    if (n >= size)
        return 0;
    memcpy(source, golden + 7, n);
    source[n] = '\0';
    return 1;
}

/* The first line where two texts differ, for the message. */
static void show_difference(const char* expected, const char* actual)
{
    int line = 1;
    while (*expected && *expected == *actual) {
        line += *expected == '\n';
        ++expected;
        ++actual;
    }
    printf("  line %d: expected \"%.*s\", got \"%.*s\"\n", line, (int)strcspn(expected, "\n"),
           expected, (int)strcspn(actual, "\n"), actual);
}

/* Whether an accumulator takes the problem's counts: those that let
 * regfit_fit fit it, and an npr within the accumulators' bound. */
static int chunkable(const regfit_problem* p)
{
    return p->npr >= 1 && p->npr <= REGFIT_ACC_MAX_NPR && p->nc >= 0 && p->nc <= p->npr &&
           p->npt >= p->npr;
}

/* Of the exact sums, below. */
static int exact_takes(const regfit_problem* p);
static int exact_invariant(const char* path, const regfit_problem* p, uint64_t* digest);
static void put_digest(text* t, const char* path, uint64_t digest);

/* Whether the C interface writes the golden file at path: fitted with the
 * problem's weights and, where they are all 1 (counted in *unit), with null
 * weights; each by regfit_fit and, where an accumulator takes the problem
 * (counted in *chunked), in chunks.  Where an exact accumulator takes it
 * (counted in *exact), whether exact sums give the same bits every way
 * they are given the rows, and the digest of those bits, to digests.  Says
 * what differs where something does. */
static int holds(const char* path, int* unit, int* chunked, int* exact, text* digests)
{
    size_t len;
    char source[1024], message[512];
    char* golden = read_file(path, &len);
    regfit_problem p;
    int code, pass, ok = 1, unit_weighted, in_chunks;
    if (!golden || !source_of(golden, source, sizeof source)) {
        printf("FAIL: %s cannot be read as a golden file\n", path);
        free(golden);
        return 0;
    }
    code = regfit_read_problem(source, &p, message, sizeof message);
    if (code != REGFIT_OK) {
        printf("FAIL: %s: %s\n", path, message);
        free(golden);
        return 0;
    }
    unit_weighted = unit_weights(&p);
    in_chunks = chunkable(&p);
    *unit += unit_weighted;
    *chunked += in_chunks;
    /* Bit 0 of the pass: null weights; bit 1: in chunks. */
    for (pass = 0; pass < 4 && ok; ++pass) {
        const char* ways[] = {"", " with null weights", " in chunks",
                              " in chunks with null weights"};
        text t = {NULL, 0, 0};
        if (((pass & 1) && !unit_weighted) || ((pass & 2) && !in_chunks))
            continue;
        code = golden_text(source, &p, pass & 1 ? NULL : p.w, pass & 2, &t);
        if (code != REGFIT_OK) {
            printf("FAIL: %s%s: %s\n", path, ways[pass], regfit_strerror(code));
            ok = 0;
        } else if (t.len != len || memcmp(t.s, golden, len) != 0) {
            printf("FAIL: %s: the C interface gives other figures%s\n", path, ways[pass]);
            show_difference(golden, t.s);
            ok = 0;
        }
        free(t.s);
    }
    if (exact_takes(&p)) {
        uint64_t digest;
        ++*exact;
        ok &= exact_invariant(path, &p, &digest);
        put_digest(digests, path, digest);
    }
    regfit_free_problem(&p);
    free(golden);
    return ok;
}

/* --- The bytes of an accumulator, as docs/c-interface.md defines them ---- */

/* The offsets and sizes of a table of the section "The bytes of an
 * accumulator": its rows "| OFFSET | SIZE | ...", SIZE a number, "A × B",
 * or nothing (0, the sums' open end). */
typedef struct layout {
    int rows, offset[16], size[16];
} layout;

/* The size "A × B" of a table's row at s (what follows its second '|'), A
 * times B in *size; whether it is one.  The sign is matched here rather than
 * in a format of sscanf, whose reading of bytes above 127 there is the C
 * library's (MinGW's, under wine, matches none). */
static int product_size(const char* s, int* size)
{
    char *after_a, *after_b;
    long a = strtol(s, &after_a, 10), b;
    while (*after_a == ' ')
        ++after_a;
    if (after_a == s || strncmp(after_a, "\xc3\x97", 2) != 0)
        return 0;
    b = strtol(after_a + 2, &after_b, 10);
    while (*after_b == ' ')
        ++after_b;
    if (after_b == after_a + 2 || *after_b != '|')
        return 0;
    *size = (int)(a * b);
    return 1;
}

/* The section's tables, in order, from the document's text; their number. */
static int documented_layouts(const char* doc, layout* tables, int room)
{
    const char* at = strstr(doc, "\n## The bytes of an accumulator\n");
    const char* end = at ? strstr(at + 1, "\n## ") : NULL;
    int n = 0, in_table = 0;
    if (!at)
        return 0;
    if (!end)
        end = at + strlen(at);
    while (at && at < end) {
        const char *line = at + 1, *bar;
        int offset, size;
        while (*line == ' ')
            ++line;
        bar = strchr(line + 1, '|');
        if (!(sscanf(line, "| %d |", &offset) == 1 && bar && product_size(bar + 1, &size)) &&
            sscanf(line, "| %d | %d |", &offset, &size) != 2) {
            if (sscanf(line, "| %d | |", &offset) == 1)
                size = 0;
            else {
                in_table = 0;
                at = strchr(line, '\n');
                continue;
            }
        }
        if (!in_table) {
            if (n == room)
                return n;
            tables[n++].rows = 0;
            in_table = 1;
        }
        if (tables[n - 1].rows < 16) {
            tables[n - 1].offset[tables[n - 1].rows] = offset;
            tables[n - 1].size[tables[n - 1].rows++] = size;
        }
        at = strchr(line, '\n');
    }
    return n;
}

/* The little-endian integer of n bytes at b. */
static uint64_t le(const unsigned char* b, int n)
{
    uint64_t v = 0;
    while (n-- > 0)
        v = v << 8 | b[n];
    return v;
}

static double le_double(const unsigned char* b)
{
    uint64_t bits = le(b, 8);
    double v;
    memcpy(&v, &bits, sizeof v);
    return v;
}

/* The field i of a table: its bytes as an integer, where its size is that
 * of one. */
#define FIELD(bytes, base, table, i) le((bytes) + (base) + (table).offset[i], (table).size[i])

/* Whether the finding at f (the finding table t) is row, argument, column,
 * and a value of the class of value (0, NaN or an infinity of its sign). */
static int finding_is(const unsigned char* f, const layout* t, int64_t row, int argument,
                      int column, double value)
{
    double v = le_double(f + t->offset[3]);
    return FIELD(f, 0, *t, 0) == (uint64_t)row && FIELD(f, 0, *t, 1) == (uint64_t)argument &&
           FIELD(f, 0, *t, 2) == (uint32_t)column && t->size[3] == 8 &&
           (isnan(value) ? isnan(v) : v == value && signbit(v) == signbit(value));
}

/* The saved bytes of acc, in storage of the caller's to free; null where
 * they cannot be had. */
static unsigned char* saved(const regfit_accumulator* acc, size_t* size)
{
    unsigned char* b;
    if (regfit_acc_save(acc, NULL, size) != REGFIT_OK || !(b = malloc(*size)))
        return NULL;
    if (regfit_acc_save(acc, b, size) != REGFIT_OK) {
        free(b);
        return NULL;
    }
    return b;
}

/* "N" with a comma between each three digits, as the document writes it. */
static void with_commas(size_t n, char* out)
{
    char digits[32];
    int len = snprintf(digits, sizeof digits, "%zu", n), i, o = 0;
    for (i = 0; i < len; ++i) {
        if (i > 0 && (len - i) % 3 == 0)
            out[o++] = ',';
        out[o++] = digits[i];
    }
    out[o] = '\0';
}

/* The head's fields and the finding's, in the document's order: the offsets
 * and sizes that bytes_as_documented holds the document's tables to. */
static const int head_offsets[] = {0, 8, 12, 16, 20, 24, 32, 40, 64, 88};
static const int head_sizes[] = {8, 4, 4, 4, 4, 8, 8, 24, 24, 0};
static const int finding_offsets[] = {0, 8, 12, 16}, finding_sizes[] = {8, 4, 4, 8};

/* Whether the bytes of both kinds of accumulators are what the document's
 * tables say: the head, the findings and the sums at their offsets, the
 * exact sums' limbs, and the sizes it gives. */
static int bytes_as_documented(void)
{
    static const int sum_offsets[] = {0, 1, 2}, sum_sizes[] = {1, 1, 4 * 68};
    const double x[3][2] = {{1, 0}, {1, 1}, {1, 2}}, y[3] = {1, 3, 4};
    /* Rows 5, 6 and 7 of an exact fit: a weight below 0, an observation
     * that is not a number, a regressor that is infinite. */
    const double ex[3][2] = {{1, 2}, {1, 3}, {1, INFINITY}}, ey[3] = {1, NAN, 2};
    const double ew[3] = {2, -1, 1};
    const double expected_sums[] = {3, 3, 5, 8, 11, 3, 8, 26, 0, 0, 0};
    double totals[REGFIT_NTOTALS];
    layout t[4];
    size_t len, size, j;
    char* doc = read_file("docs/c-interface.md", &len);
    unsigned char* b = NULL;
    regfit_accumulator* acc = NULL;
    int n = doc ? documented_layouts(doc, t, 4) : 0, ok = 1, i, k;
    const int npr = 2, sums = npr * (npr + 1) / 2 + npr + 6;

    if (n != 3 || t[0].rows != 10 || t[1].rows != 4 || t[2].rows != 3 ||
        memcmp(t[0].offset, head_offsets, sizeof head_offsets) != 0 ||
        memcmp(t[0].size, head_sizes, sizeof head_sizes) != 0 ||
        memcmp(t[1].offset, finding_offsets, sizeof finding_offsets) != 0 ||
        memcmp(t[1].size, finding_sizes, sizeof finding_sizes) != 0 ||
        memcmp(t[2].offset, sum_offsets, sizeof sum_offsets) != 0 ||
        memcmp(t[2].size, sum_sizes, sizeof sum_sizes) != 0) {
        printf("FAIL: docs/c-interface.md's tables of the bytes of an accumulator are not"
               " the head, the finding and the exact sum that this test reads\n");
        free(doc);
        return 0;
    }

    /* Ordered sums: the head, no findings, the sums as doubles. */
    if (regfit_acc_new(REGFIT_SUMS_ORDERED, npr, &acc) != REGFIT_OK ||
        regfit_acc_add(acc, 0, REGFIT_ROW_MAJOR, 3, &x[0][0], npr, y, NULL) != REGFIT_OK ||
        regfit_acc_totals(acc, totals) != REGFIT_OK || !(b = saved(acc, &size))) {
        printf("FAIL: an accumulator of ordered sums cannot be saved\n");
        ok = 0;
    } else {
        ok = memcmp(b, "regfitA\n", 8) == 0 && FIELD(b, 0, t[0], 1) == 1 &&
             FIELD(b, 0, t[0], 2) == REGFIT_SUMS_ORDERED && FIELD(b, 0, t[0], 3) == (uint64_t)npr &&
             FIELD(b, 0, t[0], 4) == 0 && FIELD(b, 0, t[0], 5) == 3 && FIELD(b, 0, t[0], 6) == 0 &&
             finding_is(b + t[0].offset[7], &t[1], -1, 0, -1, 0.0) &&
             finding_is(b + t[0].offset[8], &t[1], -1, 0, -1, 0.0) &&
             size == (size_t)t[0].offset[9] + 8 * (size_t)sums;
        for (i = 0; ok && i < sums; ++i)
            ok = le_double(b + t[0].offset[9] + 8 * i) == expected_sums[i];
        for (i = 0; ok && i < REGFIT_NTOTALS; ++i)
            ok = le_double(b + t[0].offset[9] + 8 * (sums - REGFIT_NTOTALS + i)) == totals[i];
        if (!ok)
            printf("FAIL: the bytes of ordered sums are not as docs/c-interface.md defines"
                   " them\n");
    }
    free(b);
    b = NULL;
    regfit_acc_free(acc);
    acc = NULL;

    /* Exact sums: the flag of the weight, both findings, and sums whose
     * terms were not all finite. */
    if (ok && (regfit_acc_new(REGFIT_SUMS_EXACT, npr, &acc) != REGFIT_OK ||
               regfit_acc_add(acc, 5, REGFIT_ROW_MAJOR, 3, &ex[0][0], npr, ey, ew) != REGFIT_OK ||
               !(b = saved(acc, &size)))) {
        printf("FAIL: an accumulator of exact sums cannot be saved\n");
        ok = 0;
    } else if (ok) {
        const unsigned char* sum = b + t[0].offset[9];
        const int form = t[2].size[0] + t[2].size[1] + t[2].size[2];
        /* The form of the sum 2 (the weight total 1 + 2 - 1, and X'WX[0][0]):
         * 2 * 2^1074 = 2^1075, bit 19 of limb 33, no flags. */
        int two = 1, zero = 1;
        for (k = 0; k < 68; ++k) {
            uint64_t limb = le(sum + 5 * form + t[2].offset[2] + 4 * k, 4);
            uint64_t first = le(sum + t[2].offset[2] + 4 * k, 4);
            two = two && limb == (k == 33 ? (uint64_t)1 << 19 : 0) &&
                  first == (k == 33 ? (uint64_t)1 << 19 : 0);
            zero = zero && le(sum + (sums - 1) * form + t[2].offset[2] + 4 * k, 4) == 0;
        }
        ok = FIELD(b, 0, t[0], 2) == REGFIT_SUMS_EXACT && FIELD(b, 0, t[0], 4) == 1 &&
             FIELD(b, 0, t[0], 5) == 3 &&
             finding_is(b + t[0].offset[7], &t[1], 7, REGFIT_ARG_X, 1, INFINITY) &&
             finding_is(b + t[0].offset[8], &t[1], 6, REGFIT_ARG_Y, -1, NAN) &&
             size == (size_t)t[0].offset[9] + 274 * (size_t)sums && form == 274 && two && zero;
        for (i = 0; ok && i < sums; ++i) {
            /* Each sum of version 1; +inf in the sums of x_1 (X'WX[1][0],
             * [1][1]), a NaN in those of y (X'Wy, w*y, (y*w)*y). */
            int flags = i == 1 || i == 2 ? 1 : i == 4 ? 5 : i == 3 || i == 6 || i == 7 ? 4 : 0;
            ok = FIELD(sum + i * form, 0, t[2], 0) == 1 && FIELD(sum + i * form, 0, t[2], 1) ==
                                                               (uint64_t)flags;
        }
        if (!ok)
            printf("FAIL: the bytes of exact sums are not as docs/c-interface.md defines them\n");
    }
    free(b);
    regfit_acc_free(acc);

    /* The sizes the document gives: npr 2 and 10, and at the bounds. */
    for (j = 0; ok && j < 8; ++j) {
        static const int widths[] = {2, 10, REGFIT_ACC_MAX_NPR, REGFIT_ACC_MAX_EXACT_NPR};
        char number[40];
        int kind = (int)(j % 2), width = widths[j / 2];
        if (j / 2 >= 2 && kind != (j / 2 == 2 ? REGFIT_SUMS_ORDERED : REGFIT_SUMS_EXACT))
            continue;
        acc = NULL;
        if (regfit_acc_new(kind, width, &acc) != REGFIT_OK ||
            regfit_acc_save(acc, NULL, &size) != REGFIT_OK) {
            printf("FAIL: no accumulator of %d parameters\n", width);
            ok = 0;
        } else {
            with_commas(size, number);
            if (!strstr(strstr(doc, "\n## The bytes of an accumulator\n"), number)) {
                printf("FAIL: docs/c-interface.md does not give the size %s of the bytes of"
                       " %s sums of %d parameters\n",
                       number, kind ? "exact" : "ordered", width);
                ok = 0;
            }
        }
        regfit_acc_free(acc);
    }
    free(doc);
    return ok;
}

/* --- Exact sums: the same bits whatever the order, the chunks, the merges
 * and the machine --------------------------------------------------------- */

/* Where the digests of the exact fits are kept. */
#define EXACT_DIGESTS "tests/bindings/golden/exact-digest.txt"

/* Knuth's linear congruential generator (MMIX), in uint64_t: the same
 * numbers on every machine, from the same seed. */
static uint64_t next_random(uint64_t* state)
{
    *state = *state * UINT64_C(6364136223846793005) + UINT64_C(1442695040888963407);
    return *state >> 33;
}

/* A Fisher-Yates shuffle of v[0..n-1] by the generator. */
static void shuffle(int* v, int n, uint64_t* state)
{
    int i;
    for (i = n - 1; i > 0; --i) {
        int j = (int)(next_random(state) % (uint64_t)(i + 1)), t = v[i];
        v[i] = v[j];
        v[j] = t;
    }
}

/* 64-bit FNV-1a, fed each integer and double as 8 bytes, least significant
 * first, so that the machine's byte order does not enter; a double is its
 * IEEE bits, and every NaN the one quiet NaN, since a NaN's sign and payload
 * are the machine's. */
#define FNV_START UINT64_C(0xcbf29ce484222325)

static uint64_t fnv_byte(uint64_t h, unsigned char b)
{
    return (h ^ b) * UINT64_C(0x100000001b3);
}

/* A signed integer goes in as its two's complement: (uint64_t)v. */
static uint64_t fnv_int(uint64_t h, uint64_t v)
{
    int i;
    for (i = 0; i < 8; ++i)
        h = fnv_byte(h, (unsigned char)(v >> 8 * i));
    return h;
}

static uint64_t fnv_doubles(uint64_t h, const double* v, size_t n)
{
    size_t i;
    for (i = 0; i < n; ++i) {
        uint64_t b = UINT64_C(0x7ff8000000000000);
        if (!isnan(v[i]))
            memcpy(&b, &v[i], sizeof b);
        h = fnv_int(h, b);
    }
    return h;
}

/* The saved bytes of an accumulator, already in the one byte order, but
 * for the values of its two findings (a NaN of the data, as the machine
 * holds it), which go in as doubles. */
static uint64_t fnv_saved(uint64_t h, const unsigned char* b, size_t size)
{
    const size_t first = (size_t)(head_offsets[7] + finding_offsets[3]);
    const size_t second = (size_t)(head_offsets[8] + finding_offsets[3]);
    size_t i;
    for (i = 0; i < size; ++i)
        if ((i == first || i == second) && i + 8 <= size) {
            double v = le_double(b + i);
            h = fnv_doubles(h, &v, 1);
            i += 7;
        } else
            h = fnv_byte(h, b[i]);
    return h;
}

/* One way of giving the rows to exact sums.  The rows are cut into runs,
 * each added as one chunk with its own first_row (so that the diagnosis
 * names the rows as a fit in order does): one run of all; runs of 1, 2,
 * ..., 7 rows in turn; or each row alone; the runs in order or shuffled,
 * each row-major, column-major, or the two in turn.  Split, the runs go to
 * three accumulators in turn, which are merged into a new one as A, B, C,
 * or as C, B, A through their saved bytes (and the residual pass so too). */
enum { ONE_RUN = 0, ROW_BY_ROW = 1, RUNS_TO_7 = 7 };
enum { IN_TURN = 0 };
enum { NOT_SPLIT, MERGED_ABC, MERGED_CBA_BYTES };

typedef struct exact_way {
    const char* what;
    int runs, shuffled, layout, split;
} exact_way;

static const exact_way exact_ways[] = {
    {"in order in one chunk", ONE_RUN, 0, REGFIT_ROW_MAJOR, NOT_SPLIT},
    {"in runs of 1 to 7 rows, shuffled, row-major", RUNS_TO_7, 1, REGFIT_ROW_MAJOR, NOT_SPLIT},
    {"in runs of 1 to 7 rows, shuffled, column-major", RUNS_TO_7, 1, REGFIT_COL_MAJOR,
     NOT_SPLIT},
    {"row by row, shuffled", ROW_BY_ROW, 1, REGFIT_ROW_MAJOR, NOT_SPLIT},
    {"over 3 accumulators merged as A, B, C", RUNS_TO_7, 1, IN_TURN, MERGED_ABC},
    {"over 3 accumulators merged as C, B, A through their bytes", RUNS_TO_7, 1, IN_TURN,
     MERGED_CBA_BYTES},
};
#define EXACT_WAYS (int)(sizeof exact_ways / sizeof exact_ways[0])

/* What a fit through exact sums gives: the solve's code (-1 where a step
 * of the passes failed) and diagnosis, par and the factors, and where the
 * factorization completed the residuals (by row), s2, sumw and the
 * statistics; and the saved bytes after the first pass and after both. */
typedef struct exact_fit {
    int code;
    regfit_diagnosis diagnosis;
    double *par, *a, *resid, s2, sumw, stats[REGFIT_NSTATS];
    unsigned char *first, *both;
    size_t first_size, both_size;
} exact_fit;

/* The runs of a way: the first row and the size of each, in the order of
 * the rows, and the order in which they are added. */
typedef struct runs {
    int n, *start, *size, *order;
} runs;

static void make_runs(const exact_way* way, int npt, uint64_t* state, runs* r)
{
    int k, m, i;
    r->start = take((size_t)npt);
    r->size = take((size_t)npt);
    r->order = take((size_t)npt);
    r->n = 0;
    for (k = 0, m = 1; k < npt; k += r->size[r->n++], m = m % 7 + 1) {
        int cap = way->runs == ONE_RUN ? npt : way->runs == ROW_BY_ROW ? 1 : m;
        r->start[r->n] = k;
        r->size[r->n] = npt - k < cap ? npt - k : cap;
    }
    for (i = 0; i < r->n; ++i)
        r->order[i] = i;
    if (way->shuffled)
        shuffle(r->order, r->n, state);
}

static void free_runs(runs* r)
{
    free(r->start);
    free(r->size);
    free(r->order);
}

/* One pass of exact sums into acc over the runs in their order (only
 * those of the part'th accumulator of three where part >= 0): the first
 * pass (par null) or the residual pass, each residual to its row. */
static int exact_pass(regfit_accumulator* acc, const regfit_problem* p, const exact_way* way,
                      const runs* r, int part, const double* par, double centre, double* resid,
                      double* scratch)
{
    int i, code = REGFIT_OK, npr = p->npr;
    for (i = 0; i < r->n && code == REGFIT_OK; ++i) {
        int k = r->start[r->order[i]], m = r->size[r->order[i]], ldx = npr, row, j;
        int by = way->layout == IN_TURN ? (i % 2 ? REGFIT_COL_MAJOR : REGFIT_ROW_MAJOR)
                                        : way->layout;
        const double* x = p->x + (size_t)k * (size_t)npr;
        if (part >= 0 && i % 3 != part)
            continue;
        if (by == REGFIT_COL_MAJOR) {
            /* The run's rows copied column by column, ldx its rows. */
            for (row = 0; row < m; ++row)
                for (j = 0; j < npr; ++j)
                    scratch[j * m + row] = x[(size_t)row * (size_t)npr + (size_t)j];
            x = scratch;
            ldx = m;
        }
        code = par ? regfit_acc_add_residuals(acc, k, by, m, x, ldx, p->y + k, p->w + k, par,
                                              centre, resid + k)
                   : regfit_acc_add(acc, k, by, m, x, ldx, p->y + k, p->w + k);
    }
    return code;
}

/* An accumulator of the same sums as from, through its saved bytes; null,
 * said, where they do not load. */
static regfit_accumulator* through_bytes(const regfit_accumulator* from)
{
    size_t size;
    unsigned char* b = saved(from, &size);
    regfit_accumulator* acc = NULL;
    if (!b || regfit_acc_load(b, size, &acc) != REGFIT_OK)
        printf("an accumulator of exact sums does not load from its saved bytes\n");
    free(b);
    return acc;
}

/* One pass of the way into acc: over the runs in one accumulator, or over
 * three merged into acc as the way merges them. */
static int exact_way_pass(regfit_accumulator* acc, const regfit_problem* p,
                          const exact_way* way, const runs* r, const double* par, double centre,
                          double* resid, double* scratch)
{
    regfit_accumulator* part[3] = {NULL, NULL, NULL};
    int i, code = REGFIT_OK;
    if (way->split == NOT_SPLIT)
        return exact_pass(acc, p, way, r, -1, par, centre, resid, scratch);
    for (i = 0; i < 3 && code == REGFIT_OK; ++i) {
        code = regfit_acc_new(REGFIT_SUMS_EXACT, p->npr, &part[i]);
        if (code == REGFIT_OK)
            code = exact_pass(part[i], p, way, r, i, par, centre, resid, scratch);
    }
    for (i = 0; i < 3 && code == REGFIT_OK; ++i) {
        if (way->split == MERGED_ABC)
            code = regfit_acc_merge(acc, part[i]);
        else {
            regfit_accumulator* copy = through_bytes(part[2 - i]);
            code = copy ? regfit_acc_merge(acc, copy) : REGFIT_BAD_BYTES;
            regfit_acc_free(copy);
        }
    }
    for (i = 0; i < 3; ++i)
        regfit_acc_free(part[i]);
    return code;
}

/* The fit of p through exact sums given its rows the way way does, in f
 * (its storage the caller's to free by free_exact_fit); the order of the
 * runs from the generator. */
static void exact_fit_of(const regfit_problem* p, const exact_way* way, uint64_t* state,
                         exact_fit* f)
{
    int n = p->npr + p->nc, code, step;
    double totals[REGFIT_NTOTALS], *scratch = take((size_t)7 * (size_t)p->npr);
    regfit_accumulator* acc = NULL;
    runs r;
    memset(f, 0, sizeof *f);
    f->par = take((size_t)n);
    f->a = take((size_t)n * (size_t)n);
    f->resid = take((size_t)p->npt);
    make_runs(way, p->npt, state, &r);
    code = regfit_acc_new(REGFIT_SUMS_EXACT, p->npr, &acc);
    if (code == REGFIT_OK)
        code = exact_way_pass(acc, p, way, &r, NULL, 0.0, NULL, scratch);
    if (code == REGFIT_OK && !(f->first = saved(acc, &f->first_size)))
        code = REGFIT_NO_MEMORY;
    if (code != REGFIT_OK) {
        printf("the first pass %s: %s\n", way->what, regfit_strerror(code));
        f->code = -1;
    } else {
        f->code = regfit_acc_solve(acc, REGFIT_ROW_MAJOR, p->nc, p->c, p->npr, p->d, f->par, f->a,
                                   n, &f->diagnosis);
        step = REGFIT_OK;
        if (f->diagnosis.factored) {
            step = regfit_acc_totals(acc, totals);
            if (step == REGFIT_OK)
                step = exact_way_pass(acc, p, way, &r, f->par,
                                      totals[REGFIT_TOTAL_WY] / totals[REGFIT_TOTAL_SUMW],
                                      f->resid, scratch);
            if (step == REGFIT_OK)
                step = regfit_acc_finish(acc, p->nc, &f->s2, &f->sumw, f->stats);
            if (step == REGFIT_OK && !(f->both = saved(acc, &f->both_size)))
                step = REGFIT_NO_MEMORY;
        }
        if (step != REGFIT_OK) {
            printf("the residual pass %s: %s\n", way->what, regfit_strerror(step));
            f->code = -1;
        }
    }
    regfit_acc_free(acc);
    free_runs(&r);
    free(scratch);
}

static void free_exact_fit(exact_fit* f)
{
    free(f->par);
    free(f->a);
    free(f->resid);
    free(f->first);
    free(f->both);
}

/* Whether two doubles are the same: their bits, or both a NaN. */
static int same_doubles(const double* u, const double* v, size_t n)
{
    size_t i;
    for (i = 0; i < n; ++i)
        if (!(isnan(u[i]) ? isnan(v[i]) : memcmp(&u[i], &v[i], sizeof u[i]) == 0))
            return 0;
    return 1;
}

static int same_bytes(const unsigned char* u, size_t u_size, const unsigned char* v,
                      size_t v_size)
{
    return u_size == v_size && (u_size == 0 || memcmp(u, v, u_size) == 0);
}

/* What of g differs from f, or null where nothing does. */
static const char* exact_difference(const regfit_problem* p, const exact_fit* f,
                                    const exact_fit* g)
{
    size_t n = (size_t)(p->npr + p->nc);
    const regfit_diagnosis *d = &f->diagnosis, *e = &g->diagnosis;
    if (!same_bytes(f->first, f->first_size, g->first, g->first_size))
        return "the saved bytes after the first pass";
    if (f->code != g->code)
        return "the code";
    if (d->code != e->code || d->factored != e->factored || d->argument != e->argument ||
        d->row != e->row || d->column != e->column || !same_doubles(&d->value, &e->value, 1) ||
        !same_doubles(&d->bound, &e->bound, 1))
        return "the diagnosis";
    if (!same_doubles(f->par, g->par, n))
        return "par";
    if (!same_doubles(f->a, g->a, n * n))
        return "the factors";
    if (!d->factored)
        return NULL;
    if (!same_bytes(f->both, f->both_size, g->both, g->both_size))
        return "the saved bytes after both passes";
    if (!same_doubles(f->resid, g->resid, (size_t)p->npt))
        return "the residuals";
    if (!same_doubles(&f->s2, &g->s2, 1) || !same_doubles(&f->sumw, &g->sumw, 1))
        return "s2 or sumw";
    if (!same_doubles(f->stats, g->stats, REGFIT_NSTATS))
        return "the statistics";
    return NULL;
}

/* The digest of an exact fit: the saved bytes after the first pass, the
 * code, the diagnosis, par and the factors, and where the factorization
 * completed the saved bytes after both passes, the residuals, s2, sumw and
 * the statistics, in that order. */
static uint64_t exact_digest(const regfit_problem* p, const exact_fit* f)
{
    size_t n = (size_t)(p->npr + p->nc);
    const regfit_diagnosis* d = &f->diagnosis;
    uint64_t h = fnv_saved(FNV_START, f->first, f->first_size);
    h = fnv_int(h, (uint64_t)f->code);
    h = fnv_int(fnv_int(h, (uint64_t)d->code), (uint64_t)d->factored);
    h = fnv_int(fnv_int(h, (uint64_t)d->argument), (uint64_t)d->row);
    h = fnv_int(h, (uint64_t)d->column);
    h = fnv_doubles(fnv_doubles(h, &d->value, 1), &d->bound, 1);
    h = fnv_doubles(fnv_doubles(h, f->par, n), f->a, n * n);
    if (d->factored) {
        h = fnv_saved(h, f->both, f->both_size);
        h = fnv_doubles(h, f->resid, (size_t)p->npt);
        h = fnv_doubles(fnv_doubles(h, &f->s2, 1), &f->sumw, 1);
        h = fnv_doubles(h, f->stats, REGFIT_NSTATS);
    }
    return h;
}

/* Whether an exact accumulator takes the problem: an accumulator takes its
 * counts, and its npr is within the exact kind's bound. */
static int exact_takes(const regfit_problem* p)
{
    return chunkable(p) && p->npr <= REGFIT_ACC_MAX_EXACT_NPR;
}

/* Whether p fitted through exact sums gives the same bits every way of
 * exact_ways, the first taken as the reference; its digest in *digest.
 * Says what differs where something does. */
static int exact_invariant(const char* path, const regfit_problem* p, uint64_t* digest)
{
    exact_fit first, other;
    uint64_t state = UINT64_C(0x9e3779b97f4a7c15); /* the same order on every machine */
    int i, ok;
    exact_fit_of(p, &exact_ways[0], &state, &first);
    ok = first.code != -1;
    for (i = 1; i < EXACT_WAYS && ok; ++i) {
        const char* differs;
        exact_fit_of(p, &exact_ways[i], &state, &other);
        differs = other.code == -1 ? "whether the passes complete"
                                   : exact_difference(p, &first, &other);
        if (differs) {
            printf("FAIL: %s: exact sums give other bits (%s) %s than %s\n", path, differs,
                   exact_ways[i].what, exact_ways[0].what);
            ok = 0;
        }
        free_exact_fit(&other);
    }
    if (first.code == -1)
        printf("FAIL: %s: exact sums do not complete their passes\n", path);
    *digest = exact_digest(p, &first);
    free_exact_fit(&first);
    return ok;
}

/* "NAME DIGEST\n", NAME the golden file's name without its folder and
 * ".hex", the digest as 16 hex digits. */
static void put_digest(text* t, const char* path, uint64_t digest)
{
    const char* name = path + strlen(path);
    char line[160];
    size_t len;
    while (name > path && name[-1] != '/' && name[-1] != '\\')
        --name;
    len = strlen(name);
    if (len > 4 && strcmp(name + len - 4, ".hex") == 0)
        len -= 4;
    snprintf(line, sizeof line, "%.*s %08x%08x\n", (int)len, name, (unsigned)(digest >> 32),
             (unsigned)(digest & 0xffffffffu));
    append(t, line);
}

/* The line of s that starts with the n characters of name and a space;
 * null where none does. */
static const char* line_named(const char* s, const char* name, size_t n)
{
    for (; *s; s += strcspn(s, "\n"), s += *s == '\n')
        if (strncmp(s, name, n) == 0 && s[n] == ' ')
            return s;
    return NULL;
}

/* Whether the digests made here, lines "NAME DIGEST", are those of
 * EXACT_DIGESTS, each of its problems with its line and no other line (but
 * those that start with '#').  Says which differ where they do, and the
 * lines made here, for the file where the change is meant. */
static int digests_hold(const text* made)
{
    size_t len, n, width;
    char* kept = read_file(EXACT_DIGESTS, &len);
    const char *line, *other, *lines = made->s ? made->s : "";
    int ok = 1;
    if (!kept) {
        printf("FAIL: %s cannot be read\n", EXACT_DIGESTS);
        return 0;
    }
    for (line = lines; *line; line += width + 1) {
        n = strcspn(line, " ");
        width = strcspn(line, "\n");
        other = line_named(kept, line, n);
        if (!other) {
            printf("FAIL: %s has no digest of the exact fit of %.*s\n", EXACT_DIGESTS, (int)n,
                   line);
            ok = 0;
        } else if (strcspn(other, "\n") != width || strncmp(other, line, width) != 0) {
            printf("FAIL: the exact fit of %.*s is not that of the other machines: its digest"
                   " is %.*s here, %.*s in %s\n",
                   (int)n, line, (int)(width - n - 1), line + n + 1,
                   (int)(strcspn(other, "\n") - n - 1), other + n + 1, EXACT_DIGESTS);
            ok = 0;
        }
    }
    for (line = kept; *line; line += width, line += *line == '\n') {
        n = strcspn(line, " \n");
        width = strcspn(line, "\n");
        if (*line != '#' && width > 0 && !line_named(lines, line, n)) {
            printf("FAIL: %s holds a digest of %.*s, which no exact fit here has\n",
                   EXACT_DIGESTS, (int)n, line);
            ok = 0;
        }
    }
    if (!ok)
        printf("The digests of the exact fits here (where the change is meant, %s's lines"
               " after its first):\n%s",
               EXACT_DIGESTS, lines);
    free(kept);
    return ok;
}

int main(int argc, char** argv)
{
    int i, failed = 0, unit = 0, chunked = 0, exact = 0;
    text digests = {NULL, 0, 0};
    for (i = 1; i < argc; ++i)
        failed |= !holds(argv[i], &unit, &chunked, &exact, &digests);
    failed |= !digests_hold(&digests);
    failed |= !bytes_as_documented();
    if (!failed)
        printf("the C interface gives the C++ library's bits on %d golden files (%d of them with"
               " unit weights, also passed as null), %d of them also in chunks through an"
               " accumulator; exact sums give the same bits %d ways on %d of them, those of"
               " %s; the accumulators' bytes are as docs/c-interface.md defines them\n",
               argc - 1, unit, chunked, EXACT_WAYS, exact, EXACT_DIGESTS);
    free(digests.s);
    return failed;
}
