#!/usr/bin/env python3
"""check_docs.py SOURCE_DIR: the documentation says what the code does, and
the tree agrees with itself where one fact has several homes.

- The synopsis of regfit(3) declares exactly the functions of regfit/regfit.h.
- The example program in regfit(3) is examples/fit_line.cpp (the manual
  leaves out its opening comment), and the output it shows is the example's
  golden output; docs/library.md shows the example whole with that output.
- The README, of at most 200 lines, shows each language's example in at
  most 15 lines: its C++, C and Fortran are lines of examples/fit_line.cpp,
  .c and .f90 as they stand, with the golden outputs of the first two; its
  Quick start has the two commands that CI runs, and no other line that CI
  would read as one.
- The example run in fitreport(1) shows examples/line-constrained.dat and
  its golden report; docs/fitreport.md shows the file, and its report's
  lines are lines of that report, in order.
- docs/accuracy.md and regfit(3) show the rows of tests/nist/bounds.tsv
  (which the test accuracy.nist holds to the digits measured), row for row
  and figure for figure, and docs/accuracy.md shows tests/nist/centred.cpp
  and tests/nist/polynomial.cpp,
  its worked example, from the first function on.
- The "Exit status and messages" table of docs/fitreport.md and the EXIT
  STATUS section of fitreport(1) give exactly the statuses of
  fitreport/run.h.
- The manual pages (their .TH lines), the newest entry of debian/changelog
  and the R package (r/DESCRIPTION, the tarball the README installs, the
  newest entry of r/debian/changelog) carry the version that
  regfit/regfit.h defines, from which the build takes its own.
- The C interface: the synopsis of regfit_c(3) declares exactly the
  functions of regfit_c/regfit_c.h and its opaque types, its two structs
  are the header's, it names every constant of the header (the result
  codes with their values), and its example and docs/c-interface.md's are
  examples/fit_line.c with its golden output; docs/c-interface.md's fit in
  chunks is lines of examples/fit_chunks.c; docs/fortran.md shows
  examples/fit_line.f90 with the same output; the Fortran module's
  constants are the header's.
- The README links every file of docs/; every link of the documentation
  that is installed (the README, NEWS.md, r/NEWS.md and docs/) names a file
  of those that is there, and every #anchor a heading of it.
- CI: each step of .ci/steps is a function of .ci/run or a script of .ci/,
  and each of those a step; docs/contributing.md's table of the steps and
  its table of their times list the steps of .ci/steps, in order (the
  times adding up to the total it gives), and its layout names every file
  of .ci/; .ci/allowed-skips names only steps.
- The platforms: .ci/platforms is well formed, each cross architecture has
  its cmake/toolchain-ARCH.cmake for its triple (and each Debian toolchain
  file an architecture there), every {KIND} of .ci/steps marks one, and
  every list of architectures in the documentation, the headers, the
  toolchain files and the CI scripts names exactly those of the file that
  one of its kinds marks; a byte order said of one is the file's.
"""
import re
import shlex
import sys
import textwrap
from pathlib import Path

