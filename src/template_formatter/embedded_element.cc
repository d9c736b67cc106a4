/*
 * Works out from an element's name and attributes whether it holds a script or style body, and in
 * which language. The name fixes the kind and a default language; a single `type` attribute then
 * keeps that default or turns it into `Alternate`.
 */
#include "template_formatter/embedded_element.h"

#include <algorithm>

#include "template_formatter/tree_access.h"
#include "unicode/ascii.h"

namespace template_formatter {
namespace {

using template_tree::HtmlAttr;
using template_tree::HtmlAttrKind;

// The whole value must match, so `text/javascript; charset=utf-8` is not JavaScript here.
bool is_javascript_type(std::string_view value) {
  return std::ranges::any_of(kJavaScriptTypeValues, [&](std::string_view known) {
    return unicode::equals_ascii_case_insensitive(value, known);
  });
}

EmbeddedLanguage language_of_type(const HtmlAttr& type, EmbeddedElement element) {
  const EmbeddedLanguage default_language = element.language;
  // Only a static value can be compared; with `Alternate` the plan gives the body a notice, not a
  // request.
  if (type.kind != HtmlAttrKind::Static) return EmbeddedLanguage::Alternate;
  // A missing or blank value keeps the default: `type=" "` on a script still gives JavaScript.
  if (!type.inner_value) return default_language;
  const std::string_view value = unicode::trim_ascii_whitespace(token_text(*type.inner_value));
  if (value.empty()) return default_language;
  if (element.kind == EmbeddedRegionKind::StyleBody) {
    return unicode::equals_ascii_case_insensitive(value, "text/css") ? EmbeddedLanguage::Css
                                                                      : EmbeddedLanguage::Alternate;
  }
  return is_javascript_type(value) ? EmbeddedLanguage::JavaScript : EmbeddedLanguage::Alternate;
}

}  // namespace

std::optional<EmbeddedElement> classify_embedded_element(std::string_view name, std::span<const HtmlAttr> attributes) {
  EmbeddedElement element;
  if (unicode::equals_ascii_case_insensitive(name, "script")) {
    element = {EmbeddedRegionKind::ScriptBody, EmbeddedLanguage::JavaScript};
  } else if (unicode::equals_ascii_case_insensitive(name, "style")) {
    element = {EmbeddedRegionKind::StyleBody, EmbeddedLanguage::Css};
  } else {
    return std::nullopt;
  }
  const HtmlAttr* type = nullptr;
  for (const HtmlAttr& attr : attributes) {
    if (!unicode::equals_ascii_case_insensitive(token_text(attr.key), "type")) continue;
    // A second `type`, even one repeating the first value, makes the language `Alternate`.
    if (type != nullptr) return EmbeddedElement{element.kind, EmbeddedLanguage::Alternate};
    type = &attr;
  }
  if (type != nullptr) element.language = language_of_type(*type, element);
  return element;
}

}  // namespace template_formatter
