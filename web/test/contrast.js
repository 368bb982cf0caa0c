// Contrast ratios as WCAG 2 defines them, from CSS colours: the relative
// luminance of each sRGB colour, and (L1 + 0.05) / (L2 + 0.05) with L1 the
// lighter.  A colour with transparency is first laid over the background.
"use strict";

// "#rrggbb", "#rgb", "rgb(r, g, b)" or "rgba(r, g, b, a)" -> [r, g, b, a].
function parseColour(text) {
    text = text.trim();
    let m = /^#([0-9a-f]{6})$/i.exec(text);
    if (m)
        return [0, 2, 4].map((i) => parseInt(m[1].slice(i, i + 2), 16)).concat(1);
    m = /^#([0-9a-f]{3})$/i.exec(text);
    if (m)
        return [0, 1, 2].map((i) => parseInt(m[1][i] + m[1][i], 16)).concat(1);
    m = /^rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:[,\s/]+([\d.]+))?\s*\)$/i.exec(text);
    if (m)
        return [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])];
    throw new Error("not a colour: " + text);
}

function luminance([r, g, b]) {
    const linear = (c) => {
        c /= 255;
        return c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The colour fg, laid over the opaque background bg.
function over(fg, bg) {
    const a = fg[3];
    return [0, 1, 2].map((i) => fg[i] * a + bg[i] * (1 - a)).concat(1);
}

function contrastRatio(fgText, bgText) {
    const bg = parseColour(bgText);
    const fg = over(parseColour(fgText), bg);
    const [a, b] = [luminance(fg), luminance(bg)];
    return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

module.exports = {parseColour, contrastRatio};
