// The top of the template grammar: the template, its elements, and the markup blocks whose
// bodies are not examined (comments, directives, processing instructions, raw blocks).
#include <algorithm>

#include "template_grammar/template_recognizer.h"

namespace template_grammar {

bool TemplateRecognizer::eoi() {
  return s_.rule<kNormal>(Rule::EOI, [&] { return s_.at_end(); });
}

bool TemplateRecognizer::template_rule() {
  return s_.rule<kCompound>(Rule::template_, [&] {
    s_.repeat([&] { return template_element(); });
    return eoi();
  });
}

bool TemplateRecognizer::template_element() {
  return s_.rule<kNormal>(Rule::template_element, [&] {
    // Without records, the alternatives that cannot start with the next byte need not be tried:
    // they would fail without a trace. Markup starts with "<", interpolations and comments with "{".
    if (!s_.keeps_records()) {
      const int byte = s_.current_byte();
      if (byte == '{') return template_expression() || template_comment() || text();
      if (byte != '<') return text();
      // Text never starts with "<" and a letter, "/", "!" or "?".
      const int next = s_.byte_at(s_.position() + 1);
      if (next == '!') return html_comment() || html_directive();
      if (next == '?') return html_processing_instruction();
      if (next == '/') return html_tag();
      if (is_ascii_letter(next)) return html_raw() || html_text_container() || html_tag();
      return text();
    }
    return html_comment() || html_directive() || html_processing_instruction() || html_raw() ||
           html_text_container() || html_tag() || template_expression() || template_comment() || text();
  });
}

bool TemplateRecognizer::html_comment() {
  if (!at("<!--")) return s_.fail<kNormal>(Rule::html_comment);
  return s_.rule<kNormal>(Rule::html_comment,
                          [&] { return s_.literal("<!--") && html_comment_content() && s_.literal("-->"); });
}

bool TemplateRecognizer::html_comment_content() {
  return s_.rule<kAtomic>(Rule::html_comment_content, [&] {
    const std::size_t close = comment_close_.find(s_.position());
    s_.move_to(close == peg::SubstringFinder::npos ? s_.text().size() : close);
    return true;
  });
}

bool TemplateRecognizer::html_directive() {
  if (!at("<!")) return s_.fail<kAtomic>(Rule::html_directive);
  return s_.rule<kAtomic>(Rule::html_directive,
                          [&] { return s_.literal("<!") && directive_content() && s_.literal('>'); });
}

bool TemplateRecognizer::directive_content() {
  return s_.rule<kAtomic>(Rule::directive_content, [&] {
    const std::size_t close = angle_close_.find(s_.position());
    s_.move_to(close == peg::SubstringFinder::npos ? s_.text().size() : close);
    return true;
  });
}

bool TemplateRecognizer::html_processing_instruction() {
  if (!at("<?")) return s_.fail<kAtomic>(Rule::html_processing_instruction);
  return s_.rule<kAtomic>(Rule::html_processing_instruction,
                          [&] { return s_.literal("<?") && processing_instruction_content() && s_.literal('>'); });
}

bool TemplateRecognizer::processing_instruction_content() {
  return s_.rule<kAtomic>(Rule::processing_instruction_content, [&] {
    const std::size_t close = angle_close_.find(s_.position());
    s_.move_to(close == peg::SubstringFinder::npos ? s_.text().size() : close);
    return true;
  });
}

bool TemplateRecognizer::html_raw() {
  // Without "<" the start tag fails at once, and its one record stands for html_raw.
  if (!at("<")) return s_.fail<kNormal>(Rule::html_raw_start_tag);
  // With "<" and another name, the tag name's record one byte further on stands for both.
  if (!s_.text().substr(s_.position() + 1).starts_with("n-raw")) return fail_after_angle(Rule::html_raw_tag_name);
  return s_.rule<kNormal>(Rule::html_raw,
                          [&] { return html_raw_start_tag() && html_raw_content() && html_raw_end_tag(); });
}

// The effect of a start tag rule that fails at its atomic tag name, just after the "<" it matched.
bool TemplateRecognizer::fail_after_angle(Rule tag_name) {
  const std::size_t angle = s_.position();
  s_.move_to(angle + 1);
  s_.fail<kAtomic>(tag_name);
  s_.move_to(angle);
  return false;
}

bool TemplateRecognizer::html_raw_start_tag() {
  if (!at("<")) return s_.fail<kNormal>(Rule::html_raw_start_tag);
  return s_.rule<kNormal>(Rule::html_raw_start_tag, [&] {
    return s_.literal('<') && html_raw_tag_name() && attributes_and_spacing() && s_.literal('>');
  });
}

bool TemplateRecognizer::html_raw_end_tag() {
  if (!at("</")) return s_.fail<kNormal>(Rule::html_raw_end_tag);
  return s_.rule<kNormal>(Rule::html_raw_end_tag, [&] {
    return s_.literal("</") && html_raw_tag_name() && attributes_and_spacing() && s_.literal('>');
  });
}

// The body runs up to the first place where a complete end tag matches, or to the end of the text.
bool TemplateRecognizer::html_raw_content() {
  return s_.rule<kAtomic>(Rule::html_raw_content, [&] {
    s_.move_to(raw_block_end(s_.position()));
    return true;
  });
}

// Where (!html_raw_end_tag ANY)* stops when started at `from`. Only a "</n-raw" can begin an end
// tag, so the lookahead runs at those places only; elsewhere it fails without recording anything.
std::size_t TemplateRecognizer::raw_block_end(std::size_t from) {
  if (const auto known = raw_block_ends_.find(from)) return *known;
  const std::size_t size = s_.text().size();
  std::size_t stop = size;
  for (std::size_t candidate = raw_block_close_.find(from); candidate != peg::SubstringFinder::npos;
       candidate = raw_block_close_.find(candidate + 1)) {
    s_.move_to(candidate);
    if (!s_.lookahead(false, [&] { return html_raw_end_tag(); })) {
      stop = candidate;
      break;
    }
  }
  raw_block_ends_.remember(from, stop);
  return stop;
}

bool TemplateRecognizer::html_raw_tag_name() {
  if (!at("n-raw")) return s_.fail<kAtomic>(Rule::html_raw_tag_name);
  return s_.rule<kAtomic>(Rule::html_raw_tag_name, [&] { return s_.literal("n-raw"); });
}

bool TemplateRecognizer::html_text_container() {
  // Without "<" each element fails with one record (its start tag's); four make way for this rule.
  if (!at("<")) return s_.fail<kNormal>(Rule::html_text_container);
  // Without records, when no family's name follows the "<" the attempt would leave no trace.
  const auto named = [&](const RawTextFamily& family) {
    return s_.matches_ascii_insensitive(s_.position() + 1, family.name);
  };
  if (!s_.keeps_records()) {
    const int letter = s_.byte_at(s_.position() + 1) | 0x20;  // every family's name starts with s or t
    if ((letter != 's' && letter != 't') || std::ranges::none_of(kRawTextFamilies, named)) return false;
  }
  return s_.rule<kNormal>(Rule::html_text_container, [&] {
    for (const RawTextFamily& family : kRawTextFamilies) {
      if (raw_text_element(family)) return true;
    }
    return false;
  });
}

}  // namespace template_grammar
