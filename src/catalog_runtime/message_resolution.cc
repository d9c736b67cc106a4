#include "catalog_runtime/message_resolution.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

#include "catalog_runtime/argument_views.h"
#include "catalog_runtime/name_set.h"
#include "catalog_runtime/output_lookup.h"
#include "i18n_common/diagnostic_json.h"
#include "i18n_common/text_checks.h"
#include "json/records.h"
#include "json/writer.h"
#include "unicode/debug_escape.h"

namespace catalog_runtime {
namespace {

using i18n_common::make_diagnostic;
using unicode::debug_quoted;

constexpr json::Field kTaggedArgFields[] = {{"type"}, {"value"}};
constexpr json::RecordShape kTaggedArgShape{"TaggedArg", kTaggedArgFields};

bool any_text(std::string_view) { return true; }

// A declared source type, the wire type its arguments carry and the rule of their values.
struct SourceType {
  std::string_view source;
  std::string_view wire;
  bool (*accepts)(std::string_view value);
};

// The first three are also the wire types a "scalar" parameter takes.
constexpr std::array kSourceTypes = {
    SourceType{"str", "str", any_text},
    SourceType{"int", "int", i18n_common::is_int_wire_literal},
    SourceType{"Decimal", "decimal", i18n_common::is_decimal_wire_literal},
    SourceType{"datetime", "datetime", i18n_common::has_datetime_wire_shape},
    SourceType{"Slot", "slot", i18n_common::has_slot_marker_shape},
};
constexpr std::size_t kScalarWireTypes = 3;
constexpr std::string_view kScalar = "scalar";

std::unexpected<I18nDiagnostic> failure(std::string_view code, std::string message) {
  return std::unexpected(make_diagnostic(code, std::move(message)));
}

const SourceType* find_source_type(std::string_view source) {
  const auto found = std::find_if(kSourceTypes.begin(), kSourceTypes.end(),
                                  [&](const SourceType& type) { return type.source == source; });
  return found == kSourceTypes.end() ? nullptr : &*found;
}

const SourceType* find_scalar_wire_type(std::string_view wire) {
  const auto end = kSourceTypes.begin() + kScalarWireTypes;
  const auto found = std::find_if(kSourceTypes.begin(), end, [&](const SourceType& type) { return type.wire == wire; });
  return found == end ? nullptr : &*found;
}

// The checks of one parameter in their order: its wire type, bidi controls, paragraph
// boundaries, the value rule of the wire type.
std::expected<void, I18nDiagnostic> check_argument(std::string_view source, const TaggedArgView& argument) {
  const std::string_view name = argument.name;
  const SourceType* rule = nullptr;
  if (source == kScalar) {
    rule = find_scalar_wire_type(argument.type);
    if (rule == nullptr) {
      return failure("I18N_ARGUMENT_TAG", fmt::format("${} expects a safe scalar wire type, got {}", name,
                                                      debug_quoted(argument.type)));
    }
  } else {
    rule = find_source_type(source);
    if (rule == nullptr) {
      return failure("I18N_ARGUMENT_TYPE_UNSUPPORTED",
                     fmt::format("unsupported source type {} for ${}", debug_quoted(source), name));
    }
    if (argument.type != rule->wire) {
      return failure("I18N_ARGUMENT_TAG", fmt::format("${} expects wire type {}, got {}", name, debug_quoted(rule->wire),
                                                      debug_quoted(argument.type)));
    }
  }
  if (i18n_common::contains_bidi_control(argument.value)) {
    return failure("I18N_ARGUMENT_BIDI", fmt::format("${} contains a prohibited bidi-control character", name));
  }
  if (i18n_common::contains_paragraph_boundary(argument.value)) {
    return failure("I18N_ARGUMENT_PARAGRAPH", fmt::format("${} contains a paragraph boundary", name));
  }
  if (!rule->accepts(argument.value)) {
    return failure("I18N_ARGUMENT_VALUE", fmt::format("${} has an invalid {} wire value", name, source));
  }
  return {};
}

bool same_names(const compiled_artifact::TextMap& contract, std::span<const TaggedArgView> args) {
  return std::equal(contract.begin(), contract.end(), args.begin(), args.end(),
                    [](const auto& a, const TaggedArgView& b) { return a.first == b.name; });
}

// The resolver names where in the linked text the stack ran out: an internal message, and a
// different one on a different thread. A refusal for the stack names the output asked for instead.
std::string describe_resolve_errors(const std::vector<fluent::ResolveError>& errors, std::string_view output) {
  std::string out = "[";
  for (const auto& error : errors) {
    if (out.size() > 1) out += ", ";
    if (error.kind == fluent::ResolveErrorKind::too_deep_for_stack) {
      out += fluent::describe({error.kind, debug_quoted(output)});
    } else {
      out += fluent::describe(error);
    }
  }
  out += ']';
  return out;
}

// Replaces the route of an output the resolver could not format with I18N_FORMAT, saying why. A
// refusal for the stack depends on the caller's thread, not on the arguments: it is placed at the
// definition of the message asked for, so that it can be found without the linked text. Out of
// line and cold, the result changed in place: no frame of a format that succeeds holds its work.
[[gnu::cold, gnu::noinline]] void replace_with_format_failure(std::expected<const OutputRoute*, I18nDiagnostic>& result,
                                                             const std::vector<fluent::ResolveError>& errors,
                                                             std::string_view message_id,
                                                             std::optional<std::string_view> attribute) {
  const compiled_artifact::ManifestEntry& entry = *(*result)->entry;
  I18nDiagnostic diagnostic = make_diagnostic(
      "I18N_FORMAT", fmt::format("message format failed: {}",
                                 describe_resolve_errors(errors, output_identifier(message_id, attribute))));
  const auto for_stack = [](const fluent::ResolveError& error) {
    return error.kind == fluent::ResolveErrorKind::too_deep_for_stack;
  };
  if (std::ranges::any_of(errors, for_stack)) {
    diagnostic.path = entry.definition_path;
    diagnostic.start = entry.definition_start;
    diagnostic.end = entry.definition_end;
    diagnostic.line = entry.definition_line;
    diagnostic.column = entry.definition_column;
    i18n_common::set_diagnostic_message_id(diagnostic, message_id);
  }
  result = std::unexpected(std::move(diagnostic));
}

}  // namespace

json::Result<TaggedArgs> read_tagged_args(std::string_view args_json) {
  return json::read_document(args_json, [](json::Reader& reader) -> json::Result<TaggedArgs> {
    TaggedArgs args;
    auto read = json::read_map(reader, [&](std::string name) -> json::Result<void> {
      TaggedArg argument;
      auto record = json::read_record(reader, kTaggedArgShape, [&](std::size_t field) {
        return json::store(json::read_json_string(reader), field == 0 ? argument.type : argument.value);
      });
      if (!record) return record;
      args.insert_or_assign(std::move(name), std::move(argument));
      return {};
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return args;
  });
}

void write_tagged_args_json(const TaggedArgs& args, std::string& out) {
  json::ObjectWriter object(out);
  for (const auto& [name, argument] : args) {
    json::ObjectWriter tagged(object.member(name));
    json::write_string(tagged.member("type"), argument.type);
    json::write_string(tagged.member("value"), argument.value);
    tagged.close();
  }
  object.close();
}

namespace {

// The steps of format_catalog_message_into up to the resolver's, which leaves what it could not
// format in `errors`. Out of line: the arguments read in place are gone from the stack before a
// failure is described, so that describing a refusal for the stack, where the resolver found
// little room, needs no more room than the text of a format that succeeds.
[[gnu::noinline]] std::expected<const OutputRoute*, I18nDiagnostic> resolve_into(
    const CatalogRuntime& runtime, std::string_view locale, std::string_view message_id, std::string_view args_json,
    std::optional<std::string_view> attribute, std::string& text, std::vector<fluent::ResolveError>& errors) {
  // Without an attribute the output is the message itself: no identifier is put together.
  std::string joined;
  if (attribute) joined = output_identifier(message_id, attribute);
  const std::string_view output = attribute ? std::string_view(joined) : message_id;
  const auto found = find_output(runtime, locale, output);
  if (!found) return std::unexpected(std::move(found.error()));
  const OutputRoute& route = **found;
  const compiled_artifact::ManifestEntry& entry = *route.entry;
  ArgumentViews args;
  if (auto read = args.read(args_json); !read) {
    return std::unexpected(i18n_common::json_read_diagnostic("I18N_ARGUMENT_JSON", "message args", read.error()));
  }
  const std::span<const TaggedArgView> given = args.arguments();
  if (!same_names(entry.contract, given)) {
    return failure("I18N_ARGUMENT_SET",
                   fmt::format("message {} expected args {}, got {}", debug_quoted(output),
                               quoted_name_set(entry.contract, [](const auto& pair) -> std::string_view { return pair.first; }),
                               quoted_name_set(given, [](const TaggedArgView& argument) { return argument.name; })));
  }
  // The contract and the arguments hold the same names in the same order.
  std::array<fluent::Argument, ArgumentViews::kInPlaceArguments> in_place;
  std::vector<fluent::Argument> spilled;
  std::span<fluent::Argument> arguments(in_place.data(), given.size());
  if (given.size() > in_place.size()) {
    spilled.resize(given.size());
    arguments = spilled;
  }
  auto source = entry.contract.begin();
  for (std::size_t i = 0; i < given.size(); ++i, ++source) {
    if (auto checked = check_argument(source->second, given[i]); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    arguments[i] = {given[i].name, given[i].value};  // in name order, as the resolver wants
  }
  if (route.bundle == nullptr) return failure("I18N_ARTIFACT_BUNDLE", "manifest points to a missing bundle");
  if (route.message == nullptr) return failure("I18N_ARTIFACT_MESSAGE", "manifest points to a missing message");
  if (!route.message->value) return failure("I18N_ARTIFACT_VALUE", "linked internal message has no value");
  text.clear();
  route.bundle->format_pattern_into(text, *route.message->value, arguments, errors);
  return &route;
}

}  // namespace

std::expected<const OutputRoute*, I18nDiagnostic> format_catalog_message_into(
    const CatalogRuntime& runtime, std::string_view locale, std::string_view message_id, std::string_view args_json,
    std::optional<std::string_view> attribute, std::string& text) {
  std::vector<fluent::ResolveError> errors;
  auto route = resolve_into(runtime, locale, message_id, args_json, attribute, text, errors);
  if (route && !errors.empty()) [[unlikely]] replace_with_format_failure(route, errors, message_id, attribute);
  return route;
}

std::expected<MessageResolution, I18nDiagnostic> format_catalog_message(const CatalogRuntime& runtime,
                                                                        std::string_view locale,
                                                                        std::string_view message_id,
                                                                        std::string_view args_json,
                                                                        std::optional<std::string_view> attribute) {
  std::string text;
  const auto route = format_catalog_message_into(runtime, locale, message_id, args_json, attribute, text);
  if (!route) return std::unexpected(std::move(route.error()));
  const compiled_artifact::ManifestEntry& entry = *(*route)->entry;
  return MessageResolution{std::move(text),          locale,
                           entry.bundle_locale,      entry.owner,
                           entry.owner_source_locale, entry.selected_layer,
                           entry.selected_path,      entry.bundle_locale != locale};
}

}  // namespace catalog_runtime
