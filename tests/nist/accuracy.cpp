// The accuracy test: fits the NIST StRD linear least-squares sets through
// the library as the report does, counts the correct digits of the
// estimates, the standard errors and the residual SD against NIST's
// certificates, and holds them to the figures of tests/nist/bounds.tsv; or
// prints those figures as measured.  Longley is fitted three ways: as NIST
// stores it (the constant first), with the constant last, and centred and
// scaled; Filip two: in raw powers, as NIST stores it, and in the powers of
// its variable centred and scaled.
//
//   nist_accuracy DATA_DIR BOUNDS    status 0 where every figure measured
//                                    reaches the one in BOUNDS, 1 otherwise
//   nist_accuracy --table DATA_DIR   prints the rows of BOUNDS as measured
//
// A plain program (C stdio, no GoogleTest), so that it runs on every
// platform the suite is built for.
#include "regfit/regfit.h"
#include "tests/nist/centred.h"
#include "tests/nist/polynomial.h"
#include "tests/nist/strd_files.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct strd_set {
    const char* name;
    const char* difficulty;  // NIST's: lower, average or higher
};

const strd_set sets[] = {
    {"Norris", "lower"},    {"Pontius", "lower"},   {"NoInt1", "average"},
    {"NoInt2", "average"},  {"Filip", "higher"},    {"Longley", "higher"},
    {"Wampler1", "higher"}, {"Wampler2", "higher"}, {"Wampler3", "higher"},
    {"Wampler4", "higher"}, {"Wampler5", "higher"},
};

// Correct significant digits of v against the certified c (the log
// relative error): -log10(|v - c| / |c|), or -log10(|v|) where c is 0 (an
// exact fit's standard deviations), capped at 15 and floored at 0; a NaN
// has none.
double lre(double v, double c)
{
    if (std::isnan(v))
        return 0;
    double error = c == 0 ? std::fabs(v) : std::fabs(v - c) / std::fabs(c);
    if (error == 0)
        return 15;
    double d = -std::log10(error);
    return d < 0 ? 0 : d > 15 ? 15 : d;
}

// An LRE rounded down to tenths, the figures of the tables.  The values
// are the same bits on every platform, and only log10 may differ in its
// last bit; that moves the floor only where lre * 10 lies within rounding
// of a whole number, and the 1e-9 lifts such a value above the whole
// number whichever way log10 rounded.
int tenths(double d)
{
    return static_cast<int>(std::floor(d * 10 + 1e-9));
}

// One figure of a table: the fewest tenths of digits of some values, and
// whether one of them is NaN.
struct figure {
    int tenths;
    bool nan;
};

figure fewest(const std::vector<double>& v, const std::vector<double>& certified)
{
    figure f = {150, false};
    for (std::size_t j = 0; j < v.size(); ++j) {
        int t = tenths(lre(v[j], certified[j]));
        f.tenths = t < f.tenths ? t : f.tenths;
        f.nan = f.nan || std::isnan(v[j]);
    }
    return f;
}

// The figures of one row: the estimates, their standard errors, the
// residual SD.
const int figures = 3;
const char* const figure_names[figures] = {"estimates", "standard errors", "residual SD"};

// What a fit gives, as the report prints it.
struct fitted {
    std::vector<double> b, se;
    double sd;
};

// The ways a set is fitted: Longley's three, and Filip's powers of the
// centred variable.
enum way { as_given, constant_last, centred, centred_powers };

// Fits p through the library: b_j and its variance from reg_predict at the
// unit vector e_j, se_j = sqrt(variance), the residual SD sqrt(s2).
// Centred: through fit_centred, the regressors but the first centred and
// scaled, the results mapped back to the original ones.  False, with a
// line on standard output, where reg_fit fails.
bool fit(const char* name, strd_problem p, way how, fitted& f)
{
    std::size_t npr = static_cast<std::size_t>(p.npr);
    std::vector<double*> x(static_cast<std::size_t>(p.npt));
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = &p.x[k * npr];
    std::vector<double> par(npr), work(npr * npr), m(npr), s(npr);
    std::vector<double*> a(npr);
    for (std::size_t i = 0; i < npr; ++i)
        a[i] = &work[i * npr];
    f.b.assign(npr, 0.0);
    f.se.assign(npr, 0.0);

    double s2, sumw;
    int result;
    if (how == centred)
        result = fit_centred(p.npt, p.npr, p.w.data(), p.y.data(), x.data(), par.data(), a.data(),
                             m.data(), s.data(), f.b.data(), f.se.data(), s2);
    else if (how == centred_powers)
        result = fit_powers_of_centred(p.npt, p.npr, p.w.data(), p.y.data(), x.data(), par.data(),
                                       a.data(), f.b.data(), f.se.data(), s2);
    else
        result = reg_fit(p.npt, p.npr, 0, p.w.data(), p.y.data(), x.data(), par.data(), a.data(),
                         nullptr, s2, sumw);
    if (result != 0) {
        std::printf("FAIL: %s: reg_fit returned %d\n", name, result);
        return false;
    }
    if (how == as_given || how == constant_last) {
        std::vector<double> e(npr, 0.0);
        for (std::size_t j = 0; j < npr; ++j) {
            e[j] = 1;
            double var;
            reg_predict(p.npr, e.data(), par.data(), a.data(), s2, f.b[j], var);
            f.se[j] = std::sqrt(var);
            e[j] = 0;
        }
    }
    f.sd = std::sqrt(s2);
    return true;
}

