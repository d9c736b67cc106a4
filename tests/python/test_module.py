"""Module start-up: shape of the module, its submodules, constants and exception types; classes that
refuse to change and objects that refuse to be read without their record."""
import importlib
import json
import re
import sys
import types

import pytest

from nelvo_core import _native
from nelvo_core._native import html_transform, i18n, safe_eval, template_formatter, template_parser

import record_less_cases
from case_child import child_stdout

SUBMODULE_ALL = {
    "html_transform": ["transform_html", "mark_html"],
    "i18n": ["canonicalize_locale", "locale_direction", "TextCatalog", "CatalogCompiler", "CompiledCatalog",
             "I18nCompileError"],
    "safe_eval": ["safe_eval"],
    "template_formatter": ["format_template", "python_expression_provider", "prepare_embedded_format",
                           "finish_embedded_format", "_EmbeddedFormatPlan", "TemplateFormatError"],
    "template_parser": [
        "parse_template", "compile_template", "analyze_browser_source", "analyze_component_scope_writes",
        "analyze_component_source", "ParseDiagnostic", "Token", "Comment", "HtmlAttrKind", "FillDataField",
        "FillDataPattern", "HtmlAttr", "HtmlStartTag", "HtmlEndTag", "Expr", "Text", "Node", "TemplateElement",
        "StaticNamedSlot", "Template", "TagRules", "HTML_VOID_ELEMENTS", "RESERVED_TAG_NAMES",
        "NELVO_DIRECTIVE_NAMES", "STRUCTURAL_TAG_ATTRIBUTE_NAMES",
    ],
}

FUNCTION_SIGNATURES = [
    (html_transform.transform_html,
     "(html, root_attributes, all_attributes, *, check_end_names=False, "
     "track_added_attributes_for_tags_with_this_attribute=None)", "Transform given HTML string."),
    (html_transform.mark_html, "(html, root_attributes, placeholder_attr)",
     "Splice attributes onto root-level tags and split the HTML around child"),
    (i18n.canonicalize_locale, "(value)",
     "Parse a strict Unicode BCP 47 locale identifier and apply CLDR aliases."),
    (i18n.locale_direction, "(value)",
     "Return the writing direction derived from a canonical locale's likely script."),
    (safe_eval.safe_eval, "(source)", "Transform a Python expression string to make it safe for evaluation."),
    (template_formatter.format_template, "(source)",
     "Format authored Nelvo template text without app discovery or global state."),
    (template_formatter.python_expression_provider, "()",
     "Return the pinned identity of the built-in Python expression formatter."),
    (template_formatter.prepare_embedded_format, "(source)",
     "Prepare structural Nelvo output and discover safe embedded provider regions."),
    (template_formatter.finish_embedded_format, "(plan, results)",
     "Validate provider replies and atomically compose the prepared plan."),
    (template_parser.parse_template, "(input, lang=None, user_rules=None)",
     "Parse a Nelvo template string into a Template AST."),
    (template_parser.compile_template, "(template, lang=None)",
     "Compile a parsed Template AST into host-language source code."),
    (template_parser.analyze_browser_source, "(input, mode)",
     "Parse one Alpine expression/statement and return exact free identifier ranges."),
    (template_parser.analyze_component_scope_writes, "(input)",
     "Return direct synchronous `$component` scope writes and their source ranges."),
    (template_parser.analyze_component_source, "(input)",
     "Return detached source facts for runtime `$component` initializers."),
]

CLASSES = [(template_parser, name) for name in SUBMODULE_ALL["template_parser"][5:21]] + [
    (i18n, "TextCatalog"), (i18n, "CatalogCompiler"), (i18n, "CompiledCatalog"),
    (template_formatter, "_EmbeddedFormatPlan"),
]


def test_parent_all_lists_submodules_in_registration_order():
    assert _native.__all__ == ["html_transform", "i18n", "safe_eval", "template_formatter", "template_parser"]
    assert _native.__doc__


@pytest.mark.parametrize("name, expected", SUBMODULE_ALL.items())
def test_submodule_all_lists(name, expected):
    submodule = getattr(_native, name)
    assert isinstance(submodule, types.ModuleType)
    assert submodule.__name__ == name
    assert submodule.__all__ == expected
    for item in expected:
        assert hasattr(submodule, item)


def test_reimport_yields_the_identical_module():
    before = sys.modules.pop("nelvo_core._native")
    try:
        again = importlib.import_module("nelvo_core._native")
        assert again is before
        assert again.template_parser is template_parser
        assert again.template_parser.Template is template_parser.Template
        assert again.template_formatter.TemplateFormatError is template_formatter.TemplateFormatError
    finally:
        sys.modules["nelvo_core._native"] = before


def test_submodules_are_not_in_the_module_registry():
    assert "nelvo_core._native.template_parser" not in sys.modules
    with pytest.raises(ModuleNotFoundError):
        importlib.import_module("nelvo_core._native.template_parser")


