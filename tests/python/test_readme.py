"""Every Python block of the README runs as written, each on its own, and shows what comes back: each
line that shows a result (`expression  # -> result`) gives that result."""
import ast
import pathlib
import re

import pytest

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"
BLOCK = re.compile(r"^```python\n(.*?)^```$", re.DOTALL | re.MULTILINE)
SHOWN = "  # -> "


def python_blocks():
    blocks = BLOCK.findall(README.read_text(encoding="utf-8"))
    assert blocks, "the README has no Python block"
    return blocks


def run_block(code):
    """Runs the block statement by statement; an expression whose last line shows a result is
    evaluated and compared with it. Returns how many results it compared."""
    lines = code.splitlines()
    namespace = {"__name__": "readme"}
    compared = 0
    for statement in ast.parse(code).body:
        last_line = lines[statement.end_lineno - 1]
        source = ast.get_source_segment(code, statement)
        if SHOWN not in last_line:
            exec(compile(ast.Module([statement], []), "README.md", "exec"), namespace)
            continue
        assert isinstance(statement, ast.Expr), f"a result is shown after an expression only: {source}"
        expected = ast.literal_eval(last_line.split(SHOWN, 1)[1])
        assert eval(compile(source, "README.md", "eval"), namespace) == expected, source
        compared += 1
    return compared


@pytest.mark.parametrize("index", range(len(python_blocks())))
def test_readme_python_block_runs_and_shows_what_comes_back(index):
    assert run_block(python_blocks()[index]) > 0, "the block shows no result"
