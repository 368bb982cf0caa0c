// The page's controls: the data chosen (a file, a drop, pasted text or an
// example), the run of the program in a Web Worker with its progress and
// its Cancel, the report with the exit status in words, the download, the
// view of the input that an error message links to, the plots and the
// theme.  Everything the file or the report holds reaches the page as text
// (textContent), never as markup.
(function () {
    "use strict";

    var $ = function (id) { return document.getElementById(id); };
    // Reports up to this size are shown whole, in one selectable block;
    // longer ones a screenful at a time.
    var wholeReportBytes = 2 << 20;

    // The worker's code is the function fitreport-worker.js defines: a
    // worker made from its text, which works from file:// as from a server.
    var workerUrl = URL.createObjectURL(new Blob(["(" + regfitWorker.toString() + ")();"],
                                                 {type: "text/javascript"}));
    var worker = null;
    var run = null;      // the run shown or under way: {name, input, report, ...}
    var plots = null;
    var inputView = null;

    var statusWords = {
        0: "Exit status 0: the report is complete.",
        1: "Exit status 1: the fit failed; the report ends with the fit's message.",
        2: "Exit status 2: error: the data could not be read as a problem, or its storage could not be had, and nothing was fitted.",
        3: "Exit status 3: the report is complete, but the file holds data beyond what the header's counts call for: the counts may be wrong.",
        4: "Exit status 4: the fit succeeded, but the report is not a result: it holds NaN or an infinite estimate, standard error, residual, fitted value or variance, or the fit's diagnosis found a singular design (a column that is, to rounding, a combination of those before it), dependent or unmet constraints, data that are not numbers, or arithmetic that overflowed."
    };

    function statusText(status) {
        return statusWords[status] || "Exit status " + status + ".";
    }

    function megabytes(bytes) {
        return (bytes / 1e6).toFixed(bytes < 1e7 ? 2 : 1) + " MB";
    }

    function size(bytes) {
        if (bytes < 10000)
            return bytes + (bytes === 1 ? " byte" : " bytes");
        return bytes < 1e6 ? (bytes / 1e3).toFixed(1) + " kB" : megabytes(bytes);
    }

    function notice(text) {
        $("notice").textContent = text;
        $("notice").hidden = !text;
    }

    // --- The theme ---------------------------------------------------------

    var darkQuery = window.matchMedia("(prefers-color-scheme: dark)");
    var chosenTheme = null;   // "light" or "dark" once the button is used

    function applyTheme() {
        var dark = chosenTheme ? chosenTheme === "dark" : darkQuery.matches;
        document.documentElement.dataset.theme = dark ? "dark" : "light";
        $("theme").setAttribute("aria-pressed", String(dark));
        $("theme").textContent = dark ? "Light theme" : "Dark theme";
        if (plots)
            plots.redraw();
    }
    darkQuery.addEventListener("change", applyTheme);
    $("theme").addEventListener("click", function () {
        chosenTheme = document.documentElement.dataset.theme === "dark" ? "light" : "dark";
        applyTheme();
    });
    applyTheme();
    setState("idle");

    // --- Running -----------------------------------------------------------

    function showProgress(message) {
        var read = 0.7;   // of the bar for reading, the rest for the report
        var bar = $("progress"), text = $("progress-text");
        if (message.phase === "read") {
            bar.value = message.total > 0 ? read * message.done / message.total : 0;
            text.textContent = "Reading: " + megabytes(message.done) + " of " + megabytes(message.total);
        } else if (message.phase === "fit") {
            bar.value = read;
            text.textContent = "Fitting…";
        } else {
            bar.value = read + (1 - read) * message.done / Math.max(1, message.total);
            text.textContent = "Writing the report: observation " + message.done.toLocaleString("en") +
                " of " + message.total.toLocaleString("en");
        }
    }

    function stopWorker() {
        if (worker) {
            worker.terminate();
            worker = null;
        }
        $("running").hidden = true;
    }

    // What a run shows, gone before the next one starts, so that nothing
    // of one file stays beside another: the report and its name, the
    // status, the download, the error's link, the view of the input and
    // the plots.
    function clearResult() {
        $("result").hidden = true;
        $("report-name").textContent = "";
        $("status").textContent = "";
        $("status").className = "";
        $("report-size").textContent = "";
        $("error-line").hidden = true;
        $("report").textContent = "";
        $("report-window").replaceChildren();
        $("report-window").hidden = true;
        inputView = null;
        $("input-box").open = false;
        $("input-name").textContent = "";
        $("input-view").replaceChildren();
        showPlots(null);
    }

    function start(input, name) {
        stopWorker();
        notice("");
        clearResult();
        run = {input: input, name: name};
        $("progress").value = 0;
        $("progress-text").textContent = "Starting…";
        $("running").hidden = false;
        setState("running");
        worker = new Worker(workerUrl);
        worker.onmessage = function (event) {
            var m = event.data;
            if (m.type === "progress")
                showProgress(m);
            else if (m.type === "done")
                finished(m);
            else if (m.type === "failed")
                stopped("The program stopped: " + m.message);
        };
        worker.onerror = function (event) {
            event.preventDefault();
            stopped("The program stopped: " + (event.message || "the worker failed") +
                    ". A file this large may need more memory than the page can have.");
        };
        worker.postMessage({type: "run", file: input});
    }

    function stopped(text) {
        stopWorker();
        notice(text);
        setState("stopped");
    }

    // Nothing of the cancelled run is shown (start cleared the last one's),
    // and the notice says whose run it was.
    function cancel() {
        if (!worker)
            return;
        stopped("Cancelled: the program was stopped before it finished, so " + run.name +
                " has no report. Choose it again to run it again.");
    }
    $("cancel").addEventListener("click", cancel);
    document.addEventListener("keydown", function (event) {
        if (event.key === "Escape" && worker) {
            event.preventDefault();
            cancel();
        }
    });

    // --- The result --------------------------------------------------------

    // The page's state, for styles and tests: idle, running, done or
    // stopped, and how many runs have finished.
    function setState(state) {
        document.body.dataset.state = state;
    }
    var runsFinished = 0;

    async function finished(m) {
        stopWorker();
        var shown = run;
        run.report = {blob: m.report, lines: m.lines, index: m.lineIndex};
        if (m.outputError)
            notice("The report could not be kept: " + m.outputError + ". Nothing below is the whole report.");
        $("report-name").textContent = run.name;
        $("input-name").textContent = run.name;
        $("status").textContent = statusText(m.status);
        $("status").className = m.status === 0 ? "" : "failed";
        $("report-size").textContent = m.lines.toLocaleString("en") + (m.lines === 1 ? " line, " : " lines, ") +
            size(m.bytes) + "; the program ran " + m.seconds.toFixed(m.seconds < 10 ? 2 : 1) + " s.";
        await showReport(run.report, m.bytes);
        await explainError(m.status);
        if (run !== shown)
            return;   // another run has started meanwhile
        inputView = null;
        $("input-box").open = false;
        $("result").hidden = false;
        showPlots(m.plots);
        document.body.dataset.runs = String(++runsFinished);
        setState("done");
        $("result").focus();
    }

    async function showReport(report, bytes) {
        var whole = bytes <= wholeReportBytes;
        $("report").hidden = !whole;
        $("report-window").hidden = whole;
        if (whole) {
            $("report").textContent = await report.blob.text();
        } else {
            $("report").textContent = "";
            report.view = makeTextView($("report-window"), report, false);
        }
    }

    async function lastLine(blob) {
        var tail = await blob.slice(Math.max(0, blob.size - 8192)).text();
        var lines = tail.replace(/\n$/, "").split("\n");
        return lines[lines.length - 1];
    }

    // A reading error names the line of its token, and links to it; at the
    // end of the file the link goes to the input's last line.  Storage that
    // could not be had is the page's limit.
    async function explainError(status) {
        $("error-line").hidden = true;
        if (status !== 2)
            return;
        var message = await lastLine(run.report.blob);
        if (message.startsWith("Error in allocating storage")) {
            $("status").textContent += " The program's arrays for these counts do not fit in the " +
                "memory of the page, which holds at most 4 GiB (the browser may grant less).";
            return;
        }
        var onLine = /^Error in reading .* on line (\d+): /.exec(message);
        var atEnd = /^Error in reading .*: end of file after /.test(message);
        if (!onLine && !atEnd)
            return;
        run.errorLine = onLine ? Number(onLine[1]) : -1;
        $("error-link").textContent = onLine ? "Show line " + onLine[1] + " of the input"
                                             : "Show the end of the input";
        $("error-line").hidden = false;
    }

    // The view of the input, made once for each run when first wanted.
    function inputViewOf(shownRun) {
        if (!inputView) {
            $("input-view").textContent = "Reading the input…";
            inputView = indexLines(shownRun.input).then(function (text) {
                text.blob = shownRun.input;
                var view = makeTextView($("input-view"), text, true);
                view.lines = text.lines;
                return view;
            });
        }
        return inputView;
    }

    // Opens the input's view at line (from 1; -1 for the last line; 0 as it is).
    async function openInput(line) {
        $("input-box").open = true;
        var view = await inputViewOf(run);
        if (line)
            view.showLine(line < 0 ? view.lines : line);
    }

    $("error-link").addEventListener("click", function (event) {
        event.preventDefault();
        openInput(run.errorLine);
    });
    $("input-box").addEventListener("toggle", function () {
        if ($("input-box").open)
            openInput(0);
    });
    $("goto").addEventListener("submit", function (event) {
        event.preventDefault();
        var n = Math.floor(Number($("goto-line").value));
        if (n >= 1)
            openInput(n);
    });

    $("download").addEventListener("click", function () {
        if (!run || !run.report) {
            notice("There is no report to download: no run has finished.");
            return;
        }
        var link = document.createElement("a");
        link.href = URL.createObjectURL(run.report.blob);
        link.download = run.name.replace(/\.[^.]*$/, "") + ".report.txt";
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    });

    function showPlots(values) {
        plots = null;
        $("plots").hidden = !values;
        if (!values)
            return;
        plots = makePlots({
            residuals: $("plot-residuals"), observed: $("plot-observed"),
            normal: $("plot-normal"), estimates: $("plot-estimates")
        }, values);
    }

    var resizeTimer = 0;
    window.addEventListener("resize", function () {
        clearTimeout(resizeTimer);
        resizeTimer = setTimeout(function () { if (plots) plots.redraw(); }, 200);
    });

    // --- Choosing the data -------------------------------------------------

    $("file").addEventListener("change", function () {
        var file = $("file").files[0];
        // Emptied, so that choosing the same file again (edited meanwhile,
        // or after a Cancel) is a change too, and runs it again.
        $("file").value = "";
        if (file)
            start(file, file.name);
    });

    var drop = $("drop");
    drop.addEventListener("dragover", function (event) {
        event.preventDefault();
        drop.classList.add("over");
    });
    drop.addEventListener("dragleave", function () { drop.classList.remove("over"); });
    drop.addEventListener("drop", function (event) {
        event.preventDefault();
        drop.classList.remove("over");
        var file = event.dataTransfer.files[0];
        if (file)
            start(file, file.name);
    });

    $("run-pasted").addEventListener("click", function () {
        start(new Blob([$("pasted").value]), "pasted.dat");
    });

    regfitExamples.forEach(function (example, i) {
        var option = document.createElement("option");
        option.value = String(i);
        option.textContent = example.name;
        $("example").appendChild(option);
    });
    // With none chosen, the first example is chosen, and fitted.
    $("run-example").addEventListener("click", function () {
        if ($("example").value === "")
            $("example").value = "0";
        var example = regfitExamples[Number($("example").value)];
        var bytes = Uint8Array.from(atob(example.base64), function (ch) { return ch.charCodeAt(0); });
        start(new Blob([bytes]), example.name);
    });

    // For the table side of the page (table_page.js): a run of a data file
    // it made, and the run shown.
    window.regfitPage = {start: start, current: function () { return run; }};
})();
