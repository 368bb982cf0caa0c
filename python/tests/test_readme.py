"""The README's "From Python" shows examples/fit_line.py and what it prints
when run, as printed there, from a folder of its own."""
import shutil

from conftest import TREE, run_python


def indented(text):
    return "".join("    " + line if line.strip() else line
                   for line in text.splitlines(keepends=True))


def readme_section(title):
    text = (TREE / "README.md").read_text()
    start = text.index(f"\n## {title}\n")
    return text[start:text.index("\n## ", start + 1)]


def test_the_readme_shows_the_example_and_what_it_prints(tmp_path):
    section = readme_section("From Python")
    example = TREE / "examples" / "fit_line.py"
    assert indented(example.read_text()) in section, "the README does not show the example"
    shutil.copy(example, tmp_path)
    done = run_python("fit_line.py", cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "", done.stderr
    assert "\nIt prints\n\n" + indented(done.stdout) in section, done.stdout
