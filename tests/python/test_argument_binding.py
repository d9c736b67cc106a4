"""The argument binder shared by every function of the module: its TypeError texts, the arguments it
holds while Python code runs, and a sequence argument's length read as list() reads it."""
import collections.abc
import json
import os

import pytest

from nelvo_core._native import html_transform, i18n, template_formatter, template_parser

import emptied_keyword_cases
from case_child import child_stdout
from locale_entry_points import formatting_catalog
from stack_edge_cases import WRONG_TYPES, wrong_type_stacks_kib


@pytest.mark.parametrize("call, message", [
    (lambda: template_parser.parse_template(),
     "parse_template() missing 1 required positional argument: 'input'"),
    (lambda: html_transform.mark_html("x"),
     "mark_html() missing 2 required positional arguments: 'root_attributes' and 'placeholder_attr'"),
    (lambda: html_transform.transform_html(),
     "transform_html() missing 3 required positional arguments: 'html', 'root_attributes', and 'all_attributes'"),
    (lambda: template_parser.parse_template("a", "b", "c", "d"),
     "parse_template() takes from 1 to 3 positional arguments but 4 were given"),
    (lambda: html_transform.mark_html(1, 2, 3, 4),
     "mark_html() takes 3 positional arguments but 4 were given"),
    (lambda: template_formatter.python_expression_provider(1),
     "python_expression_provider() takes 0 positional arguments but 1 was given"),
    (lambda: html_transform.transform_html(1, 2, 3, False, None, 6),
     "transform_html() takes from 3 to 5 positional arguments but 6 were given"),
    (lambda: template_parser.parse_template("a", input="b"),
     "parse_template() got multiple values for argument 'input'"),
    (lambda: template_parser.parse_template("a", language="python"),
     "parse_template() got an unexpected keyword argument 'language'"),
    (lambda: i18n.locale_direction(value="en", other=1),
     "locale_direction() got an unexpected keyword argument 'other'"),
])
def test_binding_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message



@pytest.mark.parametrize("call, name", [
    (lambda **kwargs: template_parser.parse_template("x", **kwargs), "parse_template()"),
    (lambda **kwargs: template_parser.TagRules(**kwargs), "TagRules.__new__()"),
    (lambda **kwargs: i18n.locale_direction("en", **kwargs), "locale_direction()"),
])
def test_unexpected_keyword_that_utf8_cannot_hold(call, name):
    with pytest.raises(TypeError) as info:
        call(**{"a\ud800": 1})
    assert str(info.value) == name + " got an unexpected keyword argument 'a\\ud800'"
    assert info.value.__context__ is None


@pytest.fixture(scope="module")
def emptied_keywords():
    """What each case of emptied_keyword_cases.py gave, run in one child. Unless the sanitizer's
    allocator runs, the interpreter's debug allocator fills freed memory, so a value read after it is
    freed crashes the child."""
    malloc = {} if "PYTHONMALLOC" in os.environ else {"PYTHONMALLOC": "debug"}
    return dict(json.loads(line) for line in child_stdout("emptied_keyword_cases.py", environment=malloc).splitlines())


@pytest.mark.parametrize("case, made", [
    ("Token, start_index.__index__", "Token(content='x', start_index=0, end_index=1099511627776, line_col=(1, 2))"),
    ("TagRules, allowed_attrs.__len__", 'TagRules(allowed_attrs=Some([]), required_attrs=[["a", "b"]], '
                                        'allowed_slots=None, required_slots=["a", "b"], slot_data_fields={})'),
    ("Template, elements.__len__", "Template(elements=[], used_variables=[], slots=[])"),
])
def test_keyword_values_outlive_the_dict_they_came_in(emptied_keywords, case, made):
    assert list(emptied_keywords) == list(emptied_keyword_cases.CASES)
    assert emptied_keywords[case] == made


class Names(collections.abc.Sequence):
    """One item, with a __len__ that raises `error` and, when given, a __length_hint__. An endless
    one never raises IndexError: read past __len__'s error, it would yield items until memory runs
    out, so after many reads it raises what no reader expects."""
    ENDLESS_READS = 100_000

    def __init__(self, item, error, hint=None, endless=False):
        self.item, self.error, self.hint, self.endless = item, error, hint, endless
        self.reads = 0

    def __len__(self):
        raise self.error

    def __length_hint__(self):
        if isinstance(self.hint, BaseException):
            raise self.hint
        return NotImplemented if self.hint is None else self.hint

    def __getitem__(self, index):
        self.reads += 1
        if self.endless and self.reads > self.ENDLESS_READS:
            raise AssertionError("the items were read past __len__'s error")
        if index and not self.endless:
            raise IndexError(index)
        return self.item


def required_slots(names):
    return template_parser.TagRules(None, [], None, names, {}).required_slots


