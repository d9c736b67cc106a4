// The three classes of the i18n submodule: TextCatalog, CatalogCompiler and CompiledCatalog.
// Every method binds its arguments, takes a shared borrow of its receiver, converts each
// argument in parameter order and then runs its body.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bindings/i18n/i18n_classes.h"

#include "bindings/classes.h"
#include "bindings/entry.h"
#include "bindings/i18n/catalog_compiler_methods.h"
#include "bindings/i18n/compiled_catalog_browser.h"
#include "bindings/i18n/compiled_catalog_messages.h"
#include "bindings/i18n/compiled_catalog_number_input.h"
#include "bindings/i18n/compiled_catalog_temporal_input.h"
#include "bindings/i18n/compiled_catalog_value_methods.h"
#include "bindings/i18n/i18n_arguments.h"
#include "bindings/immutable_copy.h"
#include "bindings/py_values.h"
#include "bindings/record_object.h"
#include "value_format/value_support.h"

namespace bindings {
namespace {

// Parameter lists and their conversions. The table of each method follows Python's signature.
using C = Conversion;

// The value to format is bound as text, not as a Python number: the shapes using this list pair it
// with kThreeTexts.
constexpr Parameter kValueParameters[] = {{"locale"}, {"profile"}, {"value"}};
constexpr Parameter kInputParameters[] = {{"locale"}, {"profile"}, {"input"}};
// A conversion table is matched to a parameter list by position, so both need the same length.
// This one serves three lists of three names: kValueParameters, kInputParameters and
// kTextCatalogParameters.
constexpr Conversion kThreeTexts[] = {C::text, C::text, C::text};
constexpr Parameter kCurrencyParameters[] = {{"locale"}, {"profile"}, {"value"}, {"currency"}};
constexpr Parameter kUnitParameters[] = {{"locale"}, {"profile"}, {"value"}, {"unit"}};
constexpr Conversion kFourTexts[] = {C::text, C::text, C::text, C::text};
constexpr Parameter kListParameters[] = {{"locale"}, {"profile"}, {"values"}};
constexpr Conversion kListConversions[] = {C::text, C::text, C::text_sequence};
constexpr Parameter kDateParameters[] = {{"locale"}, {"profile"}, {"year"}, {"month"}, {"day"}};
// The integer widths bound only what conversion accepts, not what the calendar allows: a month of
// 13 fits u8 and goes on to the body, while 256 does not fit.
constexpr Conversion kDateConversions[] = {C::text, C::text, C::i32, C::u8, C::u8};
constexpr Parameter kTimeParameters[] = {{"locale"}, {"profile"}, {"hour"}, {"minute"}, {"second"}, {"nanosecond"}};
constexpr Conversion kTimeConversions[] = {C::text, C::text, C::u8, C::u8, C::u8, C::u32};
// Twelve names against the twelve conversions below, so an insertion must go at the same index in
// both. Counting from zero, time_zone is 9 (text), offset_seconds is 10 (i32, so it can be
// negative) and epoch_seconds is 11 (i64).
constexpr Parameter kDateTimeParameters[] = {
    {"locale"}, {"profile"}, {"year"},       {"month"},    {"day"},           {"hour"},
    {"minute"}, {"second"},  {"nanosecond"}, {"time_zone"}, {"offset_seconds"}, {"epoch_seconds"}};
constexpr Conversion kDateTimeConversions[] = {C::text, C::text, C::i32, C::u8,   C::u8,  C::u8,
                                               C::u8,   C::u8,   C::u32, C::text, C::i32, C::i64};
// The names match kDateParameters, but this list is paired with kFiveTexts: year, month and day
// reach the segment parser as text, not as integers.
constexpr Parameter kDateSegmentParameters[] = {{"locale"}, {"profile"}, {"year"}, {"month"}, {"day"}};
constexpr Conversion kFiveTexts[] = {C::text, C::text, C::text, C::text, C::text};
constexpr Parameter kTimeSegmentParameters[] = {
    {"locale"}, {"profile"}, {"hour"}, {"minute"}, {"second"}, {"day_period"}};
// optional_text lets second and day_period be None, yet their parameters carry no `false` mark, so
// a caller still has to pass them. Accepting None and being omissible are separate settings.
constexpr Conversion kTimeSegmentConversions[] = {C::text, C::text, C::text, C::text, C::optional_text,
                                                  C::optional_text};
constexpr Parameter kDateTimeSegmentParameters[] = {{"locale"}, {"profile"}, {"year"},   {"month"},     {"day"},
                                                    {"hour"},   {"minute"},  {"second"}, {"day_period"}};
constexpr Conversion kDateTimeSegmentConversions[] = {C::text, C::text, C::text,          C::text,         C::text,
                                                      C::text, C::text, C::optional_text, C::optional_text};
constexpr Conversion kTwoTexts[] = {C::text, C::text};
constexpr Conversion kOneText[] = {C::text};
constexpr Parameter kTextCatalogParameters[] = {{"locale"}, {"source"}, {"origin"}};
// The `false` makes attribute omissible, and it must agree with the `attribute=None` written in
// the signature text of text_methods. Its optional_text conversion also accepts an explicit None.
constexpr Parameter kTextFormatParameters[] = {{"message_id"}, {"attribute", false}};
constexpr Conversion kTextFormatConversions[] = {C::text, C::optional_text};

// ---- CompiledCatalog ----

#define NELVO_COMPILED_METHOD(method, parameters, conversions) \
  constexpr MethodShape k_##method{{"CompiledCatalog." #method, parameters}, conversions};

// Each use defines a constant named after the method, here k_format_number, whose qualified name
// is joined from adjacent literals into "CompiledCatalog.format_number". As namespace-scope
// constants, the shapes can be passed by reference as template arguments to value_method.
NELVO_COMPILED_METHOD(format_number, kValueParameters, kThreeTexts)
NELVO_COMPILED_METHOD(format_percent, kValueParameters, kThreeTexts)
NELVO_COMPILED_METHOD(format_currency, kCurrencyParameters, kFourTexts)
NELVO_COMPILED_METHOD(format_list, kListParameters, kListConversions)
NELVO_COMPILED_METHOD(format_unit, kUnitParameters, kFourTexts)
NELVO_COMPILED_METHOD(format_relative_time, kUnitParameters, kFourTexts)
NELVO_COMPILED_METHOD(format_date, kDateParameters, kDateConversions)
NELVO_COMPILED_METHOD(format_time, kTimeParameters, kTimeConversions)
NELVO_COMPILED_METHOD(format_datetime, kDateTimeParameters, kDateTimeConversions)
NELVO_COMPILED_METHOD(parse_date_json, kInputParameters, kThreeTexts)
NELVO_COMPILED_METHOD(parse_time_json, kInputParameters, kThreeTexts)
NELVO_COMPILED_METHOD(parse_datetime_json, kInputParameters, kThreeTexts)
NELVO_COMPILED_METHOD(parse_date_segments_json, kDateSegmentParameters, kFiveTexts)
NELVO_COMPILED_METHOD(parse_time_segments_json, kTimeSegmentParameters, kTimeSegmentConversions)
NELVO_COMPILED_METHOD(parse_datetime_segments_json, kDateTimeSegmentParameters, kDateTimeSegmentConversions)
NELVO_COMPILED_METHOD(parse_number_json, kInputParameters, kThreeTexts)
NELVO_COMPILED_METHOD(parse_percent_json, kInputParameters, kThreeTexts)
NELVO_COMPILED_METHOD(artifact_json, {}, {})

#undef NELVO_COMPILED_METHOD

// A locale-value method: its body runs inside the shared frame.
template <const MethodShape& shape, LocaleValueBody body>
constexpr PyMethodDef value_method(const char* name, const char* doc) {
  // A PyMethodDef has no field for per-method data, so shape and body are template arguments: each
  // pair instantiates its own function, whose address goes in the table.
  return method_definition<&locale_value_method<shape, body>>(name, doc);
}

// Takes no arguments but still goes through the binder with an empty shape, so the receiver is
// borrowed by the same route as in the other methods. The result is the text stored in the state;
// nothing is serialized again.
PyResult<PyRef> artifact_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // Empty until the lambda below fills it during binding. It lives to the end of the function, so
  // the state is still borrowed while new_str reads from it.
  std::optional<SharedBorrow<CompiledCatalogState>> receiver;
  ConvertedArguments bound;
  auto converted = bound.bind_and_convert(k_artifact_json, args, nargs, kwnames,
                                          [&] { return borrow_receiver(receiver, self, borrow_compiled_catalog); });
  if (!converted) return std::unexpected(std::move(converted.error()));
  // The first star opens the optional, the second the borrow. Both are valid only after the check
  // of `converted`.
  return new_str((**receiver).artifact_json);
}

// Each doc string opens with "name($self, ...)" and "\n--\n\n", the form CPython turns into
// __text_signature__ for inspect and help. Nothing ties that text to the parameter tables, so a
// changed name or default has to be edited in both places. The all-null entry ends the table and
// must stay last.
PyMethodDef compiled_methods[] = {
    method_definition<&compiled_catalog_format>(
        "format", "format($self, locale, message_id, args_json=\"{}\", attribute=None)\n--\n\n"),
    method_definition<&compiled_catalog_resolve_json>(
        "resolve_json", "resolve_json($self, locale, message_id, args_json=\"{}\", attribute=None)\n--\n\n"),
    method_definition<&compiled_catalog_resolve_rich_json>(
        "resolve_rich_json",
        "resolve_rich_json($self, locale, message_id, args_json, slot_names_json, attribute=None)\n--\n\n"),
    value_method<k_format_number, &format_number_body>("format_number", "format_number($self, locale, profile, value)\n--\n\n"),
    value_method<k_format_percent, &format_percent_body>("format_percent", "format_percent($self, locale, profile, value)\n--\n\n"),
    value_method<k_format_currency, &format_currency_body>("format_currency",
                                       "format_currency($self, locale, profile, value, currency)\n--\n\n"),
    value_method<k_format_list, &format_list_body>("format_list", "format_list($self, locale, profile, values)\n--\n\n"),
    value_method<k_format_unit, &format_unit_body>("format_unit", "format_unit($self, locale, profile, value, unit)\n--\n\n"),
    value_method<k_format_relative_time, &format_relative_time_body>("format_relative_time",
                                            "format_relative_time($self, locale, profile, value, unit)\n--\n\n"),
    value_method<k_format_date, &format_date_body>("format_date", "format_date($self, locale, profile, year, month, day)\n--\n\n"),
    value_method<k_format_time, &format_time_body>("format_time",
                                   "format_time($self, locale, profile, hour, minute, second, nanosecond)\n--\n\n"),
    value_method<k_format_datetime, &format_datetime_body>(
        "format_datetime",
        "format_datetime($self, locale, profile, year, month, day, hour, minute, second, nanosecond, time_zone, "
        "offset_seconds, epoch_seconds)\n--\n\n"),
    value_method<k_parse_date_json, &parse_date_json_body>("parse_date_json", "parse_date_json($self, locale, profile, input)\n--\n\n"),
    value_method<k_parse_time_json, &parse_time_json_body>("parse_time_json", "parse_time_json($self, locale, profile, input)\n--\n\n"),
    value_method<k_parse_datetime_json, &parse_datetime_json_body>("parse_datetime_json",
                                           "parse_datetime_json($self, locale, profile, input)\n--\n\n"),
    value_method<k_parse_date_segments_json, &parse_date_segments_json_body>(
        "parse_date_segments_json", "parse_date_segments_json($self, locale, profile, year, month, day)\n--\n\n"),
    value_method<k_parse_time_segments_json, &parse_time_segments_json_body>(
        "parse_time_segments_json",
        "parse_time_segments_json($self, locale, profile, hour, minute, second, day_period)\n--\n\n"),
    value_method<k_parse_datetime_segments_json, &parse_datetime_segments_json_body>(
        "parse_datetime_segments_json",
        "parse_datetime_segments_json($self, locale, profile, year, month, day, hour, minute, second, "
        "day_period)\n--\n\n"),
    value_method<k_parse_number_json, &parse_number_json_body>(
        "parse_number_json", "parse_number_json($self, locale, profile, input)\n--\n\n"),
    value_method<k_parse_percent_json, &parse_percent_json_body>(
        "parse_percent_json", "parse_percent_json($self, locale, profile, input)\n--\n\n"),
    method_definition<&compiled_catalog_browser_artifact_json>(
        "browser_artifact_json", "browser_artifact_json($self, locale, request_json)\n--\n\n"),
    method_definition<&compiled_catalog_browser_parser_artifact_json>(
        "browser_parser_artifact_json", "browser_parser_artifact_json($self, locale)\n--\n\n"),
    method_definition<&artifact_json>("artifact_json", "artifact_json($self)\n--\n\n"),
    kCopyImmutableMethod,
    kDeepCopyImmutableMethod,
    {nullptr, nullptr, 0, nullptr},
};

// Borrows the receiver although the answer is a constant, so the getter fails on a bad receiver
// just as one reading the state would. CPython calls it from C, so errors leave through
// guarded_call rather than as C++ exceptions.
PyObject* get_schema_version(PyObject* self, void*) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto borrowed = borrow_compiled_catalog(self);
    if (!borrowed) return std::unexpected(std::move(borrowed.error()));
    PyRef version = PyRef::steal(PyLong_FromLong(1));  // the only schema written and accepted
    // A null here means Python has already set an exception; fail_fetched carries that one on
    // instead of making a new error.
    if (!version) return fail_fetched();
    return version;
  });
}

