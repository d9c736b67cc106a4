"""The Python surface of the i18n classes: signatures, documentation, argument binding and
and conversion."""
import pytest

from nelvo_core._native import i18n

COMPILED_METHODS = {
    "format": "($self, locale, message_id, args_json=\"{}\", attribute=None)",
    "resolve_json": "($self, locale, message_id, args_json=\"{}\", attribute=None)",
    "resolve_rich_json": "($self, locale, message_id, args_json, slot_names_json, attribute=None)",
    "format_number": "($self, locale, profile, value)",
    "format_percent": "($self, locale, profile, value)",
    "format_currency": "($self, locale, profile, value, currency)",
    "format_list": "($self, locale, profile, values)",
    "format_unit": "($self, locale, profile, value, unit)",
    "format_relative_time": "($self, locale, profile, value, unit)",
    "format_date": "($self, locale, profile, year, month, day)",
    "format_time": "($self, locale, profile, hour, minute, second, nanosecond)",
    "format_datetime": "($self, locale, profile, year, month, day, hour, minute, second, nanosecond, time_zone, "
                       "offset_seconds, epoch_seconds)",
    "parse_date_json": "($self, locale, profile, input)",
    "parse_time_json": "($self, locale, profile, input)",
    "parse_datetime_json": "($self, locale, profile, input)",
    "parse_date_segments_json": "($self, locale, profile, year, month, day)",
    "parse_time_segments_json": "($self, locale, profile, hour, minute, second, day_period)",
    "parse_datetime_segments_json": "($self, locale, profile, year, month, day, hour, minute, second, day_period)",
    "parse_number_json": "($self, locale, profile, input)",
    "parse_percent_json": "($self, locale, profile, input)",
    "browser_artifact_json": "($self, locale, request_json)",
    "browser_parser_artifact_json": "($self, locale)",
    "artifact_json": "($self)",
}

METHODS = [(i18n.CompiledCatalog, name, signature) for name, signature in COMPILED_METHODS.items()] + [
    (i18n.CatalogCompiler, "compile", "($self, request_json)"),
    (i18n.CatalogCompiler, "compile_link_unit", "($self, request_json)"),
    (i18n.CatalogCompiler, "analyze_source", "($self, path, source)"),
    (i18n.CatalogCompiler, "clear", "($self)"),
    (i18n.TextCatalog, "format", "($self, message_id, attribute=None)"),
    (i18n.TextCatalog, "entries", "($self)"),
]


@pytest.mark.parametrize("cls, name, signature", METHODS)
def test_methods_carry_their_text_signature_and_no_docstring(cls, name, signature):
    method = getattr(cls, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ is None


@pytest.mark.parametrize("cls, doc, signature", [
    (i18n.TextCatalog, "A checked expression-free source unit kept for compatibility.", "(locale, source, origin)"),
    (i18n.CatalogCompiler, "Stateful parser cache for one complete project catalog graph.", "()"),
    (i18n.CompiledCatalog, "Immutable checked project catalog and runtime.", None),
])
def test_class_documentation(cls, doc, signature):
    assert cls.__doc__ == doc
    assert cls.__text_signature__ == signature
    assert cls.__module__ == "builtins"


@pytest.mark.parametrize("cls, getters", [
    (i18n.CompiledCatalog, ["revision", "formats_revision", "schema_version"]),
    (i18n.TextCatalog, ["origin"]),
])
def test_getters_are_data_descriptors(cls, getters):
    for name in getters:
        assert hasattr(cls.__dict__[name], "__get__") and hasattr(cls.__dict__[name], "__set__")


def test_compiled_catalog_cannot_be_made_from_python():
    with pytest.raises(TypeError):
        i18n.CompiledCatalog()


def test_catalog_compiler_instances_are_independent():
    first, second = i18n.CatalogCompiler(), i18n.CatalogCompiler()
    assert first is not second
    assert isinstance(first, i18n.CatalogCompiler)


@pytest.mark.parametrize("call, message", [
    (lambda: i18n.CatalogCompiler(1), "CatalogCompiler.__new__() takes 0 positional arguments but 1 was given"),
    (lambda: i18n.CatalogCompiler(x=1), "CatalogCompiler.__new__() got an unexpected keyword argument 'x'"),
    (lambda: i18n.TextCatalog("en"),
     "TextCatalog.__new__() missing 2 required positional arguments: 'source' and 'origin'"),
    (lambda: i18n.TextCatalog("en", "a = b", "o", locale="de"),
     "TextCatalog.__new__() got multiple values for argument 'locale'"),
    (lambda: i18n.CatalogCompiler().compile(),
     "CatalogCompiler.compile() missing 1 required positional argument: 'request_json'"),
    (lambda: i18n.CatalogCompiler().compile("{}", "{}"),
     "CatalogCompiler.compile() takes 1 positional arguments but 2 were given"),
    (lambda: i18n.CatalogCompiler().analyze_source("p", source="s", origin="o"),
     "CatalogCompiler.analyze_source() got an unexpected keyword argument 'origin'"),
    (lambda: i18n.CatalogCompiler().clear(1), "CatalogCompiler.clear() takes 0 positional arguments but 1 was given"),
])
def test_binding_failures(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize("call, message", [
    (lambda: i18n.CatalogCompiler().compile(1), "argument 'request_json': 'int' object cannot be cast as 'str'"),
    (lambda: i18n.CatalogCompiler().analyze_source("p", None),
     "argument 'source': 'NoneType' object cannot be cast as 'str'"),
    (lambda: i18n.TextCatalog("en", b"a = b", "o"), "argument 'source': 'bytes' object cannot be cast as 'str'"),
])
def test_conversion_failures_name_the_argument(call, message):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == message


def test_a_lone_surrogate_raises_the_interpreters_encoding_error():
    with pytest.raises(UnicodeEncodeError):
        i18n.CatalogCompiler().compile("\ud800")


@pytest.mark.parametrize("call", [
    lambda: i18n.CatalogCompiler().compile("{}"),
    lambda: i18n.CatalogCompiler().compile_link_unit(request_json="{}"),
])
def test_compiler_bodies_run_after_converting(call):
    with pytest.raises(i18n.I18nCompileError) as info:
        call()
    assert info.value.code == "I18N_REQUEST_JSON"


@pytest.mark.parametrize("method, args", [
    (i18n.CatalogCompiler.compile, ("{}",)),
    (i18n.CompiledCatalog.format, ("en", "hello")),
    (i18n.CompiledCatalog.artifact_json, ()),
    (i18n.TextCatalog.entries, ()),
])
def test_a_method_refuses_a_receiver_of_another_class(method, args):
    with pytest.raises(TypeError):
        method(object(), *args)
