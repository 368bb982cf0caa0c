// The four plots of a fit, drawn with uPlot: residuals against fitted
// values, observed against fitted values with the band of ± 2 standard
// errors of the fitted values, the normal Q–Q plot of the standardised
// residuals, and the estimates with bars of ± 2 standard errors.
//
// uPlot draws the axes, their labels and grid, and zooms on a drag; the
// points are drawn here, on its canvas, once per cell of a few pixels,
// so that a million of them cost one pass over the values and as many
// squares as there are cells hit.  Colours come from the page's theme
// (page.css).  Each plot's text alternative says what it shows and the
// range in view; the report holds the values themselves.

var plotHeight = 320;
var plotCell = 3;        // px (CSS) of the square drawn for a point of many
var plotFewPoints = 5000; // up to this many, each point is a round dot
var plotDotRadius = 3.5;  // px (CSS)

function themeColours() {
    var style = getComputedStyle(document.documentElement);
    var get = function (name) { return style.getPropertyValue(name).trim(); };
    return {
        bg: get("--bg"), fg: get("--fg"), grid: get("--plot-grid"), points: get("--plot-points"),
        line: get("--plot-line"), band: get("--plot-band"), bandEdge: get("--plot-band-edge")
    };
}

function formatValue(v) {
    return Number.isFinite(v) ? Number(v.toPrecision(6)).toString() : String(v);
}

// The finite range of the values of one or more arrays, widened by a
// twentieth on each side (or by 1 around a single value).
function paddedRange(arrays) {
    var lo = Infinity, hi = -Infinity;
    arrays.forEach(function (a) {
        for (var i = 0; i < a.length; ++i) {
            var v = a[i];
            if (v < lo && v > -Infinity) lo = v;
            if (v > hi && v < Infinity) hi = v;
        }
    });
    if (!(lo <= hi))
        return [-1, 1];
    var pad = hi > lo ? (hi - lo) / 20 : Math.max(1, Math.abs(lo) / 20);
    return [lo - pad, hi + pad];
}

// The canvas position of values, for the plot area u.bbox (device pixels).
function mapper(u) {
    var b = u.bbox, sx = u.scales.x, sy = u.scales.y;
    return {
        left: b.left, top: b.top, width: b.width, height: b.height,
        x: function (v) { return b.left + (v - sx.min) / (sx.max - sx.min) * b.width; },
        y: function (v) { return b.top + (sy.max - v) / (sy.max - sy.min) * b.height; }
    };
}

// Saves the canvas's state and draws within the plot area only, until
// ctx.restore().
function clipToArea(ctx, m) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(m.left, m.top, m.width, m.height);
    ctx.clip();
}

// Points (xs[k], ys[k]): each a dot while they are few, else squares,
// one per cell of the plot area.
function drawPoints(u, xs, ys, colour) {
    if (xs.length <= plotFewPoints)
        return drawDots(u, xs, ys, colour);
    var m = mapper(u);
    var cell = Math.max(2, Math.round(plotCell * devicePixelRatio));
    var cols = Math.ceil(m.width / cell) + 1, rows = Math.ceil(m.height / cell) + 1;
    var seen = new Uint8Array(cols * rows);
    var sx = u.scales.x, sy = u.scales.y;
    var kx = m.width / (sx.max - sx.min) / cell, ky = m.height / (sy.max - sy.min) / cell;
    var ctx = u.ctx;
    ctx.save();
    ctx.fillStyle = colour;
    ctx.beginPath();
    for (var k = 0; k < xs.length; ++k) {
        var x = xs[k], y = ys[k];
        if (!(x >= sx.min && x <= sx.max && y >= sy.min && y <= sy.max))
            continue;
        var cx = Math.floor((x - sx.min) * kx), cy = Math.floor((sy.max - y) * ky);
        var at = cy * cols + cx;
        if (seen[at])
            continue;
        seen[at] = 1;
        ctx.rect(m.left + cx * cell - cell / 2, m.top + cy * cell - cell / 2, cell, cell);
    }
    ctx.fill();
    ctx.restore();
}

