"""mark_html and transform_html against a browser's tokenizer on the public tokenizer cases.

Dev only (`make html-oracle`): the judge is html5lib's tokenizer (Debian's python3-html5lib),
first checked against each case's expected tokens; the cases come from a copy of the
html5lib-tests repository named by NELVO_HTML5LIB_TESTS. Without either the test skips.

Each case's input is tokenized as written and after each function put the marker `zzm` in it.
The marked text must hold the same tokens, each start tag at most gaining `zzm`, and every
marker written must be such an attribute: none in text, comments, other values or end tags.
transform_html puts `zzm` on every start tag; one it refuses is counted, never a failure, and
its tags that a browser sees but it misses are only counted.
"""
import json
import os
import pathlib
import re

import pytest

from nelvo_core._native import html_transform

html5lib = pytest.importorskip("html5lib")
from html5lib import _tokenizer  # noqa: E402
from html5lib.constants import tokenTypes  # noqa: E402

SUITE = pathlib.Path(os.environ.get("NELVO_HTML5LIB_TESTS", "/nonexistent")) / "tokenizer"
pytestmark = pytest.mark.skipif(not SUITE.is_dir(), reason="NELVO_HTML5LIB_TESTS names no html5lib-tests copy")

MARKER = "zzm"
SPLICE = f' {MARKER}=""'
TYPE_NAMES = {value: name for name, value in tokenTypes.items()}
# The start tags after which a browser's tree builder reads text, and how.
TEXT_STATES = {name: "rcdataState" for name in ("title", "textarea")}
TEXT_STATES.update({name: "rawtextState" for name in ("style", "xmp", "iframe", "noembed", "noframes", "noscript")})
TEXT_STATES.update(script="scriptDataState", plaintext="plaintextState")
CASE_STATES = {"RCDATA state": ("rcdataState", ("title", "textarea")),
               "RAWTEXT state": ("rawtextState", ("style", "xmp", "iframe", "noembed", "noframes", "noscript")),
               "Script data state": ("scriptDataState", ("script",)),
               "PLAINTEXT state": ("plaintextState", ("plaintext",))}


def tokens(html):
    """The tokens a browser reads, switching to text after the elements that hold it; adjacent
    characters merged, parse errors dropped."""
    tokenizer = _tokenizer.HTMLTokenizer(html)
    out = []
    for token in tokenizer:
        kind = TYPE_NAMES[token["type"]]
        if kind == "ParseError":
            continue
        if kind in ("Characters", "SpaceCharacters"):
            if out and out[-1][0] == "Character":
                out[-1] = ("Character", out[-1][1] + token["data"])
            else:
                out.append(("Character", token["data"]))
        elif kind == "StartTag":
            out.append(("StartTag", token["name"], tuple(token["data"].items())))
            if token["name"] in TEXT_STATES and not token["selfClosing"]:
                tokenizer.state = getattr(tokenizer, TEXT_STATES[token["name"]])
        elif kind == "EndTag":
            out.append(("EndTag", token["name"]))
        elif kind == "Comment":
            out.append(("Comment", token["data"]))
        else:
            out.append(("DOCTYPE", *(token.get(key) for key in ("name", "publicId", "systemId", "correct"))))
    return out


def expected_tokens(case):
    out = []
    def text(value):
        return unescaped(value) if case.get("doubleEscaped") and isinstance(value, str) else value

    for token in case["output"]:
        token = [text(part) if not isinstance(part, dict) else {text(k): text(v) for k, v in part.items()}
                 for part in token]
        if token[0] == "Character":
            if out and out[-1][0] == "Character":
                out[-1] = ("Character", out[-1][1] + token[1])
            else:
                out.append(("Character", token[1]))
        elif token[0] == "StartTag":
            out.append(("StartTag", token[1], tuple(token[2].items())))
        elif token[0] == "EndTag":
            out.append(("EndTag", token[1]))
        elif token[0] == "Comment":
            out.append(("Comment", token[1]))
        else:
            out.append(("DOCTYPE", token[1], token[2], token[3], token[4]))
    return out


