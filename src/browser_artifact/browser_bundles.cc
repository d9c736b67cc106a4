// Cutting a checked bundle text down to the closure of the messages a page asks for.
#include "browser_artifact/browser_bundles.h"

#include <algorithm>
#include <map>
#include <set>

#include <fmt/format.h>

#include "catalog_source/catalog_source.h"
#include "unicode/debug_escape.h"

namespace browser_artifact {
namespace {

constexpr std::string_view kBundleCode = "I18N_BROWSER_BUNDLE";

// One message of a checked bundle text: where its chunk starts and ends, and the messages it
// references.
struct MessageRecord {
  std::string id;
  std::size_t start = 0;
  // Stays 0 until all records are sorted, since it depends on where the following message starts.
  std::size_t end = 0;
  std::set<std::string> references;
};

std::unexpected<I18nDiagnostic> bundle_error(std::string message) {
  return std::unexpected(i18n_common::make_diagnostic(kBundleCode, std::move(message)));
}

// Lists the bundle's messages in text order with their chunk bounds. It fails if the bundle holds
// anything but messages, or if an identifier's slice does not match the given text.
std::expected<std::vector<MessageRecord>, I18nDiagnostic> message_records(std::string_view text,
                                                                          const fluent::Bundle& bundle) {
  std::vector<MessageRecord> records;
  for (const auto& resource : bundle.resources()) {
    for (const fluent::Entry& entry : resource->body) {
      const auto* message = std::get_if<fluent::Message>(&entry);
      if (message == nullptr) return bundle_error("checked browser bundle contains a non-message entry");
      const fluent::SourceSlice& name = message->id.name;
      // The end is tested first: substr throws when its start lies past the text. The comparison
      // then catches a bundle paired with some other text, whose offsets would cut in the wrong
      // places.
      if (name.end() > text.size() || text.substr(name.start(), name.end() - name.start()) != name.text()) {
        return bundle_error("checked browser bundle does not match its text");
      }
      MessageRecord record{std::string(name.text()), name.start(), 0, {}};
      // References in the value and in the attributes go into one set, because a chunk is kept
      // whole, attributes included.
      if (message->value) catalog_source::collect_referenced_messages(*message->value, record.references);
      for (const fluent::Attribute& attribute : message->attributes) {
        catalog_source::collect_referenced_messages(attribute.value, record.references);
      }
      records.push_back(std::move(record));
    }
  }
  // A chunk runs to the next message, blank lines included.
  std::ranges::stable_sort(records, {}, &MessageRecord::start);
  // With starts 0, 20 and 45 in a text of 60 bytes, the chunks are 0 to 20, 20 to 45 and 45 to 60.
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].end = i + 1 < records.size() ? records[i + 1].start : text.size();
  }
  return records;
}

}  // namespace

std::expected<std::string, I18nDiagnostic> cut_browser_bundle(std::string_view text, const fluent::Bundle& bundle,
                                                               const std::set<std::string>& roots) {
  auto records = message_records(text, bundle);
  if (!records) return std::unexpected(std::move(records.error()));
  // The keys are views into the records' own ids, so `records` must not grow or be reordered from
  // here on.
  std::map<std::string_view, std::size_t> index;
  for (std::size_t i = 0; i < records->size(); ++i) index.emplace((*records)[i].id, i);

  std::vector<bool> included(records->size(), false);
  std::set<std::string_view> visited;
  // Holds views into `roots` and the records' reference sets, both of which outlive the walk.
  std::vector<std::string_view> stack(roots.begin(), roots.end());
  while (!stack.empty()) {
    const std::string_view id = stack.back();
    stack.pop_back();
    // An id can be pushed several times, and messages may refer to each other in a circle;
    // expanding each id once is what ends the loop.
    if (!visited.insert(id).second) continue;
    const auto found = index.find(id);
    if (found == index.end()) {
      return bundle_error(
          fmt::format("browser bundle closure refers to missing internal message {}", unicode::debug_quoted(id)));
    }
    included[found->second] = true;
    for (const std::string& reference : (*records)[found->second].references) stack.push_back(reference);
  }

  std::string cut;
  // Goes by record, not by order of visit, so the chunks keep the text's order.
  for (std::size_t i = 0; i < records->size(); ++i) {
    if (included[i]) cut += text.substr((*records)[i].start, (*records)[i].end - (*records)[i].start);
  }
  return cut;
}

}  // namespace browser_artifact