src = Path(sys.argv[1])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def unroff(line):
    """Text of a line of roff: fonts dropped, escapes resolved."""
    line = re.sub(r"\\f[BIRP]", "", line)
    for escape, text in (("\\e", "\\"), ("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"')):
        line = line.replace(escape, text)
    return line


def macro_text(line):
    """Text of a font macro line such as .BI "int f(int " n ");"."""
    return unroff("".join(shlex.split(line.split(None, 1)[1], posix=True)))


def normalise(declaration):
    d = re.sub(r"\s*([*&]+)\s*", r"\1 ", declaration)
    d = re.sub(r"\s+", " ", d)
    return re.sub(r"\s*([(),;])\s*", r"\1", d).strip()


def examples(page):
    """The text of each .EX ... .EE block of a manual page."""
    blocks, current = [], None
    for line in page.read_text().splitlines():
        if line == ".EX":
            current = []
        elif line == ".EE":
            blocks.append("\n".join(current) + "\n")
            current = None
        elif current is not None:
            current.append(unroff(line))
    return blocks


# The synopsis against the header.
header = (src / "regfit/regfit.h").read_text()
declared = [normalise(d.replace("REGFIT_API", ""))
            for d in re.findall(r"^REGFIT_API [^;]*;", header, re.M)]
page = (src / "man/regfit.3").read_text().splitlines()
start = page.index(".SH SYNOPSIS")
stop = page.index(".fi", start)
synopsis = "".join(macro_text(l) for l in page[start:stop] if l.startswith(".BI "))
documented = [normalise(d + ";") for d in synopsis.split(";") if d.strip()]
check(len(declared) == 2, f"regfit.h declares {len(declared)} exported functions, not 2")
check(documented == declared,
      "the synopsis of regfit(3) differs from regfit/regfit.h:\n  "
      + "\n  ".join(documented) + "\nagainst\n  " + "\n  ".join(declared))

# The example program and its output.
program = (src / "examples/fit_line.cpp").read_text()
body = program[program.index("#include"):]
blocks = examples(src / "man/regfit.3")
check(body in blocks, "the example of regfit(3) is not examples/fit_line.cpp")
printed = (src / "tests/example/fit_line.out").read_text()
check(printed in blocks, "regfit(3) does not show the output of examples/fit_line.cpp")
readme = (src / "README.md").read_text()


def code_blocks(markdown):
    """The indented code blocks of a Markdown text, each without its common
    indentation."""
    blocks, current = [], []
    for line in markdown.splitlines() + ["."]:
        if line.startswith("    ") or (current and not line.strip()):
            current.append(line)
        elif current:
            while not current[-1].strip():
                current.pop()
            blocks.append(textwrap.dedent("\n".join(current)))
            current = []
    return blocks


def md_section(markdown, title):
    """The text under the heading "## TITLE", up to the next such heading."""
    m = re.search(rf"^## {re.escape(title)}\n(.*?)(?=^## |\Z)", markdown, re.M | re.S)
    return m.group(1) if m else ""


def indented_text(text):
    return "".join("    " + l if l.strip() else l for l in text.splitlines(keepends=True))


def lines_of(block, path):
    """Whether a code block is consecutive lines of the file PATH, as they
    stand but for their common indentation."""
    code = (src / path).read_text().splitlines()
    n = len(block.splitlines())
    return any(textwrap.dedent("\n".join(code[i:i + n])) == block for i in range(len(code) - n + 1))


# The README: a front door of at most 200 lines, whose examples are short
# and hold to the example programs and their golden output.  docs/ has
# each example whole.
check(len(readme.splitlines()) <= 200,
      f"the README has {len(readme.splitlines())} lines, more than 200: move the detail to docs/")
shown = [b for b in code_blocks(readme) if "reg_fit(" in b]
check(len(shown) == 1, f"the README shows {len(shown)} code blocks that call reg_fit, not 1")
for block in shown:
    check(lines_of(block, "examples/fit_line.cpp"),
          "the README's call of reg_fit is not lines of examples/fit_line.cpp:\n" + block)
c_printed = (src / "tests/example/fit_line_c.out").read_text()
# Each section shows one excerpt of its example, and what the example
# prints: all of it, or (Fortran, which prints what C does) lines of it.
for title, path, golden, whole in (("From C++", "examples/fit_line.cpp", "fit_line.out", True),
                                   ("From C", "examples/fit_line.c", "fit_line_c.out", True),
                                   ("From Fortran", "examples/fit_line.f90", "fit_line_c.out", False)):
    blocks = code_blocks(md_section(readme, title))
    excerpts = [b for b in blocks if lines_of(b, path)]
    outputs = [b for b in blocks if b not in excerpts]
    output = (src / "tests/example" / golden).read_text()
    check(len(excerpts) == 1, f"the README's section \"{title}\" does not show one excerpt of"
          f" {path}, lines of it as they stand")
    check(len(outputs) == 1 and (outputs[0] + "\n" == output if whole
                                 else lines_of(outputs[0], "tests/example/" + golden)),
          f"the README's section \"{title}\" does not show what {path} prints"
          f" (tests/example/{golden}){'' if whole else ', or lines of it'}")
for title in ("From C++", "From C", "From Fortran", "From Python", "From R", "In the browser"):
    blocks = code_blocks(md_section(readme, title))
    check(blocks and all(len(b.splitlines()) <= 15 for b in blocks),
          f"the README's section \"{title}\" shows no example, or one of more than 15 lines")
library = (src / "docs/library.md").read_text()
check(indented_text(program) in library, "docs/library.md does not show examples/fit_line.cpp whole")
check(indented_text(printed) in library,
      "docs/library.md does not show what examples/fit_line.cpp prints")

# The Quick start: the indented lines that start with a lower-case letter
# are the commands CI runs (ci_readme_command of .ci/lib.sh), the first
# building and running the program on the example, the second the suite.
quick = md_section(readme, "Quick start")
commands = [l[4:] for l in quick.splitlines() if re.match(r"    [a-z]", l)]
check(len(commands) == 2 and "fitreport examples/line-constrained.dat" in commands[0]
      and "ctest" in commands[1],
      "the README's Quick start does not hold exactly its two commands, the program on"
      " examples/line-constrained.dat and then ctest, as CI reads them: " + repr(commands))

# The example run of fitreport(1).
run = next((b for b in examples(src / "man/fitreport.1") if "$ fitreport " in b), "")
data = (src / "examples/line-constrained.dat").read_text()
report = (src / "tests/cli/line-constrained.out").read_text()
check(run == "$ cat line-constrained.dat\n" + data + "$ fitreport line-constrained.dat\n" + report,
      "the example of fitreport(1) is not examples/line-constrained.dat and its report")
# docs/fitreport.md: the data file, and the report with lines left out ("…").
program_doc = (src / "docs/fitreport.md").read_text()
check(indented_text(data) in md_section(program_doc, "The data file"),
      "docs/fitreport.md's \"The data file\" does not show examples/line-constrained.dat")
abridged = (code_blocks(md_section(program_doc, "The report")) or [""])[0].splitlines()
shown_lines = [l for l in abridged if l.strip() != "…"]
remaining = iter(report.splitlines())
check(len(shown_lines) > 5 and all(any(l == r for r in remaining) for l in shown_lines),
      "the report of docs/fitreport.md is not lines of tests/cli/line-constrained.out, in order")


# The accuracy bounds: between "<!-- bounds TABLE -->" and "<!-- end bounds
# TABLE -->" in docs/accuracy.md, a Markdown table; between '.\" accuracy
# table' (the sets) or '.\" accuracy example' (Longley's ways) and the
# '.\" end' line after it in regfit(3), an .EX block of aligned columns.
# Each row compares as its words, the heading aside; a NaN reads "0.0 (NaN)".
def between(lines, begin, end):
    if begin not in lines or end not in lines:
        return None
    first = lines.index(begin) + 1
    return lines[first:lines.index(end, first)]


bounds = [line.split("\t") for line in (src / "tests/nist/bounds.tsv").read_text().splitlines()
          if line and not line.startswith("#")]
man_lines = (src / "man/regfit.3").read_text().splitlines()
accuracy = (src / "docs/accuracy.md").read_text()
for table, roff_name in (("sets", "accuracy table"), ("longley", "accuracy example"),
                         ("filip", "accuracy polynomial")):
    rows = [[r[1]] + ([r[2]] if table == "sets" else [])
            + ["0.0 (NaN)" if f == "NaN" else f for f in r[3:]]
            for r in bounds if r[0] == table]
    expected = [" ".join(r).split() for r in rows]
    md = between(accuracy.splitlines(), f"<!-- bounds {table} -->", f"<!-- end bounds {table} -->")
    roff = between(man_lines, f'.\\" {roff_name}', f'.\\" end {roff_name}')
    if md is None or roff is None:
        check(False, f"the {table} bounds are missing from docs/accuracy.md or from regfit(3)")
        continue
    check(len(expected) > 0 and [l.replace("|", " ").split() for l in md[2:]] == expected,
          f"the {table} table of docs/accuracy.md is not tests/nist/bounds.tsv's, which reads\n"
          + "\n".join("| " + " | ".join(r) + " |" for r in rows))
    man_rows = [unroff(l).split() for l in [l for l in roff if not l.startswith(".")][1:]]
    check(man_rows == expected,
          f"the {table} table of regfit(3) differs from tests/nist/bounds.tsv:\n  "
          + "\n  ".join(" ".join(r) for r in man_rows) + "\nagainst\n  "
          + "\n  ".join(" ".join(r) for r in expected))

# The worked examples' code.
for example in ("tests/nist/centred.cpp", "tests/nist/polynomial.cpp"):
    code = (src / example).read_text()
    functions = code[code.index("\n\n//", code.rindex("#include")) + 2:]
    indented = "".join("    " + l if l.strip() else l for l in functions.splitlines(keepends=True))
    check(indented in accuracy,
          f"docs/accuracy.md does not show {example} from its first function on")
# The exit statuses: those of enum run_status, in docs/fitreport.md's table
# and in fitreport(1).
run_h = (src / "fitreport/run.h").read_text()
enum = re.search(r"enum run_status \{(.*?)\};", run_h, re.S)
statuses = sorted(set(re.findall(r"= (\d+)", enum.group(1)))) if enum else []
table = md_section(program_doc, "Exit status and messages")
table = table[table.find("| Status"):]
table = table[:table.find("\n\n")]
in_doc = sorted(set(re.findall(r"^\| (\d+) \|", table, re.M)))
man1 = (src / "man/fitreport.1").read_text().splitlines()
section = between(man1, ".SH EXIT STATUS", ".SH DIAGNOSTICS") or []
in_man = sorted({section[i + 1].split()[1] for i, l in enumerate(section)
                 if l == ".TP" and i + 1 < len(section) and section[i + 1].startswith(".B ")})
check(statuses and in_doc == statuses,
      f"the exit statuses of docs/fitreport.md are {in_doc}, fitreport/run.h's {statuses}")
check(statuses and in_man == statuses,
      f"the exit statuses of fitreport(1) are {in_man}, fitreport/run.h's {statuses}")

# One version: the header's, in every manual page and in debian/changelog.
parts = [re.search(rf"^#define REGFIT_VERSION_{p} ([0-9]+)$", header, re.M)
         for p in ("MAJOR", "MINOR", "PATCH")]
check(all(parts), "regfit/regfit.h does not define REGFIT_VERSION_MAJOR, _MINOR and _PATCH")
version = ".".join(p.group(1) for p in parts if p)
for man in sorted((src / "man").iterdir()):
    if man.is_symlink():
        continue
    th = [l for l in man.read_text().splitlines() if l.startswith(".TH ")]
    fields = shlex.split(th[0])[1:] if th else []
    check(len(fields) >= 4 and fields[3] == f"regfit {version}",
          f"{man.name}: the .TH line gives {fields[3] if len(fields) >= 4 else 'no source'!r},"
          f" not 'regfit {version}'")
newest = (src / "debian/changelog").read_text().splitlines()[0]
entry = re.match(r"regfit \(([^)]*)\) ", newest)
check(entry is not None and entry.group(1) == version,
      f"the newest entry of debian/changelog is {newest!r}, not version {version}")
# The R package's version, and the tarball the README installs.
description = (src / "r/DESCRIPTION").read_text()
r_version = re.search(r"^Version: (.*)$", description, re.M)
check(r_version is not None and r_version.group(1) == version,
      f"r/DESCRIPTION gives version {r_version.group(1) if r_version else None!r}, not {version}")
check(f"R CMD INSTALL regfit_{version}.tar.gz" in readme,
      f"the README does not install regfit_{version}.tar.gz from R")
r_newest = (src / "r/debian/changelog").read_text().splitlines()[0]
r_entry = re.match(r"r-cran-regfit \(([^)-]*)-[^)]*\) ", r_newest)
check(r_entry is not None and r_entry.group(1) == version,
      f"the newest entry of r/debian/changelog is {r_newest!r}, not of version {version}")

# The C interface's page against its header.
c_header = (src / "regfit_c/regfit_c.h").read_text()
c_declared = [normalise(d.replace("REGFIT_C_API", ""))
              for d in re.findall(r"^REGFIT_C_API [^;]*;", c_header, re.M)]
c_page_path = src / "man/regfit_c.3"
c_page = c_page_path.read_text().splitlines()
start = c_page.index(".SH SYNOPSIS")
stop = c_page.index(".fi", start)
c_synopsis = "".join(macro_text(l) for l in c_page[start:stop] if l.startswith(".BI "))
c_synopsis_types = [unroff(l.split(None, 1)[1]) for l in c_page[start:stop] if l.startswith(".B typedef ")]
c_opaque = [f"typedef struct {name} {name};"
            for name in re.findall(r"^typedef struct (\w+) \1;$", c_header, re.M)]
check(c_synopsis_types == c_opaque,
      f"the synopsis of regfit_c(3) shows the types {c_synopsis_types}, regfit_c/regfit_c.h {c_opaque}")
c_documented = [normalise(d + ";") for d in c_synopsis.split(";") if d.strip()]
check(len(c_declared) >= 9, f"regfit_c.h declares {len(c_declared)} functions")
check(c_documented == c_declared,
      "the synopsis of regfit_c(3) differs from regfit_c/regfit_c.h:\n  "
      + "\n  ".join(c_documented) + "\nagainst\n  " + "\n  ".join(c_declared))
c_blocks = examples(c_page_path)
for type_name in ("regfit_problem", "regfit_diagnosis"):
    shown = re.search(rf"^typedef struct {type_name} \{{.*?^\}} {type_name};\n", c_header,
                      re.M | re.S)
    check(shown is not None and shown.group(0) in c_blocks,
          f"regfit_c(3) does not show the header's typedef struct {type_name}")
c_text = "\n".join(unroff(l) for l in c_page)
constants = dict(re.findall(r"^#define (REGFIT_[A-Z0-9_]+) ([0-9]+)\b", c_header, re.M))
# A size written as a power of two, ((size_t)1 << N).
constants.update((name, str(1 << int(bits))) for name, bits in re.findall(
    r"^#define (REGFIT_[A-Z0-9_]+) \(\(size_t\)1 << ([0-9]+)\)", c_header, re.M))
for name, value in constants.items():
    check(name in c_text, f"regfit_c(3) does not name {name}")
    # The result codes: every constant but the layouts, the kinds, the
    # statistics' indices, the arrays of a diagnosis, the version, and the
    # accumulators' kinds of sums, totals and bounds.
    if int(value) < 100 and not name.startswith(
            ("REGFIT_STAT_", "REGFIT_NSTATS", "REGFIT_C_VERSION", "REGFIT_UNCONSTRAINED",
             "REGFIT_CONSTRAINED", "REGFIT_ARG_", "REGFIT_SUMS_", "REGFIT_TOTAL_",
             "REGFIT_NTOTALS", "REGFIT_ACC_MAX_")):
        check(f'.BR {name} " ({value})"' in c_page,
              f"the RETURN VALUE of regfit_c(3) does not give {name} ({value})")
c_program = (src / "examples/fit_line.c").read_text()
check(c_program[c_program.index("#include"):] in c_blocks,
      "the example of regfit_c(3) is not examples/fit_line.c")
c_printed = (src / "tests/example/fit_line_c.out").read_text()
check(c_printed in c_blocks, "regfit_c(3) does not show the output of examples/fit_line.c")

# The Fortran module's constants are the header's.
module = (src / "regfit_c/regfit_c.f90").read_text()
parameters = dict(re.findall(r"::\s*(REGFIT_[A-Z0-9_]+)\s*=\s*([0-9]+)", module))
check(parameters == constants,
      "the constants of regfit_c/regfit_c.f90 differ from regfit_c.h's: "
      + str(sorted(set(parameters.items()) ^ set(constants.items()))))

# docs/c-interface.md and docs/fortran.md: the C interface's examples whole,
# and what both print.
for page, path in (("docs/c-interface.md", "examples/fit_line.c"),
                   ("docs/fortran.md", "examples/fit_line.f90")):
    text = (src / page).read_text()
    check(indented_text((src / path).read_text()) in text, f"{page} does not show {path} whole")
    check(indented_text(c_printed) in text, f"{page} does not show what {path} prints")
# Its fit in chunks: the passes of examples/fit_chunks.c, lines of it as they
# stand (the test example.fit_chunks_c holds its output to fit_line.c's).
chunked = code_blocks(md_section((src / "docs/c-interface.md").read_text(), "Fits in chunks"))
check(any("regfit_acc_add(" in b and "regfit_acc_add_residuals(" in b
          and lines_of(b, "examples/fit_chunks.c") for b in chunked),
      "docs/c-interface.md's \"Fits in chunks\" shows no passes of an accumulator that are"
      " lines of examples/fit_chunks.c as they stand")


# The documentation as installed: the README, NEWS.md, r/NEWS.md and docs/,
# laid out as in the tree (cmake/install.cmake, debian/*.docs).  Each link
# of it names a file of it, and each #anchor a heading there.
def slug(heading):
    """The anchor that a Markdown heading gets (GitHub's rule)."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


docs = sorted((src / "docs").glob("*.md"))
installed = [src / "README.md", src / "NEWS.md", src / "r/NEWS.md"] + docs
installed_files = {f.resolve() for f in installed + list((src / "docs").iterdir())}
for doc in docs:
    check(f"](docs/{doc.name})" in readme, f"the README does not link docs/{doc.name}")
for page in installed:
    text = page.read_text()
    for target, anchor in re.findall(r"\]\(([^)#:\s]*)(?:#([^)\s]*))?\)", text):
        linked = (page.parent / target).resolve() if target else page
        where = f"{page.relative_to(src)} links {target}{'#' + anchor if anchor else ''}"
        if not linked.exists():
            check(False, f"{where}, which is not there")
            continue
        check(linked in installed_files,
              f"{where}, which is not installed with the documentation (README.md, NEWS.md,"
              " r/NEWS.md and docs/): name it in `code` instead")
        if anchor and linked.suffix == ".md":
            headings = re.findall(r"^#+ (.*)$", linked.read_text(), re.M)
            check(anchor in map(slug, headings), f"{where}, a heading that is not there")

# CI: the steps of .ci/steps, each a function step_NAME of .ci/run or a
# script .ci/NAME, and nothing of either that is not a step; the two tables
# of docs/contributing.md; its layout's item for .ci/; the allowed skips.
ci = src / ".ci"
steps = [l.split()[0] for l in (ci / "steps").read_text().splitlines()
         if l.strip() and not l.startswith(("#", "@"))]
contributing = (src / "docs/contributing.md").read_text()
listed = [m.group(1) for m in (re.match(r"\| `([^`]+)` \|", l) for l in
          between(contributing.splitlines(), "<!-- ci steps -->", "<!-- end ci steps -->") or [])
          if m]
check(listed == steps, "the CI steps of docs/contributing.md are " + " ".join(listed)
      + ", not those of .ci/steps: " + " ".join(steps))
timed = [m.groups() for m in (re.match(r"\| `([^`]+)` \| (\d+) \|", l) for l in
         between(contributing.splitlines(), "<!-- ci step times -->",
                 "<!-- end ci step times -->") or []) if m]
check([s for s, _ in timed] == steps, "the table of the steps' times in docs/contributing.md lists "
      + " ".join(s for s, _ in timed) + ", not the steps of .ci/steps: " + " ".join(steps))
total = re.search(r"took\s+(\d+)\s+s\b", md_section(contributing, "CI"))
check(total is not None and int(total.group(1)) == sum(int(s) for _, s in timed),
      f"the steps' times in docs/contributing.md add up to {sum(int(s) for _, s in timed)} s,"
      f" not the {total.group(1) if total else '(none given)'} s of the whole run it gives")
functions = [f.replace("_", "-") for f in re.findall(r"^step_(\w+)\(\)", (ci / "run").read_text(), re.M)]
not_scripts = {"lib.sh", "run", "steps", "allowed-skips", "platforms"}
scripts = sorted(f.name for f in ci.iterdir() if f.is_file() and f.name not in not_scripts)
for step in steps:
    check((step in functions) != (step in scripts),
          f"the step {step} is " + ("both a function of .ci/run and a script of .ci/"
                                    if step in scripts else
                                    "neither a function step_NAME of .ci/run nor a script of .ci/"))
for name in functions:
    check(name in steps, f".ci/run has the function of a step {name}, which .ci/steps does not list")
for name in scripts:
    check(name in steps, f".ci/{name} is no step of .ci/steps (nor one of "
          + ", ".join(sorted(not_scripts)) + ")")
layout = re.search(r"^- `\.ci/`:(.*?)(?=^- |\Z)", md_section(contributing, "Layout"), re.M | re.S)
for f in sorted(f.name for f in ci.iterdir() if f.is_file()):
    check(layout is not None and f"`{f}`" in layout.group(1),
          f"the layout of docs/contributing.md does not name .ci/{f}")
skips = [l.split()[:2] for l in (ci / "allowed-skips").read_text().splitlines()
         if l.strip() and not l.startswith("#")]
for step, _ in skips:
    check(step in steps, f".ci/allowed-skips allows a skip of {step}, which is no step")

# The platforms: .ci/platforms, one architecture a line.
platforms = []
for line in (ci / "platforms").read_text().splitlines():
    if not line.strip() or line.lstrip().startswith("#"):
        continue
    fields = line.split()
    ok = (len(fields) == 6 and fields[3] in ("native", "full", "light")
          and fields[4] in ("little", "big") and fields[5] in ("yes", "no"))
    check(ok, f".ci/platforms: not ARCH TRIPLE DEBIAN native|full|light little|big yes|no: {line}")
    if ok:
        platforms.append(dict(zip(("arch", "triple", "debian", "tests", "bytes", "python"), fields)))
arches = [p["arch"] for p in platforms]
check(len(set(arches)) == len(arches) and [p["tests"] for p in platforms].count("native") == 1,
      ".ci/platforms names an architecture twice, or not one native architecture")
check(all(p["tests"] != "native" for p in platforms if p["python"] == "yes"),
      ".ci/platforms marks the native architecture python: .ci/python runs it under qemu-user")


def marked(kind):
    """The architectures of .ci/platforms that KIND marks, as .ci/lib.sh's
    ci_platforms selects them."""
    return {p["arch"] for p in platforms
            if kind in (p["tests"], p["bytes"]) or (kind == "python" and p["python"] == "yes")}


cross = [p for p in platforms if p["tests"] != "native"]
for p in cross:
    toolchain = src / f"cmake/toolchain-{p['arch']}.cmake"
    if not toolchain.exists():
        check(False, f".ci/platforms names {p['arch']}, but cmake/toolchain-{p['arch']}.cmake"
              " is not there")
        continue
    text = toolchain.read_text()
    check(f"set(REGFIT_CROSS_TRIPLE {p['triple']})" in text and "cross-debian.cmake" in text,
          f"cmake/toolchain-{p['arch']}.cmake is not Debian's cross build for {p['triple']}")
    opening = text.splitlines()[0]
    said = re.findall(r"\b(big|little)-endian", opening)
    check(all(order == p["bytes"] for order in said),
          f"cmake/toolchain-{p['arch']}.cmake says {said[0] if said else ''}-endian,"
          f" .ci/platforms {p['bytes']}")
    debian = re.search(r"\(Debian (\S+)\)", opening)
    check(debian is None or debian.group(1) == p["debian"],
          f"cmake/toolchain-{p['arch']}.cmake names Debian's {debian.group(1) if debian else ''},"
          f" .ci/platforms {p['debian']}")
for toolchain in sorted((src / "cmake").glob("toolchain-*.cmake")):
    arch = toolchain.name[len("toolchain-"):-len(".cmake")]
    check("cross-debian.cmake" not in toolchain.read_text() or arch in {p["arch"] for p in cross},
          f"cmake/toolchain-{arch}.cmake is a Debian cross build of an architecture that"
          " .ci/platforms does not name, which CI then never builds")
for kind in re.findall(r"\{([^}]*)\}", "\n".join(l for l in (ci / "steps").read_text().splitlines()
                                                 if not l.startswith("#"))):
    check(marked(kind), f".ci/steps: .ci/platforms marks no architecture {kind}")
for step, test in skips:
    built = re.match(r"build-([\w-]+)/", test)
    if step in ("cross", "cross-light") and built:
        check(built.group(1) in marked("full" if step == "cross" else "light"),
              f".ci/allowed-skips: {step} builds no {built.group(1)} ({test})")

# Every list of the architectures in the documentation, the headers, the
# toolchain files and the CI scripts: a sentence (of a paragraph, a list
# item, a table cell or a comment) that names two or more of them names
# exactly those that one of the kinds below marks.  Names joined to a word by a hyphen
# (build-s390x, g++-i686-linux-gnu) are not the architecture's.
kinds = {
    "every architecture": set(arches),
    "the cross-built ones": {p["arch"] for p in cross},
    "the full ones": marked("full"),
    "the light ones": marked("light"),
    "the Python package's": marked("python"),
}
# The names of architectures, Debian's and the GNU ones, whether the file
# has them or not: a list that names one it does not have is not the
# file's.
vocabulary = ("alpha amd64 arm64 armel armhf hppa i386 ia64 loong64 m68k mips64el mipsel powerpc"
              " powerpcspe ppc64 ppc64el riscv64 s390x sh4 sparc64 x32 x86-64 aarch64 i686").split()
aliases = {a: a for a in vocabulary + arches}
aliases.update({p["debian"]: p["arch"] for p in platforms}, x86_64="x86-64")
# Lists of architectures that are lists of something else.
other_lists = {
    ("docs/r.md", frozenset({"aarch64", "ppc64el", "s390x", "x86-64"})):
        "the processors with fused multiply-adds, on which the package's flags matter",
}
name_pattern = re.compile(r"(?<![\w-])(" + "|".join(map(re.escape, sorted(aliases, key=len, reverse=True)))
                          + r")(?![\w-])")


def markdown_units(text):
    """The paragraphs, list items and table cells of a Markdown text, code
    blocks left out."""
    units, current, code = [], [], False
    for line in text.splitlines() + [""]:
        code = line.startswith("    ") and (code or not current)
        if not line.strip() or code or re.match(r"\s*([-*]|\d+\.) |#|\|", line):
            units.append(" ".join(current))
            current = []
        if line.startswith("|"):
            units.extend(line.strip("|").split("|"))
        elif line.strip() and not code:
            current.append(line)
    return units


def roff_units(text):
    units, current, block = [], [], False
    for line in text.splitlines() + [".PP"]:
        if line in (".EX", ".nf"):
            block = True
        elif line in (".EE", ".fi"):
            block = False
        elif block or line.startswith('.\\"'):
            continue
        elif re.match(r"\.(B|I|BR|BI|IB|IR|RB|RI)( |$)", line):
            current.append(unroff(line.split(None, 1)[1]).replace('"', "") if " " in line else "")
        elif line.startswith(".") or not line.strip():
            units.append(" ".join(current))
            current = []
        else:
            current.append(unroff(line))
    return units


def comment_units(text, marks):
    """The comments of a source file, split at their blank lines."""
    units, current = [], []
    for line in text.splitlines() + [""]:
        m = re.match(rf"\s*(?:{marks})\s?(.*)", line)
        if m and m.group(1).strip():
            current.append(m.group(1))
        else:
            units.append(" ".join(current))
            current = []
    return units


sources = [(src / "README.md", markdown_units)] + [(d, markdown_units) for d in docs]
sources += [(m, roff_units) for m in sorted((src / "man").iterdir()) if not m.is_symlink()]
for folder in ("regfit", "regfit_c", "datafile", "common", "fitreport"):
    sources += [(h, lambda t: comment_units(t, r"/\*+|\*+/?|//")) for h in sorted((src / folder).glob("*.h"))]
sources += [(c, lambda t: comment_units(t, "#")) for c in sorted((src / "cmake").glob("*.cmake"))]
sources += [(c, lambda t: comment_units(t, "#")) for c in sorted(ci.iterdir())
            if c.is_file() and c.name != "platforms"]
lists = 0
for path, units in sources:
    where = path.relative_to(src).as_posix()
    for unit in (s for u in units(path.read_text()) for s in re.split(r"(?<=[.!?])\s+(?=[A-Z`])", u)):
        named = {aliases[n] for n in name_pattern.findall(unit)}
        for name, order in re.findall(name_pattern.pattern + r",?\s*\(?(big|little)-endian", unit):
            check(aliases[name] not in arches or aliases[name] in marked(order),
                  f"{where} says that {name} is {order}-endian, .ci/platforms otherwise: {unit}")
        if len(named) < 2 or (where, frozenset(named)) in other_lists:
            continue
        lists += 1
        check(any(named == names for names in kinds.values()),
              f"{where} names the architectures " + ", ".join(sorted(named)) + ", which are not "
              + ", nor ".join(kinds) + " of .ci/platforms (" + ", ".join(sorted(kinds["every architecture"]))
              + "): " + unit)
check(lists > 0, "no list of the architectures was found: the search for them finds nothing")
building = (src / "docs/building.md").read_text()
for arch in sorted(marked("big")):
    check(re.search(rf"(?<![\w-]){re.escape(arch)} \(big-endian\)", md_section(building, "Platforms and exactness")),
          f"docs/building.md's table of the platforms does not say that {arch} is big-endian")

for f in failures:
    print("FAIL:", f)
if not failures:
    print("the manual pages, the README and docs/ agree with the headers, the examples and their"
          " output, the program's exit statuses, the accuracy bounds and the CI steps; the"
          f" platforms' {lists} lists agree with .ci/platforms; and they, debian/changelog and"
          f" r/DESCRIPTION carry version {version}")
sys.exit(1 if failures else 0)
