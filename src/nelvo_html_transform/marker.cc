/*
 * Copies HTML in one forward scan while adding attributes to root tags and cutting out
 * placeholders. run() copies the text up to each `<` and hands over to scan_markup, which deals
 * with one construct and returns the position where text resumes. Output gathers in current_;
 * cut_placeholder closes it off as a segment, and run() adds the last one. Start tags raise depth_
 * and end tags lower it, while elements without a separate end tag leave it alone; at_root()
 * depends on that balance.
 */
#include "nelvo_html_transform/marker.h"

#include <cstdint>
#include <utility>

#include "nelvo_html_transform/ascii.h"
#include "nelvo_html_transform/element_names.h"

namespace nelvo_html_transform {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kPlaceholderElement = "template";

// Builds the splice once for the whole scan: the names `a` and `b` give ` a="" b=""`, and no names
// give an empty text. The leading space separates it from whatever it follows.
std::string splice_text_of(std::span<const std::string_view> names) {
  std::string text;
  for (std::string_view name : names) {
    text += ' ';
    text += name;
    text += "=\"\"";
  }
  return text;
}

// Byte ranges of one attribute as the marker reads it: loosely, the way browsers do.
struct AttributeSpan {
  std::size_t name_start, name_end;
  std::size_t value_start, value_end;
  std::size_t end;
};

class Marker {
 public:
  Marker(std::string_view html, std::span<const std::string_view> root_attributes, std::string_view placeholder_attr)
      : html_(html), root_attributes_(root_attributes), placeholder_attr_(placeholder_attr),
        splice_(splice_text_of(root_attributes)) {
    current_.reserve(html.size() + splice_.size());
  }

  // Callable on an rvalue only, because it moves the result out; a Marker serves one scan.
  MarkedHtml run() && {
    std::size_t position = 0;
    while (position < html_.size()) {
      const std::size_t open = html_.find('<', position);
      if (open == npos) {
        copy(position, html_.size());
        break;
      }
      copy(position, open);
      position = scan_markup(open);
    }
    // Pushed even when empty, so that a text ending in a placeholder still has a segment after it.
    result_.segments.push_back(std::move(current_));
    return std::move(result_);
  }

 private:
  std::size_t size() const { return html_.size(); }
  bool at_root() const { return depth_ == 0; }
  void copy(std::size_t from, std::size_t to) { current_.append(html_.data() + from, to - from); }

  // Just past `terminator` when found at `found`, else the end of the input.
  std::size_t end_after(std::size_t found, std::size_t terminator_length) const {
    return found == npos ? size() : found + terminator_length;
  }

  std::size_t skip_whitespace(std::size_t i) const {
    while (i < size() && is_html_whitespace(html_[i])) ++i;
    return i;
  }

  // Copies the construct that starts with the `<` at `p` and returns where text resumes.
  std::size_t scan_markup(std::size_t p) {
    const std::string_view rest = html_.substr(p);
    std::size_t end = 0;
    if (rest.starts_with("<!--")) {
      // Searched after the opener, so "<!-->" does not close itself.
      end = end_after(html_.find("-->", p + 4), 3);
    } else if (rest.starts_with("<![CDATA[")) {
      end = end_after(html_.find("]]>", p + 9), 3);
    } else if (rest.starts_with("<!") || rest.starts_with("<?")) {
      end = end_after(html_.find('>', p + 1), 1);
    } else if (rest.starts_with("</")) {
      return scan_end_tag(p);
    } else if (rest.size() > 1 && is_ascii_letter(rest[1])) {
      return scan_start_tag(p);
    } else {
      // A `<` that opens no known construct, as in `a < b`, is copied as text. Advancing by one
      // byte keeps the scan moving.
      current_ += '<';
      return p + 1;
    }
    copy(p, end);
    return end;
  }

