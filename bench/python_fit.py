#!/usr/bin/env python3
# The Python package's fit against the C++ library called directly, numpy's lstsq and statsmodels' WLS.
"""bench/python_fit.py BUILD [--rounds N] [--npt N] [--npr N]

Times a fit of npt x npr (default 1e6 x 10, weighted) from numpy arrays:

  regfit.fit        the package, through the C interface of the build
                    (BUILD/regfit_c/libregfit_c.so.1), estimates and both
                    kinds of standard errors: in the workspace the thread
                    keeps from its last fit, and in a new one from numpy
                    for each fit ("new workspace"), with X in C order and
                    in Fortran order (which the interface copies into row
                    order in the workspace);
  fitted values     fittedvalues of a fit (the values alone), beside
                    predict() at the same rows (values and variances);
  C++ reg_fit       libregfit's reg_fit called directly through ctypes on
                    the same arrays: "pointers and y copied" makes the row
                    pointers into X and a copy of y in storage from malloc,
                    as a C++ caller's std::vector would, and reg_fit
                    overwrites the copy with the residuals (what regfit.fit
                    gives: residuals beside an unchanged y), which is what
                    the C interface does; "alone" runs on row pointers and
                    a buffer filled with y before the clock starts (y lost,
                    every array warm: the least a caller can pay);
  numpy lstsq       numpy.linalg.lstsq on the rows scaled by sqrt(w):
                    estimates only;
  statsmodels WLS   statsmodels' WLS(y, X, weights=w).fit() with its standard
                    errors (where statsmodels is installed);

with one BLAS thread, with as many as there are processors
(OPENBLAS_NUM_THREADS, OMP_NUM_THREADS and MKL_NUM_THREADS, set for a run
of this script of its own each), and with one again under malloc settings
that keep freed storage (GLIBC_TUNABLES): the scratch that the C
interface takes in each fit (a row pointer for each observation) is then
the last fit's, already in memory, rather than new pages, each of which
the system must provide on first touch.  regfit and reg_fit use no BLAS
and one thread.  Each round runs every method once; the figures are the
best of the rounds, each ratio against C++ reg_fit alone of the same run.  A
benchmark, not a test: the bits of regfit.fit are checked against the
direct call, the others' estimates only against them to rounding.

Last, what new storage costs on the machine: the time to write 80 MB of
storage new from malloc (new 4 KiB pages, each faulted in on first touch)
and the same storage written again, and the same for a new numpy array
(huge pages where the system gives them).
"""
import argparse
import ctypes
import json
import os
import subprocess
import sys
import time
from pathlib import Path


def parse():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[1])
    parser.add_argument("build", help="a CMake build folder of the project (Release)")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--npt", type=int, default=1_000_000)
    parser.add_argument("--npr", type=int, default=10)
    parser.add_argument("--threads", type=int, help=argparse.SUPPRESS)
    return parser.parse_args()


def problem(npt, npr):
    import numpy as np
    rng = np.random.default_rng(20261224)
    X = np.column_stack([np.ones(npt), rng.uniform(-100, 100, (npt, npr - 1))])
    y = X @ rng.uniform(-2, 2, npr) + rng.normal(0, 10, npt)
    return X, y, rng.uniform(0.5, 2.0, npt)


