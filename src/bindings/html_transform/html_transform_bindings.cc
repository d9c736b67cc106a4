#include "bindings/html_transform/html_transform_bindings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "bindings/html_transform/str_units.h"
#include "bindings/py_values.h"
#include "bindings/released_lock.h"
#include "html_transform/marker.h"
#include "html_transform/transform.h"

namespace bindings {
namespace {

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

// Builds the Python side of a marked text straight from the input str: a substring, or, for
// one with root-level tags, one str of its length with the pieces and splices copied in.
class MarkedStrings {
 public:
  MarkedStrings(PyObject* html, PyObject* splice) : html_(html), splice_(splice) {}

  PyResult<PyRef> substring(std::size_t start, std::size_t end) const {
    switch (PyUnicode_KIND(html_)) {
      // Every unit of the HTML is in one of the strs made, so a lone surrogate is refused here.
      case PyUnicode_2BYTE_KIND: return str_of_wide_units(units_of<char16_t>(html_).substr(start, end - start), html_);
      case PyUnicode_4BYTE_KIND: return str_of_wide_units(units_of<char32_t>(html_).substr(start, end - start), html_);
      default: break;
    }
    PyRef text = PyRef::steal(PyUnicode_Substring(html_, static_cast<Py_ssize_t>(start), static_cast<Py_ssize_t>(end)));
    if (!text) return fail_fetched();
    return text;
  }

  PyResult<PyRef> text(const html_transform::MarkedText& marked) const {
    if (marked.splice_points.empty()) return substring(marked.start, marked.end);
    auto widest = widest_in(marked.start, marked.end);
    if (!widest) return std::unexpected(std::move(widest.error()));
    const auto splice_length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(splice_));
    const std::size_t length = marked.end - marked.start + marked.splice_points.size() * splice_length;
    PyRef str = PyRef::steal(
        PyUnicode_New(static_cast<Py_ssize_t>(length), std::max(*widest, PyUnicode_MAX_CHAR_VALUE(splice_))));
    if (!str) return fail_fetched();
    std::size_t at = 0;
    const auto copy = [&](PyObject* from, std::size_t start, std::size_t count) {
      const bool copied = narrowed_into(str.get(), at, from, start, count) ||
                          PyUnicode_CopyCharacters(str.get(), static_cast<Py_ssize_t>(at), from,
                                                   static_cast<Py_ssize_t>(start), static_cast<Py_ssize_t>(count)) >= 0;
      at += count;
      return copied;
    };
    std::size_t from = marked.start;
    for (std::size_t point : marked.splice_points) {
      if (!copy(html_, from, point - from) || !copy(splice_, 0, splice_length)) return fail_fetched();
      from = point;
    }
    if (!copy(html_, from, marked.end - from)) return fail_fetched();
    return str;
  }

 private:
  // The widest character of the HTML from `start` to `end`, as PyUnicode_New takes it; a lone
  // surrogate there fails as asking the HTML for its UTF-8 form does.
  PyResult<Py_UCS4> widest_in(std::size_t start, std::size_t end) const {
    UnitSummary summary;
    switch (PyUnicode_KIND(html_)) {
      case PyUnicode_1BYTE_KIND:
        if (PyUnicode_IS_ASCII(html_)) return Py_UCS4{0x7F};
        for (char unit : units_of<char>(html_).substr(start, end - start)) {
          summary.bits |= static_cast<unsigned char>(unit);
        }
        break;
      case PyUnicode_2BYTE_KIND: summary = summarize_units(units_of<char16_t>(html_).substr(start, end - start)); break;
      default: summary = summarize_units(units_of<char32_t>(html_).substr(start, end - start)); break;
    }
    if (summary.surrogate && PyUnicode_AsUTF8AndSize(html_, nullptr) == nullptr) return fail_fetched();
    return widest_character(summary.bits);
  }

