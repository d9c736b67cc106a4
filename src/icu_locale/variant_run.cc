#include "icu_locale/variant_run.h"

#include <fmt/format.h>

#include <cctype>

#include "icu_locale/locale_syntax.h"

namespace icu_locale {
namespace {

bool all_alpha(std::string_view s) {
  for (char c : s) {
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool all_digit(std::string_view s) {
  for (char c : s) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The variants of a language identifier (the locale's own, or a -t- extension's language)
// being read subtag by subtag: what follows the language up to the first subtag that is no
// script, region or variant.
class VariantRun {
 public:
  // Takes the next subtag; false when it is no part of the identifier, which ends the run.
  bool take(std::string_view subtag) {
    if (subtag.size() < 4 && !(subtag.size() == 2 && all_alpha(subtag)) && !(subtag.size() == 3 && all_digit(subtag))) {
      return false;
    }
    if (length_ == 0 && !after_region_ && subtag.size() == 4 && all_alpha(subtag) && !after_script_) {
      after_script_ = true;
    } else if (length_ == 0 && !after_region_ && subtag.size() < 4) {
      after_region_ = true;
    } else if (subtag.size() >= 4) {
      if (length_ == 0) first_ = subtag;
      length_ += (length_ == 0 ? 0 : 1) + subtag.size();
    } else {
      return false;
    }
    return true;
  }
  std::string_view first() const { return first_; }
  std::size_t length() const { return length_; }

 private:
  bool after_script_ = false;
  bool after_region_ = false;
  std::string_view first_;
  std::size_t length_ = 0;
};

}  // namespace

std::string variant_run_error(std::string_view reason, std::string_view first, std::size_t length) {
  return fmt::format("{}: ICU cannot keep its subtag \"{}\": its variants run to {} characters, ICU keeps {}", reason,
                     first, length, kMaxVariantRun);
}

std::expected<void, std::string> check_variant_runs(std::string_view text) {
  enum class Part { locale, transformed_language, extension } part = Part::locale;
  VariantRun run;
  auto close = [&](Part closing) -> std::expected<void, std::string> {
    if (run.length() <= kMaxVariantRun) return {};
    const auto reason = closing == Part::locale ? LocaleSyntaxError::invalid_subtag : LocaleSyntaxError::invalid_extension;
    return std::unexpected(variant_run_error(reason_text(reason), run.first(), run.length()));
  };
  std::size_t start = text.find('-');  // the language comes first
  while (start != std::string_view::npos) {
    ++start;
    std::size_t end = text.find('-', start);
    const std::string_view subtag = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end;
    const bool singleton = subtag.size() == 1;
    if (part != Part::extension && !singleton && run.take(subtag)) continue;
    if (part != Part::extension) {
      if (auto closed = close(part); !closed) return closed;
      part = Part::extension;
    }
    if (!singleton) continue;
    if (subtag[0] == 'x' || subtag[0] == 'X') break;  // private use: its subtags are no variants
    if (subtag[0] != 't' && subtag[0] != 'T') continue;
    // A -t- extension may open with a language (2-3 or 5-8 letters) of its own.
    if (start == std::string_view::npos) break;
    end = text.find('-', start + 1);
    const std::string_view language = text.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    if (language.size() < 2 || language.size() == 4 || language.size() > 8 || !all_alpha(language)) continue;
    start = end;
    part = Part::transformed_language;
    run = VariantRun();
  }
  if (part != Part::extension) return close(part);
  return {};
}

}  // namespace icu_locale
