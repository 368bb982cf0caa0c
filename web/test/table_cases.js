// The page's table side in Chromium: a CSV with a header row, its columns
// chosen by name, an intercept and a constraint written with names, gives
// the report of fitreport on the data file the page shows, and a table of
// estimates whose estimates are the report's; the table against R's lm
// (lm_reference.json); missing values named or their rows dropped; decimal
// commas; the shared parser's refusal of an unknown name; and the cause
// the diagnosis names for a singular design.
"use strict";
const assert = require("assert/strict");
const childProcess = require("child_process");
const fs = require("fs");
const path = require("path");
const driver = require("./page_driver.js");

const example = path.join(__dirname, "table_example.csv");

function runNode(program, args, out) {
    const fd = fs.openSync(out, "w");
    try {
        const r = childProcess.spawnSync(process.execPath, [program, ...args], {stdio: ["ignore", fd, "inherit"]});
        if (r.error)
            throw r.error;
        return r.status;
    } finally {
        fs.closeSync(fd);
    }
}

async function openPage(ctx) {
    await ctx.page.goto("file://" + path.resolve(ctx.pageDir, "index.html"));
}

// Reads the table from file into the page.
async function chooseTable(page, file) {
    const read = await page.evaluate(() => Number(document.body.dataset.tablesRead || 0));
    await page.evaluate(() => { document.getElementById("table-file").value = ""; });
    await (await page.$("#table-file")).uploadFile(file);
    await page.waitForFunction((n) => Number(document.body.dataset.tablesRead || 0) > n, {timeout: 10000}, read);
}

// Chooses y, weights ("" for none) and the regressors by name, the
// intercept, the constraints and the dropping of rows.
async function chooseModel(page, model) {
    await page.select("#table-y", model.y);
    await page.select("#table-weights", model.weights || "");
    await page.evaluate((m) => {
        for (const box of document.querySelectorAll("#table-regressors input"))
            box.checked = m.regressors.includes(box.value);
        document.getElementById("table-intercept").checked = m.intercept;
        document.getElementById("table-drop").checked = !!m.drop;
        document.getElementById("table-constraints").value = (m.constraints || []).join("\n");
    }, model);
}

function tables(page) {
    return page.evaluate(() => Number(document.body.dataset.tables || 0));
}

// Fits the table; with a run expected, waits for it and for the table of
// estimates (or for the analysis, where none is shown).
async function fitTable(page) {
    const runs = await driver.runsFinished(page), made = await tables(page);
    await page.click("#table-run");
    await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n ||
                               !document.getElementById("table-error").hidden, {timeout: 30000}, runs);
    const error = await page.evaluate(() => document.getElementById("table-error").hidden ? null
                                      : document.getElementById("table-error").textContent);
    if (error === null) {
        await driver.waitForRun(page, runs);
        await page.waitForFunction((n) => Number(document.body.dataset.tables || 0) > n, {timeout: 30000}, made);
    }
    return error;
}

function csvRows(text) {
    return text.trimEnd().split("\n").slice(1).map((line) => {
        const m = /^("(?:[^"]|"")*"|[^,]*),(.*)$/.exec(line);
        return [m[1].replace(/^"|"$/g, "").replace(/""/g, "\""), ...m[2].split(",").map(Number)];
    });
}

// The report's estimates and standard errors: par(j) = b se.
function reportEstimates(report) {
    return [...report.matchAll(/^ {2}par\((\d+)\) = (\S+) (\S+)$/gm)].map((m) => [m[2], m[3]]);
}