def unescaped(text):
    return re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)


def documents():
    """(label, document, expected tokens or None): each case as a whole document, its text
    states reached through a start tag of an element that holds such text."""
    for path in sorted(SUITE.glob("*.test")):
        for index, case in enumerate(json.loads(path.read_text()).get("tests", [])):
            text = case["input"]
            if case.get("doubleEscaped"):
                text = unescaped(text)
            if any(0xD800 <= ord(c) <= 0xDFFF for c in text) or text.startswith("\ufeff"):
                continue
            for state in case.get("initialStates", ["Data state"]):
                label = f"{path.name}#{index} {state}"
                if state == "Data state":
                    yield label, text, expected_tokens(case) if case.get("lastStartTag") is None else None
                elif state in CASE_STATES:
                    names = CASE_STATES[state][1]
                    name = case.get("lastStartTag") if case.get("lastStartTag") in names else names[0]
                    yield label, f"<{name}>{text}", None


def without_markers(found):
    """The tokens with the marker taken out of start tags, and how many start tags had it."""
    out, marked = [], 0
    for token in found:
        if token[0] == "StartTag" and (MARKER, "") in token[2]:
            marked += 1
            token = ("StartTag", token[1], tuple(a for a in token[2] if a != (MARKER, "")))
        out.append(token)
    return out, marked


def comparable(found):
    """Tokens as the transform's stated rewrites leave them: end tags of void elements dropped."""
    void = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track",
            "wbr"}
    return [t for t in found if not (t[0] == "EndTag" and t[1] in void)]


def test_the_judge_reads_the_cases_as_expected():
    disagreements = [label for label, document, expected in documents()
                     if expected is not None and tokens(document) != expected]
    print(f"\njudge disagrees with {len(disagreements)} cases: {disagreements[:20]}")
    assert len(disagreements) < 50  # an old judge; the cases it misreads are left out below


def judged_documents():
    for label, document, expected in documents():
        if expected is not None and tokens(document) != expected:
            continue
        yield label, document


def ends_in_open_tag(document):
    """Whether the document ends inside a tag, which a browser drops and mark_html marks."""
    return tokens(document + ">") != tokens(document) + [("Character", ">")]


def test_mark_html_marks_only_start_tags():
    wrong, open_at_end, checked = [], 0, 0
    for label, document in judged_documents():
        segments, placeholders = html_transform.mark_html(document, [MARKER], "zz-placeholder")
        assert placeholders == []
        marked = segments[0]
        assert marked.replace(SPLICE, "") == document
        found, marked_tags = without_markers(tokens(marked))
        checked += 1
        if found != tokens(document) or marked_tags != marked.count(SPLICE):
            if ends_in_open_tag(document) and found[:-1] == tokens(document)[:-1]:
                open_at_end += 1
            else:
                wrong.append((label, document, marked))
    print(f"\nmark_html: {checked} documents, {len(wrong)} with a marker outside a start tag, {open_at_end} more "
          "ending inside a tag (marked, as kept)")
    assert wrong == []


def test_transform_html_marks_every_start_tag_and_nothing_else():
    wrong, missed, refused, checked = [], [], 0, 0
    for label, document in judged_documents():
        try:
            out, _ = html_transform.transform_html(document, [], [MARKER])
        except ValueError:
            refused += 1
            continue
        checked += 1
        found, marked_tags = without_markers(tokens(out))
        if comparable(found) != comparable(tokens(document)) or marked_tags != out.count(SPLICE):
            wrong.append((label, document, out))
        elif any(t[0] == "StartTag" for t in found) and marked_tags != sum(t[0] == "StartTag" for t in found):
            missed.append(label)
    print(f"\ntransform_html: {checked} documents, {refused} refused, {len(wrong)} with a marker outside a start "
          f"tag or another token changed, {len(missed)} with a start tag left unmarked")
    assert wrong == []
