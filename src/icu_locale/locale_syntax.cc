/*
 * Decides whether a text is a well-formed locale identifier by the shape of its subtags alone,
 * read left to right, with no table of known languages or regions. One cursor is passed by
 * reference from check to check; each consumes what it recognises and leaves the cursor on the
 * first subtag it does not. Language, script, region and variants come first, then the extensions,
 * whose loop refuses whatever a check left behind unless it is a new singleton. The first error
 * found ends the reading.
 */
#include "icu_locale/locale_syntax.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace icu_locale {
namespace {

// Indexed by the numeric value of LocaleSyntaxError, so the order here must match the order of the
// enumerators in the header.
constexpr std::array<std::string_view, 4> kReasons = {
    "The given language subtag is invalid",
    "Invalid subtag",
    "Invalid extension",
    "Duplicated extension",
};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alphanumeric(char c) { return is_alpha(c) || is_digit(c); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool all_of(std::string_view s, bool (*test)(char)) { return std::all_of(s.begin(), s.end(), test); }
bool sized(std::string_view s, std::size_t low, std::size_t high) { return s.size() >= low && s.size() <= high; }

bool is_language(std::string_view s) { return (sized(s, 2, 3) || sized(s, 5, 8)) && all_of(s, is_alpha); }
bool is_script(std::string_view s) { return s.size() == 4 && all_of(s, is_alpha); }
bool is_region(std::string_view s) {
  return (s.size() == 2 && all_of(s, is_alpha)) || (s.size() == 3 && all_of(s, is_digit));
}
// A four-character variant must start with a digit, which keeps it apart from a script: "1996" is
// a variant, "Latn" is not.
bool is_variant(std::string_view s) {
  if (!all_of(s, is_alphanumeric)) return false;
  return sized(s, 5, 8) || (s.size() == 4 && is_digit(s[0]));
}
bool is_value(std::string_view s) { return sized(s, 3, 8) && all_of(s, is_alphanumeric); }  // -u- and -t-
bool is_unicode_key(std::string_view s) { return s.size() == 2 && is_alphanumeric(s[0]) && is_alpha(s[1]); }
bool is_transform_key(std::string_view s) { return s.size() == 2 && is_alpha(s[0]) && is_digit(s[1]); }
bool is_other_subtag(std::string_view s) { return sized(s, 2, 8) && all_of(s, is_alphanumeric); }
bool is_private_subtag(std::string_view s) { return sized(s, 1, 8) && all_of(s, is_alphanumeric); }

// The subtags of a text split at every "-"; empty subtags are kept, so "en-" and "en--US" fail
// where the empty one stands.
class Subtags {
 public:
  explicit Subtags(std::string_view text) : text_(text) {}
  bool at_end() const { return done_; }
  // Past the last subtag this still returns that subtag, so loops test at_end() first. The view
  // points into the caller's text.
  std::string_view peek() const {
    const std::size_t dash = text_.find('-', position_);
    return text_.substr(position_, dash == std::string_view::npos ? std::string_view::npos : dash - position_);
  }
  void next() {
    const std::size_t dash = text_.find('-', position_);
    if (dash == std::string_view::npos) {
      // position_ stays put here, since being past the last subtag differs from standing on an
      // empty one: in "en-" the cursor first moves to position 3, where peek() gives "".
      done_ = true;
    } else {
      position_ = dash + 1;
    }
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  bool done_ = false;
};

using Result = std::expected<void, LocaleSyntaxError>;

std::unexpected<LocaleSyntaxError> error(LocaleSyntaxError e) { return std::unexpected(e); }

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// Script, region and variants after the language. In a -t- extension (`partial`) the first
// subtag that fits none ends the identifier; in the locale itself only a singleton does.
Result check_after_language(Subtags& subtags, bool partial) {
  enum class Position { script, region, variant } position = Position::script;
  std::vector<std::string> variants;
  while (!subtags.at_end()) {
    const std::string_view subtag = subtags.peek();
    if (subtag.size() == 1) break;
    // The position only moves forward, and optional parts may be skipped: in "en-US-Latn" the
    // region moves it to variant, so "Latn" fits nothing and is refused, while "en-Latn-US"
    // passes.
    if (position == Position::script && is_script(subtag)) {
      position = Position::region;
    } else if (position != Position::variant && is_region(subtag)) {
      position = Position::variant;
    } else if (is_variant(subtag)) {
      variants.push_back(lowered(subtag));
      position = Position::variant;
    } else if (partial) {
      break;
    } else {
      return error(LocaleSyntaxError::invalid_subtag);
    }
    subtags.next();
  }
  // Sorting puts equal variants side by side, so a long run costs about n log n comparisons rather
  // than one per pair. A repeat in a -t- language is reported as an invalid subtag too, not as an
  // invalid extension.
  std::sort(variants.begin(), variants.end());
  if (std::adjacent_find(variants.begin(), variants.end()) != variants.end()) {
    return error(LocaleSyntaxError::invalid_subtag);
  }
  return {};
}

// -u-: attributes, then keywords (a key and its values); at least one of either.
Result check_unicode_extension(Subtags& subtags) {
  bool any = false;
  while (!subtags.at_end() && is_value(subtags.peek())) {
    any = true;
    subtags.next();
  }
  bool in_keyword = false;
  while (!subtags.at_end()) {
    const std::string_view subtag = subtags.peek();
    if (subtag.size() == 2) {
      if (!is_unicode_key(subtag)) return error(LocaleSyntaxError::invalid_extension);
      in_keyword = true;
      any = true;
    } else if (!in_keyword || !is_value(subtag)) {
      // Whatever stopped the loop goes back to check_extensions, which accepts only a singleton
      // there: "en-u-hc-" ends on an empty subtag and fails.
      break;
    }
    subtags.next();
  }
  if (!any) return error(LocaleSyntaxError::invalid_extension);
  return {};
}

// -t-: an optional language identifier, then fields (a key and at least one value); at least
// one of either.
Result check_transform_extension(Subtags& subtags) {
  bool any = false;
  if (!subtags.at_end() && is_language(subtags.peek())) {
    subtags.next();
    // In "en-t-de-h0-hybrid" this stops at "h0", which is no script, region or variant, and the
    // loop below reads it as a key.
    if (auto r = check_after_language(subtags, true); !r) return r;
    any = true;
  }
  bool in_field = false;
  bool field_has_value = false;
  while (!subtags.at_end()) {
    const std::string_view subtag = subtags.peek();
    if (in_field && is_value(subtag)) {
      field_has_value = true;
    } else if (in_field && !field_has_value) {
      return error(LocaleSyntaxError::invalid_extension);
    } else if (is_transform_key(subtag)) {
      in_field = true;
      field_has_value = false;
      any = true;
    } else {
      break;
    }
    subtags.next();
  }
  if (in_field && !field_has_value) return error(LocaleSyntaxError::invalid_extension);
  if (!any) return error(LocaleSyntaxError::invalid_extension);
  return {};
}

// Other singletons: one or more subtags of 2-8 characters.
Result check_other_extension(Subtags& subtags) {
  bool any = false;
  while (!subtags.at_end() && is_other_subtag(subtags.peek())) {
    any = true;
    subtags.next();
  }
  if (!any) return error(LocaleSyntaxError::invalid_extension);
  return {};
}

// -x-: every remaining subtag, at least one, each of 1-8 characters.
Result check_private_use(Subtags& subtags) {
  if (subtags.at_end()) return error(LocaleSyntaxError::invalid_extension);
  // Single characters are allowed here, so in "en-x-u-hc" the "u" opens no extension.
  while (!subtags.at_end()) {
    if (!is_private_subtag(subtags.peek())) return error(LocaleSyntaxError::invalid_extension);
    subtags.next();
  }
  return {};
}

Result check_extensions(Subtags& subtags) {
  std::string seen;  // singletons met so far, lower case
  while (!subtags.at_end()) {
    const std::string_view subtag = subtags.peek();
    if (subtag.size() != 1 || !is_alphanumeric(subtag[0])) return error(LocaleSyntaxError::invalid_extension);
    const char singleton = lower(subtag[0]);
    // Compared in lower case, so "-u-" and "-U-" clash. Tested before the content is read, a
    // repeat is reported as such even when its content is malformed.
    if (seen.find(singleton) != std::string::npos) return error(LocaleSyntaxError::duplicated_extension);
    seen.push_back(singleton);
    subtags.next();
    Result result;
    switch (singleton) {
      case 'u': result = check_unicode_extension(subtags); break;
      case 't': result = check_transform_extension(subtags); break;
      case 'x': result = check_private_use(subtags); break;
      default: result = check_other_extension(subtags); break;
    }
    if (!result) return result;
  }
  return {};
}

}  // namespace

std::string_view reason_text(LocaleSyntaxError error) { return kReasons[static_cast<std::size_t>(error)]; }

std::expected<void, LocaleSyntaxError> check_locale_syntax(std::string_view text) {
  Subtags subtags(text);
  if (!is_language(subtags.peek())) return error(LocaleSyntaxError::invalid_language);
  subtags.next();
  // On success the cursor is at the end or on a one-character subtag, which is where
  // check_extensions must start.
  if (auto r = check_after_language(subtags, false); !r) return r;
  return check_extensions(subtags);
}

}  // namespace icu_locale