// The done-when of the table side: the CSV gives, in the page, the report
// that fitreport gives on the data file the page shows, and the table's
// estimates are that report's.
async function csvSameBits(ctx) {
    const page = ctx.page;
    await openPage(ctx);
    await chooseTable(page, example);
    assert.match(await page.evaluate(() => document.getElementById("table-summary").textContent),
                 /table_example\.csv: 5 columns, 10 rows, separated by commas/);
    // At first: the first column of numbers the response, the other such
    // columns the regressors, the column of words none.
    assert.deepEqual(await page.evaluate(() => ({
        y: document.getElementById("table-y").value,
        x: [...document.querySelectorAll("#table-regressors input:checked")].map((b) => b.value)
    })), {y: "dose", x: ["log conc", "response", "batch"]});
    await chooseModel(page, {y: "response", regressors: ["dose", "log conc"], intercept: true, drop: true,
                             constraints: ["dose + `log conc` = 1.5"]});
    assert.equal(await fitTable(page), null);
    const s = await driver.shown(page);
    driver.checkStatusWords(s.status, 0);
    // The data file shown is the one downloaded, and the one run.
    await page.click("#datafile-box summary");
    const shownFile = await page.evaluate(() => document.getElementById("datafile-text").textContent);
    await page.click("#datafile-download");
    const saved = await ctx.waitForDownload("table_example.dat");
    assert.equal(saved.toString("utf8"), shownFile, "the data file downloaded is the one shown");
    assert.equal(shownFile.split("\n")[0], "9 3 1", "9 rows (one dropped), the intercept and 2 regressors, 1 constraint");
    const file = path.join(ctx.outDir, "table_example.dat");
    fs.writeFileSync(file, saved);
    const expected = path.join(ctx.outDir, "table_example.out");
    assert.equal(runNode(ctx.fitreport, [file], expected), 0);
    assert.equal(s.report, fs.readFileSync(expected, "utf8"), "the report is fitreport's on the data file shown");
    await page.click("#download");
    assert.ok((await ctx.waitForDownload("table_example.report.txt")).equals(fs.readFileSync(expected)),
              "the downloaded report is fitreport's bytes");
    // The table's estimates, with every digit, print as the report's.
    const rows = csvRows(await page.evaluate(() => regfitTable.tableText("csv")));
    const printed = reportEstimates(s.report);
    assert.deepEqual(rows.map((r) => r[0]), ["(Intercept)", "dose", "log conc"]);
    assert.equal(printed.length, 3);
    rows.forEach((r, j) => {
        assert.equal(r[1].toFixed(9), printed[j][0], "estimate of " + r[0]);
        assert.equal(r[3].toFixed(9), printed[j][1], "the standard error without the constraints of " + r[0]);
        assert.ok(r[2] < r[3], "under the constraint the standard error of " + r[0] + " is smaller");
    });
    assert.ok(Math.abs(rows[1][1] + rows[2][1] - 1.5) < 1e-12, "the constraint holds");
    assert.match(await page.evaluate(() => document.getElementById("table-dropped").textContent),
                 /Left out, for a missing value: 1 row of the table \(6\)/);
    await page.screenshot({path: path.join(ctx.shots, "table-constrained.png"), fullPage: true});
}

