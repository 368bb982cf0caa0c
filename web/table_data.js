// A table with a header row (CSV, or TSV, or ";"-separated with decimal
// commas) made into the program's data file: its cells read as numbers,
// missing values found (the row and column named, or the rows dropped on
// request), the response, the weights and the regressors chosen by column
// name, an intercept column, and the constraints' rows (from the shared
// parser, run in the worker) written after the observations.

// The values a cell may hold for "no value": empty, NA, N/A, NaN (any case
// of the last).
var tableMissing = /^(|NA|N\/A|nan)$/i;
var tableNumber = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
var tableInfinity = /^([+-]?)(inf|infinity)$/i;
var tableInterceptName = "(Intercept)";

// The cells of text: {delimiter, names, rows: [{line, cells: [{text, quoted}]}]},
// or {error}.  The delimiter is a tab where the first line holds one, else
// ";" where it holds one, else ",".  Quotes as in RFC 4180 (a quoted cell
// may hold the delimiter, a line end, and "" for a quote).  Lines that are
// empty are skipped; each other row must have as many cells as the header.
function parseTable(text) {
    if (text.charCodeAt(0) === 0xfeff)
        text = text.slice(1);
    var firstEnd = text.search(/\r?\n/);
    var first = firstEnd < 0 ? text : text.slice(0, firstEnd);
    var delimiter = first.indexOf("\t") >= 0 ? "\t" : first.indexOf(";") >= 0 ? ";" : ",";
    var records = [];
    var cells = [], cell = "", quoted = false, inQuotes = false, line = 1, recordLine = 1;
    var endCell = function () {
        cells.push({text: quoted ? cell : cell.trim(), quoted: quoted});
        cell = "";
        quoted = false;
    };
    var endRecord = function () {
        endCell();
        if (!(cells.length === 1 && cells[0].text === "" && !cells[0].quoted))
            records.push({line: recordLine, cells: cells});
        cells = [];
    };
    for (var i = 0; i < text.length; ++i) {
        var ch = text[i];
        if (inQuotes) {
            if (ch === '"') {
                if (text[i + 1] === '"') {
                    cell += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (ch === "\n")
                    ++line;
                cell += ch;
            }
        } else if (ch === '"' && cell.trim() === "") {
            inQuotes = true;
            quoted = true;
            cell = "";
        } else if (ch === delimiter) {
            endCell();
        } else if (ch === "\n" || ch === "\r") {
            if (ch === "\r" && text[i + 1] === "\n")
                ++i;
            endRecord();
            ++line;
            recordLine = line;
        } else if (!(quoted && /\s/.test(ch))) {
            cell += ch;
        }
    }
    if (inQuotes)
        return {error: "a quote opened on line " + recordLine + " is never closed"};
    if (cell !== "" || cells.length > 0 || quoted)
        endRecord();
    if (records.length === 0)
        return {error: "the table is empty: it needs a header row of column names"};
    var names = records[0].cells.map(function (c) { return c.text; });
    var seen = {};
    for (var j = 0; j < names.length; ++j) {
        if (names[j] === "")
            return {error: "column " + (j + 1) + " of the header row has no name"};
        if (tableNumber.test(names[j]))
            return {error: "the first row holds a number, \"" + names[j] + "\", where a column name " +
                           "belongs: the table needs a header row of column names"};
        if (seen[names[j]])
            return {error: "two columns are named \"" + names[j] + "\""};
        seen[names[j]] = true;
    }
    if (names.length < 2)
        return {error: "the header row names " + names.length + " column; a fit needs a response and " +
                       "a regressor (is the delimiter a comma, a semicolon or a tab?)"};
    var rows = records.slice(1);
    for (var r = 0; r < rows.length; ++r) {
        if (rows[r].cells.length !== names.length)
            return {error: "row " + (r + 1) + " (line " + rows[r].line + ") has " + rows[r].cells.length +
                           " cells; the header names " + names.length + " columns"};
    }
    return {delimiter: delimiter, names: names, rows: rows};
}

// A cell's value: {value}, {missing: true} or {error: why}.  A decimal
// comma (1,5) is read where the comma cannot be the delimiter: in a file
// separated by tabs or semicolons, or in a quoted cell.
function cellValue(cell, delimiter) {
    var t = cell.text.trim();
    if (tableMissing.test(t))
        return {missing: true};
    var inf = tableInfinity.exec(t);
    if (inf)
        return {value: inf[1] === "-" ? -Infinity : Infinity};
    if ((delimiter !== "," || cell.quoted) && /^[+-]?\d*,\d*([eE][+-]?\d+)?$/.test(t) && /\d/.test(t))
        t = t.replace(",", ".");
    if (!tableNumber.test(t))
        return {error: "\"" + cell.text + "\" is not a number"};
    return {value: Number(t)};
}

// The fit's columns from table: model = {y: name, weights: name or "",
// regressors: [names], intercept: bool, dropMissing: bool}.  Gives
// {names (of the parameters), y, w, x (rows of regressors), used: the data
// rows (from 1) kept, dropped: the data rows left out} or {error}.
function tableColumns(table, model) {
    var index = {};
    table.names.forEach(function (n, j) { index[n] = j; });
    var wanted = [model.y].concat(model.weights ? [model.weights] : [], model.regressors);
    for (var k = 0; k < wanted.length; ++k) {
        if (!(wanted[k] in index))
            return {error: "no column is named \"" + wanted[k] + "\""};
    }
    if (model.regressors.indexOf(model.y) >= 0)
        return {error: "the response \"" + model.y + "\" is also a regressor"};
    var names = (model.intercept ? [tableInterceptName] : []).concat(model.regressors);
    if (names.length === 0)
        return {error: "choose at least one regressor, or the intercept"};
    var out = {names: names, y: [], w: [], x: [], used: [], dropped: []};
    for (var r = 0; r < table.rows.length; ++r) {
        var cells = table.rows[r].cells;
        var read = function (name) {
            var v = cellValue(cells[index[name]], table.delimiter);
            v.name = name;
            return v;
        };
        var values = [read(model.y)].concat(model.weights ? [read(model.weights)] : [],
                                            model.regressors.map(read));
        var missing = null;
        for (var q = 0; q < values.length; ++q) {
            var where = "row " + (r + 1) + " (line " + table.rows[r].line + "), column \"" + values[q].name + "\"";
            if (values[q].error)
                return {error: where + ": " + values[q].error};
            if (values[q].missing && !missing)
                missing = where;
        }
        if (missing) {
            if (!model.dropMissing)
                return {error: missing + ": the value is missing (\"" +
                               cells[index[values.find(function (v) { return v.missing; }).name]].text +
                               "\"). Tick \"Leave out the rows with a missing value\" to fit without such rows."};
            out.dropped.push(r + 1);
            continue;
        }
        out.y.push(values[0].value);
        out.w.push(model.weights ? values[1].value : 1);
        var xs = values.slice(model.weights ? 2 : 1).map(function (v) { return v.value; });
        out.x.push(model.intercept ? [1].concat(xs) : xs);
        out.used.push(r + 1);
    }
    return out;
}

// A double as the data file spells it, read back as the same double: the
// shortest decimal that rounds to it (JavaScript's), with -0, inf and nan.
function dataNumber(v) {
    if (v === Infinity)
        return "inf";
    if (v === -Infinity)
        return "-inf";
    if (Number.isNaN(v))
        return "nan";
    if (v === 0 && 1 / v < 0)
        return "-0";
    return String(v);
}

// The program's data file: the header, one line per observation (w y x...),
// one line per constraint (d c...).  constraints: [{c: [...], d}].
function dataFileText(columns, constraints) {
    var npr = columns.names.length;
    var lines = [columns.y.length + " " + npr + " " + constraints.length];
    for (var k = 0; k < columns.y.length; ++k)
        lines.push([columns.w[k], columns.y[k]].concat(columns.x[k]).map(dataNumber).join(" "));
    constraints.forEach(function (row) {
        lines.push([row.d].concat(row.c).map(dataNumber).join(" "));
    });
    return lines.join("\n") + "\n";
}

// Whether text looks like a table with a header row rather than the
// program's own format: its first token is no whole number.
function looksLikeTable(text) {
    var first = /^\uFEFF?\s*([^\s,;]*)/.exec(text);
    return !!first && first[1] !== "" && !/^[+-]?\d+$/.test(first[1]);
}

if (typeof module !== "undefined")
    module.exports = {parseTable, cellValue, tableColumns, dataNumber, dataFileText, looksLikeTable,
                      tableInterceptName};
