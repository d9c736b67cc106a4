"""safe_eval: the sandbox rewrite of one Python expression, its refusals, and two checks over a
corpus: the rewritten text computes what the original does, and it reads nothing unguarded."""
import ast
import random
import types

import pytest
import sandbox_helpers

from nelvo_core._native import safe_eval as safe_eval_module

# The generated corpus holds things like 1[0] and x is 'a', which Python warns about.
pytestmark = pytest.mark.filterwarnings("ignore::SyntaxWarning")

safe_eval = safe_eval_module.safe_eval


def v(start, end, name):
    return f"variable(context, source, ({start}, {end}), '{name}')"


# --- the rewritten form ---------------------------------------------------------------------

@pytest.mark.parametrize("source, expected", [
    ("f(x)", f"call(context, source, (0, 4), {v(0, 1, 'f')}, {v(2, 3, 'x')})"),
    ("a.b", f"attribute(context, source, (0, 3), {v(0, 1, 'a')}, 'b')"),
    ("a.b(x)", f"call(context, source, (0, 6), attribute(context, source, (0, 3), {v(0, 1, 'a')}, 'b'), {v(4, 5, 'x')})"),
    ("a[1:2]", f"subscript(context, source, (0, 6), {v(0, 1, 'a')}, slice(context, source, (2, 5), 1, 2, None))"),
    ("a[::2, i]", f"subscript(context, source, (0, 9), {v(0, 1, 'a')}, "
                  f"(slice(context, source, (2, 5), None, None, 2), {v(7, 8, 'i')}))"),
    ("y := 1", "assign(context, source, (0, 6), 'y', 1)"),
    ("(y := a) + y", f"assign(context, source, (1, 7), 'y', {v(6, 7, 'a')}) + {v(11, 12, 'y')}"),
    ("lambda x: x + y", f"lambda x: x + {v(14, 15, 'y')}"),
    ("lambda x=x, *a, k=k, **kw: (x, a, k, kw)", f"lambda x={v(9, 10, 'x')}, *a, k={v(18, 19, 'k')}, **kw: (x, a, k, kw)"),
    # a walrus in a lambda binds the lambda's local: it stays a plain name, read as one everywhere in the body
    ("lambda: (y := x)", f"lambda: (y := {v(14, 15, 'x')})"),
    ("lambda: (y, (y := 1))", "lambda: (y, y := 1)"),
    ("lambda y: (lambda: (y := 1))", "lambda y: lambda: (y := 1)"),
    ("lambda: [(y := x) for x in r] + [y]", f"lambda: [y := x for x in {v(27, 28, 'r')}] + [y]"),
    ("lambda: lambda a=(y := 1): y", "lambda: lambda a=(y := 1): y"),
    ("[lambda: (x := 1) for x in r]", f"[lambda: (x := 1) for x in {v(27, 28, 'r')}]"),
    ("(lambda: (y := 1)) and y", f"(lambda: (y := 1)) and {v(23, 24, 'y')}"),
    ("[x for x in xs if x > k]", f"[x for x in {v(12, 14, 'xs')} if x > {v(22, 23, 'k')}]"),
    ("[i for i, j in pairs]", f"[i for i, j in {v(15, 20, 'pairs')}]"),
    ("{k: v for k, v in d}", f"{{k: v for k, v in {v(18, 19, 'd')}}}"),
    ("{x for x in s}", f"{{x for x in {v(12, 13, 's')}}}"),
    ("[y for x in xs for y in x if y]", f"[y for x in {v(12, 14, 'xs')} for y in x if y]"),
    ("f(x for x in y)", f"call(context, source, (0, 15), {v(0, 1, 'f')}, (x for x in {v(13, 14, 'y')}))"),
    ("f(*a, k=1, **kw)", f"call(context, source, (0, 16), {v(0, 1, 'f')}, *{v(3, 4, 'a')}, k=1, **{v(13, 15, 'kw')})"),
    ("{**a, b: c}", f"{{**{v(3, 4, 'a')}, {v(6, 7, 'b')}: {v(9, 10, 'c')}}}"),
    ("not a and b or -c", f"not {v(4, 5, 'a')} and {v(10, 11, 'b')} or -{v(16, 17, 'c')}"),
    ("a if b else c", f"{v(0, 1, 'a')} if {v(5, 6, 'b')} else {v(12, 13, 'c')}"),
    ("a < b <= c", f"{v(0, 1, 'a')} < {v(4, 5, 'b')} <= {v(9, 10, 'c')}"),
    ("a, *b", f"({v(0, 1, 'a')}, *{v(4, 5, 'b')})"),
    # strings, numbers and the constants are never rewritten
    ("(1, 2.5, 3j, 'a', b'b', True, False, None, ...)", "1, 2.5, 3j, 'a', b'b', True, False, None, ..."),
    ('"it\'s"', '"it\'s"'),
    ("", "()"),
    ("# only a comment", "()"),
    ("x # trailing comment", v(0, 1, "x")),
    ("(a) or (b) # )", f"{v(1, 2, 'a')} or {v(8, 9, 'b')}"),
    ("a +\r\n  b", f"{v(0, 1, 'a')} + {v(7, 8, 'b')}"),
    ("\u00e9 + \uff58", f"{v(0, 2, 'é')} + {v(5, 8, 'x')}"),
    # names of Unicode 16 and 17 letters, written escaped where the printer does not know them
    ("\U0001E5D0 + a\U00011B60", v(0, 4, "\\U0001e5d0") + " + " + v(7, 12, "a\\U00011b60")),
    # f-strings: one template text and one (value, conversion, spec) tuple per field
    ("f'{x}'", f"format(context, source, (0, 6), '{{}}', ({v(3, 4, 'x')}, None, ''))"),
    ("f'a{{b}}{x!r:>{w}}' 'tail'",
     f"format(context, source, (0, 26), 'a{{b}}{{}}tail', ({v(9, 10, 'x')}, 'r', ('>{{}}', {v(15, 16, 'w')})))"),
    ("'head' f'{x:>5}'", f"format(context, source, (0, 16), 'head{{}}', ({v(10, 11, 'x')}, None, '>5'))"),
    ("f'plain'", "format(context, source, (0, 8), 'plain')"),
    ('f"it\'s {x!a}"', f"format(context, source, (0, 13), \"it's {{}}\", ({v(8, 9, 'x')}, 'a', ''))"),
    ("f'{x:{y:>3}}'", f"format(context, source, (0, 13), '{{}}', ({v(3, 4, 'x')}, None, ('{{:>3}}', {v(6, 7, 'y')})))"),
    ("f'{f\"{x}\"}'",
     f"format(context, source, (0, 11), '{{}}', (format(context, source, (3, 9), '{{}}', ({v(6, 7, 'x')}, None, '')), None, ''))"),
    # t-strings: literal parts and interpolation helpers; a format specifier with fields becomes str.format
    ("t'a{x}'", f"template(context, source, (0, 7), 'a', interpolation(context, source, (3, 6), {v(4, 5, 'x')}, '', None, ''))"),
    ("t'{x!s:>{w}}' t'!'",
     f"template(context, source, (0, 18), interpolation(context, source, (2, 12), {v(3, 4, 'x')}, '', 's', "
     f"'>{{}}'.format({v(9, 10, 'w')})), '!')"),
    ("t''", "template(context, source, (0, 3))"),
])
def test_rewritten_form(source, expected):
    assert safe_eval(source) == expected


