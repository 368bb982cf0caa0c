// Chromium for the page's tests: the system's own browser (Debian's
// chromium) found and started headless through puppeteer-core, in a fresh
// profile, with its own services off; and downloads into a folder.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");

// The browser: $REGFIT_CHROMIUM, or the first of the usual names on PATH.
function findChromium() {
    if (process.env.REGFIT_CHROMIUM)
        return fs.existsSync(process.env.REGFIT_CHROMIUM) ? process.env.REGFIT_CHROMIUM : null;
    for (const dir of (process.env.PATH || "").split(path.delimiter)) {
        for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
            const file = path.join(dir, name);
            try {
                fs.accessSync(file, fs.constants.X_OK);
                return file;
            } catch (error) {
                // not here
            }
        }
    }
    return null;
}

// Starts the browser; profile is a new folder of its own.
async function launch(puppeteer, executablePath, profile) {
    const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile];
    // Chromium's sandbox refuses to run as root.
    if (process.getuid && process.getuid() === 0)
        args.push("--no-sandbox");
    return puppeteer.launch({executablePath, headless: true, args, defaultViewport: {width: 1100, height: 900}});
}

// Lets the page download into dir, and waits for a file to arrive there:
// the one named (or, for null, the only one), which it takes away, and
// gives its bytes and the name it got; or, given moveTo, moves it there.
async function downloadsTo(page, dir) {
    const session = await page.createCDPSession();
    await session.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: dir});
    return async function waitForDownload(name, timeoutMs, moveTo) {
        const end = Date.now() + (timeoutMs || 30000);
        while (Date.now() < end) {
            const files = fs.readdirSync(dir);
            const done = files.filter((f) => (name === null || f === name) && !f.endsWith(".crdownload"));
            if (done.length === 1 && !files.includes(done[0] + ".crdownload")) {
                const file = path.join(dir, done[0]);
                if (moveTo) {
                    fs.copyFileSync(file, moveTo);
                    fs.unlinkSync(file);
                    return moveTo;
                }
                const bytes = fs.readFileSync(file);
                fs.unlinkSync(file);
                return Object.assign(bytes, {savedAs: done[0]});
            }
            await new Promise((resolve) => setTimeout(resolve, 50));
        }
        throw new Error("no download of " + (name === null ? "any file" : name));
    };
}

function scratchFolder(prefix) {
    return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

module.exports = {findChromium, launch, downloadsTo, scratchFolder};
