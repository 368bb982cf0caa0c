#!/usr/bin/env python3
"""check_interface.py SOURCE_DIR: what the bindings and the packages copy of
regfit_c.h, and the lists of the libraries' exports, are the headers'.

- The statistics: REGFIT_NSTATS and the index of each figure are those of
  the header's major version (the table FIGURES below; docs/contributing.md,
  "Adding a figure of the statistics").
- The Python package: each number of python/regfit/_native.py is the macro
  of its name (NSTATS, every REGFIT_STAT_* and every REGFIT_ARG_* among
  them), its version the header's major and at most its minor; each class
  of python/regfit/errors.py with a code has that of the macro it is named
  for, one class for each result code but REGFIT_OK; each ctypes Structure
  is the header's struct, field for field and type for type; each
  prototype _native declares has the header's arguments; the figures of
  FitResult are taken by _native.STAT_*, one for each.
- The R package (r/R/*.R): each REGFIT_* constant is the macro's;
  result_classes has one class for each result code from 1, in order, named
  for its macro; argument_names one name for each REGFIT_ARG_*,
  statistic_names one for each REGFIT_STAT_*, each named for its macro;
  no code, array of a diagnosis or variance kind is written as a number.
- The Fortran module's derived types are the header's structs, and it has
  an interface for each function of the header, bound to its name, with its
  arguments in order under their names, each of the Fortran type that its C
  type calls for, by value or by reference as C passes it, intent(in)
  exactly where C's pointer is to const data.
- The exports: the functions regfit_c.h declares are those of
  debian/libregfit-c1.symbols, and exactly those regfit_c/exports.map
  exports; those of regfit/regfit.h are those of debian/libregfit1.symbols;
  each symbols file names the header's major version in its SONAME and no
  version later than the header's.  tests/check_symbols.sh holds the built
  libraries' exports to the header and to the same symbols files.

The sources alone are read: no build, no library, no numpy is needed.
python/tests/test_errors.py holds the package as imported (its classes,
its Structures as ctypes made them) to the header at run time.
"""
import ast
import fnmatch
import re
import sys
from pathlib import Path

src = Path(sys.argv[1])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


# The figures of regfit_statistics in each major version of the C
# interface, by the names of their REGFIT_STAT_* in index order.  A caller
# sizes its array by the REGFIT_NSTATS it was compiled with, and
# regfit_statistics writes that many figures into it: within a major
# version neither the count nor an index may change.
FIGURES = {1: ("SS", "RSQ", "REG_MS", "F", "RES_MS", "RES_STDEV")}
RULE = 'docs/contributing.md, "Adding a figure of the statistics"'


# --- The headers ---------------------------------------------------------------

def c_macros(text):
    return {name: int(v)
            for name, v in re.findall(r"^#define REGFIT_(\w+) (-?[0-9]+)\b", text, re.M)}


def c_type(text):
    """A C type as one string: single spaces, a pointer's stars against it."""
    return re.sub(r"\s*\*", "*", " ".join(text.split()))


def c_structs(text):
    """Each typedef struct of a header: name -> [(field, type)] in order."""
    structs = {}
    for name, body in re.findall(r"^typedef struct (\w+) \{(.*?)^\} \1;", text, re.M | re.S):
        fields = []
        body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
        for declaration in filter(None, (d.strip() for d in body.split(";"))):
            base, declarators = re.fullmatch(r"((?:const\s+)?\w+)\s*(.*)", declaration,
                                             re.S).groups()
            for declarator in declarators.split(","):
                stars, field = re.fullmatch(r"\s*(\**)\s*(\w+)\s*", declarator).groups()
                fields.append((field, c_type(base + stars)))
        structs[name] = fields
    return structs


def c_functions(text, mark):
    """Each function a header declares with its export mark: name ->
    (result type, [argument types])."""
    functions = {}
    for result, name, arguments in re.findall(rf"^{mark}\s+([^;]*?)\b(\w+)\s*\(([^)]*)\)\s*;",
                                              text, re.M | re.S):
        types = [] if arguments.strip() == "void" else [
            c_type(re.fullmatch(r"(.*?)\b\w+", a.strip(), re.S).group(1))
            for a in arguments.split(",")]
        functions[name] = (c_type(result), types)
    return functions


