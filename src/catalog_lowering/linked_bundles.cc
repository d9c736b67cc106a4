#include "catalog_lowering/linked_bundles.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "format_registry/format_profile_lookup.h"
#include "keyed_hash/keyed_hash.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace {

using i18n_common::I18nDiagnostic;
using i18n_common::make_diagnostic;

constexpr std::string_view kEntrySeparator = " = ";
const std::string& kNoSource = *new std::string;  // an empty text; never destroyed, as threads may read it at exit

bool is_character_boundary(std::string_view text, std::uint64_t offset) {
  return offset == text.size() || (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80);
}

// Where each entry's value starts in its bundle's text (by the entry's position), recorded while
// the text is written: searching the text for "id =" could stop inside an earlier value that
// quotes the identifier. A bundle's rank is its place in locale order.
struct BundleStarts {
  std::size_t rank = 0;
  std::vector<std::uint64_t> starts;
};
using ValueStarts = std::map<std::string_view, BundleStarts>;

// An entry's bundle rank and value start. The entries of a bundle are written in identifier
// order, so within a bundle their value starts order them as their identifiers do.
struct EntryPlace {
  std::size_t bundle = 0;
  std::uint64_t start = 0;
};

// The positions of the bundle's entries in identifier order.
std::vector<std::uint32_t> identifier_order(const BundleEntries& bundle) {
  std::vector<std::uint32_t> order(bundle.size());
  for (std::uint32_t position = 0; position < order.size(); ++position) order[position] = position;
  std::sort(order.begin(), order.end(),
            [&bundle](std::uint32_t left, std::uint32_t right) { return bundle.id(left) < bundle.id(right); });
  return order;
}

// Where every entry's value starts in its bundle's text and, unless `texts` is null, the texts.
// A compile that only has to succeed checks the segments against the values and needs no text.
void lay_out_bundle_texts(const LinkedBundles& bundles, compiled_artifact::TextMap* texts, ValueStarts& value_starts) {
  for (const auto& [locale, bundle] : bundles.entries) {
    if (bundle.size() == 0) continue;
    std::size_t size = 0;
    for (std::uint32_t position = 0; position < bundle.size(); ++position) {
      size += bundle.id(position).size() + kEntrySeparator.size() + bundle.value(position).size() + 1;
    }
    std::string text;
    if (texts != nullptr) text.reserve(size);
    BundleStarts& bundle_starts = value_starts[locale];
    bundle_starts.rank = value_starts.size() - 1;  // written in locale order
    std::vector<std::uint64_t>& starts = bundle_starts.starts;
    starts.resize(bundle.size());
    std::uint64_t end = 0;
    for (const std::uint32_t position : identifier_order(bundle)) {
      starts[position] = end + bundle.id(position).size() + kEntrySeparator.size();
      end = starts[position] + bundle.value(position).size() + 1;
      if (texts == nullptr) continue;
      text.append(bundle.id(position)).append(kEntrySeparator).append(bundle.value(position)).push_back('\n');
    }
    if (texts != nullptr) texts->emplace(locale, std::move(text));
  }
}

// The place of the segment's entry and its value, or nothing when its bundle has no such entry.
std::optional<std::pair<EntryPlace, std::string_view>> entry_place(const LinkedBundles& bundles,
                                                                   const ValueStarts& value_starts,
                                                                   const GeneratedSegment& generated) {
  const auto bundle = bundles.entries.find(generated.bundle_locale);
  const auto starts = value_starts.find(generated.bundle_locale);
  if (bundle == bundles.entries.end() || starts == value_starts.end()) return std::nullopt;
  const std::uint32_t position = bundle->second.find(generated.internal_id);
  if (position == hash_index::HashIndex::kAbsent) return std::nullopt;
  return std::pair{EntryPlace{starts->second.rank, starts->second.starts[position]}, bundle->second.value(position)};
}

using SegmentIdentity = std::tuple<std::string_view, std::string_view, std::string_view, std::string_view,
                                   std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;

