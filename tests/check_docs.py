#!/usr/bin/env python3
"""check_docs.py SOURCE_DIR: the documentation says what the code does.

- The synopsis of regfit(3) declares exactly the functions of regfit/regfit.h.
- The example program in regfit(3) is examples/fit_line.cpp (the manual
  leaves out its opening comment), and the output it shows is the example's
  golden output; the code the README shows is lines of the example as they
  stand.
- The example run in fitreport(1) shows examples/line-constrained.dat and
  its golden report.
- docs/accuracy.md and regfit(3) show the rows of tests/nist/bounds.tsv
  (which the test accuracy.nist holds to the digits measured), row for row
  and figure for figure, and docs/accuracy.md shows tests/nist/centred.cpp
  and tests/nist/polynomial.cpp,
  its worked example, from the first function on.
- The README's "Exit status and messages" table and the EXIT STATUS
  section of fitreport(1) give exactly the statuses of fitreport/run.h.
- The manual pages (their .TH lines), the newest entry of debian/changelog
  and the R package (r/DESCRIPTION, the tarball the README installs, the
  newest entry of r/debian/changelog) carry the version that
  regfit/regfit.h defines, from which the build takes its own.
- The C interface: the synopsis of regfit_c(3) declares exactly the
  functions of regfit_c/regfit_c.h, its two types are the header's, it
  names every constant of the header (the result codes with their values),
  and its example and the README's "From C" are examples/fit_line.c with
  its golden output; the README's "From Fortran" is examples/fit_line.f90
  with the same output; the Fortran module's constants are the header's.
- The README links every file of docs/, every link of the README and of
  docs/ to a file of the tree names one that is there, and the table of CI
  steps in docs/contributing.md lists the steps of .ci/steps, in order.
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
    for line in markdown.splitlines() + [""]:
        if line.startswith("    ") or (current and not line.strip()):
            current.append(line)
        elif current:
            while not current[-1].strip():
                current.pop()
            blocks.append(textwrap.dedent("\n".join(current)))
            current = []
    return blocks


code = program.splitlines()
shown = [b for b in code_blocks(readme) if "reg_fit(" in b]
check(len(shown) == 1, f"the README shows {len(shown)} code blocks that call reg_fit, not 1")
for block in shown:
    n = len(block.splitlines())
    check(any(textwrap.dedent("\n".join(code[i:i + n])) == block for i in range(len(code))),
          "the README's call of reg_fit is not lines of examples/fit_line.cpp:\n" + block)

# The example run of fitreport(1).
run = next((b for b in examples(src / "man/fitreport.1") if "$ fitreport " in b), "")
data = (src / "examples/line-constrained.dat").read_text()
report = (src / "tests/cli/line-constrained.out").read_text()
check(run == "$ cat line-constrained.dat\n" + data + "$ fitreport line-constrained.dat\n" + report,
      "the example of fitreport(1) is not examples/line-constrained.dat and its report")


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
# The exit statuses: those of enum run_status, in the README's table and in
# fitreport(1).
run_h = (src / "fitreport/run.h").read_text()
enum = re.search(r"enum run_status \{(.*?)\};", run_h, re.S)
statuses = sorted(set(re.findall(r"= (\d+)", enum.group(1)))) if enum else []
table = readme[readme.find("## Exit status and messages"):]
table = table[:table.find("\n\n", table.find("| Status"))]
in_readme = sorted(set(re.findall(r"^\| (\d+) \|", table, re.M)))
man1 = (src / "man/fitreport.1").read_text().splitlines()
section = between(man1, ".SH EXIT STATUS", ".SH DIAGNOSTICS") or []
in_man = sorted({section[i + 1].split()[1] for i, l in enumerate(section)
                 if l == ".TP" and i + 1 < len(section) and section[i + 1].startswith(".B ")})
check(statuses and in_readme == statuses,
      f"the README's exit statuses are {in_readme}, fitreport/run.h's {statuses}")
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
for name, value in constants.items():
    check(name in c_text, f"regfit_c(3) does not name {name}")
    # The result codes: every constant but the layouts, the kinds, the
    # statistics' indices, the arrays of a diagnosis and the version.
    if int(value) < 100 and not name.startswith(
            ("REGFIT_STAT_", "REGFIT_NSTATS", "REGFIT_C_VERSION", "REGFIT_UNCONSTRAINED",
             "REGFIT_CONSTRAINED", "REGFIT_ARG_")):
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

# The README's sections "From C" and "From Fortran": each example whole,
# and what both print.
def readme_section(title):
    m = re.search(rf"^## {re.escape(title)}\n(.*?)(?=^## )", readme, re.M | re.S)
    return m.group(1) if m else ""


def indented_text(text):
    return "".join("    " + l if l.strip() else l for l in text.splitlines(keepends=True))


for title, path in (("From C", "examples/fit_line.c"), ("From Fortran", "examples/fit_line.f90")):
    section = readme_section(title)
    check(indented_text((src / path).read_text()) in section,
          f"the README's section \"{title}\" does not show {path}")
    check(indented_text(c_printed) in section,
          f"the README's section \"{title}\" does not show what {path} prints")


# The docs, linked and linking to what is there; the CI steps as .ci/run
# runs them.
docs = sorted((src / "docs").glob("*.md"))
for doc in docs:
    check(f"](docs/{doc.name})" in readme, f"the README does not link docs/{doc.name}")
for page in [src / "README.md"] + docs:
    for target in re.findall(r"\]\(([^)#:\s]+)(?:#[^)]*)?\)", page.read_text()):
        check((page.parent / target).exists(),
              f"{page.relative_to(src)} links {target}, which is not there")
steps = [l.split()[0] for l in (src / ".ci/steps").read_text().splitlines()
         if l.strip() and not l.startswith(("#", "@"))]
listed = [m.group(1) for m in (re.match(r"\| `([^`]+)` \|", l) for l in
          between((src / "docs/contributing.md").read_text().splitlines(),
                  "<!-- ci steps -->", "<!-- end ci steps -->") or []) if m]
check(listed == steps, "the CI steps of docs/contributing.md are " + " ".join(listed)
      + ", not those of .ci/steps: " + " ".join(steps))

for f in failures:
    print("FAIL:", f)
if not failures:
    print("the manual pages, the README and docs/ agree with the headers, the examples and their"
          " output, the program's exit statuses, the accuracy bounds and the CI steps, and they,"
          f" debian/changelog and r/DESCRIPTION carry version {version}")
sys.exit(1 if failures else 0)