// The null after each getter is the setter, which makes the attribute read-only: assigning to it
// from Python raises AttributeError.
PyGetSetDef compiled_getters[] = {
    {"revision", compiled_catalog_revision, nullptr, nullptr, nullptr},
    {"formats_revision", compiled_catalog_formats_revision, nullptr, nullptr, nullptr},
    {"schema_version", get_schema_version, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// There is no Py_tp_new slot, in line with the flag in compiled_definition: Python code cannot
// call the class to make an instance. The state type named in the dealloc must be the one used for
// the object's size.
PyType_Slot compiled_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_large_record_object<CompiledCatalogState>)},
    {Py_tp_methods, compiled_methods},
    {Py_tp_getset, compiled_getters},
    {0, nullptr},
};

// The definition is a function-local static, built once on the first call and kept for the life of
// the process, so the reference returned stays valid.
const ClassDefinition& compiled_definition() {
  // The size is that of the whole RecordObject, Python header and C++ state together, so a change
  // to the state struct is picked up without editing this line. The doc has no signature line
  // because the class cannot be called.
  static const ClassDefinition value{"builtins.CompiledCatalog", "Immutable checked project catalog and runtime.",
                                     static_cast<int>(sizeof(RecordObject<CompiledCatalogState>)), Py_TPFLAGS_DISALLOW_INSTANTIATION,
                                     compiled_slots};
  return value;
}

