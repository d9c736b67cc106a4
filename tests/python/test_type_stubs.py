"""The type stubs of nelvo_core._native against the built module: mypy's stubtest, and `mypy --strict`
accepting exactly the imports and calls that work at run time."""
import os
import pathlib
import subprocess
import sys

import pytest

from nelvo_core import _native

PACKAGE_ROOT = pathlib.Path(__file__).resolve().parents[2] / "python"

pytestmark = pytest.mark.skipif("/build-asan/" in _native.__file__,
                                reason="the stubs are checked once, against make py-test's build")

# Each submodule's stub is a module of its own that exists only for type checkers; stubtest imports
# every module it checks, so the submodules are entered under those names for the check.
STUBTEST = """
import sys
from nelvo_core import _native
for name in _native.__all__:
    sys.modules[f"nelvo_core._native_{name}"] = getattr(_native, name)
from mypy.stubtest import main
sys.exit(main())
"""


def test_stubs_match_the_built_module(tmp_path):
    modules = ["nelvo_core._native"] + [f"nelvo_core._native_{name}" for name in _native.__all__]
    environment = dict(os.environ, PYTHONPATH=str(PACKAGE_ROOT))
    result = subprocess.run([sys.executable, "-c", STUBTEST, *modules],
                            cwd=tmp_path, env=environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr


# (what it shows, the code, whether it runs); what runs must pass `mypy --strict` and what fails
# must be refused by it.
SNIPPETS = [
    ("submodule from the module", "from nelvo_core._native import i18n\n"
                                  "direction: str | None = i18n.locale_direction(i18n.canonicalize_locale('ar'))\n",
     True),
    ("submodule as an attribute", "import nelvo_core._native\n"
                                  "nelvo_core._native.template_parser.parse_template('<p>{{ x }}</p>')\n", True),
    ("dotted from-import", "from nelvo_core._native.i18n import CatalogCompiler\n", False),
    ("dotted import", "import nelvo_core._native.template_parser\n", False),
    ("argument of the wrong type", "from nelvo_core._native import safe_eval\nsafe_eval.safe_eval(1)\n", False),
]


@pytest.fixture(scope="module")
def mypy_errors(tmp_path_factory):
    """The errors of one `mypy --strict` run over every snippet, by snippet."""
    directory = tmp_path_factory.mktemp("snippets")
    for index, (_, code, _) in enumerate(SNIPPETS):
        (directory / f"snippet_{index}.py").write_text(code)
    environment = dict(os.environ, MYPYPATH=str(PACKAGE_ROOT))
    result = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(directory / ".cache"),
                             *sorted(path.name for path in directory.glob("snippet_*.py"))],
                            cwd=directory, env=environment, capture_output=True, text=True)
    assert result.returncode in (0, 1), result.stdout + result.stderr  # 1: errors found, 2: mypy failed
    return {index: [line for line in result.stdout.splitlines() if line.startswith(f"snippet_{index}.py:")]
            for index in range(len(SNIPPETS))}


@pytest.mark.parametrize("index", range(len(SNIPPETS)), ids=[what for what, _, _ in SNIPPETS])
def test_the_type_checker_accepts_what_runs(index, mypy_errors):
    _, code, runs = SNIPPETS[index]
    try:
        exec(compile(code, f"snippet_{index}.py", "exec"), {})
    except (ImportError, TypeError):
        ran = False
    else:
        ran = True
    assert ran == runs
    assert (mypy_errors[index] == []) == runs, mypy_errors[index]