  std::size_t scan_end_tag(std::size_t p) {
    std::size_t name_end = p + 2;
    while (name_end < size() && !is_html_whitespace(html_[name_end]) && html_[name_end] != '>') ++name_end;
    const std::size_t end = end_after(html_.find('>', name_end), 1);
    copy(p, end);
    // The count is never clamped: stray end tags push later root-level tags below the root.
    if (!is_void_element(html_.substr(p + 2, name_end - p - 2))) --depth_;
    return end;
  }

  // Returns offsets into the whole input. For `id="x"` at offset 0 the name is 0 to 2, the value 4
  // to 5 without its quotes, and the end is 6.
  AttributeSpan read_attribute(std::size_t i) const {
    const std::size_t name_start = i;
    while (i < size() && !is_html_whitespace(html_[i]) && html_[i] != '/' && html_[i] != '=' && html_[i] != '>') ++i;
    const std::size_t name_end = i;
    i = skip_whitespace(i);
    // Without a `=` the attribute ends at its name, not after the whitespace skipped to look for
    // one, so the splice lands directly behind the name.
    if (i == size() || html_[i] != '=') return {name_start, name_end, name_end, name_end, name_end};
    i = skip_whitespace(i + 1);
    if (i < size() && (html_[i] == '"' || html_[i] == '\'')) {
      const std::size_t close = html_.find(html_[i], i + 1);
      // An unclosed quote takes the rest of the input as its value, which also leaves the tag
      // without a `>`.
      if (close == npos) return {name_start, name_end, i + 1, size(), size()};
      return {name_start, name_end, i + 1, close, close + 1};
    }
    // Unquoted: a `/` belongs to the value, so "<a href=x/>" is not self-closing.
    const std::size_t value_start = i;
    while (i < size() && !is_html_whitespace(html_[i]) && html_[i] != '>') ++i;
    return {name_start, name_end, value_start, i, i};
  }

  // Just past the `>` of a whitespace-only `</template>` that follows `i`, or npos.
  std::size_t placeholder_close_end(std::size_t i) const {
    i = skip_whitespace(i);
    if (!html_.substr(i).starts_with("</")) return npos;
    i += 2;
    // Compares only the first eight bytes, so a longer name such as `templates` passes here; the
    // final test for `>` rejects it.
    if (!equals_ascii_case_insensitive(html_.substr(i, kPlaceholderElement.size()), kPlaceholderElement)) return npos;
    i = skip_whitespace(i + kPlaceholderElement.size());
    return i < size() && html_[i] == '>' ? i + 1 : npos;
  }

  std::size_t scan_start_tag(std::size_t p) {
    std::size_t i = p + 1;
    while (i < size() && !is_html_whitespace(html_[i]) && html_[i] != '/' && html_[i] != '>') ++i;
    const std::string_view name = html_.substr(p + 1, i - p - 1);
    // The splice goes after the name or the last attribute, before any trailing whitespace.
    std::size_t splice_point = i;
    // Stays at the end of the input when no `>` is found; the unfinished tag is then copied whole.
    std::size_t tag_end = size();
    bool self_closing = false;
    bool has_placeholder_attr = false;
    std::size_t id_start = 0;
    std::size_t id_end = 0;
    while (i < size()) {
      const char byte = html_[i];
      if (is_html_whitespace(byte)) {
        ++i;
      } else if (byte == '/') {
        if (i + 1 < size() && html_[i + 1] == '>') {
          self_closing = true;
          tag_end = i + 2;
          break;
        }
        // A `/` not directly followed by `>` is skipped like whitespace and does not move the
        // splice point.
        ++i;
      } else if (byte == '>') {
        tag_end = i + 1;
        break;
      } else {
        // Moves i forward each time: the byte here is either part of a name or a `=`, which is
        // consumed along with its value.
        const AttributeSpan attribute = read_attribute(i);
        const std::string_view attribute_name = html_.substr(attribute.name_start, attribute.name_end - attribute.name_start);
        if (equals_ascii_case_insensitive(attribute_name, placeholder_attr_)) {
          has_placeholder_attr = true;
          // When the attribute is repeated, the last one supplies the id. One without a value
          // gives an empty range and so an empty id.
          id_start = attribute.value_start;
          id_end = attribute.value_end;
        }
        splice_point = i = attribute.end;
      }
    }

    // Only an element closed right after its start tag, with at most whitespace between, is cut
    // out. With other content, or when self-closing, it falls through and is treated as an
    // ordinary tag.
    if (!self_closing && has_placeholder_attr && equals_ascii_case_insensitive(name, kPlaceholderElement)) {
      if (const std::size_t close_end = placeholder_close_end(tag_end); close_end != npos) {
        cut_placeholder(p, splice_point, close_end, html_.substr(id_start, id_end - id_start));
        return close_end;
      }
    }

    // With root attribute `a`, a root tag `<p class="x" >` becomes `<p class="x" a="" >`: the
    // bytes before and after the splice point are copied as they are.
    copy(p, splice_point);
    if (at_root()) current_ += splice_;
    copy(splice_point, tag_end);
    // These have no end tag to lower the depth again. scan_end_tag likewise ignores void names, so
    // `</br>` does not upset the count.
    if (self_closing || is_void_element(name)) return tag_end;
    if (is_raw_text_element(name)) return copy_raw_text(name, tag_end);
    ++depth_;
    return tag_end;
  }

