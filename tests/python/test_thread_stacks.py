"""Every entry point on the deepest input it accepts, and on far deeper input, on threads of
128 KiB to 1 MiB of stack (`threading.stack_size`) and on the main thread: the result it gives on
the main thread or its usual nested-too-deeply error, never a crash. Each case runs in a child
process (thread_stack_cases.py), so that a crash fails the case instead of ending the run."""
import json
import os
import subprocess
import sys

import pytest

from case_child import child_stdout
from thread_stack_cases import CASES


@pytest.mark.long
@pytest.mark.parametrize("case", list(CASES))
def test_deepest_inputs_never_crash_on_small_thread_stacks(case):
    stdout = child_stdout("thread_stack_cases.py", case)
    lines = stdout.splitlines()
    assert len(lines) == 10, stdout
    wrong = [line for line in lines if line.split(" ", 3)[2] not in ("same", "too-deep")]
    assert not wrong, wrong


PYTHON_IN_TEMPLATES = r"""
import json, sys, threading
from nelvo_core._native import template_formatter

def on_small_stack(source):
    found = []
    def run():
        try:
            template_formatter.format_template(source)
            found.append(None)
        except template_formatter.TemplateFormatError as error:
            found.append([error.code, error.message, error.range])
    threading.stack_size(128 << 10)
    worker = threading.Thread(target=run)
    worker.start()
    worker.join()
    return found[0]

for form in sys.argv[1:]:
    for depth in range(1, 193):
        expression = "f(" * depth + "y" + ")" * depth
        source = form.replace("EXPRESSION", expression)
        print(json.dumps([source.index(expression), len(expression), on_small_stack(source)]), flush=True)
"""


@pytest.mark.parametrize("form", ["<p>{{ EXPRESSION }}</p>", '<p n-if="EXPRESSION"></p>'])
def test_python_too_deep_for_the_formatter_is_unsupported_at_the_expression(form):
    # On a 128 KiB thread the template parser reads deeper calls than the formatter can lay out:
    # the formatter refuses them as unsupported at the expression, not as a fault of its own. Calls
    # too deep for the parser on this stack are refused for the stack too, never as a syntax error:
    # they nest less deep than Python's limit.
    child = subprocess.run([sys.executable, "-c", PYTHON_IN_TEMPLATES, form], capture_output=True, text=True,
                           env=os.environ | {"PYTHONPATH": os.pathsep.join(sys.path)}, timeout=600)
    assert child.returncode == 0, child.stderr[-2000:]
    placed = 0
    for line in child.stdout.splitlines():
        start, size, refusal = json.loads(line)
        if refusal is None:
            continue
        code, message, where = refusal
        assert code == "nelvo.format.unsupported" and "too deep for this thread's stack" in message, refusal
        if message != "Python expression is too deep for this thread's stack to be formatted.":
            assert where is None, refusal  # the parser's refusal, before the formatter places anything
            continue
        # A refusal met on a later pass has no range into the input.
        assert where in (None, [start, start + size])
        placed += where is not None
    # Under a sanitizer's margin the template parser refuses first.
    assert placed or "asan" in os.environ.get("LD_PRELOAD", "")
