"""Differential suite: our parser against @fluent/syntax, the reference JavaScript parser.

Both parse the same sources: valid catalogs reaching every construct, broken ones, and seeded
random character edits of them. Trees are compared in one normalized form (adjacent text joined,
CRLF read as LF inside patterns, comment lines joined by LF, Junk by its text); error positions
and descriptions are our own and are not compared. Where the peer departs from the published
grammar our parser follows the grammar, and random sources that reach those places are left out:
a CR not followed by LF is text (the peer drops one that ends a pattern), and a comment line
with no text ends at CRLF or at the end of the source like any other (the peer breaks the
comment there, or makes Junk of it). Needs node and @fluent/syntax 0.19.0 in the
build tree (`python3 bench/fluent_syntax.py` installs it); skipped without them.
"""
import json
import os
import random
import re
import shutil
import subprocess

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.environ.get("FLUENT_PROBE", "")
PEER_MODULES = os.environ.get("FLUENT_PEER_MODULES", "")

pytestmark = pytest.mark.skipif(
    shutil.which("node") is None or not os.path.isdir(os.path.join(PEER_MODULES, "@fluent", "syntax")),
    reason="node or @fluent/syntax is not installed in the build tree")

VALID = [
    "",
    "### Resource comment\n\n## Group\n\n# Attached\n# two lines\nkey = Hello { $name }!\n    .title = Title\n",
    "-brand = { $case ->\n   *[nominative] Nelvo\n    [genitive] Nelvos\n  }\n    .gender = neuter\n",
    "emails = { $count ->\n    [0] No mail\n    [one] One mail\n"
    "   *[other] { NUMBER($count, style: \"decimal\", minimumFractionDigits: 2) } mails\n}\n",
    "ref = { msg.attr } { -brand(case: \"genitive\") } { \"\\u0041\\U01F600\\\\\\\"\" } { -1.5 } { 007 }\r\n",
    "multi =\r\n    first\r\n\r\n      second\r\n    { $x }\r\n",
    "sel = { -brand.gender ->\n    [neuter] it\n   *[other] they\n}\nnext = { { { $deep } } }\n",
    "a = line\n   \n    indented\n        more\n  {$x}\n    after\n",
    "b =\n\n\n      deep\n    shallow\n",
    "c = { FN(\n  1,\n  $x ,\n  -t,\n  msg.a,\n  { $y },\n  k : \"v\",\n) }\n",
    "d = {$x->\n[a]A\n*[b]B\n}\n",
    "e =\n    .a = 1\n\n    .b = { $x }\n",
    "f = tab\tinside\n# c\n\n# standalone\n\n## g1\n## g2\n### r\n",
    "g = { $n ->\n    [1.5] x\n    [-3] y\n   *[ other ] z\n    }\n",
    "h = a\n{ $x }\n  b\n",
    "i = trailing   \n",
    "j = { $x }   tail   \n    next   \n",
    "k = é ü 日本 😀 {\"é\"}\n",
    "l = lone\rcarriage\n",
    "-t = { $x }\n    .attr = { -t.a ->\n       *[x] y\n    }\n",
    "m = { -t.attr ->\n *[a] A\n}\n",
    "n = {\"{\"}{\"}\"}\n",
    "o = x\n.dot-at-start = y\n",
]

BROKEN = [
    "key = value\n    .attr value\nb = 1\n",
    "key = value\n    [foo]\nb = 1\n",
    "key = { $x ->\n *[a] A }\n",
    "#foo\nkey = 1\n",
    "####\nkey=1",
    "key = }\n",
    "key = {}\nnext = 1\n",
    "key = { foo() }\n",
    "key = { -t.a }\n",
    "key = { -t ->\n *[a] b\n}\n",
    "-t =\n",
    "key =\n",
    " key = 1\n",
    "key = {\"\\q\"}\n",
    "key = {\"\\u12\"}\n",
    "key = { FOO(a: 1, a: 2) }\n",
    "key = { FOO(a: 1, 2) }\n",
    "key = { FOO(a: $x) }\n",
    "key = { 1. }\n",
    "a = { $x ->\n *[a] A\n *[b] B\n}\n",
    "a = { $x ->\n [a] A\n}\n",
    "a = { msg ->\n *[a] A\n}\n",
    "a = { { $x } ->\n *[a] A\n}\n",
    "a = { $x ->\n *[a]\n}\n",
    "a = { $x\nb\n$c }\nd = 1\n",
    "broken = { $x\n  oops }\n.attr\n-term\n# c\n##bad\nok = fine\n",
    "key = {\"a\n\"}\n",
]

ALPHABET = ["{", "}", "[", "]", "*", ".", "-", "$", "#", "\"", "\\", ":", ",", "(", ")", "=", ">", " ", "\n",
            "\r\n", "\t", "u", "0", "a", "Z", "é"]


PEER_DEPARTURES = re.compile(r"\r(?!\n)|#\r\n|#$")


def mutations(count, seed=20261214):
    generator = random.Random(seed)
    sources = [source for source in VALID + BROKEN if source]
    for _ in range(count):
        text = generator.choice(sources)
        for _ in range(generator.randint(1, 4)):
            at = generator.randrange(len(text) + 1)
            piece = generator.choice(ALPHABET)
            kind = generator.randrange(3)
            if kind == 0:
                text = text[:at] + piece + text[at:]
            elif kind == 1:
                text = text[:at] + text[at + 1:]
            else:
                text = text[:at] + piece + text[at + 1:]
        if not PEER_DEPARTURES.search(text):
            yield text


def trees(command, sources):
    output = subprocess.run(command, input="\0".join(sources).encode(), capture_output=True, check=True).stdout
    return [json.loads(line) for line in output.decode().splitlines()]


def compare(sources):
    ours = trees([PROBE], sources)
    theirs = trees(["node", os.path.join(HERE, "reference_tree.js"), PEER_MODULES], sources)
    assert len(ours) == len(theirs) == len(sources)
    return [(source, mine, peer) for source, mine, peer in zip(sources, ours, theirs) if mine != peer]


@pytest.mark.parametrize("group, sources", [("valid", VALID), ("broken", BROKEN)])
def test_fixtures_parse_alike(group, sources):
    differences = compare(sources)
    assert not differences, "\n".join(f"{source!r}\n  ours:   {mine}\n  theirs: {peer}"
                                      for source, mine, peer in differences[:5])


def test_random_edits_parse_alike():
    differences = compare(list(mutations(3000)))
    assert not differences, f"{len(differences)} differ, first:\n" + "\n".join(
        f"{source!r}\n  ours:   {mine}\n  theirs: {peer}" for source, mine, peer in differences[:5])