def test_first_iterable_reads_through_the_sandbox():
    # Python evaluates a comprehension's first iterable in the enclosing scope, so its x is the
    # free x, not the loop variable.
    assert safe_eval("[x for x in x]") == f"[x for x in {v(12, 13, 'x')}]"
    assert safe_eval("[x for y in x for x in y]") == f"[x for y in {v(12, 13, 'x')} for x in y]"
    assert safe_eval("(lambda x: [x for x in x])") == "lambda x: [x for x in x]"


def test_self_documenting_fields_keep_their_text_and_repr():
    assert safe_eval("f'{x=}'") == f"format(context, source, (0, 7), 'x={{}}', ({v(3, 4, 'x')}, 'r', ''))"
    assert safe_eval("f'{x = !s}'") == f"format(context, source, (0, 11), 'x = {{}}', ({v(3, 4, 'x')}, 's', ''))"
    assert safe_eval("f'{x=:>4}'") == f"format(context, source, (0, 10), 'x={{}}', ({v(3, 4, 'x')}, None, '>4'))"
    assert safe_eval("t'{x=}'") == (f"template(context, source, (0, 7), 'x=', "
                                    f"interpolation(context, source, (2, 6), {v(3, 4, 'x')}, '', 'r', ''))")


def test_tstring_spec_braces_stay_literal_for_str_format():
    # \x7b and \x7d are braces in the format specifier; str.format must print them, not read a field.
    rewritten = safe_eval(r"t'{x:\x7b0.__class__\x7d{y}}'")
    assert "'{{0.__class__}}{}'.format(" in rewritten


# --- refusals -------------------------------------------------------------------------------

