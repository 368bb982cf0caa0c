// Writes the two files of the page that the build makes: the worker's code
// as one function, and the examples' bytes.
//
//   node page_files.js worker OUT MODULE SCRIPT...
//     OUT defines regfitWorker(), a function whose body is MODULE (the
//     program's module, which defines createFitreport) and the SCRIPTs; the
//     page starts a worker from its text, which needs no file to be fetched.
//   node page_files.js examples OUT FILE...
//     OUT defines regfitExamples, the name and the bytes (base64) of each
//     FILE.
"use strict";
const fs = require("fs");
const path = require("path");

const [mode, out, ...inputs] = process.argv.slice(2);
let text;
if (mode === "worker") {
    const parts = inputs.map((file) => fs.readFileSync(file, "utf8"));
    text = "// The page's worker, made by the build: the program's module and the worker's own code.\n" +
           "function regfitWorker() {\n" + parts.join("\n") + "\n}\n";
} else if (mode === "examples") {
    const examples = inputs.map((file) => ({
        name: path.basename(file),
        base64: fs.readFileSync(file).toString("base64")
    }));
    text = "// The example data files, made by the build: each file's name and its bytes in base64.\n" +
           "var regfitExamples = " + JSON.stringify(examples, null, 1) + ";\n";
} else {
    console.error("usage: page_files.js worker|examples OUT INPUT...");
    process.exit(2);
}
fs.writeFileSync(out, text);
