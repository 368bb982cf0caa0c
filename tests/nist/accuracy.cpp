// The accuracy test: fits the NIST StRD linear least-squares sets through
// the library as the report does, counts the correct digits of the
// estimates, the standard errors and the residual SD against NIST's
// certificates, and holds them to the figures of the README's accuracy
// tables; or prints those tables as measured.
//
//   nist_accuracy DATA_DIR README    status 0 where every figure measured
//                                    reaches the README's, 1 otherwise
//   nist_accuracy --table DATA_DIR   prints the tables in the README's form
//
// A plain program (C stdio, no GoogleTest), so that it runs on every
// platform the suite is built for.
#include "regfit/regfit.h"
#include "tests/nist/centred.h"
#include "tests/nist/strd_files.h"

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

// Fits p through the library: b_j and its variance from reg_predict at the
// unit vector e_j, se_j = sqrt(variance), the residual SD sqrt(s2).  With
// centre, through fit_centred: the regressors but the first centred and
// scaled, the results mapped back to the original ones.  False, with a
// line on standard output, where reg_fit fails.
bool fit(const char* name, strd_problem p, bool centre, fitted& f)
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
    int result = centre ? fit_centred(p.npt, p.npr, p.w.data(), p.y.data(), x.data(), par.data(),
                                      a.data(), m.data(), s.data(), f.b.data(), f.se.data(), s2)
                        : reg_fit(p.npt, p.npr, 0, p.w.data(), p.y.data(), x.data(), par.data(),
                                  a.data(), nullptr, s2, sumw);
    if (result != 0) {
        std::printf("FAIL: %s: reg_fit returned %d\n", name, result);
        return false;
    }
    if (!centre) {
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

// A table row: its labels, then the figures.
struct row {
    std::string labels;  // "Norris | lower"
    figure f[figures];
};

// A table of the README, between "<!-- NAME -->" and "<!-- end NAME -->".
struct table {
    const char* name;
    const char* header;     // the heading line
    const char* separator;  // and the one under it
    std::vector<row> rows;
};

std::string cell(const figure& f)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d%s", f.tenths / 10, f.tenths % 10,
                  f.nan ? " (NaN)" : "");
    return text;
}

std::string row_text(const row& r)
{
    std::string text = "| " + r.labels;
    for (const figure& f : r.f)
        text += " | " + cell(f);
    return text + " |";
}

void print_table(const table& t)
{
    std::printf("<!-- %s -->\n%s\n%s\n", t.name, t.header, t.separator);
    for (const row& r : t.rows)
        std::printf("%s\n", row_text(r).c_str());
    std::printf("<!-- end %s -->\n", t.name);
}

// Measures every set, into the table of the sets and the table of the
// worked example (Longley as given, and centred and scaled); false where a
// file cannot be read or a fit fails.
bool measure(const std::string& dir, table& sets_table, table& example)
{
    bool ok = true;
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
        bool with_example = std::strcmp(set.name, "Longley") == 0;
        for (int centre = 0; centre <= with_example; ++centre) {
            fitted f;
            if (!fit(set.name, p, centre != 0, f)) {
                ok = false;
                break;
            }
            row r = {centre ? "centred and scaled" : set.name,
                     {fewest(f.b, c.estimate), fewest(f.se, c.stddev),
                      {tenths(lre(f.sd, c.resid_sd)), std::isnan(f.sd)}}};
            if (!centre) {
                sets_table.rows.push_back(r);
                sets_table.rows.back().labels += std::string(" | ") + set.difficulty;
            }
            if (with_example) {
                example.rows.push_back(r);
                if (!centre)
                    example.rows.back().labels = "as given";
            }
        }
    }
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