header = (src / "regfit_c/regfit_c.h").read_text()
macros = c_macros(header)
structs = c_structs(header)
functions = c_functions(header, "REGFIT_C_API")
library_header = (src / "regfit/regfit.h").read_text()
library_functions = c_functions(library_header, "REGFIT_API")
check(len(functions) >= 12 and set(structs) == {"regfit_problem", "regfit_diagnosis"}
      and len(library_functions) >= 2,
      f"regfit_c.h read as {len(functions)} functions and the structs {sorted(structs)},"
      f" regfit.h as {sorted(library_functions)}")


def group(prefix):
    """The macros REGFIT_<prefix>*, as (value, the rest of the name) in value order."""
    return sorted((v, name[len(prefix):]) for name, v in macros.items() if name.startswith(prefix))


version = (macros["C_VERSION_MAJOR"], macros["C_VERSION_MINOR"], macros["C_VERSION_PATCH"])
library_version = tuple(c_macros(library_header)[f"VERSION_{part}"]
                        for part in ("MAJOR", "MINOR", "PATCH"))
# The result codes are the macros of no other group.
others = ("C_VERSION_", "ARG_", "STAT_", "NSTATS", "ROW_MAJOR", "COL_MAJOR", "UNCONSTRAINED",
          "CONSTRAINED", "SUMS_", "TOTAL_", "NTOTALS", "ACC_MAX_")
codes = sorted((v, name) for name, v in macros.items() if not name.startswith(others))
arguments = group("ARG_")
figures = group("STAT_")
check([v for v, _ in codes] == list(range(len(codes))) and codes[:1] == [(0, "OK")],
      "the result codes of regfit_c.h are not REGFIT_OK (0) and the numbers after it: "
      + str(codes))
check([v for v, _ in arguments] == list(range(1, len(arguments) + 1)),
      f"REGFIT_ARG_* of regfit_c.h are not 1 to their count: {arguments}")
check([v for v, _ in figures] == list(range(len(figures))) and len(figures) == macros["NSTATS"],
      f"REGFIT_STAT_* of regfit_c.h are not 0 to REGFIT_NSTATS - 1 ({macros['NSTATS']}): {figures}")


# --- The statistics, frozen for the major version -------------------------------

frozen = FIGURES.get(version[0])
if check(frozen is not None,
         f"regfit_c.h is major version {version[0]}, whose figures of the statistics are not"
         f" recorded in FIGURES of tests/check_interface.py: add them ({RULE})"):
    check(macros["NSTATS"] == len(frozen),
          f"REGFIT_NSTATS is {macros['NSTATS']}, but in major version {version[0]} it is"
          f" {len(frozen)} for good: a caller compiled against {version[0]}.x sizes its stats"
          f" array by it, and regfit_statistics would write past its end ({RULE})")
    check([name for _, name in figures] == list(frozen),
          f"the figures of regfit_statistics are {[name for _, name in figures]} by index, but in"
          f" major version {version[0]} they are {list(frozen)} for good ({RULE})")


# --- The Python package ---------------------------------------------------------

def module(path):
    tree = ast.parse(path.read_text(), str(path))
    assigned = {}
    for node in tree.body:
        if isinstance(node, ast.Assign):
            for target in node.targets:
                if isinstance(target, ast.Name):
                    assigned[target.id] = node.value
                elif isinstance(target, ast.Tuple) and isinstance(node.value, ast.Tuple):
                    assigned.update((t.id, v) for t, v in zip(target.elts, node.value.elts)
                                    if isinstance(t, ast.Name))
    return tree, assigned


def number(node):
    """The value of an expression of whole numbers, or None."""
    if isinstance(node, ast.Constant) and type(node.value) is int:
        return node.value
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
        v = number(node.operand)
        return None if v is None else -v
    if isinstance(node, ast.BinOp):
        a, b = number(node.left), number(node.right)
        operations = {ast.Add: lambda: a + b, ast.Sub: lambda: a - b, ast.Mult: lambda: a * b,
                      ast.Pow: lambda: a ** b}
        if a is not None and b is not None and type(node.op) in operations:
            return operations[type(node.op)]()
    return None


