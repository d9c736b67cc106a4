"""Our parser and printer against CPython's `ast` on this machine (Python 3.11).

For every source: both accept or both refuse it; for accepted ones, our node ranges are
CPython's positions in UTF-8 bytes, and our printed text parses to the same `ast.dump`.
Syntax newer than 3.11 (PEP 701 f-strings, t-strings) has fixtures of its own at the end.
"""

import ast
import re
import sys
import warnings

import pytest

import corpus

warnings.simplefilter("ignore")  # invalid escapes and numbers touching keywords only warn
pytestmark = pytest.mark.filterwarnings("ignore")
sys.set_int_max_str_digits(0)

KINDS = {
    ast.BoolOp: 0, ast.NamedExpr: 1, ast.BinOp: 2, ast.UnaryOp: 3, ast.Lambda: 4, ast.IfExp: 5, ast.Dict: 6,
    ast.Set: 7, ast.ListComp: 8, ast.SetComp: 9, ast.DictComp: 10, ast.GeneratorExp: 11, ast.Await: 12,
    ast.Yield: 13, ast.YieldFrom: 14, ast.Compare: 15, ast.Call: 16, ast.JoinedStr: 17, ast.Attribute: 25,
    ast.Subscript: 26, ast.Starred: 27, ast.Name: 28, ast.List: 29, ast.Tuple: 30, ast.Slice: 31,
    ast.keyword: "keyword", ast.arg: "arg",
}


def constant_kind(value):
    if isinstance(value, bool):
        return 22
    if isinstance(value, str):
        return 19
    if isinstance(value, bytes):
        return 20
    if value is None:
        return 23
    if value is Ellipsis:
        return 24
    return 21


def cpython_parse(source):
    try:
        return ast.parse(source, mode="eval")
    except (SyntaxError, ValueError):
        return None


def line_starts(source):
    starts = [0]
    for match in re.finditer(r"\r\n|\r|\n", source):
        starts.append(len(source[: match.end()].encode("utf-8", "surrogatepass")))
    return starts


def cpython_nodes(tree, source):
    """(kind, start, end) of every positioned node, in UTF-8 byte offsets, and the ranges of
    replacement fields whose expression is a bare tuple.

    The pieces of an f-string (its constants, formatted values and format specs) are left
    out: Python 3.11 gives them the position of the whole string. So is a bare tuple in a
    field, to which 3.11 gives the range of the braces around it.
    """
    starts = line_starts(source)
    skipped = set()
    tuple_fields = []
    nodes = []
    for node in ast.walk(tree.body):
        if isinstance(node, ast.JoinedStr):
            for value in node.values:
                skipped.add(id(value))
                if isinstance(value, ast.FormattedValue) and value.format_spec is not None:
                    skipped.add(id(value.format_spec))
                    for inner in value.format_spec.values:
                        skipped.add(id(inner))
        if isinstance(node, ast.FormattedValue) and isinstance(node.value, ast.Tuple):
            skipped.add(id(node.value))
            value = node.value
            tuple_fields.append((starts[value.lineno - 1] + value.col_offset, starts[value.end_lineno - 1] + value.end_col_offset))
        if id(node) in skipped or not hasattr(node, "col_offset"):
            continue
        kind = constant_kind(node.value) if isinstance(node, ast.Constant) else KINDS[type(node)]
        start = starts[node.lineno - 1] + node.col_offset
        end = starts[node.end_lineno - 1] + node.end_col_offset
        nodes.append((kind, start, end))
    return sorted(nodes, key=repr), tuple_fields


def our_nodes(result, tuple_fields):
    """Our nodes, without the tuples that `cpython_nodes` leaves out."""
    def in_tuple_field(node):
        kind, start, end = node
        return kind == 30 and any(s <= start and end <= e for s, e in tuple_fields)
    return sorted((tuple(n) for n in result["nodes"] if not in_tuple_field(n)), key=repr)