  // Covers the element from its `<` at p to the end of its end tag, so the depth stays as it was.
  void cut_placeholder(std::size_t p, std::size_t splice_point, std::size_t end, std::string_view id) {
    MarkedPlaceholder placeholder;
    placeholder.id = id;
    placeholder.placeholder_html.reserve(end - p + splice_.size());
    placeholder.placeholder_html.append(html_.substr(p, splice_point - p));
    if (at_root()) {
      placeholder.placeholder_html += splice_;
      placeholder.added_attributes.assign(root_attributes_.begin(), root_attributes_.end());
    }
    placeholder.placeholder_html.append(html_.substr(splice_point, end - splice_point));
    result_.placeholders.push_back(std::move(placeholder));
    // Pushing one segment with each placeholder keeps the two lists in step; the exchange leaves
    // current_ empty for the text that follows.
    result_.segments.push_back(std::exchange(current_, std::string()));
  }

  // Copies a script, style, textarea or title body and its end tag untouched; the element
  // opens and closes here, so the depth stays.
  std::size_t copy_raw_text(std::string_view name, std::size_t q) {
    std::size_t end = size();
    // The size test keeps the name comparison inside the input. In a script body, `</b>` fails
    // that comparison and `</scripts>` fails the delimiter test below; the search goes on after
    // either. With no match, the body runs to the end of the input.
    for (std::size_t k = html_.find("</", q); k != npos && k + name.size() + 2 <= size(); k = html_.find("</", k + 2)) {
      const std::size_t after_name = k + 2 + name.size();
      if (!equals_ascii_case_insensitive(html_.substr(k + 2, name.size()), name)) continue;
      if (after_name < size() && !is_html_whitespace(html_[after_name]) && html_[after_name] != '/' &&
          html_[after_name] != '>') {
        continue;
      }
      end = end_after(html_.find('>', after_name), 1);
      break;
    }
    copy(q, end);
    return end;
  }

  std::string_view html_;
  std::span<const std::string_view> root_attributes_;
  std::string_view placeholder_attr_;
  std::string splice_;
  // Open elements. Wider than any input can drive it, so it never wraps.
  std::int64_t depth_ = 0;
  std::string current_;
  MarkedHtml result_;
};

}  // namespace

MarkedHtml mark_html(std::string_view html, const AttributeNames& root_attributes, std::string_view placeholder_attr) {
  return Marker(html, root_attributes.names(), placeholder_attr).run();
}

}  // namespace nelvo_html_transform
