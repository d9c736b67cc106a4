"""The `ok` of the JavaScript analyses against V8, the browser's own parser, through Debian's nodejs.

V8 compiles each wrapped text as a module (every early error checked, nothing run). Inputs: the
JavaScript of the machine's Debian packages, each file cut at several places, and random token
edits of the files (one token deleted, duplicated, or swapped with the next), which give the
half-typed and broken code authors write. Beside them, generated texts where a line break may
end an arrow function's statement (js_arrow_line_breaks) or stand between `async` and `of` in a
for loop's head (js_for_async_of). Needs only node: `make test` runs a sample, and
NELVO_JS_ORACLE=full (`make js-oracle`) the whole corpus with at least 100,000 edits and every
generated text; NELVO_JS_ORACLE_SEED picks other edits.
"""
import itertools
import os
import pathlib
import random
import re
import shutil

import pytest

import js_arrow_line_breaks
import js_corpus
import js_for_async_of
from test_browser_source import COMPONENT_VALIDITY_CASES, VALIDITY_CASES

from nelvo_core._native import template_parser

ORACLE = pathlib.Path(__file__).resolve().parents[2] / "tools" / "js-oracle" / "v8.mjs"
FULL = os.environ.get("NELVO_JS_ORACLE") == "full"
SAMPLE_FILES = 12
EDITS = 100_000 if FULL else 600
SEED = int(os.environ.get("NELVO_JS_ORACLE_SEED", "49"))  # another seed gives other edits
CUTS = 8 if FULL else 3
MAX_FILE_BYTES = 400_000
MAX_EDITED_FILE_BYTES = 24_000
BATCH = 64
ARROW_LINE_BREAK_STRIDE = 1 if FULL else 61  # every text in `make js-oracle`, else one in 61
FOR_ASYNC_OF_STRIDE = 1 if FULL else 7  # every text in `make js-oracle`, else one in 7

WRAPPERS = {
    "expression": ("async function __nelvo_browser_expression__() { return (\n", "\n); }"),
    "statement": ("async function __nelvo_browser_expression__() {\n", "\n}"),
}

pytestmark = pytest.mark.skipif(shutil.which("node") is None, reason="node is not installed")

# What authors' tokens look like, closely enough to cut texts at token boundaries: names, numbers,
# strings, template pieces, comments, and punctuators longest first.
TOKEN = re.compile(r"""
    //[^\n]* | /\*.*?\*/
  | "(?:\\.|[^"\\\n])*" | '(?:\\.|[^'\\\n])*' | `(?:\\.|[^`\\$]|\$(?!\{))*(?:`|\$\{)
  | [A-Za-z_$\u0080-\uffff][\w$\u0080-\uffff]*
  | \d[\w.]* | \.\d\w*
  | >>>=|\.\.\.|===|!==|\*\*=|<<=|>>=|>>>|&&=|\|\|=|\?\?=
  | =>|==|!=|<=|>=|&&|\|\||\?\?|\?\.|\+\+|--|\+=|-=|\*=|/=|%=|&=|\|=|\^=|\*\*|<<|>>
  | \S
""", re.VERBOSE | re.DOTALL)


def read_corpus():
    sources = []
    for path in js_corpus.corpus_files(MAX_FILE_BYTES, SAMPLE_FILES, FULL):
        try:
            source = pathlib.Path(path).read_text(encoding="utf-8")
        except (UnicodeDecodeError, OSError):
            continue
        if not any(0xD800 <= ord(c) <= 0xDFFF for c in source):
            sources.append((path, source))
    return sources


@pytest.fixture(scope="module")
def v8():
    peer = js_corpus.NodePeer(["--experimental-vm-modules", "--no-warnings", "--stack-size=4000", str(ORACLE)])
    yield peer
    peer.close()


def native_ok(source, mode):
    if mode == "component":
        return template_parser.analyze_component_source(source)[0]
    return template_parser.analyze_browser_source(source, mode)[0]


def wrapped(source, mode):
    if mode == "component":
        return source
    prefix, suffix = WRAPPERS[mode]
    return prefix + source + suffix


class Differential:
    """Asks V8 in batches and keeps the inputs on which `ok` differs."""

    def __init__(self, v8):
        self.v8 = v8
        self.pending = []
        self.compared = 0
        self.mismatches = []

    def add(self, source, mode, label):
        self.pending.append((source, mode, label))
        if len(self.pending) >= BATCH:
            self.flush()

    def flush(self):
        verdicts = self.v8.ask({"modules": [wrapped(source, mode) for source, mode, _ in self.pending]})
        for (source, mode, label), verdict in zip(self.pending, verdicts):
            if verdict is None:
                continue  # V8 gave up (too deep), which says nothing of the language
            self.compared += 1
            ok = native_ok(source, mode)
            if ok != (verdict is True):
                self.mismatches.append((label, mode, verdict, ok, source))
        self.pending = []

    def report(self):
        self.flush()
        shown = "\n".join(f"{label} {mode} v8={verdict!r} native={ok}: {excerpt(source, label)!r}"
                          for label, mode, verdict, ok, source in self.mismatches[:40])
        return f"{len(self.mismatches)} of {self.compared} inputs differ:\n{shown}"

    def assert_agrees(self):
        report = self.report()
        print(report.splitlines()[0])
        assert not self.mismatches, report


