"""Every benchmark script of bench/ runs end to end in its smoke mode (the smallest size, one run,
no peer that is not installed already): its imports, inputs and reports keep working. Its
figures are not looked at."""
import os
import pathlib
import subprocess
import sys

import pytest

import nelvo_core

BENCH = pathlib.Path(__file__).resolve().parents[2] / "bench"
PACKAGE_ROOT = str(pathlib.Path(nelvo_core.__file__).resolve().parents[1])
MISSED_STATUS = 3  # a run that completed but missed a goal (bench/_report.py)
SCRIPTS = sorted(path.name for path in BENCH.glob("[!_]*.py"))


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", "") or "libtsan" in os.environ.get("LD_PRELOAD", ""),
                    reason="timing scripts under a sanitizer add nothing to the plain run")
@pytest.mark.long
@pytest.mark.parametrize("script", SCRIPTS)
def test_bench_script_runs(script):
    environment = dict(os.environ, NELVO_BENCH_SMOKE="1", PYTHONPATH=PACKAGE_ROOT)
    environment.pop("NELVO_BENCH_MISSES", None)
    done = subprocess.run([sys.executable, str(BENCH / script)], env=environment, capture_output=True, text=True,
                          timeout=600)
    assert done.returncode in (0, MISSED_STATUS), done.stdout[-2000:] + done.stderr[-3000:]
