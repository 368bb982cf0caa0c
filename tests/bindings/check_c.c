/*
 * check_c GOLDEN...: the C interface against the golden files of the C++
 * library, run in the source tree.  For each golden file it reads the data
 * file the file names with regfit_read_problem, fits it with regfit_fit and
 * predicts, and writes every figure in the golden format (README.md beside
 * this file); the text must be the golden file's, byte for byte, and where
 * every weight is 1, fitting with null weights (unit ones) must write it
 * too.  Written in C99, as a binding in C would be.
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

static void put_int(text* t, const char* name, int v)
{
    char line[96];
    snprintf(line, sizeof line, "%s %d\n", name, v);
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

/* The golden text of the problem p, read from the file source, from the C
 * interface, fitted with the weights w (p->w, or null for unit weights). */
static int golden_text(const char* source, const regfit_problem* p, const double* w, text* t)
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
    code = regfit_fit(REGFIT_ROW_MAJOR, p->npt, p->npr, p->nc, p->x, p->npr > 0 ? p->npr : 1,
                      p->y, w, p->c, p->npr > 0 ? p->npr : 1, p->d, par, a, lda, resid, &s2,
                      &sumw);
    result = code;
    diagnosed = code == REGFIT_OK || code == REGFIT_SINGULAR ||
                (code >= REGFIT_NOT_FINITE && code <= REGFIT_ARITHMETIC_OVERFLOW);
    if (diagnosed) {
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

/* Whether the C interface writes the golden file at path: fitted with the
 * problem's weights and, where they are all 1 (counted in *unit), with null
 * weights; says what differs where it does not. */
static int holds(const char* path, int* unit)
{
    size_t len;
    char source[1024], message[512];
    char* golden = read_file(path, &len);
    regfit_problem p;
    int code, pass, passes, ok = 1;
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
    passes = unit_weights(&p) ? 2 : 1;
    *unit += passes - 1;
    for (pass = 0; pass < passes && ok; ++pass) {
        const char* weights = pass == 0 ? "" : " with null weights";
        text t = {NULL, 0, 0};
        code = golden_text(source, &p, pass == 0 ? p.w : NULL, &t);
        if (code != REGFIT_OK) {
            printf("FAIL: %s%s: %s\n", path, weights, regfit_strerror(code));
            ok = 0;
        } else if (t.len != len || memcmp(t.s, golden, len) != 0) {
            printf("FAIL: %s: the C interface gives other figures%s\n", path, weights);
            show_difference(golden, t.s);
            ok = 0;
        }
        free(t.s);
    }
    regfit_free_problem(&p);
    free(golden);
    return ok;
}

int main(int argc, char** argv)
{
    int i, failed = 0, unit = 0;
    for (i = 1; i < argc; ++i)
        failed |= !holds(argv[i], &unit);
    if (!failed)
        printf("the C interface gives the C++ library's bits on %d golden files (%d of them with"
               " unit weights, also passed as null)\n",
               argc - 1, unit);
    return failed;
}
