#pragma once
// Where the text of a raw-text element, a script or plaintext ends, as a browser's tokenizer
// finds it.
#include <cstddef>
#include <string_view>

#include "html_transform/ascii.h"
#include "html_transform/element_names.h"
#include "html_transform/unit_search.h"

namespace html_transform {
namespace raw_text_detail {

// Whether `text` holds, at `at`, `<` (`</` for an end tag), then `name` in any ASCII case,
// then whitespace, `/` or `>`, or, with `or_text_end`, the end of the text.
template <class Unit, class Name>
constexpr bool tag_named_at(std::basic_string_view<Unit> text, std::size_t at, Name name, bool end_tag,
                            bool or_text_end) {
  const std::size_t name_start = at + (end_tag ? 2 : 1);
  if (!has_ascii_at(text, at, end_tag ? "</" : "<") || text.size() - name_start < name.size()) return false;
  if (!equals_ascii_case_insensitive(text.substr(name_start, name.size()), name)) return false;
  const std::size_t after = name_start + name.size();
  if (after == text.size()) return or_text_end;
  return is_html_whitespace(text[after]) || text[after] == '/' || text[after] == '>';
}

// The end tag of a raw-text element: the first `</name` followed by whitespace, `/`, `>` or
// the end of the text.
template <class Unit>
std::size_t end_tag_close(std::basic_string_view<Unit> text, std::size_t from, std::basic_string_view<Unit> name) {
  for (std::size_t open = find_unit(text, '<', from); open != text.npos; open = find_unit(text, '<', open + 1)) {
    if (tag_named_at(text, open, name, true, true)) return open;
  }
  return text.npos;
}

// A script's text. After `<!--` it is escaped until `-->`: a `<script>` there starts a stretch
// (double escaped) in which `</script>` only goes back to escaped instead of ending the script.
template <class Unit>
std::size_t script_close(std::basic_string_view<Unit> text, std::size_t from, std::basic_string_view<Unit> name) {
  constexpr std::string_view kScript = "script";
  enum class State { data, escaped, double_escaped } state = State::data;
  // An escaped stretch ends at the first `-->` from `dashes_from`, found once for many `<`
  // (`dashes_from` only grows, so none found stays none).
  std::size_t dashes_from = 0;
  std::size_t dashes = 0;
  bool dashes_found = false;
  for (std::size_t i = from;;) {
    const std::size_t open = find_unit(text, '<', i);
    if (state != State::data) {
      if (!dashes_found || (dashes != text.npos && dashes < dashes_from)) {
        dashes = find_ascii(text, "-->", dashes_from);
        dashes_found = true;
      }
      if (dashes != text.npos && dashes < open) {
        state = State::data;
        i = dashes + 3;
        continue;
      }
    }
    if (open == text.npos) return text.npos;
    i = open + 1;
    switch (state) {
      case State::data:
        if (tag_named_at(text, open, name, true, true)) return open;
        if (has_ascii_at(text, open, "<!--")) {
          state = State::escaped;
          // `<!-->` ends at once: the dashes of the opener count.
          dashes_from = open + 2;
          i = open + 4;
        }
        break;
      case State::escaped:
        if (tag_named_at(text, open, name, true, true)) return open;
        if (tag_named_at(text, open, kScript, false, false)) {
          state = State::double_escaped;
          dashes_from = i = open + 1 + kScript.size() + 1;  // the unit after the name is taken
        }
        break;
      case State::double_escaped:
        if (tag_named_at(text, open, kScript, true, false)) {
          state = State::escaped;
          dashes_from = i = open + 2 + kScript.size() + 1;
        }
        break;
    }
  }
}

}  // namespace raw_text_detail

// The index of the `<` of the end tag that ends the text of an element of class
// `element_class` (one that `holds_text`), named `name`, whose text starts at `from`; or npos
// when the text runs to the end.
template <class Unit>
std::size_t raw_text_close(std::basic_string_view<Unit> text, std::size_t from, std::basic_string_view<Unit> name,
                           ElementClass element_class) {
  switch (element_class) {
    case ElementClass::script: return raw_text_detail::script_close(text, from, name);
    case ElementClass::plaintext: return text.npos;
    default: return raw_text_detail::end_tag_close(text, from, name);
  }
}

}  // namespace html_transform
