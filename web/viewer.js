// A view of a text held in a Blob, of any length: only the lines in sight
// are read from the Blob and put in the page (as text, never as markup), so a
// file or a report of millions of lines scrolls like a short one.  Each line
// is an element of its own, numbered where the view shows line numbers (the
// numbers are drawn by the style sheet, so that a selection copies the text
// alone), and one line can be shown and marked (showLine).

var viewLineHeight = 20;       // px, as page.css gives .viewer
var viewMaxHeight = 8000000;   // px of scrolling: beyond, the position maps onto the lines
var viewLineStep = 64;         // every 64th line's start is kept in an index
var viewScanBytes = 4 << 20;

// The lines of a text read part by part, in order, for a view: add(bytes,
// base) takes the part that starts at byte base; index holds where every
// viewLineStep-th line starts (index[i] is the byte at which line
// i * viewLineStep, counted from 0, starts); lines(size) is how many lines
// a text of size bytes has, a last line without a line feed counted.  The
// worker counts the report's lines with it too, so the two agree.
function lineCounter() {
    var index = [0];
    var count = 0;
    var lastStart = 0;  // where the line after the last line feed starts
    return {
        index: index,
        add: function (bytes, base) {
            for (var at = bytes.indexOf(10); at !== -1; at = bytes.indexOf(10, at + 1)) {
                ++count;
                lastStart = base + at + 1;
                if (count % viewLineStep === 0)
                    index.push(lastStart);
            }
        },
        lines: function (size) {
            return count + (size > lastStart ? 1 : 0);
        }
    };
}

// The lines of blob and their index, as lineCounter gives them.
async function indexLines(blob) {
    var counter = lineCounter();
    for (var start = 0; start < blob.size; start += viewScanBytes)
        counter.add(new Uint8Array(await blob.slice(start, start + viewScanBytes).arrayBuffer()), start);
    return {lines: counter.lines(blob.size), index: counter.index};
}

// host: an empty element styled as .viewer; text: {blob, lines, index} as
// indexLines gives them; numbered: whether lines show their numbers.
function makeTextView(host, text, numbered) {
    var decoder = new TextDecoder();
    var spacer = document.createElement("div");
    var shown = document.createElement("pre");
    spacer.className = "spacer";
    host.replaceChildren(spacer, shown);
    host.tabIndex = 0;
    var total = Math.max(1, text.lines);
    var mapped = total * viewLineHeight > viewMaxHeight;
    spacer.style.height = (mapped ? viewMaxHeight : total * viewLineHeight) + "px";
    var target = 0;         // the line to mark, from 1; 0 for none
    var focusTarget = false;
    var pending = 0;

    function inSight() {
        return Math.ceil(host.clientHeight / viewLineHeight) + 1;
    }
    function lastFirst() {
        return Math.max(0, total - inSight() + 1);
    }
    function firstAt(scrollTop) {
        if (!mapped)
            return Math.floor(scrollTop / viewLineHeight);
        var room = Math.max(1, viewMaxHeight - host.clientHeight);
        return Math.round(Math.min(1, scrollTop / room) * lastFirst());
    }
    function scrollFor(first) {
        if (!mapped)
            return first * viewLineHeight;
        return lastFirst() === 0 ? 0 : first / lastFirst() * (viewMaxHeight - host.clientHeight);
    }

    // Lines first .. first+count-1 (from 0) of the text.
    async function readLines(first, count) {
        var from = Math.floor(first / viewLineStep);
        var to = Math.floor((first + count) / viewLineStep) + 1;
        var start = text.index[from];
        var end = to < text.index.length ? text.index[to] : text.blob.size;
        var all = decoder.decode(await text.blob.slice(start, end).arrayBuffer()).split("\n");
        var skip = first - from * viewLineStep;
        return all.slice(skip, skip + count);
    }

    async function draw() {
        var first = Math.min(firstAt(host.scrollTop), lastFirst());
        var count = Math.min(inSight(), total - first);
        var ticket = ++pending;
        var lines = await readLines(first, count);
        if (ticket !== pending)
            return;
        // The marked line keeps the focus while it is in sight, its
        // element made anew.
        var focused = document.activeElement;
        var keepFocus = !!focused && shown.contains(focused) && focused.classList.contains("target");
        var items = lines.map(function (line, i) {
            var item = document.createElement("span");
            item.className = "line";
            var n = first + i + 1;
            if (numbered)
                item.dataset.n = String(n);
            item.textContent = line.endsWith("\r") ? line.slice(0, -1) : line;
            if (n === target) {
                item.classList.add("target");
                item.tabIndex = -1;
            }
            return item;
        });
        shown.replaceChildren.apply(shown, items);
        shown.style.top = (mapped ? host.scrollTop : first * viewLineHeight) + "px";
        var marked = shown.querySelector(".target");
        if (marked && focusTarget) {
            // Focused without the browser's scrolling, which would move
            // this view's own position; then brought into sight by the
            // scrolling of what holds the view (this view's own already
            // shows it: at most a few pixels more, and the redraw keeps
            // the focus), and, at the window's edge, a third of the way
            // down the window.
            focusTarget = false;
            marked.focus({preventScroll: true});
            marked.scrollIntoView({block: "nearest", inline: "nearest"});
            var box = marked.getBoundingClientRect();
            if (box.top < viewLineHeight || box.bottom > window.innerHeight - viewLineHeight)
                window.scrollBy(0, box.top - Math.floor(window.innerHeight / 3));
        } else if (marked && keepFocus) {
            marked.focus({preventScroll: true});
        }
    }

    host.addEventListener("scroll", function () { draw(); });
    draw();

    return {
        // Shows line n (from 1) a third of the way down, marks it and
        // moves the focus to it.
        showLine: function (n) {
            target = Math.max(1, Math.min(total, n));
            focusTarget = true;
            var first = Math.max(0, target - 1 - Math.floor(inSight() / 3));
            var top = scrollFor(Math.min(first, lastFirst()));
            if (Math.abs(host.scrollTop - top) < 1)
                draw();
            else
                host.scrollTop = top;
        }
    };
}
