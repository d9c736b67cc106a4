#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace peg {

// Why a recognition failed: the farthest position at which a rule failure was recorded, and the
// rules recorded there as expected, or as unexpected (they matched inside a negative lookahead).
// Both lists are in ascending rule number, each rule once.
template <typename Rule>
struct FailureReport {
  std::size_t position = 0;
  std::vector<Rule> expected;
  std::vector<Rule> unexpected;
  friend bool operator==(const FailureReport&, const FailureReport&) = default;
};

// "expected a, b, or c", "unexpected a or b", "unexpected a; expected b", or
// "unknown parsing error" when both lists are empty. Names are joined in the given order.
std::string failure_message(std::span<const std::string_view> expected, std::span<const std::string_view> unexpected);

template <typename Rule, typename NameOf>
std::string failure_message(const FailureReport<Rule>& report, NameOf name_of) {
  std::vector<std::string_view> expected;
  std::vector<std::string_view> unexpected;
  for (Rule rule : report.expected) expected.push_back(name_of(rule));
  for (Rule rule : report.unexpected) unexpected.push_back(name_of(rule));
  return failure_message(expected, unexpected);
}

}  // namespace peg
