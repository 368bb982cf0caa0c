// The page in Chromium, from file:// and from a local server: every golden
// case gives the golden report byte for byte, on the page and in the
// downloaded file, with its exit status in words and, where there is a
// report, its four plots drawn; an error links to its line of the input;
// and the other cases of page_cases.js.  At the end, that no page or
// worker made a network request.  Screenshots go to OUT/screenshots.
//
//   node page_test.js PAGE NPM CLI EXAMPLES OUT GEN_DATA FITREPORT
//
// PAGE: the page's folder as installed; NPM: the folder whose node_modules
// hold puppeteer-core; CLI, EXAMPLES: the golden cases and the examples;
// OUT: a folder for what the test makes; GEN_DATA, FITREPORT: the build's
// gen_data and fitreport for node, for the large file and its report.
// Exits 77 when no Chromium is found (REGFIT_CHROMIUM names one).
"use strict";
const assert = require("assert/strict");
const fs = require("fs");
const path = require("path");
const chromium = require("./chromium.js");
const driver = require("./page_driver.js");
const pageCases = require("./page_cases.js");
const tableCases = require("./table_cases.js");

const [pageDir, npmDir, cliDir, examplesDir, outDir, genData, fitreport] = process.argv.slice(2);
const shots = path.join(outDir, "screenshots");
const downloads = path.join(outDir, "downloads");

let passed = 0, failed = 0;
async function check(name, test) {
    const started = Date.now();
    try {
        await test();
        ++passed;
        console.log("ok   " + name + " (" + (Date.now() - started) + " ms)");
    } catch (error) {
        ++failed;
        console.log("FAIL " + name + ": " + (error && error.stack || error));
    }
}

// Every case of the command-line tests that runs the program on a file:
// its input, its expected output and status.
function goldenCases() {
    const cases = [];
    for (const out of fs.readdirSync(cliDir).filter((f) => f.endsWith(".out")).sort()) {
        const name = out.slice(0, -4);
        if (fs.existsSync(path.join(cliDir, name + ".args")))
            continue;  // a case of the command line, not of a file
        const input = fs.existsSync(path.join(cliDir, name + ".in"))
            ? path.join(cliDir, name + ".in") : path.join(examplesDir, name + ".dat");
        cases.push({
            name, input,
            expected: fs.readFileSync(path.join(cliDir, out)),
            status: Number(fs.readFileSync(path.join(cliDir, name + ".status"), "utf8").trim())
        });
    }
    return cases;
}

// The error message's link shows the line it names (or, at the end of the
// file, the last line), marked and focused, in the view of the input.
async function checkErrorLink(page, input, link) {
    const m = /line (\d+)/.exec(link);
    await page.click("#error-link");
    await page.waitForSelector("#input-view .line.target", {timeout: 10000});
    const target = await page.evaluate(() => {
        const line = document.querySelector("#input-view .line.target");
        return {n: Number(line.dataset.n), text: line.textContent, focused: document.activeElement === line};
    });
    if (m)
        assert.equal(target.n, Number(m[1]), "the line marked");
    assert.equal(target.text, driver.inputLine(input, m ? Number(m[1]) : -1), "the text of the line marked");
    assert.ok(target.focused, "the marked line has the focus");
    assert.ok((await driver.focusedInView(page, "#input-view .line.target")).inView,
              "the marked line is in the window's view");
}

async function goldenCase(page, c, waitForDownload) {
    await driver.runFile(page, c.input);
    const s = await driver.shown(page);
    assert.equal(s.report, new TextDecoder().decode(c.expected), "the report on the page");
    driver.checkStatusWords(s.status, c.status);
    await page.click("#download");
    const name = path.basename(c.input).replace(/\.[^.]*$/, "") + ".report.txt";
    const bytes = await waitForDownload(name);
    assert.ok(bytes.equals(c.expected), "the downloaded report is the golden output");
    const printed = c.status === 0 || c.status === 3 || c.status === 4;
    assert.equal(s.plots, printed, "plots shown exactly when there is a report");
    // A fit that succeeded with a residual mean square above 0 has every
    // value of every plot finite: the Q-Q plot's standardised residuals
    // divide by its root.
    const every = c.status === 0 && !/^Res\. MS = 0\.0+ /m.test(s.report);
    if (printed)
        await driver.checkPlotsDrawn(page, every);
    const lastLine = new TextDecoder().decode(c.expected).trimEnd().split("\n").pop();
    const linked = c.status === 2 && /^Error in reading .*( on line \d+: |: end of file after )/.test(lastLine);
    assert.equal(s.errorLink !== null, linked, "an error link exactly for a reading error: " + s.errorLink);
    await page.screenshot({path: path.join(shots, c.name + ".png"), fullPage: true});
    if (linked)
        await checkErrorLink(page, c.input, s.errorLink);
}

async function main() {
    const executable = chromium.findChromium();
    if (!executable) {
        console.log("no Chromium on PATH (apt-get install chromium), nor in REGFIT_CHROMIUM");
        process.exit(77);
    }
    const puppeteer = require(path.join(path.resolve(npmDir), "node_modules", "puppeteer-core"));
    fs.rmSync(outDir, {recursive: true, force: true});
    fs.mkdirSync(shots, {recursive: true});
    fs.mkdirSync(downloads, {recursive: true});
    const profile = chromium.scratchFolder("regfit-chromium-");
    const browser = await chromium.launch(puppeteer, executable, profile);
    // Every request of a page or of its workers, and what its security
    // policy refused (which is not requested at all).
    const requests = [], refused = [];
    const watch = (p) => {
        p.on("request", (r) => requests.push(r.url()));
        p.on("console", (m) => { if (/Content Security Policy/.test(m.text())) refused.push(m.text()); });
        p.on("pageerror", (e) => console.log("page error: " + e.message));
    };
    const page = await browser.newPage();
    watch(page);
    const waitForDownload = await chromium.downloadsTo(page, downloads);
    await page.goto("file://" + path.resolve(pageDir, "index.html"));

    for (const c of goldenCases())
        await check("golden " + c.name, () => goldenCase(page, c, waitForDownload));

    let origin = null;
    try {
        origin = await pageCases.run({
            browser, page, watch, check, pageDir, outDir, cliDir, examplesDir, genData, fitreport,
            waitForDownload, downloads, shots
        });
        await tableCases.run({page, check, pageDir, outDir, fitreport, waitForDownload, shots});
    } finally {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
    }

    await check("no request leaves the page's folder or its server, none is refused", () => {
        const ours = (url) => url.startsWith("file://" + path.resolve(pageDir) + "/") ||
            url.startsWith("blob:") || url.startsWith("data:") || (origin && url.startsWith(origin + "/"));
        assert.ok(requests.length > 0, "requests were watched");
        assert.deepEqual(requests.filter((url) => !ours(url)), [], "requests of the page and its workers");
        assert.deepEqual(refused, [], "requests the page's security policy refused");
    });

    console.log(passed + " passed, " + failed + " failed");
    process.exit(failed ? 1 : 0);
}

main().catch((error) => {
    console.log("the test could not run: " + (error && error.stack || error));
    process.exit(1);
});
