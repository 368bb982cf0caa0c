// The values of the page's plots (plot_values.js), under node's test runner:
// the normal quantiles against an independent implementation, R's plotting
// positions, which observations have a standardised residual and its value,
// and how the report's predictions divide into estimates and fitted values.
"use strict";
const assert = require("assert/strict");
const test = require("node:test");
const {normalQuantile, plottingPosition, standardisedResiduals, plotValues} = require("../plot_values.js");

test("normal quantiles are those of Python's statistics.NormalDist().inv_cdf", () => {
    // The same algorithm (AS 241), written independently; the same doubles.
    const reference = [
        [1e-300, -37.0470962993612], [1e-20, -9.262340089798405], [1e-10, -6.361340902404056],
        [1e-05, -4.2648907939228256], [0.001, -3.090232306167813], [0.02425, -1.9729610513118845],
        [0.1, -1.2815515655446008], [0.3, -0.5244005127080407], [0.5, 0],
        [0.575, 0.18911842627279238], [0.975, 1.9599639845400536], [0.999, 3.090232306167813]
    ];
    for (const [p, z] of reference)
        assert.equal(normalQuantile(p), z, "p = " + p);
});

test("normal quantiles are odd about 1/2 (to the rounding of 1 - p) and increase", () => {
    let last = -Infinity;
    for (let i = 1; i < 1000; ++i) {
        const p = i / 1000;
        assert.ok(Math.abs(normalQuantile(p) + normalQuantile(1 - p)) <= 1e-12, "p = " + p);
        assert.ok(normalQuantile(p) > last);
        last = normalQuantile(p);
    }
});

test("plotting positions are R's ppoints", () => {
    // ppoints(5): (1:5 - 3/8) / (5 + 1 - 3/4); ppoints(20): (1:20 - 1/2) / 20.
    assert.deepEqual([1, 2, 3, 4, 5].map((i) => plottingPosition(i, 5)),
                     [0.625 / 5.25, 1.625 / 5.25, 2.625 / 5.25, 3.625 / 5.25, 4.625 / 5.25]);
    assert.equal(plottingPosition(1, 20), 0.025);
    assert.equal(plottingPosition(20, 20), 0.975);
    assert.equal(plottingPosition(6, 11), 0.5);
});

test("standardised residuals: sqrt(w) r / s over positive finite weights, in order", () => {
    const w = new Float64Array([4, 0, -1, Infinity, 1, 9, NaN]);
    const r = new Float64Array([1, 5, 5, 5, -2, 0.5, 5]);
    assert.deepEqual([...standardisedResiduals(w, r, 0.25)], [-4, 3, 4]);
});

test("the observations of the ordered standardised residuals, ties in observation order", () => {
    const w = new Float64Array([4, 0, -1, Infinity, 1, 9, NaN, 1]);
    const r = new Float64Array([1, 5, 5, 5, -2, 0.5, 5, 3]);
    const {standardisedObservations} = require("../plot_values.js");
    // sqrt(w) r / 0.5 of the positive finite weights: 4 (0), -4 (4), 3 (5), 6 (7).
    assert.deepEqual([...standardisedObservations(w, r, 0.25)], [4, 5, 0, 7]);
    const tie = standardisedObservations(new Float64Array([1, 1, 1]), new Float64Array([2, -1, 2]), 1);
    assert.deepEqual([...tie], [1, 0, 2]);
});

test("an exact fit (s = 0) or a NaN s2 has no standardised residuals", () => {
    const w = new Float64Array([1, 1]);
    assert.equal(standardisedResiduals(w, new Float64Array([0, 0]), 0).length, 0);
    assert.equal(standardisedResiduals(w, new Float64Array([1, 2]), NaN).length, 0);
});

test("the first npr predictions are the estimates, the rest the fitted values", () => {
    const fit = {
        npr: 2, weights: new Float64Array([1, 1, 1]), observed: new Float64Array([1, 2, 4]),
        residuals: new Float64Array([0.5, -1, 0.5]), s2: 1,
        yhat: new Float64Array([0.5, 1.5, 0.5, 3, 3.5]), variance: new Float64Array([4, -1, 0.25, 1, 9])
    };
    const v = plotValues(fit);
    assert.deepEqual([...v.estimates], [0.5, 1.5]);
    assert.deepEqual([...v.estimateErrors].map(String), ["2", "NaN"]);
    assert.deepEqual([...v.fitted], [0.5, 3, 3.5]);
    assert.deepEqual([...v.fittedErrors], [0.5, 1, 3]);
    assert.deepEqual([...v.standardised], [-1, 0.5, 0.5]);
    assert.deepEqual([...v.normalQuantiles], [1, 2, 3].map((i) => normalQuantile(plottingPosition(i, 3))));
});
