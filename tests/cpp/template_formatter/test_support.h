#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "template_formatter/format_error.h"
#include "template_parser/template_parser.h"

namespace template_formatter::testing {

// The template the formatter would be given for `source`; the test fails when it does not parse.
inline template_tree::Template parse(std::string_view source) {
  auto parsed = template_parser::parse_template_source(source, std::nullopt, nullptr);
  EXPECT_TRUE(parsed.has_value()) << "does not parse: " << source;
  return parsed ? std::move(*parsed) : template_tree::Template{};
}

// An error as "code: message @start..end" (the range left out when there is none), for comparing
// whole errors in one expectation.
inline std::string describe(const FormatError& error) {
  std::string text = std::string(format_error_code(error.kind)) + ": " + error.message;
  if (error.range) text += " @" + std::to_string(error.range->start) + ".." + std::to_string(error.range->end);
  return text;
}

}  // namespace template_formatter::testing
