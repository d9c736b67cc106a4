"""safe_eval refuses what the calling interpreter could not compile in the rewritten form: names
kept as identifiers whose characters its Unicode version does not read, and decimal literals
longer than its digit limit as set at the call."""
import functools
import pathlib
import re
import sys

import pytest

from nelvo_core._native import safe_eval as safe_eval_module
import sanitized_sweeps
from sanitized_sweeps import singled_out_code_points, swept

safe_eval = safe_eval_module.safe_eval


def host_message(character):
    """What this interpreter's tokenizer says of the character in a name."""
    with pytest.raises(SyntaxError) as info:
        compile(f"a{character}", "<name>", "eval")
    return info.value.msg


def refusal(source):
    with pytest.raises(SyntaxError) as info:
        safe_eval(source)
    return str(info.value)


NAG_MUNDARI, KAWI, CJK_H, ZWNJ, ZWJ, KATAKANA_DOT = "\U0001e4d0", "\U00011f04", "\U00031350", "\u200c", "\u200d", "\u30fb"

# (source, the refused character, its byte offset): names the rewrite keeps as identifiers
BOUND = [
    (f"lambda {NAG_MUNDARI}: 0", NAG_MUNDARI, 7),
    (f"lambda a{ZWJ}: a{ZWJ}", ZWJ, 8),
    (f"lambda a, *, b{KATAKANA_DOT}=1: a", KATAKANA_DOT, 14),
    (f"[x{KAWI} for x{KAWI} in y]", KAWI, 12),
    (f"[1 for (a, [*b{ZWNJ}]) in y]", ZWNJ, 14),
    (f"f({CJK_H}=1)", CJK_H, 2),
    (f"lambda: (b{ZWNJ} := 1)", ZWNJ, 10),
    (f"[lambda: (b{ZWJ} := 1) for a in y]", ZWJ, 11),
    (f"lambda a{ZWJ}, {NAG_MUNDARI}: 0", ZWJ, 8),  # the first in the text
]


@pytest.mark.parametrize("source, character, offset", BOUND)
def test_a_bound_name_the_host_cannot_read_is_refused_at_its_character(source, character, offset):
    end = offset + len(character.encode())
    assert refusal(source) == (f"Parse error: {host_message(character)} at byte range {offset}..{end}: "
                               f"'{character}'")


# Free names, attributes and walrus targets outside a lambda become string literals.
@pytest.mark.parametrize("source", [f"a{ZWJ} + 1", f"x.b{ZWNJ}", f"(b{ZWNJ} := 1)", f"{NAG_MUNDARI}.x",
                                    f"lambda x: x{KATAKANA_DOT}", "lambda \uff41: a", "[\u00e9 for \u00e9 in y]"])
def test_names_that_reach_only_string_literals_or_that_the_host_reads_stay(source):
    compile(safe_eval(source), "<rewrite>", "eval")


XID_TABLES = pathlib.Path(__file__).resolve().parents[2] / "src" / "unicode" / "xid_tables.h"


@functools.cache
def edges_of_what_only_our_tables_read():
    """The first and last code point of each run that our identifier tables read, as a name's first
    character or a later one, and this interpreter does not: there the rewrite must refuse, and
    there a table or a Unicode version begins and ends. Inside a run a spread is enough."""
    text = XID_TABLES.read_text()
    only_ours = set()
    for table, name_of in (("kStart", str), ("kContinue", lambda character: f"a{character}")):
        body = text.split(f"{table}[] = {{", 1)[1].split("};", 1)[0]
        for first, last in re.findall(r"\{(0x[0-9A-F]+), (0x[0-9A-F]+)\}", body):
            only_ours.update(c for c in range(max(int(first, 16), 0x80), int(last, 16) + 1)
                             if not name_of(chr(c)).isidentifier())
    return frozenset(c for c in only_ours if c - 1 not in only_ours or c + 1 not in only_ours)


def swept_code_points():
    return swept(range(0x80, 0x40000), singled_out_code_points() | edges_of_what_only_our_tables_read())


def names_the_host_does_not_read_as_written():
    """(code point, name) for every character of the first four planes (in the sanitized run a
    spread of them and the characters the sweep exists for) after a name's first letter and as its first, where this interpreter does not
    read the name as written (the rewrite prints a name in NFKC, which it may still read)."""
    for code_point in swept_code_points():
        if 0xD800 <= code_point <= 0xDFFF:
            continue
        character = chr(code_point)
        for name in (f"a{character}", character):
            if not name.isidentifier():
                yield code_point, name


def test_no_identifier_character_is_accepted_that_the_host_cannot_compile():
    for code_point, name in names_the_host_does_not_read_as_written():
        try:
            rewritten = safe_eval(f"lambda {name}: 0")
        except SyntaxError:
            continue
        try:
            compile(rewritten, "<rewrite>", "eval")
        except SyntaxError:
            pytest.fail(f"accepted U+{code_point:04X}: {rewritten!r}")


def test_the_sanitized_spread_takes_the_characters_the_sweep_exists_for(monkeypatch):
    monkeypatch.setattr(sanitized_sweeps, "SWEEP_STRIDE", 7)
    taken = set(swept_code_points())
    assert set(range(0x80, 0x40000, 7)) <= taken < set(range(0x80, 0x40000))
    joiners_and_separators = {0x200C, 0x200D, 0x2028, 0x2029, 0x85, 0xFEFF, 0x3000}
    quotation_marks = {0xAB, 0xBB, 0x2018, 0x2019, 0x201C, 0x201D, 0x2039, 0x203A, 0x2E21, 0x300D, 0xFF02}
    assert joiners_and_separators | quotation_marks <= taken
    assert edges_of_what_only_our_tables_read() <= taken


@pytest.mark.parametrize("limit, digits, accepted", [
    (640, 640, True), (640, 641, False), (4300, 4300, True), (4300, 4301, False), (0, 5000, True), (0, 50_000, True),
    (10_000, 9_999, True), (10_000, 10_001, False)])
def test_the_digit_limit_is_the_callers_at_the_call(digit_limit, limit, digits, accepted):
    digit_limit(limit)
    source = "f(" + "7" * digits + ")"
    if accepted:
        compile(safe_eval(source), "<rewrite>", "eval")
    else:
        message = refusal(source)
        assert f"Exceeds the limit ({limit} digits) for integer string conversion: value has {digits} digits" in message
        assert f"at byte range 2..{2 + digits}" in message


@pytest.mark.parametrize("hook, error, message", [
    (lambda: -1, ValueError, "sys.get_int_max_str_digits() returned -1, which is no digit limit"),
    (lambda: "4300", TypeError, "an integer is required"),
])
def test_a_replaced_digit_limit_hook_that_gives_no_limit_is_refused(monkeypatch, hook, error, message):
    monkeypatch.setattr(sys, "get_int_max_str_digits", hook)
    with pytest.raises(error, match=re.escape(message)):
        safe_eval("f(" + "7" * 700 + ")")
