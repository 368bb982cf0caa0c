// The page's cases beyond the golden files: that the request watcher sees
// what pages and workers request; the page from a local server; keyboard
// alone, end to end; pasted and dropped data; a file whose tokens and name
// are markup; a million rows with the progress bar moving while the page
// answers, and the report of that; Cancel and Escape, and what a run
// leaves of the last (nothing); a report named by its file; the same file
// chosen again; "Show line N" in the window's view; "Fit the example" with
// none chosen; storage beyond the page's memory; the themes and their
// contrast; and that no script of the page writes markup.
"use strict";
const assert = require("assert/strict");
const childProcess = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const driver = require("./page_driver.js");
const {contrastRatio} = require("./contrast.js");

// Serves folder on 127.0.0.1 (any free port), and /canary.html, a page of
// no policy whose worker and itself each request /from-*.
async function serve(folder) {
    const types = {".html": "text/html", ".js": "text/javascript", ".css": "text/css"};
    const missing = [];   // the paths asked for and not found
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, "http://localhost");
        if (url.pathname === "/canary.html") {
            response.setHeader("Content-Type", "text/html");
            response.end("<!DOCTYPE html><title>canary</title>");
            return;
        }
        const file = path.join(folder, path.normalize(url.pathname).replace(/^[/\\.]+/, ""));
        fs.readFile(file, (error, data) => {
            if (error)
                missing.push(url.pathname);
            response.statusCode = error ? 404 : 200;
            response.setHeader("Content-Type", types[path.extname(file)] || "application/octet-stream");
            response.end(error ? "" : data);
        });
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return {server, origin: "http://127.0.0.1:" + server.address().port, missing};
}

function golden(ctx, name) {
    return fs.readFileSync(path.join(ctx.cliDir, name + ".out"));
}

async function chooseExampleAndRun(page, name) {
    const before = await driver.runsFinished(page);
    const value = await page.evaluate((n) => String(regfitExamples.findIndex((e) => e.name === n)), name);
    await page.select("#example", value);
    await page.click("#run-example");
    await driver.waitForRun(page, before);
}

async function activeId(page) {
    return page.evaluate(() => document.activeElement && document.activeElement.id);
}

// Presses key until the focus is on the element of that id.
async function tabTo(page, id, key) {
    for (let i = 0; i < 40; ++i) {
        if (await activeId(page) === id)
            return;
        await page.keyboard.press(key || "Tab");
    }
    assert.fail("the keyboard does not reach #" + id);
}

async function keyboardOnly(ctx) {
    const page = ctx.page;
    await page.goto("file://" + path.resolve(ctx.pageDir, "index.html"));
    const theme = () => page.evaluate(() => document.documentElement.dataset.theme);
    await tabTo(page, "theme");
    const first = await theme();
    await page.keyboard.press("Enter");
    assert.notEqual(await theme(), first, "Enter on the theme button changes the theme");
    await page.keyboard.press("Enter");
    await tabTo(page, "example");
    const wanted = await page.evaluate(() => String(regfitExamples.findIndex((e) => e.name === "line.dat")));
    for (let i = 0; i < 20 && await page.evaluate(() => document.getElementById("example").value) !== wanted; ++i)
        await page.keyboard.press("ArrowDown");
    assert.equal(await page.evaluate(() => document.getElementById("example").value), wanted,
                 "the arrow keys choose the example");
    await tabTo(page, "run-example");
    const before = await driver.runsFinished(page);
    await page.keyboard.press("Enter");
    await driver.waitForRun(page, before);
    assert.equal(await activeId(page), "result", "the focus moves to the report");
    assert.equal((await driver.shown(page)).report, golden(ctx, "line").toString());
    await tabTo(page, "download");
    await page.keyboard.press("Enter");
    assert.ok((await ctx.waitForDownload("line.report.txt")).equals(golden(ctx, "line")));
    await tabTo(page, "plot-residuals");
    const label = () => page.evaluate(() => document.getElementById("plot-residuals").getAttribute("aria-label"));
    const home = await label();
    await page.keyboard.press("+");
    const zoomed = await label();
    assert.notEqual(zoomed, home, "+ zooms in: " + zoomed);
    await page.keyboard.press("ArrowRight");
    assert.notEqual(await label(), zoomed, "an arrow key moves the view");
    await page.keyboard.press("0");
    assert.equal(await label(), home, "0 shows the whole plot again");
}

