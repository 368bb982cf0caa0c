"""python3 -m regfit: every figure of the program's output at full precision,
as JSON or CSV, with the program's exit statuses and what the diagnosis of
the fit found.  Formatted as the program formats them, the figures print its
output byte for byte."""
import csv
import io
import json
import math
import os
import subprocess

import pytest

from regfit import _native
from regfit.__main__ import main
from conftest import TREE, bits, expected_found, golden_params, run, run_python

# The program's messages for the fit's result codes.
FIT_MESSAGES = {1: "No solution possible with these data",
                2: "You specified a negative number of comstraints",
                3: "The number of parameters must be positive",
                4: "There must be more datapoints than parameters",
                5: "There must be fewer constraints than parameters"}


def number(v):
    return float(v) if isinstance(v, str) else v


def run_main(capsys, *args):
    status = main([str(a) for a in args])
    out = capsys.readouterr()
    return status, out.out, out.err


def report(out):
    """The program's output, from the figures, in its formats."""
    lines = ["npt = %d, npr = %d, nc = %d" % (out["npt"], out["npr"], out["nc"])]
    for k, o in enumerate(out["observations"]):
        lines.append("%d: w = %f  y = %f" % (k, number(o["w"]), number(o["y"]))
                     + "".join("  x(%d) = %f" % (j, number(v)) for j, v in enumerate(o["x"])))
    lines.append("ss = %f" % number(out["ss"]))
    for q, c in enumerate(out["constraints"]):
        lines.append("%d: d = %f" % (q, number(c["d"]))
                     + "".join("  c(%d) = %f" % (j, number(v)) for j, v in enumerate(c["c"])))
    if out["result"] != 0:
        return "\n".join(lines + [FIT_MESSAGES[out["result"]]]) + "\n"
    for j, p in enumerate(out["parameters"]):
        lines.append("  par(%d) = %.9f %.9f" % (j, number(p["estimate"]), number(p["se"])))
    f = {name: number(out[name]) for name in ("rsq", "reg_ms", "f", "res_ms", "res_stdev")}
    lines.append("R-sq = %f" % f["rsq"])
    lines.append("Reg. MS = %f F = %f" % (f["reg_ms"], f["f"]))
    lines.append("Res. MS = %.9f  Res.Stdev. = %.9f" % (f["res_ms"], f["res_stdev"]))
    for k, o in enumerate(out["fits"]):
        lines.append("%d: y = %f %f %f %f" % (k, *(number(o[n]) for n in
                                                  ("residual", "fitted", "variance", "se"))))
    return "\n".join(lines) + "\n"


# The arrays of the JSON's diagnosis, as regfit_diagnosis numbers them.
ARGUMENTS = {"x": 1, "y": 2, "w": 3, "c": 4, "d": 5}


def found(out):
    """The JSON's diagnosis as the golden files write it, or None."""
    diagnosis = out.get("diagnosis")
    if diagnosis is None:
        return None
    return {"argument": str(ARGUMENTS.get(diagnosis.get("argument"), 0)),
            "row": str(diagnosis.get("row", -1)), "column": str(diagnosis.get("column", -1)),
            "value": bits(number(diagnosis["value"])),
            "bound": bits(number(diagnosis.get("bound", 0.0)))}


@pytest.mark.parametrize("golden", golden_params())
def test_the_figures_are_the_librarys_and_print_the_programs_output(golden, capsys, fitreport):
    source = TREE / golden["source"]
    status, text, err = run_main(capsys, source)
    out = json.loads(text)
    assert err == ""
    program = run(fitreport, source, capture_output=True, text=True)
    assert status == program.returncode
    assert report(out) == program.stdout
    assert out["result"] == int(golden["result"])
    assert found(out) == (expected_found(golden) if "row" in golden else None)
    if out["result"] != 0:
        return
    assert bits(number(out["ss"])) == golden["ss"]
    for name in ("rsq", "reg_ms", "f", "res_ms", "res_stdev"):
        assert bits(number(out[name])) == golden[name], name
    for j, p in enumerate(out["parameters"]):
        assert bits(number(p["se"])) == golden[f"se[{j}]"]
    for k, o in enumerate(out["fits"]):
        assert [bits(number(o[n])) for n in ("residual", "fitted", "variance")] == [
            golden[f"{n}[{k}]"] for n in ("resid", "fitted", "var")]
    assert out["data_left"] == (golden["data_left"] == "1")


def test_no_number_of_json_is_nan_or_infinite(capsys):
    status, text, _ = run_main(capsys, TREE / "examples" / "line-exact-fit.dat")
    assert status == 0
    out = json.loads(text, parse_constant=lambda name: pytest.fail(f"JSON holds {name}"))
    assert out["f"] == "Infinity" and out["res_ms"] == 0.0
    nan = json.loads(run_main(capsys, TREE / "tests" / "cli" / "nan-observation.in")[1])
    assert nan["rsq"] == "NaN" and math.isnan(float(nan["rsq"]))