@pytest.mark.parametrize("source, message", [
    ("await x", 'Validation Error: Unsupported expression: Await { range: 2..9, value: Name { range: 8..9, id: "x" } }'),
    ("(yield)", "Validation Error: Unsupported expression: Yield { range: 3..8, value: None }"),
    ("(yield from x)", "Validation Error: Unsupported expression: YieldFrom {"),
    ("lambda: await x", "Validation Error: Unsupported expression: Await {"),
    ("[await x for x in y]", "Validation Error: Unsupported expression: Await {"),
    ("[x async for x in y]", "Validation Error: Async comprehensions are not allowed for security reasons"),
    ("{x: 1 for y in z async for x in y}", "Validation Error: Async comprehensions are not allowed for security reasons"),
    ("[i for [i, j] in pairs]", "Validation Error: Unsupported target type in comprehension: ListDisplay {"),
    ("[a for *a, b in c]", "Validation Error: Unsupported target type in comprehension: Starred {"),
    ("[a for a.b in c]", "Validation Error: Unsupported target type in comprehension: Attribute {"),
    ("[a for a[0] in c]", "Validation Error: Unsupported target type in comprehension: Subscript {"),
    ("[(x := 1) for x in r]", "SyntaxError: assignment expression cannot rebind comprehension iteration variable 'x'"),
    ("[[(x := 1) for y in r] for x in s]",
     "SyntaxError: assignment expression cannot rebind comprehension iteration variable 'x'"),
    ("(lambda x: (x := 1))", "SyntaxError: assignment expression cannot rebind lambda parameter 'x'"),
    ("lambda *a: [(a := 1) for b in c]", "SyntaxError: assignment expression cannot rebind lambda parameter 'a'"),
    ("lambda: [(x := 1) for x in r]", "SyntaxError: assignment expression cannot rebind comprehension iteration variable 'x'"),
    # Python refuses a walrus anywhere in a comprehension's iterable, nested scopes included
    ("[x for x in (y := z)]", "SyntaxError: assignment expression cannot be used in a comprehension iterable expression"),
    ("[x for a in r for x in (y := a)]",
     "SyntaxError: assignment expression cannot be used in a comprehension iterable expression"),
    ("{x: 1 for x in f(y := z)}", "SyntaxError: assignment expression cannot be used in a comprehension iterable expression"),
    ("[x for x in (lambda: (y := 1))()]",
     "SyntaxError: assignment expression cannot be used in a comprehension iterable expression"),
    ("[q for q in [x for x in (y := z)]]",
     "SyntaxError: assignment expression cannot be used in a comprehension iterable expression"),
    ("lambda y: [q for q in (y := 1)]",
     "SyntaxError: assignment expression cannot be used in a comprehension iterable expression"),
    # refusals go on walking; the last one in walk order is reported
    ("[(yield), await x]", "Validation Error: Unsupported expression: Await {"),
    ("((x := 1) for x in y) + (await z)", "Validation Error: Unsupported expression: Await {"),
    # an unsupported comprehension target ends the analysis at once
    ("(await z) + [i for [i] in y]", "Validation Error: Unsupported target type in comprehension: ListDisplay {"),
    ("[i for [i] in y] + (await z)", "Validation Error: Unsupported target type in comprehension: ListDisplay {"),
    # values that are not UTF-8 text are escaped in the message, which stays a str
    (r"await b'\xff\xed\xa0\x80'", 'Validation Error: Unsupported expression: Await { range: 2..27, '
     'value: BytesLiteral { range: 8..27, value: "\\xff\\u{d800}"'),
    (r"await '\ud800'", 'Validation Error: Unsupported expression: Await { range: 2..16, '
     'value: StringLiteral { range: 8..16, value: "\\u{d800}"'),
])
def test_refusals(source, message):
    with pytest.raises(SyntaxError) as info:
        safe_eval(source)
    assert str(info.value).startswith(message)
    assert info.value.args == (str(info.value),)
    assert info.value.lineno is None and info.value.filename is None


@pytest.mark.parametrize("source, message", [
    ("lambda context: x", "Validation Error: Cannot shadow sandbox name 'context' in a lambda or comprehension"),
    ("lambda source: 1 + a", "Validation Error: Cannot shadow sandbox name 'source' in a lambda or comprehension"),
    ("[f(x) for call in y]", "Validation Error: Cannot shadow sandbox name 'call' in a lambda or comprehension"),
    ("lambda attribute: a.b", "Validation Error: Cannot shadow sandbox name 'attribute' in a lambda or comprehension"),
    ("[f'{x}' for format in y]", "Validation Error: Cannot shadow sandbox name 'format' in a lambda or comprehension"),
    ("lambda \uff43ontext: x", "Validation Error: Cannot shadow sandbox name 'context' in a lambda or comprehension"),
    ("lambda: (variable := 1) + x", "Validation Error: Cannot shadow sandbox name 'variable' in a lambda or comprehension"),
    ("lambda: f((source := 1))", "Validation Error: Cannot shadow sandbox name 'source' in a lambda or comprehension"),
])
def test_sandbox_names_cannot_be_shadowed_where_helpers_run(source, message):
    with pytest.raises(SyntaxError, match="^" + message.replace("(", r"\(") + "$"):
        safe_eval(source)


@pytest.mark.parametrize("source", [
    "[call for call in calls]",         # no helper call inside the comprehension
    "[variable for variable in x]",     # the first iterable runs outside it
    "lambda slice: slice + 1",
    "lambda x=context: x",              # a default is evaluated outside the lambda
    "lambda: (context := 1)",           # a local of the lambda
])
def test_sandbox_names_may_be_bound_where_no_helper_runs(source):
    safe_eval(source)


@pytest.mark.parametrize("source, message", [
    ("x = 1", "Parse error: invalid syntax at byte range 2..3: '='"),
    ("a b", "Parse error: invalid syntax. Perhaps you forgot a comma? at byte range 2..3: 'b'"),
    ("import os", "Parse error: invalid syntax at byte range 0..6: 'import'"),
    ("1 +", "Parse error: invalid syntax at byte range 4..5"),  # on the wrapper: no snippet
    ("(a.b := 1)", "Parse error: cannot use assignment expressions with attribute at byte range 5..7: ':='"),
    ("*a", "Parse error: cannot use starred expression here at byte range 0..2: '*a'"),
    # the text cannot close the parentheses it is parsed in
    ("a) or (b", "Parse error: unmatched ')' at byte range 1..2: ')'"),
    ("a)(b", "Parse error: unmatched ')' at byte range 1..2: ')'"),
    (")(", "Parse error: unmatched ')' at byte range 0..1: ')'"),
    ("f(x)) or (y", "Parse error: unmatched ')' at byte range 4..5: ')'"),
    ("x\n)", "Parse error: unmatched ')' at byte range 2..3: ')'"),
])
def test_parse_errors(source, message):
    with pytest.raises(SyntaxError) as info:
        safe_eval(source)
    assert str(info.value) == message