function drawDots(u, xs, ys, colour) {
    var m = mapper(u), r = plotDotRadius * devicePixelRatio, ctx = u.ctx;
    clipToArea(ctx, m);
    ctx.fillStyle = colour;
    ctx.beginPath();
    for (var k = 0; k < xs.length; ++k) {
        var x = m.x(xs[k]), y = m.y(ys[k]);
        if (!Number.isFinite(x) || !Number.isFinite(y))
            continue;
        ctx.moveTo(x + r, y);
        ctx.arc(x, y, r, 0, 2 * Math.PI);
    }
    ctx.fill();
    ctx.restore();
}

// The line y = slope * x + 0 across the plot area.
function drawLine(u, slope, colour) {
    var m = mapper(u), sx = u.scales.x;
    var ctx = u.ctx;
    clipToArea(ctx, m);
    ctx.strokeStyle = colour;
    ctx.lineWidth = 2 * devicePixelRatio;
    ctx.setLineDash([8 * devicePixelRatio, 5 * devicePixelRatio]);
    ctx.beginPath();
    ctx.moveTo(m.x(sx.min), m.y(slope * sx.min));
    ctx.lineTo(m.x(sx.max), m.y(slope * sx.max));
    ctx.stroke();
    ctx.restore();
}

// The canvas y of a band's end, kept within a plot's height of the area.
function bandEnd(m, sy) {
    var span = sy.max - sy.min;
    return function (v) { return m.y(Math.max(sy.min - span, Math.min(sy.max + span, v))); };
}

// Few points: each one's interval centre[k] ± 2 se[k], a dot wide.
function drawIntervals(u, centre, se, colours) {
    var m = mapper(u), yOf = bandEnd(m, u.scales.y), r = plotDotRadius * devicePixelRatio;
    var ctx = u.ctx;
    clipToArea(ctx, m);
    ctx.fillStyle = colours.band;
    ctx.strokeStyle = colours.bandEdge;
    ctx.lineWidth = devicePixelRatio;
    for (var k = 0; k < centre.length; ++k) {
        var c = centre[k], e = 2 * se[k], x = m.x(c);
        if (!Number.isFinite(x) || !Number.isFinite(e))
            continue;
        var top = yOf(c + e), bottom = yOf(c - e);
        ctx.fillRect(x - r, top, 2 * r, bottom - top);
        ctx.beginPath();
        ctx.moveTo(x - r, top); ctx.lineTo(x + r, top);
        ctx.moveTo(x - r, bottom); ctx.lineTo(x + r, bottom);
        ctx.stroke();
    }
    ctx.restore();
}

// A new path for ctx: a Path2D, or the SVG recorder's own (plot_svg.js).
function newPath(ctx) {
    return ctx.makePath ? ctx.makePath() : new Path2D();
}

// Many points: the band centre[k] ± 2 se[k] at x = centre[k]: in each column of pixels,
// from the lowest lower end to the highest upper end of its points.
function drawBand(u, centre, se, colours) {
    if (centre.length <= plotFewPoints)
        return drawIntervals(u, centre, se, colours);
    var m = mapper(u), sx = u.scales.x, sy = u.scales.y;
    var cell = Math.max(1, Math.round(2 * devicePixelRatio));
    var cols = Math.ceil(m.width / cell) + 1;
    var lo = new Float64Array(cols).fill(Infinity), hi = new Float64Array(cols).fill(-Infinity);
    var kx = m.width / (sx.max - sx.min) / cell;
    for (var k = 0; k < centre.length; ++k) {
        var c = centre[k], e = 2 * se[k];
        if (!(c >= sx.min && c <= sx.max) || !Number.isFinite(e))
            continue;
        var col = Math.floor((c - sx.min) * kx);
        if (c - e < lo[col]) lo[col] = c - e;
        if (c + e > hi[col]) hi[col] = c + e;
    }
    var ctx = u.ctx;
    clipToArea(ctx, m);
    var yOf = bandEnd(m, sy);
    // Each run of columns with points: a polygon of the upper ends left to
    // right and the lower ends back, filled, with its two edges drawn.
    ctx.fillStyle = colours.band;
    ctx.strokeStyle = colours.bandEdge;
    ctx.lineWidth = devicePixelRatio;
    for (var start = 0; start < cols; ++start) {
        if (!(lo[start] <= hi[start]))
            continue;
        var end = start;
        while (end + 1 < cols && lo[end + 1] <= hi[end + 1])
            ++end;
        var band = newPath(ctx), upper = newPath(ctx), lower = newPath(ctx);
        for (var i = start; i <= end; ++i) {
            var a = m.left + i * cell, yh = yOf(hi[i]), yl = yOf(lo[i]);
            if (i === start) {
                band.moveTo(a, yh);
                upper.moveTo(a, yh);
                lower.moveTo(a, yl);
            }
            band.lineTo(a, yh); band.lineTo(a + cell, yh);
            upper.lineTo(a, yh); upper.lineTo(a + cell, yh);
            lower.lineTo(a, yl); lower.lineTo(a + cell, yl);
        }
        for (var j = end; j >= start; --j) {
            var b = m.left + j * cell, y = yOf(lo[j]);
            band.lineTo(b + cell, y); band.lineTo(b, y);
        }
        band.closePath();
        ctx.fill(band);
        ctx.stroke(upper);
        ctx.stroke(lower);
        start = end;
    }
    ctx.restore();
}