// The cell is given the function, not the definition itself, so creating the cell does not need
// the definition to be built yet.
TypeCell compiled_storage{&compiled_definition};

// ---- CatalogCompiler ----

constexpr Signature kCompilerNew{"CatalogCompiler.__new__", {}};

// Unlike the other two classes, this table has no copy methods: calls on a compiler change its
// parser cache, so the object is not immutable and cannot stand in for its own copy.
PyMethodDef compiler_methods[] = {
    method_definition<&catalog_compiler_compile>("compile", "compile($self, request_json)\n--\n\n"),
    method_definition<&catalog_compiler_compile_link_unit>("compile_link_unit",
                                                           "compile_link_unit($self, request_json)\n--\n\n"),
    method_definition<&catalog_compiler_analyze_source>("analyze_source",
                                                        "analyze_source($self, path, source)\n--\n\n"),
    method_definition<&catalog_compiler_clear>("clear", "clear($self)\n--\n\n"),
    {nullptr, nullptr, 0, nullptr},
};

// CPython passes tp_new a tuple and a dict, while the binders read a flat vector with keyword
// names; call_with_vector bridges the two. The lambda captures nothing and receives the class
// through its `called` parameter.
PyObject* new_compiler(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guarded_call([&] {
    return call_with_vector(
        args, kwargs,
        [](PyTypeObject* called, PyObject* const* vector, Py_ssize_t nargs, PyObject* kwnames) -> PyResult<PyRef> {
          // With zero parameters, binding serves only to refuse arguments: CatalogCompiler(1)
          // fails here, before any state is created.
          auto bound = bind<0>(kCompilerNew, vector, nargs, kwnames);
          if (!bound) return std::unexpected(std::move(bound.error()));
          // The default member initializer of CatalogCompilerState allocates a new CompilerState
          // each time, so two compilers do not share a parse cache.
          return new_record_object(called, CatalogCompilerState{});
        },
        type);
  });
}