def test_second_interpreter_is_refused():
    interpreters = pytest.importorskip("_xxsubinterpreters")
    interpreter = interpreters.create()
    try:
        code = (
            "import sys\n"
            "sys.path[:0] = %r\n"
            "try:\n"
            "    import nelvo_core._native\n"
            "except ImportError as error:\n"
            "    assert 'sub-interpreters' in str(error), error\n"
            "else:\n"
            "    raise AssertionError('imported in a second interpreter')\n"
        ) % (sys.path,)
        interpreters.run_string(interpreter, code)
    finally:
        interpreters.destroy(interpreter)


@pytest.mark.parametrize("function, signature, first_sentence", FUNCTION_SIGNATURES)
def test_function_signatures_and_docstrings(function, signature, first_sentence):
    assert function.__text_signature__ == signature
    assert function.__doc__.startswith(first_sentence)
    assert function.__self__.__name__ == function.__module__


PARSE_TEMPLATE_DOC = (
    "Parse a Nelvo template string into a Template AST.\n\n**Args:**\n\n- input (str): The template string to parse.\n"
    "- lang (str, optional): Expression language. One of \"python\" (default),\n  \"js\", \"php\", \"go\", \"rust\".\n"
    "- user_rules (dict[str, TagRules], optional): Custom validation rules\n  keyed by tag name.\n\n**Returns:**\n\n"
    "- Template: The parsed AST.\n\n**Raises:**\n\n- SyntaxError: If the template has invalid syntax.\n"
    "- ValueError: If an unknown language is specified or a semantic error occurs.")

COMPILE_TEMPLATE_DOC = (
    "Compile a parsed Template AST into host-language source code.\n\nFor Python (the default), the output is a "
    "`generate_template()` function\nthat returns a list of runtime node objects.\n\n**Args:**\n\n"
    "- template (Template): The parsed AST from `parse_template`.\n- lang (str, optional): Target language. One of "
    "\"python\" (default),\n  \"js\", \"php\", \"go\", \"rust\".\n\n**Returns:**\n\n- str: The generated source code.\n\n"
    "**Raises:**\n\n- ValueError: If compilation fails or an unknown language is specified.")


# Functions whose whole docstring is fixed, not only its first sentence.
@pytest.mark.parametrize("function, doc", [
    (template_parser.parse_template, PARSE_TEMPLATE_DOC),
    (template_parser.compile_template, COMPILE_TEMPLATE_DOC),
    (template_formatter.format_template,
     "Format authored Nelvo template text without app discovery or global state.\n\n"
     "Raises `TemplateFormatError` with a stable `code`, optional UTF-8 byte\n"
     "`range`, and optional parser `diagnostic` when the formatter refuses the\ninput."),
    (template_formatter.prepare_embedded_format,
     "Prepare structural Nelvo output and discover safe embedded provider regions."),
    (template_formatter.finish_embedded_format, "Validate provider replies and atomically compose the prepared plan."),
    (template_formatter.python_expression_provider,
     "Return the pinned identity of the built-in Python expression formatter."),
    (i18n.canonicalize_locale, "Parse a strict Unicode BCP 47 locale identifier and apply CLDR aliases."),
    (i18n.locale_direction, "Return the writing direction derived from a canonical locale's likely script."),
    (template_parser.analyze_browser_source,
     "Parse one Alpine expression/statement and return exact free identifier ranges."),
    (template_parser.analyze_component_scope_writes,
     "Return direct synchronous `$component` scope writes and their source ranges."),
    (template_parser.analyze_component_source, "Return detached source facts for runtime `$component` initializers."),
])
def test_whole_docstrings(function, doc):
    assert function.__doc__ == doc


def test_safe_eval_docstring_sections():
    doc = safe_eval.safe_eval.__doc__
    assert doc.startswith(
        "Transform a Python expression string to make it safe for evaluation.\n\nThis function takes a Python "
        "expression string and transforms it into safe code\nby wrapping potentially unsafe operations (like variable "
        "access, function calls,\nattribute access, etc.) with sandboxed function calls.\n\n**Args:**\n\n"
        "- source (str): The Python expression string to transform.\n\n**Returns:**\n\n"
        "- str: The transformed Python expression as a string.\n\n**Raises:**\n\n"
        "- SyntaxError: If the input is not valid Python syntax or contains forbidden constructs.\n\n**Examples:**")
    transformations = doc.split("**Transformations:**\n\n")[1]
    numbers = [line.split(".")[0] for line in transformations.splitlines() if line[:1].isdigit()]
    assert numbers == [str(n) for n in range(1, 9)]


def test_module_names_of_functions_classes_and_exceptions():
    assert template_parser.parse_template.__module__ == "template_parser"
    assert template_parser.Template.__module__ == "builtins"
    assert template_formatter.TemplateFormatError.__module__ == "nelvo_core.template_formatter"
    assert i18n.I18nCompileError.__module__ == "nelvo_core.i18n"


@pytest.mark.parametrize("exception", [template_formatter.TemplateFormatError, i18n.I18nCompileError])
def test_exception_types_derive_from_value_error_without_docstring(exception):
    assert issubclass(exception, ValueError)
    assert exception.__doc__ is None


@pytest.mark.parametrize("module, name", CLASSES)
def test_classes_are_builtins_types(module, name):
    cls = getattr(module, name)
    assert cls.__name__ == name
    assert cls.__module__ == "builtins"
    assert cls.__doc__