def test_argument_errors():
    with pytest.raises(TypeError, match=r"^argument 'source': 'int' object cannot be cast as 'str'$"):
        safe_eval(1)
    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'source'"):
        safe_eval()
    with pytest.raises(UnicodeEncodeError):
        safe_eval("\ud800")
    assert safe_eval(source="x") == v(0, 1, "x")


# --- hostile input --------------------------------------------------------------------------

@pytest.mark.parametrize("source", [
    "(" * 100_000,
    "(" * 5_000 + "x" + ")" * 5_000,
    "[" * 5_000 + "]" * 5_000,
    "-" * 100_000 + "1",
    "a." * 50_000 + "b",
    "f(" * 10_000 + ")" * 10_000,
    "lambda: " * 5_000 + "x",
    "f'{" * 200 + "x" + "}'" * 200,
    "[x for x in " * 3_000 + "y" + "]" * 3_000,
    "x[" * 3_000 + "0" + "]" * 3_000,
    "a if " * 10_000 + "b" + " else c" * 10_000,
])
def test_deep_nesting_is_refused_or_rewritten_never_a_crash(source):
    try:
        safe_eval(source)
    except SyntaxError:
        pass


# A chain of one binary operator is read in a loop, so its length is no nesting; parentheses
# still nest.
@pytest.mark.parametrize("operators", [["+"], ["+", "-"], ["*", "/", "//", "%", "@"], ["|"], ["<<", ">>"]])
def test_a_long_operator_chain_is_accepted(operators):
    terms = 1_000
    source = "a"
    expected = v(0, 1, "a")
    for index in range(1, terms):
        op = operators[index % len(operators)]
        source += f" {op} "
        expected += f" {op} {v(len(source), len(source) + 1, 'a')}"
        source += "a"
    assert safe_eval(source) == expected
    ast.parse(expected, mode="eval")


# Python compiles the rewritten chain recursively, one level per link, so it is rewritten only
# as long as Python compiles it; a longer one is refused, without recursion.
@pytest.mark.parametrize("source", [
    "a" + " + a" * 1_400,
    "a" + " - (b" + " * c" * 700 + ")" + " + a" * 700,
    "-(" * 150 + "a" + " + a" * 1_000 + ")" * 150,
])
def test_a_long_chain_is_rewritten_without_recursion(source):
    rewritten = safe_eval(source)
    assert rewritten.count("variable(") == source.count("a") + source.count("b") + source.count("c")
    compile(rewritten, "<rewritten>", "eval")


@pytest.mark.parametrize("source", [
    "a" + " + a" * 100_000,
    "a" + " - (b" + " * c" * 10_000 + ")" + " + a" * 10_000,
    "-(" * 150 + "a" + " + a" * 10_000 + ")" * 150,
])
def test_a_chain_longer_than_python_compiles_is_refused(source):
    with pytest.raises(SyntaxError) as info:
        safe_eval(source)
    assert str(info.value).startswith("Validation Error: Expression is nested too deeply: its sandboxed form would be "
                                      "more than 1500 levels deep at byte range ")


def test_each_parenthesised_link_of_a_chain_nests():
    assert safe_eval("(" * 150 + "a" + " + a)" * 150 + " + a" * 1_000).count("variable(") == 1_151
    # As deep as Python's tokenizer reads brackets; Python 3.11 compiles the text and its rewrite.
    compile(safe_eval("(" * 200 + "a" + " + a)" * 200 + " + a" * 1_000), "<rewritten>", "eval")
    with pytest.raises(SyntaxError):
        safe_eval("(" * 201 + "a" + " + a)" * 201 + " + a" * 1_000)


@pytest.mark.parametrize("source", ["-(" * 250 + "a + a" + ")" * 250, "a + " * 250 + "(" * 250 + "a" + ")" * 250])
def test_nesting_inside_a_chain_is_still_bounded(source):
    with pytest.raises(SyntaxError):
        safe_eval(source)


def test_large_flat_inputs():
    names = ", ".join(f"n{i}" for i in range(100_000))
    rewritten = safe_eval(names)
    assert rewritten.count("variable(") == 100_000
    long_string = "'" + "x" * 1_000_000 + "'"
    assert safe_eval(long_string) == long_string
    chain = " + ".join(["a"] * 150)
    assert safe_eval(chain).count("variable(") == 150
    targets = ", ".join(f"t{i}" for i in range(20_000))
    comprehension = f"[({targets}) for {targets} in z if ({targets})]"
    assert safe_eval(comprehension).count("variable(") == 1


