// The first step of the embedded-format protocol: the formatted template, its script and style
// bodies, and for each body a request or the notice that says why it stays as it is.

// OpenSSL's own SHA-256 functions, not its EVP layer: EVP looks the digest up in library state
// that OpenSSL frees from an atexit handler, while threads may still be formatting as the process
// exits. OpenSSL 3 marks them deprecated in favour of EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "template_formatter/embedded_body.h"
#include "template_formatter/embedded_format.h"
#include "template_formatter/format_driver.h"
#include "template_formatter/text_layout.h"
#include "unicode/ascii.h"
#include "unicode/utf8.h"

namespace template_formatter {
namespace {

// Hashed before the text, so that a plan id can never equal a digest of the same text made for
// another purpose.
constexpr std::string_view kPlanIdDomain = "nelvo-embedded-format-plan-v1";

struct NoticeText {
  std::string_view code;
  std::string_view message;
};

constexpr NoticeText kSuppressed{"nelvo.format.embedded-suppressed",
                                 "embedded body is protected by a formatter directive"};
constexpr NoticeText kAlternateLanguage{"nelvo.format.embedded-language-unsupported",
                                        "embedded body has an alternate or dynamic language"};
constexpr NoticeText kInterpolation{
    "nelvo.format.embedded-interpolation-unsupported",
    "embedded body contains Nelvo interpolation or comment syntax without a context-safe placeholder adapter"};
constexpr NoticeText kWhitespaceSensitive{
    "nelvo.format.embedded-language-unsupported",
    "embedded body contains a multiline whitespace-sensitive token that cannot be reindented safely"};
constexpr NoticeText kPositionSensitive{
    "nelvo.format.embedded-language-unsupported",
    "embedded body starts with a position-sensitive language sentinel that cannot be reframed safely"};

bool overlaps(ByteRange body, const ProtectedRange& range) { return body.start < range.end && range.start < body.end; }

bool is_ascii_whitespace_only(std::string_view text) {
  return std::ranges::all_of(text, unicode::is_ascii_whitespace);
}

// One region's request or notice, or nothing for an empty body; checked in this order.
FormatResult<void> add_region(EmbeddedFormatPlan& plan, const EditPlan& edits, const EmbeddedRegion& region,
                              std::size_t index, std::string_view newline) {
  const std::string region_id =
      fmt::format("{}-{}", kEmbeddedRegionKindNames[static_cast<std::size_t>(region.kind)], index);
  const auto notice = [&](NoticeText text, EmbeddedLanguage language) {
    plan.notices.push_back(make_format_notice(text.code, text.message, region_id, language));
    return FormatResult<void>{};
  };
  const ByteRange span{region.body_start, region.body_end};
  if (std::ranges::any_of(edits.protected_ranges, [&](const ProtectedRange& r) { return overlaps(span, r); })) {
    return notice(kSuppressed, region.language);
  }
  if (region.language == EmbeddedLanguage::Alternate) return notice(kAlternateLanguage, EmbeddedLanguage::Alternate);
  const std::string_view text = plan.formatted_source;
  if (span.start > span.end || span.end > text.size() || !unicode::is_char_boundary(text, span.start) ||
      !unicode::is_char_boundary(text, span.end)) {
    return std::unexpected(source_error("embedded body is not valid UTF-8 source", span));
  }
  const std::string_view body = text.substr(span.start, span.end - span.start);
  if (region.has_expression || body.find("{{") != std::string_view::npos ||
      body.find("{#") != std::string_view::npos) {
    return notice(kInterpolation, region.language);
  }
  if (is_ascii_whitespace_only(body)) return {};
  if (has_whitespace_sensitive_token(body, region.language)) return notice(kWhitespaceSensitive, region.language);
  std::string normalized = normalize_embedded_body(body);
  if (has_position_sensitive_sentinel(normalized, region.language)) {
    return notice(kPositionSensitive, region.language);
  }
  plan.requests.push_back(EmbeddedRegionRequest{
      .region_id = region_id,
      .language = region.language,
      .kind = region.kind,
      .body = std::string(body),
      .normalized_body = std::move(normalized),
      .range = span,
      .indent = region.column + 2,
      .newline = newline,
      .region_index = index,
  });
  return {};
}

}  // namespace

FormatNotice make_format_notice(std::string_view code, std::string_view message,
                                std::optional<std::string_view> region_id, EmbeddedLanguage language) {
  return FormatNotice{
      .message = std::string(message),
      .region_id = region_id ? std::optional<std::string>(*region_id) : std::nullopt,
      .code = code,
      .language = language,
  };
}

std::string plan_id_for(std::string_view text) {
  SHA256_CTX context;
  SHA256_Init(&context);
  constexpr unsigned char separator = 0;
  SHA256_Update(&context, kPlanIdDomain.data(), kPlanIdDomain.size());
  SHA256_Update(&context, &separator, 1);
  SHA256_Update(&context, text.data(), text.size());
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest;
  SHA256_Final(digest.data(), &context);
  std::string id = "sha256:";
  constexpr std::string_view hex = "0123456789abcdef";
  for (const unsigned char byte : digest) {
    id.push_back(hex[byte >> 4]);
    id.push_back(hex[byte & 0xF]);
  }
  return id;
}

namespace {

// The plan of a formatted page. Kept out of line: its frame would otherwise stand below every
// pass of the format, which nests as deep as the page on the caller's stack.
[[gnu::noinline]] FormatResult<EmbeddedFormatPlan> plan_of(FormattedSource formatted) {
  EmbeddedFormatPlan plan;
  plan.formatted_source = std::move(formatted.text);
  const std::string_view text = plan.formatted_source;
  const EditPlan& edits = formatted.plan;
  plan.id = plan_id_for(text);
  const std::string_view newline = detect_line_ending(text);
  for (std::size_t index = 0; index < edits.embedded_regions.size(); ++index) {
    auto added = add_region(plan, edits, edits.embedded_regions[index], index, newline);
    if (!added) return std::unexpected(std::move(added.error()));
  }
  return plan;
}

}  // namespace

FormatResult<EmbeddedFormatPlan> prepare_embedded_format(std::string_view source) {
  auto formatted = format_source_with_plan(source);
  if (!formatted) return std::unexpected(std::move(formatted.error()));
  return plan_of(std::move(*formatted));
}

}  // namespace template_formatter
