"""parse_template refuses the Python of a template that the calling interpreter could not compile
once the runtime rewrites it: names kept as identifiers (in expressions, and the targets of
loop clauses) whose characters its Unicode version does not read, and decimal literals longer
than its digit limit as set at the call. compile_template writes a template's Python only into
string literals, so its own output compiles whatever the interpreter."""
import pytest

from nelvo_core._native import safe_eval as safe_eval_module
from nelvo_core._native import template_parser as tp
from test_compile_template import expr, template
from test_safe_eval_host import (CJK_H, KAWI, KATAKANA_DOT, NAG_MUNDARI, ZWJ, ZWNJ, host_message,
                                 names_the_host_does_not_read_as_written)

safe_eval = safe_eval_module.safe_eval
EXPRESSION, CLAUSE = "Failed to parse expression", "Failed to parse 'each' attribute"


def refusal(source, exception=SyntaxError):
    with pytest.raises(exception) as info:
        tp.parse_template(source)
    return info.value


def spanned(source, error):
    """The text of the source that the error's diagnostic spans."""
    diagnostic = error.diagnostic
    return source.encode()[diagnostic.start_index:diagnostic.end_index].decode()


# (template, the text the diagnostic spans, the failure it reports, the refused character):
# the refusal is the expression's or the clause's, as for any other error of its Python.
BOUND = [
    (f"{{{{ (lambda {NAG_MUNDARI}: 1)(2) }}}}", f"(lambda {NAG_MUNDARI}: 1)(2) ", EXPRESSION, NAG_MUNDARI),
    (f"{{{{ [1 for a{KAWI} in y] }}}}", f"[1 for a{KAWI} in y] ", EXPRESSION, KAWI),
    (f"{{{{ f({CJK_H}=1) }}}}", f"f({CJK_H}=1) ", EXPRESSION, CJK_H),
    (f"{{{{ (lambda: (b{ZWNJ} := 1))() }}}}", f"(lambda: (b{ZWNJ} := 1))() ", EXPRESSION, ZWNJ),
    (f'<p n-if="[1 for b{ZWJ} in y]"></p>', f"[1 for b{ZWJ} in y]", EXPRESSION, ZWJ),
    (f'<p n-label="<>{{{{ f(b{ZWJ}=1) }}}}</>"></p>', f"f(b{ZWJ}=1) ", EXPRESSION, ZWJ),
    # Loop targets are a comprehension's: the runtime compiles them as names.
    (f'<n-for each="{NAG_MUNDARI} in xs"></n-for>', f"{NAG_MUNDARI} in xs", CLAUSE, NAG_MUNDARI),
    (f'<li n-for="a, b{ZWJ} in xs"></li>', f"a, b{ZWJ} in xs", CLAUSE, ZWJ),
    (f'<n-for each="a in xs for *b{ZWNJ} in a"></n-for>', f"a in xs for *b{ZWNJ} in a", CLAUSE, ZWNJ),
    (f'<n-for each="a, b{KATAKANA_DOT} in xs"></n-for>', f"a, b{KATAKANA_DOT} in xs", CLAUSE, KATAKANA_DOT),
    (f'<n-for each="a in map(lambda {CJK_H}: 1, xs)"></n-for>', f"a in map(lambda {CJK_H}: 1, xs)", CLAUSE, CJK_H),
]


@pytest.mark.parametrize("source, span, failure, character", BOUND)
def test_a_bound_name_the_host_cannot_read_is_refused_in_its_expression(source, span, failure, character):
    error = refusal(source)
    assert spanned(source, error) == span
    start = span.encode().index(character.encode())
    end = start + len(character.encode())
    assert str(error).endswith(f"= {failure}: Parse error: {host_message(character)} at byte range {start}..{end}: "
                               f"'{character}'")
    assert error.diagnostic.code == "nelvo.parse.syntax"


