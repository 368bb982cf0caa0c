"""regfit.fit_chunks and regfit.Accumulator: ordered sums over chunks in
order give regfit.fit's bits on their concatenation, every figure of the
result; exact sums give the same bits for the rows in any order and in any
chunks, those of regfit.fit(..., sums="exact"); the chunks come from
lists, callables, memmaps and pandas' readers; the accumulator's bytes and
its refusals."""
import pickle

import numpy as np
import pytest

import regfit

# The figures of a result compared bit for bit (NaN equal to NaN).
FIGURES = ("params", "multipliers", "bse", "bse_unconstrained", "bse_constrained", "s2", "sumw",
           "ss", "rsquared_uncentered", "mse_model_uncentered", "fvalue_uncentered", "res_ms",
           "res_stdev", "ssr", "centered_tss", "uncentered_tss", "rsquared", "rsquared_adj",
           "k_constant", "df_resid", "fvalue", "llf", "fixed")
ROW_FIGURES = ("resid", "fittedvalues")


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and a.tobytes() == b.tobytes()


def assert_same_fit(got, want, order=None):
    """Every figure of got is want's, bit for bit; the rows' figures in the
    order of want's rows taken at ``order``."""
    for name in FIGURES:
        assert same_bits(getattr(got, name), getattr(want, name)), name
    rows = slice(None) if order is None else order
    for name in ROW_FIGURES:
        assert same_bits(getattr(got, name), np.asarray(getattr(want, name))[rows]), name
    assert same_bits(got.predict().variances, want.predict().variances[rows])
    assert same_bits(got.cov_params(), want.cov_params())
    assert (got.nobs, got.npr, got.nc) == (want.nobs, want.npr, want.nc)
    assert list(got.dropped) == list(want.dropped)


def problem(kind, n=17, seed=3):
    """(X, y, weights, C, d) of a kind of problem."""
    rng = np.random.default_rng(seed)
    X = np.column_stack([np.ones(n), rng.normal(size=(n, 3))])
    y = X @ [1.0, 2.0, -3.0, 0.5] + rng.normal(size=n)
    w = rng.uniform(0.25, 4.0, n)
    if kind == "plain":
        return X, y, None, None, None
    if kind == "weighted":
        return X, y, w, None, None
    if kind == "constrained":
        # x2 + x3 = 1, and x4 fixed at 0.5 (the total sums of squares NaN).
        return X, y, w, [[0.0, 1.0, 1.0, 0.0], [0.0, 0.0, 0.0, 1.0]], [1.0, 0.5]
    if kind == "fixed":
        # x2 = x3, and x4 fixed at 0.5: the totals of y - 0.5 x4.
        return X, y, w, [[0.0, 1.0, -1.0, 0.0], [0.0, 0.0, 0.0, 1.0]], [0.0, 0.5]
    if kind == "no constant column":
        # The constant in the span of two columns only: k_constant's fit of ones.
        X = np.column_stack([(X[:, 0] + X[:, 1]) / 2, (X[:, 0] - X[:, 1]) / 2, X[:, 2]])
        return X, y, w, None, None
    if kind == "fortran order":
        return np.asfortranarray(X), y, w, [[0.0, 1.0, -1.0, 0.0]], [0.0]
    raise ValueError(kind)


def chunked(X, y, w, size, order=None):
    order = np.arange(len(y)) if order is None else order
    return [(X[order[i:i + size]], y[order[i:i + size]],
             None if w is None else w[order[i:i + size]]) for i in range(0, len(y), size)]


KINDS = ("plain", "weighted", "constrained", "fixed", "no constant column", "fortran order")


@pytest.mark.parametrize("kind", KINDS)
def test_ordered_sums_over_chunks_of_every_size_are_fit_bit_for_bit(kind):
    X, y, w, C, d = problem(kind)
    want = regfit.fit(X, y, w, C, d)
    assert np.isnan(want.centered_tss) == (kind == "constrained")
    assert want.k_constant == 1
    for size in range(1, len(y) + 1):
        chunks = [(x if kind != "fortran order" else np.asfortranarray(x), yy, ww)
                  for x, yy, ww in chunked(X, y, w, size)]
        assert_same_fit(regfit.fit_chunks(chunks, C, d), want)


def test_missing_drop_leaves_out_the_same_rows_as_fit():
    X, y, w, C, d = problem("constrained", n=20)
    X[3, 2] = np.nan
    y[11] = np.inf
    w[12] = np.nan
    want = regfit.fit(X, y, w, C, d, missing="drop")
    assert list(want.dropped) == [3, 11, 12]
    for size in (1, 4, 11, 20):
        assert_same_fit(regfit.fit_chunks(chunked(X, y, w, size), C, d, missing="drop"), want)