// A drag across a plot zooms into what it spans; a double-click zooms out.
async function dragZoom(ctx) {
    const page = ctx.page;
    const label = () => page.evaluate(() => document.getElementById("plot-observed").getAttribute("aria-label"));
    const home = await label();
    const over = await page.$("#plot-observed .u-over");
    await over.scrollIntoView();
    const box = await over.boundingBox();
    await page.mouse.move(box.x + box.width * 0.3, box.y + box.height * 0.3);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.7, {steps: 8});
    await page.mouse.up();
    const zoomed = await label();
    const ranges = (text) => [...text.matchAll(/from (\S+) to (\S+?)[ .]/g)].map((m) => Number(m[2]) - Number(m[1]));
    const [wx, wy] = ranges(home), [zx, zy] = ranges(zoomed);
    assert.ok(zx < wx * 0.5 && zy < wy * 0.6, "the drag zooms in on both axes: " + zoomed);
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, {clickCount: 2});
    assert.equal(await label(), home, "a double-click zooms out");
}

async function pasted(ctx) {
    const page = ctx.page;
    await page.focus("#pasted");
    await page.evaluate(() => { document.getElementById("pasted").value = ""; });
    await page.keyboard.type(fs.readFileSync(path.join(ctx.examplesDir, "line.dat"), "utf8"));
    const before = await driver.runsFinished(page);
    await tabTo(page, "run-pasted");
    await page.keyboard.press(" ");
    await driver.waitForRun(page, before);
    assert.equal((await driver.shown(page)).report, golden(ctx, "line").toString());
}

async function dropped(ctx) {
    const page = ctx.page;
    const text = fs.readFileSync(path.join(ctx.examplesDir, "line-constrained.dat"), "latin1");
    const before = await driver.runsFinished(page);
    await page.evaluate((t) => {
        const data = new DataTransfer();
        data.items.add(new File([Uint8Array.from(t, (c) => c.charCodeAt(0))], "dropped.dat"));
        document.getElementById("drop").dispatchEvent(new DragEvent("drop", {dataTransfer: data, bubbles: true}));
    }, text);
    await driver.waitForRun(page, before);
    assert.equal((await driver.shown(page)).report, golden(ctx, "line-constrained").toString());
}

// No script of the page, uPlot's and the module's included, writes markup.
function noMarkupWriters(ctx) {
    for (const file of fs.readdirSync(ctx.pageDir).filter((f) => f.endsWith(".js"))) {
        const text = fs.readFileSync(path.join(ctx.pageDir, file), "utf8");
        const found = /innerHTML|outerHTML|insertAdjacentHTML|document\.write|createContextualFragment/.exec(text);
        assert.equal(found, null, file + " writes markup: " + (found && found[0]));
    }
}

// Tokens and a file name that are markup and script come out as text.
async function markup(ctx) {
    const page = ctx.page;
    const file = path.join(ctx.outDir, "<img src=x onerror=window.__pwned=1>.dat");
    const lines = ["<img/src=x/onerror=window.__pwned=1> 2 0", "<script>window.__pwned=1</script> 1 2"];
    fs.writeFileSync(file, lines.join("\n") + "\n");
    const expected = path.join(ctx.outDir, "markup.out");
    assert.equal(runNode(ctx.fitreport, [file], expected), 2);
    const scripts = await page.evaluate(() => document.scripts.length);
    await driver.runFile(page, file);
    const s = await driver.shown(page);
    assert.equal(s.report, fs.readFileSync(expected, "utf8"));
    assert.ok(s.report.includes('"<img/src=x/onerror=window.__pwned=1>"'), "the token is in the report as text");
    await page.click("#error-link");
    await page.waitForSelector("#input-view .line.target");
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#input-view .line")]
                                              .map((l) => l.textContent)), lines, "the input's view");
    await page.click("#download");
    const saved = await ctx.waitForDownload(null);
    assert.ok(saved.equals(fs.readFileSync(expected)), "the download, saved as " + saved.savedAs);
    const after = await page.evaluate(() => ({
        pwned: typeof window.__pwned, scripts: document.scripts.length,
        images: document.images.length, markup: document.querySelectorAll("main script, main img").length
    }));
    assert.deepEqual(after, {pwned: "undefined", scripts, images: 0, markup: 0});
}

