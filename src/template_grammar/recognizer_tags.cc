// Element tags with their names, attributes, and the whitespace and template comments between them.
#include "template_grammar/template_recognizer.h"

namespace template_grammar {
namespace {

bool is_whitespace_byte(int byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// Scans name or value characters from `from`: every character except whitespace, the bytes that
// `stops` lists, and a "{" that begins "{#". Returns where the run ends.
template <typename Stops>
std::size_t scan_run(std::string_view text, std::size_t from, Stops stops) {
  std::size_t at = from;
  while (at < text.size()) {
    const char byte = text[at];
    if (is_whitespace_byte(static_cast<unsigned char>(byte)) || stops(byte)) break;
    if (byte == '{' && at + 1 < text.size() && text[at + 1] == '#') break;
    ++at;  // stop bytes are ASCII, so stepping over the bytes of a longer character is safe
  }
  return at;
}

bool is_name_stop(char byte) { return byte == '=' || byte == '/' || byte == '>' || byte == '<'; }

bool is_unquoted_stop(char byte) {
  return byte == '"' || byte == '\'' || byte == '=' || byte == '<' || byte == '>';
}

}  // namespace

bool TemplateRecognizer::html_tag() {
  // Without "<" the three tags fail at once, and their three records make way for this rule
  // (outside atomic mode, where the compound tags would record and html_tag would not).
  if (!at("<") && s_.atomicity() != peg::Atomicity::atomic) return s_.fail<kNormal>(Rule::html_tag);
  return s_.rule<kNormal>(Rule::html_tag, [&] {
    // Without records, "</" rules out the other two tags, whose name must start with a letter.
    if (!s_.keeps_records() && at("</")) return html_end_tag();
    return html_start_tag() || html_end_tag() || html_self_closing_tag();
  });
}

bool TemplateRecognizer::html_start_tag() {
  if (!at("<")) return s_.fail<kCompound>(Rule::html_start_tag);
  return s_.rule<kCompound>(Rule::html_start_tag, [&] {
    return s_.literal('<') && html_tag_name() && attributes_and_spacing() && s_.literal('>');
  });
}

bool TemplateRecognizer::html_end_tag() {
  if (!at("</")) return s_.fail<kCompound>(Rule::html_end_tag);
  return s_.rule<kCompound>(Rule::html_end_tag, [&] {
    return s_.literal("</") && html_tag_name() && attributes_and_spacing() && s_.literal('>');
  });
}

bool TemplateRecognizer::html_self_closing_tag() {
  if (!at("<")) return s_.fail<kCompound>(Rule::html_self_closing_tag);
  return s_.rule<kCompound>(Rule::html_self_closing_tag, [&] {
    return s_.literal('<') && html_tag_name() && attributes_and_spacing() && s_.literal("/>");
  });
}

// (spacing_with_whitespace html_attribute)* spacing*, shared by every tag rule. Always matches.
bool TemplateRecognizer::attributes_and_spacing() {
  // Neither spacing nor an attribute starts with "/" or ">", where tags end: without records,
  // the attempts there need not be made.
  const auto at_tag_end = [&] {
    const int byte = s_.current_byte();
    return !s_.keeps_records() && (byte == '>' || byte == '/');
  };
  s_.repeat([&] {
    return !at_tag_end() && s_.sequence([&] { return spacing_with_whitespace() && html_attribute(); });
  });
  if (!at_tag_end()) s_.repeat([&] { return spacing(); });
  return true;
}

bool TemplateRecognizer::html_tag_name() {
  if (!is_ascii_letter(s_.current_byte())) return s_.fail<kAtomic>(Rule::html_tag_name);
  return s_.rule<kAtomic>(Rule::html_tag_name, [&] {
    s_.move_to(scan_run(s_.text(), s_.position() + 1, [](char byte) { return byte == '/' || byte == '>'; }));
    return true;
  });
}

bool TemplateRecognizer::html_attribute() {
  return s_.rule<kNormal>(Rule::html_attribute, [&] {
    if (!(html_meta_attribute_name() || html_attribute_name())) return false;
    html_attribute_value();
    return true;
  });
}

bool TemplateRecognizer::html_meta_attribute_name() {
  if (!at("#n-")) return s_.fail<kAtomic>(Rule::html_meta_attribute_name);
  return s_.rule<kAtomic>(Rule::html_meta_attribute_name, [&] {
    s_.literal("#n-");
    s_.move_to(scan_run(s_.text(), s_.position(), is_name_stop));
    return true;
  });
}

bool TemplateRecognizer::html_attribute_name() {
  return s_.rule<kAtomic>(Rule::html_attribute_name, [&] {
    const std::size_t end = scan_run(s_.text(), s_.position(), is_name_stop);
    if (end == s_.position()) return false;
    s_.move_to(end);
    return true;
  });
}

bool TemplateRecognizer::html_attribute_value() {
  return s_.rule<kNormal>(Rule::html_attribute_value, [&] {
    skip_whitespace();
    if (!s_.literal('=')) return false;
    skip_whitespace();
    return double_quoted_value() || single_quoted_value() || unquoted_value();
  });
}

bool TemplateRecognizer::double_quoted_value() {
  if (!at("\"")) return s_.fail<kAtomic>(Rule::double_quoted_value);
  return s_.rule<kAtomic>(Rule::double_quoted_value, [&] {
    if (!s_.literal('"')) return false;
    const std::size_t close = double_quote_.find(s_.position());
    if (close == peg::SubstringFinder::npos) return false;
    s_.move_to(close + 1);
    return true;
  });
}

bool TemplateRecognizer::single_quoted_value() {
  if (!at("'")) return s_.fail<kAtomic>(Rule::single_quoted_value);
  return s_.rule<kAtomic>(Rule::single_quoted_value, [&] {
    if (!s_.literal('\'')) return false;
    const std::size_t close = single_quote_.find(s_.position());
    if (close == peg::SubstringFinder::npos) return false;
    s_.move_to(close + 1);
    return true;
  });
}

bool TemplateRecognizer::unquoted_value() {
  return s_.rule<kAtomic>(Rule::unquoted_value, [&] {
    const std::size_t end = scan_run(s_.text(), s_.position(), is_unquoted_stop);
    if (end == s_.position()) return false;
    s_.move_to(end);
    return true;
  });
}

bool TemplateRecognizer::spacing() {
  return s_.rule<kCompound>(Rule::spacing, [&] { return whitespace() || template_comment(); });
}

// (template_comment* WHITESPACE template_comment*)+
bool TemplateRecognizer::spacing_with_whitespace() {
  return s_.rule<kCompound>(Rule::spacing_with_whitespace, [&] {
    if (!s_.keeps_records()) {
      // The runs take every comment and whitespace in a row, and need one whitespace among them.
      bool whitespace_seen = false;
      for (;;) {
        if (whitespace()) {
          whitespace_seen = true;
        } else if (!template_comment()) {
          return whitespace_seen;
        }
      }
    }
    const auto run = [&] {
      return s_.sequence([&] {
        s_.repeat([&] { return template_comment(); });
        if (!whitespace()) return false;
        s_.repeat([&] { return template_comment(); });
        return true;
      });
    };
    if (!run()) return false;
    s_.repeat(run);
    return true;
  });
}

}  // namespace template_grammar
