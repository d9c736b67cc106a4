/*
 * Formats and resolves a catalog's messages for Python. A call is bound and converted to views of
 * text under the interpreter lock; the catalog runtime then works on them, and the call's byte
 * count decides whether the lock is released meanwhile. Formatting has a short path for plain
 * positional calls and writes into a buffer kept per thread, while the resolve methods return JSON
 * text. The shared borrow is held until the runtime's work is done, since the runtime belongs to
 * the borrowed state.
 */
#include "bindings/i18n/compiled_catalog_messages.h"

#include <array>
#include <optional>
#include <string_view>

#include "bindings/arguments.h"
#include "bindings/i18n/i18n_classes.h"
#include "bindings/i18n/i18n_errors.h"
#include "bindings/py_values.h"
#include "bindings/released_lock.h"
#include "catalog_runtime/message_resolution.h"

namespace bindings {
namespace {

// Used when args_json is omitted, so the runtime still gets a valid, empty JSON object.
constexpr std::string_view kNoArguments = "{}";

// The attribute must stay last in both tables, because bind_message_call treats the last parameter
// as the one that may be None.
constexpr Parameter kMessageParameters[] = {{"locale"}, {"message_id"}, {"args_json", false}, {"attribute", false}};
constexpr Parameter kRichParameters[] = {
    {"locale"}, {"message_id"}, {"args_json"}, {"slot_names_json"}, {"attribute", false}};
constexpr Signature kFormat{"CompiledCatalog.format", kMessageParameters};
constexpr Signature kResolveJson{"CompiledCatalog.resolve_json", kMessageParameters};
constexpr Signature kResolveRichJson{"CompiledCatalog.resolve_rich_json", kRichParameters};

// A call's receiver and its arguments as text, converted in parameter order after the borrow;
// an omitted optional text is absent, and so is an attribute given as None.
template <std::size_t N>
struct MessageCall {
  // Optional so that a MessageCall can exist before the borrow is taken; bind_message_call fills
  // it before it returns a call.
  std::optional<SharedBorrow<CompiledCatalogState>> catalog;
  std::array<std::optional<std::string_view>, N> texts;
};

// The bytes of a call's texts: the work of a message grows with its arguments.
template <std::size_t N>
std::size_t text_bytes(const std::array<std::optional<std::string_view>, N>& texts) {
  std::size_t bytes = 0;
  // An absent text counts as zero: a locale of 2 bytes and an id of 10 with nothing else give 12.
  for (const auto& text : texts) bytes += text ? text->size() : 0;
  return bytes;
}

// The same count for format_to_str, whose texts arrive as separate values.
std::size_t text_bytes(std::string_view locale, std::string_view message_id, std::string_view args_json,
                       std::optional<std::string_view> attribute) {
  return text_bytes(std::array<std::optional<std::string_view>, 4>{locale, message_id, args_json, attribute});
}

template <std::size_t N>
PyResult<MessageCall<N>> bind_message_call(const Signature& signature, PyObject* self, PyObject* const* args,
                                           Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<N>(signature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  MessageCall<N> call;
  auto borrowed = borrow_compiled_catalog(self);
  if (!borrowed) return std::unexpected(std::move(borrowed.error()));
  call.catalog.emplace(std::move(*borrowed));
  for (std::size_t i = 0; i < N; ++i) {
    // True at index 3 of a four-parameter call and at index 4 of a five-parameter one.
    const bool is_attribute = i + 1 == N;
    // Skipped texts stay absent. None is skipped for the attribute alone; given as args_json it
    // goes on to the text conversion like any other object.
    if ((*bound)[i] == nullptr || (is_attribute && (*bound)[i] == Py_None)) continue;
    auto text = argument(signature.parameters[i].name, to_text((*bound)[i]));
    if (!text) return std::unexpected(std::move(text.error()));
    call.texts[i] = *text;
  }
  return call;
}

// The bound call is stored in the caller's `call`, so its borrow and its text views outlive this
// function and are still there while the caller writes the resolution out.
PyResult<catalog_runtime::MessageResolution> resolve(const Signature& signature, PyObject* self,
                                                     PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                                                     std::optional<MessageCall<4>>& call) {
  auto bound = bind_message_call<4>(signature, self, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  call.emplace(std::move(*bound));
  const auto& texts = call->texts;
  return i18n_result(without_interpreter_lock_above(text_bytes(texts), [&] {
    // The locale and the message id are required parameters, so their texts are present once
    // binding has succeeded.
    return catalog_runtime::format_catalog_message((**call->catalog).runtime, *texts[0], *texts[1],
                                                   texts[2].value_or(kNoArguments), texts[3]);
  }));
}

// One buffer per thread that formatted text is written into before it becomes a str, so that a
// call allocates nothing for the text in the common case. A rare huge message does not keep its
// storage.
std::string& message_text_buffer() {
  // Threads can format at the same time while the interpreter lock is released, so they must not
  // share one buffer.
  thread_local std::string buffer;
  return buffer;
}

// Storage above 65536 bytes is given back after the text has become a str.
constexpr std::size_t kKeptBufferBytes = 64 * 1024;

// Both paths of format end here. The catalog comes in as a plain reference, so the caller must
// keep its borrow until this returns.
PyResult<PyRef> format_to_str(const CompiledCatalogState& catalog, std::string_view locale, std::string_view message_id,
                              std::string_view args_json, std::optional<std::string_view> attribute) {
  std::string& buffer = message_text_buffer();
  auto route = i18n_result(without_interpreter_lock_above(text_bytes(locale, message_id, args_json, attribute), [&] {
    return catalog_runtime::format_catalog_message_into(catalog.runtime, locale, message_id, args_json, attribute,
                                                        buffer);
  }));
  if (!route) return std::unexpected(std::move(route.error()));
  auto made = new_str(buffer);
  // This must follow new_str, which reads the buffer. The test is on capacity, since that is what
  // the thread would keep, and the swap with a fresh string releases it where clear() need not.
  if (buffer.capacity() > kKeptBufferBytes) std::string().swap(buffer);
  return made;
}

// The call almost every page makes, format(locale, message_id[, args_json]) with str arguments
// given by position, needs none of the general binder's work: it binds as given. Any other
// shape goes to the general binder (and its errors).
bool is_positional_text_call(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // An empty kwnames tuple counts as no keywords. A fourth positional argument would be the
  // attribute, which the short path does not take.
  if ((kwnames != nullptr && PyTuple_GET_SIZE(kwnames) != 0) || nargs < 2 || nargs > 3) return false;
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    // The exact check also sends None and subclasses of str to the general binder.
    if (!PyUnicode_CheckExact(args[i])) return false;
  }
  return true;
}

// Relies on is_positional_text_call having passed: with nargs at most 3 the loop stays inside
// `texts`, and with at least 2 the locale and the id are both set.
PyResult<PyRef> format_positional(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
  auto catalog = borrow_compiled_catalog(self);
  if (!catalog) return std::unexpected(std::move(catalog.error()));
  // With two arguments the loop ends before index 2, so the third text stays {}; a given args_json
  // overwrites it.
  std::array<std::string_view, 3> texts{{{}, {}, kNoArguments}};
  for (Py_ssize_t i = 0; i < nargs; ++i) {
    auto text = argument(kMessageParameters[i].name, to_text(args[i]));
    if (!text) return std::unexpected(std::move(text.error()));
    texts[static_cast<std::size_t>(i)] = *text;
  }
  return format_to_str(**catalog, texts[0], texts[1], texts[2], std::nullopt);
}

}  // namespace

PyResult<PyRef> compiled_catalog_format(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  if (is_positional_text_call(args, nargs, kwnames)) return format_positional(self, args, nargs);
  auto call = bind_message_call<4>(kFormat, self, args, nargs, kwnames);
  if (!call) return std::unexpected(std::move(call.error()));
  const auto& texts = call->texts;
  return format_to_str(**call->catalog, *texts[0], *texts[1], texts[2].value_or(kNoArguments), texts[3]);
}

PyResult<PyRef> compiled_catalog_resolve_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                              PyObject* kwnames) {
  // Declared before the resolution, so it is destroyed after it.
  std::optional<MessageCall<4>> call;
  auto resolution = resolve(kResolveJson, self, args, nargs, kwnames, call);
  if (!resolution) return std::unexpected(std::move(resolution.error()));
  return new_str(catalog_runtime::write_resolution_json(*resolution));
}

PyResult<PyRef> compiled_catalog_resolve_rich_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                   PyObject* kwnames) {
  auto call = bind_message_call<5>(kResolveRichJson, self, args, nargs, kwnames);
  if (!call) return std::unexpected(std::move(call.error()));
  const auto& texts = call->texts;
  auto rich = i18n_result(without_interpreter_lock_above(text_bytes(texts), [&] {
    // Here args_json and the slot names are required, so there is no fallback to {}; only the
    // attribute can be absent.
    return catalog_runtime::resolve_rich_message((**call->catalog).runtime, *texts[0], *texts[1], *texts[2], *texts[3],
                                                 texts[4]);
  }));
  if (!rich) return std::unexpected(std::move(rich.error()));
  return new_str(*rich);
}

}  // namespace bindings
