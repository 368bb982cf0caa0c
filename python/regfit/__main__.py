"""python3 -m regfit FILE [--csv]: every figure of fitreport's output for a
data file at full precision, as JSON (the default) or CSV; the text report
stays fitreport's own.

Where the results are not a fit, "diagnosis" says what the C interface's
diagnosis found (its code and sentence, and where: the array, row and
column, the value and its rounding bound); the report's figures are printed
wherever the factorization completed, as the program prints them.

Exit status, as fitreport's: 0 the fit succeeded; 1 it failed, its
factorization stopped at a zero or NaN pivot or the counts are refused
(the figures of the echo, reg_fit's result and its sentence are printed);
2 the file cannot be opened or read (the program's message goes to
standard error), or standard output cannot be written; 3 the fit
completed, but the file holds data beyond what its header's counts call
for; 4 the fit completed, but its results are not a fit (the diagnosis
found a value that is not finite, a dependent column or constraint, or a
constraint not met), or the report is not a result: it holds a NaN, or an
infinite estimate, standard error, residual, fitted value or variance (the
program's own rule, from the C interface); 3 wins over 4.
"""
import argparse
import os
import sys
import warnings

from . import _report
from .errors import RegfitError
from .problem import DataLeftWarning, read_problem


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m regfit",
        description="Every figure of fitreport's echo and report for a data file, at full"
                    " precision (the shortest decimal that reads back to the same double):"
                    " JSON by default, NaN and infinities as the strings \"NaN\","
                    " \"Infinity\" and \"-Infinity\".")
    parser.add_argument("file", help="a fitreport data file")
    parser.add_argument("--csv", action="store_true",
                        help="CSV instead of JSON: one figure a row, as record,index,field,value")
    args = parser.parse_args(argv)
    try:
        with warnings.catch_warnings():
            # Told by the exit status, as the program tells it.
            warnings.simplefilter("ignore", DataLeftWarning)
            problem = read_problem(args.file)
        out, status = _report.figures(problem)
    except RegfitError as e:
        print(e, file=sys.stderr)
        return _report.STATUS_FAILED
    try:
        (_report.write_csv if args.csv else _report.write_json)(out, sys.stdout)
        sys.stdout.flush()
    except OSError:
        # Nothing more is written: the interpreter's last flush goes nowhere.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
        return _report.STATUS_FAILED
    return status


if __name__ == "__main__":
    sys.exit(main())