native_path = src / "python/regfit/_native.py"
native, native_assigned = module(native_path)


def resolved(node):
    """A ctypes type of _native as text, its module's aliases (_int, _ptr,
    _problem_ptr) replaced by what they stand for."""
    if isinstance(node, ast.Name) and node.id in native_assigned:
        return resolved(native_assigned[node.id])
    if isinstance(node, ast.Call):
        return f"{resolved(node.func)}({', '.join(resolved(a) for a in node.args)})"
    return ast.unparse(node)


# The package's own numbers: the interface it is written against, and C's INT_MAX.
own = {"VERSION_MAJOR", "VERSION_MINOR", "INT_MAX"}
constants = {name: number(node) for name, node in native_assigned.items()
             if name.isupper() and number(node) is not None}
check(constants.get("VERSION_MAJOR") == version[0]
      and constants.get("VERSION_MINOR", version[1] + 1) <= version[1]
      and constants.get("INT_MAX") == 2**31 - 1,
      f"_native.py is written against {constants.get('VERSION_MAJOR')}."
      f"{constants.get('VERSION_MINOR')} with INT_MAX {constants.get('INT_MAX')}: the header is"
      f" {version[0]}.{version[1]}")
copied = {name: v for name, v in constants.items() if name not in own}
check({name: macros.get(name) for name in copied} == copied,
      "numbers of python/regfit/_native.py that are not regfit_c.h's: "
      + ", ".join(f"{name} = {v} (REGFIT_{name} is {macros.get(name)})"
                  for name, v in sorted(copied.items()) if macros.get(name) != v))
wanted = ({"NSTATS"} | {"STAT_" + name for _, name in figures}
          | {"ARG_" + name for _, name in arguments})
check(wanted <= set(copied),
      f"python/regfit/_native.py has no copy of {sorted(wanted - set(copied))}")

# The Structures, each named in its docstring "struct NAME.".
ctypes_scalars = {"int": "ctypes.c_int", "int64_t": "ctypes.c_int64", "double": "ctypes.c_double",
                  "size_t": "ctypes.c_size_t"}
structures = {}
for node in native.body:
    if isinstance(node, ast.ClassDef) and any(ast.unparse(b) == "ctypes.Structure"
                                              for b in node.bases):
        named = re.fullmatch(r"struct (\w+)\.", ast.get_docstring(node) or "")
        fields = next((n.value for n in node.body if isinstance(n, ast.Assign)
                       and [ast.unparse(t) for t in n.targets] == ["_fields_"]), None)
        if check(named is not None and named.group(1) in structs and fields is not None,
                 f"the Structure {node.name} of _native.py names no struct of regfit_c.h"
                 " in its docstring, or has no _fields_"):
            structures[named.group(1)] = node.name
            given = [(ast.literal_eval(f.elts[0]), resolved(f.elts[1])) for f in fields.elts]
            expected = [(field, ctypes_scalars[t] if t in ctypes_scalars
                         else f"ctypes.POINTER({ctypes_scalars[t[:-1]]})")
                        for field, t in structs[named.group(1)]]
            check(given == expected, f"the Structure {node.name} of _native.py is {given}, but"
                  f" struct {named.group(1)} of regfit_c.h is {expected}")
check(set(structures) == set(structs),
      f"_native.py has no Structure for {sorted(set(structs) - set(structures))}")


def ctypes_of(t):
    """The ctypes types that pass an argument (or take a result) of C type t."""
    if t == "void":
        return {"None"}
    if t in ("char*", "const char*"):
        return {"ctypes.c_char_p"}
    if t.endswith("*"):
        target = t[:-1].removeprefix("const ")
        pointee = ctypes_scalars.get(target) or structures.get(target)
        return {"ctypes.c_void_p"} | ({f"ctypes.POINTER({pointee})"} if pointee else set())
    return {ctypes_scalars.get(t, f"no ctypes type for {t}")}