PyType_Slot compiler_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_compiler)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<CatalogCompilerState>)},
    {Py_tp_methods, compiler_methods},
    {0, nullptr},
};

const ClassDefinition& compiler_definition() {
  // The constructor's signature has to sit at the start of the class doc, before the "--" line,
  // since that is where CPython looks for a type's text signature.
  static const ClassDefinition value{
      "builtins.CatalogCompiler", "CatalogCompiler()\n--\n\nStateful parser cache for one complete project catalog graph.",
      static_cast<int>(sizeof(RecordObject<CatalogCompilerState>)), 0, compiler_slots};
  return value;
}

TypeCell compiler_storage{&compiler_definition};

// ---- TextCatalog ----

constexpr MethodShape k_text_new{{"TextCatalog.__new__", kTextCatalogParameters}, kThreeTexts};
// The positions in these tables are the indexes text_format reads: 0 is message_id and 1 is
// attribute.
constexpr MethodShape k_text_format{{"TextCatalog.format", kTextFormatParameters}, kTextFormatConversions};
constexpr MethodShape k_entries{{"TextCatalog.entries", {}}, {}};

// Every failure of a TextCatalog is a ValueError with the error's message, but a refusal for the
// calling thread's stack, which is no verdict on the locale or the source: RecursionError.
template <class T>
PyResult<T> text_catalog_result(std::expected<T, i18n_common::TextCatalogError> result) {
  if (!result) {
    const bool for_stack = result.error().kind == i18n_common::TextCatalogErrorKind::too_deep_for_stack;
    return fail(for_stack ? ErrorType::recursion : ErrorType::value,
                i18n_common::text_catalog_error_message(result.error()));
  }
  return std::move(*result);
}