def direct_calls(build, X, y, w):
    """reg_fit on the arrays: (with the row pointers into X and a copy of y
    made first in storage from malloc, as a C++ caller's std::vector takes
    it, the copy overwritten with the residuals: the results of regfit.fit,
    the residuals beside an unchanged y; on row pointers and a buffer
    filled with y beforehand, y lost and every array warm: the least any
    caller can pay)."""
    import numpy as np
    lib = ctypes.CDLL(str(Path(build) / "regfit" / "libregfit.so.1"))
    reg_fit = lib._Z7reg_fitiiiPdS_PS_S_S0_S0_RdS1_
    p = ctypes.c_void_p
    reg_fit.argtypes = [ctypes.c_int] * 3 + [p] * 6 + [ctypes.POINTER(ctypes.c_double)] * 2
    libc = ctypes.CDLL(None)
    libc.malloc.restype, libc.malloc.argtypes = p, [ctypes.c_size_t]
    libc.free.argtypes = [p]
    npt, npr = X.shape
    offsets = X.strides[0] * np.arange(npt, dtype=np.uintp)
    par, work = np.empty(npr), np.empty((npr, npr))
    work_rows = (work.ctypes.data + work.strides[0] * np.arange(npr)).astype(np.uintp)
    s2, sumw = ctypes.c_double(), ctypes.c_double()

    def fit(rows, resid):
        result = reg_fit(npt, npr, 0, w.ctypes.data, resid, rows, par.ctypes.data,
                         work_rows.ctypes.data, None, ctypes.byref(s2), ctypes.byref(sumw))
        assert result == 0
        return par

    def vector(address, dtype):
        return np.ctypeslib.as_array(ctypes.cast(address, ctypes.POINTER(ctypes.c_double)),
                                     (npt,)).view(dtype)

    def from_scratch(keep=False):
        rows, resid = libc.malloc(npt * 8), libc.malloc(npt * 8)
        np.add(offsets, np.uintp(X.ctypes.data), out=vector(rows, np.uintp))
        np.copyto(vector(resid, np.float64), y)
        fit(rows, resid)
        kept = (par.copy(), vector(resid, np.float64).copy()) if keep else None
        libc.free(rows)
        libc.free(resid)
        return kept

    rows = offsets + np.uintp(X.ctypes.data)
    buffer = np.empty(npt)
    return (from_scratch, lambda: np.copyto(buffer, y),
            lambda: fit(rows.ctypes.data, buffer.ctypes.data))


def child(args):
    """One run: the times of every method, as JSON on standard output."""
    os.environ["REGFIT_C_LIBRARY"] = str(Path(args.build) / "regfit_c" / "libregfit_c.so.1")
    sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python"))
    import numpy as np
    import regfit
    X, y, w = problem(args.npt, args.npr)
    fresh, fill, warm = direct_calls(args.build, X, y, w)
    XF = np.asfortranarray(X)
    from regfit import _arrays

    def new_workspace(X):
        """The fit with no workspace kept, as the first fit of a thread;
        the one kept before is kept again after it."""
        kept = getattr(_arrays._kept, "work", None)
        _arrays._kept.__dict__.clear()
        try:
            return regfit.fit(X, y, w).bse
        finally:
            if kept is not None:
                _arrays._kept.work = kept

    fits = {}

    def fit_first():
        fits["result"] = regfit.fit(X, y, w)

    methods = {"C++ reg_fit, pointers and y copied": (None, fresh),
               "C++ reg_fit alone, y overwritten": (fill, warm),
               "regfit.fit": (None, lambda: regfit.fit(X, y, w).bse),
               "regfit.fit, new workspace": (None, lambda: new_workspace(X)),
               "regfit.fit, X in Fortran order": (None, lambda: regfit.fit(XF, y, w).bse),
               "regfit.fit, Fortran order, new workspace": (None, lambda: new_workspace(XF)),
               "fittedvalues (after the fit)": (fit_first, lambda: fits["result"].fittedvalues),
               "predict() at the rows (after the fit)": (fit_first,
                                                          lambda: fits["result"].predict()),
               "numpy lstsq": (None, lambda: np.linalg.lstsq(X * np.sqrt(w)[:, None],
                                                             y * np.sqrt(w), rcond=None)[0])}
    try:
        import statsmodels.api as sm
        methods["statsmodels WLS"] = (None, lambda: sm.WLS(y, X, weights=w).fit().bse)
    except ImportError:
        pass
    best = dict.fromkeys(methods, float("inf"))
    for _ in range(args.rounds):
        for name, (before, run) in methods.items():
            if before:
                before()
            started = time.perf_counter()
            run()
            best[name] = min(best[name], time.perf_counter() - started)
    cpp, resid = fresh(keep=True)
    fitted = regfit.fit(X, y, w)
    assert fitted.params.tobytes() == cpp.tobytes(), "regfit.fit's estimates differ from reg_fit's"
    assert fitted.resid.tobytes() == resid.tobytes(), "regfit.fit's residuals differ from reg_fit's"
    lstsq = methods["numpy lstsq"][1]()
    blas = "unknown"
    try:
        from threadpoolctl import threadpool_info
        blas = ", ".join(f"{i['internal_api']} {i.get('version') or ''} ({i['num_threads']}"
                         " threads)" for i in threadpool_info() if i["user_api"] == "blas")
    except ImportError:
        pass
    print(json.dumps({"best": best, "blas": blas, "storage": new_storage(args.rounds),
                      "lstsq_difference": float(np.max(np.abs(lstsq - cpp) / np.abs(cpp)))}))


