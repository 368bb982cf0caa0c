"""regfit.dask.fit on a local cluster of 1 to 4 worker processes: the rows
shuffled and cut into blocks of other sizes give every figure of
regfit.fit(..., sums="exact") bit for bit, the partial sums made in the
workers; a fit that fails fails as regfit.fit does."""
import numpy as np
import pytest

import regfit

da = pytest.importorskip("dask.array")
distributed = pytest.importorskip("dask.distributed")
import regfit.dask  # noqa: E402  (after the skip where dask is missing)

from test_chunks import assert_same_fit, problem  # noqa: E402

# distributed's own use of tornado, on some versions of the two.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")


@pytest.fixture(scope="module", params=[1, 2, 3, 4], ids=lambda k: f"{k} workers")
def client(request):
    with distributed.LocalCluster(n_workers=request.param, processes=True, threads_per_worker=1,
                                  dashboard_address=None, silence_logs=40) as cluster, \
            distributed.Client(cluster) as client:
        client.wait_for_workers(request.param)
        yield client


def blocks(rng, n):
    """Block sizes of rows summing to n, between 1 and n blocks."""
    cuts = np.unique(rng.integers(1, n, size=rng.integers(0, 6)))
    return tuple(int(v) for v in np.diff(np.r_[0, cuts, n]))


@pytest.mark.parametrize("kind", ["fixed", "no constant column"])
def test_every_blocking_on_every_cluster_gives_the_bits_of_exact_sums(client, kind):
    X, y, w, C, d = problem(kind, n=40)
    want = regfit.fit(X, y, w, C, d, sums="exact")
    workers = set(client.scheduler_info()["workers"])
    rng = np.random.default_rng(len(workers))
    for trial in range(2):
        order = rng.permutation(40)
        rows = blocks(rng, 40)
        with distributed.get_task_stream(client) as stream:
            got = regfit.dask.fit(da.from_array(X[order], chunks=(rows, 2)),
                                  da.from_array(y[order], chunks=blocks(rng, 40)),
                                  da.from_array(w[order], chunks=(rows,)), C, d,
                                  split_every=2 + trial)
        assert {task["worker"] for task in stream.data} <= workers and stream.data
        assert isinstance(got.resid, da.Array) and got.resid.chunks == (rows,)
        assert got.sums == "exact"
        assert_same_fit(got, want, order)


def test_a_fit_that_fails_on_the_cluster_fails_as_fit_does(client):
    X, y, w, _, _ = problem("weighted", n=30)
    X = np.column_stack([X, X[:, 1] - 2 * X[:, 3]])
    with pytest.raises(regfit.SingularError) as want:
        regfit.fit(X, y, w, sums="exact")
    with pytest.raises(regfit.SingularError) as got:
        regfit.dask.fit(da.from_array(X, chunks=(7, 5)), da.from_array(y, chunks=7),
                        da.from_array(w, chunks=7))
    assert type(got.value) is type(want.value) and got.value.column == 4
    assert (got.value.pivot, got.value.bound) == (want.value.pivot, want.value.bound)
    y[17] = np.nan
    with pytest.raises(regfit.NotFiniteError) as got:
        regfit.dask.fit(da.from_array(X[:, :4], chunks=(6, 4)), da.from_array(y, chunks=6))
    assert (got.value.argument, got.value.row) == ("y", 17)
