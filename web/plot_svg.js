// A plot of the page saved as SVG or PNG: the SVG drawn by the same
// functions that draw the canvas (plots.js), given a context that records
// their paths as SVG elements instead of painting them, with the axes,
// their ticks, labels and grid from uPlot's own layout; the PNG is the
// canvas itself.  Nothing here reads markup: every text is escaped.

function svgEscape(text) {
    return String(text).replace(/[&<>"']/g, function (c) {
        return {"&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;", "'": "&#39;"}[c];
    });
}

function svgNumber(v) {
    return Number.isFinite(v) ? String(Math.round(v * 100) / 100) : "0";
}

// A path as SVG's d, built by the calls a canvas path takes.
function svgPath() {
    var d = [];
    return {
        d: d,
        moveTo: function (x, y) { d.push("M" + svgNumber(x) + " " + svgNumber(y)); },
        lineTo: function (x, y) { d.push("L" + svgNumber(x) + " " + svgNumber(y)); },
        rect: function (x, y, w, h) {
            d.push("M" + svgNumber(x) + " " + svgNumber(y) + "h" + svgNumber(w) + "v" + svgNumber(h) +
                   "h" + svgNumber(-w) + "Z");
        },
        // Only whole circles are drawn here (the dots).
        arc: function (x, y, r) {
            d.push("M" + svgNumber(x + r) + " " + svgNumber(y) + "A" + svgNumber(r) + " " + svgNumber(r) +
                   " 0 1 0 " + svgNumber(x - r) + " " + svgNumber(y) + "A" + svgNumber(r) + " " +
                   svgNumber(r) + " 0 1 0 " + svgNumber(x + r) + " " + svgNumber(y) + "Z");
        },
        closePath: function () { d.push("Z"); }
    };
}

// The subset of CanvasRenderingContext2D that plots.js draws with, each
// fill and stroke an SVG element in out (clipped to the plot area while a
// clip is in force).
function svgContext(out, clipId) {
    var path = svgPath();
    var state = {fillStyle: "#000", strokeStyle: "#000", lineWidth: 1, dash: [], clipped: false};
    var stack = [];
    var attrs = function (clipped) { return clipped ? " clip-path=\"url(#" + clipId + ")\"" : ""; };
    var ctx = {
        save: function () { stack.push(Object.assign({}, state)); },
        restore: function () { if (stack.length) state = stack.pop(); },
        beginPath: function () { path = svgPath(); },
        clip: function () { state.clipped = true; },
        moveTo: function (x, y) { path.moveTo(x, y); },
        lineTo: function (x, y) { path.lineTo(x, y); },
        rect: function (x, y, w, h) { path.rect(x, y, w, h); },
        arc: function (x, y, r) { path.arc(x, y, r); },
        closePath: function () { path.closePath(); },
        setLineDash: function (dash) { state.dash = dash.slice(); },
        makePath: svgPath,
        fill: function (p) {
            var d = (p || path).d.join("");
            if (d)
                out.push("<path d=\"" + d + "\" fill=\"" + svgEscape(state.fillStyle) + "\"" + attrs(state.clipped) + "/>");
        },
        stroke: function (p) {
            var d = (p || path).d.join("");
            if (d)
                out.push("<path d=\"" + d + "\" fill=\"none\" stroke=\"" + svgEscape(state.strokeStyle) +
                         "\" stroke-width=\"" + svgNumber(state.lineWidth) + "\"" +
                         (state.dash.length ? " stroke-dasharray=\"" + state.dash.map(svgNumber).join(" ") + "\"" : "") +
                         attrs(state.clipped) + "/>");
        },
        fillRect: function (x, y, w, h) {
            out.push("<rect x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" + svgNumber(w) +
                     "\" height=\"" + svgNumber(h) + "\" fill=\"" + svgEscape(state.fillStyle) + "\"" +
                     attrs(state.clipped) + "/>");
        }
    };
    ["fillStyle", "strokeStyle", "lineWidth"].forEach(function (key) {
        Object.defineProperty(ctx, key, {
            get: function () { return state[key]; },
            set: function (v) { state[key] = v; }
        });
    });
    return ctx;
}

