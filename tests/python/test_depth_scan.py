"""Every public callable of the module under every depth of C-level Python frames on small stacks,
from none until it is refused on entry: each of its calls gives the main thread's answer or a refusal
for the stack in the type and words depth_scan_cases.STACK_REFUSALS allows, never a crash, never
another answer. The calls are depth_scan_calls.py's table, which must name every callable.

The stacks are threads of 32, 48, 64 and 128 KiB and the main thread of a child started under
`ulimit -s 128` and `256`, taken in turn over the callables, so that every stack meets every kind of
callable over the run: a function, constructor or method of the table's CALLS is scanned on two of
them, a getter or slot on one, and in the sanitized build each callable on one.
NELVO_DEPTH_SCAN=full scans every callable on every stack (for dev runs: about five times as long,
and in the sanitized build six)."""
import json
import os
import subprocess
import sys

import pytest

from case_child import HERE
from depth_scan_calls import CALLS, calls_of, callable_names
from depth_scan_cases import SANITIZED

STACKS = ["thread-32", "thread-48", "thread-64", "thread-128", "main-128", "main-256"]
FULL = os.environ.get("NELVO_DEPTH_SCAN") == "full"
# Calls per child: a child scans one stack, so it runs at most some hundreds of depths of each call.
BATCH_CALLS = 40 if SANITIZED else 60
# A crash ends the child; the scan goes on past it in a new child, at the next depth, and after a
# call's third crash at its next call.
CRASHES_PER_CALL = 3
SKIPPED = 1 << 30


def stacks_of(index, path):
    """The stacks of the callable `path`, at `index` in name order, in turn: with a second one half
    the list away (one of 32 to 64 KiB with one of more) for the table's own calls."""
    if FULL:
        return STACKS
    first = STACKS[index % len(STACKS)]
    if SANITIZED or path not in CALLS:
        return [first]
    return [first, STACKS[(index + len(STACKS) // 2) % len(STACKS)]]


def batches():
    """(stack, callables) of each child, each child's callables holding about BATCH_CALLS calls."""
    on_stack = {stack: [] for stack in STACKS}
    for index, path in enumerate(sorted(callable_names())):
        for stack in stacks_of(index, path):
            on_stack[stack].append(path)
    found = []
    for stack, paths in on_stack.items():
        batch, calls = [], 0
        for path in paths:
            batch.append(path)
            calls += len(calls_of(path))
            if calls >= BATCH_CALLS:
                found.append((stack, batch))
                batch, calls = [], 0
        if batch:
            found.append((stack, batch))
    return found


def child(stack, paths, after):
    """The case script on STACK: a main thread of KIB KiB is the child's own, set before it starts."""
    kind, kib = stack.split("-")
    command = [sys.executable, str(HERE / "depth_scan_cases.py"), stack, *paths, *after]
    if kind == "main":
        command = ["bash", "-c", f'ulimit -s {kib} && exec "$@"', "bash", *command]
    return subprocess.run(command, capture_output=True, text=True, timeout=1800,
                          env=os.environ | {"PYTHONPATH": os.pathsep.join(sys.path)})


def report(stderr):
    """What a crashed child wrote: from the sanitizer's report on, if there is one."""
    start = stderr.find("ERROR: AddressSanitizer")
    return stderr[start:start + 1500] if start >= 0 else stderr[-1500:]


def scan(stack, paths):
    """The lines of the scan of `paths` on `stack` but its progress, and where it crashed: each crash
    as [callable, call, depth, how the child ended, what it wrote to stderr]."""
    lines, crashes, after = [], [], []
    while True:
        ended = child(stack, paths, after)
        at = None
        for text in ended.stdout.splitlines():
            line = json.loads(text)
            if line[0] == "at":
                at = line[1:]
            else:
                lines.append(line)
        if ended.returncode == 0 and lines and lines[-1] == ["done"]:
            return lines, crashes
        assert at is not None, (ended.returncode, ended.stderr[-3000:])
        crashes.append(at + [ended.returncode, report(ended.stderr)])
        again = sum(crash[:2] == at[:2] for crash in crashes) >= CRASHES_PER_CALL
        after = ["--after", at[0], at[1], str(SKIPPED if again else at[2])]


@pytest.mark.long
@pytest.mark.parametrize("stack, paths", batches(), ids=lambda value: value if isinstance(value, str) else value[0])
def test_every_depth_answers_or_refuses_for_the_stack(stack, paths):
    lines, crashes = scan(stack, paths)
    wrong = [line[1:] for line in lines if line[0] == "wrong"]
    assert not crashes and not wrong, "\n".join(
        [f"crash: {path} {call!r} at depth {depth} on {stack}: {status}\n{stderr}"
         for path, call, depth, status, stderr in crashes] +
        [f"{verdict}: {path} {call!r} at depths {first}-{last} on {stack}: {json.dumps(found)}; "
         f"main thread: {json.dumps(expected)}" for path, call, first, last, verdict, found, expected in wrong])
    scanned = {(line[1], line[2]) for line in lines if line[0] == "scanned"}
    assert scanned == {(path, name) for path in paths for name in calls_of(path)}


def test_the_table_names_every_public_callable():
    # A new function, constructor or method of the module must be given calls in the table, and a
    # new class samples on which its getters and slots are called.
    names = callable_names()
    assert len(names) == len(set(names))
    assert [path for path in names if not calls_of(path)] == []
    assert set(CALLS) <= set(names), "the table names a callable the module does not have"