declared = 0
for node in ast.walk(native):
    if isinstance(node, ast.Call) and ast.unparse(node.func) == "_declare":
        name = ast.literal_eval(node.args[0])
        declared += 1
        if not check(name in functions, f"_native.py declares {name}, which regfit_c.h does not"):
            continue
        result, types = functions[name]
        given = [resolved(a) for a in node.args[1:]]
        check(len(given) == len(types) + 1 and given[0] in ctypes_of(result)
              and all(g in ctypes_of(t) for g, t in zip(given[1:], types)),
              f"_native.py declares {name} as {given[0]} ({', '.join(given[1:])}), but"
              f" regfit_c.h as {result} ({', '.join(types)})")
check(declared >= 12, f"_native.py declares {declared} functions")

# The exception classes: one for each code but REGFIT_OK, named for its macro.
errors_tree, _ = module(src / "python/regfit/errors.py")
classes = {}
for node in errors_tree.body:
    if isinstance(node, ast.ClassDef):
        for item in node.body:
            if (isinstance(item, ast.Assign) and [ast.unparse(t) for t in item.targets] == ["code"]
                    and ast.unparse(item.value) != "None"):
                classes[node.name] = number(item.value)
expected = {"".join(part.capitalize() for part in name.split("_")) + "Error": v
            for v, name in codes if v != 0}
check(classes == expected,
      "the classes of python/regfit/errors.py with a code are not one for each result code of"
      " regfit_c.h: " + ", ".join(f"{cls} {classes.get(cls)} (the header: {expected.get(cls)})"
                                  for cls in sorted(set(classes) | set(expected))
                                  if classes.get(cls) != expected.get(cls)))

# FitResult's figures, by index.
fit_tree, _ = module(src / "python/regfit/_fit.py")
taken = [node.args[0] for node in ast.walk(fit_tree)
         if isinstance(node, ast.Call) and ast.unparse(node.func) == "_statistic"]
taken_names = [ast.unparse(a) for a in taken]
check(sorted(taken_names) == sorted(f"_native.STAT_{name}" for _, name in figures),
      f"FitResult of python/regfit/_fit.py takes the figures {taken_names}, not each of"
      f" REGFIT_STAT_* once by its _native.STAT_* name")


# --- The R package --------------------------------------------------------------

def r_without_comments(text):
    """R source without its comments, its strings kept; lines stay where they are."""
    out, quote, i = [], None, 0
    while i < len(text):
        ch = text[i]
        if quote:
            if ch == "\\":
                out.append(text[i:i + 2])
                i += 2
                continue
            if ch == quote:
                quote = None
            out.append(ch)
        elif ch in "\"'`":
            quote = ch
            out.append(ch)
        elif ch == "#":
            while i < len(text) and text[i] != "\n":
                i += 1
            continue
        else:
            out.append(ch)
        i += 1
    return "".join(out)


def r_blank_strings(code):
    """R code with the contents of its strings blanked, lines where they are."""
    return re.sub(r'"(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\'',
                  lambda m: m.group(0)[0] + re.sub(r"[^\n]", " ", m.group(0)[1:-1]) + m.group(0)[0],
                  code)


r_files = sorted((src / "r/R").glob("*.R"))
r_code = {path.name: r_without_comments(path.read_text()) for path in r_files}
check(len(r_files) >= 5, f"r/R holds {len(r_files)} files")
r_constants = {}
for file, code in r_code.items():
    for name, value in re.findall(r"^(REGFIT_\w+)\s*<-\s*(.*?)\s*$", code, re.M):
        literal = re.fullmatch(r"(-?[0-9]+)L", value)
        if check(literal is not None, f"r/R/{file}: {name} is {value!r}, not a whole number"):
            r_constants[name] = int(literal.group(1))
check(len(r_constants) >= 10, f"r/R defines only {sorted(r_constants)}")
check(all(macros.get(name[len("REGFIT_"):]) == v for name, v in r_constants.items()),
      "constants of r/R that are not regfit_c.h's: "
      + ", ".join(f"{name} <- {v}L ({name} is {macros.get(name[len('REGFIT_'):])})"
                  for name, v in sorted(r_constants.items())
                  if macros.get(name[len("REGFIT_"):]) != v))


