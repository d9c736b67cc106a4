"""safe_eval on f-strings and t-strings: the exact rewrite, and what it computes with the safe
helper model of examples/sandbox_helpers.py, against Python's own eval of the original."""
import sys

import pytest
import sandbox_helpers

from nelvo_core._native import safe_eval as safe_eval_module

safe_eval = safe_eval_module.safe_eval

SECRET_KEY = "the secret"


def greet():
    return "hello"


class Echo:
    """Formats as its format specifier in angle brackets, so a result shows the specifier."""

    def __format__(self, spec):
        return f"<{spec}>"

    def __repr__(self):
        return "Echo"


NAMESPACE = {"x": Echo(), "when": Echo(), "greet": greet, "y": 3, "w": 5, "s": "ab",
             "d": {"{}": 1, "{": 2, "k": 3}, "SECRET_KEY": "SECRET_KEY"}


def v(start, end, name):
    return f"variable(context, source, ({start}, {end}), '{name}')"


def python_value(source):
    return eval(source, {"__builtins__": {}}, dict(NAMESPACE))


def sandbox_value(source, rewritten):
    return sandbox_helpers.evaluate(rewritten, source, dict(NAMESPACE))


FORMAT_STRINGS = [
    # Literal braces of a specifier template are doubled: \x7b0.__globals__...\x7d stays text,
    # however it was written.
    (r"f'{when:\x7b0.__globals__[SECRET_KEY]\x7d\x7b{greet}\x7d}'",
     f"format(context, source, (0, 58), '{{}}', ({v(3, 7, 'when')}, None, "
     f"('{{{{0.__globals__[SECRET_KEY]}}}}{{{{{{}}}}}}', {v(46, 51, 'greet')})))"),
    (r"f'{x:\N{LEFT CURLY BRACKET}0\N{RIGHT CURLY BRACKET}{y}}'",
     f"format(context, source, (0, 56), '{{}}', ({v(3, 4, 'x')}, None, ('{{{{0}}}}{{}}', {v(52, 53, 'y')})))"),
    (r"f'{x:{y}\x7d\x7b}'",
     f"format(context, source, (0, 18), '{{}}', ({v(3, 4, 'x')}, None, ('{{}}}}}}{{{{', {v(6, 7, 'y')})))"),
    ("f'{x:a{y}b{w}c}'",
     f"format(context, source, (0, 16), '{{}}', ({v(3, 4, 'x')}, None, ('a{{}}b{{}}c', {v(7, 8, 'y')}, {v(11, 12, 'w')})))"),
    # A specifier without nested fields is used as it is, braces and all.
    (r"f'{x:\x7b0\x7d}'", f"format(context, source, (0, 16), '{{}}', ({v(3, 4, 'x')}, None, '{{0}}'))"),
    # Nested fields keep their conversion, `=` text and own specifier as str.format fields.
    ("f'{x:{y!r}}'", f"format(context, source, (0, 12), '{{}}', ({v(3, 4, 'x')}, None, ('{{!r}}', {v(6, 7, 'y')})))"),
    ("f'{x:{s!a}}'", f"format(context, source, (0, 12), '{{}}', ({v(3, 4, 'x')}, None, ('{{!a}}', {v(6, 7, 's')})))"),
    ("f'{x:{y=}}'", f"format(context, source, (0, 11), '{{}}', ({v(3, 4, 'x')}, None, ('y={{!r}}', {v(6, 7, 'y')})))"),
    ("f'{x:{y = !s}}'",
     f"format(context, source, (0, 15), '{{}}', ({v(3, 4, 'x')}, None, ('y = {{!s}}', {v(6, 7, 'y')})))"),
    ("f'{x:{y:>3}}'", f"format(context, source, (0, 13), '{{}}', ({v(3, 4, 'x')}, None, ('{{:>3}}', {v(6, 7, 'y')})))"),
    ("f'{x:{y=:>3}}'", f"format(context, source, (0, 14), '{{}}', ({v(3, 4, 'x')}, None, ('y={{:>3}}', {v(6, 7, 'y')})))"),
    ("f'{x:{s!r:>6}|{w:03}}'",
     f"format(context, source, (0, 22), '{{}}', ({v(3, 4, 'x')}, None, "
     f"('{{!r:>6}}|{{:03}}', {v(6, 7, 's')}, {v(15, 16, 'w')})))"),
    ("f'{x:{y:}}'", f"format(context, source, (0, 11), '{{}}', ({v(3, 4, 'x')}, None, ('{{:}}', {v(6, 7, 'y')})))"),
    # An `=` text or an own specifier holding braces: doubled, or handed over as a value.
    ("f'{x:{d[\"{\"]=}}'",
     f"format(context, source, (0, 16), '{{}}', ({v(3, 4, 'x')}, None, "
     f"('d[\"{{{{\"]={{!r}}', subscript(context, source, (6, 12), {v(6, 7, 'd')}, \"{{\"))))"),
    (r"f'{x:{w!a:\x7b^9}}'",
     f"format(context, source, (0, 19), '{{}}', ({v(3, 4, 'x')}, None, ('{{!a:{{}}}}', {v(6, 7, 'w')}, '{{^9')))"),
    # The template text keeps literal braces single next to the fields.
    ("f'{{{y}}}'", f"format(context, source, (0, 10), '{{{{}}}}', ({v(5, 6, 'y')}, None, ''))"),
    ("f'{{a}}{y}'", f"format(context, source, (0, 11), '{{a}}{{}}', ({v(8, 9, 'y')}, None, ''))"),
    ("f'{y=}'", f"format(context, source, (0, 7), 'y={{}}', ({v(3, 4, 'y')}, 'r', ''))"),
    ("'{' f'{y}' '}'", f"format(context, source, (0, 14), '{{{{}}}}', ({v(7, 8, 'y')}, None, ''))"),
    (r"f'\x7b{y}\N{RIGHT CURLY BRACKET}'",
     f"format(context, source, (0, 33), '{{{{}}}}', ({v(7, 8, 'y')}, None, ''))"),
]