# A long list of literals is rewritten apart from the part of it that needs the sandbox: an
# expression is rewritten the same followed by forty literals as on its own.
@pytest.mark.parametrize("expression", [
    "-(1 + x) if y else {z: (w,)}",
    "not (a < b) or c",
    "*[q.r, (1, (2, (3, n)))]",
    "[t for t in u]",
    "(lambda: v)() + f'{x!r}'",
    "{0: 1, **d}",
    "(x := 1)",
    "'a' 'b' + ... + None",
    "(await x)",
    "[(yield)]",
])
def test_literals_around_an_expression_change_nothing(expression):
    literals = ", ".join(str(i) for i in range(40))

    def rewrite(source):
        try:
            return safe_eval(source)
        except SyntaxError as error:
            return str(error)

    alone, followed = rewrite(f"[{expression}]"), rewrite(f"[{expression}, {literals}]")
    assert followed == (alone[:-1] + f", {literals}]" if alone.endswith("]") else alone)


# --- the corpus: hand-written expressions and generated ones ----------------------------------

HAND_WRITTEN = [
    "a + b * c - d / e",
    "a ** -b if c else ~d",
    "not a or b and c",
    "a < b < c != d",
    "xs[1] + xs[-1] + xs[1:] [0]",
    "xs[::-1][:2]",
    "xs[a:b:c]",
    "m[1:2, ::2]",
    "d['k'] + d.get('missing', 7)",
    "obj.name.upper() + obj.name",
    "obj.items[0].value",
    "f(1, 2, *xs, k=3, **kw)",
    "f(*xs, *xs)",
    "g(x for x in xs)",
    "[x * 2 for x in xs if x > a]",
    "[(x, y) for x in xs for y in range(x) if x + y > b]",
    "{k: v for k, v in d.items()}",
    "{x % 3 for x in xs}",
    "sum(x for x in xs)",
    "[x for x in x]",
    "[xs for xs in [xs, xs]]",
    "[y for y in [y for y in xs]]",
    "[[i * j for j in range(i)] for i in xs]",
    "[(x, y) for x, y in pairs]",
    "[(a, b, c) for (a, (b, c)) in nested]",
    "(lambda p, q=a: p + q + b)(10)",
    "(lambda *args, **kw: (args, kw))(1, 2, z=3)",
    "(lambda a, /, b, *, c=4: a + b + c)(1, 2)",
    "(lambda n: [n * i for i in xs])(3)",
    "(lambda: [lambda: x for x in xs])()[0]()",
    "sorted(xs, key=lambda x: -x)",
    "(w := a + 1) * w",
    "[w2 := x for x in xs] + [w2]",
    "[(s2 := s2_base + x) for x in xs] and s2",
    "(t := 5, t)",
    "f'{a} and {b!r} and {s:>8} and {a:{width}}'",
    "f'{obj.name!s:.3}' + f'{xs[0]:03d}'",
    "'head ' f'{a}' ' tail'",
    "f'{f\"{a}\"}'",
    "f'{a + b = }'",
    "f'{s=!s}' + f'{a=:>5}'",
    "f'{x = }'",
    "{**d, 'extra': a}",
    "[*xs, *range(2)]",
    "(*xs, a)",
    "{*xs, a}",
    "a, b",
    "len(s) + len(xs)",
    "s.split(',')[1].strip()",
    "str(a) + str(b)",
    "obj.method(a)(b)",
    "d['k'] if 'k' in d else None",
    "a is None or b is not None",
    "xs[len(xs) - 1]",
    "range(10)[2:8:3]",
    "dict(a=1, **kw)",
    "max(xs, default=0)",
    "any(x > a for x in xs) and all(xs)",
    "[x for x in xs if (y := x * 2) > 3] and y",
    "((lambda: (y := 1))(), y)",
    "(lambda: ((w4 := a + 1), w4 * 2))()",
    "(lambda q: [(w5 := q * i) for i in xs] and w5)(2)",
    "(lambda y: (lambda: (y := y + 1))())(5)",
    "[(lambda: (x := 1))() for x in xs]",
    "(lambda: (b, (b := 1)))()",
    "(lambda f: f(f))(lambda g: 1)",
    "obj.items[a:b][0].value",
    "b'bytes' + b'more'",
    "'%s-%d' % (s, a)",
    "[1, 2, 3][a]",
    "(1, 2)[b - 2]",
    "{'k': [1, {'z': a}]}['k'][1]['z']",
    "xs[a], xs[b]",
]

NAMESPACE_VALUES = {
    "a": 1, "b": 2, "c": 3, "d": {"k": 1, "z": 2}, "e": 4, "s": "hello, world",
    "xs": [3, 1, 4, 1, 5], "pairs": [(1, 2), (3, 4)], "nested": [(1, (2, 3)), (4, (5, 6))],
    "m": [[1, 2], [3, 4]], "kw": {"p": 1}, "width": 6, "s2_base": 10, "x": [7, 8], "y": 0,
    "range": range, "len": len, "sum": sum, "sorted": sorted, "str": str, "max": max, "dict": dict,
    "any": any, "all": all,
}


class Item:
    def __init__(self, value):
        self.value = value

    def __repr__(self):
        return f"Item({self.value})"

    def __eq__(self, other):
        return isinstance(other, Item) and other.value == self.value


