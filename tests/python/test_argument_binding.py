"""The argument binder's TypeError texts, shared by every function of the module."""
import pytest

from nelvo_core._native import html_transform, i18n, template_formatter, template_parser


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