def new_storage(rounds, nbytes=80_000_000):
    """The best times of writing nbytes of storage new from malloc and again,
    and of a new numpy array and again (seconds)."""
    import numpy as np
    libc = ctypes.CDLL(None)
    libc.malloc.restype, libc.malloc.argtypes = ctypes.c_void_p, [ctypes.c_size_t]
    libc.free.argtypes = [ctypes.c_void_p]
    best = dict.fromkeys(("malloc, new", "malloc, again", "numpy, new", "numpy, again"),
                         float("inf"))

    def timed(name, write):
        started = time.perf_counter()
        write()
        best[name] = min(best[name], time.perf_counter() - started)

    for _ in range(rounds):
        block = libc.malloc(nbytes)
        timed("malloc, new", lambda: ctypes.memset(block, 1, nbytes))
        timed("malloc, again", lambda: ctypes.memset(block, 2, nbytes))
        libc.free(block)
        array = np.empty(nbytes // 8)
        timed("numpy, new", lambda: array.fill(1.0))
        timed("numpy, again", lambda: array.fill(2.0))
        del array
    return best


# malloc keeping what is freed: the scratch of one fit serves the next, warm.
KEEPING = "glibc.malloc.mmap_threshold=67108864:glibc.malloc.trim_threshold=1073741824"


def main():
    args = parse()
    if args.threads is not None:
        return child(args)
    print(f"fit of {args.npt} x {args.npr}, weighted; best of {args.rounds} rounds;"
          " ratios to C++ reg_fit alone")
    runs = [(1, None), (os.cpu_count(), None), (1, KEEPING)]
    for threads, tunables in runs:
        env = dict(os.environ, OPENBLAS_NUM_THREADS=str(threads), OMP_NUM_THREADS=str(threads),
                   MKL_NUM_THREADS=str(threads))
        if tunables:
            env["GLIBC_TUNABLES"] = tunables
        done = subprocess.run([sys.executable, __file__, args.build, "--rounds", str(args.rounds),
                               "--npt", str(args.npt), "--npr", str(args.npr),
                               "--threads", str(threads)], env=env, stdout=subprocess.PIPE,
                              text=True, check=True)
        run = json.loads(done.stdout)
        print(f"\n{threads} BLAS thread{'s' if threads > 1 else ''}: {run['blas']}"
              + (f"; GLIBC_TUNABLES={tunables}" if tunables else "")
              + f"\n  (lstsq's estimates within {run['lstsq_difference']:.1e} of reg_fit's)")
        base = run["best"]["C++ reg_fit alone, y overwritten"]
        for name, seconds in run["best"].items():
            print(f"  {name:42} {seconds * 1000:9.1f} ms  {seconds / base:6.2f}x")
        storage = run["storage"]
        fault = (storage["malloc, new"] - storage["malloc, again"]) / (80_000_000 / 4096)
        print("  80 MB written: " + ", ".join(f"{name} {seconds * 1000:.1f} ms"
                                              for name, seconds in storage.items())
              + f"; {fault * 1e6:.2f} us a new 4 KiB page")


if __name__ == "__main__":
    main()
