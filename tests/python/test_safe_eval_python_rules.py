"""What Python refuses in an expression beyond its grammar, and how deep an expression may
nest. safe_eval and a template expression refuse the same texts, with Python's message at the
user's position; every text they accept rewrites to one that this machine's Python compiles and
evaluates as Python evaluates the original."""
import sys
import threading

import pytest
import sandbox_helpers
from sanitized_sweeps import SANITIZED

from nelvo_core._native import safe_eval as safe_eval_module
from nelvo_core._native import template_formatter
from nelvo_core._native import template_parser as tp

safe_eval = safe_eval_module.safe_eval

# The messages of Python 3.11, this machine's Python, where they differ: it refuses a starred
# field in its f-string parser, with a message of its own and "f-string: " before each
# message from inside a field. It places `f(__debug__=1)` and a lambda parameter named
# __debug__ at the whole call or lambda, which later versions place at the keyword or name.
# Python 3.11 also compiled the first iterable of a list comprehension last.
OLDER_MESSAGES = {"can't use starred expression here": "cannot use starred expression here",
                  "[f(a=1, a=2) for __debug__ in g(b=1, b=2)]": "cannot assign to __debug__"}


def located(message, source, start, end):
    snippet = source.encode()[start:end].decode()
    return f"{message} at byte range {start}..{end}" + (f": '{snippet}'" if snippet else "")


def safe_eval_error(source):
    with pytest.raises(SyntaxError) as info:
        safe_eval(source)
    return str(info.value)


def template_error(source):
    with pytest.raises(SyntaxError) as info:
        tp.parse_template("{{" + source + "}}")
    return str(info.value)


def python_error(source):
    with pytest.raises(SyntaxError) as info:
        compile(source, "<expression>", "eval")
    return info.value.msg


MANY_TARGETS = ", ".join(f"t{i}" for i in range(256))
MANY_PARAMETERS = ", ".join(f"p{i}" for i in range(40))
DIGITS = "9" * 4301
LIMIT = ("Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; use "
         "sys.set_int_max_str_digits() to increase the limit - Consider hexadecimal for huge integer literals to "
         "avoid decimal conversion limits.")