def r_names(vector):
    """The strings of the vector of that name, defined once in r/R as c(...)."""
    found = [(file, body) for file, code in r_code.items()
             for body in re.findall(rf"^{vector}\s*<-\s*c\(([^)]*)\)", code, re.M)]
    if not check(len(found) == 1, f"r/R defines {vector} {len(found)} times, not once as c(...)"):
        return []
    file, body = found[0]
    check(re.fullmatch(r"[\s,]*", re.sub(r'"[^"\\]*"', "", body)) is not None,
          f"r/R/{file}: {vector} holds more than strings")
    return re.findall(r'"([^"]*)"', body)


def held(vector, expected):
    given = r_names(vector)
    check(given == expected, f"{vector} of r/R is {given} ({len(given)}), but regfit_c.h calls"
          f" for {expected} ({len(expected)})")


# R's names may write a macro's underscore as a dot (reg.ms) and its
# letters in either case (F, C); the order is the macros' values.
def r_named(given, macro):
    return given.lower().replace(".", "_") == macro.lower()


held("result_classes", ["regfit_" + name.lower() for v, name in codes if v != 0])
given = r_names("argument_names")
check(len(given) == len(arguments) and all(map(r_named, given, [n for _, n in arguments])),
      f"argument_names of r/R is {given}, but REGFIT_ARG_* are {arguments}")
given = r_names("statistic_names")
check(len(given) == macros["NSTATS"] and all(map(r_named, given, [n for _, n in figures])),
      f"statistic_names of r/R is {given} ({len(given)}), but REGFIT_STAT_* are {figures}"
      f" (REGFIT_NSTATS {macros['NSTATS']})")

# Numbers where a macro belongs: a code, an array of a diagnosis (but its
# 0, "no array", which has no macro) or a kind compared with, given as or
# passed as a number; a vector of the macros' numbers indexed by one.
bare = [(r"\b(code|kind)\s*(==|!=|<=|>=|<|>|=)\s*-?[0-9]", "a code or kind as a number"),
        (r"\bargument\s*(==|!=|<=|>=|<|>|=)\s*-?[1-9]", "an array of a diagnosis as a number"),
        (r"\b(stop_result|check_result)\(\s*-?[0-9]", "a code as a number"),
        (r"\b(result_classes|argument_names|statistic_names)\[\s*-?[0-9]",
         "an element of a vector by code as a number"),
        (r"\bswitch\(\s*as\.character\([^)]*\b(code|argument|kind)\b", "a switch on a number"),
        (r"\b(%s)\s*=\s*-?[0-9]" % "|".join(name.lower() for name in macros),
         "a macro's number under its name")]
for file, code in r_code.items():
    for line_number, line in enumerate(r_blank_strings(code).splitlines(), 1):
        for pattern, what in bare:
            check(re.search(pattern, line) is None,
                  f"r/R/{file}:{line_number}: {what}, where its REGFIT_* constant belongs:"
                  f" {line.strip()}")


# --- The Fortran module -----------------------------------------------------------

fortran = (src / "regfit_c/regfit_c.f90").read_text().lower()
fortran_types = {"int": "integer(c_int)", "int64_t": "integer(c_int64_t)",
                 "double": "real(c_double)", "double*": "type(c_ptr)"}
for name, fields in structs.items():
    body = re.search(rf"^\s*type, bind\(c\) :: {name}\n(.*?)^\s*end type {name}", fortran,
                     re.M | re.S)
    if check(body is not None, f"regfit_c.f90 has no type, bind(c) :: {name}"):
        given = [(field.strip(), kind.strip())
                 for kind, names in re.findall(r"^\s*(.*?)\s*::\s*(.*?)\s*$", body.group(1), re.M)
                 for field in names.split(",")]
        expected = [(field, fortran_types[t]) for field, t in fields]
        check(given == expected,
              f"type {name} of regfit_c.f90 is {given}, but the struct of regfit_c.h is {expected}")


def outside_parentheses(text, separator=","):
    """TEXT split at each SEPARATOR that is not within parentheses."""
    parts, depth, current = [], 0, ""
    for ch in text:
        depth += (ch == "(") - (ch == ")")
        if ch == separator and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    return parts + [current.strip()] if current.strip() else parts


