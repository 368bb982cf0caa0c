// Fitting problems for the tests and the micro-benchmarks: row-pointer
// matrices over storage of their own, the arrays of one reg_fit call sized
// for its counts, and doubles compared bit for bit.
#ifndef TOOLS_PROBLEMS_H
#define TOOLS_PROBLEMS_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// A rows x cols row-pointer matrix over one block.  The row pointers are
// made from the block whenever p() hands them out, so that a copy's rows are
// the copy's own: writing through a copy never changes the original.
struct row_matrix {
    int rows, cols;
    std::vector<double> data;
    std::vector<double*> pointers;

    double** p()
    {
        pointers.resize(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i)
            pointers[static_cast<std::size_t>(i)] = &at(i, 0);
        return rows > 0 ? pointers.data() : nullptr;
    }
    double& at(int i, int j)
    {
        return data[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                    static_cast<std::size_t>(j)];
    }
};

// rows x cols, filled row by row from values and then with fill.
inline row_matrix make_matrix(int rows, int cols, std::initializer_list<double> values = {},
                              double fill = 0.0)
{
    row_matrix m{rows, cols, {}, {}};
    m.data.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), fill);
    std::size_t i = 0;
    for (double v : values)
        m.data.at(i++) = v;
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

// Equal bits, or NaN on both sides whatever its sign and payload: the
// library promises the bits of every number, and of a NaN only that it is
// one.
inline bool same(double u, double v)
{
    return bits(u) == bits(v) || (std::isnan(u) && std::isnan(v));
}

// A NaN with a payload no arithmetic produces, to tell untouched elements.
inline double canary()
{
    std::uint64_t b = 0x7ff4dead0000beefULL;
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// The arrays of one reg_fit call, each exactly the size its counts require.
// par and a hold the canary until a fit writes them, and so do s2 and sumw.
struct problem {
    int npt, npr, nc;
    std::vector<double> w, y, par;
    row_matrix x, c, a;
    double s2, sumw;
};

// A problem of these counts, its w, y, x and c zero.
inline problem sized_problem(int npt, int npr, int nc)
{
    std::size_t n = static_cast<std::size_t>(npr + nc);
    return {npt,
            npr,
            nc,
            std::vector<double>(static_cast<std::size_t>(npt), 0.0),
            std::vector<double>(static_cast<std::size_t>(npt), 0.0),
            std::vector<double>(n, canary()),
            make_matrix(npt, npr),
            make_matrix(nc, npr),
            make_matrix(npr + nc, npr + nc, {}, canary()),
            canary(),
            canary()};
}

// reg_fit, or any function of its signature (the plain loops), on p.
template <typename fit_function>
int fit_with(fit_function f, problem& p)
{
    return f(p.npt, p.npr, p.nc, p.w.data(), p.y.data(), p.x.p(), p.par.data(), p.a.p(), p.c.p(),
             p.s2, p.sumw);
}

#endif
