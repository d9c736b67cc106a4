"""The JavaScript analyses under hostile input: each call returns, and refuses, whichever of the
four entry points reads the text. Each case runs in a child process with a generous time bound, so
an endless loop fails the test instead of hanging the run (and eating memory) with it."""
import json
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


# Prints, for the main thread and then threads of 32 to 128 KiB of stack, what each entry point answers
# for the source on stdin (its answer, or the type and words of its exception), and whether the thread
# reads a plain name at all (a sanitizer's frames leave a small thread no room for any parse).
ON_SMALL_STACKS = """
import _thread, json, sys, threading
from nelvo_core._native import template_parser as tp
source = sys.stdin.read()

def answers(text):
    found = []
    for call in (lambda: tp.analyze_browser_source(text, "expression"), lambda: tp.analyze_browser_source(text, "statement"),
                 lambda: tp.analyze_component_source(text), lambda: tp.analyze_component_scope_writes(text)):
        try:
            found.append(repr(call()))
        except Exception as error:
            found.append([type(error).__name__, str(error)])
    return found

def on_this_thread():
    return answers(source), all(isinstance(answer, str) for answer in answers("x"))

def on_thread(size):
    found, done = [], _thread.allocate_lock()
    done.acquire()
    def run():
        try:
            found.append(on_this_thread())
        finally:
            done.release()
    threading.stack_size(size)
    _thread.start_new_thread(run, ())
    done.acquire()
    return found[0]

print(json.dumps([on_this_thread()] + [on_thread(kib << 10) for kib in (32, 48, 64, 128)]))
"""

DEEP = 500


@pytest.mark.parametrize("source, verdict_everywhere", [
    # Valid, and deeper than a small thread's stack reads: that thread refuses, never "not analysable".
    ("x = " + "(" * DEEP + "a.b + c" + ")" * DEEP + ";", False),
    ("$component(function ({ scope }) { scope.x = " + "[" * DEEP + "1" + "]" * DEEP + "; })", False),
    ("x = /" + "[" * 201 + "a" + "]" * 201 + "/v;", False),  # the deepest classes a pattern may nest
    # Past the nesting limit: not analysable where a stack reads that deep, refused where none does.
    ("x = " + "(" * 1001 + "1" + ")" * 1001 + ";", False),
    # Invalid before it nests: the same verdict on every thread.
    ("let let = 1; x = " + "(" * DEEP + "1" + ")" * DEEP + ";", True),
    ("x = /[/v; " + "{" * DEEP + "}" * DEEP, True),
], ids=["parentheses", "scope write in arrays", "v-flag classes", "past the nesting limit", "invalid name first",
        "unterminated pattern first"])
def test_small_stacks_answer_as_the_main_thread_or_refuse_for_the_stack(source, verdict_everywhere):
    (main_thread, _), *threads = json.loads(run_child(ON_SMALL_STACKS, source))
    assert all(not isinstance(answer, list) for answer in main_thread), main_thread
    for answers, reads_a_name in threads:
        for answer, expected in zip(answers, main_thread):
            if answer == expected:
                continue
            assert not (verdict_everywhere and reads_a_name), (answer, expected)
            kind, words = answer
            assert kind == "RecursionError" and "too deep for this thread's stack" in words, answer