// Estimates with their bars of ± 2 standard errors at x = 0 .. npr - 1.
function drawEstimates(u, estimates, errors, colours) {
    var m = mapper(u), ctx = u.ctx, r = 4 * devicePixelRatio;
    clipToArea(ctx, m);
    ctx.strokeStyle = colours.points;
    ctx.fillStyle = colours.points;
    ctx.lineWidth = 2 * devicePixelRatio;
    for (var j = 0; j < estimates.length; ++j) {
        var x = m.x(j), y = m.y(estimates[j]);
        if (!Number.isFinite(y))
            continue;
        var e = 2 * errors[j];
        if (Number.isFinite(e)) {
            var top = m.y(estimates[j] + e), bottom = m.y(estimates[j] - e);
            ctx.beginPath();
            ctx.moveTo(x, top); ctx.lineTo(x, bottom);
            ctx.moveTo(x - r, top); ctx.lineTo(x + r, top);
            ctx.moveTo(x - r, bottom); ctx.lineTo(x + r, bottom);
            ctx.stroke();
        }
        ctx.beginPath();
        ctx.arc(x, y, r, 0, 2 * Math.PI);
        ctx.fill();
    }
    ctx.restore();
}

function countFinite(xs, ys) {
    var n = 0;
    for (var k = 0; k < xs.length; ++k)
        if (Number.isFinite(xs[k]) && Number.isFinite(ys[k]))
            ++n;
    return n;
}

