// The page's worker: runs the program (createFitreport, the module built
// from fitreport's own sources, defined just before this code) over one
// data file, and sends the page its progress, the report's bytes, the exit
// status and the values of the plots.
//
// The program runs as it does on a command line: main("fitreport", "/input").
// /input is a device whose reads are served from the user's file, a slice at
// a time (FileReaderSync), so the file is never held whole; standard output
// is a device that gathers the report's bytes as the program writes them.
// The page ends a run by terminating the worker.
//
// Messages to the page:
//   {type: "progress", phase: "read"|"fit"|"report", done, total}
//   {type: "done", status, report: Blob, bytes, lines, lineIndex, plots|null,
//    outputError|null, seconds: how long the program ran}
//   {type: "failed", message}


var sliceBytes = 4 << 20;       // read from the file at a time
var blobBytes = 64 << 20;       // kept copies made into a Blob at a time
var progressMilliseconds = 100;

self.onmessage = function (event) {
    if (event.data && event.data.type === "run")
        runProgram(event.data.file);
};

// Sends progress no more often than every progressMilliseconds.
function progressSender() {
    var last = 0;
    return function (phase, done, total, force) {
        var now = Date.now();
        if (!force && now - last < progressMilliseconds)
            return;
        last = now;
        self.postMessage({type: "progress", phase: phase, done: done, total: total});
    };
}

// The bytes of file, served to the program's reads in order.
function fileReader(file, progress) {
    var reader = new FileReaderSync();
    var slice = new Uint8Array(0);
    var sliceStart = 0;
    var position = 0;
    return {
        read: function (buffer, offset, length) {
            if (position >= sliceStart + slice.length) {
                sliceStart = position;
                var end = Math.min(file.size, position + sliceBytes);
                slice = position < end
                    ? new Uint8Array(reader.readAsArrayBuffer(file.slice(position, end)))
                    : new Uint8Array(0);
            }
            var from = position - sliceStart;
            var n = Math.min(length, slice.length - from);
            buffer.set(slice.subarray(from, from + n), offset);
            position += n;
            progress("read", position, file.size, false);
            return n;
        }
    };
}

// The report's bytes, copied as the program writes them and made into
// Blobs (which the browser may keep out of memory) as they add up, with its
// lines counted and indexed for the viewers (lineCounter, viewer.js).
function reportGatherer() {
    var parts = [];
    var partsBytes = 0;
    var blobs = [];
    var total = 0;          // bytes before the part at hand
    var lines = lineCounter();
    var failed = null;

    return {
        write: function (buffer, offset, length) {
            if (failed)
                return false;
            try {
                var part = buffer.slice(offset, offset + length);
                lines.add(part, total);
                parts.push(part);
                total += length;
                partsBytes += length;
                if (partsBytes >= blobBytes) {
                    blobs.push(new Blob(parts));
                    parts = [];
                    partsBytes = 0;
                }
                return true;
            } catch (error) {
                failed = "the page could not keep the report beyond its first " +
                         Math.floor(total / 1048576) + " MiB (" + error + ")";
                return false;
            }
        },
        finish: function () {
            if (parts.length > 0)
                blobs.push(new Blob(parts));
            return {blob: new Blob(blobs, {type: "text/plain"}), bytes: total, lines: lines.lines(total),
                    index: new Float64Array(lines.index), failed: failed};
        }
    };
}

// The values the program's calls of reg_fit and reg_predict gave
// (web/capture.cpp hands them over), in the order of the report: npr
// estimates, then npt observations.  A run that predicts more than once
// keeps its last round.
function fitCapture(progress) {
    var c = {fitted: false};
    return {
        beforeFit: function (npt, npr, nc, w, y) {
            c.npt = npt; c.npr = npr; c.nc = nc; c.weights = w; c.observed = y;
            progress("fit", 0, 1, true);
        },
        afterFit: function (result, residuals, s2, sumw) {
            c.result = result; c.residuals = residuals; c.s2 = s2; c.sumw = sumw;
            c.fitted = true;
            c.calls = 0;
            var size = result === 0 && c.npr > 0 && c.npt > 0 ? c.npr + c.npt : 0;
            c.yhat = new Float64Array(size);
            c.variance = new Float64Array(size);
        },
        prediction: function (yhat, variance) {
            var size = c.yhat.length;
            if (size === 0)
                return;
            var i = c.calls % size;
            c.yhat[i] = yhat;
            c.variance[i] = variance;
            ++c.calls;
            if (i >= c.npr)
                progress("report", i - c.npr + 1, c.npt, false);
        },
        values: function () {
            return c;
        }
    };
}

// The device that serves reads (read) or takes writes (write).
function device(FS, major, ops) {
    var id = FS.makedev(major, 0);
    FS.registerDevice(id, {
        open: function () {},
        close: function () {},
        read: function (stream, buffer, offset, length) {
            if (!ops.read)
                throw new FS.ErrnoError(29);
            return ops.read(buffer, offset, length);
        },
        write: function (stream, buffer, offset, length) {
            if (!ops.write || !ops.write(buffer, offset, length))
                throw new FS.ErrnoError(29);  // EIO: the program reports a failed write
            return length;
        }
    });
    return id;
}

function runProgram(file) {
    var progress = progressSender();
    var report = reportGatherer();
    var capture = fitCapture(progress);
    createFitreport({
        noInitialRun: true,
        print: function () {},
        printErr: function () {},
        regfitCapture: capture
    }).then(function (program) {
        var FS = program.FS;
        FS.mkdev("/input", device(FS, 64, fileReader(file, progress)));
        FS.mkdev("/report", device(FS, 65, report));
        // Standard output becomes the report: descriptor 1 closed and taken
        // again, the lowest free one, by the report device.
        FS.close(FS.getStream(1));
        if (FS.open("/report", "w").fd !== 1)
            throw new Error("standard output could not be put on the report");
        progress("read", 0, file.size, true);
        var started = performance.now();
        var status = program.callMain(["/input"]);
        var seconds = (performance.now() - started) / 1000;
        finish(status, report.finish(), capture.values(), seconds);
    }).catch(function (error) {
        self.postMessage({type: "failed", message: String(error && error.message || error)});
    });
}

function finish(status, report, fit, seconds) {
    var plots = fit.fitted && fit.result === 0 && fit.calls > 0 &&
                fit.calls % fit.yhat.length === 0 ? plotValues(fit) : null;
    var message = {
        type: "done",
        status: status,
        report: report.blob,
        bytes: report.bytes,
        lines: report.lines,
        lineIndex: report.index,
        outputError: report.failed,
        plots: plots,
        seconds: seconds
    };
    var transfer = [report.index.buffer];
    if (plots) {
        for (var key in plots) {
            if (plots[key] instanceof Float64Array)
                transfer.push(plots[key].buffer);
        }
    }
    self.postMessage(message, transfer);
}
