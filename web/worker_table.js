// The worker's calls of the C interface beside the program (web/analysis.cpp,
// in the same module): constraints written with names, read by the shared
// parser (regfit_parse_constraint), and the figures of the page's table of
// estimates with the fit's diagnosis.  Each request makes a module of its
// own; a run of the program (worker.js) is another worker.
//
// Messages from the page:
//   {type: "parse", names: [npr strings], equations: [strings]}
//   {type: "analyse", file: Blob}
// and to it:
//   {type: "parsed", rows: [{c: [npr numbers], d} or {error: message}]}
//   {type: "analysis", values: Float64Array (page_analyse's layout) or null,
//    message: the reader's message, or "", codes: the header's codes that
//    the diagnosis's words tell apart (analysis.cpp's page_table_codes)}
//   {type: "failed", message}

function tableModule() {
    var got = {values: null};
    return createFitreport({
        noInitialRun: true,
        print: function () {},
        printErr: function () {},
        regfitCapture: null,
        regfitTable: function (values) { got.values = values; }
    }).then(function (m) {
        m.got = got;
        return m;
    });
}

// A NUL-terminated copy of text (UTF-8) in the module's memory.
function moduleString(m, text) {
    var bytes = new TextEncoder().encode(text);
    var at = m._page_alloc(bytes.length + 1);
    m.HEAPU8.set(bytes, at);
    m.HEAPU8[at + bytes.length] = 0;
    return at;
}

function moduleText(m, at) {
    var end = at;
    while (m.HEAPU8[end] !== 0)
        ++end;
    return new TextDecoder().decode(m.HEAPU8.slice(at, end));
}

function parseEquations(m, names, equations) {
    var npr = names.length;
    var held = names.map(function (n) { return moduleString(m, n); });
    var table = m._page_alloc(4 * Math.max(1, npr));
    held.forEach(function (p, j) { m.HEAPU32[(table >>> 2) + j] = p; });
    var c = m._page_alloc(8 * Math.max(1, npr)), d = m._page_alloc(8);
    var messageSize = 1024, message = m._page_alloc(messageSize);
    var rows = equations.map(function (equation) {
        var text = moduleString(m, equation);
        var code = m._page_parse_constraint(text, npr, table, c, d, message, messageSize);
        m._page_free(text);
        if (code !== 0)
            return {error: moduleText(m, message) || "the constraint cannot be read (code " + code + ")"};
        return {c: Array.from(m.HEAPF64.subarray(c >>> 3, (c >>> 3) + npr)), d: m.HEAPF64[d >>> 3]};
    });
    held.forEach(function (p) { m._page_free(p); });
    [table, c, d, message].forEach(function (p) { m._page_free(p); });
    return rows;
}

function analyse(m, file) {
    var bytes = new Uint8Array(new FileReaderSync().readAsArrayBuffer(file));
    var at = m._page_alloc(bytes.length);
    m.HEAPU8.set(bytes, at);
    var messageSize = 4096, message = m._page_alloc(messageSize);
    m._page_analyse(at, bytes.length, message, messageSize);
    var text = moduleText(m, message);
    m._page_free(at);
    m._page_free(message);
    return {values: m.got.values, message: text};
}

self.addEventListener("message", function (event) {
    var request = event.data;
    if (!request || (request.type !== "parse" && request.type !== "analyse"))
        return;
    tableModule().then(function (m) {
        if (request.type === "parse") {
            self.postMessage({type: "parsed", rows: parseEquations(m, request.names, request.equations)});
        } else {
            var result = analyse(m, request.file);
            self.postMessage({type: "analysis", values: result.values, message: result.message,
                              codes: m.regfitTableCodes});
        }
    }).catch(function (error) {
        self.postMessage({type: "failed", message: String(error && error.message || error)});
    });
});
