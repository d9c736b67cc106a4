// TagRules: the attribute and slot rules callers give for their own tags.
#include "bindings/template_parser/tag_rules_class.h"

#include "bindings/immutable_copy.h"
#include "bindings/template_parser/record_class.h"

namespace bindings {
namespace {

using tag_vocabulary::TagRules;

// The order here is the order of positional arguments and must match the member pointers given to
// new_record below. The false flag marks a parameter that callers may leave out, in line with the
// defaults in the class docstring.
constexpr Parameter kParameters[] = {
    {"allowed_attrs", false}, {"required_attrs", false}, {"allowed_slots", false},
    {"required_slots", false}, {"slot_data_fields", false},
};
constexpr Signature kSignature{"TagRules.__new__", kParameters};

std::string rules_repr(const TagRules& rules) {
  return ReprWriter("TagRules")
      .field("allowed_attrs", rules.allowed_attrs)
      .field("required_attrs", rules.required_attrs)
      .field("allowed_slots", rules.allowed_slots)
      .field("required_slots", rules.required_slots)
      .field("slot_data_fields", rules.slot_data_fields)
      .finish();
}

// The setter of each entry is null, so assigning to one of these attributes from Python raises
// AttributeError. The last, all-null entry ends the table; new entries go before it.
PyGetSetDef getters[] = {
    {"allowed_attrs", get_field<&TagRules::allowed_attrs>, nullptr,
     "Allowed attributes. List of lists where inner lists mean \"one of\" (mutually exclusive).\n"
     "- `None`: any attribute is allowed\n"
     "- `[]`: no attribute is allowed\n"
     "- otherwise: only the listed names, and at most one name of each inner list",
     nullptr},
    {"required_attrs", get_field<&TagRules::required_attrs>, nullptr,
     "Required attributes. List of lists where inner lists mean \"one of\"\n"
     "(at least one from each inner list must be present).\n"
     "- `[]`: nothing is required",
     nullptr},
    {"allowed_slots", get_field<&TagRules::allowed_slots>, nullptr,
     "Allowed slot names (for `<n-fill>` tags).\n"
     "- `None`: any slot name is allowed\n"
     "- `[]`: no slot is allowed (the component cannot have fills)\n"
     "- otherwise: only the listed slot names",
     nullptr},
    {"required_slots", get_field<&TagRules::required_slots>, nullptr,
     "Required slot names.\n"
     "Each must be filled by an `<n-fill>` of that name or, for `default`, by body content.\n"
     "- `[]`: no slot is required",
     nullptr},
    {"slot_data_fields", get_field<&TagRules::slot_data_fields>, nullptr,
     "Statically known slot-data fields, keyed by slot name.\n"
     "- a slot missing from the map has an unknown data shape and is not checked\n"
     "- an empty list declares a known, empty shape\n"
     "- the fields a direct `<n-fill>` data binding names must be in its slot's list",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// There is no Py_tp_richcompare or Py_tp_hash slot, so two TagRules with equal fields are still
// unequal unless they are the same object, and they hash by identity. The zero entry ends the
// list.
PyType_Slot slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(
                    &new_record<TagRules, kSignature, &TagRules::allowed_attrs, &TagRules::required_attrs,
                                &TagRules::allowed_slots, &TagRules::required_slots, &TagRules::slot_data_fields>)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<TagRules>)},
    {Py_tp_repr, reinterpret_cast<void*>(&repr_record<TagRules, rules_repr>)},
    {Py_tp_methods, immutable_copy_methods},
    {Py_tp_getset, getters},
    {0, nullptr},
};

// The static is built on the first call, and the cell below stores just the function's address. In
// the docstring the `--` line splits the call signature, which CPython serves as
// `__text_signature__`, from the text shown as `__doc__`; without it the signature would show up
// as ordinary prose.
const ClassDefinition& definition() {
  static const ClassDefinition value{
      "builtins.TagRules",
      "TagRules(allowed_attrs=None, required_attrs=..., allowed_slots=None, required_slots=..., "
      "slot_data_fields=...)\n--\n\n"
      "Attribute validation rules for special tags\n\n"
      "Used to define custom attribute validation rules for user-defined tags.\n\n"
      "Examples:\n\n"
      "    rules = {\n"
      "        \"my-tag\": TagRules(\n"
      "            allowed_attrs=[[\"id\", \"n-id\"]],\n"
      "            required_attrs=[[\"id\", \"n-id\"]],\n"
      "            allowed_slots=[\"default\"],\n"
      "            required_slots=[\"default\"],\n"
      "            slot_data_fields={},\n"
      "        ),\n"
      "    }\n"
      "    template = parse_template('<my-tag id=\"test\"></my-tag>', user_rules=rules)",
      record_object_size<TagRules>, 0, slots};
  return value;
}

TypeCell cell{&definition};

}  // namespace

TypeCell& tag_rules_cell() { return cell; }

PyResult<tag_vocabulary::TagRulesMap> user_rules_from_python(PyObject* object) {
  // Reads into a plain std::map first, so a bad key or value fails at this point, before a
  // TagRulesMap exists.
  auto rules = FromPython<std::map<std::string, TagRules>>::read(object);
  if (!rules) return std::unexpected(std::move(rules.error()));
  // The move iterators let the rule lists move out of the temporary map instead of being copied.
  // The map's keys are const, so those are still copied. An empty dict gives an empty TagRulesMap.
  return tag_vocabulary::TagRulesMap(std::make_move_iterator(rules->begin()), std::make_move_iterator(rules->end()));
}

}  // namespace bindings