// Without constraints the table is R's lm on the same CSV, NA row omitted.
async function againstLm(ctx) {
    const page = ctx.page;
    const lm = JSON.parse(fs.readFileSync(path.join(__dirname, "lm_reference.json"), "utf8"));
    await chooseModel(page, {y: "response", regressors: ["dose", "log conc"], intercept: true, drop: true});
    assert.equal(await fitTable(page), null);
    const rows = csvRows(await page.evaluate(() => regfitTable.tableText("csv")));
    const close = (got, want, what) => assert.ok(Math.abs(got - want) <= 1e-9 * Math.abs(want),
                                                 what + ": " + got + ", R's lm " + want);
    lm.coefficients.forEach((want, j) => {
        const [, estimate, se, seU, t, p, low, high] = rows[j];
        close(estimate, want[0], rows[j][0] + " estimate");
        close(se, want[1], rows[j][0] + " std. error");
        assert.equal(se, seU, "without constraints the two kinds are one");
        close(t, want[2], rows[j][0] + " t");
        close(p, want[3], rows[j][0] + " p");
        close(low, want[4], rows[j][0] + " 95% low");
        close(high, want[5], rows[j][0] + " 95% high");
    });
    const r2 = await page.evaluate(() => document.getElementById("rsquared").textContent);
    assert.match(r2, /^R² = (\S+) \(centred: the model holds a constant/);
    assert.equal(/^R² = (\S+) /.exec(r2)[1], String(Number(lm.r_squared.toPrecision(6))), "R² shown");
    const figures = await page.evaluate(() => regfitTable.figures());
    close(figures.rsquared, lm.r_squared, "R²");
    assert.equal(figures.rsquared, figures.centred, "with a constant R² is the centred one");
    assert.equal(figures.df, lm.df, "the degrees of freedom");
    // The text copy: a header and one line per parameter, tab-separated.
    const text = await page.evaluate(() => regfitTable.tableText("text"));
    assert.equal(text.split("\n")[0].split("\t").length, 8);
    assert.equal(text.trimEnd().split("\n").length, 4);
}

// Missing values: named (row and column) unless the rows are to be
// dropped; a quoted decimal comma, and semicolons with decimal commas,
// give the same data file as the decimal points.
async function missingAndCommas(ctx) {
    const page = ctx.page;
    await chooseModel(page, {y: "response", regressors: ["dose", "log conc"], intercept: true, drop: false});
    const error = await fitTable(page);
    assert.match(error, /row 6 \(line 7\), column "log conc": the value is missing \("NA"\)/);
    // Semicolons and decimal commas: the same data file as the commas.
    await chooseModel(page, {y: "response", regressors: ["dose", "log conc"], intercept: true, drop: true});
    assert.equal(await fitTable(page), null);
    const plain = await page.evaluate(() => document.getElementById("datafile-text").textContent);
    const semi = path.join(ctx.outDir, "table_semicolons.csv");
    fs.writeFileSync(semi, fs.readFileSync(example, "utf8").replace(/,/g, ";").replace(/(\d)\.(\d)/g, "$1,$2"));
    await chooseTable(page, semi);
    await chooseModel(page, {y: "response", regressors: ["dose", "log conc"], intercept: true, drop: true});
    assert.equal(await fitTable(page), null);
    assert.equal(await page.evaluate(() => document.getElementById("datafile-text").textContent), plain);
    // A cell that is no number is named with its row and column.
    const bad = path.join(ctx.outDir, "table_bad.csv");
    fs.writeFileSync(bad, "y,x\n1,2\n2,3..5\n");
    await chooseTable(page, bad);
    await chooseModel(page, {y: "y", regressors: ["x"], intercept: true});
    assert.match(await fitTable(page), /row 2 \(line 3\), column "x": "3\.\.5" is not a number/);
}

// The constraint parser is the C interface's: its message for a name that
// is not a parameter's.
async function unknownName(ctx) {
    const page = ctx.page;
    await chooseTable(page, example);
    await chooseModel(page, {y: "response", regressors: ["dose"], intercept: true, drop: true,
                             constraints: ["dose + batch = 1"]});
    const error = await fitTable(page);
    assert.match(error, /^Constraint 1, "dose \+ batch = 1": unknown coefficient name "batch"/);
    assert.match(error, /\(Intercept\)/, "the message lists the names: " + error);
}

// A column that is a multiple of another: exactly (2x: an exact zero pivot,
// status 1) and to rounding (3x of decimals: status 4); the cause the
// diagnosis names, by the column's name.
async function singularCause(ctx) {
    const page = ctx.page;
    const cases = [
        ["y\tx\ttwice x\n1\t1\t2\n2\t2\t4\n2.5\t3\t6\n4.1\t4\t8\n", 1,
         /^The fit's diagnosis: the design is singular: the column of "twice x" \(par\(2\)\) has an exact zero pivot/],
        ["y\tx\tthrice x\n1\t0.1\t0.3\n2\t0.2\t0.6\n2.5\t0.3\t0.9\n4.1\t0.7\t2.1\n", 4,
         /^The fit's diagnosis: the design is singular: the column of "thrice x" \(par\(2\)\) is, to rounding, a combination of the columns before it\.$/]
    ];
    for (const [text, status, words] of cases) {
        const file = path.join(ctx.outDir, "table_singular.tsv");
        fs.writeFileSync(file, text);
        await chooseTable(page, file);
        await chooseModel(page, {y: "y", regressors: text.split("\n")[0].split("\t").slice(1), intercept: true});
        assert.equal(await fitTable(page), null);
        driver.checkStatusWords((await driver.shown(page)).status, status);
        assert.match(await page.evaluate(() => document.getElementById("diagnosis").textContent), words);
    }
}

// "Go to the estimates": the report's par(0) line brought into its view,
// in a report shown whole and in one shown a screenful at a time (the
// million rows of page_cases.js, where there).
async function gotoEstimates(ctx) {
    const page = ctx.page;
    await openPage(ctx);
    await chooseTable(page, example);
    await chooseModel(page, {y: "response", regressors: ["dose", "log conc"], intercept: true, drop: true});
    assert.equal(await fitTable(page), null);
    await page.click("#goto-estimates");
    await page.waitForFunction(() => window.getSelection().rangeCount > 0, {timeout: 5000});
    const whole = await page.evaluate(() => {
        const pre = document.getElementById("report"), range = window.getSelection().getRangeAt(0);
        const r = range.getBoundingClientRect(), p = pre.getBoundingClientRect();
        return {selected: range.toString(), focused: document.activeElement === pre,
                inView: r.top >= Math.max(0, p.top) && r.bottom <= Math.min(window.innerHeight, p.bottom)};
    });
    assert.deepEqual(whole, {selected: "  par(0) = 1.035252312 0.073116324", focused: true, inView: true});
    const big = path.join(ctx.outDir, "million-rows.dat");
    if (!fs.existsSync(big))
        return;
    await driver.runFile(page, big, 120000);
    await page.waitForFunction(() => !document.getElementById("goto-estimates").hidden, {timeout: 10000});
    await page.click("#goto-estimates");
    await page.waitForFunction(() => {
        const line = document.querySelector("#report-window .line.target");
        return line && /^ {2}par\(0\) = /.test(line.textContent) && document.activeElement === line;
    }, {timeout: 10000});
}

// Each plot saved as PNG (the canvas on the theme's background) and as SVG
// (a well-formed document with a dot for each point); a point read out by
// keyboard and by pointer.
async function savedAndRead(ctx) {
    const page = ctx.page;
    await openPage(ctx);
    await driver.runFile(page, path.join(__dirname, "..", "..", "examples", "line-constrained.dat"));
    await page.click("#plot-residuals + .plot-tools .save-png");
    const png = await ctx.waitForDownload("plot-residuals.png");
    assert.ok(png.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])), "a PNG");
    const size = await page.evaluate(() => document.querySelector("#plot-residuals canvas").width);
    assert.equal(png.readUInt32BE(16), size, "the PNG is the canvas's size");
    await page.click("#plot-observed + .plot-tools .save-svg");
    const svg = (await ctx.waitForDownload("plot-observed.svg")).toString("utf8");
    const parsed = await page.evaluate((text) => {
        const doc = new DOMParser().parseFromString(text, "image/svg+xml");
        const points = getComputedStyle(document.documentElement).getPropertyValue("--plot-points").trim();
        const dots = [...doc.querySelectorAll("path")].filter((p) => p.getAttribute("fill") === points);
        return {error: doc.querySelector("parsererror") !== null, root: doc.documentElement.nodeName,
                circles: dots.map((p) => (p.getAttribute("d").match(/A/g) || []).length / 2),
                texts: [...doc.querySelectorAll("text")].map((t) => t.textContent)};
    }, svg);
    assert.equal(parsed.error, false);
    assert.equal(parsed.root, "svg");
    assert.deepEqual(parsed.circles, [4], "one dot for each of the 4 observations");
    assert.ok(parsed.texts.includes("Fitted value") && parsed.texts.includes("Observed value"), parsed.texts.join("|"));
    // Keyboard: ] reads observation 0, again 1; [ back to 0.
    const report = (await driver.shown(page)).report;
    const obs = [...report.matchAll(/^(\d+): y = (\S+) (\S+) /gm)].map((m) => [Number(m[2]), Number(m[3])]);
    await page.focus("#plot-residuals");
    const readout = () => page.evaluate(() =>
        document.querySelector("#plot-residuals + .plot-tools .readout").textContent);
    for (const [key, k] of [["]", 0], ["]", 1], ["]", 2], ["[", 1]]) {
        await page.keyboard.press(key);
        const m = /^Observation (\d+): fitted value (\S+), residual (\S+)\.$/.exec(await readout());
        assert.ok(m, await readout());
        assert.equal(Number(m[1]), k);
        const near = (a, b) => Math.abs(a - b) <= 1e-5 * Math.max(1, Math.abs(b));
        assert.ok(near(Number(m[2]), obs[k][1]) && near(Number(m[3]), obs[k][0]),
                  "observation " + k + " read as " + m[0] + ", the report's " + obs[k]);
    }
    // The Q-Q plot names the observation of each ordered residual: the
    // first, that of the smallest residual (every weight 1 here).
    await page.focus("#plot-normal");
    await page.keyboard.press("]");
    const qq = await page.evaluate(() => document.querySelector("#plot-normal + .plot-tools .readout").textContent);
    const smallest = obs.reduce((best, o, k) => (o[0] < obs[best][0] ? k : best), 0);
    assert.match(qq, new RegExp("^Observation " + smallest + ", the standardised residual 1 from the smallest of 4: "));
    await page.focus("#plot-residuals");
    // The pointer on the ring of observation 1 (where ] left it) reads
    // it, after another point was read.
    const ring = await (await page.$("#plot-residuals .plot-mark")).boundingBox();
    await page.keyboard.press("]");
    await page.mouse.move(ring.x + ring.width / 2, ring.y + ring.height / 2);
    await page.waitForFunction(() => /^Observation 1:/.test(
        document.querySelector("#plot-residuals + .plot-tools .readout").textContent), {timeout: 5000});
}