@pytest.mark.parametrize("change, error", [
    (lambda X, y, w: (np.column_stack([X, X[:, 1] * 3 + X[:, 2]]), y, w),
     regfit.DependentColumnError),
    (lambda X, y, w: (np.column_stack([X, np.zeros(len(y))]), y, w), regfit.SingularError),
    (lambda X, y, w: (X, np.where(np.arange(len(y)) == 9, np.nan, y), w),
     regfit.NotFiniteError),
    (lambda X, y, w: (np.where((np.arange(len(y))[:, None] == 13) & [0, 0, 1, 0], -np.inf, X),
                      y, w), regfit.NotFiniteError),
])
def test_a_fit_that_fails_fails_as_fit_does_whatever_the_chunks(change, error):
    X, y, w = change(*problem("weighted")[:3])
    with pytest.raises(error) as want:
        regfit.fit(X, y, w)
    assert type(want.value) is error
    where = repr({name: getattr(want.value, name) for name in error.fields})
    for size in (1, 2, 5, 17):
        with pytest.raises(error) as got:
            regfit.fit_chunks(chunked(X, y, w, size))
        assert type(got.value) is error
        assert repr({name: getattr(got.value, name) for name in error.fields}) == where


def test_the_counts_and_the_constraints_are_checked_as_fit_checks_them():
    X, y, w, C, d = problem("weighted")
    with pytest.raises(regfit.TooFewObservationsError):
        regfit.fit_chunks([(X[:2], y[:2], w[:2])])
    for C in ([[0, 1, 0, 0], [0, 2, 0, 0]], [[0, 1, 0, 0], [0, 1 + 2**-50, 0, 0]]):
        with pytest.raises(regfit.SingularError) as want:
            regfit.fit(X, y, w, C, [1.0, 1.0])
        with pytest.raises(type(want.value)):
            regfit.fit_chunks(chunked(X, y, w, 5), C, [1.0, 1.0])
    with pytest.raises(ValueError, match="npr = 4 columns, as the first"):
        regfit.fit_chunks([(X[:9], y[:9], None), (X[9:, :3], y[9:], None)])
    with pytest.raises(ValueError, match="no chunk"):
        regfit.fit_chunks([])


def test_equations_and_names_come_from_the_chunks_dataframes():
    pd = pytest.importorskip("pandas")
    X, y, w, _, _ = problem("weighted")
    frame = pd.DataFrame(X, columns=["one", "a", "b", "c"], index=np.arange(100, 117))
    want = regfit.fit(frame, pd.Series(y, index=frame.index), w, "a + b = 1")
    got = regfit.fit_chunks([(frame[i:i + 6], pd.Series(y[i:i + 6], index=frame.index[i:i + 6]),
                              w[i:i + 6]) for i in range(0, 17, 6)], "a + b = 1")
    assert_same_fit(got, want)
    assert list(got.params.index) == ["one", "a", "b", "c"]
    assert list(got.resid.index) == list(range(100, 117))


def test_chunks_from_a_callable_a_memmap_and_pandas_read_csv(tmp_path):
    pd = pytest.importorskip("pandas")
    X, y, w, C, d = problem("constrained", n=40)
    want = regfit.fit(X, y, w, C, d)
    data = np.column_stack([X, y, w])
    np.save(tmp_path / "data.npy", data)
    mapped = np.load(tmp_path / "data.npy", mmap_mode="r")

    def memmap_chunks():
        for i in range(0, 40, 7):
            block = mapped[i:i + 7]
            yield block[:, :4], block[:, 4], block[:, 5]

    assert_same_fit(regfit.fit_chunks(memmap_chunks, C, d), want)
    pd.DataFrame(data, columns=["x1", "x2", "x3", "x4", "y", "w"]).to_csv(
        tmp_path / "data.csv", index=False, float_format="%.17g")

    def csv_chunks():
        for frame in pd.read_csv(tmp_path / "data.csv", chunksize=9, float_precision="round_trip"):
            yield frame[["x1", "x2", "x3", "x4"]], frame["y"], frame["w"]

    got = regfit.fit_chunks(csv_chunks, C, d)
    assert_same_fit(got, want)
    with pytest.raises(TypeError, match="gives one pass"):
        regfit.fit_chunks(memmap_chunks(), C, d)


def test_passes_that_do_not_give_the_same_rows_are_refused():
    X, y, w, _, _ = problem("weighted")
    passes = iter([chunked(X, y, w, 5), chunked(X[:-1], y[:-1], w[:-1], 5)])
    with pytest.raises(regfit.MismatchError):
        regfit.fit_chunks(lambda: iter(next(passes)))
    other = w.copy()
    other[3] = 1.0
    passes = iter([chunked(X, y, w, 5), chunked(X, y, other, 5)])
    with pytest.raises(regfit.MismatchError):
        regfit.fit_chunks(lambda: iter(next(passes)))


