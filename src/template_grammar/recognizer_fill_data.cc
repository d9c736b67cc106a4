// The data binding of an n-fill tag: one name, or a destructuring pattern { a, b as c, **rest }.
#include "template_grammar/template_recognizer.h"
#include "unicode/properties.h"

namespace template_grammar {

bool TemplateRecognizer::fill_data_pattern() {
  return s_.rule<kCompound>(Rule::fill_data_pattern, [&] {
    // The closing eoi() refuses leftovers such as the "b" in "a b".
    return s_.start_of_input() && fill_data_ws() && (fill_data_destructure() || fill_data_identifier()) &&
           fill_data_ws() && eoi();
  });
}

bool TemplateRecognizer::fill_data_destructure() {
  return s_.rule<kNormal>(Rule::fill_data_destructure, [&] {
    if (!(s_.literal('{') && fill_data_ws() && fill_data_item())) return false;
    s_.repeat([&] {
      // A round that finds a comma but no item has to be undone as a whole, which leaves a
      // trailing comma to the optional match below.
      return s_.sequence([&] { return fill_data_ws() && s_.literal(',') && fill_data_ws() && fill_data_item(); });
    });
    // These results are ignored because each part is optional: "{ a }" and "{ a, }" match, while
    // "{ }" and "{ a,, }" do not.
    fill_data_ws();
    s_.literal(',');
    fill_data_ws();
    return s_.literal('}');
  });
}

bool TemplateRecognizer::fill_data_item() {
  // The grammar does not limit where or how often a "**" item appears in the list.
  return s_.rule<kNormal>(Rule::fill_data_item, [&] { return fill_data_rest() || fill_data_field(); });
}

bool TemplateRecognizer::fill_data_rest() {
  return s_.rule<kNormal>(Rule::fill_data_rest,
                          [&] { return s_.literal("**") && fill_data_ws() && fill_data_identifier(); });
}

bool TemplateRecognizer::fill_data_field() {
  return s_.rule<kNormal>(Rule::fill_data_field, [&] {
    if (!fill_data_identifier()) return false;
    // The alias is optional, so its failure leaves a plain name. In "{ a asb }" the space required
    // after "as" is absent, the field is just "a", and the missing comma then fails the pattern.
    s_.sequence([&] {
      return fill_data_ws_required() && s_.literal("as") && fill_data_ws_required() && fill_data_identifier();
    });
    return true;
  });
}

// ("_" | XID_Start) ("_" | XID_Continue)*
bool TemplateRecognizer::fill_data_identifier() {
  // No word is reserved here, so "as" is itself a valid name.
  return s_.rule<kAtomic>(Rule::fill_data_identifier, [&] {
    if (!s_.character_if([](char32_t c) { return c == U'_' || unicode::is_xid_start(c); })) return false;
    while (s_.character_if([](char32_t c) { return c == U'_' || unicode::is_xid_continue(c); })) {
    }
    return true;
  });
}

bool TemplateRecognizer::fill_data_ws() {
  // Succeeds even on no whitespace, so it never stops an && chain.
  return s_.silent([&] { return skip_whitespace(); });
}

bool TemplateRecognizer::fill_data_ws_required() {
  // Needs at least one whitespace character, which keeps "as" apart from the names around it.
  return s_.silent([&] { return whitespace() && skip_whitespace(); });
}

}  // namespace template_grammar
