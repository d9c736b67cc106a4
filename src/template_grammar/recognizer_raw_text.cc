// The raw-text elements script, style, textarea and title: a start tag, a body of text pieces,
// interpolations and template comments, and the end tag of the same element.
#include "template_grammar/template_recognizer.h"

namespace template_grammar {

bool TemplateRecognizer::raw_text_element(const RawTextFamily& family) {
  // Without "<" the start tag's one record stands for the element; with "<" but another name,
  // the tag name's record one byte further on does, and makes the later records no-ops.
  if (!at("<")) return s_.fail<kNormal>(family.start_tag);
  if (!s_.matches_ascii_insensitive(s_.position() + 1, family.name)) return fail_after_angle(family.tag_name);
  return s_.rule<kNormal>(family.element, [&] {
    if (!raw_text_start_tag(family)) return false;
    body_boundaries_.clear();
    bool doomed = false;
    raw_text_content(family, &doomed);
    if (!doomed && raw_text_end_tag(family)) return true;
    // Every piece boundary of this body leads to the same missing end tag.
    mark_doomed(family, body_boundaries_);
    return false;
  });
}

bool TemplateRecognizer::raw_text_start_tag(const RawTextFamily& family) {
  if (!at("<")) return s_.fail<kNormal>(family.start_tag);
  return s_.rule<kNormal>(family.start_tag, [&] {
    return s_.literal('<') && raw_text_tag_name(family) && attributes_and_spacing() && s_.literal('>');
  });
}

bool TemplateRecognizer::raw_text_end_tag(const RawTextFamily& family) {
  if (!at("</")) return s_.fail<kNormal>(family.end_tag);
  return s_.rule<kNormal>(family.end_tag, [&] {
    return s_.literal("</") && raw_text_tag_name(family) && attributes_and_spacing() && s_.literal('>');
  });
}

// The body, piece by piece. Reaching a boundary already known to be doomed ends the body at once
// (through `doomed`): the rest would repeat, record for record, a body that found no end tag.
bool TemplateRecognizer::raw_text_content(const RawTextFamily& family, bool* doomed) {
  return s_.rule<kNormal>(family.content, [&] {
    for (;;) {
      const std::size_t boundary = s_.position();
      if (doomed != nullptr && is_doomed(family, boundary)) {
        *doomed = true;
        return true;
      }
      body_boundaries_.push_back(boundary);
      if (!(template_expression() || template_comment() || raw_text_piece(family))) return true;
    }
  });
}

bool TemplateRecognizer::raw_text_piece(const RawTextFamily& family) {
  return s_.rule<kAtomic>(family.text, [&] {
    const std::size_t from = s_.position();
    const std::size_t stop = raw_text_stop(family, from);
    if (stop == from) return false;
    s_.move_to(stop);
    return true;
  });
}

bool TemplateRecognizer::raw_text_tag_name(const RawTextFamily& family) {
  return s_.rule<kAtomic>(family.tag_name, [&] { return s_.literal_ascii_insensitive(family.name); });
}

// Where (!(end tag | "{{" | "{#") ANY)* stops when started at `from`. The end tag can only begin
// at "</" followed by the element's name; elsewhere its lookahead fails without a record.
std::size_t TemplateRecognizer::raw_text_stop(const RawTextFamily& family, std::size_t from) {
  peg::StopMemo& memo = raw_text_stops_[family.index];
  if (const auto known = memo.find(from)) return *known;
  const std::string_view text = s_.text();
  std::size_t at = from;
  while (at < text.size()) {
    const char byte = text[at];
    if (byte == '{') {
      if (at + 1 < text.size() && (text[at + 1] == '{' || text[at + 1] == '#')) break;
    } else if (byte == '<' && at + 1 < text.size() && text[at + 1] == '/' &&
               s_.matches_ascii_insensitive(at + 2, family.name)) {
      s_.move_to(at);
      if (!s_.lookahead(false, [&] { return raw_text_end_tag(family); })) break;
    }
    ++at;
  }
  s_.add_steps(at - from);
  memo.remember(from, at);
  return at;
}

bool TemplateRecognizer::is_doomed(const RawTextFamily& family, std::size_t position) const {
  return position < doomed_.size() && (doomed_[position] >> family.index & 1) != 0;
}

void TemplateRecognizer::mark_doomed(const RawTextFamily& family, const std::vector<std::size_t>& positions) {
  if (doomed_.empty()) doomed_.assign(s_.text().size() + 1, 0);
  for (const std::size_t position : positions) doomed_[position] |= static_cast<std::uint8_t>(1u << family.index);
}

}  // namespace template_grammar