@pytest.mark.parametrize("module, name", CLASSES)
def test_only_node_and_template_element_accept_subclasses(module, name):
    cls = getattr(module, name)
    if name in ("Node", "TemplateElement"):
        type("Sub" + name, (cls,), {})
    else:
        with pytest.raises(TypeError):
            type("Sub" + name, (cls,), {})


@pytest.mark.parametrize("base", [template_parser.Node, template_parser.TemplateElement])
def test_subclasses_stay_open_to_their_own_attributes(base):
    sub = type("Sub", (base,), {})
    sub.added = 1
    sub.__repr__ = lambda self: "sub"
    assert sub.added == 1
    del sub.__repr__
    assert sub.__repr__ is base.__repr__


@pytest.fixture(scope="module")
def record_less():
    """What each case of record_less_cases.py gave, step by step; all run in one child process."""
    return dict(json.loads(line) for line in child_stdout("record_less_cases.py").splitlines())


NO_RECORD = re.compile(r"TypeError: (argument '\w+': )?'\w+' object holds no record: it was not made by its class")


@pytest.mark.parametrize("case", list(record_less_cases.CASES))
def test_no_object_is_made_or_read_without_its_record(record_less, case):
    steps = record_less[case]
    assert all(step == "result" or step.startswith("TypeError: ") for step in steps), steps
    if case.endswith("__new__ replaced"):
        name = case.removesuffix(".__new__ replaced").split()[-1]
        refusal = f"TypeError: cannot set '__new__' attribute of immutable type 'builtins.{name}'"
        assert steps[:2] == [refusal, refusal]
    elif case.endswith("attributes changed"):
        name = case.split()[0]
        assert steps == [f"TypeError: cannot set '{attribute}' attribute of immutable type 'builtins.{name}'"
                         for attribute in ("added", "__init__", "__repr__", "__repr__")]
    elif "without its record" in case:
        assert steps and all(NO_RECORD.fullmatch(step) for step in steps), steps
    else:
        assert all("is not safe, use builtins." in step for step in steps), steps


@pytest.mark.parametrize("cls, signature", [
    (template_parser.Token, "(content, start_index, end_index, line_col)"),
    (template_parser.HtmlAttr, "(token, key, value, inner_value, quote_char, kind, comments, used_variables, "
                               "fill_data_pattern=None)"),
    (template_parser.Template, "(elements, comments, used_variables, slots)"),
    (i18n.CatalogCompiler, "()"),
    (template_parser.ParseDiagnostic, None),
    (i18n.CompiledCatalog, None),
])
def test_class_text_signatures(cls, signature):
    assert cls.__text_signature__ == signature


def test_constants():
    assert template_parser.HTML_VOID_ELEMENTS == frozenset(
        ["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track",
         "wbr"])
    assert isinstance(template_parser.RESERVED_TAG_NAMES, frozenset)
    assert "n-bind" in template_parser.NELVO_DIRECTIVE_NAMES
    assert "n-bind" not in template_parser.RESERVED_TAG_NAMES
    assert "n-raw" in template_parser.RESERVED_TAG_NAMES
    assert "n-raw" not in template_parser.NELVO_DIRECTIVE_NAMES
    assert len(template_parser.NELVO_DIRECTIVE_NAMES) == 10


def test_structural_tag_attribute_names_is_read_only():
    mapping = template_parser.STRUCTURAL_TAG_ATTRIBUTE_NAMES
    assert isinstance(mapping, types.MappingProxyType)
    assert list(mapping) == ["n-if", "n-elif", "n-else", "n-for", "n-empty", "n-raw", "n-fill", "n-slot"]
    assert mapping["n-else"] == frozenset()
    assert mapping["n-fill"] == frozenset({"name", "n-name", "data", "fallback", "n-bind"})
    assert all(isinstance(value, frozenset) for value in mapping.values())
    with pytest.raises(TypeError):
        mapping["n-if"] = frozenset()


def test_failed_first_import_is_retried_and_binds_the_interpreter():
    # A failing step of the module body fails the import; the next import runs the body again.
    import subprocess

    script = r"""
import sys, types
real_proxy = types.MappingProxyType
def refuse(mapping):
    raise RuntimeError("refused on purpose")
types.MappingProxyType = refuse
try:
    import nelvo_core._native
except RuntimeError as error:
    assert str(error) == "refused on purpose", error
else:
    raise AssertionError("the first import should have failed")
types.MappingProxyType = real_proxy
sys.modules.pop("nelvo_core._native", None)
import nelvo_core._native as native
assert native.template_parser.STRUCTURAL_TAG_ATTRIBUTE_NAMES["n-for"] == frozenset({"each"})
"""
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True)
    assert result.returncode == 0, result.stderr


def test_pyinit_is_the_only_exported_symbol():
    import shutil
    import subprocess

    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm is not installed")
    listing = subprocess.run([nm, "-D", "--defined-only", _native.__file__], capture_output=True, text=True,
                             check=True).stdout
    assert [line.split()[-1] for line in listing.splitlines()] == ["PyInit__native"]