SegmentIdentity identity_of(const GeneratedSegment& generated) {
  const LoweredSegment& s = generated.segment;
  return {generated.internal_id, generated.authored_path, generated.bundle_locale, s.kind,
          s.authored_start,      s.authored_end,          s.generated_start,       s.generated_end};
}

// Hashed, so that telling a repeat costs the same however many segments the compile has: keyed,
// as both the identifiers and the offsets come from the catalogs. The identifier and the four
// offsets, each pair packed into one word, tell segments apart; the path, locale and kind that
// come with an identifier are left to the equality check.
struct SegmentIdentityHash {
  std::size_t operator()(const SegmentIdentity& identity) const {
    const auto pair = [](std::uint64_t low, std::uint64_t high) { return low ^ (high << 32 | high >> 32); };
    const std::array<std::uint64_t, 3> words{keyed_hash::hash_text(std::get<0>(identity)),
                                             pair(std::get<4>(identity), std::get<5>(identity)),
                                             pair(std::get<6>(identity), std::get<7>(identity))};
    return keyed_hash::hash_text({reinterpret_cast<const char*>(words.data()), sizeof words});
  }
};

// A kept segment awaiting its source-map entry: where its entry lies and where it lies in the
// bundle text.
struct KeptSegment {
  const GeneratedSegment* generated = nullptr;
  const std::string* text = nullptr;  // of the entry's bundle
  EntryPlace place;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// The identifier of the kept segment's entry, read from the bundle text just before its value.
std::string_view entry_identifier(const KeptSegment& kept) {
  const std::size_t size = kept.generated->internal_id.size();
  return std::string_view(*kept.text).substr(kept.place.start - kEntrySeparator.size() - size, size);
}

// Starts loading every cache line of the segment's record.
void prefetch_record(const GeneratedSegment* generated) {
  const char* const bytes = reinterpret_cast<const char*>(generated);
  for (std::size_t offset = 0; offset < sizeof(GeneratedSegment); offset += 64) __builtin_prefetch(bytes + offset);
}

// Orders the segments by bundle locale, internal identifier, authored path, authored start and
// generated start, keeping equal ones in the order they were met. The places order locale and
// identifier without reading the segments, which lie all over the heap in a large compile; and
// the source-map entries, large records, are then made once in this order rather than made in
// recording order and moved again.
void sort_kept_segments(std::vector<KeptSegment>& kept) {
  std::stable_sort(kept.begin(), kept.end(), [](const KeptSegment& a, const KeptSegment& b) {
    if (a.place.bundle != b.place.bundle) return a.place.bundle < b.place.bundle;
    if (a.place.start != b.place.start) return a.place.start < b.place.start;
    return std::tie(a.generated->authored_path, a.generated->segment.authored_start, a.start) <
           std::tie(b.generated->authored_path, b.generated->segment.authored_start, b.start);
  });
}

// Whether [start, end) of `text` lies after `from` and on character boundaries.
bool fits_text(std::string_view text, std::uint64_t from, std::uint64_t start, std::uint64_t end) {
  return from <= start && start <= end && end <= text.size() && is_character_boundary(text, start) &&
         is_character_boundary(text, end);
}

// Puts every segment through the format gate, drops repeats (the first is kept), checks that
// each kept one lies in the bundle text from its entry's value on, and hands it to `keep` with
// that entry's place and the bundle's text (empty when `texts` is null), in recording order.
// Without `texts` a segment is checked against its entry's value, which is where it lies, and
// the texts are written only for one that reaches past it.
template <class Keep>
std::expected<void, I18nDiagnostic> for_each_kept_segment(const LinkedBundles& bundles,
                                                          const format_registry::FormatRegistrySpec& registry,
                                                          const compiled_artifact::TextMap* texts,
                                                          const ValueStarts& value_starts, Keep&& keep) {
  compiled_artifact::TextMap written;
  const auto text_of = [&](std::string_view locale) -> const std::string& {
    if (texts != nullptr) return texts->find(locale)->second;
    if (written.empty()) {
      ValueStarts starts;
      lay_out_bundle_texts(bundles, &written, starts);
    }
    return written.find(locale)->second;
  };
  hash_index::HashIndex seen(bundles.segments.size());  // positions of the segments kept
  for (const GeneratedSegment& generated : bundles.segments) {
    const LoweredSegment& segment = generated.segment;
    if (auto gate = check_format_operation(registry, segment.kind, segment.detail); !gate) {
      return std::unexpected(std::move(gate.error()));
    }
    const SegmentIdentity identity = identity_of(generated);
    const auto same = [&](std::uint32_t kept) { return identity_of(bundles.segments[kept]) == identity; };
    const auto position = static_cast<std::uint32_t>(&generated - bundles.segments.data());
    if (!seen.try_insert(SegmentIdentityHash{}(identity), position, same).second) continue;

    const auto entry = entry_place(bundles, value_starts, generated);
    if (!entry) {
      return std::unexpected(make_diagnostic(
          "I18N_INTERNAL_SOURCE_MAP",
          fmt::format("generated entry {} is missing", unicode::debug_quoted(generated.internal_id))));
    }
    const auto& [place_of_entry, value] = *entry;
    const std::uint64_t start = place_of_entry.start + segment.generated_start;
    const std::uint64_t end = place_of_entry.start + segment.generated_end;
    const bool fits = segment.generated_end <= value.size()
                          ? fits_text(value, 0, segment.generated_start, segment.generated_end)
                          : fits_text(text_of(generated.bundle_locale), place_of_entry.start, start, end);
    if (!fits) {
      return std::unexpected(make_diagnostic("I18N_INTERNAL_SOURCE_MAP",
                                             fmt::format("generated operation range {}..{} is invalid", start, end)));
    }
    keep(generated, place_of_entry, texts != nullptr ? texts->find(generated.bundle_locale)->second : kNoSource);
  }
  return {};
}

}  // namespace