// The first regressor (the constant) moved to the end, in the data and in
// the certificate alike.
void move_first_last(strd_problem& p, strd_certificate& c)
{
    std::size_t npr = static_cast<std::size_t>(p.npr);
    for (std::size_t k = 0; k < static_cast<std::size_t>(p.npt); ++k) {
        double* row = &p.x[k * npr];
        std::rotate(row, row + 1, row + npr);
    }
    std::rotate(c.estimate.begin(), c.estimate.begin() + 1, c.estimate.end());
    std::rotate(c.stddev.begin(), c.stddev.begin() + 1, c.stddev.end());
}

// A row of the bounds: which table, the fit, NIST's difficulty, the figures.
struct row {
    std::string table;       // "sets", or "longley" and "filip" for the ways those are fitted
    std::string label;       // "Norris", "constant last"
    std::string difficulty;  // "lower", "average", "higher", or "-"
    figure f[figures];
};

// A figure as the bounds write it: digits to a tenth, or NaN.
std::string cell(const figure& f)
{
    if (f.nan)
        return "NaN";
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d", f.tenths / 10, f.tenths % 10);
    return text;
}

std::string row_text(const row& r)
{
    std::string text = r.table + "\t" + r.label + "\t" + r.difficulty;
    for (const figure& f : r.f)
        text += "\t" + cell(f);
    return text;
}

// The row's fit, as messages name it.
std::string fit_name(const row& r)
{
    return r.table == "sets" ? r.label : (r.table == "longley" ? "Longley " : "Filip ") + r.label;
}

row measured_row(const std::string& table, const std::string& label,
                 const std::string& difficulty, const fitted& f, const strd_certificate& c)
{
    return {table, label, difficulty,
            {fewest(f.b, c.estimate), fewest(f.se, c.stddev),
             {tenths(lre(f.sd, c.resid_sd)), std::isnan(f.sd)}}};
}

// Measures every set, and Longley and Filip in each of their ways, into
// rows; false where a file cannot be read or a fit fails.
bool measure(const std::string& dir, std::vector<row>& rows)
{
    bool ok = true;
    std::vector<row> longley, filip;
    for (const strd_set& set : sets) {
        std::string path = dir + "/" + set.name;
        strd_problem p;
        strd_certificate c;
        if (!read_problem((path + ".dat").c_str(), p) ||
            !read_certificate((path + ".cert").c_str(), c)) {
            ok = false;
            continue;
        }
        if (c.estimate.size() != static_cast<std::size_t>(p.npr) || c.dof != p.npt - p.npr) {
            std::printf("FAIL: %s: the certificate is not for the data\n", set.name);
            ok = false;
            continue;
        }
        bool is_longley = std::strcmp(set.name, "Longley") == 0;
        bool is_filip = std::strcmp(set.name, "Filip") == 0;
        const char* const labels[] = {"as given", "constant last", "centred and scaled",
                                      "powers of the centred x"};
        for (way w : {as_given, constant_last, centred, centred_powers}) {
            bool wanted = w == as_given || (is_longley && w != centred_powers) ||
                          (is_filip && w == centred_powers);
            if (!wanted)
                continue;
            strd_problem q = p;
            strd_certificate d = c;
            if (w == constant_last)
                move_first_last(q, d);
            fitted f;
            if (!fit(set.name, q, w, f)) {
                ok = false;
                break;
            }
            if (w == as_given)
                rows.push_back(measured_row("sets", set.name, set.difficulty, f, d));
            if (is_longley)
                longley.push_back(measured_row("longley", labels[w], "-", f, d));
            if (is_filip)
                filip.push_back(measured_row("filip", w == as_given ? "raw powers" : labels[w],
                                             "-", f, d));
        }
    }
    rows.insert(rows.end(), longley.begin(), longley.end());
    rows.insert(rows.end(), filip.begin(), filip.end());
    return ok;
}

