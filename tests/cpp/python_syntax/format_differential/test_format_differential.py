"""Our expression formatter against CPython's `ast` and `tokenize` on this machine.

For every source CPython reads inside parentheses and every width: our formatter's own
checks never refuse it; the result, read inside parentheses, has the source's `ast.dump`;
every comment has the same neighbours and line under CPython's tokenizer; the result
formats to itself; the source with other blanks and line breaks formats to the same text;
and two runs give the same bytes. `make test` runs a sample; PYTHON_FORMAT_CORPUS=full
runs about 50,000 segments of the standard library and prints the share of overlong lines.
"""

import os

import pytest

import format_corpus as fc

FULL = os.environ.get("PYTHON_FORMAT_CORPUS") == "full"
STDLIB_SAMPLE = None if FULL else 400
GENERATED = 3000 if FULL else 300


def accepted_sources(probe, sources):
    """The sources CPython reads inside parentheses; we must read exactly those, apart from
    the texts we refuse by decision."""
    parsed = probe.run([("P", source) for source in sources])
    kept = []
    disagreements = []
    for source, ours in zip(sources, parsed):
        theirs = fc.cpython_tree(source) is not None
        if theirs and not ours["ok"] and fc.refused_by_decision(source):
            continue
        if theirs != ours["ok"]:
            disagreements.append(f"{source!r}: CPython {'accepts' if theirs else 'refuses'}, we "
                                 f"{'accept' if ours['ok'] else 'refuse: ' + ours['error']}")
        elif theirs:
            kept.append(source)
    assert not disagreements, f"{len(disagreements)} disagreements, the first:\n" + "\n".join(disagreements[:10])
    return kept


def has_multiline_string(source):
    return any(t.type == fc.tokenize.STRING and ("\n" in t.string or "\r" in t.string) for t in fc.cpython_tokens(source))


def check_all(probe, sources, widths=fc.WIDTHS, report=None):
    sources = accepted_sources(probe, sources)
    failures = []
    for width in widths:
        lines = overlong = 0
        first = probe.format(sources, width)
        again = probe.format(sources, width)
        results = [(s, r["text"]) for s, r in zip(sources, first) if r["ok"]]
        failures += [f"width {width}: {s!r}: refused at step {r['step']}: {r['detail']}"
                     for s, r in zip(sources, first) if not r["ok"]]
        failures += [f"width {width}: {s!r}: two runs differ" for s, a, b in zip(sources, first, again) if a != b]
        reformatted = probe.format([out for _, out in results], width)
        respaced_sources = [(s, out, fc.respaced(s, seed=width + i)) for i, (s, out) in enumerate(results)
                            if not has_multiline_string(s)]
        respaced_results = probe.format([r for _, _, r in respaced_sources], width)
        for (source, out), again_result in zip(results, reformatted):
            if fc.cpython_tree(out) != fc.cpython_tree(source):
                failures.append(f"width {width}: {source!r}: the tree changed: {out!r}")
            elif fc.cpython_comment_placements(out) != fc.cpython_comment_placements(source):
                failures.append(f"width {width}: {source!r}: comments moved: {out!r}")
            elif again_result.get("text") != out:
                failures.append(f"width {width}: {source!r}: not idempotent: {out!r} -> {again_result}")
            for line in out.split("\n"):
                lines += 1
                overlong += len(line) > width
        for (source, out, spaced), result in zip(respaced_sources, respaced_results):
            if result.get("text") != out:
                failures.append(f"width {width}: {source!r}: respaced as {spaced!r} gives {result} instead of {out!r}")
        if report is not None:
            report(len(sources), width, lines, overlong)
    assert not failures, f"{len(failures)} failures, the first:\n" + "\n".join(failures[:10])
    return sources


def test_parser_corpus(probe):
    check_all(probe, fc.corpus.HAND_WRITTEN + fc.corpus.generated(GENERATED, seed=21))


def test_invalid_sources_are_refused_alike(probe):
    accepted_sources(probe, fc.corpus.INVALID + fc.corpus.mutations(fc.corpus.HAND_WRITTEN))


def test_standard_library_segments(probe):
    def report(count, width, lines, overlong):
        print(f"\n{count} standard-library segments at width {width}: "
              f"{overlong} of {lines} lines overlong ({100 * overlong / max(lines, 1):.2f}%)")
    check_all(probe, fc.stdlib_segments(STDLIB_SAMPLE), report=report)


def test_variants(probe):
    sources = fc.corpus.HAND_WRITTEN + fc.corpus.generated(GENERATED, seed=23) + fc.stdlib_segments(STDLIB_SAMPLE, seed=6)
    check_all(probe, fc.variants(sources))


def test_crlf_documents_give_line_feeds(probe):
    sources = ["f(aaaa, bbbb,)", "[x  # c\n, y]", "a if b else c"]
    for ending in ("rn", "r"):
        for source, lf, other in zip(sources, probe.format(sources, 20), probe.format(sources, 20, ending)):
            assert other == lf, source
