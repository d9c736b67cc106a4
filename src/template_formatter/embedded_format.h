#pragma once
// The two steps through which outside formatters (providers, one per language, chosen by the
// caller) reformat script and style bodies. `prepare_embedded_format` formats the template and
// offers every body that can be moved safely as a request; `finish_embedded_format` checks one
// reply per request, splices the accepted output into the formatted text at the element's
// indentation and lays the result out once more, as the formatter lays out any text, until every
// body stands at its element's indentation. Either every reply is accepted or nothing is returned.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "template_formatter/byte_range.h"
#include "template_formatter/embedded_element.h"
#include "template_formatter/format_error.h"

namespace template_formatter {

// A body offered to a provider. `body` is `formatted_source[range]` as it stands; the provider
// reads `normalized_body`.
struct EmbeddedRegionRequest {
  std::string region_id;  // "{kind}-{index}", the index counting every script and style region
  EmbeddedLanguage language = EmbeddedLanguage::JavaScript;  // never Alternate
  EmbeddedRegionKind kind = EmbeddedRegionKind::ScriptBody;
  std::string body;
  std::string normalized_body;
  ByteRange range;
  std::uint64_t indent = 0;  // the element's column + 2: where composed body lines start
  std::string_view newline;  // the document's line ending, a static text
  std::size_t region_index = 0;  // of its region among the plan's script and style regions
  friend bool operator==(const EmbeddedRegionRequest&, const EmbeddedRegionRequest&) = default;
};

// Why a body is left as it is, or that a provider could not take it.
struct FormatNotice {
  std::string message;
  std::optional<std::string> region_id;
  std::string_view code;
  EmbeddedLanguage language = EmbeddedLanguage::Alternate;
  friend bool operator==(const FormatNotice&, const FormatNotice&) = default;
};

FormatNotice make_format_notice(std::string_view code, std::string_view message,
                                std::optional<std::string_view> region_id, EmbeddedLanguage language);

// Made once and never changed, so one plan can be finished any number of times.
struct EmbeddedFormatPlan {
  std::string id;  // "sha256:" and 64 lower-case hex digits, from `formatted_source` alone
  std::string formatted_source;
  std::vector<EmbeddedRegionRequest> requests;  // in region order
  std::vector<FormatNotice> notices;            // in region order
};

// "sha256:" and the hex SHA-256 of the domain tag, a NUL byte and the text.
std::string plan_id_for(std::string_view text);

FormatResult<EmbeddedFormatPlan> prepare_embedded_format(std::string_view source);

// One provider reply, as the caller gave it; the texts are borrowed for the call.
struct EmbeddedResult {
  std::string_view status;  // "formatted", "unchanged", "error" or "unavailable"
  std::string_view plan_id;
  std::string_view region_id;
  std::optional<std::string_view> text;
  std::optional<std::string_view> provider;
  std::optional<std::string_view> message;
};

struct ComposedEmbeddedFormat {
  std::string source;
  std::vector<FormatNotice> notices;   // the plan's, then one per "unavailable" reply
  std::vector<std::string> providers;  // distinct, sorted by bytes
};

// Every refusal is a `ProviderInvalid` error, with the region's range where it concerns one.
FormatResult<ComposedEmbeddedFormat> finish_embedded_format(const EmbeddedFormatPlan& plan,
                                                            std::span<const EmbeddedResult> results);

// Provider output `text` as the new body of an element whose body lines start at `indent`: its
// framing normalised, every line indented, on lines of its own, the end tag back at the
// element's column; empty when the output holds no content.
std::string reindent_provider_output(std::string_view text, std::uint64_t indent, std::string_view newline);

}  // namespace template_formatter