def token(text="x"):
    return template_parser.Token(text, 0, len(text), (1, 1))


COMMENT = template_parser.Comment(token("{# c #}"), token(" c "))
FIELD = template_parser.FillDataField(token("a"), token("b"))
START_TAG = template_parser.HtmlStartTag(token("<p>"), token("p"), [], False, [])
END_TAG = template_parser.HtmlEndTag(token("</p>"), token("p"), [])
EMPTY = template_parser.Template([], None, [], None)
SCRIPT_PLAN = template_formatter.prepare_embedded_format("<script>\n  a;\n</script>\n")
UNCHANGED = ("unchanged", SCRIPT_PLAN.id, SCRIPT_PLAN.requests[0][0], None, None, None)

# name -> (an item, call(sequence)): every binding that takes a sequence, given one at each of its
# sequence parameters; its answer for a sequence of the one item is compared with its answer for a
# list of it.
SEQUENCE_READERS = {
    "format_list values": ("a", lambda names: CATALOG.format_list("en", "and", names)),
    "mark_html root_attributes": ("a", lambda names: html_transform.mark_html("<p></p>", names, "id")),
    "transform_html root_attributes": ("a", lambda names: html_transform.transform_html("<p>", names, [])),
    "transform_html all_attributes": ("a", lambda names: html_transform.transform_html("<p>", [], names)),
    "finish_embedded_format results": (UNCHANGED, lambda names: template_formatter.finish_embedded_format(
        SCRIPT_PLAN, names)),
    "TagRules allowed_attrs": (["a"], lambda names: template_parser.TagRules(allowed_attrs=names)),
    "TagRules required_attrs": (["a"], lambda names: template_parser.TagRules(required_attrs=names)),
    "TagRules allowed_slots": ("a", lambda names: template_parser.TagRules(allowed_slots=names)),
    "TagRules required_slots": ("a", required_slots),
    "TagRules slot_data_fields": ("a", lambda names: template_parser.TagRules(slot_data_fields={"s": names})),
    "FillDataPattern fields": (FIELD, lambda names: template_parser.FillDataPattern(token(), None, names, None)),
    "HtmlAttr comments": (COMMENT, lambda names: template_parser.HtmlAttr(
        token(), token(), None, None, None, template_parser.HtmlAttrKind.Static, names, [])),
    "HtmlAttr used_variables": (token(), lambda names: template_parser.HtmlAttr(
        token(), token(), None, None, None, template_parser.HtmlAttrKind.Static, [], names)),
    "HtmlStartTag comments": (COMMENT, lambda names: template_parser.HtmlStartTag(token(), token(), [], False, names)),
    "HtmlEndTag comments": (COMMENT, lambda names: template_parser.HtmlEndTag(token(), token(), names)),
    "Expr used_variables": (token(), lambda names: template_parser.Expr(token(), token(), names, [])),
    "Node.WithBody introduced_variables": (token(), lambda names: template_parser.Node.WithBody(
        START_TAG, END_TAG, EMPTY, [], names, [], False)),
    "Node.SelfClosing used_variables": (token(), lambda names: template_parser.Node.SelfClosing(
        START_TAG, names, [], [], False)),
    "Template elements": (template_parser.TemplateElement.Text(template_parser.Text(token())),
                          lambda names: template_parser.Template(names, None, [], None)),
    "Template comments": (COMMENT, lambda names: template_parser.Template([], names, [], None)),
}


@pytest.mark.parametrize("error", [KeyboardInterrupt(), SystemExit(3), MemoryError(), RecursionError("deep"),
                                   ValueError("v"), RuntimeError("r")], ids=lambda error: type(error).__name__)
@pytest.mark.parametrize("reader", list(SEQUENCE_READERS))
def test_an_error_of_len_reaches_the_caller_as_from_list(reader, error):
    item, call = SEQUENCE_READERS[reader]
    with pytest.raises(type(error)) as from_list:
        list(Names(item, error))
    assert from_list.value is error
    names = Names(item, error, endless=True)
    with pytest.raises(type(error)) as info:
        call(names)
    assert info.value is error
    assert names.reads == 0


class Unlisted(Names):
    """Names whose __iter__ raises too: list() asks it before __len__."""

    def __iter__(self):
        raise KeyError("no iterator")


@pytest.mark.parametrize("reader", list(SEQUENCE_READERS))
def test_the_iterator_is_asked_before_the_length_as_list_asks_it(reader):
    item, call = SEQUENCE_READERS[reader]
    with pytest.raises(KeyError) as from_list:
        list(Unlisted(item, ValueError("no len")))
    with pytest.raises(KeyError) as info:
        call(Unlisted(item, ValueError("no len")))
    assert info.value.args == from_list.value.args == ("no iterator",)