// The canary page's own request and its worker's, at start and later,
// are seen by the same watching as the page's.
async function canary(ctx, origin) {
    const page = await ctx.browser.newPage();
    const seen = [];
    page.on("request", (r) => seen.push(new URL(r.url()).pathname));
    await page.goto(origin + "/canary.html");
    await page.evaluate((o) => {
        const code = "fetch('" + o + "/from-worker').catch(() => 0);" +
                     "setTimeout(() => fetch('" + o + "/from-worker-later').catch(() => 0), 200);";
        new Worker(URL.createObjectURL(new Blob([code])));
        fetch(o + "/from-page").catch(() => 0);
    }, origin);
    const end = Date.now() + 5000;
    while (seen.filter((p) => p.startsWith("/from-")).length < 3 && Date.now() < end)
        await new Promise((resolve) => setTimeout(resolve, 50));
    await page.close();
    for (const p of ["/from-page", "/from-worker", "/from-worker-later"])
        assert.ok(seen.includes(p), "the watcher sees " + p + ": " + seen.join(" "));
}

async function fromServer(ctx, origin, missing) {
    const page = await ctx.browser.newPage();
    ctx.watch(page);
    missing.length = 0;   // the canary page's, which asks for what is not there
    await page.goto(origin + "/index.html");
    try {
        await chooseExampleAndRun(page, "line-constrained.dat");
        const s = await driver.shown(page);
        assert.equal(s.report, golden(ctx, "line-constrained").toString());
        driver.checkStatusWords(s.status, 0);
        await driver.checkPlotsDrawn(page, true);
        await page.screenshot({path: path.join(ctx.shots, "page.png"), fullPage: true});
    } finally {
        // Closed whatever failed: the page in front would hold back the
        // other cases' page (a page behind draws no frames).
        await page.close();
    }
    // The icon among them: the page holds its own.
    assert.deepEqual(missing, [], "what the page asked of its server and the server did not have");
}

// node PROGRAM.js ARGS... > out; the exit status.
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

async function largeFile(ctx, big, expectedFile) {
    const page = ctx.page;
    const before = await driver.runsFinished(page);
    await page.evaluate(() => { document.getElementById("file").value = ""; });
    await (await page.$("#file")).uploadFile(big);
    const progress = [];
    let slowest = 0, themeChanged = false;
    for (;;) {
        const asked = Date.now();
        const now = await page.evaluate(() => ({
            state: document.body.dataset.state, runs: Number(document.body.dataset.runs || 0),
            value: document.getElementById("progress").value, theme: document.documentElement.dataset.theme
        }));
        slowest = Math.max(slowest, Date.now() - asked);
        if (now.runs > before || now.state !== "running")
            break;
        if (progress[progress.length - 1] !== now.value)
            progress.push(now.value);
        if (!themeChanged && now.value > 0.1) {
            // Input while the program runs: the theme button, by keyboard.
            // It counts only if the theme changed while the run still went
            // on; else the next round presses again.
            await page.focus("#theme");
            await page.keyboard.press("Enter");
            themeChanged = await page.evaluate((was) => document.body.dataset.state === "running" &&
                                               document.documentElement.dataset.theme !== was, now.theme);
        }
        await new Promise((resolve) => setTimeout(resolve, 40));
    }
    await driver.waitForRun(page, before, 1000);
    assert.ok(themeChanged, "the page answered a key press while the program ran");
    assert.ok(slowest < 1000, "the page answered within " + slowest + " ms");
    assert.ok(progress.length >= 5, "the progress bar moved: " + progress.join(" "));
    for (let i = 1; i < progress.length; ++i)
        assert.ok(progress[i] > progress[i - 1], "the progress bar only moves on: " + progress.join(" "));
    const expected = fs.readFileSync(expectedFile);
    await page.click("#download");
    const name = path.basename(big).replace(/\.[^.]*$/, "") + ".report.txt";
    assert.ok((await ctx.waitForDownload(name, 120000)).equals(expected), "the downloaded report");
    // The report a screenful at a time: its first and its last lines.
    const lines = expected.toString("latin1").trimEnd().split("\n");
    const shownLines = () => page.evaluate(() =>
        [...document.querySelectorAll("#report-window .line")].map((l) => l.textContent));
    assert.equal((await shownLines())[0], lines[0]);
    await page.evaluate(() => { const w = document.getElementById("report-window"); w.scrollTop = w.scrollHeight; });
    await page.waitForFunction((last) => [...document.querySelectorAll("#report-window .line")]
                               .some((l) => l.textContent === last), {timeout: 10000}, lines[lines.length - 1]);
    await driver.checkPlotsDrawn(page, true);
    const plots = await page.$("#plots");
    await plots.screenshot({path: path.join(ctx.shots, "million-rows-plots.png")});
}