NAMESPACE_VALUES.update(
    obj=types.SimpleNamespace(name="widget", items=[Item(1), Item(2), Item(3)], method=lambda p: lambda q: p + q),
    f=lambda *args, **kwargs: (args, kwargs),
    g=lambda it: list(it),
)


def namespace():
    # A fresh dict per evaluation: walruses assign into it.
    return dict(NAMESPACE_VALUES)


def outcome(thunk):
    try:
        value = thunk()
        if isinstance(value, types.GeneratorType):
            value = ("generator", list(value))
        return ("value", value)
    except Exception:
        # Which failure comes first may differ: the helper call unpacks *args before it
        # evaluates the keyword arguments, where the original call does it the other way round.
        return ("error",)


def evaluate_original(source):
    names = namespace()
    return outcome(lambda: eval(source, {"__builtins__": {}, **names}))


def evaluate_rewritten(source, rewritten):
    return outcome(lambda: sandbox_helpers.evaluate(rewritten, source, namespace()))


# --- generated expressions ------------------------------------------------------------------

class ExpressionGenerator:
    """Random expressions over the corpus namespace, typed so that most of them compute a value:
    arithmetic, comparisons, calls, attributes, subscripts, slices, displays, comprehensions and
    lambdas that bind names of their own, f-strings, walruses and unpacking."""

    def __init__(self, seed):
        self.random = random.Random(seed)
        self.counter = 0

    def fresh(self):
        self.counter += 1
        return f"v{self.counter}"

    def pick(self, depth, options):
        """Calls one of the `options` (name, builder) pairs; leaves only at depth 0."""
        if depth <= 0:
            options = options[:1]
        return self.random.choice(options)()

    def bound_of(self, bound, kind):
        return [name for name, name_kind in bound if name_kind == kind]

    def integer(self, depth, bound):
        r = self.random
        sub = lambda: self.integer(depth - 1, bound)  # noqa: E731
        leaves = ["a", "b", "c", "e", str(r.randint(-3, 9)), "d['k']", "m[1][0]", "width"] + self.bound_of(bound, "int") * 3
        return self.pick(depth, [
            lambda: r.choice(leaves),
            lambda: f"({sub()} {r.choice(['+', '-', '*', '|', '&', '^'])} {sub()})",
            lambda: f"({sub()} {r.choice(['//', '%'])} {r.randint(1, 4)})",
            lambda: f"-{sub()}",
            lambda: f"len({r.choice([self.text(depth - 1, bound), self.sequence(depth - 1, bound)])})",
            lambda: f"xs[{r.randint(-5, 4)}]",
            lambda: f"obj.items[{r.randint(0, 2)}].value",
            lambda: f"({sub()} if {self.boolean(depth - 1, bound)} else {sub()})",
            lambda: f"sum({self.sequence(depth - 1, bound)})",
            lambda: f"max({self.sequence(depth - 1, bound)}, default=0)",
            lambda: self.lambda_call(depth, bound, "int", self.integer),
            lambda: f"({self.fresh()} := {sub()})",
            lambda: f"obj.method({sub()})({sub()})",
            lambda: f"(True + {sub()})",
        ])

    def text(self, depth, bound):
        r = self.random
        sub = lambda: self.text(depth - 1, bound)  # noqa: E731
        number = lambda: self.integer(depth - 1, bound)  # noqa: E731
        leaves = ["s", "'t'", "obj.name", "\"q'uote\"", "'\\n'"] + self.bound_of(bound, "str") * 3
        return self.pick(depth, [
            lambda: r.choice(leaves),
            lambda: f"({sub()} + {sub()})",
            lambda: f"str({number()})",
            lambda: f"{sub()}.{r.choice(['upper', 'title', 'strip'])}()",
            lambda: f"{sub()}[{r.choice(['', number()])}:{r.choice(['', number()])}:{r.choice(['', '1', '-1', '2'])}]",
            lambda: "f'<{" + number() + r.choice(["", "!r", ":>6", ":03d", ":^{width}", "=", "=:x", ":{c}>{width}"]) + "}>'",
            lambda: "f'{" + sub() + r.choice(["", "!r", "!a", ":^{width}", "=", "!s:>{a}"]) + "} and {" + number() + "}'",
            lambda: f"'-'.join({self.text_list(depth - 1, bound)})",
            lambda: f"('%s:%d' % ({sub()}, {number()}))",
            lambda: self.lambda_call(depth, bound, "str", self.text),
            lambda: f"(({self.fresh()} := {sub()}) * 2)",
            lambda: f"({sub()} if {self.boolean(depth - 1, bound)} else {sub()})",
        ])

    def text_list(self, depth, bound):
        return f"[{self.text(depth - 1, bound)} for {self.fresh()} in {self.sequence(depth - 1, bound)}]"

    def sequence(self, depth, bound):
        r = self.random
        sub = lambda: self.sequence(depth - 1, bound)  # noqa: E731
        number = lambda: self.integer(depth - 1, bound)  # noqa: E731
        return self.pick(depth, [
            lambda: r.choice(["xs", "[1, 2]", "[]"]),
            lambda: "[" + ", ".join(number() for _ in range(r.randint(0, 3))) + "]",
            lambda: f"({sub()} + {sub()})",
            lambda: f"sorted({sub()})",
            lambda: f"{sub()}[{r.choice(['', number()])}:{r.choice(['', number()])}]",
            lambda: f"[*{sub()}, {number()}]",
            lambda: self.comprehension(depth, bound),
            lambda: f"list({self.generator(depth, bound)})",
            lambda: f"[{self.fresh()} for {self.fresh()}, {self.fresh()} in pairs]",
            lambda: f"[x for x in x]",
            lambda: f"list(range({r.randint(0, 4)}))",
            lambda: self.lambda_call(depth, bound, "list", self.sequence),
            lambda: f"m[{r.randint(0, 1)}]",
        ])

    def boolean(self, depth, bound):
        r = self.random
        sub = lambda: self.boolean(depth - 1, bound)  # noqa: E731
        number = lambda: self.integer(depth - 1, bound)  # noqa: E731
        return self.pick(depth, [
            lambda: r.choice(["True", "False", "(a < b)"]),
            lambda: f"({number()} {r.choice(['<', '<=', '==', '!=', '>'])} {number()})",
            lambda: f"({number()} < {number()} <= {number()})",
            lambda: f"({number()} {r.choice(['in', 'not in'])} {self.sequence(depth - 1, bound)})",
            lambda: f"({self.text(depth - 1, bound)} in {self.text(depth - 1, bound)})",
            lambda: f"(not {sub()})",
            lambda: f"({sub()} {r.choice(['and', 'or'])} {sub()})",
            lambda: f"any({self.generator(depth, bound)})",
            lambda: f"({self.sequence(depth - 1, bound)} is None)",
        ])

    def anything(self, depth, bound):
        r = self.random
        return self.pick(depth, [
            lambda: r.choice(["None", "d", "obj.items", "pairs", "kw"]),
            lambda: self.integer(depth, bound),
            lambda: self.text(depth, bound),
            lambda: self.sequence(depth, bound),
            lambda: self.boolean(depth, bound),
            lambda: f"({self.integer(depth - 1, bound)}, {self.text(depth - 1, bound)})",
            lambda: "{" + f"{self.text(depth - 1, bound)}: {self.integer(depth - 1, bound)}, **kw" + "}",
            lambda: self.dict_comprehension(depth, bound),
            lambda: "{" + f"*{self.sequence(depth - 1, bound)}" + "}",
            lambda: f"f(*{self.sequence(depth - 1, bound)}, k={self.integer(depth - 1, bound)}, **kw)",
            lambda: f"dict(z={self.integer(depth - 1, bound)}, **kw)",
            lambda: f"(lambda *args, **kwargs: (args, kwargs))({self.integer(depth - 1, bound)}, q=1)",
            lambda: r.choice(["undefined_name", "xs[99]", "d['nope']", "1 // 0", "s.nope"]),  # some failures too
        ])

    def lambda_call(self, depth, bound, kind, body):
        parameter = self.random.choice([self.fresh(), "x", "a"])
        argument = {"int": self.integer, "str": self.text, "list": self.sequence}[kind](depth - 1, bound)
        inner = [item for item in bound if item[0] != parameter] + [(parameter, kind)]
        return f"(lambda {parameter}, *rest: {body(depth - 1, inner)})({argument})"

    def clause(self, depth, bound):
        r = self.random
        target = r.choice([self.fresh(), "x", "a"])
        iterable = r.choice([self.sequence(depth - 1, bound), "xs", "range(3)", "x"])
        inner = [item for item in bound if item[0] != target] + [(target, "int")]
        condition = f" if {self.boolean(depth - 1, inner)}" if r.random() < 0.4 else ""
        return f"for {target} in {iterable}{condition}", inner

    def comprehension(self, depth, bound):
        clause, inner = self.clause(depth, bound)
        if self.random.random() < 0.3:
            second, inner = self.clause(depth - 1, inner)
            clause += " " + second
        return f"[{self.integer(depth - 1, inner)} {clause}]"

    def generator(self, depth, bound):
        clause, inner = self.clause(depth, bound)
        return f"({self.integer(depth - 1, inner)} {clause})"

    def dict_comprehension(self, depth, bound):
        clause, inner = self.clause(depth, bound)
        return "{" + f"{self.integer(depth - 1, inner)}: {self.text(depth - 1, inner)} {clause}" + "}"


