"""The installable package: a wheel built by the documented command, installed into a directory of
its own and imported from outside the checkout; the type stubs against the built module."""
import os
import pathlib
import shutil
import subprocess
import sys
import zipfile

import pytest

import nelvo_core
from nelvo_core import _native

REPO = pathlib.Path(__file__).resolve().parents[2]
NATIVE = pathlib.Path(_native.__file__).resolve()

pytestmark = pytest.mark.skipif("/build-asan/" in str(NATIVE),
                                reason="packaging is checked once, against the build tree of make py-test")


def cmake_tree_of_module():
    """The CMake tree that wrote the imported module: the wheel packages it instead of compiling
    the whole project a second time."""
    for tree in REPO.glob("build*/"):
        record = tree / "native_module_path.txt"
        if record.is_file() and pathlib.Path(record.read_text()).resolve() == NATIVE:
            return tree
    pytest.fail(f"no CMake tree under {REPO} records {NATIVE}; run make build")


@pytest.fixture(scope="module")
def wheel_build(tmp_path_factory):
    """The wheel, and what its build printed."""
    # What an sdist would hold, copied so that setuptools' work files stay out of the checkout.
    source = tmp_path_factory.mktemp("source")
    for name in ("pyproject.toml", "setup.py", "setup.cfg", "README.md"):
        shutil.copy(REPO / name, source / name)
    shutil.copytree(REPO / "python", source / "python",
                    ignore=shutil.ignore_patterns("_native*.so", "__pycache__", "*.egg-info"))
    dist = tmp_path_factory.mktemp("dist")
    environment = dict(os.environ, NELVO_CMAKE_BUILD_DIR=str(cmake_tree_of_module()))
    result = subprocess.run([sys.executable, "-m", "build", "--no-isolation", "--wheel", "--outdir", str(dist),
                             str(source)], env=environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    (built,) = dist.glob("nelvo_core-*.whl")
    return built, result.stdout + result.stderr


@pytest.fixture(scope="module")
def wheel(wheel_build):
    return wheel_build[0]


@pytest.fixture(scope="module")
def installed(wheel, tmp_path_factory):
    target = tmp_path_factory.mktemp("site")
    subprocess.run([sys.executable, "-m", "pip", "install", "--quiet", "--no-index", "--no-deps", "--target",
                    str(target), str(wheel)], check=True)
    return target


def test_wheel_holds_the_stripped_module_stubs_and_marker(wheel):
    names = zipfile.ZipFile(wheel).namelist()
    assert wheel.name == f"nelvo_core-{nelvo_core.__version__}-cp311-cp311-linux_x86_64.whl"
    (module,) = [name for name in names if name.startswith("nelvo_core/_native") and name.endswith(".so")]
    assert "nelvo_core/__init__.py" in names and "nelvo_core/py.typed" in names
    assert {"nelvo_core/_native.pyi"} | {f"nelvo_core/_native_{name}.pyi" for name in _native.__all__} <= set(names)
    with zipfile.ZipFile(wheel) as archive, archive.open(module) as packed:
        assert b".debug_info" not in packed.read()


def test_wheel_build_declares_every_file_it_packs(wheel_build):
    # setuptools warns of files it packs from a directory that is not a declared package, and
    # says a later version will leave them out.
    _, output = wheel_build
    assert "as data is deprecated" not in output and "would be ignored" not in output, output


SMOKE_TEST = r"""
import sys, nelvo_core
from nelvo_core._native import html_transform, i18n, safe_eval, template_formatter, template_parser
assert nelvo_core.__file__.startswith(sys.argv[1]) and nelvo_core._native.__file__.startswith(sys.argv[1])
print(nelvo_core.__version__)
print(template_parser.parse_template("<p>{{ x }}</p>").used_variables[0].content)
print(safe_eval.safe_eval("x"))
print(template_formatter.format_template("<p>{{x}}</p>").strip())
print(html_transform.mark_html("<p>a</p>", ["data-c"], "n-id")[0])
print(i18n.canonicalize_locale("en-us"))
"""


def test_installed_package_runs_outside_the_checkout(installed, tmp_path):
    environment = {"PATH": os.environ["PATH"], "PYTHONPATH": str(installed)}
    result = subprocess.run([sys.executable, "-c", SMOKE_TEST, str(installed)], cwd=tmp_path, env=environment,
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == [
        nelvo_core.__version__, "x", "variable(context, source, (0, 1), 'x')", "<p>{{ x }}</p>",
        "['<p data-c=\"\">a</p>']", "en-US",
    ]
