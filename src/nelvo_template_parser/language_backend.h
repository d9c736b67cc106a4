#pragma once
// INTERIM: stands in for the backend interface of the compiler branch until it lands; the
// parser uses only the analysis half declared here.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo_template_parser {

enum class TemplateLanguage : std::uint8_t { python = 0, php = 1, js = 2, go = 3, rust = 4 };

// One occurrence of a name; offsets are UTF-8 bytes into the analysed text, line and column
// 1-based.
struct NameOccurrence {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// A `#` comment: the whole comment and its content after the `#`.
struct ExpressionComment {
  NameOccurrence whole;
  NameOccurrence content;
};

struct ExpressionAnalysis {
  std::vector<NameOccurrence> referenced;
  std::vector<NameOccurrence> assigned;
  std::vector<ExpressionComment> comments;
};

struct LoopVariableAnalysis {
  std::vector<NameOccurrence> loop_variables;
  std::vector<NameOccurrence> used_names;
};

class LanguageBackend {
 public:
  virtual ~LanguageBackend() = default;
  virtual std::expected<ExpressionAnalysis, std::string> parse_expression(std::string_view text) const = 0;
  virtual std::expected<LoopVariableAnalysis, std::string> extract_loop_variables(std::string_view text) const = 0;
};

std::shared_ptr<const LanguageBackend> make_language_backend(TemplateLanguage language);

std::expected<ExpressionAnalysis, std::string> python_parse_expression(std::string_view text);
std::expected<LoopVariableAnalysis, std::string> python_extract_loop_variables(std::string_view text);

}  // namespace nelvo_template_parser
