/*
 * Takes the text of a Python expression through wrapping, parsing, compile checks, a nesting check
 * and the sandbox walk, and gives back a rewritten tree, its printed form or only the names. The
 * first stage to fail ends the run, and its Refusal is what the caller gets. Parsing works on the
 * wrapped text, so names, comments and refusal messages are moved back to the caller's coordinates
 * on the way out. The outline made by the nesting check travels with its tree to the rewrite.
 */
#include "python_safe_eval/transformer.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "python_safe_eval/byte_range_text.h"
#include "python_safe_eval/dotted_name.h"
#include "python_safe_eval/host_names.h"
#include "python_safe_eval/line_table.h"
#include "python_safe_eval/rewritten_nesting.h"
#include "python_safe_eval/sandbox_rewrite.h"
#include "python_syntax/compile_checks.h"
#include "python_syntax/parser.h"
#include "python_syntax/printer.h"

namespace python_safe_eval {
namespace {

// The caller's text goes between "(\n" and "\n)": a text of several lines, a trailing comment
// or a bare walrus still parses as one expression, and the caller's first line keeps its
// columns. A `)` of the caller's that would close the wrapper's `(` is refused where it
// stands, so the text cannot reach outside the wrapper.
constexpr std::string_view kWrapperOpen = "(\n";
// The newline comes first so that a trailing comment ends before the parenthesis: in `x # note`, a
// `)` on the same line would belong to the comment.
constexpr std::string_view kWrapperClose = "\n)";
constexpr std::uint32_t kSourceOffset = kWrapperOpen.size();

std::string wrap(std::string_view source) {
  std::string wrapped;
  wrapped.reserve(kWrapperOpen.size() + source.size() + kWrapperClose.size());
  wrapped.append(kWrapperOpen).append(source).append(kWrapperClose);
  return wrapped;
}

// Turns positions in the wrapped text into positions in the caller's text.
class PositionMapper {
 public:
  explicit PositionMapper(std::string_view wrapped) : wrapped_(wrapped), lines_(wrapped) {}

  // Each run of lookups in ascending order of `start` costs only the text it crosses.
  NameOccurrence occurrence(std::string_view fallback_name, std::size_t start, std::size_t end) {
    const LineColumn position = lines_.locate(start);
    // The text as written wins over the recorded name, which is NFKC-normalised and may differ
    // from it. An empty or out-of-bounds range takes the fallback instead of slicing.
    const std::string_view written =
        start < end && end <= wrapped_.size() ? wrapped_.substr(start, end - start) : fallback_name;
    // The wrapper's `(` has a line to itself, so only the line number shifts. For `a + b`, b lies
    // at 6..7 in the wrapped text and is reported at 4..5.
    return {std::string(written), relative(start), relative(end), position.line - 1, position.column};
  }

 private:
  // The subtraction is unsigned, so an offset inside the opening wrapper is clamped: 6 gives 4,
  // while 1 gives 0 and not a huge number.
  static std::uint64_t relative(std::size_t offset) { return offset > kSourceOffset ? offset - kSourceOffset : 0; }