// The figures of a documented row: the last cells, each "D.D" with
// perhaps more after it (compared with the form of the row afterwards);
// false where a cell does not begin so.
bool documented_figures(const std::string& line, int (&t)[figures])
{
    std::vector<std::string> cells;
    std::size_t bar = line.find('|');
    while (bar != std::string::npos) {
        std::size_t next = line.find('|', bar + 1);
        if (next == std::string::npos)
            break;
        cells.push_back(line.substr(bar + 1, next - bar - 1));
        bar = next;
    }
    if (cells.size() < figures)
        return false;
    for (int i = 0; i < figures; ++i) {
        const char* p = cells[cells.size() - figures + static_cast<std::size_t>(i)].c_str();
        while (*p == ' ')
            ++p;
        int whole = 0, digits = 0;
        for (; *p >= '0' && *p <= '9' && digits < 3; ++p, ++digits)
            whole = whole * 10 + (*p - '0');
        if (digits == 0 || p[0] != '.' || p[1] < '0' || p[1] > '9')
            return false;
        t[i] = whole * 10 + (p[1] - '0');
    }
    return true;
}

// Holds the README's table t.name to the measured t: the same lines, save
// that a documented figure may be lower than the one measured (a note says
// so), never higher.  Returns the number of failures, each printed.
int check_table(const std::vector<std::string>& readme, const table& t)
{
    std::string begin = std::string("<!-- ") + t.name + " -->";
    std::string end = std::string("<!-- end ") + t.name + " -->";
    std::size_t i = 0;
    while (i < readme.size() && readme[i] != begin)
        ++i;
    std::size_t first = i + 1;
    while (i < readme.size() && readme[i] != end)
        ++i;
    if (i == readme.size()) {
        std::printf("FAIL: the README has no lines between %s and %s\n", begin.c_str(),
                    end.c_str());
        return 1;
    }
    std::vector<std::string> lines(readme.begin() + static_cast<std::ptrdiff_t>(first),
                                   readme.begin() + static_cast<std::ptrdiff_t>(i));
    if (lines.size() != t.rows.size() + 2 || lines[0] != t.header || lines[1] != t.separator) {
        std::printf("FAIL: the README's %s is not the heading and one row for each of %d\n",
                    t.name, static_cast<int>(t.rows.size()));
        return 1;
    }
    int failures = 0;
    for (std::size_t k = 0; k < t.rows.size(); ++k) {
        const row& measured = t.rows[k];
        const std::string& line = lines[k + 2];
        row documented = measured;
        int doc[figures];
        if (documented_figures(line, doc))
            for (int f = 0; f < figures; ++f)
                documented.f[f].tenths = doc[f];
        if (row_text(documented) != line) {
            std::printf("FAIL: the README's %s has\n  %s\nwhere the form is\n  %s\n", t.name,
                        line.c_str(), row_text(measured).c_str());
            ++failures;
            continue;
        }
        for (int f = 0; f < figures; ++f) {
            int m = measured.f[f].tenths, d = documented.f[f].tenths;
            if (m == d)
                continue;
            std::string name = measured.labels.substr(0, measured.labels.find(" |"));
            std::printf("%s: %s, %s: %s measured, %s documented\n", m < d ? "FAIL" : "note",
                        name.c_str(), figure_names[f], cell(measured.f[f]).c_str(),
                        cell(documented.f[f]).c_str());
            failures += m < d;
        }
    }
    return failures;
}

} // namespace

int main(int argc, char** argv)
{
    bool print = argc == 3 && std::strcmp(argv[1], "--table") == 0;
    if (argc != 3) {
        std::printf("usage: nist_accuracy DATA_DIR README | nist_accuracy --table DATA_DIR\n");
        return 2;
    }
    table sets_table = {"accuracy table",
                        "| Set | NIST difficulty | Estimates | Standard errors | Residual SD |",
                        "|---|---|---|---|---|", {}};
    table example = {"accuracy example",
                     "| Longley | Estimates | Standard errors | Residual SD |", "|---|---|---|---|",
                     {}};
    bool measured = measure(print ? argv[2] : argv[1], sets_table, example);
    if (print) {
        if (measured) {
            print_table(sets_table);
            std::printf("\n");
            print_table(example);
        }
        return measured ? 0 : 1;
    }

    std::vector<std::string> readme;
    if (!measured || !read_lines(argv[2], readme))
        return 1;
    print_table(sets_table);
    print_table(example);
    int failures = check_table(readme, sets_table) + check_table(readme, example);
    if (failures > 0) {
        std::printf("FAIL: %d of the README's rows or figures disagree with the digits measured\n",
                    failures);
        return 1;
    }
    std::printf("every set has at least the digits the README states\n");
    return 0;
}
