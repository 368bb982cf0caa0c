// Driving the page in the tests: running a file through it and waiting for
// the run, reading what it shows (the status in words, the report, the
// error's link, the plots' ink), and the lines of an input as its view
// shows them.
"use strict";
const assert = require("assert/strict");
const fs = require("fs");

// What the page says of each status.
const statusPhrases = {
    0: "the report is complete",
    1: "the fit failed",
    2: "error",
    3: "beyond what the header's counts call for",
    4: "NaN or an infinite"
};

function checkStatusWords(words, status) {
    assert.ok(words.startsWith("Exit status " + status + ":"), "status said as: " + words);
    assert.ok(words.includes(statusPhrases[status]), "status " + status + " said as: " + words);
}

async function runsFinished(page) {
    return page.evaluate(() => Number(document.body.dataset.runs || 0));
}

// Waits for the run after the given count of finished runs to finish.
async function waitForRun(page, before, timeout) {
    await page.waitForFunction((n) => Number(document.body.dataset.runs || 0) > n ||
                               document.body.dataset.state === "stopped", {timeout: timeout || 30000}, before);
    const state = await page.evaluate(() => document.body.dataset.state);
    assert.equal(state, "done", "the run ended as " + state + ": " +
                 await page.evaluate(() => document.getElementById("notice").textContent));
    // And the table side (table_page.js) done with it, which adds to the
    // result after the run and so moves what lies below (a click at a
    // button's place while it moves is lost).
    await page.waitForFunction(() => !document.getElementById("diagnosis") ||
                               Number(document.body.dataset.tables || 0) >= Number(document.body.dataset.runs || 0),
                               {timeout: timeout || 30000});
}

async function runFile(page, file, timeout) {
    const before = await runsFinished(page);
    await page.evaluate(() => { document.getElementById("file").value = ""; });
    const input = await page.$("#file");
    await input.uploadFile(file);
    await waitForRun(page, before, timeout);
}

function shown(page) {
    return page.evaluate(() => ({
        status: document.getElementById("status").textContent,
        report: document.getElementById("report").textContent,
        errorLink: document.getElementById("error-line").hidden ? null
            : document.getElementById("error-link").textContent,
        plots: !document.getElementById("plots").hidden
    }));
}

// Pixels of the points' colour on each plot's canvas, and its text
// alternative.
function plotInk(page) {
    return page.evaluate(() => {
        const points = getComputedStyle(document.documentElement).getPropertyValue("--plot-points").trim();
        const probe = document.createElement("canvas").getContext("2d");
        probe.fillStyle = points;
        probe.fillRect(0, 0, 1, 1);
        const [r, g, b] = probe.getImageData(0, 0, 1, 1).data;
        return ["residuals", "observed", "normal", "estimates"].map((name) => {
            const host = document.getElementById("plot-" + name);
            const canvas = host.querySelector("canvas");
            const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            let ink = 0;
            for (let i = 0; i < data.length; i += 4)
                if (data[i + 3] === 255 && Math.abs(data[i] - r) + Math.abs(data[i + 1] - g) +
                    Math.abs(data[i + 2] - b) <= 6)
                    ++ink;
            return {name, ink, label: host.getAttribute("aria-label"),
                    note: host.querySelector(".note") ? host.querySelector(".note").textContent : null};
        });
    });
}

// Each plot shows its points, or, having no finite value to show, says so.
// With every set, each plot must show points: the page's own count of
// finite values cannot excuse a blank plot where the report says that
// there are some.
async function checkPlotsDrawn(page, every) {
    for (const plot of await plotInk(page)) {
        assert.ok(!every || plot.ink > 0, plot.name + " plot shows no point: " + plot.label);
        if (plot.ink === 0) {
            const none = /: 0 \w+;/.test(plot.label) || /: (\d+) \w+ \(\1 not finite, not shown\)/.test(plot.label);
            assert.ok(none && plot.note, plot.name + " plot is blank: " + plot.label);
        }
    }
}

// Whether the element that selector finds has the focus and lies wholly
// in the window's view (to a pixel, for the layout's fractions).
function focusedInView(page, selector) {
    return page.evaluate((s) => {
        const e = document.querySelector(s);
        const r = e.getBoundingClientRect();
        return {focused: document.activeElement === e,
                inView: r.height > 0 && r.top >= -1 && r.bottom <= window.innerHeight + 1};
    }, selector);
}

function inputLine(file, n) {
    const lines = new TextDecoder().decode(fs.readFileSync(file)).split("\n");
    if (lines[lines.length - 1] === "")
        lines.pop();
    const line = lines[n < 0 ? lines.length - 1 : n - 1] || "";
    return line.endsWith("\r") ? line.slice(0, -1) : line;
}

module.exports = {checkStatusWords, runsFinished, waitForRun, runFile, shown, plotInk,
                  checkPlotsDrawn, focusedInView, inputLine};
