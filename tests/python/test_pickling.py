"""Errors survive pickle, and so process pools, with every attribute; immutable objects are their
own copies."""
import concurrent.futures
import copy
import pickle

import pytest

from nelvo_core import _native
from nelvo_core._native import i18n, template_formatter, template_parser

DIAGNOSTIC_FIELDS = ["code", "message", "start_index", "end_index", "start_line", "start_column", "end_line",
                     "end_column"]


def raised(call, *args):
    with pytest.raises(Exception) as info:
        call(*args)
    return info.value


def fields(diagnostic):
    if diagnostic is None:
        return None
    return [getattr(diagnostic, name) for name in DIAGNOSTIC_FIELDS]


def attributes(error):
    state = {name: fields(item) if name == "diagnostic" else item for name, item in vars(error).items()}
    return state | {"args": error.args}


ERRORS = {
    "syntax": lambda: raised(template_parser.parse_template, "<div>é\n<p>"),
    "format-syntax": lambda: raised(template_formatter.format_template, "<div>"),
    "format-suppression": lambda: raised(template_formatter.format_template, "{# fmt: on #}"),
    "i18n": lambda: raised(i18n.CatalogCompiler().compile, "not json"),
}


@pytest.mark.parametrize("made", ERRORS.values(), ids=ERRORS.keys())
@pytest.mark.parametrize("protocol", [0, 2, pickle.HIGHEST_PROTOCOL])
def test_errors_round_trip_with_every_attribute(made, protocol):
    error = made()
    back = pickle.loads(pickle.dumps(error, protocol))
    assert type(back) is type(error) and str(back) == str(error)
    assert attributes(back) == attributes(error)
    for copied in (copy.copy(error), copy.deepcopy(error)):
        assert type(copied) is type(error) and attributes(copied) == attributes(error)


def test_errors_carry_their_attributes():
    syntax = ERRORS["syntax"]()
    assert isinstance(syntax, SyntaxError) and syntax.diagnostic.start_index is not None
    formatter = ERRORS["format-syntax"]()
    assert formatter.range is not None and formatter.diagnostic is not None
    assert set(vars(ERRORS["i18n"]())) == {"code", "diagnostic_json"}


def parse(source):
    return template_parser.parse_template(source)


def test_a_template_syntax_error_reaches_the_caller_of_a_process_pool():
    with concurrent.futures.ProcessPoolExecutor(max_workers=1) as pool:
        with pytest.raises(SyntaxError) as info:
            pool.submit(parse, "<div>").result()
    local = raised(template_parser.parse_template, "<div>")
    assert attributes(info.value) == attributes(local)


class SubclassedError(template_formatter.TemplateFormatError):
    pass


def test_a_subclass_of_an_error_pickles_as_its_own_class():
    back = pickle.loads(pickle.dumps(SubclassedError("refused")))
    assert type(back) is SubclassedError and back.args == ("refused",)


@pytest.mark.parametrize("fields, message", [
    ((), "a ParseDiagnostic has 8 fields, not 0"),
    (("code", "message", -1, None, None, None, None, None), "can't convert negative int to unsigned"),
    ((1, "message", None, None, None, None, None, None), "argument 'fields'"),
])
def test_the_diagnostic_unpickler_checks_its_fields(fields, message):
    with pytest.raises((TypeError, OverflowError, ValueError)) as info:
        _native._rebuild_parse_diagnostic(*fields)
    assert message in str(info.value)


def test_the_exception_unpickler_rebuilds_only_the_systems_own_errors():
    with pytest.raises(ValueError, match="not an exception of nelvo_core: 'builtins.OSError'"):
        _native._rebuild_exception("builtins.OSError", ("x",))


def immutable_objects():
    template = parse('<ul n-if="items"><li n-for="x in items" class="a {{ x }}">{{ x }}</li></ul>'
                     '{# c #}')
    node = template.elements[0]._0
    attr = node.start_tag.attrs[0]
    return [template, template.elements[0], node, node.start_tag, node.end_tag, attr, attr.kind, attr.token,
            template.comments[0], template.used_variables[0],
            template_parser.TagRules(allowed_attrs=[["a"]], slot_data_fields={"s": ["a"]}),
            ERRORS["syntax"]().diagnostic, template_formatter.prepare_embedded_format("<p>x</p>"),
            i18n.TextCatalog("en", "a = b\n", "a.ftl")]


@pytest.mark.parametrize("value", immutable_objects(), ids=lambda value: type(value).__name__)
def test_immutable_objects_are_their_own_copies(value):
    assert copy.copy(value) is value
    assert copy.deepcopy(value) is value
    assert copy.deepcopy([value, value]) == [value, value]