# (source, Python's message, the byte range it places it at)
REFUSED = [
    # a keyword repeated: at the later one, each keyword checked against those after it
    ("f(a=1, a=2)", "keyword argument repeated: a", (7, 10)),
    ("f(**k, a=1, a=2)", "keyword argument repeated: a", (12, 15)),
    ("f(a=1, *b, a=2)", "keyword argument repeated: a", (11, 14)),
    ("f(a=1, b=2, b=3, a=4)", "keyword argument repeated: a", (17, 20)),
    ("f(\uff41=1, a=2)", "keyword argument repeated: a", (9, 12)),
    ("f(a=1, a=2)(b=1, b=2)", "keyword argument repeated: b", (17, 20)),
    ("f(a=g(a=1, b=2), b=g(b=3), a=4)", "keyword argument repeated: a", (27, 30)),
    ("f(**k, b=g(c=1, c=2))", "keyword argument repeated: c", (16, 19)),
    # a lambda parameter repeated, found before anything the compiler finds
    ("lambda a, a: 1", "duplicate argument 'a' in function definition", (10, 11)),
    ("lambda a, /, b, *, c, **a: 1", "duplicate argument 'a' in function definition", (24, 25)),
    ("lambda a, *b, b: 1", "duplicate argument 'b' in function definition", (11, 12)),
    ("f(b=1, b=2, c=lambda a, a: 1)", "duplicate argument 'a' in function definition", (24, 25)),
    ("lambda a=(lambda b, b: 1), a=2: 1", "duplicate argument 'b' in function definition", (20, 21)),
    # __debug__ bound wherever an expression binds a name
    ("lambda __debug__: 1", "cannot assign to __debug__", (7, 16)),
    ("lambda a, *, __debug__=1: a", "cannot assign to __debug__", (13, 22)),
    ("lambda **__debug__: 1", "cannot assign to __debug__", (9, 18)),
    ("(__debug__ := 1)", "cannot assign to __debug__", (1, 10)),
    ("lambda: (__debug__ := 1)", "cannot assign to __debug__", (9, 18)),
    ("f(__debug__=1)", "cannot assign to __debug__", (2, 13)),
    ("[x for __debug__ in y]", "cannot assign to __debug__", (7, 16)),
    ("[x for a, (b, __debug__) in y]", "cannot assign to __debug__", (14, 23)),
    ("{x: 1 for a.__debug__ in y}", "cannot assign to __debug__", (10, 21)),
    # long lists, searched through a hash set: the same first repeat
    ("lambda p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p3: 1", "duplicate argument 'p3' in function definition",
     (47, 49)),
    ("lambda p0, p1, p2, p3, p4, p5, p6, p7, *, p8, p9=1, **p0: 1", "duplicate argument 'p0' in function definition",
     (54, 56)),
    (f"lambda {MANY_PARAMETERS}, p25: 1", "duplicate argument 'p25' in function definition",
     (9 + len(MANY_PARAMETERS), 12 + len(MANY_PARAMETERS))),
    (f"lambda {MANY_PARAMETERS}, *p38, **p1: 1", "duplicate argument 'p38' in function definition",
     (10 + len(MANY_PARAMETERS), 13 + len(MANY_PARAMETERS))),
    ("f(k0=1, k1=1, k2=1, k3=1, k4=1, k5=1, k6=1, k7=1, k4=2, k1=2)", "keyword argument repeated: k1", (56, 60)),
    ("f(**a, k0=1, k1=1, k2=1, k3=1, k4=1, k5=1, k6=1, k7=1, **b, k8=1, __debug__=1, k0=1)",
     "keyword argument repeated: k0", (79, 83)),
    ("f(k0=1, k1=1, k2=1, k3=1, k4=1, k5=1, k6=1, k7=1, k8=1, __debug__=1, k8=1)", "keyword argument repeated: k8",
     (69, 73)),
    ("f(k0=1, k1=1, k2=1, k3=1, k4=1, k5=1, k6=1, k7=1, __debug__=1, k0=2)", "keyword argument repeated: k0",
     (63, 67)),
    ("f(__debug__=1, k1=1, k2=1, k3=1, k4=1, k5=1, k6=1, k7=1, __debug__=2)", "cannot assign to __debug__", (2, 13)),
    # comprehension targets Python cannot unpack into
    ("[x for *a in y]", "starred assignment target must be in a list or tuple", (7, 9)),
    ("[x for a, *b, *c in y]", "multiple starred expressions in assignment", (7, 16)),
    (f"[x for {MANY_TARGETS}, *b in y]", "too many expressions in star-unpacking assignment",
     (7, 7 + len(MANY_TARGETS) + 4)),
    # in Python's order: the iterable, the target, then the element
    ("[f(a=1, a=2) for __debug__ in g(b=1, b=2)]", "keyword argument repeated: b", (37, 40)),
    ("[f(a=1, a=2) for __debug__ in y]", "cannot assign to __debug__", (17, 26)),
    # a generator expression's function before its first iterable
    ("(f(a=1, a=2) for __debug__ in g(b=1, b=2))", "cannot assign to __debug__", (17, 26)),
    # a starred replacement field, in the string or in a format specifier
    ("f'{*a}'", "can't use starred expression here", (3, 5)),
    ("f'{x:{*a}}'", "can't use starred expression here", (6, 8)),
    ("f'{x:{y:{*a}}}'", "can't use starred expression here", (9, 11)),
    ("t'{*a}'", "can't use starred expression here", (3, 5)),
    # a decimal integer of more digits than Python converts
    (DIGITS, LIMIT, (0, 4301)),
    ("1_" * 4300 + "1", LIMIT, (0, 8601)),
    ("f'{" + DIGITS + "}'", LIMIT, (3, 4304)),
]


@pytest.mark.parametrize("source, message, where", REFUSED)
def test_refused_with_pythons_message_where_python_places_it(source, message, where):
    expected = "Parse error: " + located(message, source, *where)
    assert safe_eval_error(source) == expected
    assert template_error(source).endswith("Failed to parse expression: " + expected)
    if not source.startswith("t'") and "{x:{y:" not in source:  # newer than Python 3.11
        older = OLDER_MESSAGES.get(source, OLDER_MESSAGES.get(message, message))
        assert python_error(source).removeprefix("f-string: ") == older


class Echo:
    """Formats as its format specifier in angle brackets."""

    def __format__(self, spec):
        return f"<{spec}>"


NAMESPACE = {"x": 3.14159, "w": 10, "p": 2, "z": "03", "e": Echo(), "a": [1, 2], "k": {"z": 1},
             "f": lambda *args, **kwargs: (args, kwargs)}


def evaluate(source, rewritten):
    try:
        return ("value", sandbox_helpers.evaluate(rewritten, source, dict(NAMESPACE)))
    except Exception as error:  # noqa: BLE001 - which failure is what is compared
        return ("error", type(error).__name__)