  // Copies units of `from` into `to` at `at` when `to` is as wide or narrower, many at a time,
  // which CPython's copy does one by one when it narrows; false leaves widening to it.
  static bool narrowed_into(PyObject* to, std::size_t at, PyObject* from, std::size_t start, std::size_t count) {
    const int to_kind = PyUnicode_KIND(to);
    const int from_kind = PyUnicode_KIND(from);
    char* out = static_cast<char*>(PyUnicode_DATA(to)) + at * to_kind;
    if (from_kind == to_kind) {
      std::memcpy(out, static_cast<const char*>(PyUnicode_DATA(from)) + start * from_kind, count * from_kind);
    } else if (from_kind == PyUnicode_2BYTE_KIND && to_kind == PyUnicode_1BYTE_KIND) {
      narrow_units(units_of<char16_t>(from).substr(start, count), reinterpret_cast<Py_UCS1*>(out));
    } else if (from_kind == PyUnicode_4BYTE_KIND && to_kind == PyUnicode_1BYTE_KIND) {
      narrow_units(units_of<char32_t>(from).substr(start, count), reinterpret_cast<Py_UCS1*>(out));
    } else if (from_kind == PyUnicode_4BYTE_KIND && to_kind == PyUnicode_2BYTE_KIND) {
      narrow_units(units_of<char32_t>(from).substr(start, count), reinterpret_cast<Py_UCS2*>(out));
    } else {
      return false;
    }
    return true;
  }

