// Tables with a header row made into the program's data file
// (table_data.js): delimiters, quotes, decimal commas, missing values named
// or their rows dropped, the columns chosen by name, and numbers written so
// that the program reads back the same doubles.
"use strict";
const assert = require("assert/strict");
const test = require("node:test");
const t = require("../table_data.js");

test("delimiters, quotes and line ends", () => {
    const cases = [
        ["y,x\r\n1,2\r\n3,4\r\n", ",", [["1", "2"], ["3", "4"]]],
        ["y\tx\n1\t2\n\n3\t4", "\t", [["1", "2"], ["3", "4"]]],
        ["\uFEFF\"y\";\"x, one\"\n\"1,5\";2\n", ";", [["1,5", "2"]]],
        ["y,\"a \"\"b\"\"\"\n\"1\n2\",3\n", ",", [["1\n2", "3"]]]
    ];
    for (const [text, delimiter, cells] of cases) {
        const table = t.parseTable(text);
        assert.equal(table.delimiter, delimiter, JSON.stringify(text));
        assert.deepEqual(table.rows.map((r) => r.cells.map((c) => c.text)), cells, JSON.stringify(text));
    }
    assert.deepEqual(t.parseTable("y,\"a \"\"b\"\"\"\n1,2").names, ["y", "a \"b\""]);
    assert.equal(t.parseTable("y,x\n1,2\n3,4\n").rows[1].line, 3);
});

test("tables refused, with the reason", () => {
    const cases = [
        ["", /empty/], ["1,2\n3,4\n", /header row/], ["y,y\n1,2\n", /two columns are named "y"/],
        ["y,x\n1,2,3\n", /row 1 \(line 2\) has 3 cells/], ["y,\"x\n1,2\n", /never closed/],
        ["y\n1\n", /names 1 column/], ["y,\n1,2\n", /column 2 of the header row has no name/]
    ];
    for (const [text, message] of cases)
        assert.match(t.parseTable(text).error, message, JSON.stringify(text));
});

test("cells: numbers, decimal commas where the comma is no delimiter, missing values, refusals", () => {
    const cell = (text, quoted) => ({text, quoted: !!quoted});
    const cases = [
        [cell("1.5"), ",", {value: 1.5}], [cell("-.5e-3"), ",", {value: -0.0005}],
        [cell("1,5"), ";", {value: 1.5}], [cell("1,5", true), ",", {value: 1.5}],
        [cell("-Inf"), ",", {value: -Infinity}], [cell(""), ",", {missing: true}],
        [cell("NA"), ",", {missing: true}], [cell("nan"), ",", {missing: true}],
        [cell("N/A"), ",", {missing: true}]
    ];
    for (const [c, delimiter, want] of cases)
        assert.deepEqual(t.cellValue(c, delimiter), want, c.text);
    for (const bad of ["1,234.5", "0x10", "1.5x", "abc", "1 2"])
        assert.match(t.cellValue(cell(bad), ";").error, /is not a number/, bad);
});

test("columns by name, the intercept, weights; a missing value named, or its row dropped", () => {
    const table = t.parseTable("w,y,a,b\n1,2,3,4\n2,NA,5,6\n0.5,7,8,\n3,1,1,1\n");
    const model = {y: "y", weights: "w", regressors: ["b", "a"], intercept: true, dropMissing: false};
    assert.match(t.tableColumns(table, model).error,
                 /^row 2 \(line 3\), column "y": the value is missing \("NA"\)/);
    const dropped = t.tableColumns(table, Object.assign({}, model, {dropMissing: true}));
    assert.deepEqual(dropped.dropped, [2, 3]);
    assert.deepEqual(dropped.used, [1, 4]);
    assert.deepEqual(dropped.names, ["(Intercept)", "b", "a"]);
    assert.deepEqual(dropped.x, [[1, 4, 3], [1, 1, 1]]);
    assert.deepEqual(dropped.w, [1, 3]);
    // Only the columns chosen matter: b's empty cell is not read without b.
    const noB = t.tableColumns(table, {y: "a", weights: "", regressors: ["w"], intercept: false});
    assert.deepEqual(noB.w, [1, 1, 1, 1]);
    assert.match(t.tableColumns(table, {y: "y", regressors: ["y"]}).error, /also a regressor/);
    assert.match(t.tableColumns(table, {y: "q", regressors: ["a"]}).error, /no column is named "q"/);
    assert.match(t.tableColumns(t.parseTable("y,x\n1,a\n"), {y: "y", regressors: ["x"]}).error,
                 /^row 1 \(line 2\), column "x": "a" is not a number/);
});

test("the data file: counts, records, constraints, and numbers that read back as the same doubles", () => {
    const columns = {names: ["(Intercept)", "x"], y: [0.1, -0], w: [1, 2], x: [[1, 1e-300], [1, 1 / 3]]};
    const text = t.dataFileText(columns, [{c: [1, 1], d: 3}]);
    assert.equal(text, "2 2 1\n1 0.1 1 1e-300\n2 -0 1 0.3333333333333333\n3 1 1\n");
    for (const v of [Math.PI, 5e-324, 1.7976931348623157e308, -1e21, 123456789012345680000])
        assert.equal(Number(t.dataNumber(v)), v);
    assert.deepEqual([Infinity, -Infinity, NaN].map(t.dataNumber), ["inf", "-inf", "nan"]);
});

test("what looks like a table", () => {
    assert.ok(t.looksLikeTable("y,x\n1,2\n"));
    assert.ok(t.looksLikeTable("\uFEFFheight;weight\n"));
    assert.ok(!t.looksLikeTable("4 2 1\n1 1 1 0\n"));
    assert.ok(!t.looksLikeTable("  3\n"));
});