// What each plot shows: its labels, its ranges and how it is drawn.
function plotFigures(v) {
    var npr = v.estimates.length;
    var bandLow = v.fitted.map(function (f, k) { return f - 2 * v.fittedErrors[k]; });
    var bandHigh = v.fitted.map(function (f, k) { return f + 2 * v.fittedErrors[k]; });
    var estLow = v.estimates.map(function (b, j) { return b - 2 * (v.estimateErrors[j] || 0); });
    var estHigh = v.estimates.map(function (b, j) { return b + 2 * (v.estimateErrors[j] || 0); });
    return {
        residuals: {
            title: "Residuals against fitted values", xLabel: "Fitted value", yLabel: "Residual",
            x: paddedRange([v.fitted]), y: paddedRange([v.residuals, [0]]),
            points: countFinite(v.fitted, v.residuals), total: v.fitted.length,
            xs: v.fitted, ys: v.residuals,
            readout: function (k) {
                return "Observation " + k + ": fitted value " + formatValue(v.fitted[k]) + ", residual " +
                       formatValue(v.residuals[k]) + ".";
            },
            draw: function (u, c) { drawLine(u, 0, c.line); drawPoints(u, v.fitted, v.residuals, c.points); }
        },
        observed: {
            title: "Observed against fitted values", xLabel: "Fitted value", yLabel: "Observed value",
            x: paddedRange([v.fitted]), y: paddedRange([v.observed, bandLow, bandHigh]),
            points: countFinite(v.fitted, v.observed), total: v.fitted.length,
            xs: v.fitted, ys: v.observed,
            readout: function (k) {
                return "Observation " + k + ": fitted value " + formatValue(v.fitted[k]) + ", observed value " +
                       formatValue(v.observed[k]) + ", fitted ± 2 SE from " +
                       formatValue(v.fitted[k] - 2 * v.fittedErrors[k]) + " to " +
                       formatValue(v.fitted[k] + 2 * v.fittedErrors[k]) + ".";
            },
            draw: function (u, c) {
                drawBand(u, v.fitted, v.fittedErrors, c);
                drawLine(u, 1, c.line);
                drawPoints(u, v.fitted, v.observed, c.points);
            }
        },
        normal: {
            title: "Normal Q–Q plot of the standardised residuals", xLabel: "Normal quantile",
            yLabel: "Standardised residual √w·r/s",
            x: paddedRange([v.normalQuantiles]), y: paddedRange([v.standardised, v.normalQuantiles]),
            points: v.standardised.length, total: v.standardised.length,
            xs: v.normalQuantiles, ys: v.standardised,
            readout: function (k) {
                var obs = v.standardisedObservations ? "Observation " + v.standardisedObservations[k] + ", " : "";
                return obs + "the standardised residual " + (k + 1) + " from the smallest of " +
                       v.standardised.length + ": normal quantile " + formatValue(v.normalQuantiles[k]) +
                       ", standardised residual " + formatValue(v.standardised[k]) + ".";
            },
            empty: "No standardised residuals to plot: they need a positive, finite residual " +
                   "standard deviation and observations of positive weight.",
            draw: function (u, c) { drawLine(u, 1, c.line); drawPoints(u, v.normalQuantiles, v.standardised, c.points); }
        },
        estimates: {
            title: "Estimates with ± 2 standard errors", xLabel: "Parameter", yLabel: "Estimate ± 2·SE",
            // The estimates themselves too: a bar that is not finite (an
            // infinite standard error) must not leave its estimate out of view.
            x: [-0.5, npr - 0.5], y: paddedRange([v.estimates, estLow, estHigh, [0]]), parameters: true,
            points: countFinite(v.estimates, v.estimates), total: npr,
            xs: v.estimates.map(function (b, j) { return j; }), ys: v.estimates,
            readout: function (j) {
                return "par(" + j + "): estimate " + formatValue(v.estimates[j]) + ", standard error " +
                       formatValue(v.estimateErrors[j]) + ".";
            },
            draw: function (u, c) { drawLine(u, 0, c.line); drawEstimates(u, v.estimates, v.estimateErrors, c); }
        }
    };
}

// The text alternative: what the plot is, how many points, the range in view.
function describePlot(figure, u) {
    var hidden = figure.total - figure.points;
    return figure.title + ": " + figure.total + (figure.parameters ? " parameters" : " points") +
        (hidden > 0 ? " (" + hidden + " not finite, not shown)" : "") + "; in view, " + figure.xLabel.toLowerCase() + " from " + formatValue(u.scales.x.min) +
        " to " + formatValue(u.scales.x.max) + " and " + figure.yLabel.toLowerCase() + " from " +
        formatValue(u.scales.y.min) + " to " + formatValue(u.scales.y.max) +
        ". The report lists every value.";
}

function axisOptions(label, colours, parameters) {
    var axis = {
        label: label, stroke: colours.fg,
        font: "12px system-ui, sans-serif", labelFont: "bold 13px system-ui, sans-serif",
        grid: {stroke: colours.grid, width: 1}, ticks: {stroke: colours.grid, width: 1}
    };
    if (parameters) {
        // One tick per parameter, named as the report names it, while they fit.
        axis.splits = function (u) {
            var lo = Math.ceil(u.scales.x.min), hi = Math.floor(u.scales.x.max);
            var step = Math.max(1, Math.ceil((hi - lo + 1) / 12));
            var ticks = [];
            for (var j = Math.max(0, lo); j <= hi; j += step)
                ticks.push(j);
            return ticks;
        };
        axis.values = function (u, splits) {
            return splits.map(function (j) { return "par(" + j + ")"; });
        };
    }
    return axis;
}

