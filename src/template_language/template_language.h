#pragma once
// The expression language of a parse or a compile. Python is the default and the only one
// that works; the others are accepted by name and refused by their backends.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace template_language {

enum class TemplateLanguage : std::uint8_t { python = 0, php = 1, js = 2, go = 3, rust = 4 };

struct TemplateLanguageName {
  std::string_view name;
  TemplateLanguage language;
};

// Every name a caller may give, compared byte for byte.
inline constexpr std::array<TemplateLanguageName, 6> kTemplateLanguageNames = {{
    {"python", TemplateLanguage::python},
    {"php", TemplateLanguage::php},
    {"js", TemplateLanguage::js},
    {"javascript", TemplateLanguage::js},
    {"go", TemplateLanguage::go},
    {"rust", TemplateLanguage::rust},
}};

// Absent for a name that is not in the table.
constexpr std::optional<TemplateLanguage> template_language_named(std::string_view name) {
  for (const TemplateLanguageName& row : kTemplateLanguageNames) {
    if (row.name == name) return row.language;
  }
  return std::nullopt;
}

}  // namespace template_language