@pytest.mark.parametrize("source, rewritten", FORMAT_STRINGS)
def test_format_strings_compute_what_python_computes(source, rewritten):
    assert safe_eval(source) == rewritten
    assert sandbox_value(source, rewritten) == python_value(source)


# A field in a format specifier may have one more in its own specifier (Python 3.12 on): the
# specifier template nests it as str.format nests a field in a specifier, or hands over the
# computed specifier where str.format could not read it there.
@pytest.mark.parametrize("source, rewritten, value", [
    ("f'{x:{y:{w}}}'",
     f"format(context, source, (0, 14), '{{}}', ({v(3, 4, 'x')}, None, ('{{:{{}}}}', {v(6, 7, 'y')}, {v(9, 10, 'w')})))",
     "<    3>"),
    ("f'{x:{w=:{y}}}'",
     f"format(context, source, (0, 15), '{{}}', ({v(3, 4, 'x')}, None, ('w={{:{{}}}}', {v(6, 7, 'w')}, {v(10, 11, 'y')})))",
     "<w=  5>"),
    # A specifier str.format cannot read inside a specifier is formatted by the format helper.
    (r"f'{x:{when:\x7b{w}}}'",
     f"format(context, source, (0, 21), '{{}}', ({v(3, 4, 'x')}, None, ('{{:{{}}}}', {v(6, 10, 'when')}, "
     f"format(context, source, (5, 19), '{{{{}}', ({v(16, 17, 'w')}, None, '')))))",
     "<<{5>>"),
    (r"f'{x:{when:{y!r:>3}\x7d}}'",
     f"format(context, source, (0, 26), '{{}}', ({v(3, 4, 'x')}, None, ('{{:{{}}}}', {v(6, 10, 'when')}, "
     f"format(context, source, (5, 24), '{{}}}}', ({v(12, 13, 'y')}, 'r', '>3')))))",
     "<<  3}>>"),
])
def test_specifiers_nest_two_deep(source, rewritten, value):
    assert safe_eval(source) == rewritten
    assert sandbox_value(source, rewritten) == value


def trace_formatting(source, namespace):
    """The formatting calls made from the rewritten expression's own frames while it is
    evaluated with the helper model: built-in formatting functions it calls, and the
    __format__, __str__ and __repr__ methods it reaches through them."""
    code = compile(safe_eval(source), "<rewrite>", "eval")
    formatting = {"format", "format_map", "__format__", "__str__", "__repr__", "str", "repr", "ascii"}
    found = []

    def profile(frame, event, arg):
        if event == "c_call" and frame.f_code.co_filename == "<rewrite>" and arg.__name__ in formatting:
            found.append(arg.__name__)
        elif (event == "call" and frame.f_code.co_name in formatting and frame.f_back is not None
              and frame.f_back.f_code.co_filename == "<rewrite>"):
            found.append(frame.f_code.co_name)

    scope = {"__builtins__": {}, **sandbox_helpers.HELPERS, "context": namespace, "source": source}
    sys.setprofile(profile)
    try:
        value = eval(code, scope)
    finally:
        sys.setprofile(None)
    return value, found


