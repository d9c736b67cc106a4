#pragma once
// Which elements hold a script or style body, and in which language, so that an outside
// formatter may be offered the body.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "template_tree/syntax_tree.h"

namespace template_formatter {

enum class EmbeddedLanguage : std::uint8_t {
  JavaScript = 0,
  Css = 1,
  Alternate = 2,  // a body in no language the formatter supports
};

enum class EmbeddedRegionKind : std::uint8_t { ScriptBody = 0, StyleBody = 1 };

// Python's names of the values, indexed by value; `Alternate` has none (None in Python).
inline constexpr std::array<std::string_view, 2> kEmbeddedLanguageNames = {"javascript", "css"};
inline constexpr std::array<std::string_view, 2> kEmbeddedRegionKindNames = {"script-body", "style-body"};

// The `type` values that mark a script as JavaScript, compared after ASCII lower-casing: "module"
// and the JavaScript MIME type essences of the HTML standard.
inline constexpr std::array<std::string_view, 17> kJavaScriptTypeValues = {
    "module",
    "text/javascript",
    "text/javascript1.0",
    "text/javascript1.1",
    "text/javascript1.2",
    "text/javascript1.3",
    "text/javascript1.4",
    "text/javascript1.5",
    "text/ecmascript",
    "text/jscript",
    "text/livescript",
    "text/x-ecmascript",
    "text/x-javascript",
    "application/javascript",
    "application/ecmascript",
    "application/x-javascript",
    "application/x-ecmascript",
};

struct EmbeddedElement {
  EmbeddedRegionKind kind;
  EmbeddedLanguage language;
  friend bool operator==(const EmbeddedElement&, const EmbeddedElement&) = default;
};

// A `script` or `style` element (any ASCII case) and the language its one `type` attribute
// names; none for any other element.
std::optional<EmbeddedElement> classify_embedded_element(std::string_view name,
                                                         std::span<const template_tree::HtmlAttr> attributes);

}  // namespace template_formatter
