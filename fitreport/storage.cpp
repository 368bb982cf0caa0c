#include "fitreport/storage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

std::size_t count_of(long long n)
{
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// p <- storage for n elements, false when the size overflows or the heap
// refuses.  No length gives a null pointer and succeeds.
template <typename T>
bool take(T*& p, std::size_t n)
{
    p = nullptr;
    if (n == 0)
        return true;
    if (n > SIZE_MAX / sizeof(T))
        return false;
    p = static_cast<T*>(std::malloc(n * sizeof(T)));
    return p != nullptr;
}

// rows x cols doubles in one block, and room for the row pointers into it,
// set only when place_rows.
bool take_matrix(double**& m, double*& block, std::size_t rows, std::size_t cols,
                 bool place_rows)
{
    m = nullptr;
    block = nullptr;
    if (rows == 0 || cols == 0)
        return true;
    if (rows > SIZE_MAX / cols)
        return false;
    if (!take(block, rows * cols) || !take(m, rows))
        return false;
    for (std::size_t i = 0; place_rows && i < rows; ++i)
        m[i] = block + i * cols;
    return true;
}

} // namespace

bool storage_alloc(storage& s, int npt, int npr, int nc)
{
    s = storage{};
    std::size_t n_obs = count_of(npt);
    std::size_t n_par = count_of(npr);
    std::size_t n_con = count_of(nc);
    // N may exceed int range, so it is formed in a wider type.
    std::size_t n_all = count_of(static_cast<long long>(npr) + nc);

    bool ok = take(s.w, n_obs) && take(s.y, n_obs) &&
              take_matrix(s.x, s.x_block, n_obs, n_par, false) &&
              take_matrix(s.c, s.c_block, n_con, n_par, false) &&
              take(s.par, n_all) &&
              take_matrix(s.a, s.a_block, n_all, n_all, true) &&
              take(s.e, n_par);
    if (!ok)
        storage_free(s);
    return ok;
}

double* storage_row(double** m, double* block, int i, int cols)
{
    m[i] = block + static_cast<std::size_t>(i) * static_cast<std::size_t>(cols);
    return m[i];
}

void storage_free(storage& s)
{
    std::free(s.w);
    std::free(s.y);
    std::free(s.x);
    std::free(s.c);
    std::free(s.par);
    std::free(s.a);
    std::free(s.e);
    std::free(s.x_block);
    std::free(s.c_block);
    std::free(s.a_block);
    s = storage{};
}