# How an argument of each C type passes through iso_c_binding: its Fortran
# type, and whether by value.  An accumulator is an opaque pointer, held in
# a type(c_ptr) and passed by value; unsigned char has no kind of its own,
# and c_signed_char's bits are the same.
fortran_arguments = {
    "int": ("integer(c_int)", True), "int64_t": ("integer(c_int64_t)", True),
    "size_t": ("integer(c_size_t)", True), "double": ("real(c_double)", True),
    "void*": ("type(c_ptr)", True), "regfit_accumulator*": ("type(c_ptr)", True),
    "const regfit_accumulator*": ("type(c_ptr)", True),
    "regfit_accumulator**": ("type(c_ptr)", False),
    "int*": ("integer(c_int)", False), "int64_t*": ("integer(c_int64_t)", False),
    "size_t*": ("integer(c_size_t)", False), "double*": ("real(c_double)", False),
    "const double*": ("real(c_double)", False), "char*": ("character(kind=c_char)", False),
    "const char*": ("character(kind=c_char)", False), "const char* const*": ("type(c_ptr)", False),
    "unsigned char*": ("integer(c_signed_char)", False),
    "const unsigned char*": ("integer(c_signed_char)", False),
    "regfit_problem*": ("type(regfit_problem)", False),
    "regfit_diagnosis*": ("type(regfit_diagnosis)", False),
}
fortran_results = {"int": "integer(c_int)", "const char*": "type(c_ptr)", "void": None}
# The module's interfaces, continuation lines joined: name -> (the bound
# name, the dummy arguments, the result's name or None for a subroutine,
# each declared name -> (its type, its attributes)).
joined = re.sub(r"&[ \t]*\n[ \t]*", " ", fortran)
interfaces = {}
for kind, name, dummies, suffix, body in re.findall(
        r"^[ \t]*(function|subroutine) (\w+)\(([^)]*)\)([^\n]*)\n(.*?)^[ \t]*end \1 \2[ \t]*$",
        joined, re.M | re.S):
    bound = re.search(r'bind\(c, name="(\w+)"\)', suffix)
    if bound is None:
        continue
    result = re.search(r"result\((\w+)\)", suffix)
    declared = {}
    for line in body.splitlines():
        m = re.fullmatch(r"\s*(.*?)\s*::\s*(.*?)\s*", line)
        if m is None or m.group(1) == "import":
            continue
        attributes = outside_parentheses(m.group(1))
        for entity in outside_parentheses(m.group(2)):
            declared[re.match(r"\w+", entity).group(0)] = (attributes[0], set(attributes[1:]))
    interfaces[name] = (bound.group(1), [d.strip() for d in dummies.split(",") if d.strip()],
                        result.group(1) if kind == "function" and result else None, declared)
for name, arguments in {name: [(a.group(2), c_type(a.group(1)))
                               for a in (re.fullmatch(r"(.*?)\b(\w+)", part.strip(), re.S)
                                         for part in text.split(","))
                               if text.strip() != "void"]
                        for name, text in re.findall(r"^REGFIT_C_API\s+[^;]*?\b(\w+)\s*\(([^)]*)\)\s*;",
                                                     header, re.M | re.S)}.items():
    where = f"the interface {name} of regfit_c.f90"
    if not check(name in interfaces, f"regfit_c.f90 has no interface bound to {name}"):
        continue
    bound, dummies, result, declared = interfaces[name]
    check(bound == name, f"{where} is bound to {bound}")
    check(dummies == [a for a, _ in arguments],
          f"{where} takes ({', '.join(dummies)}), regfit_c.h ({', '.join(a for a, _ in arguments)})")
    c_result = functions[name][0]
    check(c_result in fortran_results
          and (result is None) == (fortran_results[c_result] is None)
          and (result is None or declared.get(result, ("",))[0] == fortran_results[c_result]),
          f"{where} returns {declared.get(result, ('nothing',))[0] if result else 'nothing'}, but"
          f" regfit_c.h {c_result}")
    for argument, t in arguments:
        kind, attributes = declared.get(argument, ("undeclared", set()))
        wanted, by_value = fortran_arguments.get(t, (f"no Fortran type for {t}", False))
        constant = t.startswith("const ") and not by_value
        check(kind == wanted and ("value" in attributes) == by_value
              and ("intent(in)" in attributes) == constant,
              f"{where} declares {argument} {', '.join([kind] + sorted(attributes))}, but regfit_c.h's"
              f" {t} calls for {wanted}{', value' if by_value else ''}"
              f"{', intent(in)' if constant else ''}")