def check(source, result):
    """The differences between CPython and us for one source, as text (empty when none)."""
    tree = cpython_parse(source)
    if (tree is not None) != result["ok"]:
        return f"CPython {'accepts' if tree else 'refuses'}, we {'accept' if result['ok'] else 'refuse: ' + result['error']}"
    if tree is None:
        return ""
    theirs, tuple_fields = cpython_nodes(tree, source)
    ours = our_nodes(result, tuple_fields)
    if ours != theirs:
        return f"node ranges differ:\n  ours   {ours}\n  theirs {theirs}"
    printed = result["printed"]
    reparsed = cpython_parse(printed)
    if reparsed is None:
        return f"printed text does not parse: {printed!r}"
    if ast.dump(reparsed) != ast.dump(tree):
        return f"printed text {printed!r} parses differently:\n  {ast.dump(reparsed)}\n  {ast.dump(tree)}"
    return ""


def compare_all(probe, sources):
    failures = []
    for source, result in zip(sources, probe.run(sources)):
        problem = check(source, result)
        if problem:
            failures.append(f"{source!r}: {problem}")
    assert not failures, f"{len(failures)} differences, the first:\n" + "\n".join(failures[:10])


def test_hand_written_expressions_agree(probe):
    for source in corpus.HAND_WRITTEN:
        assert cpython_parse(source) is not None, source
    compare_all(probe, corpus.HAND_WRITTEN)


def test_invalid_expressions_are_refused(probe):
    for source in corpus.INVALID:
        assert cpython_parse(source) is None, source
    compare_all(probe, corpus.INVALID)


def test_generated_expressions_agree(probe):
    compare_all(probe, corpus.generated(3000))


def test_every_truncation_agrees(probe):
    sources = corpus.HAND_WRITTEN + corpus.generated(150, seed=7)
    truncations = sorted({source[:i] for source in sources for i in range(len(source))})
    compare_all(probe, truncations)


def test_mutations_agree(probe):
    sources = corpus.HAND_WRITTEN + corpus.generated(2000, seed=11)
    compare_all(probe, corpus.mutations(sources) + corpus.mutations(sources, seed=3))


# ----- what Python's compiler refuses in an expression its parser accepts

# Refusals a caller of the parser makes itself (the sandbox does), or none at all.
LEFT_TO_CALLERS = ("'await' outside", "'yield' outside", "'yield' inside", "asynchronous comprehension outside",
                   "assignment expression", "comprehension inner loop")

# Python 3.11 refuses a starred replacement field in its f-string parser, with its own message.
OLDER_MESSAGES = {"can't use starred expression here": "cannot use starred expression here"}


def python_compile_error(source):
    try:
        compile(source, "<probe>", "eval")
    except (SyntaxError, ValueError) as error:
        return getattr(error, "msg", str(error)).removeprefix("f-string: ")
    except (RecursionError, MemoryError):
        return None
    return None


def compile_verdicts_differ(source, result):
    if not result["ok"]:
        return ""
    theirs = python_compile_error(source)
    ours = result["compile_error"]
    if theirs is not None and theirs.startswith(LEFT_TO_CALLERS):
        return ""
    if ours is None and theirs is None:
        return ""
    if ours is None or theirs is None:
        return f"CPython's compiler {'refuses: ' + theirs if theirs else 'accepts'}, we {'refuse: ' + ours['description'] if ours else 'accept'}"
    if OLDER_MESSAGES.get(ours["description"], ours["description"]) != theirs:
        return f"CPython's compiler refuses with {theirs!r}, we with {ours['description']!r}"
    return ""