std::string_view BundleEntries::id(std::uint32_t position) const {
  const Entry& entry = entries_[position];
  return std::string_view(text_).substr(entry.start, entry.id_size);
}

std::string_view BundleEntries::value(std::uint32_t position) const {
  const Entry& entry = entries_[position];
  if (entry.large != kInText) return large_values_[entry.large];
  return std::string_view(text_).substr(entry.start + entry.id_size, entry.value_size);
}

std::uint32_t BundleEntries::find(std::string_view id) const {
  return positions_.find(keyed_hash::hash_text(id), [&](std::uint32_t position) { return this->id(position) == id; });
}

std::pair<std::uint32_t, bool> BundleEntries::add(std::string_view id, std::string&& value) {
  const auto [found, added] =
      positions_.try_insert(keyed_hash::hash_text(id), static_cast<std::uint32_t>(entries_.size()),
                            [&](std::uint32_t position) { return this->id(position) == id; });
  if (!added) return {*found, false};
  entries_.push_back({text_.size(), id.size(), value.size()});
  text_.append(id);
  if (value.size() >= kLargeValue) {
    entries_.back().large = large_values_.size();
    large_values_.push_back(std::move(value));
  } else {
    text_.append(value);
  }
  return {*found, true};
}

std::expected<bool, I18nDiagnostic> register_linked_entry(LinkedBundles& bundles, LinkedEntryKind kind,
                                                          std::string_view bundle_locale, std::string_view id,
                                                          std::string value) {
  auto bundle = bundles.entries.find(bundle_locale);
  if (bundle == bundles.entries.end()) bundle = bundles.entries.emplace(std::string(bundle_locale), BundleEntries{}).first;
  const auto [found, added] = bundle->second.add(id, std::move(value));
  if (added) return true;
  if (bundle->second.value(found) == value) return false;
  const std::string quoted = unicode::debug_quoted(id);
  return std::unexpected(make_diagnostic(
      "I18N_INTERNAL_ID_COLLISION", kind == LinkedEntryKind::message
                                        ? fmt::format("internal ID {} identifies different messages", quoted)
                                        : fmt::format("internal term ID {} identifies different terms", quoted)));
}

void record_generated_segments(LinkedBundles& bundles, std::string_view output, std::string_view id,
                               const catalog_records::CatalogInput& catalog, std::string_view bundle_locale,
                               const LoweredFragment& fragment) {
  for (const LoweredSegment& segment : fragment.segments) {
    bundles.segments.push_back({std::string(output), id, catalog.path, catalog.source,
                                std::string(bundle_locale), segment});
  }
}

