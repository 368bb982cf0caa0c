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

/* Whether the C interface writes the golden file at path: fitted with the
 * problem's weights and, where they are all 1 (counted in *unit), with null
 * weights; each by regfit_fit and, where an accumulator takes the problem
 * (counted in *chunked), in chunks.  Says what differs where it does not. */
static int holds(const char* path, int* unit, int* chunked)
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
        const char* line = at + 1;
        int offset, size, times;
        while (*line == ' ')
            ++line;
        if (sscanf(line, "| %d | %d \xc3\x97 %d |", &offset, &size, &times) == 3)
            size *= times;
        else if (sscanf(line, "| %d | %d |", &offset, &size) != 2) {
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

/* Whether the bytes of both kinds of accumulators are what the document's
 * tables say: the head, the findings and the sums at their offsets, the
 * exact sums' limbs, and the sizes it gives. */
static int bytes_as_documented(void)
{
    /* The head's fields and the finding's, in the document's order. */
    static const int head_offsets[] = {0, 8, 12, 16, 20, 24, 32, 40, 64, 88};
    static const int head_sizes[] = {8, 4, 4, 4, 4, 8, 8, 24, 24, 0};
    static const int finding_offsets[] = {0, 8, 12, 16}, finding_sizes[] = {8, 4, 4, 8};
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

int main(int argc, char** argv)
{
    int i, failed = 0, unit = 0, chunked = 0;
    for (i = 1; i < argc; ++i)
        failed |= !holds(argv[i], &unit, &chunked);
    failed |= !bytes_as_documented();
    if (!failed)
        printf("the C interface gives the C++ library's bits on %d golden files (%d of them with"
               " unit weights, also passed as null), %d of them also in chunks through an"
               " accumulator; the accumulators' bytes are as docs/c-interface.md defines them\n",
               argc - 1, unit, chunked);
    return failed;
}