// The SVG text of plot u (a uPlot) of figure, drawn as on its canvas:
// sizes in the canvas's pixels, shown at the plot's size in CSS pixels.
function plotSvg(u, figure, colours) {
    var ratio = u.ctx.canvas.width / u.width;
    var width = u.ctx.canvas.width, height = u.ctx.canvas.height, b = u.bbox;
    var out = [];
    out.push("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + u.width + "\" height=\"" + u.height +
             "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"system-ui, sans-serif\">");
    out.push("<title>" + svgEscape(figure.title) + "</title>");
    out.push("<rect width=\"100%\" height=\"100%\" fill=\"" + svgEscape(colours.bg) + "\"/>");
    out.push("<defs><clipPath id=\"area\"><rect x=\"" + svgNumber(b.left) + "\" y=\"" + svgNumber(b.top) +
             "\" width=\"" + svgNumber(b.width) + "\" height=\"" + svgNumber(b.height) + "\"/></clipPath></defs>");
    var font = 12 * ratio, labelFont = 13 * ratio;
    // The axes: grid lines and tick labels where uPlot put them.
    u.axes.forEach(function (axis, i) {
        var key = i === 0 ? "x" : "y";
        var splits = axis._splits || [], values = axis._values || [];
        splits.forEach(function (v, k) {
            var pos = u.valToPos(v, key, true);
            if (!Number.isFinite(pos))
                return;
            if (key === "x") {
                out.push("<line x1=\"" + svgNumber(pos) + "\" x2=\"" + svgNumber(pos) + "\" y1=\"" + svgNumber(b.top) +
                         "\" y2=\"" + svgNumber(b.top + b.height) + "\" stroke=\"" + svgEscape(colours.grid) + "\"/>");
                out.push("<text x=\"" + svgNumber(pos) + "\" y=\"" + svgNumber(b.top + b.height + font * 1.6) +
                         "\" font-size=\"" + svgNumber(font) + "\" text-anchor=\"middle\" fill=\"" + svgEscape(colours.fg) +
                         "\">" + svgEscape(values[k] === undefined ? v : values[k]) + "</text>");
            } else {
                out.push("<line y1=\"" + svgNumber(pos) + "\" y2=\"" + svgNumber(pos) + "\" x1=\"" + svgNumber(b.left) +
                         "\" x2=\"" + svgNumber(b.left + b.width) + "\" stroke=\"" + svgEscape(colours.grid) + "\"/>");
                out.push("<text x=\"" + svgNumber(b.left - font * 0.6) + "\" y=\"" + svgNumber(pos + font * 0.35) +
                         "\" font-size=\"" + svgNumber(font) + "\" text-anchor=\"end\" fill=\"" + svgEscape(colours.fg) +
                         "\">" + svgEscape(values[k] === undefined ? v : values[k]) + "</text>");
            }
        });
    });
    out.push("<text x=\"" + svgNumber(b.left + b.width / 2) + "\" y=\"" + svgNumber(height - labelFont * 0.5) +
             "\" font-size=\"" + svgNumber(labelFont) + "\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"" +
             svgEscape(colours.fg) + "\">" + svgEscape(figure.xLabel) + "</text>");
    out.push("<text transform=\"translate(" + svgNumber(labelFont * 1.2) + " " + svgNumber(b.top + b.height / 2) +
             ") rotate(-90)\" font-size=\"" + svgNumber(labelFont) + "\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"" +
             svgEscape(colours.fg) + "\">" + svgEscape(figure.yLabel) + "</text>");
    // The data, by the canvas's own drawing functions.
    var recorder = {bbox: b, scales: u.scales, ctx: svgContext(out, "area")};
    figure.draw(recorder, colours);
    out.push("</svg>");
    return out.join("\n") + "\n";
}

function saveBlob(blob, name) {
    var link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
}

if (typeof module !== "undefined")
    module.exports = {svgContext, svgPath, svgEscape};
