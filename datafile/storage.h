// The arrays of one run, sized from the counts of the data file's header.
#ifndef DATAFILE_STORAGE_H
#define DATAFILE_STORAGE_H

#include <cstddef>

// The counts of the header, and the arrays they size.  A count that is zero
// or negative gives no storage along its dimension, and so does N = npr + nc
// when it is not positive; an array of no length is a null pointer.  Each
// matrix is one block of doubles with row pointers into it.  The row
// pointers of x and c are set by the reader as it reaches each row
// (storage_row), so that a file far shorter than its header claims never
// touches the memory of the rows it does not hold.
struct storage {
    int npt;       // observations
    int npr;       // parameters
    int nc;        // constraints
    double* w;     // npt weights
    double* y;     // npt observations, residuals after the fit
    double** x;    // npt x npr design rows
    double** c;    // nc x npr constraint rows
    double* par;   // N: constraint values in par[npr..N-1], then the solution
    double* d;     // nc: the constraint values, kept from par for the diagnosis
                   // of the fit, which overwrites them there
    double** a;    // N x N work matrix, the factors after the fit
    double* e;     // npr: unit vector of the parameter lines
    double* x_block;
    double* c_block;
    double* a_block;
    // The observations held: w, y and x have rows for window of them, the
    // observations base .. base + window - 1.  window is npt where they are
    // all held (base 0); where it is fewer, the reader hands each full
    // window, and the last, to take_rows, which may use or keep what it
    // needs of them before the reader reads the next window over them, and
    // returns false to stop the reading.
    int window;
    int base;
    bool (*take_rows)(void* context, storage& s, int rows);
    void* context;
};

// Obtains every array for the counts, all or nothing, and keeps the counts
// in s: on failure nothing is left allocated and s is all null and zero.
// Sizes are computed without overflow.
bool storage_alloc(storage& s, int npt, int npr, int nc);

// storage_alloc with w, y and x for window observations (0 < window), the
// rest as for all of them, and take_rows given the windows: the storage of
// a run that reads the observations in windows.
bool storage_alloc_window(storage& s, int npt, int npr, int nc, int window,
                          bool (*take_rows)(void* context, storage& s, int rows), void* context);

// The bytes storage_alloc takes for the counts, at most, into bytes; false
// where they are more than a size_t counts.
bool storage_bytes(int npt, int npr, int nc, std::size_t& bytes);

// Points row i of the matrix m, whose rows of cols doubles lie one after
// another in block, into the block and returns it.
double* storage_row(double** m, double* block, int i, int cols);

// Releases what storage_alloc obtained; s becomes all null and zero.
void storage_free(storage& s);

#endif
