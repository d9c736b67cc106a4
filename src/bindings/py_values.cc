#include "bindings/py_values.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "unicode/utf8.h"

namespace bindings {

namespace {

// Short texts with a character past ASCII are decoded here: CPython's decoder starts such a str
// one byte wide and widens it at the first wider character (every message's isolation marks,
// U+2068 and U+2069, make it two bytes wide), where two passes over a short text make it at its
// final width at once. Longer texts and plain ASCII are what CPython's own decoder does best.
constexpr std::size_t kDirectDecodeBytes = 1024;

struct StrShape {
  Py_ssize_t length = 0;
  Py_UCS4 widest = 0;
};

// The length in characters and the largest code point of `text`; nothing when it is not
// well-formed UTF-8.
std::optional<StrShape> str_shape(std::string_view text) {
  StrShape shape{0, 0x7F};
  for (std::size_t at = 0; at < text.size(); ++shape.length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const unicode::DecodedChar decoded = unicode::decode_at(text, at);
    if (decoded.length == 1) return std::nullopt;  // a byte that starts no valid sequence
    shape.widest = std::max<Py_UCS4>(shape.widest, decoded.code_point);
    at += decoded.length;
  }
  return shape;
}

template <class Unit>
void write_code_points(std::string_view text, Unit* out) {
  for (std::size_t at = 0; at < text.size(); ++out) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      *out = lead;
      ++at;
      continue;
    }
    const unicode::DecodedChar decoded = unicode::decode_at(text, at);
    *out = static_cast<Unit>(decoded.code_point);
    at += decoded.length;
  }
}

// Whether `text` is all ASCII, read eight bytes at a time (the last word may overlap the one
// before it).
bool is_ascii(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::uint64_t seen = 0;
  std::uint64_t word = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    seen |= word;
  }
  if (text.size() >= 8) {
    std::memcpy(&word, text.data() + text.size() - 8, 8);
    seen |= word;
  } else {
    for (; at < text.size(); ++at) seen |= static_cast<unsigned char>(text[at]);
  }
  return (seen & kHighBits) == 0;
}

PyResult<PyRef> decoded_by_cpython(std::string_view text) {
  PyRef str = PyRef::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
  if (!str) return fail_fetched();
  return str;
}

}  // namespace

PyResult<PyRef> new_str(std::string_view text) {
  if (text.size() > kDirectDecodeBytes) return decoded_by_cpython(text);
  if (is_ascii(text)) return decoded_by_cpython(text);
  const auto shape = str_shape(text);
  if (!shape) return decoded_by_cpython(text);  // for CPython's own error
  PyRef str = PyRef::steal(PyUnicode_New(shape->length, shape->widest));
  if (!str) return fail_fetched();
  switch (PyUnicode_KIND(str.get())) {
    case PyUnicode_1BYTE_KIND:
      write_code_points(text, PyUnicode_1BYTE_DATA(str.get()));
      break;
    case PyUnicode_2BYTE_KIND:
      write_code_points(text, PyUnicode_2BYTE_DATA(str.get()));
      break;
    default:
      write_code_points(text, PyUnicode_4BYTE_DATA(str.get()));
      break;
  }
  return str;
}

PyResult<PyRef> new_str_list(std::span<const std::string> texts) {
  return new_list(texts, [](const std::string& text) { return new_str(text); });
}

PyResult<PyRef> new_tuple(std::span<PyRef> items) {
  PyRef tuple = PyRef::steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
  if (!tuple) return fail_fetched();
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyTuple_SET_ITEM(tuple.get(), static_cast<Py_ssize_t>(i), items[i].release());
  }
  return tuple;
}

}  // namespace bindings