# (template, the Python the runtime has the host compile through the rewrite): names that reach
# only string literals, and names the host reads (in NFKC form, as the rewrite prints them).
KEPT = [
    (f"{{{{ a{ZWJ} + 1 }}}}", f"a{ZWJ} + 1"),
    (f"{{{{ x.b{ZWNJ} }}}}", f"x.b{ZWNJ}"),
    (f"{{{{ (b{ZWNJ} := 1) }}}}", f"(b{ZWNJ} := 1)"),
    (f"{{{{ {NAG_MUNDARI}.x }}}}", f"{NAG_MUNDARI}.x"),
    ("{{ (lambda \uff41: a)(1) }}", "(lambda \uff41: a)(1)"),
    ('<n-for each="\u00e9 in xs">{{ \u00e9 }}</n-for>', "[(\u00e9,) for \u00e9 in xs]"),
    ('<n-for each="\U0001e030 in xs"></n-for>', "[(\U0001e030,) for \U0001e030 in xs]"),  # NFKC: U+0430
    # Fill bindings reach the runtime as the texts of a FillDataBinding, never as names.
    (f'<n-card><n-fill name="body" data="{NAG_MUNDARI}">{{{{ {NAG_MUNDARI} }}}}</n-fill></n-card>', NAG_MUNDARI),
    (f'<n-card><n-fill name="body" data="{{ a as b{ZWJ} }}">{{{{ b{ZWJ} }}}}</n-fill></n-card>', f"b{ZWJ}"),
]


@pytest.mark.parametrize("source, runtime_python", KEPT)
def test_names_that_reach_only_string_literals_or_that_the_host_reads_stay(source, runtime_python):
    compile(tp.compile_template(tp.parse_template(source)), "<generated>", "exec")
    compile(safe_eval(runtime_python), "<rewrite>", "eval")


def test_no_loop_target_is_accepted_whose_rewrite_the_host_cannot_compile():
    for code_point, name in names_the_host_does_not_read_as_written():
        try:
            tp.parse_template(f'<n-for each="{name} in xs"></n-for>')
        except SyntaxError:
            continue
        try:
            compile(safe_eval(f"[{name} for {name} in xs]"), "<rewrite>", "eval")
        except SyntaxError:
            pytest.fail(f"accepted U+{code_point:04X} as a loop target")


PLACES = {
    "interpolation": ("{{ f(%s) }}", "f(%s) ", EXPRESSION),
    "attribute": ('<p n-if="x == %s"></p>', "x == %s", EXPRESSION),
    "clause": ('<n-for each="i in range(%s)"></n-for>', "i in range(%s)", CLAUSE),
}


@pytest.mark.parametrize("limit, digits, place, accepted", [
    (640, 640, "interpolation", True), (640, 641, "interpolation", False), (640, 700, "attribute", False),
    (640, 700, "clause", False), (4300, 4300, "clause", True), (4300, 4301, "interpolation", False),
    (0, 5000, "interpolation", True), (0, 5000, "attribute", True), (0, 50_000, "clause", True),
    (10_000, 9_999, "attribute", True), (10_000, 10_001, "clause", False)])
def test_the_digit_limit_is_the_callers_at_the_call(digit_limit, limit, digits, place, accepted):
    digit_limit(limit)
    shape, span, failure = PLACES[place]
    literal = "7" * digits
    source = shape % literal
    if accepted:
        compile(tp.compile_template(tp.parse_template(source)), "<generated>", "exec")
        compile(safe_eval(literal), "<rewrite>", "eval")
        return
    error = refusal(source)
    assert spanned(source, error) == span % literal
    start = span.index("%s")
    assert (f"= {failure}: Parse error: Exceeds the limit ({limit} digits) for integer string conversion: value has "
            f"{digits} digits") in str(error)
    assert f"at byte range {start}..{start + digits}" in str(error)


def test_compiled_source_holds_a_templates_python_only_in_string_literals(digit_limit):
    # A hand-built tree is not analysed again: what the host cannot compile stays inside the
    # literals that the runtime hands to safe_eval, which refuses it there.
    digit_limit(640)
    tree = template(expr(f"(lambda {NAG_MUNDARI}: 1)(2)"), expr("7" * 5000, used=[f"a{ZWJ}"]))
    compile(tp.compile_template(tree), "<generated>", "exec")