function asSet(u, min, max) {
    return [min, max];
}

// One plot in host; view is the range to show ({x: [a, b], y: [c, d]}),
// the figure's own where null.
function makePlot(host, figure, colours, view) {
    var home = {x: figure.x, y: figure.y};
    view = view || home;
    var u;
    function setView(x, y) {
        u.batch(function () {
            u.setScale("x", {min: x[0], max: x[1]});
            u.setScale("y", {min: y[0], max: y[1]});
        });
    }
    var options = {
        width: Math.max(300, host.clientWidth), height: plotHeight,
        legend: {show: false},
        cursor: {
            drag: {x: true, y: true, uni: 30, setScale: true},
            points: {show: false},
            bind: {
                dblclick: function () {
                    return function () { setView(home.x, home.y); return null; };
                }
            }
        },
        // The ranges are the data's (the home view, two points of it) or
        // what zooming sets; y does not follow x.
        scales: {x: {time: false, range: asSet}, y: {auto: false, range: asSet}},
        axes: [axisOptions(figure.xLabel, colours, figure.parameters), axisOptions(figure.yLabel, colours, false)],
        series: [{}, {paths: function () { return null; }, points: {show: false}}],
        hooks: {
            draw: [function (plot) { figure.draw(plot, colours); }],
            setScale: [function (plot) { host.setAttribute("aria-label", describePlot(figure, plot)); }],
            setCursor: [function (plot) { hovered(plot); }]
        }
    };
    host.replaceChildren();
    u = new uPlot(options, [[home.x[0], home.x[1]], [home.y[0], home.y[1]]], host);
    setView(view.x, view.y);
    host.setAttribute("aria-label", describePlot(figure, u));
    var tools = plotTools(host, figure, function () { return u; }, colours);
    var picked = -1;
    var mark = document.createElement("div");
    mark.className = "plot-mark";
    mark.hidden = true;
    u.over.appendChild(mark);
    // Point k read out beside the plot, and ringed on it.
    function pick(k) {
        picked = k;
        if (k < 0) {
            mark.hidden = true;
            return;
        }
        tools.readout.textContent = figure.readout(k);
        var x = u.valToPos(figure.xs[k], "x"), y = u.valToPos(figure.ys[k], "y");
        mark.hidden = !(Number.isFinite(x) && Number.isFinite(y));
        mark.style.left = x + "px";
        mark.style.top = y + "px";
    }
    // The point nearest the pointer, within 12 px; one search a frame.
    var searching = false;
    function hovered(plot) {
        if (searching || !figure.xs)
            return;
        searching = true;
        requestAnimationFrame(function () {
            searching = false;
            var left = plot.cursor.left, top = plot.cursor.top;
            if (!(left >= 0 && top >= 0))
                return;
            var best = -1, bestD = 144;
            var sx = plot.scales.x, sy = plot.scales.y;
            var kx = plot.over.clientWidth / (sx.max - sx.min), ky = plot.over.clientHeight / (sy.max - sy.min);
            for (var k = 0; k < figure.xs.length; ++k) {
                var dx = (figure.xs[k] - sx.min) * kx - left, dy = (sy.max - figure.ys[k]) * ky - top;
                var d = dx * dx + dy * dy;
                if (d < bestD) {
                    bestD = d;
                    best = k;
                }
            }
            if (best >= 0)
                pick(best);
        });
    }
    if (figure.points === 0) {
        var note = document.createElement("p");
        note.className = "note";
        note.textContent = figure.empty || "No finite values to plot.";
        host.appendChild(note);
    }

    // The keys: + and - zoom about the middle, arrows move by a tenth, 0 resets.
    host.onkeydown = function (event) {
        var x = [u.scales.x.min, u.scales.x.max], y = [u.scales.y.min, u.scales.y.max];
        var wx = x[1] - x[0], wy = y[1] - y[0];
        var zoom = function (f) {
            var cx = (x[0] + x[1]) / 2, cy = (y[0] + y[1]) / 2;
            setView([cx - wx * f / 2, cx + wx * f / 2], [cy - wy * f / 2, cy + wy * f / 2]);
        };
        switch (event.key) {
        case "+": case "=": zoom(0.5); break;
        case "-": case "_": case "−": zoom(2); break;
        case "ArrowLeft": setView([x[0] - wx / 10, x[1] - wx / 10], y); break;
        case "ArrowRight": setView([x[0] + wx / 10, x[1] + wx / 10], y); break;
        case "ArrowUp": setView(x, [y[0] + wy / 10, y[1] + wy / 10]); break;
        case "ArrowDown": setView(x, [y[0] - wy / 10, y[1] - wy / 10]); break;
        case "0": case "Home": setView(home.x, home.y); break;
        // ] and [ read the points out one by one, in their order.
        case "]": case "[":
            if (!figure.xs || figure.xs.length === 0)
                return;
            var n = figure.xs.length, step = event.key === "]" ? 1 : -1;
            var k = picked < 0 ? (step > 0 ? 0 : n - 1) : (picked + step + n) % n;
            for (var tries = 0; tries < n && !(Number.isFinite(figure.xs[k]) && Number.isFinite(figure.ys[k])); ++tries)
                k = (k + step + n) % n;
            pick(k);
            break;
        default: return;
        }
        event.preventDefault();
    };
    return {
        plot: u,
        view: function () {
            return {x: [u.scales.x.min, u.scales.x.max], y: [u.scales.y.min, u.scales.y.max]};
        }
    };
}