// What the page shows of a run: its report, the file it names, the status,
// whether the report (with its download and its input's view) and the plots
// are shown, and the notice.
function showing(page) {
    return page.evaluate(() => ({
        result: !document.getElementById("result").hidden,
        plots: !document.getElementById("plots").hidden,
        report: document.getElementById("report").textContent +
            document.getElementById("report-window").textContent,
        status: document.getElementById("status").textContent,
        named: (document.getElementById("report-name") || {}).textContent,
        heading: document.getElementById("result-heading").textContent,
        inputNamed: document.querySelector("#input-box summary").textContent,
        state: document.body.dataset.state,
        notice: document.getElementById("notice").hidden ? "" : document.getElementById("notice").textContent
    }));
}

// A run under way, after the run of another file: none of that run's
// report, status, plots or download shows beside the file now read.
async function startBig(ctx, big) {
    const page = ctx.page;
    await (await page.$("#file")).uploadFile(big);
    await page.waitForFunction(() => document.getElementById("progress").value > 0.05, {timeout: 30000});
    const s = await showing(page);
    assert.deepEqual({result: s.result, plots: s.plots, report: s.report, status: s.status, state: s.state},
                     {result: false, plots: false, report: "", status: "", state: "running"},
                     "while another file runs, nothing of the last run is shown");
}

// After Cancel (by key or by button): no report, nothing of the last run,
// the notice naming the file cancelled; the worker gone.
async function checkCancelled(page, big) {
    const s = await showing(page);
    const running = await page.evaluate(() => !document.getElementById("running").hidden);
    assert.deepEqual({state: s.state, running, result: s.result, plots: s.plots, report: s.report},
                     {state: "stopped", running: false, result: false, plots: false, report: ""});
    assert.equal(s.notice, "Cancelled: the program was stopped before it finished, so " + path.basename(big) +
                 " has no report. Choose it again to run it again.");
    const end = Date.now() + 5000;
    while (page.workers().length > 0 && Date.now() < end)
        await new Promise((resolve) => setTimeout(resolve, 50));
    assert.equal(page.workers().length, 0, "the worker is gone");
}

// A report names its file, in its heading and its input's view; the next
// run's file, started, shows none of it; Escape cancels that run.
async function namedThenEscape(ctx, big) {
    const page = ctx.page;
    await driver.runFile(page, path.join(ctx.examplesDir, "line.dat"));
    const s = await showing(page);
    assert.equal(s.named, "line.dat");
    assert.equal(s.heading, "Report of line.dat");
    assert.ok(s.inputNamed.includes("line.dat"), "the input's view names its file: " + s.inputNamed);
    await startBig(ctx, big);
    await page.keyboard.press("Escape");
    await checkCancelled(page, big);
}

