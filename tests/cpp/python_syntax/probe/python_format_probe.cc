// Differential-test driver of the expression formatter, for comparison with CPython. Input:
// records of "<command> <byte length>\n<bytes>"; output, one JSON line per record.
//   F<width>,<n|rn|r>  format:  {"ok":true,"text":"..."} or {"ok":false,"step":N,"detail":"..."}
//   P                  parse in Bracketed mode, with the comment placements:
//                      {"ok":true,"comments":[[text,previous,next,same_line],...]} or
//                      {"ok":false,"error":"...","start":s,"end":e}
//   D                  dedent_block: {"text":"..."}
//   S                  suppression and multi-line strings: {"suppressed":b,"multiline":b}
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "json_text.h"
#include "python_syntax/comment_placement.h"
#include "python_syntax/formatter.h"
#include "python_syntax/parser.h"
#include "python_syntax/suppression.h"
#include "python_syntax/text_block.h"

namespace {

using namespace python_syntax;

// An absent text becomes a bare null, which a reader can tell from an empty string, written as two
// quotes.
std::string json_optional(const std::optional<std::string>& text) { return text ? json_string(*text) : "null"; }

std::string json_bool(bool value) { return value ? "true" : "false"; }

// Takes the command without its F: "88,rn" gives width 88 and CrLf. Without a comma, find returns
// npos, the first substr takes the whole text as the width, and comma + 1 wraps to 0, so "88" is
// compared as the ending too and falls through to Lf. std::stoul throws when the width does not
// start with a number.
std::string format(std::string_view options, std::string_view text) {
  const std::size_t comma = options.find(',');
  const auto width = static_cast<std::uint16_t>(std::stoul(std::string(options.substr(0, comma))));
  const std::string_view ending = options.substr(comma + 1);
  const LineEnding line_ending = ending == "rn" ? LineEnding::CrLf : ending == "r" ? LineEnding::Cr : LineEnding::Lf;
  const auto result = format_expression(text, width, line_ending);
  if (!result) {
    return "{\"ok\":false,\"step\":" + std::to_string(static_cast<int>(result.error().step)) +
           ",\"detail\":" + json_string(result.error().detail) + "}";
  }
  return "{\"ok\":true,\"text\":" + json_string(*result) + "}";
}

std::string parse(std::string_view text) {
  const auto parsed = parse_expression(text, ExpressionMode::Bracketed);
  if (!parsed) {
    return "{\"ok\":false,\"error\":" + json_string(parsed.error().description) +
           ",\"start\":" + std::to_string(parsed.error().range.start) + ",\"end\":" + std::to_string(parsed.error().range.end) + "}";
  }
  std::string out = "{\"ok\":true,\"comments\":[";
  bool first = true;
  // The placements are worked out from the tokens of the parse above, so text must be the same
  // string that was parsed.
  for (const CommentPlacement& comment : collect_expression_comments(text, parsed->tokens)) {
    if (!first) out += ',';
    first = false;
    out += "[" + json_string(comment.text) + "," + json_optional(comment.previous) + "," + json_optional(comment.next) +
           "," + json_bool(comment.same_line) + "]";
  }
  return out + "]}";
}

// Only the first letter selects the command, and just F reads what follows it. An empty command is
// mapped to a blank, since front() needs a non-empty view, and ends in the default case. That case
// still answers, which keeps one output line per record.
std::string answer(std::string_view command, std::string_view text) {
  switch (command.empty() ? ' ' : command.front()) {
    case 'F': return format(command.substr(1), text);
    case 'P': return parse(text);
    case 'D': return "{\"text\":" + json_string(dedent_block(text)) + "}";
    case 'S':
      return "{\"suppressed\":" + json_bool(has_suppression_comment(text)) +
             ",\"multiline\":" + json_bool(has_multiline_string(text)) + "}";
    default: return "{\"error\":\"unknown command\"}";
  }
}

}  // namespace

int main() {
  std::string header;
  while (std::getline(std::cin, header)) {
    // Blank lines are skipped, so a record may be followed by an extra newline before the next
    // header.
    if (header.empty()) continue;
    std::istringstream fields(header);
    std::string command;
    std::size_t length = 0;
    // For "P 5" the next five bytes are the record. If the length is missing or not a number it is
    // 0, and the command runs on an empty text.
    fields >> command >> length;
    std::string record(length, '\0');
    // read takes exactly the announced number of bytes, so a record can contain newlines that
    // getline would have split at.
    std::cin.read(record.data(), static_cast<std::streamsize>(record.size()));
    std::cout << answer(command, record) << '\n';
  }
  return 0;
}