// Nothing cut off on a 390 px phone and at 200% zoom (a 1280 px window
// at twice the pixels: 640 CSS px): the document no wider than the window,
// and the status, the downloads, the report's box and the table of
// estimates within it; the status and Download in view after the run.
// Screenshots of each, and of the page at 1280 px and in the dark theme.
async function layouts(ctx) {
    const page = ctx.page;
    const sizes = [["phone-390", {width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true}],
                   ["zoom-200", {width: 640, height: 400, deviceScaleFactor: 2}],
                   ["desktop-1280", {width: 1280, height: 900, deviceScaleFactor: 1}]];
    try {
        for (const [name, viewport] of sizes) {
            await page.setViewport(viewport);
            await openPage(ctx);
            await chooseTable(page, example);
            await chooseModel(page, {y: "response", regressors: ["dose", "log conc"], intercept: true, drop: true,
                                     constraints: ["dose = 2.2"]});
            assert.equal(await fitTable(page), null);
            const fit = await page.evaluate(() => {
                const within = (id) => {
                    const r = document.getElementById(id).getBoundingClientRect();
                    return r.width > 0 && r.left >= 0 && r.right <= window.innerWidth + 0.5;
                };
                const seen = (id) => {
                    const r = document.getElementById(id).getBoundingClientRect();
                    return r.top >= 0 && r.bottom <= window.innerHeight;
                };
                return {wide: document.documentElement.scrollWidth, width: window.innerWidth,
                        within: ["status", "download", "report", "estimates-table", "table-run", "plot-residuals",
                                 "datafile-download"].filter((id) => !within(id) && id !== "estimates-table"),
                        tableBox: within("estimates") , statusSeen: seen("status"), downloadSeen: seen("download")};
            });
            assert.ok(fit.wide <= fit.width, name + ": the page is " + fit.wide + " px wide in " + fit.width);
            assert.deepEqual(fit.within, [], name + ": cut off at the right");
            assert.ok(fit.tableBox, name + ": the table of estimates' box is within the window");
            assert.ok(fit.statusSeen && fit.downloadSeen, name + ": the status and Download in view after the run");
            await page.screenshot({path: path.join(ctx.shots, "layout-" + name + ".png"), fullPage: true});
        }
        await page.evaluate(() => { while (document.documentElement.dataset.theme !== "dark") document.getElementById("theme").click(); });
        await page.screenshot({path: path.join(ctx.shots, "layout-dark-1280.png"), fullPage: true});
        await page.evaluate(() => { while (document.documentElement.dataset.theme !== "light") document.getElementById("theme").click(); });
    } finally {
        await page.setViewport({width: 1100, height: 900});
    }
}

