#include "html_transform/marker.h"

#include <cstdint>
#include <utility>

#include "html_transform/ascii.h"
#include "html_transform/element_names.h"
#include "html_transform/unit_search.h"

namespace html_transform {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kPlaceholderElement = "template";

// Whether `text` holds the ASCII `prefix` at `at`.
template <class Unit>
bool has_at(std::basic_string_view<Unit> text, std::size_t at, std::string_view prefix) {
  if (at > text.size() || text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (text[at + i] != static_cast<Unit>(prefix[i])) return false;
  }
  return true;
}

// Ranges of one attribute as the marker reads it: loosely, the way browsers do.
struct AttributeSpan {
  std::size_t name_start, name_end;
  std::size_t value_start, value_end;
  std::size_t end;
};

template <class Unit>
class Marker {
 public:
  using Text = std::basic_string_view<Unit>;

  Marker(Text html, std::optional<Text> placeholder_attr) : html_(html), placeholder_attr_(placeholder_attr) {}

  MarkedHtml run() && {
    std::size_t position = 0;
    while (position < html_.size()) {
      const std::size_t open = find_unit(html_, '<', position);
      if (open == npos) break;
      position = scan_markup(open);
    }
    current_.end = size();
    result_.segments.push_back(std::move(current_));
    return std::move(result_);
  }

 private:
  std::size_t size() const { return html_.size(); }
  bool at_root() const { return depth_ == 0; }

  // Just past `terminator` when found at `found`, else the end of the input.
  std::size_t end_after(std::size_t found, std::size_t terminator_length) const {
    return found == npos ? size() : found + terminator_length;
  }

  std::size_t skip_whitespace(std::size_t i) const {
    while (i < size() && is_html_whitespace(html_[i])) ++i;
    return i;
  }

  // Skips the construct that starts with the `<` at `p` and returns where text resumes.
  // Dispatched on the unit after the `<`: most are tags, which need no other test.
  std::size_t scan_markup(std::size_t p) {
    if (p + 1 == size()) return p + 1;
    const Unit second = html_[p + 1];
    if (is_ascii_letter(second)) return scan_start_tag(p);
    if (second == '/') return scan_end_tag(p);
    if (second == '!') {
      if (has_at(html_, p, "<!--")) {
        // Searched after the opener, so "<!-->" does not close itself.
        return end_after(find_ascii(html_, "-->", p + 4), 3);
      }
      if (has_at(html_, p, "<![CDATA[")) return end_after(find_ascii(html_, "]]>", p + 9), 3);
    }
    if (second == '!' || second == '?') return end_after(find_unit(html_, '>', p + 1), 1);
    return p + 1;  // a `<` that starts nothing is text
  }

  std::size_t scan_end_tag(std::size_t p) {
    const std::size_t name_end = find_class(html_, p + 2, kEndsUnquotedValue);
    // The count is never clamped: stray end tags push later root-level tags below the root.
    if (classify_element(html_.substr(p + 2, name_end - p - 2)) != ElementClass::void_element) --depth_;
    return end_after(find_unit(html_, '>', name_end), 1);
  }

  AttributeSpan read_attribute(std::size_t i) const {
    const std::size_t name_start = i;
    const std::size_t name_end = i = find_class(html_, i, kEndsAttributeName);
    i = skip_whitespace(i);
    if (i == size() || html_[i] != '=') return {name_start, name_end, name_end, name_end, name_end};
    i = skip_whitespace(i + 1);
    if (i < size() && (html_[i] == '"' || html_[i] == '\'')) {
      const std::size_t close = find_unit(html_, static_cast<char>(html_[i]), i + 1);
      if (close == npos) return {name_start, name_end, i + 1, size(), size()};
      return {name_start, name_end, i + 1, close, close + 1};
    }
    // Unquoted: a `/` belongs to the value, so "<a href=x/>" is not self-closing.
    const std::size_t value_end = find_class(html_, i, kEndsUnquotedValue);
    return {name_start, name_end, i, value_end, value_end};
  }

  bool is_placeholder_attr(std::size_t start, std::size_t end) const {
    return placeholder_attr_ && equals_ascii_case_insensitive(html_.substr(start, end - start), *placeholder_attr_);
  }

  // Just past the `>` of a whitespace-only `</template>` that follows `i`, or npos.
  std::size_t placeholder_close_end(std::size_t i) const {
    i = skip_whitespace(i);
    if (!has_at(html_, i, "</")) return npos;
    i += 2;
    if (!equals_ascii_case_insensitive(html_.substr(i, kPlaceholderElement.size()), kPlaceholderElement)) return npos;
    i = skip_whitespace(i + kPlaceholderElement.size());
    return i < size() && html_[i] == '>' ? i + 1 : npos;
  }

