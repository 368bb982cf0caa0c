#!/usr/bin/env python3
# regfit.dask.fit timed on local clusters of 1 to 4 worker processes, the rows made in the workers.
"""bench/dask_bench.py BUILD [--rows N] [--block N] [--workers 1,2,3,4] [--rounds N]

Times regfit.dask.fit (exact sums, two passes) of N rows (default 1e8) of
W1's shape, 10 regressors (a constant and 9 uniform columns) and 2
constraints, on a dask.distributed LocalCluster of k worker processes of
one thread each, for each k given.  The rows are made inside the workers,
a block of --block rows (default 1e6) from a generator seeded by the
block's index, so that nothing but the accumulators' bytes travels and
every k fits the same rows: each k must give the same bits, which the
bench checks.  The data are made again in the residual pass (they are not
kept), and that is part of the time, as is a pass of the generator alone,
timed on its own (its share shows how much of the fit is the sums).

Prints for each k the best wall time of --rounds fits, the speed-up over
one worker, the goal 0.8 min(k, cores), and the peak resident memory of
each worker process (its ru_maxrss).  Runs against the package of the
source tree and the C library of BUILD (BUILD/regfit_c/libregfit_c.so.1).
"""
import argparse
import os
import resource
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent


def arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--rows", type=float, default=1e8)
    parser.add_argument("--block", type=int, default=1_000_000)
    parser.add_argument("--workers", default="1,2,3,4")
    parser.add_argument("--rounds", type=int, default=1)
    return parser.parse_args()


NPR = 10
BETA = [1.0, 2.0, -1.0, 0.5, 3.0, -2.0, 1.5, 0.25, -0.75, 4.0]


def make_block(index, block_info=None):
    """The rows of block ``index``: (m, 11), X then y, from a generator
    seeded by the block's index alone."""
    import numpy as np
    i = int(index[0])
    m = block_info[None]["chunk-shape"][0]
    rng = np.random.default_rng([20270104, i])
    data = rng.random((m, NPR + 1))
    data[:, 0] = 1.0
    data[:, NPR] = data[:, :NPR] @ BETA + (data[:, NPR] - 0.5)
    return data


def data(rows, block):
    import dask.array as da
    sizes = [block] * (rows // block) + ([rows % block] if rows % block else [])
    index = da.arange(len(sizes), chunks=1)
    table = da.map_blocks(make_block, index, new_axis=1, chunks=(tuple(sizes), (NPR + 1,)),
                          dtype=float)
    return table[:, :NPR], table[:, NPR]


def peak_rss_mib():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024


def main():
    args = arguments()
    build = Path(args.build).resolve()
    os.environ["REGFIT_C_LIBRARY"] = str(build / "regfit_c" / "libregfit_c.so.1")
    os.environ["PYTHONPATH"] = os.pathsep.join(
        [str(HERE.parent / "python"), os.environ.get("PYTHONPATH", "")]).rstrip(os.pathsep)
    sys.path.insert(0, str(HERE.parent / "python"))
    import numpy as np
    import dask
    from dask.distributed import Client, LocalCluster
    import regfit
    import regfit.dask

    rows = int(args.rows)
    C = np.zeros((2, NPR))
    C[0, 1], C[0, 2] = 1.0, 1.0
    C[1, 3] = 1.0
    d = np.array([1.0, 0.5])
    cores = os.cpu_count()
    print(f"regfit.dask.fit: {rows:,} rows x {NPR}, 2 constraints, blocks of {args.block:,}"
          f" rows; {cores} cores; dask {dask.__version__}")
    base, first_bits = None, None
    for k in (int(v) for v in args.workers.split(",")):
        with LocalCluster(n_workers=k, threads_per_worker=1, processes=True,
                          dashboard_address=None, silence_logs=40, memory_limit=0) as cluster, \
                Client(cluster) as client:
            client.wait_for_workers(k)
            X, y = data(rows, args.block)
            start = time.perf_counter()
            y.sum().compute()
            generate = time.perf_counter() - start
            best = None
            for _ in range(args.rounds):
                start = time.perf_counter()
                result = regfit.dask.fit(X, y, C=C, d=d)
                elapsed = time.perf_counter() - start
                best = elapsed if best is None else min(best, elapsed)
            bits = np.array([*result.params, result.s2, result.sumw, *result.bse]).tobytes()
            if first_bits is None:
                first_bits = bits
            same = "same bits" if bits == first_bits else "OTHER BITS"
            peaks = sorted(client.run(peak_rss_mib).values())
        base = best if base is None else base
        goal = 0.8 * min(k, cores)
        print(f"{k} worker(s): {best:7.2f} s  speed-up {base / best:5.2f}x (goal {goal:.1f}x)"
              f"  generator pass alone {generate:6.2f} s  {same}  peak RSS per worker"
              f" {', '.join(f'{p:.0f}' for p in peaks)} MiB")
    print(f"params {list(result.params)}\ns2 {result.s2!r} sumw {result.sumw!r}")


if __name__ == "__main__":
    main()
