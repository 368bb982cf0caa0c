// Times the page in Chromium on one data file: for each round, the wall
// time from the file's choice to the report on the page (the worker's
// start, the program's run, the report's bytes and its view, the plots),
// and the program's own run as the page states it; the first round's
// downloaded report is written to OUT, to be compared with the program's.
//
//   node bench/web_page.js PAGE NPM FILE ROUNDS OUT
//
// PAGE: the page's folder as built; NPM: the folder whose node_modules hold
// puppeteer-core.  Prints one line a round, "page SECONDS program SECONDS",
// then "best page SECONDS program SECONDS".
"use strict";
const fs = require("fs");
const path = require("path");
const chromium = require("../web/test/chromium.js");

async function main() {
    const [pageDir, npmDir, file, rounds, out] = process.argv.slice(2);
    const executable = chromium.findChromium();
    if (!executable)
        throw new Error("no Chromium on PATH");
    const puppeteer = require(path.join(path.resolve(npmDir), "node_modules", "puppeteer-core"));
    const profile = chromium.scratchFolder("regfit-bench-chromium-");
    const downloads = chromium.scratchFolder("regfit-bench-downloads-");
    const browser = await chromium.launch(puppeteer, executable, profile);
    const best = {page: Infinity, program: Infinity};
    try {
        const page = await browser.newPage();
        const waitForDownload = await chromium.downloadsTo(page, downloads);
        await page.goto("file://" + path.resolve(pageDir, "index.html"));
        for (let round = 0; round < Number(rounds); ++round) {
            await page.evaluate(() => { document.getElementById("file").value = ""; });
            const before = await page.evaluate(() => Number(document.body.dataset.runs || 0));
            const started = Date.now();
            await (await page.$("#file")).uploadFile(file);
            await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n ||
                                       document.body.dataset.state === "stopped",
                                       {timeout: 0, polling: 20}, before);
            const seconds = (Date.now() - started) / 1000;
            const said = await page.evaluate(() => document.getElementById("report-size").textContent);
            const program = Number(/the program ran ([\d.]+) s/.exec(said)[1]);
            console.log("page " + seconds.toFixed(3) + " program " + program.toFixed(3));
            best.page = Math.min(best.page, seconds);
            best.program = Math.min(best.program, program);
            if (round === 0) {
                await page.click("#download");
                const name = path.basename(file).replace(/\.[^.]*$/, "") + ".report.txt";
                await waitForDownload(name, 600000, out);
            }
        }
    } finally {
        await browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
        fs.rmSync(downloads, {recursive: true, force: true});
    }
    console.log("best page " + best.page.toFixed(3) + " program " + best.program.toFixed(3));
}

main().catch((error) => {
    console.error(String(error && error.stack || error));
    process.exit(1);
});