// A bound argument that conversion has already accepted as text (or None).
std::optional<std::string_view> bound_text(PyObject* argument) {
  // An omitted argument (null) and an explicit None both become nullopt, so the caller cannot tell
  // them apart afterwards.
  if (argument == nullptr || argument == Py_None) return std::nullopt;
  auto text = to_text(argument);
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// Looks up and formats one message under the shared borrow. A failure from the catalog passes
// through text_catalog_result, which picks the Python exception type, and the text becomes a
// Python string only on success.
PyResult<PyRef> text_format(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  std::optional<SharedBorrow<TextCatalogState>> receiver;
  ConvertedArguments bound;
  auto converted = bound.bind_and_convert(k_text_format, args, nargs, kwnames,
                                          [&] { return borrow_receiver(receiver, self, borrow_text_catalog); });
  if (!converted) return std::unexpected(std::move(converted.error()));
  auto text = text_catalog_result((**receiver).catalog.format(bound.text(0), bound.optional_text(1)));
  if (!text) return std::unexpected(std::move(text.error()));
  return new_str(*text);
}

// Builds the triple (id, has_value, attributes). An entry "title" with a value and one attribute
// "hint" becomes ("title", True, ["hint"]); an entry without a value has False in the middle.
PyResult<PyRef> new_entry_tuple(const i18n_common::TextCatalogEntry& entry) {
  // Each finished item is owned by the array, so an early return below releases the ones already
  // made.
  std::array<PyRef, 3> items;
  auto id = new_str(entry.id);
  if (!id) return id;
  items[0] = std::move(*id);
  // Py_True and Py_False are shared objects whose references are not ours to steal, hence borrow
  // where a newly made object would use steal.
  items[1] = PyRef::borrow(entry.has_value ? Py_True : Py_False);
  auto attributes = new_str_list(entry.attributes);
  if (!attributes) return attributes;
  items[2] = std::move(*attributes);
  return new_tuple(items);
}

PyResult<PyRef> text_entries(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  std::optional<SharedBorrow<TextCatalogState>> receiver;
  ConvertedArguments bound;
  auto converted = bound.bind_and_convert(k_entries, args, nargs, kwnames,
                                          [&] { return borrow_receiver(receiver, self, borrow_text_catalog); });
  if (!converted) return std::unexpected(std::move(converted.error()));
  // This is a reference into the catalog, not a copy; the borrow held by `receiver` must outlast
  // the loop.
  const auto& entries = (**receiver).catalog.entries();
  // Makes a fresh list per call, so a caller may change it without touching the catalog. Its slots
  // start out null, and the loop fills each index once before the list is returned. If an entry
  // fails midway, dropping the list is fine, since list deallocation accepts null slots.
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(entries.size())));
  if (!list) return fail_fetched();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto item = new_entry_tuple(entries[i]);
    if (!item) return item;
    // PyList_SET_ITEM takes over the reference, so the item has to be released from its PyRef;
    // otherwise both would drop it.
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

