"""The JavaScript analyses against acorn + eslint-scope over the JavaScript of the machine's Debian packages.

Dev only: the peers come from `make js-oracle` (tools/js-oracle/); without them the test skips.
By default a sample of the corpus runs; NELVO_JS_ORACLE=full runs all of it.
"""
import os
import pathlib
import shutil

import pytest

import js_corpus

from nelvo_core._native import template_parser

ORACLE = pathlib.Path(__file__).resolve().parents[2] / "tools" / "js-oracle"
FULL = os.environ.get("NELVO_JS_ORACLE") == "full"
SAMPLE_FILES = 25
EXPRESSIONS_PER_FILE = 40 if FULL else 10
MAX_FILE_BYTES = 400_000

pytestmark = pytest.mark.skipif(
    shutil.which("node") is None or not (ORACLE / "node_modules" / "eslint-scope").is_dir(),
    reason="acorn and eslint-scope are not installed (make js-oracle)")


def corpus_files():
    return js_corpus.corpus_files(MAX_FILE_BYTES, SAMPLE_FILES, FULL)


@pytest.fixture(scope="module")
def worker():
    peer = js_corpus.NodePeer([str(ORACLE / "worker.mjs")])
    yield peer
    peer.close()


def compare(worker, source, mode, mismatches, label):
    expected = worker.ask({"input": source, "mode": mode})
    ok, references = template_parser.analyze_browser_source(source, mode)
    actual = [ok, [list(reference) for reference in references]]
    if actual != expected:
        mismatches.append((label, mode, source if len(source) < 300 else source[:300] + "...", expected[0], ok,
                           [r for r in expected[1] if r not in actual[1]][:3],
                           [r for r in actual[1] if r not in expected[1]][:3]))


def compare_initializer(worker, source, mismatches, label):
    wrapped = "$component(async function ({ scope }) {\n" + source + "\n});"
    expected = worker.ask({"initializer": wrapped})
    ok, free, parameters, _ = template_parser.analyze_component_source(wrapped)
    scope_references = next(([list(r) for r in references] for key, _, _, _, references in parameters if key == "scope"), [])
    actual = [ok, [list(r) for r in free] if ok else [], scope_references if ok else []]
    if not expected[0]:
        expected = [False, [], []]
    if actual != expected:
        mismatches.append((label, "initializer", expected[0], ok, [r for r in expected[1] if r not in actual[1]][:3],
                           [r for r in actual[1] if r not in expected[1]][:3], expected[2][:3], actual[2][:3]))


def test_corpus_agrees_with_acorn_and_eslint_scope(worker):
    files = corpus_files()
    if not files:
        pytest.skip("no JavaScript files from Debian packages on this machine")
    mismatches = []
    compared = 0
    for path in files:
        try:
            source = pathlib.Path(path).read_text(encoding="utf-8")
        except (UnicodeDecodeError, OSError):
            continue
        if any(0xD800 <= ord(c) <= 0xDFFF for c in source):
            continue
        compare(worker, source, "statement", mismatches, path)
        compare_initializer(worker, source, mismatches, path)
        compared += 2
        # Cut texts mostly do not parse: both sides must refuse them alike.
        for cut in (len(source) // 3, len(source) // 2, 2 * len(source) // 3):
            compare(worker, source[:cut], "statement", mismatches, f"{path}[:{cut}]")
            compared += 1
        encoded = source.encode()
        for start, end in worker.ask({"expressions": source, "limit": EXPRESSIONS_PER_FILE}):
            compare(worker, encoded[start:end].decode(), "expression", mismatches, f"{path}@{start}")
            compared += 1
    report = "\n".join(repr(m) for m in mismatches[:30])
    print(f"{len(mismatches)} of {compared} inputs differ")
    assert not mismatches, f"{len(mismatches)} of {compared} inputs differ:\n{report}"