def test_csv_holds_the_figures_of_the_json(capsys):
    source = TREE / "tests" / "bindings" / "data" / "gen-25-3-0-5.dat"
    out = json.loads(run_main(capsys, source)[1])
    status, text, _ = run_main(capsys, source, "--csv")
    assert status == 0
    rows = list(csv.DictReader(io.StringIO(text)))
    value = {(r["record"], r["index"], r["field"]): r["value"] for r in rows}
    assert len(value) == len(rows)
    assert value[("header", "", "npt")] == "25"
    assert value[("observation", "24", "x(2)")] == repr(out["observations"][24]["x"][2])
    assert value[("parameter", "1", "se")] == repr(out["parameters"][1]["se"])
    assert value[("statistic", "", "Res.Stdev.")] == repr(out["res_stdev"])
    assert value[("fit", "7", "variance")] == repr(out["fits"][7]["variance"])
    assert value[("file", "", "data_left")] == "0"
    assert len(rows) == 3 + 25 * 5 + 1 + 1 + 3 * 2 + 5 + 25 * 4 + 1
    failed = list(csv.reader(io.StringIO(run_main(capsys, TREE / "examples" /
                                             "singular-design.dat", "--csv")[1])))
    singular = "the bordered normal equations have an exact zero pivot: no solution"
    assert failed[-7:] == [
        ["fit", "", "result", "1"], ["fit", "", "message", singular],
        ["diagnosis", "", "code", "1"], ["diagnosis", "", "cause", singular],
        ["diagnosis", "", "column", "1"], ["diagnosis", "", "value", "0.0"],
        ["diagnosis", "", "bound", "0.0"]]
    diagnosed = list(csv.DictReader(io.StringIO(run_main(
        capsys, TREE / "tests" / "cli" / "copy-of-a-column.in", "--csv")[1])))
    diagnosis = [(r["field"], r["value"]) for r in diagnosed if r["record"] == "diagnosis"]
    assert [field for field, _ in diagnosis] == ["code", "cause", "column", "value", "bound"]
    assert diagnosis[0] == ("code", "15") and diagnosis[2] == ("column", "3")
    assert diagnosed[-1] == {"record": "file", "index": "", "field": "data_left", "value": "0"}


def test_files_that_cannot_be_read_end_with_status_2_and_the_programs_message(
        capsys, tmp_path, fitreport):
    bad = tmp_path / "bad.dat"
    bad.write_text("2 1 0\n1 2 3\n1 1.5x 2\n")
    program = run(fitreport, bad, capture_output=True, text=True)
    assert run_main(capsys, bad) == (2, "", program.stdout.splitlines()[-1] + "\n")
    missing = tmp_path / "missing.dat"
    assert run_main(capsys, missing) == (2, "", f"Error in opening {missing}\n")


def test_the_module_runs_as_a_program_with_its_statuses(tmp_path):
    def module(*args, stdout=subprocess.PIPE):
        return run_python("-m", "regfit", *args, stdout=stdout, stderr=subprocess.PIPE,
                          text=True)

    done = module(TREE / "examples" / "line.dat")
    assert done.returncode == 0 and json.loads(done.stdout)["npt"] == 4
    assert module(TREE / "examples" / "singular-design.dat").returncode == 1
    assert module(TREE / "tests" / "cli" / "trailing-text.in").returncode == 3
    assert module(TREE / "tests" / "cli" / "copy-of-a-column.in").returncode == 4
    with open(os.devnull if not os.path.exists("/dev/full") else "/dev/full", "w") as full:
        unwritable = module(TREE / "examples" / "line.dat", stdout=full)
    assert unwritable.returncode == 2 and unwritable.stderr == ""
    assert module().returncode == 2


@pytest.mark.parametrize("name, result, diagnosis", [
    ("copy-of-a-column", 0, {"code": 15, "column": 3}),
    ("sum-of-two-columns", 0, {"code": 15, "column": 2}),
    ("inconsistent-constraints", 0, {"code": 16, "row": 1}),
    ("constraint-three-times-another", 0, {"code": 16, "row": 1}),
    ("constraint-in-tiny-units", 0, {"code": 17, "row": 0}),
    ("nan-observation", 0, {"code": 14, "argument": "y", "row": 1, "value": "NaN"}),
    ("nan-regressor-zero-weight", 1, {"code": 14, "argument": "x", "row": 1, "column": 1,
                                      "value": "NaN"}),
    ("infinite-weight", 1, {"code": 14, "argument": "w", "row": 0, "value": "Infinity"}),
    ("identical-constraints", 1, {"code": 1, "row": 1, "value": 0.0, "bound": 0.0}),
])
def test_the_json_names_the_cause_of_results_that_are_not_a_fit(capsys, name, result,
                                                                 diagnosis):
    """The code and its sentence, and where: the exit status is the
    program's, 4 where the factorization completed and 1 where it did not."""
    source = TREE / "tests" / "cli" / f"{name}.in"
    status, text, _ = run_main(capsys, source)
    out = json.loads(text)
    assert out["result"] == result
    assert status == (4 if result == 0 else 1)
    assert status == int((TREE / "tests" / "cli" / f"{name}.status").read_text())
    assert {k: out["diagnosis"][k] for k in diagnosis} == diagnosis
    assert out["diagnosis"]["cause"] == _native.message(diagnosis["code"])
    assert ("parameters" in out) == (result == 0)
    found = out["diagnosis"]
    if found["code"] in (15, 16):
        assert number(found["value"]) <= number(found["bound"])
    elif found["code"] == 17:
        assert abs(number(found["value"])) > number(found["bound"])


def test_a_fit_the_diagnosis_passes_has_no_diagnosis(capsys):
    out = json.loads(run_main(capsys, TREE / "examples" / "line-constrained.dat")[1])
    assert out["result"] == 0 and "diagnosis" not in out
