"""Calls at the edge of a small thread stack deep in C-level Python frames (see
test_small_thread_stacks.py). Run as a script in a child process, so that a crash ends the child and
fails its case instead of the run:

    stack_edge_cases.py METHOD    one line per stack and refused call
    stack_edge_cases.py beside-format-number METHOD    one line per stack: the depths of both calls
    stack_edge_cases.py wrong-type CASE    one line per stack: the wrong-typed call where the good one answers

For each stack, the deepest nesting under which METHOD's good call still answers is found by going
one level deeper at a time (the call refuses on entry where it lacks room, so no level crashes), and
every refused call of the method runs there. Each line is JSON: [stack in KiB, that depth, the refused
call's name, verdict, what it gave], the verdict "same" (as on the main thread), "walk-refused" (a
message refused as too deep for this thread's stack), "entry-refused" (the call's refusal on entry),
"too-deep" (another refusal for the thread's stack: RecursionError, or a refused load of locale data)
or "other". A crash ends the child after the lines of the calls that ran before it.
"""
import json
import sys

from nelvo_core._native import i18n, template_parser

from locale_entry_points import FORMATS, compile_request
from small_stack_cases import MOST_NESTING, SANITIZED, TOO_DEEP_FOR_STACK, catalog_request, compiled, nested
from thread_stack_cases import INT_PARAMETER, PLAIN_NUMBER, on_thread, outcome, reference_chain, typed_selects

STACKS_KIB = [32, 48, 64, 128]
# Sanitizer frames are some times larger: there most good calls ask for more room than a thread of
# 32 or 48 KiB has under any Python frames (the JSON reader's margin of 48 KiB, 40 KiB for a
# locale-data load), and a compile request's reader more than 64 KiB has.
SANITIZED_STACKS_KIB = {"format": STACKS_KIB, "resolve_json": STACKS_KIB, "format_number": STACKS_KIB,
                        "format_currency": STACKS_KIB, "format_percent": STACKS_KIB,
                        "parse_percent_json": STACKS_KIB, "CatalogCompiler.compile": [128]}


def stacks_kib(method_name):
    return SANITIZED_STACKS_KIB.get(method_name, [64, 128]) if SANITIZED else STACKS_KIB


ARGUMENTS = 30
# `m` heads a chain of messages and `nested` nests placeables, too deep for these threads; `plain`
# needs no walk.
SOURCE = (reference_chain(99) + "nested = " + "{ " * 95 + '"x"' + " }" * 95 + "\nplain = x\n" +
          INT_PARAMETER + f"number = {{ {PLAIN_NUMBER} }}\n" +
          "".join(f"# @param {{str}} $a{i:02}\n" for i in range(ARGUMENTS)) +
          "arguments = " + "".join(f"{{ $a{i:02} }}" for i in range(ARGUMENTS)) + "\n" +
          typed_selects(49).replace("m = ", "selects = ", 1))
INT = '{"a": {"type": "int", "value": "3"}}'
COMPILE_REQUEST = catalog_request("plain = x\n")
MALFORMED_SOURCE_REQUEST = catalog_request("plain = {\n")
STRINGS = json.dumps({f"a{i:02}": {"type": "str", "value": "v"} for i in range(ARGUMENTS)})

# What a message call may be given that its message refuses or walks: name -> (message, args_json).
# The first two are walks no small stack holds: there they must be refused for the stack.
MESSAGE_INPUTS = {
    "nested placeables": ("nested", "{}"),
    "message chain": ("m", "{}"),
    "NUMBER placeable": ("number", INT),
    "49 nested selects": ("selects", INT),
    "30 arguments": ("arguments", STRINGS),
    "unknown message": ("missing", "{}"),
    "malformed arguments": ("plain", "{"),
    "arguments missing": ("arguments", "{}"),
    "wrong wire type": ("number", '{"a": {"type": "str", "value": "3"}}'),
    "wrong wire value": ("number", '{"a": {"type": "int", "value": "x"}}'),
    "bidi control": ("arguments", STRINGS.replace('"v"', '"\\u202e"', 1)),
}
MUST_REFUSE = {"nested placeables", "message chain"}


def must_answer(method_name, name):
    """A locale no parser reads is refused before anything loads: as on the main thread, wherever the
    call answers. The compiler reads it inside a longer request, whose reader may refuse it first."""
    return name == "unreadable locale" and method_name != "CatalogCompiler.compile"


def message_rows(call):
    """`call(locale, message, args_json)`'s good call, then its calls of every input and an unknown locale."""
    rows = {name: (lambda c, m=message, a=args: call(c, "en", m, a))
            for name, (message, args) in MESSAGE_INPUTS.items()}
    rows["unknown locale"] = lambda c: call(c, "xx", "plain", "{}")
    return lambda c: call(c, "en", "plain", "{}"), rows