PyMethodDef text_methods[] = {
    method_definition<&text_format>("format", "format($self, message_id, attribute=None)\n--\n\n"),
    method_definition<&text_entries>("entries", "entries($self)\n--\n\n"),
    kCopyImmutableMethod,
    kDeepCopyImmutableMethod,
    {nullptr, nullptr, 0, nullptr},
};

// Checks the source while constructing: arguments are converted, TextCatalog::create builds the
// catalog, and only then is the Python object made around it.
PyObject* new_text_catalog(PyTypeObject* type, PyObject* args, PyObject* kwargs) noexcept {
  return guarded_call([&] {
    return call_with_vector(
        args, kwargs,
        [](PyTypeObject* called, PyObject* const* vector, Py_ssize_t nargs, PyObject* kwnames) -> PyResult<PyRef> {
          ConvertedArguments bound;
          // No object exists yet, so no_receiver fills the place where the methods borrow theirs;
          // binding and conversion otherwise take the same path.
          auto converted = bound.bind_and_convert(k_text_new, vector, nargs, kwnames, no_receiver);
          if (!converted) return std::unexpected(std::move(converted.error()));
          // The plural rules come from the cache the locale values share: ICU loads a language's
          // only where no call has yet.
          auto catalog = text_catalog_result(i18n_common::TextCatalog::create(
              bound_text(bound[0]).value_or(""), bound_text(bound[1]).value_or(""),
              std::string(bound_text(bound[2]).value_or("")), value_format::shared_cardinal_rules));
          // Returning before new_record_object means that a refused locale or source leaves no
          // half-built TextCatalog behind.
          if (!catalog) return std::unexpected(std::move(catalog.error()));
          return new_record_object(called, TextCatalogState{std::move(*catalog)});
        },
        type);
  });
}

// Reads the origin from the catalog under a shared borrow and makes a new Python string on each
// access.
PyObject* get_origin(PyObject* self, void*) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto borrowed = borrow_text_catalog(self);
    if (!borrowed) return std::unexpected(std::move(borrowed.error()));
    return new_str((*borrowed)->catalog.origin());
  });
}

PyGetSetDef text_getters[] = {
    {"origin", get_origin, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyType_Slot text_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&new_text_catalog)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc_record_object<TextCatalogState>)},
    {Py_tp_methods, text_methods},
    {Py_tp_getset, text_getters},
    {0, nullptr},
};

const ClassDefinition& text_definition() {
  static const ClassDefinition value{
      "builtins.TextCatalog",
      "TextCatalog(locale, source, origin)\n--\n\nA checked expression-free source unit kept for compatibility.",
      static_cast<int>(sizeof(RecordObject<TextCatalogState>)), 0, text_slots};
  return value;
}

TypeCell text_storage{&text_definition};

}  // namespace

// These accessors hand out the file-local cells by reference, so the registration code and the
// borrow functions below work with the same cell, and the receiver check is made against the class
// that was registered.
TypeCell& text_catalog_cell() { return text_storage; }
TypeCell& catalog_compiler_cell() { return compiler_storage; }
TypeCell& compiled_catalog_cell() { return compiled_storage; }

// The state type and the cell must name the same class: the cell decides which objects pass the
// type check, and the template argument decides how their memory is read.
PyResult<SharedBorrow<CompiledCatalogState>> borrow_compiled_catalog(PyObject* object) {
  return borrow_shared<CompiledCatalogState>(object, compiled_storage);
}
PyResult<SharedBorrow<CatalogCompilerState>> borrow_catalog_compiler(PyObject* object) {
  return borrow_shared<CatalogCompilerState>(object, compiler_storage);
}
PyResult<SharedBorrow<TextCatalogState>> borrow_text_catalog(PyObject* object) {
  return borrow_shared<TextCatalogState>(object, text_storage);
}

}  // namespace bindings