COMPILE_ERRORS = [
    "f(a=1, a=2)", "f(**k, a=1, a=2)", "f(a=1, *b, a=2)", "f(a=1, b=2, b=3, a=4)", "f(\uff41=1, a=2)",
    "lambda a, a: 1", "lambda a, *b, b: 1", "lambda *a, **a: 1", "lambda a, /, b, *, c, **a: 1",
    "f(b=1, b=2, c=lambda a, a: 1)", "lambda a=(lambda b, b: 1), a=2: 1", "(lambda a, a: 1, lambda b, b: 1)",
    "lambda __debug__: 1", "lambda *__debug__: 1", "lambda *, __debug__=1: 1", "(__debug__ := 1)",
    "lambda: (__debug__ := 1)", "f(__debug__=1)", "f(__debug__=1, __debug__=2)", "[x for __debug__ in y]",
    "[x for a, (b, __debug__) in y]", "[x for a.__debug__ in y]", "[x for a[0].b.__debug__ in y]",
    "[x for *__debug__, b in y]", "[x for *a in y]", "[x for *a.b in y]", "[x for a, *b, *c in y]",
    "[x for [*a, *b] in y]", "[x for (a, b), *c, *d in y]", "[x for a.__debug__, *b, *c in y]",
    "[x for f(a=1, a=2).b in y]", "[x for a[f(b=1, b=2)] in y]", "(__debug__ := f(a=1, a=2))",
    "[x for x in y for __debug__ in f(a=1, a=2)]", "[f(a=1, a=2) for __debug__ in y]",
    "(f(a=1, a=2) for __debug__ in g(b=1, b=2))", "{f(a=1,a=2): g(b=1,b=2) for x in y}",
    "f(a=1, a=2)(b=1, b=2)", "lambda __debug__: f(a=1, a=2)", "f(a=1, a=2, b=lambda __debug__: 1)",
    "f'{*a}'", "f'{x:{*a}}'", "f'{x!r:{*a}}'", "[x for x in f'{*a}']", "f'{*a=}'",
    "[x for " + ", ".join(f"a{i}" for i in range(256)) + ", *b in y]",
    "[x for " + ", ".join(f"a{i}" for i in range(255)) + ", *b in y]",
    "[x for *b, " + ", ".join(f"a{i}" for i in range(300)) + " in y]",
    "f(a.__debug__)", "[x for a[__debug__] in y]", "__debug__", "f(**{}, **{})", "lambda a, b: f(a=a, b=b)",
]


def test_compile_errors_agree(probe):
    failures = []
    sources = COMPILE_ERRORS + corpus.HAND_WRITTEN + corpus.generated(2000, seed=5)
    sources += corpus.mutations(sources, seed=13)
    for source, result in zip(sources, probe.run(sources)):
        problem = compile_verdicts_differ(source, result)
        if problem:
            failures.append(f"{source!r}: {problem}")
    assert not failures, f"{len(failures)} differences, the first:\n" + "\n".join(failures[:10])


# ----- syntax newer than Python 3.11: our own round trip must hold

NEWER_SYNTAX = [
    # PEP 701: any quote inside a field, backslashes, comments and line breaks in fields
    'f"{d["key"]}"',
    "f'{'nested'}'",
    'f"{f"{f"{x}"}"}"',
    "f'{\"\\n\".join(a)}'",
    "f'{x # a comment\n}'",
    "f'{a +\n b}'",
    "f'''{\n  x!r:>{w}\n}'''",
    "f'{x:{y}}{z!s:<5}'",
    "f'{x:{y:{z}}}'",
    "f'{x:>{y!r:{z=}}}'",
    'f"{x = !r:^{w}}"',
    # t-strings (3.14)
    "t'a{x}b'",
    "t'{x!r:>10}'",
    "t'{x=}'",
    "t'a' t'{b}'",
    "T'{x}' tr'\\d{y}'",
    "t''",
]


@pytest.mark.parametrize("source", NEWER_SYNTAX)
def test_newer_syntax_prints_stably(probe, source):
    first = probe.one(source)
    assert first["ok"], first
    again = probe.one(first["printed"])
    assert again["ok"], (first["printed"], again)
    assert again["printed"] == first["printed"]


@pytest.mark.parametrize("source, refused", [
    ("t'a' 'b'", "cannot mix t-string literals with string or bytes literals"),
    ("'a' t'b'", "cannot mix t-string literals with string or bytes literals"),
    ("t'{}'", "f-string: valid expression required before '}'"),
    ("f'{x:\n}'", "f-string: newlines are not allowed in format specifiers for single quoted f-strings"),
])
def test_newer_syntax_errors(probe, source, refused):
    result = probe.one(source)
    assert not result["ok"]
    assert result["error"] == refused


def test_printed_f_strings_prefer_quotes_older_pythons_read(probe):
    # The nested string takes the other quote, so the text parses in 3.11 too.
    assert probe.one('f"{d["k"]}"')["printed"] == "f\"{d['k']}\""
    assert cpython_parse(probe.one('f"{d["k"]}"')["printed"]) is not None
