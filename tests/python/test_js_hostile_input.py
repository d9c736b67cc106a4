"""The JavaScript analyses under hostile input: each call returns, and refuses, whichever of the
four entry points reads the text. Each case runs in a child process with a generous time bound, so
an endless loop fails the test instead of hanging the run (and eating memory) with it."""
import os
import pathlib
import subprocess
import sys

import pytest

import nelvo_core

PACKAGE_ROOT = str(pathlib.Path(nelvo_core.__file__).resolve().parents[1])
TIME_BOUND = 600

# Prints one line per entry point: whether it answered ok and how many items it listed.
ALL_ENTRY_POINTS = """
import sys
from nelvo_core._native import template_parser as tp
source = sys.stdin.read()
for mode in ("expression", "statement"):
    ok, references = tp.analyze_browser_source(source, mode)
    print(mode, ok, len(references))
ok, references, parameters, writes = tp.analyze_component_source(source)
print("component", ok, len(references) + len(parameters) + len(writes))
print("scope_writes", len(tp.analyze_component_scope_writes(source)))
"""

REFUSED_EVERYWHERE = "expression False 0\nstatement False 0\ncomponent False 0\nscope_writes 0\n"


def run_child(script, source):
    child = subprocess.run([sys.executable, "-c", script], input=source, capture_output=True, text=True,
                           timeout=TIME_BOUND, env=dict(os.environ, PYTHONPATH=PACKAGE_ROOT))
    assert child.returncode == 0, child.stderr[-4000:]
    return child.stdout


# A scanner error on the token after the current one: the lookahead of a private name, of a
# binding property, of an import specifier, of `super.`; any token the scanner refuses does.
@pytest.mark.parametrize("source", [
    '#x "', "#x/*", "#x'", "#x @", "f(#x/*", "#x \\u", "#x `",
    'let {a "', 'for (let {a "', 'function f({a "', 'try {} catch ({a "', "const{i\u20ac", "const{i\U0001F600",
    'import {a "', "import {a @", 'export {a "',
    '({m(){super."', "({m(){super.#", "({m(){super.@",
    'class A { #x "', 'class A { static "', 'x = {async "', 'x = {get "', "x = `${a} #y '",
    'label "', 'async "', "async @",
])
def test_a_scanner_error_in_the_lookahead_ends_the_parse(source):
    assert run_child(ALL_ENTRY_POINTS, source) == REFUSED_EVERYWHERE


NESTED = 50_000

DEEP_DECLARATIONS = f"""
import threading
from nelvo_core._native import template_parser as tp
n = {NESTED}
shapes = ["function f(){{", "async function f(){{", "function* f(){{", "async function* f(){{"]
sources = [shape * n + "}}" * n for shape in shapes]
sources.append("export function f(){{" + "function f(){{" * n + "}}" * (n + 1))
sources.append("$component(function () {{" + "function f(){{" * n + "}}" * (n + 1) + ")")
calls = [lambda source: tp.analyze_browser_source(source, "statement")[0],
         lambda source: tp.analyze_browser_source(source, "expression")[0],
         lambda source: tp.analyze_component_source(source)[0],
         lambda source: len(tp.analyze_component_scope_writes(source))]

def answer(call, source):
    try:
        return repr(call(source))
    except RecursionError as error:
        return "RecursionError: " + str(error)

def run():
    for source in sources:
        print(" | ".join(answer(call, source) for call in calls), flush=True)

run()
threading.stack_size(256 * 1024)
worker = threading.Thread(target=run)
worker.start()
worker.join()
"""

REFUSED_FOR_THE_STACK = "RecursionError: Source nests too deep for this thread's stack"


def test_nested_function_declarations_are_refused_as_too_deep():
    """50,000 nested declarations of every kind are not analysable on the main thread, past the
    nesting limit; on a thread of 256 KiB of stack each call gives that answer or refuses for the
    stack, rather than overflowing it or answering otherwise."""
    lines = [line.split(" | ") for line in run_child(DEEP_DECLARATIONS, "").splitlines()]
    assert len(lines) == 12
    main_thread, small_thread = lines[:6], lines[6:]
    assert main_thread == [["False", "False", "False", "0"]] * 6
    for answers, expected in zip(small_thread, main_thread):
        assert all(found in (want, REFUSED_FOR_THE_STACK) for found, want in zip(answers, expected)), answers