def value_rows(call, good, bad):
    """`call(catalog, locale, profile, *values)`: the good values, then the bad ones, an unknown
    profile and a locale no parser reads."""
    rows = {f"bad {name}": (lambda c, v=values: call(c, "en", None, *v)) for name, values in bad.items()}
    rows["unknown profile"] = lambda c: call(c, "en", "unknown", *good)
    rows["unreadable locale"] = lambda c: call(c, "!", None, *good)
    return lambda c: call(c, "en", None, *good), rows


def method(name, profile):
    def call(catalog, locale, chosen, *values):
        return getattr(catalog, name)(locale, profile if chosen is None else chosen, *values)
    return call


# method -> (its good call, {name: a call that must give what it gives on the main thread, or a
# refusal for the stack}); each call takes the catalog, which the last few do not use.
METHODS = {
    "format": message_rows(lambda c, *a: c.format(*a)),
    "resolve_json": message_rows(lambda c, *a: c.resolve_json(*a)),
    "resolve_rich_json": message_rows(lambda c, locale, message, args: c.resolve_rich_json(locale, message, args,
                                                                                          "[]")),
    "format_number": value_rows(method("format_number", "plain"), ["1234.5"],
                                {"value": ["x"], "exponent": ["1e99999"]}),
    "format_percent": value_rows(method("format_percent", "share"), ["0.25"], {"value": ["x"]}),
    "format_currency": value_rows(method("format_currency", "money"), ["12.5", "EUR"],
                                  {"value": ["x", "EUR"], "currency": ["12.5", "EURO"]}),
    "format_unit": value_rows(method("format_unit", "long"), ["2", "meter"], {"value": ["x", "meter"],
                                                                           "unit": ["2", "parsec-per-nothing"]}),
    "format_relative_time": value_rows(method("format_relative_time", "days"), ["-1", "day"],
                                       {"value": ["x", "day"], "unit": ["-1", "fortnight"]}),
    "format_list": value_rows(method("format_list", "and"), [["a", "b", "c"]], {"values": [[1, 2]]}),
    "format_date": value_rows(method("format_date", "medium"), [2023, 7, 4], {"month": [2023, 13, 4]}),
    "format_time": value_rows(method("format_time", "medium"), [13, 47, 59, 0], {"hour": [25, 47, 59, 0]}),
    "format_datetime": value_rows(method("format_datetime", "plain"),
                                  [2023, 7, 4, 13, 47, 59, 0, "Europe/Paris", 7200, 1688471279],
                                  {"time zone": [2023, 7, 4, 13, 47, 59, 0, "Nowhere/Else", 7200, 1688471279]}),
    "parse_number_json": value_rows(method("parse_number_json", "plain"), ["1234.5"], {"input": ["1" * 400]}),
    "parse_percent_json": value_rows(method("parse_percent_json", "share"), ["25%"], {"input": ["25"]}),
    "parse_date_json": value_rows(method("parse_date_json", "medium"), ["Jul 4, 2023"], {"input": ["Jux 4, 2023"]}),
    "CatalogCompiler.compile": (lambda c: i18n.CatalogCompiler().compile(COMPILE_REQUEST), {
        "unreadable locale": lambda c: i18n.CatalogCompiler().compile(compile_request("!")),
        "noncanonical locale": lambda c: i18n.CatalogCompiler().compile(compile_request("EN-us")),
        "malformed request": lambda c: i18n.CatalogCompiler().compile("{"),
        "malformed source": lambda c: i18n.CatalogCompiler().compile(MALFORMED_SOURCE_REQUEST),
    }),
    "TextCatalog": (lambda c: i18n.TextCatalog("en", "m = x\n", "a.ftl"), {
        "unreadable locale": lambda c: i18n.TextCatalog("!", "m = x\n", "a.ftl"),
        "malformed source": lambda c: i18n.TextCatalog("en", "m = {\n", "a.ftl"),
    }),
    "canonicalize_locale": (lambda c: i18n.canonicalize_locale("en"), {
        "unreadable locale": lambda c: i18n.canonicalize_locale("!"),
    }),
}


ENTRY_REFUSAL = "RecursionError: this call is " + TOO_DEEP_FOR_STACK


# A load of a locale's data refused for want of room: I18N_FORMAT_DATA, or the locale functions' ValueError.
LOAD_REFUSALS = ("I18nCompileError: ", "ValueError: could not read locale ")


def verdict(found, expected):
    if found == expected:
        return "same"
    if found == ENTRY_REFUSAL:
        return "entry-refused"
    if TOO_DEEP_FOR_STACK not in found:
        return "other"
    # I18N_FORMAT, the refusal of a message whose placeables the resolver could not walk.
    if found.startswith("I18nCompileError: message format failed: ["):
        return "walk-refused"
    # The front ends' refusals (the Fluent parser's, the JSON reader's) are no verdict on the input:
    # RecursionError, never a code or type of the input's faults.
    if found.startswith("RecursionError: ") or found.startswith(LOAD_REFUSALS) and "loading locale data is" in found:
        return "too-deep"
    return "other"


def warmed(call):
    """What `call` gives on the main thread, run until the interpreter has specialised its calls: the
    interpreter's first runs of a call take a few more bytes of C stack than later ones, as much as
    a level of nesting apart at the edge of a stack."""
    for _ in range(100):
        found = outcome(call, None)
    return found