std::expected<void, I18nDiagnostic> check_format_operation(const format_registry::FormatRegistrySpec& registry,
                                                           std::string_view kind,
                                                           const std::optional<std::string>& detail) {
  if (kind == kDatetimeSegment) {
    return std::unexpected(make_diagnostic(
        "I18N_FORMAT_UNRATIFIED",
        "DATETIME in Fluent messages is not available until time-zone conversion and browser parity are checked"));
  }
  if (kind != kNumberSegment) return {};
  if (!detail) return std::unexpected(make_diagnostic("I18N_FORMAT_PROFILE", "number operation omitted its profile"));
  auto profile = format_registry::lookup_format_profile("number", registry.number, *detail);
  if (!profile) return std::unexpected(std::move(profile.error()));
  return {};
}

std::expected<LinkedArtifacts, I18nDiagnostic> assemble_linked_artifacts(const LinkedBundles& bundles,
                                                                         const format_registry::FormatRegistrySpec& registry) {
  LinkedArtifacts result;
  ValueStarts value_starts;
  lay_out_bundle_texts(bundles, &result.artifacts, value_starts);

  std::vector<KeptSegment> kept_segments;  // at most one a segment: grown once
  kept_segments.reserve(bundles.segments.size());
  auto kept = for_each_kept_segment(
      bundles, registry, &result.artifacts, value_starts,
      [&](const GeneratedSegment& generated, const EntryPlace& place_of_entry, const std::string& text) {
        kept_segments.push_back({&generated, &text, place_of_entry,
                                 place_of_entry.start + generated.segment.generated_start,
                                 place_of_entry.start + generated.segment.generated_end});
      });
  if (!kept) return std::unexpected(std::move(kept.error()));
  sort_kept_segments(kept_segments);

  std::unordered_map<const std::string*, unicode::LineIndex> authored_lines;
  std::map<std::string_view, unicode::LineIndex> generated_lines;
  result.source_maps.reserve(kept_segments.size());
  // In this order the records lie all over the heap, each a cache miss in a large compile: the
  // record some places ahead is asked for while this one is copied, and the identifier is read
  // from the bundle text, which this order walks from its start, rather than from the record's
  // own copy elsewhere.
  constexpr std::size_t kRecordsAhead = 8;
  for (std::size_t i = 0; i < kept_segments.size(); ++i) {
    if (i + kRecordsAhead < kept_segments.size()) prefetch_record(kept_segments[i + kRecordsAhead].generated);
    const KeptSegment& kept_segment = kept_segments[i];
    const GeneratedSegment& generated = *kept_segment.generated;
    const LoweredSegment& segment = generated.segment;
    const std::string* source = generated.authored_source ? generated.authored_source.get() : &kNoSource;
    const auto authored_index = authored_lines.try_emplace(source, *source).first;
    const auto generated_index =
        generated_lines.try_emplace(generated.bundle_locale, result.artifacts.find(generated.bundle_locale)->second)
            .first;
    const unicode::LineColumn authored = authored_index->second.at(segment.authored_start);
    const unicode::LineColumn place = generated_index->second.at(kept_segment.start);
    result.source_maps.push_back({generated.output, std::string(entry_identifier(kept_segment)), generated.authored_path,
                                  segment.authored_start, segment.authored_end, authored.line, authored.column,
                                  generated.bundle_locale, kept_segment.start, kept_segment.end, place.line,
                                  place.column, std::string(segment.kind), segment.detail});
  }
  return result;
}

std::expected<void, I18nDiagnostic> check_linked_artifacts(const LinkedBundles& bundles,
                                                           const format_registry::FormatRegistrySpec& registry) {
  ValueStarts value_starts;
  lay_out_bundle_texts(bundles, nullptr, value_starts);
  return for_each_kept_segment(bundles, registry, nullptr, value_starts,
                               [](const GeneratedSegment&, const EntryPlace&, const std::string&) {});
}

}  // namespace catalog_lowering