  PyObject* html_;
  PyObject* splice_;
};

PyResult<PyRef> placeholder_tuple(const MarkedStrings& strings,
                                  const html_transform::MarkedPlaceholder& placeholder,
                                  const TextList& root_attributes) {
  std::array<PyRef, 3> items;
  auto id = strings.substring(placeholder.id_start, placeholder.id_end);
  if (!id) return id;
  items[0] = std::move(*id);
  auto html = strings.text(placeholder.html);
  if (!html) return html;
  items[1] = std::move(*html);
  PyRef added = PyRef::steal(PyList_New(0));
  if (!added) return fail_fetched();
  for (std::size_t i = 0; placeholder.at_root && i < root_attributes.texts.size(); ++i) {
    auto name = new_str(root_attributes.texts[i]);
    if (!name || PyList_Append(added.get(), name->get()) < 0) return name ? fail_fetched() : std::move(name);
  }
  items[2] = std::move(added);
  return new_tuple(items);
}

PyResult<PyRef> marked_html_to_py(const MarkedStrings& strings, const html_transform::MarkedHtml& marked,
                                  const TextList& root_attributes) {
  PyRef segments = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(marked.segments.size())));
  if (!segments) return fail_fetched();
  for (std::size_t i = 0; i < marked.segments.size(); ++i) {
    auto segment = strings.text(marked.segments[i]);
    if (!segment) return segment;
    PyList_SET_ITEM(segments.get(), static_cast<Py_ssize_t>(i), segment->release());
  }
  PyRef placeholders = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(marked.placeholders.size())));
  if (!placeholders) return fail_fetched();
  for (std::size_t i = 0; i < marked.placeholders.size(); ++i) {
    auto item = placeholder_tuple(strings, marked.placeholders[i], root_attributes);
    if (!item) return item;
    PyList_SET_ITEM(placeholders.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  std::array<PyRef, 2> result{std::move(segments), std::move(placeholders)};
  return new_tuple(result);
}

// A str argument, read in place later rather than converted.
PyResult<PyObject*> str_argument(const char* name, PyObject* object) {
  if (!PyUnicode_Check(object)) return std::unexpected(cast_error(object, "str").with_argument_name(name));
  return object;
}

// A str of text held in UTF-8 bytes, or in UTF-16 (without surrogates) or UTF-32 units.
template <class Unit>
PyResult<PyRef> str_of_units(std::basic_string_view<Unit> text) {
  if constexpr (sizeof(Unit) == 1) {
    return new_str(text);
  } else {
    return str_of_wide_units(text);
  }
}

// The result tuple: the transformed HTML and the captured attributes by tracked value.
template <class Unit>
PyResult<PyRef> result_tuple(PyRef html, const std::vector<html_transform::BasicCapturedAttributes<Unit>>& captured) {
  PyRef by_value = PyRef::steal(PyDict_New());
  if (!by_value) return fail_fetched();
  // In document order, so a later element with the same value replaces an earlier one.
  for (const auto& entry : captured) {
    auto key = str_of_units<Unit>(entry.value);
    if (!key) return key;
    auto added = new_str_list(entry.added);
    if (!added) return added;
    if (PyDict_SetItem(by_value.get(), key->get(), added->get()) < 0) return fail_fetched();
  }
  std::array<PyRef, 2> result{std::move(html), std::move(by_value)};
  return new_tuple(result);
}

// The transformed text of one call: one buffer per thread and unit, kept between calls, so a
// page is written into memory the thread already holds and then copied into a str of its exact
// size. A result of fresh memory, or one larger than its text, would be paged in anew on every
// call (the allocator gives such memory back). Only its own thread touches it.
template <class Unit>
std::basic_string<Unit>& transform_buffer() {
  thread_local std::basic_string<Unit> buffer;
  return buffer;
}

// A page of more than this many units leaves no buffer behind.
constexpr std::size_t kKeptBufferUnits = std::size_t{8} << 20;

// Transforms into the thread's buffer, without the lock for large pages, and returns the
// buffer, or the reader's error.
template <class Unit>
using CapturedList = std::vector<html_transform::BasicCapturedAttributes<Unit>>;

template <class Unit>
PyResult<std::basic_string<Unit>*> transform_into_buffer(std::basic_string_view<Unit> html,
                                                         const html_transform::TransformSettings& settings,
                                                         const html_transform::SettingsInUnits<Unit>& units,
                                                         bool check_end_names, CapturedList<Unit>& captured) {
  std::basic_string<Unit>& buffer = transform_buffer<Unit>();
  buffer.clear();
  auto written = without_interpreter_lock_above(html.size() * sizeof(Unit), [&] {
    return html_transform::transform_html_into(buffer, html, settings, units, check_end_names, captured);
  });
  if (!written) return fail(ErrorType::value, std::move(written.error().message));
  return &buffer;
}

// Forgets the buffer when a page made it large.
template <class Unit>
void release_large_buffer(std::basic_string<Unit>& buffer) {
  if (buffer.capacity() > kKeptBufferUnits) std::basic_string<Unit>().swap(buffer);
}

// The str of a transform read in stored units: ASCII (`Unit` char), or the HTML's UTF-16 or
// UTF-32 units, whose widest character the output keeps unless it is a leading byte-order
// mark: then the str is narrowed as its characters allow.
template <class Unit>
PyResult<PyRef> transformed_str(std::basic_string_view<Unit> html, std::basic_string_view<Unit> text) {
  if constexpr (sizeof(Unit) > 1) {
    if (!html.empty() && html.front() == 0xFEFF) return str_of_wide_units(text);
  }
  constexpr Py_UCS4 kMaxChar = sizeof(Unit) == 1 ? 0x7F : sizeof(Unit) == 2 ? 0xFFFF : 0x10FFFF;
  PyRef str = PyRef::steal(PyUnicode_New(static_cast<Py_ssize_t>(text.size()), kMaxChar));
  if (!str) return fail_fetched();
  std::memcpy(PyUnicode_DATA(str.get()), text.data(), text.size() * sizeof(Unit));
  return str;
}

template <class Unit>
PyResult<PyRef> transform_to_py(std::basic_string_view<Unit> html, const html_transform::TransformSettings& settings,
                                const html_transform::SettingsInUnits<Unit>& units, bool check_end_names) {
  std::vector<html_transform::BasicCapturedAttributes<Unit>> captured;
  auto buffer = transform_into_buffer(html, settings, units, check_end_names, captured);
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto out = transformed_str<Unit>(html, **buffer);
  release_large_buffer(**buffer);
  if (!out) return out;
  return result_tuple<Unit>(std::move(*out), captured);
}

// Whether every byte of the texts is ASCII.
bool all_ascii(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    for (char byte : text) {
      if (static_cast<unsigned char>(byte) >= 0x80) return false;
    }
  }
  return true;
}

