#include "html_transform/marker.h"

#include <cstdint>
#include <utility>

#include "html_transform/ascii.h"
#include "html_transform/element_names.h"
#include "html_transform/raw_text.h"
#include "html_transform/tag_scan.h"
#include "html_transform/unit_search.h"

namespace html_transform {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kPlaceholderElement = "template";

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
  // Dispatched on the unit after the `<`: most are tags, which need no other test. As in a
  // browser, a tag starts only at `<` or `</` followed by an ASCII letter.
  std::size_t scan_markup(std::size_t p) {
    if (p + 1 == size()) return p + 1;
    const Unit second = html_[p + 1];
    if (is_ascii_letter(second)) return scan_start_tag(p);
    if (second == '/') {
      if (p + 2 < size() && is_ascii_letter(html_[p + 2])) return scan_end_tag(p);
      // No tag: a browser drops it up to the first `>`, so nothing in it is markup.
      return p + 2 == size() ? size() : end_after(find_unit(html_, '>', p + 2), 1);
    }
    if (second == '!') {
      if (has_ascii_at(html_, p, "<!--")) return comment_end(p + 4);
      if (has_ascii_at(html_, p, "<![CDATA[")) return end_after(find_ascii(html_, "]]>", p + 9), 3);
    }
    if (second == '!' || second == '?') return end_after(find_unit(html_, '>', p + 1), 1);
    return p + 1;  // a `<` that starts nothing is text
  }

  // Where a comment whose text starts at `i` ends, as in a browser: `<!-->` and `<!--->` are
  // empty comments, and `--!>` ends one as `-->` does.
  std::size_t comment_end(std::size_t i) const {
    if (has_ascii_at(html_, i, ">")) return i + 1;
    if (has_ascii_at(html_, i, "->")) return i + 2;
    for (std::size_t close = find_unit(html_, '>', i); close != npos; close = find_unit(html_, '>', close + 1)) {
      if (close >= i + 2 && has_ascii_at(html_, close - 2, "--")) return close + 1;
      if (close >= i + 3 && has_ascii_at(html_, close - 3, "--!")) return close + 1;
    }
    return size();
  }

  std::size_t scan_end_tag(std::size_t p) {
    const std::size_t name_end = find_class(html_, p + 2, kEndsTagName);
    // The count is never clamped: stray end tags push later root-level tags below the root.
    if (classify_element(html_.substr(p + 2, name_end - p - 2)) != ElementClass::void_element) --depth_;
    return scan_tag_rest(html_, name_end).end;
  }

  bool is_placeholder_attr(std::size_t start, std::size_t end) const {
    return placeholder_attr_ && equals_ascii_case_insensitive(html_.substr(start, end - start), *placeholder_attr_);
  }

  // Just past the `>` of a whitespace-only `</template>` that follows `i`, or npos.
  std::size_t placeholder_close_end(std::size_t i) const {
    i = skip_whitespace(i);
    if (!has_ascii_at(html_, i, "</")) return npos;
    i += 2;
    if (!equals_ascii_case_insensitive(html_.substr(i, kPlaceholderElement.size()), kPlaceholderElement)) return npos;
    i = skip_whitespace(i + kPlaceholderElement.size());
    return i < size() && html_[i] == '>' ? i + 1 : npos;
  }

  std::size_t scan_start_tag(std::size_t p) {
    const std::size_t name_end = find_class(html_, p + 1, kEndsTagName);
    const Text name = html_.substr(p + 1, name_end - p - 1);
    bool has_placeholder_attr = false;
    std::size_t id_start = 0;
    std::size_t id_end = 0;
    // A later placeholder attribute of the same tag replaces an earlier one.
    const TagRest rest = scan_tag_rest(html_, name_end, [&](const AttributeSpan& attribute) {
      if (is_placeholder_attr(attribute.name_start, attribute.name_end)) {
        has_placeholder_attr = true;
        id_start = attribute.value_start;
        id_end = attribute.value_end;
      }
    });
    // The splice goes after the name or the last attribute, before any trailing whitespace.
    const std::size_t splice_point = rest.marker_point;

    if (!rest.self_closing && has_placeholder_attr && equals_ascii_case_insensitive(name, kPlaceholderElement)) {
      if (const std::size_t close_end = placeholder_close_end(rest.end); close_end != npos) {
        cut_placeholder(p, splice_point, close_end, id_start, id_end);
        return close_end;
      }
    }

    if (at_root()) current_.splice_points.push_back(splice_point);
    if (rest.self_closing) return rest.end;
    const ElementClass element_class = classify_element(name);
    if (element_class == ElementClass::void_element) return rest.end;
    if (holds_text(element_class)) return text_element_end(name, element_class, rest.end);
    ++depth_;
    return rest.end;
  }

  void cut_placeholder(std::size_t p, std::size_t splice_point, std::size_t end, std::size_t id_start,
                       std::size_t id_end) {
    MarkedPlaceholder placeholder{id_start, id_end, MarkedText{p, end, {}}, at_root()};
    if (placeholder.at_root) placeholder.html.splice_points.push_back(splice_point);
    result_.placeholders.push_back(std::move(placeholder));
    current_.end = p;
    result_.segments.push_back(std::exchange(current_, MarkedText{end, end, {}}));
  }

  // The end of the text of a script, raw-text or plaintext element and of its end tag, all
  // taken untouched; the element opens and closes here, so the depth stays.
  std::size_t text_element_end(Text name, ElementClass element_class, std::size_t text_start) const {
    const std::size_t close = raw_text_close(html_, text_start, name, element_class);
    if (close == npos) return size();
    return scan_tag_rest(html_, close + 2 + name.size()).end;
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
