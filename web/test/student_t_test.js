// The page's Student t (student_t.js) against R's pt and qt
// (student_t_reference.json, written by web/tools/student_t_reference.R):
// 1e-12 relative, pt on the whole grid (0.5 to 3e5 degrees of freedom,
// through both the continued fractions and, above 1000, the quadrature),
// qt from 1 degree of freedom and p from 1e-100 (below, R's own qt is not
// its pt's inverse to that: at 0.5 degrees of freedom and p = 1 - 1e-12,
// R's pt of R's qt is 1 - 0.99987e-12).
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const test = require("node:test");
const {studentCdf, studentUpper, studentQuantile} = require("../student_t.js");

const reference = JSON.parse(fs.readFileSync(path.join(__dirname, "student_t_reference.json"), "utf8"));
const number = (v) => v === "Infinity" ? Infinity : v === "-Infinity" ? -Infinity : v;

function relative(got, want) {
    return got === want ? 0 : Math.abs(got - want) / Math.abs(want);
}

test("pt: the distribution function is R's", () => {
    let held = 0;
    for (const row of reference.pt) {
        const [t, df, want] = row.map(number);
        const got = studentCdf(t, df);
        assert.ok(relative(got, want) <= 1e-12, `pt(${t}, ${df}) = ${want}, got ${got}`);
        ++held;
    }
    assert.ok(held > 800, "the fixture holds the grid: " + held);
});

test("the upper tail is R's pt(-t) where small, and the tails add to 1", () => {
    for (const row of reference.pt) {
        const [t, df, want] = row.map(number);
        if (t > 0)
            continue;
        // P(T > -t) = P(T <= t) by symmetry: the same table, read backwards.
        assert.ok(relative(studentUpper(-t, df), want) <= 1e-12, `upper(${-t}, ${df})`);
        assert.ok(Math.abs(studentUpper(t, df) + studentCdf(t, df) - 1) <= 2e-16);
    }
});

test("qt: the quantile function is R's", () => {
    let held = 0;
    for (const row of reference.qt) {
        const [p, df, want] = row.map(number);
        if (df < 1 || p < 1e-100)
            continue;
        const got = studentQuantile(p, df);
        assert.ok(relative(got, want) <= 1e-12, `qt(${p}, ${df}) = ${want}, got ${got}`);
        ++held;
    }
    assert.ok(held > 400, "the fixture holds the grid: " + held);
});

test("the edges: 0, 1/2, 1, NaN and df not above 0", () => {
    assert.equal(studentQuantile(0.5, 3), 0);
    assert.equal(studentQuantile(0, 3), -Infinity);
    assert.equal(studentQuantile(1, 3), Infinity);
    assert.ok(Number.isNaN(studentQuantile(NaN, 3)));
    assert.ok(Number.isNaN(studentCdf(1, 0)));
    assert.ok(Number.isNaN(studentCdf(1, NaN)));
    assert.equal(studentCdf(-Infinity, 4), 0);
    assert.equal(studentCdf(Infinity, 4), 1);
    assert.equal(studentCdf(0, 4), 0.5);
});