def python_evaluate(source):
    try:
        return ("value", eval(source, {"__builtins__": {"format": format, "repr": repr}}, dict(NAMESPACE)))
    except Exception as error:  # noqa: BLE001
        return ("error", type(error).__name__)


# Valid Python, some of it newer than this machine's Python reads: (source, a text it reads
# that computes the same).
ACCEPTED = [
    ("f'{x:{w:{z}}}'", "f'{x:{f\"{w:{z}}\"}}'"),
    ("f'{x:>{w:{z}}.{p}}'", "format(x, '>' + format(w, format(z, '')) + '.' + format(p, ''))"),
    ("f'{x:{w:{z!s:>2}}}'", "format(x, format(w, format(z, '>2')))"),
    ("f'{x:{w:{p=}}}'", "format(x, format(w, 'p=' + repr(p)))"),
    ("f'{e:{e:\\x7b{p}}}'", "format(e, format(e, '{' + format(p, '')))"),
    ("f'{e:{e:{p}\\x7d}|{w!r:{z}}}'", "format(e, format(e, format(p, '') + '}') + '|' + format(repr(w), '03'))"),
    ("f'{*a,}'", "f'{*a,}'"),
    ("f(a=1, **k, b=2)", "f(a=1, **k, b=2)"),
    ("(lambda a, b, *c, d, **e: (a, b, c, d, e))(1, 2, 3, d=4, f=5)",
     "(lambda a, b, *c, d, **e: (a, b, c, d, e))(1, 2, 3, d=4, f=5)"),
    ("k['__debug__'] if '__debug__' in k else 0", "0"),
    ("9" * 4300 + " % 7", "9" * 4300 + " % 7"),
    ("0x" + "f" * 5000 + " % 7", "0x" + "f" * 5000 + " % 7"),
    ("0b" + "1" * 5000 + " % 7", "0b" + "1" * 5000 + " % 7"),
    ("0" * 5000, "0"),
    ("9" * 4301 + "j == 0", "9" * 4301 + "j == 0"),
    ("9" * 4301 + ".5 > 1", "9" * 4301 + ".5 > 1"),
]


@pytest.mark.parametrize("source, older", ACCEPTED)
def test_accepted_texts_compute_what_python_computes(source, older):
    rewritten = safe_eval(source)
    compile(rewritten, "<rewritten>", "eval")
    tp.parse_template("{{" + source + "}}")
    assert evaluate(source, rewritten) == python_evaluate(older)


@pytest.mark.parametrize("source", ["t'{e:{e:{p}}}'", "t'{e:>{w:{z!r:>4}}}'", "t'{e:{e:\\x7b{p}}}'"])
def test_tstring_specifiers_nest_two_deep(source):
    compile(safe_eval(source), "<rewritten>", "eval")
    tp.parse_template("{{" + source + "}}")


# ----- nesting: brackets count to 200 as in Python; chains of unary operations, attributes,
# calls, subscripts, lambdas and binary operators are one level each. The rewrite nests more
# than its source (a.b is attribute(.., variable(..), 'b')), and a text is accepted only when
# Python 3.11 compiles its rewritten form, from a call stack about 450 deep.

def accepted(source):
    try:
        safe_eval(source)
        return True
    except SyntaxError:
        return False


def deepest_accepted(make, most):
    low, high = 0, most  # make(low) is accepted
    while high - low > 1:
        middle = (low + high) // 2
        low, high = (middle, high) if accepted(make(middle)) else (low, middle)
    return low


def compile_from_deep_stack(text, depth=400):
    if depth:
        return compile_from_deep_stack(text, depth - 1)
    return compile(text, "<rewritten>", "eval")


def refused_for_depth(source):
    message = safe_eval_error(source)
    return message.startswith("Validation Error: Expression is nested too deeply: its sandboxed form would ") or (
        message.startswith("Parse error: ") and ("nested too deeply" in message or "too many nested" in message))