// The same file chosen again runs again (the page empties the file
// input's choice after each): no resetting by the test here.
async function sameFileAgain(ctx) {
    const page = ctx.page;
    const file = path.join(ctx.examplesDir, "line.dat");
    for (let i = 0; i < 2; ++i) {
        const before = await driver.runsFinished(page);
        await (await page.$("#file")).uploadFile(file);
        await driver.waitForRun(page, before, 10000);
        assert.equal((await driver.shown(page)).report, golden(ctx, "line").toString(), "run " + (i + 1));
    }
}

// The error's link, "Show line N", at the top of a long report, brings
// the line into the window's view, marked and focused: the view of the
// input opens below the report, out of sight.
async function showLineInView(ctx) {
    const page = ctx.page;
    const file = path.join(ctx.outDir, "late-error.dat");
    const rows = ["60 2 0"];
    for (let i = 0; i < 60; ++i)
        rows.push("1 " + (i === 49 ? "oops" : String(2 * i + 1)) + " 1 " + i);
    fs.writeFileSync(file, rows.join("\n") + "\n");
    const expected = path.join(ctx.outDir, "late-error.out");
    assert.equal(runNode(ctx.fitreport, [file], expected), 2);
    await driver.runFile(page, file);
    const s = await driver.shown(page);
    assert.equal(s.report, fs.readFileSync(expected, "utf8"));
    assert.equal(s.errorLink, "Show line 51 of the input");
    await page.click("#error-link");
    await page.waitForSelector("#input-view .line.target", {timeout: 10000});
    assert.equal(await page.evaluate(() => document.querySelector("#input-view .line.target").textContent),
                 rows[50], "the line marked");
    assert.deepEqual(await driver.focusedInView(page, "#input-view .line.target"), {focused: true, inView: true});
}

// "Fit the example" with none chosen fits the first, and says which.
async function exampleUnchosen(ctx) {
    const page = ctx.page;
    await page.goto("file://" + path.resolve(ctx.pageDir, "index.html"));
    const first = await page.evaluate(() => regfitExamples[0].name);
    assert.equal(await page.evaluate(() => document.getElementById("example").value), "");
    const before = await driver.runsFinished(page);
    await page.click("#run-example");
    await driver.waitForRun(page, before, 10000);
    const s = await showing(page);
    assert.equal(s.named, first);
    assert.equal(s.report, golden(ctx, first.replace(/\.dat$/, "")).toString());
}

async function cancel(ctx, big) {
    const page = ctx.page;
    await startBig(ctx, big);
    assert.equal(page.workers().length, 1, "the program runs in a worker");
    await page.click("#cancel");
    await checkCancelled(page, big);
}

// Counts whose arrays pass the 4 GiB of wasm32: the program's own message,
// and the page's limit said.  The work matrix alone, 30000² doubles, passes
// them, so that fitreport.js, which would read a file of many observations
// in windows, gives the same message.
async function beyondMemory(ctx) {
    const file = path.join(ctx.outDir, "beyond-memory.dat");
    fs.writeFileSync(file, "60000000 30000 0\n1 2 3\n");
    const expected = path.join(ctx.outDir, "beyond-memory.out");
    assert.equal(runNode(ctx.fitreport, [file], expected), 2);
    const started = Date.now();
    await driver.runFile(ctx.page, file);
    const s = await driver.shown(ctx.page);
    assert.equal(s.report, fs.readFileSync(expected, "utf8"));
    assert.ok(s.report.includes("Error in allocating storage for npt = 60000000, npr = 30000"));
    driver.checkStatusWords(s.status, 2);
    assert.ok(s.status.includes("at most 4 GiB"), s.status);
    assert.ok(Date.now() - started < 10000, "said at once");
}

