"""The type stubs of nelvo_core._native against the built module, by mypy's stubtest."""
import os
import pathlib
import subprocess
import sys

import pytest

from nelvo_core import _native

PACKAGE_ROOT = pathlib.Path(__file__).resolve().parents[2] / "python"

# stubtest checks the stubs of the package's submodules too, importing each by name, but the submodules are attributes of `_native`, not
# entries of the module registry: they are entered there for the check.
STUBTEST = """
import sys
from nelvo_core import _native
for name in _native.__all__:
    sys.modules[f"nelvo_core._native.{name}"] = getattr(_native, name)
from mypy.stubtest import main
sys.exit(main())
"""


@pytest.mark.skipif("/build-asan/" in _native.__file__, reason="the stubs are checked once, against make py-test's build")
def test_stubs_match_the_built_module(tmp_path):
    environment = dict(os.environ, PYTHONPATH=str(PACKAGE_ROOT))
    result = subprocess.run([sys.executable, "-c", STUBTEST, "nelvo_core._native"],
                            cwd=tmp_path, env=environment, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
