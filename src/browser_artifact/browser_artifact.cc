// The browser artifact: the requested outputs of one locale, their entries and the bundles cut
// to their closure, sealed by the digest of its content.
#include <map>
#include <set>

#include <fmt/format.h>

#include "browser_artifact/browser_artifact.h"
#include "browser_artifact/browser_bundles.h"
#include "i18n_common/diagnostic_json.h"
#include "i18n_common/sha256.h"
#include "json/writer.h"
#include "unicode/debug_escape.h"

namespace browser_artifact {
namespace {

// The copy of a manifest entry the page needs.
struct BrowserMessageEntry {
  // Names the bundle that holds the message: the same string is the key under "bundles" in the
  // artifact, and it need not equal the requested locale.
  std::string bundle_locale;
  // The message's identifier inside that bundle's text, also handed to the cut as a root, so the
  // entry always points at a message the cut text contains.
  std::string internal_id;
  compiled_artifact::TextMap contract;
};

using MessageEntries = std::map<std::string, BrowserMessageEntry>;
using Bundles = std::map<std::string, std::string>;

std::unexpected<I18nDiagnostic> refuse(std::string_view code, std::string message) {
  return std::unexpected(i18n_common::make_diagnostic(code, std::move(message)));
}

std::string quoted(std::string_view text) { return unicode::debug_quoted(text); }

// Steps 3 and 4: the requested outputs, then the outputs of the requested messages (a message
// selects itself and its attributes).
std::expected<std::set<std::string>, I18nDiagnostic> select_outputs(
    const BrowserArtifactRequest& request, const compiled_artifact::OrderedMap<compiled_artifact::ManifestEntry>& locale_map,
    std::string_view locale) {
  // Sorted, so the order in which a request lists its names changes neither the artifact nor its
  // revision.
  std::set<std::string> selected;
  for (const std::string& output : request.outputs) {
    // Only the form of the name is checked here. Whether the locale has such an output is found
    // out later, when build_browser_artifact looks up each selected name.
    if (output.empty() || !selected.insert(output).second) {
      return refuse("I18N_BROWSER_OUTPUT", fmt::format("browser output {} is empty or repeated", quoted(output)));
    }
  }
  // Kept apart from `selected`: a message that is also listed as an output is accepted, while one
  // listed twice among the messages is refused.
  std::set<std::string> seen;
  for (const std::string& message : request.messages) {
    if (message.empty() || !seen.insert(message).second) {
      return refuse("I18N_BROWSER_MESSAGE", fmt::format("browser message {} is empty or repeated", quoted(message)));
    }
    bool found = false;
    // Starts at the first key not less than the message and walks the run of keys that begin with
    // it. For "cart" that run can hold "cart", "cart-empty", "cart.title" and "carton".
    for (auto key = locale_map.lower_bound(message); key != locale_map.end() && key->first.starts_with(message); ++key) {
      const std::string_view rest = std::string_view(key->first).substr(message.size());
      // Skips rather than stops, because '-' sorts before '.': "cart-empty" stands between "cart"
      // and "cart.title", and stopping there would lose the attribute.
      if (!rest.empty() && rest.front() != '.') continue;
      // The key may already be there from the requested outputs; the set then stays as it is, and
      // the message still counts as found.
      selected.insert(key->first);
      found = true;
    }
    if (!found) {
      return refuse("I18N_BROWSER_MESSAGE",
                    fmt::format("unknown browser message {} for locale {}", quoted(message), quoted(locale)));
    }
  }
  return selected;
}

void write_message_entries(std::string& out, const MessageEntries& entries) {
  json::ObjectWriter object(out);
  for (const auto& [output, entry] : entries) {
    // Each nested writer appends to the same string as its parent, so the contract is closed
    // before its record and the record before the next member is begun.
    json::ObjectWriter record(object.member(output));
    json::write_string(record.member("bundle_locale"), entry.bundle_locale);
    json::write_string(record.member("internal_id"), entry.internal_id);
    json::ObjectWriter contract(record.member("contract"));
    for (const auto& [name, type_name] : entry.contract) json::write_string(contract.member(name), type_name);
    contract.close();
    record.close();
  }
  object.close();
}

void write_bundles(std::string& out, const Bundles& bundles) {
  json::ObjectWriter object(out);
  // The Fluent text goes in as one JSON string, escaped by the writer, not as nested JSON.
  for (const auto& [locale, text] : bundles) json::write_string(object.member(locale), text);
  object.close();
}

}  // namespace

// Works in stages, and the first failure ends the call: read the request, find the locale, select
// outputs, copy their entries while collecting roots per bundle, cut each bundle, then write and
// seal. No partial artifact is returned.
std::expected<std::string, I18nDiagnostic> build_browser_artifact(const CatalogView& catalog, std::string_view locale,
                                                                  std::string_view request_json) {
  const auto request = read_browser_artifact_request(request_json);
  if (!request) {
    return std::unexpected(
        i18n_common::json_read_diagnostic("I18N_BROWSER_REQUEST_JSON", "browser artifact request", request.error()));
  }
  const auto locale_map = catalog.manifest.find(locale);
  if (locale_map == catalog.manifest.end()) {
    return refuse("I18N_BROWSER_LOCALE", fmt::format("browser artifact locale {} is not compiled", quoted(locale)));
  }
  const auto selected = select_outputs(*request, locale_map->second, locale);
  if (!selected) return std::unexpected(selected.error());

  MessageEntries entries;
  // Groups the wanted messages by bundle, so each bundle is cut once however many outputs it
  // serves, and a bundle no output uses is left out.
  std::map<std::string, std::set<std::string>> roots;  // bundle locale -> internal ids
  for (const std::string& output : *selected) {
    const auto entry = locale_map->second.find(output);
    // Only a name from the request's outputs can fail here, since names selected through messages
    // were taken from this same map.
    if (entry == locale_map->second.end()) {
      return refuse("I18N_BROWSER_OUTPUT",
                    fmt::format("unknown browser output {} for locale {}", quoted(output), quoted(locale)));
    }
    entries.emplace(output, BrowserMessageEntry{entry->second.bundle_locale, entry->second.internal_id,
                                                entry->second.contract});
    roots[entry->second.bundle_locale].insert(entry->second.internal_id);
  }

  Bundles bundles;
  for (const auto& [bundle_locale, internal_ids] : roots) {
    const auto text = catalog.artifacts.find(bundle_locale);
    const auto loaded = catalog.bundles.find(bundle_locale);
    // Both forms are needed: the text supplies the bytes that are copied, the loaded bundle
    // supplies the message positions and references.
    if (text == catalog.artifacts.end() || loaded == catalog.bundles.end()) {
      return refuse("I18N_BROWSER_BUNDLE",
                    fmt::format("browser partition refers to missing bundle {}", quoted(bundle_locale)));
    }
    auto bundle = cut_browser_bundle(*text->second, loaded->second, internal_ids);
    if (!bundle) return std::unexpected(std::move(bundle.error()));
    bundles.emplace(bundle_locale, std::move(*bundle));
  }

  // Rendered once and then spliced into both the hashed array and the final object, so the
  // revision covers exactly the bytes that are sent.
  std::string messages_json;
  write_message_entries(messages_json, entries);
  std::string bundles_json;
  write_bundles(bundles_json, bundles);
  // The same values in the same order, but an array without its own revision, is what is hashed.
  const auto write_values = [&](auto& writer, auto slot) {
    // The order of these calls is part of the digest: moving, adding or dropping one changes the
    // revision of every artifact, even where the catalog is the same.
    json::write_integer(slot(writer, "schema_version"), 1);
    json::write_string(slot(writer, "runtime"), kBrowserRuntime);
    json::write_string(slot(writer, "catalog_revision"), catalog.revision);
    json::write_string(slot(writer, "formats_revision"), catalog.formats_revision);
    json::write_string(slot(writer, "requested_locale"), locale);
    // Appended raw, because the text is already JSON; write_string would turn it into a quoted
    // string.
    slot(writer, "messages") += messages_json;
    slot(writer, "bundles") += bundles_json;
  };
  std::string content;
  json::ArrayWriter array(content);
  // The key is ignored here, so the hashed content holds the values by position only, beginning
  // with 1 and the runtime name.
  write_values(array, [](json::ArrayWriter& writer, std::string_view) -> std::string& { return writer.element(); });
  array.close();

  std::string artifact;
  json::ObjectWriter object(artifact);
  write_values(object, [](json::ObjectWriter& writer, std::string_view key) -> std::string& { return writer.member(key); });
  // Written outside write_values because the digest cannot be part of the content it is computed
  // from.
  json::write_string(object.member("revision"), i18n_common::sha256_hex(content));
  object.close();
  return artifact;
}

}  // namespace browser_artifact