// Text at 4.5:1 and more against its background, and what a user must see
// of controls and plots at 3:1 (WCAG 2.1 AA, 1.4.3 and 1.4.11), in both
// themes.
async function contrast(ctx) {
    const page = ctx.page;
    const pairs = [
        ["--fg", "--bg", 4.5], ["--muted", "--bg", 4.5], ["--fg", "--panel", 4.5],
        ["--muted", "--panel", 4.5], ["--accent", "--bg", 4.5], ["--on-accent", "--accent", 4.5],
        ["--error", "--bg", 4.5], ["--fg", "--highlight", 4.5], ["--accent", "--panel", 4.5],
        ["--border", "--bg", 3], ["--plot-points", "--bg", 3], ["--plot-line", "--bg", 3],
        ["--plot-band-edge", "--bg", 3]
    ];
    const report = [];
    for (const theme of ["light", "dark"]) {
        while (await page.evaluate(() => document.documentElement.dataset.theme) !== theme)
            await page.click("#theme");
        const colours = await page.evaluate((names) => {
            const style = getComputedStyle(document.documentElement);
            return Object.fromEntries(names.map((n) => [n, style.getPropertyValue(n).trim()]));
        }, [...new Set(pairs.flatMap((p) => [p[0], p[1]]))]);
        for (const [fg, bg, least] of pairs) {
            const ratio = contrastRatio(colours[fg], colours[bg]);
            report.push(theme + " " + fg + " on " + bg + ": " + ratio.toFixed(2));
            assert.ok(ratio >= least, theme + ": " + fg + " " + colours[fg] + " on " + bg + " " +
                      colours[bg] + " is " + ratio.toFixed(2) + ":1, below " + least + ":1");
        }
    }
    fs.writeFileSync(path.join(ctx.outDir, "contrast.txt"), report.join("\n") + "\n");
}

// With no choice made, the theme follows the system's.
async function systemTheme(ctx) {
    const page = await ctx.browser.newPage();
    ctx.watch(page);
    for (const value of ["dark", "light"]) {
        await page.emulateMediaFeatures([{name: "prefers-color-scheme", value}]);
        await page.goto("file://" + path.resolve(ctx.pageDir, "index.html"));
        assert.equal(await page.evaluate(() => document.documentElement.dataset.theme), value);
    }
    await page.close();
}

// Runs the cases; returns the origin of the local server the page was
// served from.
async function run(ctx) {
    const {server, origin, missing} = await serve(ctx.pageDir);
    try {
        await ctx.check("the request watcher sees a page's and its worker's requests", () => canary(ctx, origin));
        await ctx.check("from a local server, nothing asked of it missing", () => fromServer(ctx, origin, missing));
        await ctx.check("keyboard alone, end to end", () => keyboardOnly(ctx));
        await ctx.check("zoom on drag", () => dragZoom(ctx));
        await ctx.check("pasted data", () => pasted(ctx));
        await ctx.check("a dropped file", () => dropped(ctx));
        await ctx.check("no script of the page writes markup", () => noMarkupWriters(ctx));
        await ctx.check("markup in a file and its name stays text", () => markup(ctx));
        await ctx.check("storage beyond the page's memory", () => beyondMemory(ctx));
        const big = path.join(ctx.outDir, "million-rows.dat");
        const expected = path.join(ctx.outDir, "million-rows.out");
        assert.equal(runNode(ctx.genData, ["1000000", "2", "0", "7"], big), 0);
        assert.equal(runNode(ctx.fitreport, [big], expected), 0);
        await ctx.check("a million rows, the page answering meanwhile", () => largeFile(ctx, big, expected));
        await ctx.check("Cancel stops the program, and no report shows", () => cancel(ctx, big));
        await ctx.check("a report names its file; the next run shows none of it; Escape cancels",
                        () => namedThenEscape(ctx, big));
        await ctx.check("the same file chosen again runs again", () => sameFileAgain(ctx));
        await ctx.check("Show line N brings the line into view", () => showLineInView(ctx));
        await ctx.check("Fit the example with none chosen fits the first", () => exampleUnchosen(ctx));
        await ctx.check("contrast of both themes", () => contrast(ctx));
        await ctx.check("the theme follows the system's", () => systemTheme(ctx));
    } finally {
        server.close();
    }
    return origin;
}

module.exports = {run};