class Traced:
    """Formats and converts through Python methods, which a profiler sees."""

    def __format__(self, spec):
        return f"[{spec}]"

    def __str__(self):
        return "str"

    def __repr__(self):
        return "repr"


@pytest.mark.parametrize("source", [source for source, _ in FORMAT_STRINGS] + [
    r"f'{x:{y:{z}\x7b}}'", r"f'{x:{y:{z!r}\x7d}}'", r"f'{x:{y!s:{w}}}'", "f'{x:{y}{z!a}}'", "f'{x=}{y!s}'",
    "f'{x:{y=}}'", r"f'{x:{y=:{z}\x7b}}'"])
def test_no_value_is_formatted_in_the_rewrites_own_frame(source):
    namespace = {**NAMESPACE, "x": Traced(), "y": Traced(), "z": Traced(), "when": Traced(), "s": Traced()}
    value, found = trace_formatting(source, namespace)
    assert found == []
    assert isinstance(value, str)


def test_a_specifier_template_cannot_read_the_globals_of_its_values():
    source = FORMAT_STRINGS[0][0]
    value = sandbox_value(source, safe_eval(source))
    assert "0.__globals__" in value and "the secret" not in value


# A format helper finds the fields by reading the template text's "{}" pairs from the left;
# where a literal pair would be read instead of a field, or as one more, the f-string is refused.
@pytest.mark.parametrize("source", [
    "f'{{}}{y}'",
    "f'{y}{{}}'",
    "f'{{}}'",
    "f'{d[\"{}\"]=}'",
    "f'{y=}{{}}'",
    r"f'\x7b\x7d{y}'",
    r"f'{y}\N{LEFT CURLY BRACKET}\N{RIGHT CURLY BRACKET}'",
    "'{}' f'{y}'",
    "f'{y}' '{}'",
    "f'{{' f'}}{y}'",
    "f'{y}' + f'{{}}'",
])
def test_literal_brace_pairs_that_would_be_read_as_fields_are_refused(source):
    python_value(source)  # Python itself takes them
    with pytest.raises(SyntaxError) as info:
        safe_eval(source)
    assert str(info.value) == ("Validation Error: F-string text holds a literal '{}' that would be read as a "
                               "replacement field")


@pytest.mark.parametrize("source, rewritten", [
    ("'{}'", "'{}'"),
    ("'{}' + f'{y}'", f"'{{}}' + format(context, source, (7, 13), '{{}}', ({v(10, 11, 'y')}, None, ''))"),
    ("f'}}{{{y}'", f"format(context, source, (0, 10), '}}{{{{}}', ({v(7, 8, 'y')}, None, ''))"),
    ("f'{{ {y} }}'", f"format(context, source, (0, 12), '{{ {{}} }}', ({v(6, 7, 'y')}, None, ''))"),
])
def test_brace_pairs_elsewhere_are_kept(source, rewritten):
    assert safe_eval(source) == rewritten
    assert sandbox_value(source, rewritten) == python_value(source)


# t-strings carry the same specifier templates, filled by str.format in the rewritten text.
@pytest.mark.parametrize("source, spec", [
    ("t'{x:{y!r}}'", "'{!r}'.format(" + v(6, 7, "y") + ")"),
    ("t'{x:{y=}}'", "'y={!r}'.format(" + v(6, 7, "y") + ")"),
    ("t'{x:{y:>3}}'", "'{:>3}'.format(" + v(6, 7, "y") + ")"),
    (r"t'{x:\x7b0.__class__\x7d{y}}'", "'{{0.__class__}}{}'.format(" + v(25, 26, "y") + ")"),
    (r"t'{x:{w!a:\x7b^9}}'", "'{!a:{}}'.format(" + v(6, 7, "w") + ", '{^9')"),
])
def test_tstring_specifiers_compute_what_the_fstring_would(source, spec):
    rewritten = safe_eval(source)
    assert f", '', None, {spec}))" in rewritten
    interpolations = []
    helpers = {"interpolation": lambda context, source, position, value, text, conversion, spec, /:
               interpolations.append(spec),
               "template": lambda context, source, position, /, *parts: parts}
    eval(rewritten, {"__builtins__": {}, **sandbox_helpers.HELPERS, **helpers, "context": dict(NAMESPACE),
                     "source": source})
    assert f"<{interpolations[0]}>" == python_value("f" + source[1:])