def excerpt(source, label):
    at = re.search(r"@(\d+)", label)
    if at is None or len(source) < 300:
        return source[:300]
    middle = int(at.group(1))
    return source[max(0, middle - 120):middle + 120]


def edit(source, rng):
    """One random token edit: a token deleted, duplicated, or swapped with the next one."""
    tokens = [m.span() for m in TOKEN.finditer(source)]
    if len(tokens) < 2:
        return None
    i = rng.randrange(len(tokens) - 1)
    (s, e), (s2, e2) = tokens[i], tokens[i + 1]
    kind = rng.randrange(3)
    if kind == 0:
        return s, source[:s] + source[e:]
    if kind == 1:
        return s, source[:e] + " " + source[s:e] + source[e:]
    return s, source[:s] + source[s2:e2] + source[e:s2] + source[s:e] + source[e2:]


def test_validity_table_agrees_with_v8(v8):
    verdicts = v8.ask({"modules": [wrapped(source, mode) for source, mode, _ in VALIDITY_CASES]})
    assert [(source, mode, verdict is True) for (source, mode, _), verdict in zip(VALIDITY_CASES, verdicts)] == VALIDITY_CASES
    verdicts = v8.ask({"modules": [source for source, _ in COMPONENT_VALIDITY_CASES]})
    assert [(source, verdict is True) for (source, _), verdict in zip(COMPONENT_VALIDITY_CASES, verdicts)] == COMPONENT_VALIDITY_CASES


def test_corpus_and_cuts_agree_with_v8(v8):
    corpus = read_corpus()
    if not corpus:
        pytest.skip("no JavaScript files from Debian packages on this machine")
    differential = Differential(v8)
    for path, source in corpus:
        differential.add(source, "statement", path)
        differential.add(source, "component", path)
        for k in range(1, CUTS + 1):
            cut = k * len(source) // (CUTS + 1)
            differential.add(source[:cut], "statement", f"{path}[:{cut}]")
    differential.assert_agrees()


def test_random_token_edits_agree_with_v8(v8):
    corpus = [(path, source) for path, source in read_corpus() if len(source.encode()) <= MAX_EDITED_FILE_BYTES]
    if not corpus:
        pytest.skip("no JavaScript files from Debian packages on this machine")
    rng = random.Random(SEED)
    differential = Differential(v8)
    for n in range(EDITS):
        path, source = corpus[rng.randrange(len(corpus))]
        edited = edit(source, rng)
        if edited is None:
            continue
        at, text = edited
        differential.add(text, "component" if n % 4 == 3 else "statement", f"{path}@{at}")
    differential.assert_agrees()


def test_line_breaks_after_arrow_functions_agree_with_v8(v8):
    differential = Differential(v8)
    for n, (source, mode) in enumerate(js_arrow_line_breaks.texts(ARROW_LINE_BREAK_STRIDE)):
        differential.add(source, mode, f"arrow line break #{n * ARROW_LINE_BREAK_STRIDE}")
    differential.assert_agrees()


def test_async_before_of_in_for_heads_agrees_with_v8(v8):
    differential = Differential(v8)
    for n, (source, mode) in enumerate(js_for_async_of.texts(FOR_ASYNC_OF_STRIDE)):
        differential.add(source, mode, f"for async of #{n * FOR_ASYNC_OF_STRIDE}")
    differential.assert_agrees()


# `eval` and `arguments`, escaped or not, in every role a name takes, in functions V8 compiles
# lazily or at once and in class initializers: where V8 reads escapes as plain names and where
# `arguments` is refused.
NAMES = ["arguments", "eval", "\\u0061rguments", "\\u0065val", "argum\\u0065nts", "\\u{61}rguments"]
ROLES = ["function f(N) {}", "function f(a, N) {}", "function f(N, N) {}", "function f(N = 1) {}", "function f(...N) {}",
         "function f({N}) {}", "function f(N) { return arguments }", "function f(N) { let arguments }",
         "function* f(N) {}", "async function f(N) {}", "x = function (N) {}", "x = function N() {}", "(function (N) {})",
         "!function (N) {}", "({ m(N) {} })", "({ set m(N) {} })", "class C { m(N) {} }", "(N) => 1", "async N => 1",
         "function N() {}", "class N {}", "var N", "let N", "try {} catch (N) {}", "N = 1", "N++", "[N] = x",
         "({N} = x)", "for (N of x);", "N: ;", "N: { break N }", "N", "typeof N"]
CONTEXTS = ["R", "function w() { R }", "(function () { R })", "!function () { R }", "() => { R }",
            "class W { m() { R } }", "class W { static { R } }", "class W { x = () => { R } }",
            "class W { x = function () { R } }", "function w() { class V { static { R } } }"]


def test_eval_and_arguments_by_role_and_context_agree_with_v8(v8):
    differential = Differential(v8)
    for name, role, context in itertools.product(NAMES, ROLES, CONTEXTS):
        source = context.replace("R", role.replace("N", name))
        differential.add(source, "component", "eval/arguments")
        differential.add(source, "statement", "eval/arguments")
    differential.assert_agrees()
