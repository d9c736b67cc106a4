"""The argument binder shared by every function of the module: its TypeError texts, the arguments it
holds while Python code runs, and a sequence argument's length read as list() reads it."""
import collections.abc
import json
import os

import pytest

from nelvo_core._native import html_transform, i18n, template_formatter, template_parser

import emptied_keyword_cases
from case_child import child_stdout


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
    """One name, with a __len__ that raises `error` and, when given, a __length_hint__."""

    def __init__(self, error, hint=None):
        self.error = error
        self.hint = hint

    def __len__(self):
        raise self.error

    def __length_hint__(self):
        if isinstance(self.hint, BaseException):
            raise self.hint
        return NotImplemented if self.hint is None else self.hint

    def __getitem__(self, index):
        if index:
            raise IndexError(index)
        return "a"


def required_slots(names):
    return template_parser.TagRules(None, [], None, names, {}).required_slots


@pytest.mark.parametrize("error", [KeyboardInterrupt(), SystemExit(3), MemoryError(), RecursionError("deep"),
                                   ValueError("v"), RuntimeError("r")], ids=lambda error: type(error).__name__)
def test_an_error_of_len_reaches_the_caller_as_from_list(error):
    with pytest.raises(type(error)) as from_list:
        list(Names(error))
    assert from_list.value is error
    with pytest.raises(type(error)) as info:
        required_slots(Names(error))
    assert info.value is error


@pytest.mark.parametrize("hint", [None, 5, ValueError("hint")], ids=["no hint", "a hint", "a failing hint"])
def test_a_type_error_of_len_asks_the_length_hint_as_list_does(hint):
    names = Names(TypeError("no len"), hint)
    if isinstance(hint, BaseException):
        with pytest.raises(ValueError) as from_list:
            list(names)
        with pytest.raises(ValueError) as info:
            required_slots(names)
        assert from_list.value is info.value is hint
    else:
        assert list(names) == required_slots(names) == ["a"]