// The lines of the file at path, without their line ends (LF or CRLF).
bool read_lines(const char* path, std::vector<std::string>& lines)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        std::printf("FAIL: %s cannot be opened\n", path);
        return false;
    }
    std::string text;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        std::printf("FAIL: %s cannot be read\n", path);
        return false;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t stop = end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return true;
}

// The figures of a line of the bounds: its last three fields, each "D.D"
// or "NaN"; false where one is neither or there are fewer fields.
bool bound_figures(const std::string& line, figure (&f)[figures])
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); ; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (fields.size() < figures)
        return false;
    for (int i = 0; i < figures; ++i) {
        const std::string& t = fields[fields.size() - figures + static_cast<std::size_t>(i)];
        if (t == "NaN") {
            f[i] = {0, true};
            continue;
        }
        std::size_t dot = t.find('.');
        if (dot == std::string::npos || dot == 0 || dot > 2 || dot + 2 != t.size())
            return false;
        int whole = 0;
        for (std::size_t k = 0; k < t.size(); ++k)
            if (k != dot && (t[k] < '0' || t[k] > '9'))
                return false;
        for (std::size_t k = 0; k < dot; ++k)
            whole = whole * 10 + (t[k] - '0');
        f[i] = {whole * 10 + (t[dot + 1] - '0'), false};
    }
    return true;
}

// Holds the bounds' rows (comments and blank lines aside) to the measured
// ones: the same rows in the same order, each measured figure at least the
// bound, and a NaN just where the bounds say NaN; a figure above its bound
// is noted.  Returns the number of failures, each printed.
int check_bounds(const char* path, const std::vector<std::string>& lines,
                 const std::vector<row>& measured)
{
    std::vector<std::string> bounds;
    for (const std::string& line : lines)
        if (!line.empty() && line[0] != '#')
            bounds.push_back(line);
    if (bounds.size() != measured.size()) {
        std::printf("FAIL: %s has %d rows, not one for each of the %d fits measured\n", path,
                    static_cast<int>(bounds.size()), static_cast<int>(measured.size()));
        return 1;
    }
    int failures = 0;
    for (std::size_t k = 0; k < measured.size(); ++k) {
        const row& m = measured[k];
        row bound = m;
        if (!bound_figures(bounds[k], bound.f) || row_text(bound) != bounds[k] ||
            bound.f[0].nan != m.f[0].nan || bound.f[1].nan != m.f[1].nan ||
            bound.f[2].nan != m.f[2].nan) {
            std::printf("FAIL: %s has\n  %s\nwhere the row measured is\n  %s\n", path,
                        bounds[k].c_str(), row_text(m).c_str());
            ++failures;
            continue;
        }
        for (int f = 0; f < figures; ++f) {
            int got = m.f[f].tenths, bound_tenths = bound.f[f].tenths;
            if (got == bound_tenths)
                continue;
            std::printf("%s: %s, %s: %s measured, %s the bound\n", got < bound_tenths ? "FAIL" : "note",
                        fit_name(m).c_str(), figure_names[f], cell(m.f[f]).c_str(),
                        cell(bound.f[f]).c_str());
            failures += got < bound_tenths;
        }
    }
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    bool print = argc == 3 && std::strcmp(argv[1], "--table") == 0;
    if (argc != 3) {
        std::printf("usage: nist_accuracy DATA_DIR BOUNDS | nist_accuracy --table DATA_DIR\n");
        return 2;
    }
    std::vector<row> rows;
    bool measured = measure(print ? argv[2] : argv[1], rows);
    if (print || measured)
        for (const row& r : rows)
            std::printf("%s\n", row_text(r).c_str());
    if (print || !measured)
        return measured ? 0 : 1;

    std::vector<std::string> lines;
    if (!read_lines(argv[2], lines))
        return 1;
    int failures = check_bounds(argv[2], lines, rows);
    if (failures > 0) {
        std::printf("FAIL: %d of the rows or figures of %s disagree with the digits measured\n",
                    failures, argv[2]);
        return 1;
    }
    std::printf("every fit keeps at least the digits of %s\n", argv[2]);
    return 0;
}
