"""Every entry point on the deepest input it accepts, and on far deeper input, on threads of
128 KiB to 1 MiB of stack (`threading.stack_size`) and on the main thread: the result it gives on
the main thread or its usual nested-too-deeply error, never a crash. Each case runs in a child
process (thread_stack_cases.py), so that a crash fails the case instead of ending the run."""
import os
import pathlib
import subprocess
import sys

import pytest

from thread_stack_cases import CASES

HERE = pathlib.Path(__file__).parent


@pytest.mark.parametrize("case", list(CASES))
def test_deepest_inputs_never_crash_on_small_thread_stacks(case):
    child = subprocess.run([sys.executable, str(HERE / "thread_stack_cases.py"), case], capture_output=True,
                           text=True, env=os.environ | {"PYTHONPATH": os.pathsep.join(sys.path)}, timeout=600)
    assert child.returncode == 0, f"child ended with {child.returncode}: {child.stdout[-2000:]}{child.stderr[-2000:]}"
    lines = child.stdout.splitlines()
    assert len(lines) == 10, child.stdout
    wrong = [line for line in lines if line.split(" ", 3)[2] not in ("same", "too-deep")]
    assert not wrong, wrong