# (shape, at least this deep is accepted)
SHAPES = [
    (lambda n: "-" * n + "y", 1400),
    (lambda n: "not " * n + "y", 1400),
    (lambda n: "~+" * n + "y", 700),
    (lambda n: "(" + "lambda: " * n + "y)()", 1400),
    (lambda n: "y" + " + y" * n, 1400),
    (lambda n: "y" + ".real" * n, 180),
    (lambda n: "y" + "(1)" * n, 180),
    (lambda n: "y" + "[0]" * n, 180),
    (lambda n: "y" + ".a(b)[c]" * n, 60),
    (lambda n: "f(" * n + "y" + ")" * n, 180),
    (lambda n: "[" * n + "y" + "]" * n, 180),
    (lambda n: "(" * n + "y" + ")" * n, 200),
    (lambda n: "{1: " * n + "y" + "}" * n, 180),
    (lambda n: "f'{" * n + "y" + "}'" * n, 90),
    (lambda n: "f(" * n + r"f'{x:{y:{z}\x7b}}'" + ")" * n, 150),
    (lambda n: "y if y else " * n + "y", 190),
    (lambda n: "y" + " ** y" * n, 190),
    (lambda n: "lambda x=" * n + "y" + ": 0" * n, 190),
    (lambda n: "f(" * 150 + "-" * n + "y" + ")" * 150, 400),
    (lambda n: "[" + "lambda: " * n + "y.b.c(d)]", 1400),
]


@pytest.mark.parametrize("make, floor", SHAPES)
def test_the_deepest_text_accepted_compiles_and_one_level_more_is_refused(make, floor):
    deepest = deepest_accepted(make, 4000)
    assert deepest >= floor
    compile_from_deep_stack(safe_eval(make(deepest)))
    tp.parse_template("{{" + make(deepest) + "}}")
    template_formatter.format_template("<p>{{ " + make(deepest) + " }}</p>")  # the formatter reads what parses
    assert refused_for_depth(make(deepest + 1))
    assert "nested too deeply" in template_error(make(deepest + 1)) or "too many nested" in template_error(make(deepest + 1))


# Each shape goes as deep as Python 3.11 compiles the text and its rewrite: powers and
# conditionals until the rewrite is too high to compile from a call stack about 500 frames deep
# (the README's promise), lambda defaults until the rewrite nears the parser's 6,000 levels (739
# compile: 100 levels are kept in reserve), [* and attribute, call and subscript chains until the
# rewrite opens 200 brackets. One level more is refused as too deep.
HOST_DEPTHS = [
    ("powers", lambda n: "y" + " ** y" * n, 1497),
    ("conditionals", lambda n: "y if y else " * n + "y", 1497),
    ("lambda defaults", lambda n: "lambda x=" * n + "y" + ": 0" * n, 725),
    ("starred lists", lambda n: "[*" * n + "y" + "]" * n, 198),
    ("attributes", lambda n: "y" + ".real" * n, 198),
    ("calls", lambda n: "y" + "(1)" * n, 198),
    ("subscripts", lambda n: "y" + "[0]" * n, 198),
]


@pytest.mark.parametrize("make, deepest", [(make, deepest) for _, make, deepest in HOST_DEPTHS],
                         ids=[name for name, _, _ in HOST_DEPTHS])
def test_shapes_nest_as_deep_as_the_host_compiles_their_rewrite(make, deepest):
    compile(make(deepest), "<text>", "eval")
    compile_from_deep_stack(safe_eval(make(deepest)))
    compile(tp.compile_template(tp.parse_template("{{" + make(deepest) + "}}")), "<template>", "exec")
    template_formatter.format_template("<p>{{ " + make(deepest) + " }}</p>")
    assert refused_for_depth(make(deepest + 1))
    assert "nested too deeply" in template_error(make(deepest + 1))


def every_reading(source):
    """safe_eval, a template holding the text, its compiled form and its formatted form."""
    for read in (safe_eval, lambda text: tp.compile_template(tp.parse_template("{{" + text + "}}")),
                 lambda text: template_formatter.format_template("<p>{{ " + text + " }}</p>")):
        try:
            read(source)
        except (SyntaxError, template_formatter.TemplateFormatError):
            pass


# Deep texts, accepted or not, are read without recursion that grows with them: each of these
# fits in a stack of 2 MiB, a quarter of a thread's usual one. (The deepest lambda defaults take
# the most: about 1 MiB, nearly 4 MiB under the sanitizers, whose frames are several times larger;
# a stack too small is refused with RecursionError, which this test does not forgive.)
SMALL_STACK = (6 << 20) if SANITIZED else (2 << 20)


def test_deep_texts_are_read_within_a_small_stack():
    sources = [make(depth) for make, _ in SHAPES for depth in (200, 460, 1500, 5000)]
    read = []
    threading.stack_size(SMALL_STACK)
    try:
        worker = threading.Thread(target=lambda: [read.append(every_reading(source)) for source in sources])
        worker.start()
        worker.join()
    finally:
        threading.stack_size(0)
    assert len(read) == len(sources)