def generated_corpus(count, seed=20260611):
    generator = ExpressionGenerator(seed)
    return [generator.anything(4, []) for _ in range(count)]


CORPUS = HAND_WRITTEN + generated_corpus(3000)


def compiles_in_python(source):
    try:
        compile(source, "<corpus>", "eval")
        return True
    except SyntaxError:
        return False


@pytest.mark.parametrize("chunk", range(0, len(CORPUS), 100))
def test_rewritten_expressions_compute_what_the_originals_do(chunk):
    for source in CORPUS[chunk:chunk + 100]:
        if not compiles_in_python(source):
            continue
        rewritten = safe_eval(source)
        expected = evaluate_original(source)
        assert evaluate_rewritten(source, rewritten) == expected, (source, rewritten)


def test_the_corpus_mostly_computes_values():
    # Guards the corpus itself: errors would make the differential check weak.
    values = sum(evaluate_original(source)[0] == "value" for source in CORPUS if compiles_in_python(source))
    assert values > len(CORPUS) * 0.6


# --- nothing escapes the helpers ------------------------------------------------------------

HELPERS = {"variable", "attribute", "subscript", "call", "assign", "slice", "format", "template", "interpolation"}


def walrus_targets(body):
    """The names walruses bind in a lambda's body: nested lambdas' bodies are scopes of their own."""
    names, pending = set(), [body]
    while pending:
        node = pending.pop()
        if isinstance(node, ast.Lambda):
            pending += node.args.defaults + [d for d in node.args.kw_defaults if d is not None]
            continue
        if isinstance(node, ast.NamedExpr):
            names.add(node.target.id)
        pending += ast.iter_child_nodes(node)
    return frozenset(names)