// Whether the HTML is read in the UTF-16 or UTF-32 units the str stores, which costs no
// conversion either way, rather than as UTF-8: an ASCII str is its own UTF-8 form, and a str
// holding a lone surrogate must fail as its UTF-8 form does.
bool read_in_stored_units(PyObject* str) {
  switch (PyUnicode_KIND(str)) {
    case PyUnicode_2BYTE_KIND: return !holds_surrogate(units_of<char16_t>(str));
    case PyUnicode_4BYTE_KIND: return !holds_surrogate(units_of<char32_t>(str));
    default: return false;
  }
}

// A UTF-8 text in the units `Unit`, or nothing when one of its characters does not fit.
template <class Unit>
PyResult<std::optional<std::basic_string<Unit>>> text_in_units(std::string_view text) {
  auto str = new_str(text);
  if (!str) return std::unexpected(std::move(str.error()));
  return str_in_units<Unit>(str->get());
}

// The transform read in the str's stored units, or nothing when the attribute names (or the
// tracked one) hold characters those units cannot.
template <class Unit>
PyResult<std::optional<PyRef>> transform_in_units(PyObject* html, const html_transform::TransformSettings& settings,
                                                  bool check_end_names) {
  const std::string all_splice = html_transform::splice_text(settings.all_attributes);
  auto root_units = text_in_units<Unit>(html_transform::splice_text(settings.root_attributes) + all_splice);
  if (!root_units) return std::unexpected(std::move(root_units.error()));
  auto all_units = text_in_units<Unit>(all_splice);
  if (!all_units) return std::unexpected(std::move(all_units.error()));
  std::optional<std::basic_string<Unit>> tracked_units;
  if (settings.tracked_attribute) {
    auto tracked = text_in_units<Unit>(*settings.tracked_attribute);
    if (!tracked) return std::unexpected(std::move(tracked.error()));
    if (!*tracked) return std::nullopt;
    tracked_units = std::move(**tracked);
  }
  if (!*root_units || !*all_units) return std::nullopt;
  html_transform::SettingsInUnits<Unit> units{**root_units, **all_units, {}};
  if (tracked_units) units.tracked_attribute = *tracked_units;
  auto result = transform_to_py(units_of<Unit>(html), settings, units, check_end_names);
  if (!result) return std::unexpected(std::move(result.error()));
  return std::move(*result);
}

// The names of one attribute-list argument, refused with ValueError when one cannot be written
// into a tag.
PyResult<html_transform::AttributeNames> attribute_names(const char* parameter, const TextList& list) {
  auto names = html_transform::AttributeNames::check(parameter, list.texts);
  if (!names) return fail(ErrorType::value, std::move(names.error()));
  return *names;
}

}  // namespace