# --- The lists of exports ---------------------------------------------------------

def symbols_file(path):
    """A Debian symbols file's SONAME and its symbols, name -> version."""
    soname, symbols = None, {}
    for line in path.read_text().splitlines():
        if line.startswith("#") or line.startswith("* "):
            continue
        if not line.startswith(" "):
            check(soname is None, f"{path.name} describes more than one library")
            soname = line.split()[0]
            continue
        name, given = re.fullmatch(r" (\S+)@Base (\S+)", line).groups()
        check(name not in symbols, f"{path.name} lists {name} twice")
        symbols[name] = given
    return soname, symbols


def version_tuple(text):
    return tuple(int(part) for part in text.split("-")[0].split("."))


def mangled_name(symbol):
    """The function's name in an Itanium C++ symbol (_Z7reg_fit...: reg_fit)."""
    m = re.match(r"_Z([0-9]+)", symbol)
    return symbol[m.end():m.end() + int(m.group(1))] if m else symbol


# Each library's exports: its header's functions, the version its header
# gives, and the symbols file that must name those functions, each symbol
# read as the name of its function.  Another list that names the same
# functions (a module-definition file of the DLL, its EXPORTS) is one more
# entry of LISTS.
LISTS = [("regfit_c.h", functions, version, "debian/libregfit-c1.symbols", lambda s: s),
         ("regfit.h", library_functions, library_version, "debian/libregfit1.symbols",
          mangled_name)]
for header_name, declared_functions, header_version, path, function_of in LISTS:
    soname, symbols = symbols_file(src / path)
    check(soname is not None and soname.endswith(f".so.{header_version[0]}"),
          f"{path} describes {soname}, not a library of major version {header_version[0]}")
    named = sorted(function_of(symbol) for symbol in symbols)
    check(named == sorted(declared_functions),
          f"{path} and {header_name} do not name the same functions: only in {path}:"
          f" {sorted(set(named) - set(declared_functions))}, only in {header_name}:"
          f" {sorted(set(declared_functions) - set(named))}")
    check(all(version_tuple(v) <= header_version for v in symbols.values()),
          f"{path} gives versions after {header_name}'s {header_version}: {symbols}")

# The version script: what it makes global is the header's functions
# (tests/check_symbols.sh finds that this is all the library exports).
script = re.sub(r"/\*.*?\*/", "", (src / "regfit_c/exports.map").read_text(), flags=re.S)
sections = dict(re.findall(r"\b(global|local)\s*:\s*([^:}]*?;)\s*(?=global|local|\})", script))
patterns = re.findall(r"([^\s;]+)\s*;", sections.get("global", ""))
check(re.findall(r"([^\s;]+)\s*;", sections.get("local", "")) == ["*"],
      "regfit_c/exports.map does not make everything else local (local: *;)")
check(all(any(fnmatch.fnmatchcase(f, p) for p in patterns) for f in functions),
      f"regfit_c/exports.map exports {patterns}, which leave out"
      f" {[f for f in functions if not any(fnmatch.fnmatchcase(f, p) for p in patterns)]}")
check(all(any(fnmatch.fnmatchcase(f, p) for f in functions) for p in patterns),
      f"regfit_c/exports.map exports {patterns}, of which"
      f" {[p for p in patterns if not any(fnmatch.fnmatchcase(f, p) for f in functions)]}"
      " names no function of regfit_c.h")


for failure in failures:
    print("FAIL:", failure)
if not failures:
    print(f"the copies of regfit_c.h's {len(macros)} numbers, {len(structs)} structs and"
          f" {len(functions)} functions in Python, R and Fortran, and the lists of the"
          " libraries' exports, are the headers'")
sys.exit(1 if failures else 0)