class SandboxChecker(ast.NodeVisitor):
    """Fails on any read that does not go through a helper: a Name that is neither a helper, nor
    context or source, nor bound by an enclosing lambda or comprehension; and any attribute,
    subscript, call, walrus or f-string that is not a helper call (save str.format on a
    format-specifier literal the rewrite made, and a walrus binding a local of its lambda)."""

    def __init__(self):
        self.bound = [frozenset()]
        self.lambda_locals = [frozenset()]

    def fail(self, node, why):
        raise AssertionError(f"{why}: {ast.unparse(node)}")

    def visit_Name(self, node):
        if node.id in self.bound[-1]:
            return
        if node.id not in HELPERS | {"context", "source"}:
            self.fail(node, "free name read directly")

    def visit_Call(self, node):
        function = node.func
        if isinstance(function, ast.Name) and function.id in HELPERS:
            if function.id in self.bound[-1]:
                self.fail(node, "helper name shadowed")
            head = node.args[:3]
            assert [type(arg) for arg in head] == [ast.Name, ast.Name, ast.Tuple], ast.unparse(node)
            assert head[0].id == "context" and head[1].id == "source"
            assert head[0].id not in self.bound[-1] and head[1].id not in self.bound[-1], "context shadowed"
            for argument in node.args[3:]:
                self.visit(argument)
            for keyword in node.keywords:
                self.visit(keyword.value)
            return
        if (isinstance(function, ast.Attribute) and function.attr == "format"
                and isinstance(function.value, ast.Constant) and isinstance(function.value.value, str)):
            for argument in node.args:
                self.visit(argument)
            return
        self.fail(node, "call outside the helpers")

    def visit_Attribute(self, node):
        self.fail(node, "attribute outside the helpers")

    def visit_Subscript(self, node):
        self.fail(node, "subscript outside the helpers")

    def visit_NamedExpr(self, node):
        if node.target.id not in self.lambda_locals[-1]:
            self.fail(node, "walrus left in place")
        self.visit(node.value)

    def visit_JoinedStr(self, node):
        self.fail(node, "f-string left in place")

    def visit_Lambda(self, node):
        arguments = node.args
        for default in arguments.defaults + [d for d in arguments.kw_defaults if d is not None]:
            self.visit(default)
        names = {a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs}
        names |= {a.arg for a in (arguments.vararg, arguments.kwarg) if a is not None}
        locals_ = walrus_targets(node.body)
        self.bound.append(self.bound[-1] | names | locals_)
        self.lambda_locals.append(locals_)
        self.visit(node.body)
        self.lambda_locals.pop()
        self.bound.pop()

    def comprehension(self, node, elements):
        generators = node.generators
        self.visit(generators[0].iter)  # evaluated in the enclosing scope
        names = set()
        for generator in generators:
            names |= {n.id for n in ast.walk(generator.target) if isinstance(n, ast.Name)}
        self.bound.append(self.bound[-1] | names)
        for index, generator in enumerate(generators):
            if index > 0:
                self.visit(generator.iter)
            for condition in generator.ifs:
                self.visit(condition)
        for element in elements:
            self.visit(element)
        self.bound.pop()

    def visit_ListComp(self, node):
        self.comprehension(node, [node.elt])

    visit_SetComp = visit_GeneratorExp = visit_ListComp

    def visit_DictComp(self, node):
        self.comprehension(node, [node.key, node.value])


@pytest.mark.parametrize("chunk", range(0, len(CORPUS), 100))
def test_rewritten_expressions_read_nothing_unguarded(chunk):
    for source in CORPUS[chunk:chunk + 100]:
        try:
            rewritten = safe_eval(source)
        except SyntaxError:
            continue
        SandboxChecker().visit(ast.parse(rewritten, mode="eval"))


@pytest.mark.parametrize("source", [
    "t'{a!r:>{w}} and {b}'", "f'{x:{y}}'", "[x for x in x]", "lambda p: p.q[r](s)", "{**a, 'k': b[c:d]}",
])
def test_sandbox_checker_on_the_forms_python_cannot_run(source):
    SandboxChecker().visit(ast.parse(safe_eval(source), mode="eval"))


def test_truncated_inputs_are_errors_or_rewrites():
    for source in HAND_WRITTEN[::3] + ["t'a{b!r:{c}}' f'{d=}'", "lambda a=1, /, *b, c, **d: (a, b, c, d)"]:
        for end in range(len(source)):
            try:
                SandboxChecker().visit(ast.parse(safe_eval(source[:end]), mode="eval"))
            except SyntaxError:
                pass