// The buttons that save the plot as PNG and SVG, and the readout of a
// point, after host (made once, kept when the plot is drawn again).
function plotTools(host, figure, plot, colours) {
    var tools = host.nextElementSibling;
    if (!tools || !tools.classList.contains("plot-tools")) {
        tools = document.createElement("div");
        tools.className = "plot-tools";
        var png = document.createElement("button"), svg = document.createElement("button");
        png.type = svg.type = "button";
        png.className = "save-png";
        svg.className = "save-svg";
        var readout = document.createElement("p");
        readout.className = "readout";
        readout.setAttribute("aria-live", "polite");
        readout.textContent = "Point at a point, or focus the plot and press ] or [, to read it.";
        tools.append(png, svg, readout);
        host.after(tools);
    }
    var base = host.id.replace(/^plot-/, "plot-");
    var pngButton = tools.querySelector(".save-png"), svgButton = tools.querySelector(".save-svg");
    pngButton.textContent = "Save as PNG";
    svgButton.textContent = "Save as SVG";
    pngButton.setAttribute("aria-label", "Save the plot " + figure.title + " as PNG");
    svgButton.setAttribute("aria-label", "Save the plot " + figure.title + " as SVG");
    pngButton.onclick = function () {
        var canvas = plot().ctx.canvas;
        var copy = document.createElement("canvas");
        copy.width = canvas.width;
        copy.height = canvas.height;
        var c = copy.getContext("2d");
        c.fillStyle = colours.bg;
        c.fillRect(0, 0, copy.width, copy.height);
        c.drawImage(canvas, 0, 0);
        copy.toBlob(function (blob) { saveBlob(blob, base + ".png"); }, "image/png");
    };
    svgButton.onclick = function () {
        saveBlob(new Blob([plotSvg(plot(), figure, colours)], {type: "image/svg+xml"}), base + ".svg");
    };
    return {readout: tools.querySelector(".readout")};
}

// Draws the plots of values into the hosts (by name); keeps each plot's
// range in view when drawn again (a new theme, a new width).
function makePlots(hosts, values) {
    var figures = plotFigures(values);
    var made = {};
    function draw() {
        var colours = themeColours();
        Object.keys(hosts).forEach(function (name) {
            var view = made[name] ? made[name].view() : null;
            if (made[name])
                made[name].plot.destroy();
            made[name] = makePlot(hosts[name], figures[name], colours, view);
        });
    }
    draw();
    return {redraw: draw, plots: made};
}
