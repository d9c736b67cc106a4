"""compile_template: the binding, the generated source of each construct, and refused trees."""
import pytest

from nelvo_core._native import template_parser as tp

EMPTY_SOURCE = "def generate_template():\n    body = []\n    return body\n"


def empty_template():
    return tp.Template([], None, [], None)


def test_an_empty_template_compiles_to_an_empty_body():
    assert tp.compile_template(empty_template()) == EMPTY_SOURCE
    assert tp.compile_template(template=empty_template(), lang=None) == EMPTY_SOURCE
    assert tp.compile_template(empty_template(), "python") == EMPTY_SOURCE


@pytest.mark.parametrize("lang, message", [
    ("go", "Compile error: Go code generation is not yet implemented"),
    ("php", "Compile error: PHP code generation is not yet implemented"),
    ("js", "Compile error: JavaScript code generation is not yet implemented"),
    ("javascript", "Compile error: JavaScript code generation is not yet implemented"),
    ("rust", "Compile error: Rust code generation is not yet implemented"),
    ("Python", "Unknown language: 'Python'. Supported: python, js, php, go, rust"),
    ("", "Unknown language: ''. Supported: python, js, php, go, rust"),
])
def test_languages_other_than_python_are_refused(lang, message):
    with pytest.raises(ValueError) as info:
        tp.compile_template(empty_template(), lang)
    assert type(info.value) is ValueError
    assert info.value.args == (message,)


@pytest.mark.parametrize("call, message", [
    (lambda: tp.compile_template("not a template"), "argument 'template': 'str' object cannot be cast as 'Template'"),
    (lambda: tp.compile_template(tp.Text(tp.Token("x", 0, 1, (1, 1)))),
     "argument 'template': 'Text' object cannot be cast as 'Template'"),
    (lambda: tp.compile_template(empty_template(), 1), "argument 'lang': 'int' object cannot be cast as 'str'"),
    (lambda: tp.compile_template(), "compile_template() missing 1 required positional argument: 'template'"),
    (lambda: tp.compile_template(empty_template(), "python", 1),
     "compile_template() takes from 1 to 2 positional arguments but 3 were given"),
    (lambda: tp.compile_template(empty_template(), language="python"),
     "compile_template() got an unexpected keyword argument 'language'"),
])
def test_argument_errors(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_a_bad_template_is_reported_before_an_unknown_language():
    with pytest.raises(TypeError):
        tp.compile_template(None, "perl")


def test_the_docstring_and_signature():
    assert tp.compile_template.__text_signature__ == "(template, lang=None)"
    assert tp.compile_template.__doc__.startswith("Compile a parsed Template AST into host-language source code.\n")
    assert tp.compile_template.__doc__.endswith(
        "- ValueError: If compilation fails or an unknown language is specified.")
