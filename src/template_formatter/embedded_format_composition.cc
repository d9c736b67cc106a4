// The second step of the embedded-format protocol: provider replies checked against the plan,
// accepted output re-indented into its element, and the composed text laid out and verified by
// the template formatter.
#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include <fmt/format.h>

#include "keyed_hash/keyed_hash.h"
#include "stack_guard/stack_guard.h"
#include "template_formatter/embedded_body.h"
#include "template_formatter/embedded_format.h"
#include "template_formatter/format_driver.h"
#include "template_formatter/structural_pass.h"
#include "template_grammar/parse_error.h"
#include "template_parser/template_parser.h"
#include "unicode/ascii.h"

namespace template_formatter {
namespace {

enum class ReplyStatus : std::uint8_t { Formatted, Unchanged, Error, Unavailable };

constexpr std::array<std::string_view, 4> kReplyStatusNames = {"formatted", "unchanged", "error", "unavailable"};

// The end tag each body kind must not contain, indexed by `EmbeddedRegionKind`.
constexpr std::array<std::string_view, 2> kForbiddenEndTags = {"</script", "</style"};

constexpr std::string_view kProviderUnavailable = "nelvo.format.provider-unavailable";

FormatError provider_error(std::string message, std::optional<ByteRange> range = std::nullopt) {
  return FormatError{.range = range, .message = std::move(message), .kind = FormatErrorKind::ProviderInvalid};
}

// The reply's status when its fields are the ones that status allows.
FormatResult<ReplyStatus> check_reply_fields(const EmbeddedResult& reply) {
  const auto found = std::ranges::find(kReplyStatusNames, reply.status);
  if (found == kReplyStatusNames.end()) {
    return std::unexpected(provider_error(fmt::format("unknown embedded result status {}", reply.status)));
  }
  const auto status = static_cast<ReplyStatus>(found - kReplyStatusNames.begin());
  switch (status) {
    case ReplyStatus::Error:
    case ReplyStatus::Unavailable:
      if (reply.text || reply.provider) {
        return std::unexpected(
            provider_error(fmt::format("an {} embedded result cannot carry formatted output", reply.status)));
      }
      if (!reply.message) {
        return std::unexpected(provider_error(fmt::format("an {} embedded result requires a message", reply.status)));
      }
      break;
    case ReplyStatus::Formatted:
      if (reply.message) return std::unexpected(provider_error("a formatted embedded result cannot carry an error message"));
      if (!reply.text) return std::unexpected(provider_error("a formatted embedded result requires text"));
      break;
    case ReplyStatus::Unchanged:
      if (reply.text || reply.provider || reply.message) {
        return std::unexpected(provider_error("an unchanged embedded result cannot carry output fields"));
      }
      break;
  }
  return status;
}

bool contains_ascii_case_insensitive(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (unicode::equals_ascii_case_insensitive(text.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

// Output that could close its element, open template syntax, or change meaning when moved.
FormatResult<void> check_provider_output(std::string_view text, const EmbeddedRegionRequest& request) {
  const std::string_view end_tag = kForbiddenEndTags[static_cast<std::size_t>(request.kind)];
  if (contains_ascii_case_insensitive(text, end_tag)) {
    return std::unexpected(provider_error(
        fmt::format("provider output for {} contains forbidden delimiter {}", request.region_id, end_tag),
        request.range));
  }
  for (std::string_view delimiter : {"{{", "{#"}) {
    if (text.find(delimiter) != std::string_view::npos) {
      return std::unexpected(provider_error(
          fmt::format("provider output for {} contains forbidden Nelvo delimiter {}", request.region_id, delimiter),
          request.range));
    }
  }
  if (has_whitespace_sensitive_token(text, request.language) ||
      has_position_sensitive_sentinel(normalize_embedded_body(text), request.language)) {
    return std::unexpected(provider_error(
        fmt::format("provider output for {} contains language bytes that cannot be reframed safely", request.region_id),
        request.range));
  }
  return {};
}

// Accepted provider output and the indentation its body lines get.
struct Reframed {
  const EmbeddedRegionRequest* request;
  std::string_view text;
  std::uint64_t indent;
};

// How often the composed text may be laid out before a body that still moves is refused.
constexpr std::size_t kComposeRounds = 8;

// The script and style regions of `text`, a composed text laid out, with each element where it
// stands once every body in `framed` stands on lines of its own at its element's indentation: one
// pass of the source model, which counts what follows such a body from its end tag at that
// indentation, so a chain of elements, each after the end tag of the body before, settles at once.
FormatResult<std::vector<EmbeddedRegion>> regions_once_framed(std::string_view text, const std::vector<bool>& framed) {
  auto tree = template_parser::parse_template_source(text, std::nullopt, nullptr);
  if (!tree) return std::unexpected(reparse_error(tree.error(), "composed embedded output laid out did not reparse"));
  ExpressionLayouts layouts;
  auto plan = structural_pass(text, *tree, layouts, &framed);
  if (!plan) return std::unexpected(std::move(plan.error()));
  return std::move(plan->embedded_regions);
}

// `formatted` with every accepted body, in range order, framed at its indentation.
std::string compose(std::string_view formatted, std::span<const Reframed> bodies) {
  std::string text;
  std::size_t copied = 0;
  for (const Reframed& body : bodies) {
    const std::string replacement = reindent_provider_output(body.text, body.indent, body.request->newline);
    text.append(formatted.substr(copied, body.request->range.start - copied)).append(replacement);
    copied = body.request->range.end;
  }
  text.append(formatted.substr(copied));
  return text;
}

}  // namespace

std::string reindent_provider_output(std::string_view text, std::uint64_t indent, std::string_view newline) {
  const std::string body = normalize_embedded_body(text);
  if (body.empty()) return {};
  std::string replacement(newline);
  std::string_view rest = body;
  for (bool first = true;; first = false) {
    const std::size_t end = rest.find('\n');
    if (!first) replacement.append(newline);
    replacement.append(indent, ' ').append(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  replacement.append(newline).append(indent < 2 ? 0 : indent - 2, ' ');
  return replacement;
}

namespace {

// `finish_embedded_format` asks for room before this frame, which holds the replies' checks and
// the composition (large in a sanitized build).
[[gnu::noinline]] FormatResult<ComposedEmbeddedFormat> checked_and_composed(const EmbeddedFormatPlan& plan,
                                                                            std::span<const EmbeddedResult> results) {
  std::vector<ReplyStatus> statuses;
  statuses.reserve(results.size());
  for (const EmbeddedResult& reply : results) {
    auto status = check_reply_fields(reply);
    if (!status) return std::unexpected(std::move(status.error()));
    statuses.push_back(*status);
  }
  if (results.size() != plan.requests.size()) {
    return std::unexpected(provider_error(fmt::format("embedded result count {} does not match request count {}",
                                                      results.size(), plan.requests.size())));
  }

  std::unordered_map<std::string_view, std::size_t, keyed_hash::TextHash> request_index;
  for (std::size_t i = 0; i < plan.requests.size(); ++i) request_index.emplace(plan.requests[i].region_id, i);
  std::vector<std::optional<std::size_t>> reply_of_request(plan.requests.size());
  for (std::size_t r = 0; r < results.size(); ++r) {
    const EmbeddedResult& reply = results[r];
    if (reply.plan_id != plan.id) return std::unexpected(provider_error("embedded result belongs to a different plan"));
    const auto found = request_index.find(reply.region_id);
    if (found == request_index.end()) {
      return std::unexpected(provider_error(fmt::format("unknown embedded region ID {}", reply.region_id)));
    }
    if (reply_of_request[found->second]) {
      return std::unexpected(provider_error(fmt::format("duplicate embedded result for {}", reply.region_id)));
    }
    reply_of_request[found->second] = r;
  }

  ComposedEmbeddedFormat composed{.notices = plan.notices};
  std::set<std::string_view> providers;
  std::vector<Reframed> reframed;
  for (std::size_t i = 0; i < plan.requests.size(); ++i) {
    const EmbeddedRegionRequest& request = plan.requests[i];
    if (!reply_of_request[i]) return std::unexpected(provider_error(fmt::format("missing result for {}", request.region_id)));
    const EmbeddedResult& reply = results[*reply_of_request[i]];
    switch (statuses[*reply_of_request[i]]) {
      case ReplyStatus::Unchanged:
        break;
      case ReplyStatus::Unavailable:
        composed.notices.push_back(
            make_format_notice(kProviderUnavailable, *reply.message, request.region_id, request.language));
        break;
      case ReplyStatus::Error:
        return std::unexpected(
            provider_error(fmt::format("provider failed for {}: {}", request.region_id, *reply.message), request.range));
      case ReplyStatus::Formatted: {
        if (auto checked = check_provider_output(*reply.text, request); !checked) {
          return std::unexpected(std::move(checked.error()));
        }
        if (reply.provider) providers.insert(*reply.provider);
        reframed.push_back(Reframed{&request, *reply.text, request.indent});
        break;
      }
    }
  }

  std::ranges::stable_sort(reframed, {}, [](const Reframed& body) { return body.request->range.start; });
  for (std::size_t i = 1; i < reframed.size(); ++i) {
    if (reframed[i].request->range.start < reframed[i - 1].request->range.end) {
      return std::unexpected(provider_error("embedded replacement ranges overlap"));
    }
  }
  // A body on lines of its own moves what shares its first and last line: a tag after its end
  // tag counts from that tag's new column, an expression before its start tag from a shorter
  // line, and an element on the end tag's line takes that line's new indentation, so its own
  // body moves too. So the composed text is laid out once more, as the formatter lays out any
  // text, and verified as it verifies any output; when some element now stands at another
  // indentation, every body is framed again where its element stands once the bodies before it
  // are framed. A body still moving after the rounds allowed is refused at its element.
  std::vector<bool> framed;
  for (const Reframed& body : reframed) {
    if (normalize_embedded_body(body.text).empty()) continue;
    framed.resize(std::max(framed.size(), body.request->region_index + 1), false);
    framed[body.request->region_index] = true;
  }
  for (std::size_t round = 1;; ++round) {
    std::string text = compose(plan.formatted_source, reframed);
    auto laid_out = format_source_with_plan(text);
    // A refusal for the stack is no fault of the provider's.
    if (!laid_out && laid_out.error().for_stack) return std::unexpected(std::move(laid_out.error()));
    if (!laid_out) {
      return std::unexpected(provider_error(
          fmt::format("composed embedded output failed Nelvo validation: {}", laid_out.error().message),
          laid_out.error().range));
    }
    const std::vector<EmbeddedRegion>& regions = laid_out->plan.embedded_regions;
    const Reframed* moved = nullptr;
    for (const Reframed& body : reframed) {
      if (body.request->region_index >= regions.size()) {
        return std::unexpected(invariant_error("composed embedded output lost a script or style element"));
      }
      if (moved == nullptr && regions[body.request->region_index].column + 2 != body.indent) moved = &body;
    }
    if (moved == nullptr) {
      composed.source = std::move(laid_out->text);
      break;
    }
    if (round == kComposeRounds) {
      // The range of its start tag in the text laid out last.
      const EmbeddedRegion& region = regions[moved->request->region_index];
      return std::unexpected(provider_error("composed embedded output changed the stable outer Nelvo layout",
                                            ByteRange{region.tag_start, region.body_start}));
    }
    auto settled = regions_once_framed(laid_out->text, framed);
    if (!settled) return std::unexpected(std::move(settled.error()));
    for (Reframed& body : reframed) {
      if (body.request->region_index >= settled->size()) {
        return std::unexpected(invariant_error("composed embedded output lost a script or style element"));
      }
      body.indent = (*settled)[body.request->region_index].column + 2;
    }
  }
  composed.providers.assign(providers.begin(), providers.end());
  return composed;
}

}  // namespace

FormatResult<ComposedEmbeddedFormat> finish_embedded_format(const EmbeddedFormatPlan& plan,
                                                            std::span<const EmbeddedResult> results) {
  if (stack_guard::exhausted()) return std::unexpected(pass_stack_refusal());
  return checked_and_composed(plan, results);
}

}  // namespace template_formatter
