/*
 * Turns lists of rule names into one line of English, the unexpected names ahead of the expected
 * ones, both joined the same way.
 */
#include "peg/failure_report.h"

namespace peg {
namespace {

// "a", "a or b", "a, b, or c".
std::string join_alternatives(std::span<const std::string_view> names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) {
      if (names.size() == 2) {
        out += " or ";
      } else {
        // Three names take ", " and then ", or "; a single name never gets here, as i stays 0.
        out += i + 1 == names.size() ? ", or " : ", ";
      }
    }
    out += names[i];
  }
  return out;
}

}  // namespace

std::string failure_message(std::span<const std::string_view> expected, std::span<const std::string_view> unexpected) {
  if (expected.empty() && unexpected.empty()) return "unknown parsing error";
  if (unexpected.empty()) return "expected " + join_alternatives(expected);
  if (expected.empty()) return "unexpected " + join_alternatives(unexpected);
  return "unexpected " + join_alternatives(unexpected) + "; expected " + join_alternatives(expected);
}

}  // namespace peg