  // A view, not a copy: the wrapped string has to outlive the mapper.
  std::string_view wrapped_;
  LineTable lines_;
};

// The result is in text order, not walk order, which also lets the mapper move forward through the
// text. Repeated names each keep their own entry.
std::vector<NameOccurrence> to_occurrences(std::vector<RecordedName> names, PositionMapper& mapper) {
  // Mostly recorded in order already; sorting would still take a buffer.
  if (!std::ranges::is_sorted(names, {}, &RecordedName::start)) std::ranges::stable_sort(names, {}, &RecordedName::start);
  std::vector<NameOccurrence> occurrences;
  occurrences.reserve(names.size());
  for (const RecordedName& name : names) occurrences.push_back(mapper.occurrence(name.name, name.start, name.end));
  return occurrences;
}

std::vector<ExpressionComment> comments_of(const python_syntax::Expression& tree, PositionMapper& mapper) {
  std::vector<ExpressionComment> comments;
  comments.reserve(tree.comments.size());
  for (const python_syntax::ByteRange& span : tree.comments) {
    NameOccurrence whole = mapper.occurrence({}, span.start, span.end);
    // The second occurrence leaves out the leading `#`. For a bare `#` its range is empty, so its
    // text is the empty fallback.
    comments.push_back({std::move(whole), mapper.occurrence({}, span.start + 1, span.end)});
  }
  return comments;
}

// "Parse error: {description} at byte range {start}..{end}", in the coordinates of `source`.
Refusal parse_refusal(const python_syntax::SyntaxError& error, std::string_view source, std::uint32_t source_offset) {
  // The message is first written with offsets into the parsed text, then rebased as a whole.
  const std::string message =
      fmt::format("Parse error: {} at byte range {}..{}", error.description, error.range.start, error.range.end);
  return Refusal{rebase_byte_ranges(message, source, source_offset), error.for_stack};
}

}  // namespace

std::expected<python_syntax::Expression, Refusal> parse_wrapped_expression(std::string_view wrapped,
                                                                               std::string_view source,
                                                                               std::uint32_t source_offset,
                                                                               const python_syntax::HostPython& host) {
  auto tree = python_syntax::parse_expression(wrapped, python_syntax::Enclosure::whole_text, host);
  // Parser, name check and compile check all report through this one variable, so their errors
  // share the conversion at the end. The later checks need a tree and run only when parsing gave
  // one.
  std::optional<python_syntax::SyntaxError> error;
  if (!tree) {
    error = std::move(tree.error());
  } else {
    // The host's tokenizer refuses a name before its compiler sees anything.
    error = find_name_host_cannot_read(*tree, wrapped, host);
    if (!error) error = python_syntax::find_compile_error(*tree);
  }
  if (!error) return std::move(*tree);
  return std::unexpected(parse_refusal(*error, source, source_offset));
}

namespace {

// The caller's text parsed for the rewrite, with the outline of the rewrite, or refused when
// its rewritten form would nest deeper than Python reads and compiles.
struct ParsedForSandbox {
  python_syntax::Expression tree;
  // Describes the tree as parsed, so it must reach rewrite_for_sandbox with this same tree, before
  // anything changes it.
  RewriteOutline outline;
};

std::expected<ParsedForSandbox, Refusal> parse_for_sandbox(
    const std::string& wrapped, std::string_view source,
    const python_syntax::HostPython& host = python_syntax::HostPython{}) {
  auto tree = parse_wrapped_expression(wrapped, source, kSourceOffset, host);
  if (!tree) return std::unexpected(std::move(tree.error()));
  std::expected<RewriteOutline, python_syntax::SyntaxError> outline = check_rewritten_nesting(*tree);
  if (outline) return ParsedForSandbox{std::move(*tree), std::move(*outline)};
  const python_syntax::SyntaxError& too_deep = outline.error();
  // The prefix differs from that of parse_refusal because the text itself did parse; it is the
  // rewritten form that would nest too deep.
  const std::string message = fmt::format("Validation Error: {} at byte range {}..{}", too_deep.description,
                                          too_deep.range.start, too_deep.range.end);
  return std::unexpected(Refusal{rebase_byte_ranges(message, source, kSourceOffset)});
}

}  // namespace

std::expected<SafeEvalResult, Refusal> transform_expression_source(std::string_view source) {
  const std::string wrapped = wrap(source);
  auto parsed = parse_for_sandbox(wrapped, source);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  python_syntax::Expression& tree = parsed->tree;
  auto names = rewrite_for_sandbox(tree, kSourceOffset, parsed->outline);
  if (!names) return std::unexpected(std::move(names.error()));

  // The recorded names still carry ranges in the wrapped text, unlike the ranges in the helper
  // calls, so they are mapped here.
  PositionMapper mapper(wrapped);
  std::vector<NameOccurrence> referenced = to_occurrences(std::move(names->referenced), mapper);
  std::vector<NameOccurrence> assigned = to_occurrences(std::move(names->assigned), mapper);
  std::vector<ExpressionComment> comments = comments_of(tree, mapper);
  // `tree` refers into `parsed` and is moved from here, so the comments had to be read before
  // this.
  return SafeEvalResult{std::move(referenced), std::move(assigned), std::move(comments), std::move(tree)};
}

std::expected<ExpressionNames, Refusal> analyze_expression_source(std::string_view source,
                                                                     const python_syntax::HostPython& host) {
  // An answer here skips wrapping and parsing. An empty optional is no refusal; it sends the text
  // down the full path.
  if (std::optional<ExpressionNames> dotted = analyze_dotted_name(source)) return std::move(*dotted);
  const std::string wrapped = wrap(source);
  auto parsed = parse_for_sandbox(wrapped, source, host);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  // Gives the same names and refusals as the rewrite, so analysis and transformation agree, but
  // leaves the tree as it was parsed.
  auto names = check_for_sandbox(parsed->tree);
  if (!names) return std::unexpected(std::move(names.error()));

  PositionMapper mapper(wrapped);
  std::vector<NameOccurrence> referenced = to_occurrences(std::move(names->referenced), mapper);
  std::vector<NameOccurrence> assigned = to_occurrences(std::move(names->assigned), mapper);
  return ExpressionNames{std::move(referenced), std::move(assigned), comments_of(parsed->tree, mapper)};
}

std::expected<python_syntax::Expression, Refusal> rewrite_expression_source(
    std::string_view source, const python_syntax::HostPython& host) {
  // The wrapped text can be a temporary because the names are not mapped back to it below; they
  // are looked at only for a refusal.
  auto parsed = parse_for_sandbox(wrap(source), source, host);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  if (auto names = rewrite_for_sandbox(parsed->tree, kSourceOffset, parsed->outline); !names) {
    return std::unexpected(std::move(names.error()));
  }
  // The move is spelled out because a member of `parsed` is not moved implicitly on return.
  return std::move(parsed->tree);
}

std::expected<std::string, Refusal> sandboxed_source(std::string_view source,
                                                         const python_syntax::HostPython& host) {
  auto tree = rewrite_expression_source(source, host);
  if (!tree) return std::unexpected(std::move(tree.error()));
  auto printed = python_syntax::print_expression(*tree);
  if (printed) return std::move(*printed);
  // Printing can still fail after a successful rewrite; its error then gets the same "Parse error"
  // wording and the same shift as one from the parser.
  return std::unexpected(parse_refusal(printed.error(), source, kSourceOffset));
}

}  // namespace python_safe_eval