  std::size_t scan_start_tag(std::size_t p) {
    std::size_t i = find_class(html_, p + 1, kEndsTagName);
    const Text name = html_.substr(p + 1, i - p - 1);
    // The splice goes after the name or the last attribute, before any trailing whitespace.
    std::size_t splice_point = i;
    std::size_t tag_end = size();
    bool self_closing = false;
    bool has_placeholder_attr = false;
    std::size_t id_start = 0;
    std::size_t id_end = 0;
    while (i < size()) {
      const Unit unit = html_[i];
      if (is_html_whitespace(unit)) {
        ++i;
      } else if (unit == '/') {
        if (i + 1 < size() && html_[i + 1] == '>') {
          self_closing = true;
          tag_end = i + 2;
          break;
        }
        ++i;
      } else if (unit == '>') {
        tag_end = i + 1;
        break;
      } else {
        const AttributeSpan attribute = read_attribute(i);
        if (is_placeholder_attr(attribute.name_start, attribute.name_end)) {
          has_placeholder_attr = true;
          id_start = attribute.value_start;
          id_end = attribute.value_end;
        }
        splice_point = i = attribute.end;
      }
    }

    if (!self_closing && has_placeholder_attr && equals_ascii_case_insensitive(name, kPlaceholderElement)) {
      if (const std::size_t close_end = placeholder_close_end(tag_end); close_end != npos) {
        cut_placeholder(p, splice_point, close_end, id_start, id_end);
        return close_end;
      }
    }

    if (at_root()) current_.splice_points.push_back(splice_point);
    if (self_closing) return tag_end;
    switch (classify_element(name)) {
      case ElementClass::void_element: return tag_end;
      case ElementClass::raw_text: return raw_text_end(name, tag_end);
      case ElementClass::ordinary: ++depth_; return tag_end;
    }
    return tag_end;
  }

  void cut_placeholder(std::size_t p, std::size_t splice_point, std::size_t end, std::size_t id_start,
                       std::size_t id_end) {
    MarkedPlaceholder placeholder{id_start, id_end, MarkedText{p, end, {}}, at_root()};
    if (placeholder.at_root) placeholder.html.splice_points.push_back(splice_point);
    result_.placeholders.push_back(std::move(placeholder));
    current_.end = p;
    result_.segments.push_back(std::exchange(current_, MarkedText{end, end, {}}));
  }

  // The end of a script, style, textarea or title body and its end tag, taken untouched; the
  // element opens and closes here, so the depth stays.
  std::size_t raw_text_end(Text name, std::size_t q) const {
    for (std::size_t k = find_ascii(html_, "</", q); k != npos && k + name.size() + 2 <= size();
         k = find_ascii(html_, "</", k + 2)) {
      const std::size_t after_name = k + 2 + name.size();
      if (!equals_ascii_case_insensitive(html_.substr(k + 2, name.size()), name)) continue;
      if (after_name < size() && !is_html_whitespace(html_[after_name]) && html_[after_name] != '/' &&
          html_[after_name] != '>') {
        continue;
      }
      return end_after(find_unit(html_, '>', after_name), 1);
    }
    return size();
  }

  Text html_;
  std::optional<Text> placeholder_attr_;
  // Open elements. Wider than any input can drive it, so it never wraps.
  std::int64_t depth_ = 0;
  MarkedText current_;
  MarkedHtml result_;
};

}  // namespace

template <class Unit>
MarkedHtml mark_html(std::basic_string_view<Unit> html, std::optional<std::basic_string_view<Unit>> placeholder_attr) {
  return Marker<Unit>(html, placeholder_attr).run();
}

template MarkedHtml mark_html(std::string_view, std::optional<std::string_view>);
template MarkedHtml mark_html(std::u16string_view, std::optional<std::u16string_view>);
template MarkedHtml mark_html(std::u32string_view, std::optional<std::u32string_view>);

std::string marked_text(std::string_view html, std::string_view splice, const MarkedText& marked) {
  std::string text;
  text.reserve(marked.end - marked.start + marked.splice_points.size() * splice.size());
  std::size_t from = marked.start;
  for (std::size_t point : marked.splice_points) {
    text.append(html.substr(from, point - from)).append(splice);
    from = point;
  }
  return text.append(html.substr(from, marked.end - from));
}

}  // namespace html_transform