@pytest.mark.parametrize("kind", KINDS)
def test_exact_sums_give_the_same_bits_in_any_order_and_any_chunks(kind):
    X, y, w, C, d = problem(kind, n=30)
    want = regfit.fit(X, y, w, C, d, sums="exact")
    assert want.sums == "exact"
    rng = np.random.default_rng(7)
    for trial in range(6):
        order = rng.permutation(30)
        assert_same_fit(regfit.fit(X[order], y[order], None if w is None else w[order], C, d,
                                   sums="exact"), want, order)
        cuts = np.sort(rng.integers(0, 31, size=rng.integers(0, 8)))
        chunks = [(X[order[a:b]], y[order[a:b]], None if w is None else w[order[a:b]])
                  for a, b in zip(np.r_[0, cuts], np.r_[cuts, 30])]
        assert_same_fit(regfit.fit_chunks(chunks, C, d, sums="exact"), want, order)


def test_exact_sums_are_not_ordered_sums_but_as_near():
    """The exact sums are another rounding of the same normal equations."""
    X, y, w, C, d = problem("constrained", n=200)
    ordered, exact = regfit.fit(X, y, w, C, d), regfit.fit(X, y, w, C, d, sums="exact")
    assert (ordered.sums, exact.sums) == ("ordered", "exact")
    np.testing.assert_allclose(exact.params, ordered.params, rtol=1e-13, atol=1e-14)
    np.testing.assert_allclose(exact.s2, ordered.s2, rtol=1e-12)
    with pytest.raises(ValueError, match="sums must be one of"):
        regfit.fit(X, y, w, sums="kahan")
    with pytest.raises(ValueError, match="frequency weights"):
        regfit.fit(X, y, w, sums="exact", weight_type="inverse_variance")


def test_partial_accumulators_travel_as_bytes_and_merge_in_any_order():
    X, y, w, C, d = problem("weighted", n=30)
    whole = regfit.Accumulator(4, "exact")
    whole.add(X, y, w)
    parts = []
    for a, b in ((0, 7), (7, 8), (8, 30)):
        part = regfit.Accumulator(4, sums="exact")
        part.add(X[a:b], y[a:b], w[a:b], first_row=a)
        parts.append(pickle.loads(pickle.dumps(part)))
    merged = regfit.Accumulator.from_bytes(parts[2].to_bytes())
    merged.merge(parts[0]).merge(parts[1])
    assert merged.to_bytes() == whole.to_bytes()
    assert (merged.rows, merged.residual_rows, merged.npr, merged.sums) == (30, 0, 4, "exact")
    params, multipliers = merged.solve()
    assert same_bits(params, regfit.fit(X, y, w, sums="exact").params) and multipliers.size == 0
    resid = merged.add_residuals(X, y, w, params, centre=merged.totals()["wy"] / merged.totals()[
        "sumw"])
    s2, sumw, stats = merged.finish()
    exact = regfit.fit(X, y, w, sums="exact")
    assert same_bits(resid, exact.resid) and (s2, sumw) == (exact.s2, exact.sumw)
    assert stats == exact._statistics and merged.totals()["rss"] == exact.ssr


def test_what_an_accumulator_refuses():
    X, y, w, _, _ = problem("weighted")
    ordered = regfit.Accumulator(4)
    ordered.add(X[:5], y[:5])
    with pytest.raises(regfit.OutOfOrderError):
        ordered.add(X[5:], y[5:], first_row=6)
    with pytest.raises(regfit.OutOfOrderError):
        ordered.merge(regfit.Accumulator(4))
    with pytest.raises(regfit.MismatchError):
        regfit.Accumulator(4, "exact").merge(regfit.Accumulator(3, "exact"))
    with pytest.raises(regfit.OutOfOrderError):
        regfit.Accumulator(4, "exact").merge(regfit.Accumulator(4))
    with pytest.raises(ValueError, match="npr = 4 columns"):
        ordered.add(X[:, :3], y)
    saved = regfit.Accumulator(4, "exact").to_bytes()
    for damaged in (b"", saved[:-1], saved + b"\0", b"\xff" + saved[1:]):
        with pytest.raises(regfit.BadBytesError):
            regfit.Accumulator.from_bytes(damaged)
    with pytest.raises(regfit.TooLargeError):
        regfit.Accumulator(regfit._native.ACC_MAX_EXACT_NPR + 1, "exact")
    with pytest.raises(regfit.NonpositiveNprError):
        regfit.Accumulator(0)