PyResult<PyRef> mark_html(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<3>(kMarkHtmlSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto html = str_argument("html", (*bound)[0]);
  if (!html) return std::unexpected(std::move(html.error()));
  auto root_attributes = argument("root_attributes", to_text_list((*bound)[1]));
  if (!root_attributes) return std::unexpected(std::move(root_attributes.error()));
  PyObject* placeholder_attr = (*bound)[2];
  if (auto checked = argument("placeholder_attr", to_text(placeholder_attr)); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  auto root_names = attribute_names("root_attributes", *root_attributes);
  if (!root_names) return std::unexpected(std::move(root_names.error()));
  auto splice = new_str(html_transform::splice_text(*root_names));
  if (!splice) return splice;

  // The HTML is scanned in the units the str holds, so a new str costs no conversion.
  return visit_str_units(*html, [&]<class Unit>(std::basic_string_view<Unit> units) -> PyResult<PyRef> {
    auto placeholder = str_in_units<Unit>(placeholder_attr);
    if (!placeholder) return std::unexpected(std::move(placeholder.error()));
    std::optional<std::basic_string_view<Unit>> placeholder_units;
    if (*placeholder) placeholder_units = **placeholder;
    const auto marked = without_interpreter_lock_above(
        units.size() * sizeof(Unit), [&] { return html_transform::mark_html(units, placeholder_units); });
    return marked_html_to_py(MarkedStrings(*html, splice->get()), marked, *root_attributes);
  });
}

PyResult<PyRef> transform_html(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<5>(kTransformHtmlSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto html = str_argument("html", (*bound)[0]);
  if (!html) return std::unexpected(std::move(html.error()));
  if (PyUnicode_READY(*html) < 0) return fail_fetched();
  // The UTF-8 form is asked for here, where a lone surrogate is refused, unless the str is
  // read in place.
  const bool in_stored_units = read_in_stored_units(*html);
  std::string_view utf8;
  if (!in_stored_units) {
    auto text = argument("html", to_text(*html));
    if (!text) return std::unexpected(std::move(text.error()));
    utf8 = *text;
  }
  auto root_attributes = argument("root_attributes", to_text_list((*bound)[1]));
  if (!root_attributes) return std::unexpected(std::move(root_attributes.error()));
  auto all_attributes = argument("all_attributes", to_text_list((*bound)[2]));
  if (!all_attributes) return std::unexpected(std::move(all_attributes.error()));
  bool check_end_names = false;
  if (!is_absent((*bound)[3])) {
    auto check = argument("check_end_names", to_bool((*bound)[3]));
    if (!check) return std::unexpected(std::move(check.error()));
    check_end_names = *check;
  }
  html_transform::TransformSettings settings;
  if (!is_absent((*bound)[4])) {
    auto tracked = argument("track_added_attributes_for_tags_with_this_attribute", to_text((*bound)[4]));
    if (!tracked) return std::unexpected(std::move(tracked.error()));
    settings.tracked_attribute = *tracked;
  }
  auto root_names = attribute_names("root_attributes", *root_attributes);
  if (!root_names) return std::unexpected(std::move(root_names.error()));
  settings.root_attributes = *root_names;
  auto all_names = attribute_names("all_attributes", *all_attributes);
  if (!all_names) return std::unexpected(std::move(all_names.error()));
  settings.all_attributes = *all_names;

  if (in_stored_units) {
    auto transformed = PyUnicode_KIND(*html) == PyUnicode_2BYTE_KIND
                           ? transform_in_units<char16_t>(*html, settings, check_end_names)
                           : transform_in_units<char32_t>(*html, settings, check_end_names);
    if (!transformed) return std::unexpected(std::move(transformed.error()));
    if (*transformed) return std::move(**transformed);
    auto text = to_text(*html);
    if (!text) return std::unexpected(std::move(text.error()));
    utf8 = *text;
  }
  const std::string all_splice = html_transform::splice_text(settings.all_attributes);
  const std::string root_splice = html_transform::splice_text(settings.root_attributes) + all_splice;
  if (PyUnicode_IS_ASCII(*html) && all_ascii({root_splice, all_splice})) {
    return transform_to_py<char>(utf8, settings, {root_splice, all_splice, settings.tracked_attribute}, check_end_names);
  }
  std::vector<html_transform::CapturedAttributes> captured;
  auto buffer = transform_into_buffer<char>(utf8, settings, {root_splice, all_splice, settings.tracked_attribute},
                                            check_end_names, captured);
  if (!buffer) return std::unexpected(std::move(buffer.error()));
  auto html_str = new_str(**buffer);
  release_large_buffer(**buffer);
  if (!html_str) return html_str;
  return result_tuple<char>(std::move(*html_str), captured);
}

}  // namespace bindings
