"""The README's "From Python" shows examples/fit_line.py and what it prints
when run, as printed there, from a folder of its own; docs/python.md's
session ("A session") prints what the page shows, and its example of
chunks, exact sums and Dask runs, its assertions holding."""
import re
import shutil

import pytest

from conftest import TREE, run_python


def indented(text):
    return "".join("    " + line if line.strip() else line
                   for line in text.splitlines(keepends=True))


def section(path, title):
    text = path.read_text()
    start = text.index(f"\n## {title}\n")
    end = text.find("\n## ", start + 1)
    return text[start:] if end < 0 else text[start:end]


def readme_section(title):
    return section(TREE / "README.md", title)


def blocks(text):
    """The indented code blocks of a Markdown text, unindented."""
    return [re.sub(r"^    ", "", b, flags=re.M).strip("\n") + "\n"
            for b in re.findall(r"(?:^    .*\n|^\n(?=    ))+", text, re.M)]


def test_the_readme_shows_the_example_and_what_it_prints(tmp_path):
    section = readme_section("From Python")
    example = TREE / "examples" / "fit_line.py"
    assert indented(example.read_text()) in section, "the README does not show the example"
    shutil.copy(example, tmp_path)
    done = run_python("fit_line.py", cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "", done.stderr
    assert "\nIt prints\n\n" + indented(done.stdout) in section, done.stdout


def test_the_session_of_the_python_page_prints_what_the_page_shows(tmp_path):
    for module in ("pandas", "patsy", "scipy"):
        pytest.importorskip(module, reason=f"the session needs {module}, which is not installed")
    text = section(TREE / "docs" / "python.md", "A session")
    found = blocks(text)
    session = next(b for b in found if "import regfit" in b)
    printed = found[found.index(session) + 1]
    assert "\nIt prints\n\n" + indented(printed) in text, "no output after the session"
    (tmp_path / "session.py").write_text(session)
    done = run_python("session.py", cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "", done.stderr
    assert done.stdout == printed


def test_the_example_of_chunks_exact_sums_and_dask_runs(tmp_path):
    pytest.importorskip("dask.array", reason="the example needs dask, which is not installed")
    text = section(TREE / "docs" / "python.md", "Chunks, exact sums and Dask")
    example = next(b for b in blocks(text) if "import regfit" in b)
    assert example.count("assert ") >= 5 and "regfit.dask.fit" in example
    (tmp_path / "example.py").write_text(example)
    done = run_python("example.py", cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "" and done.stdout == "", done.stderr
