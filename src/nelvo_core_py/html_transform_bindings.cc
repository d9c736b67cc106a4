/*
 * Exposes the HTML marker and the HTML transform to Python. Each entry point binds its arguments,
 * converts them to native values, checks the attribute names, runs the native work and builds a
 * tuple from the result. A failure at any step returns at once, and the Python objects built so
 * far are released by their owners. Conversions all come before the name checks, so a wrongly
 * typed argument is reported ahead of a bad attribute name.
 */
#include "nelvo_core_py/html_transform_bindings.h"

#include <array>

#include "nelvo_core_py/py_values.h"
#include "nelvo_html_transform/marker.h"
#include "nelvo_html_transform/transform.h"

namespace nelvo_py {
namespace {

// The positions here are the indexes `mark_html` reads from the bound arguments, so reordering
// them means changing both.
constexpr Parameter kMarkHtmlParameters[] = {{"html"}, {"root_attributes"}, {"placeholder_attr"}};
constexpr Signature kMarkHtmlSignature{"mark_html", kMarkHtmlParameters};

// The published signature marks the last two keyword-only, but callers may pass all five by
// position.
constexpr Parameter kTransformHtmlParameters[] = {{"html"},
                                                  {"root_attributes"},
                                                  {"all_attributes"},
                                                  {"check_end_names", false},
                                                  {"track_added_attributes_for_tags_with_this_attribute", false}};
constexpr Signature kTransformHtmlSignature{"transform_html", kTransformHtmlParameters};

// Gives (id, placeholder_html, [added attribute, ...]). An early return drops the items already
// made.
PyResult<PyRef> placeholder_tuple(const nelvo_html_transform::MarkedPlaceholder& placeholder) {
  std::array<PyRef, 3> items;
  auto id = new_str(placeholder.id);
  if (!id) return id;
  items[0] = std::move(*id);
  auto html = new_str(placeholder.placeholder_html);
  if (!html) return html;
  items[1] = std::move(*html);
  auto added = new_str_list(placeholder.added_attributes);
  if (!added) return added;
  items[2] = std::move(*added);
  return new_tuple(items);
}

// Gives ([segment, ...], [placeholder tuple, ...]), both lists in the order the marker left them.
PyResult<PyRef> marked_html_to_py(const nelvo_html_transform::MarkedHtml& marked) {
  auto segments = new_str_list(marked.segments);
  if (!segments) return segments;
  // The list starts with empty slots, and each must be filled before Python code sees it. Dropping
  // it half filled on an error is fine, as a list's deallocation skips null slots.
  PyRef placeholders = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(marked.placeholders.size())));
  if (!placeholders) return fail_fetched();
  for (std::size_t i = 0; i < marked.placeholders.size(); ++i) {
    auto item = placeholder_tuple(marked.placeholders[i]);
    if (!item) return item;
    // PyList_SET_ITEM takes over the reference, hence `release()`; keeping ownership here too
    // would free the item twice.
    PyList_SET_ITEM(placeholders.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  std::array<PyRef, 2> result{std::move(*segments), std::move(placeholders)};
  return new_tuple(result);
}

// Gives (html, {value: [added attribute, ...]}).
PyResult<PyRef> transformed_html_to_py(const nelvo_html_transform::TransformedHtml& transformed) {
  auto html = new_str(transformed.html);
  if (!html) return html;
  PyRef captured = PyRef::steal(PyDict_New());
  if (!captured) return fail_fetched();
  // In document order, so a later element with the same value replaces an earlier one.
  for (const auto& entry : transformed.captured) {
    auto key = new_str(entry.value);
    if (!key) return key;
    auto added = new_str_list(entry.added);
    if (!added) return added;
    // PyDict_SetItem takes references of its own, unlike the list macro above, so `key` and
    // `added` still release theirs. Captures a: [x], b: [y], a: [z] end as {a: [z], b: [y]}, with
    // "a" keeping its first place.
    if (PyDict_SetItem(captured.get(), key->get(), added->get()) < 0) return fail_fetched();
  }
  std::array<PyRef, 2> result{std::move(*html), std::move(captured)};
  return new_tuple(result);
}

// The names of one attribute-list argument, refused with ValueError when one cannot be written
// into a tag.
PyResult<nelvo_html_transform::AttributeNames> attribute_names(const char* parameter, const TextList& list) {
  // The parameter's name goes into the check, so one helper serves both attribute lists and the
  // caller adds no prefix to the message.
  auto names = nelvo_html_transform::AttributeNames::check(parameter, list.texts);
  if (!names) return fail(ErrorType::value, std::move(names.error()));
  return *names;
}

}  // namespace

PyResult<PyRef> mark_html(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<3>(kMarkHtmlSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto html = argument("html", to_text((*bound)[0]));
  if (!html) return std::unexpected(std::move(html.error()));
  auto root_attributes = argument("root_attributes", to_text_list((*bound)[1]));
  if (!root_attributes) return std::unexpected(std::move(root_attributes.error()));
  auto placeholder_attr = argument("placeholder_attr", to_text((*bound)[2]));
  if (!placeholder_attr) return std::unexpected(std::move(placeholder_attr.error()));
  // Runs after `placeholder_attr` is converted, so an argument of the wrong type there is reported
  // before a refused name here.
  auto root_names = attribute_names("root_attributes", *root_attributes);
  if (!root_names) return std::unexpected(std::move(root_names.error()));

  // Marking has no failure of its own to pass on; from here only building the Python result can
  // fail.
  return marked_html_to_py(nelvo_html_transform::mark_html(*html, *root_names, *placeholder_attr));
}

PyResult<PyRef> transform_html(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<5>(kTransformHtmlSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto html = argument("html", to_text((*bound)[0]));
  if (!html) return std::unexpected(std::move(html.error()));
  auto root_attributes = argument("root_attributes", to_text_list((*bound)[1]));
  if (!root_attributes) return std::unexpected(std::move(root_attributes.error()));
  auto all_attributes = argument("all_attributes", to_text_list((*bound)[2]));
  if (!all_attributes) return std::unexpected(std::move(all_attributes.error()));
  bool check_end_names = false;
  // An optional argument left out is not converted at all: the flag stays false, and further down
  // the tracked attribute stays as the settings were created.
  if (!is_absent((*bound)[3])) {
    auto check = argument("check_end_names", to_bool((*bound)[3]));
    if (!check) return std::unexpected(std::move(check.error()));
    check_end_names = *check;
  }
  nelvo_html_transform::TransformSettings settings;
  if (!is_absent((*bound)[4])) {
    auto tracked = argument("track_added_attributes_for_tags_with_this_attribute", to_text((*bound)[4]));
    if (!tracked) return std::unexpected(std::move(tracked.error()));
    settings.tracked_attribute = *tracked;
  }
  // Root names are checked before the names for all elements, so when both lists hold a refused
  // name the error is about `root_attributes`.
  auto root_names = attribute_names("root_attributes", *root_attributes);
  if (!root_names) return std::unexpected(std::move(root_names.error()));
  settings.root_attributes = *root_names;
  auto all_names = attribute_names("all_attributes", *all_attributes);
  if (!all_names) return std::unexpected(std::move(all_names.error()));
  settings.all_attributes = *all_names;

  // The end-name flag travels beside the settings, not in them. A refused document becomes a
  // ValueError with the transform's own message, and no partial HTML is returned.
  auto transformed = nelvo_html_transform::transform_html(*html, settings, check_end_names);
  if (!transformed) return fail(ErrorType::value, std::move(transformed.error().message));
  return transformed_html_to_py(*transformed);
}

}  // namespace nelvo_py
