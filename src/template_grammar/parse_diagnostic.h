#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace template_grammar {

// Machine-readable form of one parse failure: positions are present for syntax errors and
// absent for value errors.
struct ParseDiagnostic {
  std::string code;
  std::string message;
  std::optional<std::uint64_t> start_index;
  std::optional<std::uint64_t> end_index;
  std::optional<std::uint64_t> start_line;
  std::optional<std::uint64_t> start_column;
  std::optional<std::uint64_t> end_line;
  std::optional<std::uint64_t> end_column;
};

}  // namespace template_grammar