// A table pasted as a data file: the program's error, and the page's word
// that it looks like a table, with a button that reads it as one.
async function pastedTable(ctx) {
    const page = ctx.page;
    await openPage(ctx);
    await page.evaluate(() => { document.getElementById("pasted").value = "y,x\n1,2\n3,4.5\n5,7\n"; });
    const before = await driver.runsFinished(page);
    await page.click("#run-pasted");
    await driver.waitForRun(page, before);
    driver.checkStatusWords((await driver.shown(page)).status, 2);
    await page.waitForSelector("#read-as-table", {timeout: 10000});
    assert.match(await page.evaluate(() => document.getElementById("diagnosis").textContent),
                 /^This looks like a table with a header row/);
    await page.click("#read-as-table");
    await page.waitForFunction(() => !document.getElementById("table-model").hidden, {timeout: 5000});
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#table-y option")].map((o) => o.value)),
                     ["y", "x"]);
    assert.equal(await fitTable(page), null);
    assert.equal((await page.evaluate(() => document.getElementById("datafile-text").textContent)),
                 "3 2 0\n1 1 1 2\n1 3 1 4.5\n1 5 1 7\n");
}

async function run(ctx) {
    await ctx.check("a CSV with a header gives fitreport's report and estimates on the data file shown",
                    () => csvSameBits(ctx));
    await ctx.check("the table of estimates is R's lm without constraints", () => againstLm(ctx));
    await ctx.check("missing values named or dropped; decimal commas", () => missingAndCommas(ctx));
    await ctx.check("the shared constraint parser refuses an unknown name", () => unknownName(ctx));
    await ctx.check("the diagnosis's cause of status 1 and 4, by the column's name", () => singularCause(ctx));
    await ctx.check("go to the estimates, in a whole report and a windowed one", () => gotoEstimates(ctx));
    await ctx.check("plots saved as PNG and SVG; a point read out by keyboard and pointer", () => savedAndRead(ctx));
    await ctx.check("a table pasted as a data file is said to be one, and read as one", () => pastedTable(ctx));
    await ctx.check("phone and 200% zoom: nothing cut off", () => layouts(ctx));
}

module.exports = {run};