def at_depth(size, depth, call):
    """The outcome of `call` under `depth` levels of C-level Python frames on a thread of `size` bytes."""
    return on_thread(size, lambda: nested(depth, lambda: outcome(call, None)))


def deepest_answer(size, call):
    """The deepest nesting under which `call` answers, found one level deeper at a time: where it
    lacks room it refuses on entry, so the first level it does not answer ends the search."""
    depth = 0
    while depth < MOST_NESTING and at_depth(size, depth, call) == "result":
        depth += 1
    return depth - 1


def edge(method_name):
    good, rows = METHODS[method_name]
    catalog = compiled(SOURCE, FORMATS)  # on the main thread, which also loads the locale's data
    expected = {name: warmed(lambda _, c=row: c(catalog)) for name, row in rows.items()}
    assert outcome(lambda _: good(catalog), None) == "result"
    for size_kib in stacks_kib(method_name):
        size = size_kib << 10
        deepest = deepest_answer(size, lambda _: good(catalog))
        for name, row in rows.items():
            found = at_depth(size, deepest, lambda _, c=row: c(catalog)) if deepest >= 0 else "not run"
            print(json.dumps([size_kib, deepest, name, verdict(found, expected[name]), found[:300]]),
                  flush=True)


# Arguments of the wrong type that no Python code reads (an int, a float, a dict; a text long enough
# that the interpreter's own digit limit is read): where the good call answers, the main thread's
# answer. name -> (good call, the same call with the wrong argument)
TOKEN = template_parser.Token("x", 0, 1, (1, 1))
WRONG_TYPES = {
    "format_date, a float year": (lambda c: c.format_date("en", "medium", 2023, 7, 4),
                                  lambda c: c.format_date("en", "medium", 2023.0, 7, 4)),
    "format_list, a dict": (lambda c: c.format_list("en", "and", ["a", "b"]), lambda c: c.format_list("en", "and", {})),
    "TagRules, an int": (lambda c: template_parser.TagRules(allowed_attrs=[["a"]]),
                         lambda c: template_parser.TagRules(allowed_attrs=5)),
    "Template, a float": (lambda c: template_parser.Template([], [], [], []),
                          lambda c: template_parser.Template(5.5, [], [], [])),
    "Token, a str position": (lambda c: template_parser.Token("x", 0, 1, (1, 1)),
                              lambda c: template_parser.Token("x", "0", 1, (1, 1))),
    "Token != an int": (lambda c: TOKEN != template_parser.Token("y", 0, 1, (1, 1)), lambda c: TOKEN != 5),
    "parse_template, a long name": (lambda c: template_parser.parse_template("<p>{{ y }}</p>"),
                                    lambda c: template_parser.parse_template("<p>{{ " + "y" * 700 + " }}</p>")),
}


def wrong_type_stacks_kib(case):
    """In the sanitized build the template parser's frames may outrun a small stack between two of
    its checks, so the edge of its good call cannot be sought there."""
    return [] if SANITIZED and case.startswith("parse_template") else STACKS_KIB


def wrong_type(case):
    """One line per stack: [stack in KiB, the deepest nesting under which the good call answers,
    verdict of the wrong call there, what it gave]."""
    good, wrong = WRONG_TYPES[case]
    catalog = compiled(SOURCE, FORMATS)
    assert outcome(lambda _: good(catalog), None) == "result"
    expected = warmed(lambda _: wrong(catalog))
    for size_kib in wrong_type_stacks_kib(case):
        deepest = deepest_answer(size_kib << 10, lambda _: good(catalog))
        found = at_depth(size_kib << 10, deepest, lambda _: wrong(catalog)) if deepest >= 0 else "not run"
        print(json.dumps([size_kib, deepest, verdict(found, expected), found[:300]]), flush=True)


# Money and percentages whose data is cached, and a text catalog whose locale's plural rules are,
# ask for no more room than format_number: each answers within this many levels of it.
CACHED_LIKE_FORMAT_NUMBER = ["format_currency", "format_percent", "parse_percent_json", "TextCatalog"]
MOST_LEVELS_BEHIND_FORMAT_NUMBER = 3


def beside_format_number(method_name):
    """One line per stack: [stack in KiB, the deepest nesting under which format_number answers, the
    same for METHOD], both with their data cached by the main thread."""
    catalog = compiled(SOURCE, FORMATS)
    calls = [METHODS[name][0] for name in ("format_number", method_name)]
    for call in calls:
        assert outcome(lambda _, c=call: c(catalog), None) == "result"
    for size_kib in stacks_kib(method_name):
        depths = [deepest_answer(size_kib << 10, lambda _, c=call: c(catalog)) for call in calls]
        print(json.dumps([size_kib, *depths]), flush=True)


if __name__ == "__main__":
    if sys.argv[1] == "beside-format-number":
        beside_format_number(sys.argv[2])
    elif sys.argv[1] == "wrong-type":
        wrong_type(sys.argv[2])
    else:
        edge(sys.argv[1])
