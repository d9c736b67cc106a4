"""Python code that a call runs and that calls the module again, round after round, on threads of
1 MiB and 256 KiB and on the main thread: the rounds end in RecursionError, the interpreter's or a
refusal that says the thread's stack is the cause, never in a crash. Each case runs in a child
process (reentrant_call_cases.py)."""
import json

import pytest

from case_child import child_stdout
from reentrant_call_cases import CASES, RUNS


@pytest.mark.parametrize("case", list(CASES))
def test_reentrant_python_code_never_crashes(case):
    stdout = child_stdout("reentrant_call_cases.py", case)
    lines = [json.loads(line) for line in stdout.splitlines()]
    assert [tuple(line[:2]) for line in lines] == RUNS, stdout
    wrong = [line for line in lines if line[3] not in ("recursion-limit", "too-deep")]
    assert not wrong, wrong
    # The interpreter's limit counts about one level a round: on 256 KiB the stack runs out first.
    small = [line for line in lines if line[0] == 256]
    assert all(line[3] == "too-deep" for line in small), small
    assert all(line[2] > 0 for line in lines), lines