@pytest.mark.parametrize("hint", [None, 5, ValueError("hint")], ids=["no hint", "a hint", "a failing hint"])
@pytest.mark.parametrize("reader", list(SEQUENCE_READERS))
def test_a_type_error_of_len_asks_the_length_hint_as_list_does(reader, hint):
    item, call = SEQUENCE_READERS[reader]
    names = Names(item, TypeError("no len"), hint)
    if isinstance(hint, BaseException):
        with pytest.raises(ValueError) as from_list:
            list(names)
        with pytest.raises(ValueError) as info:
            call(names)
        assert from_list.value is info.value is hint
    else:
        assert list(names) == [item]
        assert repr(call(names)) == repr(call([item]))  # not every record class compares by value


@pytest.mark.parametrize("case", list(WRONG_TYPES))
def test_a_wrong_type_that_runs_no_python_code_is_refused_as_on_the_main_thread(case):
    # An int, a float or a dict has no __index__ or sequence methods of Python code, and the
    # interpreter's own digit limit is read in C: on a thread deep in C-level Python frames, where
    # the good call still answers, the wrong one raises the main thread's TypeError, not a refusal
    # for the stack.
    lines = [json.loads(line) for line in child_stdout("stack_edge_cases.py", "wrong-type", case).splitlines()]
    assert [line[0] for line in lines] == wrong_type_stacks_kib(case), lines
    assert all(line[1] >= 0 and line[2] == "same" for line in lines), lines


CATALOG = formatting_catalog()


class OwnTypeError(TypeError):
    """A TypeError of the argument's own."""


class Unprintable(TypeError):
    def __str__(self):
        raise RuntimeError("__str__ was called")


def caused_type_error():
    error = TypeError("plain")
    error.__cause__ = ValueError("why")
    return error


class Position:
    """An argument whose __index__ raises `error`."""

    def __init__(self, error):
        self.error = error

    def __index__(self):
        raise self.error


class Items(collections.abc.Sequence):
    """A sequence of one item whose reading raises `error`."""

    def __init__(self, error):
        self.error = error

    def __len__(self):
        return 1

    def __getitem__(self, index):
        raise self.error


# name -> call(error): reads an argument whose own Python code raises `error`; range() is the
# interpreter's own reader.
OWN_ERROR_READERS = {
    "range()": lambda error: range(Position(error)),
    "CompiledCatalog.format_date year": lambda error: CATALOG.format_date("en", "medium", Position(error), 7, 4),
    "Token start_index": lambda error: template_parser.Token("x", Position(error), 1, (1, 1)),
    "Token line_col": lambda error: template_parser.Token("x", 0, 1, (1, Position(error))),
    "TagRules required_slots": lambda error: required_slots(Items(error)),
    "CompiledCatalog.format_list values": lambda error: CATALOG.format_list("en", "and", Items(error)),
    "mark_html root_attributes": lambda error: html_transform.mark_html("<p></p>", Items(error), "id"),
}


@pytest.mark.parametrize("make_error", [OwnTypeError, Unprintable, caused_type_error],
                         ids=["a TypeError subclass", "a __str__ that fails", "a TypeError with a cause"])
@pytest.mark.parametrize("reader", list(OWN_ERROR_READERS))
def test_an_argument_s_own_exception_reaches_the_caller_as_raised(reader, make_error):
    # The object the argument's code raised, its type, args, cause and traceback as they were; its
    # __str__ is never called.
    error = make_error("own") if isinstance(make_error, type) else make_error()
    cause = error.__cause__
    with pytest.raises(TypeError) as info:
        OWN_ERROR_READERS[reader](error)
    assert info.value is error
    assert error.args == (("own",) if isinstance(make_error, type) else ("plain",))
    assert error.__cause__ is cause
    assert any(frame.name in ("__index__", "__getitem__") for frame in info.traceback)


@pytest.mark.parametrize("call, message", [
    (lambda: CATALOG.format_date("en", "medium", 2023.0, 7, 4),
     "argument 'year': 'float' object cannot be interpreted as an integer"),
    (lambda: CATALOG.format_date("en", "medium", type("Text", (), {"__index__": lambda self: "2023"})(), 7, 4),
     "argument 'year': __index__ returned non-int (type str)"),
    (lambda: CATALOG.format_list("en", "and", {}), "argument 'values': 'dict' object cannot be cast as 'Sequence'"),
    (lambda: template_parser.TagRules(allowed_attrs=5),
     "argument 'allowed_attrs': 'int' object cannot be cast as 'Sequence'"),
    (lambda: template_parser.Template(5.5, [], [], []),
     "argument 'elements': 'float' object cannot be cast as 'Sequence'"),
])
def test_a_type_error_made_without_the_argument_s_code_names_the_argument(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert type(info.value) is TypeError
    assert str(info.value) == message
