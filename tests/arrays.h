// Test helpers: row-pointer matrices over one block, and bit patterns.
#ifndef TESTS_ARRAYS_H
#define TESTS_ARRAYS_H

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

struct row_matrix {
    std::vector<double> data;
    std::vector<double*> rows;
    double** p() { return rows.empty() ? nullptr : rows.data(); }
};

// rows x cols, filled row by row from values and then with fill.
inline row_matrix make_matrix(int nrows, int ncols, std::initializer_list<double> values = {},
                              double fill = 0.0)
{
    row_matrix m;
    m.data.assign(static_cast<std::size_t>(nrows) * static_cast<std::size_t>(ncols), fill);
    std::size_t i = 0;
    for (double v : values)
        m.data.at(i++) = v;
    for (int r = 0; r < nrows; ++r)
        m.rows.push_back(m.data.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(ncols));
    return m;
}

inline std::uint64_t bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline std::vector<std::uint64_t> bits(const std::vector<double>& v)
{
    std::vector<std::uint64_t> b;
    for (double d : v)
        b.push_back(bits(d));
    return b;
}

// A NaN with a payload no arithmetic produces, to tell untouched elements.
inline double canary()
{
    std::uint64_t b = 0x7ff4dead0000beefULL;
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

#endif
