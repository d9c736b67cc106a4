"""Python code of our exception classes (a replaced __new__, __init__, __setattr__ or __getattribute__,
a property of a name the module writes or reads) that calls the module again while the module builds
or pickles the exception, round after round, on threads of 1 MiB and 256 KiB and on the main thread:
the rounds end in RecursionError, never in a crash; a __new__ that returns what is not an exception
ends in TypeError, never in SystemError. Each case runs every entry point that raises the class in a
child process (exception_hook_cases.py)."""
import json

import pytest

from case_child import child_stdout
from exception_hook_cases import CLASSES, EDGE_STACKS_KIB, ENTRY_POINTS, HOOKS, applies
from reentrant_call_cases import RUNS


@pytest.mark.parametrize("hook", list(HOOKS))
@pytest.mark.parametrize("class_name", list(CLASSES))
def test_exception_class_hooks_never_crash(class_name, hook):
    lines = [json.loads(line) for line in child_stdout("exception_hook_cases.py", class_name, hook).splitlines()]
    if lines == [[None, hook, "refused"]]:
        return  # the class is immutable: no Python code of its own can run
    entry_points = [name for name in ENTRY_POINTS[class_name] if applies(hook, name)]
    assert [tuple(line[:3]) for line in lines] == [(name, *run) for name in entry_points for run in RUNS], lines
    if hook == "__new__ returns an int":
        wrong = [line for line in lines if line[4] != "not-an-exception"]
    else:
        # The interpreter's limit counts a few levels a round: on 256 KiB the stack runs out first.
        wrong = [line for line in lines if line[3] == 0 or line[4] not in ("recursion-limit", "too-deep")
                 or line[1] == 256 and line[4] != "too-deep"]
    assert not wrong, wrong


@pytest.mark.parametrize("hook", [hook for hook in HOOKS if applies(hook, "pickle.dumps")])
@pytest.mark.parametrize("class_name", list(CLASSES))
def test_pickling_asks_room_only_for_python_code(class_name, hook):
    # Unpatched, __reduce__ runs C alone and answers under as many C-level Python frames as its entry
    # allows; there, with the class's __getattribute__ replaced or a property named args, it would run
    # Python code, and refuses for the stack first, naming it.
    stdout = child_stdout("exception_hook_cases.py", "edge", class_name, hook)
    lines = [json.loads(line) for line in stdout.splitlines()]
    assert [line[0] for line in lines] == EDGE_STACKS_KIB, lines
    refusal = f"RecursionError: calling __getattribute__() of '{class_name}' is too deep for this thread's stack"
    assert all(line[1] >= 0 and line[2] == refusal for line in lines), lines
