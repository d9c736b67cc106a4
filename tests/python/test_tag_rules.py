"""TagRules: the attribute and slot rules that callers pass for their own tags."""
import pytest

from nelvo_core._native import template_parser as tp

TagRules = tp.TagRules


def test_defaults():
    rules = TagRules()
    assert repr(rules) == ("TagRules(allowed_attrs=None, required_attrs=[], allowed_slots=None, required_slots=[], "
                           "slot_data_fields={})")
    assert (rules.allowed_attrs, rules.required_attrs, rules.allowed_slots, rules.required_slots,
            rules.slot_data_fields) == (None, [], None, [], {})


def test_fields_read_back_as_new_lists_and_dicts():
    rules = TagRules((("name", "n-name"), ("data",)), [["id", "n-id", "n-bind"]], ("default", "footer"), ["default"],
                     {"footer": ("a", "b"), "default": []})
    assert rules.allowed_attrs == [["name", "n-name"], ["data"]]
    assert rules.required_attrs == [["id", "n-id", "n-bind"]]
    assert rules.allowed_slots == ["default", "footer"]
    assert rules.required_slots == ["default"]
    assert list(rules.slot_data_fields.items()) == [("default", []), ("footer", ["a", "b"])]
    rules.allowed_attrs.append(["x"])
    rules.slot_data_fields["other"] = []
    assert rules.allowed_attrs == [["name", "n-name"], ["data"]]
    assert "other" not in rules.slot_data_fields
    assert rules.allowed_attrs is not rules.allowed_attrs


def test_present_but_empty_differs_from_absent():
    assert TagRules(allowed_attrs=[]).allowed_attrs == []
    assert TagRules(allowed_attrs=None).allowed_attrs is None
    assert TagRules(allowed_slots=[]).allowed_slots == []


def test_repr_quotes_and_escapes_texts():
    rules = TagRules(allowed_attrs=[["name", "n-name"], ["data"], ["fallback"]], required_slots=['a"b\\\n\t\x01'],
                     slot_data_fields={"default": ["x"]})
    assert repr(rules) == (
        'TagRules(allowed_attrs=Some([["name", "n-name"], ["data"], ["fallback"]]), required_attrs=[], '
        'allowed_slots=None, required_slots=["a\\"b\\\\\\n\\t\\u{1}"], slot_data_fields={"default": ["x"]})')


@pytest.mark.parametrize("arguments, message", [
    ({"required_attrs": None}, "argument 'required_attrs': 'NoneType' object cannot be cast as 'Sequence'"),
    ({"required_slots": None}, "argument 'required_slots': 'NoneType' object cannot be cast as 'Sequence'"),
    ({"allowed_slots": "default"}, "argument 'allowed_slots': Can't extract `str` to a list"),
    ({"allowed_attrs": ["id"]}, "argument 'allowed_attrs': Can't extract `str` to a list"),
    ({"allowed_attrs": [["id", 1]]}, "argument 'allowed_attrs': 'int' object cannot be cast as 'str'"),
    ({"required_attrs": {("id",)}}, "argument 'required_attrs': 'set' object cannot be cast as 'Sequence'"),
    ({"slot_data_fields": []}, "argument 'slot_data_fields': 'list' object cannot be cast as 'dict'"),
    ({"slot_data_fields": {1: []}}, "argument 'slot_data_fields': 'int' object cannot be cast as 'str'"),
    ({"slot_data_fields": {"a": "xy"}}, "argument 'slot_data_fields': Can't extract `str` to a list"),
    ({"other": 1}, "TagRules.__new__() got an unexpected keyword argument 'other'"),
])
def test_wrong_shapes_name_the_parameter(arguments, message):
    with pytest.raises(TypeError) as info:
        TagRules(**arguments)
    assert str(info.value) == message


def test_positional_arguments_and_identity_semantics():
    with pytest.raises(TypeError, match=r"takes from 0 to 5 positional arguments but 6 were given"):
        TagRules(None, [], None, [], {}, 1)
    first, second = TagRules(), TagRules()
    assert first != second and first == first
    assert {first: 1}[first] == 1
    assert TagRules.__text_signature__ == (
        "(allowed_attrs=None, required_attrs=..., allowed_slots=None, required_slots=..., slot_data_fields=...)")
    assert TagRules.allowed_attrs.__doc__.startswith(
        'Allowed attributes. List of lists where inner lists mean "one of" (mutually exclusive).')
    assert TagRules.slot_data_fields.__doc__.startswith("Statically known slot-data fields, keyed by slot name.")


class Names(str):
    pass


def test_str_subclasses_are_accepted():
    assert TagRules(required_slots=[Names("default")]).required_slots == ["default"]
