// The page's table side: a table with a header row (CSV or TSV) chosen,
// its columns named as the response, weights and regressors, an intercept,
// constraints written with names (read by the C interface's parser in the
// worker), and the program's data file made from them and run by the page
// as any other (page.js); then, after any run that printed a report, the
// table of estimates (both kinds of standard error, t, p and 95% intervals,
// R², from the C interface's figures and student_t.js), the cause the
// fit's diagnosis names, and the data file that was run.  Everything from
// the file reaches the page as text.
(function () {
    "use strict";

    var $ = function (id) { return document.getElementById(id); };
    var workerUrl = URL.createObjectURL(new Blob(["(" + regfitWorker.toString() + ")();"],
                                                 {type: "text/javascript"}));
    var analyseBytes = 64 << 20;   // the table is made for data files up to this size
    var table = null;              // the table read: parseTable's, with its file's name
    var made = null;               // the data file the page made: {blob, name, columns}
    var shown = null;              // the figures in the table of estimates
    var exampleTable = "dose,response,batch\n0,1.02,1\n1,2.95,1\n2,5.1,2\n3,6.93,2\n4,9.05,1\n5,NA,2\n6,12.98,1\n";

    // Workers of requests under way, ended when a new run starts (an
    // analysis of the run before is of no use then).
    var requests = [];

    function stopRequests() {
        requests.splice(0).forEach(function (r) {
            r.worker.terminate();
            r.reject(new Error("stopped: a new run started"));
        });
    }

    function request(message) {
        return new Promise(function (resolve, reject) {
            var w = new Worker(workerUrl);
            var entry = {worker: w, reject: reject};
            requests.push(entry);
            var done = function () {
                w.terminate();
                var at = requests.indexOf(entry);
                if (at >= 0)
                    requests.splice(at, 1);
            };
            w.onmessage = function (event) {
                done();
                if (event.data.type === "failed")
                    reject(new Error(event.data.message));
                else
                    resolve(event.data);
            };
            w.onerror = function (event) {
                event.preventDefault();
                done();
                reject(new Error(event.message || "the worker failed"));
            };
            w.postMessage(message);
        });
    }

    function tableError(text) {
        $("table-error").textContent = text || "";
        $("table-error").hidden = !text;
    }

    // --- Reading the table and choosing its columns ---------------------------

    function option(select, value, text) {
        var o = document.createElement("option");
        o.value = value;
        o.textContent = text;
        select.appendChild(o);
    }

    function readTable(text, name) {
        tableError("");
        // For the tests: how many tables have been read, or refused.
        document.body.dataset.tablesRead = String(Number(document.body.dataset.tablesRead || 0) + 1);
        var t = parseTable(text);
        if (t.error) {
            $("table-model").hidden = true;
            tableError("The table cannot be read: " + t.error + ".");
            return;
        }
        t.name = name;
        table = t;
        var delimiter = {",": "commas", ";": "semicolons", "\t": "tabs"}[t.delimiter];
        $("table-summary").textContent = name + ": " + t.names.length + " columns, " + t.rows.length +
            (t.rows.length === 1 ? " row" : " rows") + ", separated by " + delimiter + ".";
        var y = $("table-y"), w = $("table-weights"), xs = $("table-regressors");
        y.replaceChildren();
        w.replaceChildren();
        xs.replaceChildren();
        option(w, "", "None: every weight 1");
        // The first column of numbers is the response at first, the other
        // such columns the regressors; a column with other cells is not
        // chosen.
        var numeric = t.names.map(function (n, j) {
            return t.rows.every(function (r) { return !cellValue(r.cells[j], t.delimiter).error; });
        });
        var first = Math.max(0, numeric.indexOf(true));
        t.names.forEach(function (n, j) {
            option(y, n, n);
            option(w, n, n);
            var label = document.createElement("label");
            var box = document.createElement("input");
            box.type = "checkbox";
            box.value = n;
            box.checked = j !== first && numeric[j];
            label.appendChild(box);
            label.appendChild(document.createTextNode(" " + n));
            xs.appendChild(label);
        });
        y.value = t.names[first];
        $("table-model").hidden = false;
    }

    function modelChosen() {
        var regressors = [].slice.call($("table-regressors").querySelectorAll("input:checked"))
            .map(function (box) { return box.value; })
            .filter(function (n) { return n !== $("table-y").value && n !== $("table-weights").value; });
        return {y: $("table-y").value, weights: $("table-weights").value, regressors: regressors,
                intercept: $("table-intercept").checked, dropMissing: $("table-drop").checked};
    }

    async function fitTable() {
        tableError("");
        if (!table)
            return;
        var columns = tableColumns(table, modelChosen());
        if (columns.error) {
            tableError("The data file cannot be made: " + columns.error);
            return;
        }
        if (columns.y.length === 0) {
            tableError("The data file cannot be made: no row is left to fit.");
            return;
        }
        var equations = $("table-constraints").value.split("\n").map(function (l) { return l.trim(); })
            .filter(function (l) { return l !== ""; });
        var rows = [];
        if (equations.length > 0) {
            var parsed;
            try {
                parsed = await request({type: "parse", names: columns.names, equations: equations});
            } catch (error) {
                tableError("The constraints could not be read: " + error.message);
                return;
            }
            for (var i = 0; i < parsed.rows.length; ++i) {
                if (parsed.rows[i].error) {
                    tableError("Constraint " + (i + 1) + ", \"" + equations[i] + "\": " + parsed.rows[i].error);
                    return;
                }
            }
            rows = parsed.rows;
        }
        var text = dataFileText(columns, rows);
        var blob = new Blob([text], {type: "text/plain"});
        var name = table.name.replace(/\.[^.]*$/, "") + ".dat";
        made = {blob: blob, name: name, text: text, columns: columns, equations: equations};
        regfitPage.start(blob, name);
    }

    $("table-file").addEventListener("change", async function () {
        var file = $("table-file").files[0];
        if (file)
            readTable(await file.text(), file.name);
    });
    $("table-read").addEventListener("click", function () { readTable($("table-text").value, "pasted.csv"); });
    $("table-example").addEventListener("click", function () {
        $("table-text").value = exampleTable;
        readTable(exampleTable, "example.csv");
        // The response against the dose, batch left out; the row with NA
        // dropped, as the page then says.
        $("table-y").value = "response";
        [].forEach.call($("table-regressors").querySelectorAll("input"), function (box) {
            box.checked = box.value === "dose";
        });
        $("table-drop").checked = true;
        $("table-constraints").value = "";
    });
    $("table-run").addEventListener("click", fitTable);

    // --- After a run ------------------------------------------------------------

    function exitStatus() {
        var m = /^Exit status (\d+)/.exec($("status").textContent);
        return m ? Number(m[1]) : null;
    }

    function clearResults() {
        stopRequests();
        shown = null;
        $("estimates").hidden = true;
        $("diagnosis").hidden = true;
        $("diagnosis").replaceChildren();
        $("datafile-box").hidden = true;
        $("table-dropped").hidden = true;
        $("goto-estimates").hidden = true;
    }

    // What the diagnosis names, in words; the parameters and constraints by
    // their names where the page made the file.
    // codes: the header's, from the module (analysis.cpp).
    function cause(v, codes, names, equations) {
        var code = v[1], row = v[8], column = v[9];
        var par = function (j) { return names ? "\"" + names[j] + "\" (par(" + j + "))" : "par(" + j + ")"; };
        var constraint = function (q) {
            return "constraint " + q + (equations && equations[q] ? " (\"" + equations[q] + "\")" : "");
        };
        var arrays = {};
        arrays[codes.x] = "a regressor";
        arrays[codes.y] = "the observation y";
        arrays[codes.w] = "the weight";
        arrays[codes.c] = "a constraint's coefficient";
        arrays[codes.d] = "a constraint's value";
        var ofConstraint = v[7] === codes.c || v[7] === codes.d;
        switch (code) {
        case codes.singular: return column >= 0 ? "the design is singular: the column of " + par(column) + " has an exact zero pivot " +
                                     "(a copy of a column before it, or a column of zeros)"
                                   : "the constraints are singular at " + constraint(row);
        case codes.notFinite: return arrays[v[7]] + " of " + (ofConstraint ? constraint(row) : "observation " + row) +
                        (column >= 0 ? ", column " + par(column) : "") + " is not a finite number";
        case codes.dependentColumn: return "the design is singular: the column of " + par(column) +
                        " is, to rounding, a combination of the columns before it";
        case codes.dependentConstraint: return "the constraints are dependent: " + constraint(row) +
                        " is, to rounding, a combination of the constraints before it";
        case codes.constraintNotMet: return "the estimates miss " + constraint(row) + " by " + v[10].toPrecision(3) +
                        ", more than rounding explains (bound " + v[11].toPrecision(3) + "): the constraints may contradict each other";
        case codes.overflow: return "the arithmetic overflowed: the data's values are so large that the fit's products are not finite";
        default: return null;
        }
    }

    function format(v) {
        if (Number.isNaN(v))
            return "—";
        return Number.isFinite(v) ? Number(v.toPrecision(6)).toString() : (v > 0 ? "∞" : "−∞");
    }

    // The figures of the table from page_analyse's values (analysis.cpp).
    function figures(v, names) {
        var npr = v[3], nc = v[4], sumw = v[13], npt = v[2];
        var df = sumw - npr + nc;
        var dfOk = df > npt * Math.pow(2, -53) * sumw;
        var q = dfOk ? studentQuantile(0.975, df) : NaN;
        var rows = [];
        for (var j = 0; j < npr; ++j) {
            var est = v[20 + 4 * j], varU = v[21 + 4 * j], varC = v[22 + 4 * j], fixed = v[23 + 4 * j] === 1;
            var se = varC > 0 ? Math.sqrt(varC) : varC <= 0 ? 0 : NaN;
            if (fixed)
                se = 0;
            var t = fixed || !dfOk ? NaN : est / se;
            var p = Number.isNaN(t) ? NaN : 2 * studentUpper(Math.abs(t), df);
            rows.push({name: names ? names[j] : "par(" + j + ")", estimate: est, se: se,
                       seUnconstrained: Math.sqrt(varU), t: t, p: p, fixed: fixed,
                       low: fixed ? est : est - q * se, high: fixed ? est : est + q * se});
        }
        var k = v[14], ssr = v[15];
        return {rows: rows, df: df, nc: nc, k: k,
                rsquared: 1 - ssr / (k === 1 ? v[17] : v[16]),
                centred: k === 1 ? 1 - ssr / v[17] : NaN,
                uncentred: 1 - ssr / v[16], reportRsq: v[19]};
    }

    var columnsOf = [["Parameter", "name"], ["Estimate", "estimate"], ["Std. error", "se"],
                     ["Std. error without constraints", "seUnconstrained"], ["t", "t"], ["p", "p"],
                     ["95% low", "low"], ["95% high", "high"]];

    // The table as text: "csv" (every number as the shortest decimal that
    // reads back as its double) or "text" (tab-separated, 6 digits).
    function tableText(kind) {
        if (!shown)
            return "";
        var quote = function (s) { return /[",\n]/.test(s) ? "\"" + s.replace(/"/g, "\"\"") + "\"" : s; };
        var lines = [columnsOf.map(function (c) { return c[0]; }).join(kind === "csv" ? "," : "\t")];
        shown.rows.forEach(function (r) {
            lines.push(columnsOf.map(function (c) {
                var v = r[c[1]];
                if (c[1] === "name")
                    return kind === "csv" ? quote(v) : v;
                return kind === "csv" ? (Number.isNaN(v) ? "NA" : dataNumber(v)) : format(v);
            }).join(kind === "csv" ? "," : "\t"));
        });
        return lines.join("\n") + "\n";
    }

    function render(f) {
        shown = f;
        var body = $("estimates-body");
        body.replaceChildren();
        f.rows.forEach(function (r) {
            var tr = document.createElement("tr");
            columnsOf.forEach(function (c, i) {
                var cell = document.createElement(i === 0 ? "th" : "td");
                if (i === 0)
                    cell.scope = "row";
                cell.textContent = i === 0 ? r.name : format(r[c[1]]);
                tr.appendChild(cell);
            });
            body.appendChild(tr);
        });
        $("estimates-note").textContent = (f.nc > 0
            ? "Under " + f.nc + (f.nc === 1 ? " constraint" : " constraints") + ": the standard errors, t, p and " +
              "intervals are those under the constraints (statsmodels' bse, R's vcov); the report prints the " +
              "standard errors without constraints, as the column beside them. An estimate the constraints fix has no test: its t and p are —, " +
              "its interval the estimate itself."
            : "Without constraints the two kinds of standard error are the same.") +
            " t has " + format(f.df) + " degrees of freedom (the weight total less the free parameters).";
        $("rsquared").textContent = "R² = " + format(f.rsquared) + (f.k === 1
            ? " (centred: the model holds a constant; statsmodels' rsquared, R's r.squared)"
            : " (uncentred: the model holds no constant; statsmodels' rsquared)") +
            ". Centred R² = " + format(f.centred) + (f.k === 1 ? "" : " (not meaningful without a constant)") +
            "; uncentred R² = " + format(f.uncentred) + "; the report's R-sq (1 − R/ss) = " + format(f.reportRsq) + "." +
            (Number.isNaN(f.rsquared) && f.nc > 0
                ? " R² is — here: the constraints hold at no point that leaves the estimates they do not fix at 0" +
                  " (as x1 + x2 = 3), so the total sum of squares about such a model, and R² with it, is not defined."
                : "");
        $("estimates").hidden = false;
    }

    // The report's line of par(0), from 1: after the counts, the npt
    // observations, ss and the nc constraints; null where the report has
    // no estimates (a fit that failed, an error).
    async function estimatesLine(run) {
        var status = exitStatus();
        if (!run.report || !(status === 0 || status === 3 || status === 4))
            return null;
        var head = await run.report.blob.slice(0, 200).text();
        var m = /^npt = (\d+), npr = (\d+), nc = (\d+)\n/.exec(head);
        return m ? Number(m[1]) + Number(m[3]) + 3 : null;
    }

    // Brings the report's par(0) line into view, at the top of the report's
    // box and within the window, selects it and focuses the report (a
    // report shown a screenful at a time: its view marks and focuses it).
    async function gotoEstimates() {
        var run = regfitPage.current();
        var line = run && await estimatesLine(run);
        if (!line)
            return;
        if (!$("report").hidden) {
            var pre = $("report"), node = pre.firstChild;
            if (!node)
                return;
            var start = 0;
            for (var n = 1; n < line; ++n) {
                start = node.data.indexOf("\n", start) + 1;
                if (start === 0)
                    return;
            }
            var end = node.data.indexOf("\n", start);
            var range = document.createRange();
            range.setStart(node, start);
            range.setEnd(node, end < 0 ? node.data.length : end);
            pre.focus({preventScroll: true});
            pre.scrollTop += range.getBoundingClientRect().top - pre.getBoundingClientRect().top -
                             parseFloat(getComputedStyle(pre).paddingTop);
            var r = range.getBoundingClientRect();
            if (r.top < 0 || r.bottom > window.innerHeight)
                window.scrollBy(0, r.top - window.innerHeight / 3);
            var selection = window.getSelection();
            selection.removeAllRanges();
            selection.addRange(range);
        } else if (run.report.view) {
            run.report.view.showLine(line);
        }
    }
    $("goto-estimates").addEventListener("click", gotoEstimates);

    async function afterRun() {
        var run = regfitPage.current();
        var status = exitStatus();
        if (!run || status === null)
            return;
        $("goto-estimates").hidden = !(await estimatesLine(run));
        var ours = made && run.input === made.blob;
        if (ours) {
            $("datafile-text").textContent = made.text.length <= 200000 ? made.text
                : made.text.slice(0, 200000) + "\n… (the rest is in the download and in the input's view below)";
            $("datafile-note").textContent = made.name + ": " + made.columns.y.length + " observations of " +
                made.columns.names.length + " parameters (" + made.columns.names.join(", ") + ")" +
                (made.equations.length ? ", " + made.equations.length + " constraints" : "") + ".";
            $("datafile-box").hidden = false;
            var dropped = made.columns.dropped;
            $("table-dropped").textContent = dropped.length === 0 ? "" :
                "Left out, for a missing value: " + dropped.length + (dropped.length === 1 ? " row" : " rows") +
                " of the table (" + dropped.slice(0, 20).join(", ") + (dropped.length > 20 ? ", …" : "") +
                "); the data file holds the " + made.columns.used.length + " others.";
            $("table-dropped").hidden = dropped.length === 0;
        }
        if (status === 2 && run.input.size <= analyseBytes &&
            looksLikeTable(await run.input.slice(0, 4096).text())) {
            // A table given as a data file: said, and one press away.
            $("diagnosis").textContent = "This looks like a table with a header row, not the program's " +
                "data file (see \u201cThe data format\u201d above). ";
            var button = document.createElement("button");
            button.type = "button";
            button.id = "read-as-table";
            button.textContent = "Read " + run.name + " as a table";
            button.addEventListener("click", async function () {
                readTable(await run.input.text(), run.name.replace(/\.dat$/, ".csv"));
                $("table-y").focus();
            });
            $("diagnosis").appendChild(button);
            $("diagnosis").hidden = false;
        }
        if (status === 2 || run.input.size > analyseBytes)
            return;
        var answer;
        try {
            answer = await request({type: "analyse", file: run.input});
        } catch (error) {
            return;
        }
        if (regfitPage.current() !== run || !answer.values || answer.values[0] !== answer.codes.ok)
            return;
        var v = answer.values;
        var names = ours ? made.columns.names : null;
        var why = cause(v, answer.codes, names, ours ? made.equations : null);
        if (why && status !== 0) {
            $("diagnosis").textContent = "The fit's diagnosis: " + why + ".";
            $("diagnosis").hidden = false;
        }
        if (v[6] === 1 && v[3] > 0)
            render(figures(v, names));
    }

    var lastRuns = document.body.dataset.runs;
    new MutationObserver(function () {
        if (document.body.dataset.state === "running")
            clearResults();
        if (document.body.dataset.runs !== lastRuns) {
            lastRuns = document.body.dataset.runs;
            // For the tests: how many runs the table side has finished with.
            afterRun().finally(function () {
                document.body.dataset.tables = String(Number(document.body.dataset.tables || 0) + 1);
            });
        }
    }).observe(document.body, {attributes: true, attributeFilter: ["data-state", "data-runs"]});

    function copy(kind) {
        var text = tableText(kind);
        var done = function () { $("copied").textContent = "Copied as " + (kind === "csv" ? "CSV" : "text") + "."; };
        var refused = function () {
            $("copied").textContent = "The browser gives the page no clipboard here; select the table to copy it.";
        };
        if (navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(text).then(done, refused);
        else
            refused();
    }
    $("copy-text").addEventListener("click", function () { copy("text"); });
    $("copy-csv").addEventListener("click", function () { copy("csv"); });

    $("datafile-download").addEventListener("click", function () {
        if (!made)
            return;
        var link = document.createElement("a");
        link.href = URL.createObjectURL(made.blob);
        link.download = made.name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    });

    // For the tests: the table as copied, and its figures with every digit.
    window.regfitTable = {tableText: tableText, figures: function () { return shown; }};
})();
