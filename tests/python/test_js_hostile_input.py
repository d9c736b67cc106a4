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

def run():
    for source in sources:
        print(tp.analyze_browser_source(source, "statement")[0], tp.analyze_browser_source(source, "expression")[0],
              tp.analyze_component_source(source)[0], len(tp.analyze_component_scope_writes(source)), flush=True)

run()
threading.stack_size(256 * 1024)
worker = threading.Thread(target=run)
worker.start()
worker.join()
"""


def test_nested_function_declarations_are_refused_as_too_deep():
    """50,000 nested declarations of every kind are refused, on the main thread and on a
    thread of 256 KiB of stack, rather than overflowing either."""
    assert run_child(DEEP_DECLARATIONS, "") == "False False False 0\n" * 12
