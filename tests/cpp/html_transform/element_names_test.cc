/*
 * Checks how classify_element sorts element names into void, raw text, script, plaintext and
 * ordinary ones. Known names go in with varying letter case and in 8-, 16- and 32-bit units and
 * must give the same class; near misses must come out as ordinary.
 */
#include <gtest/gtest.h>

#include <string>

#include "html_transform/element_names.h"
#include "tag_vocabulary/tag_tables.h"

namespace {

using html_transform::classify_element;
using html_transform::ElementClass;

TEST(ElementNames, KnownNamesInAnyAsciiCaseAndUnitWidth) {
  for (std::string_view name : tag_vocabulary::kHtmlVoidElements) {
    std::string upper(name);
    // Taking 32 away turns 'b' (98) into 'B' (66), which works only while the table holds nothing
    // but lower-case ASCII letters.
    for (char& c : upper) c = static_cast<char>(c - 32);
    EXPECT_EQ(classify_element(name), ElementClass::void_element) << name;
    EXPECT_EQ(classify_element(std::string_view(upper)), ElementClass::void_element) << upper;
    const std::u16string wide(name.begin(), name.end());
    EXPECT_EQ(classify_element(std::u16string_view(wide)), ElementClass::void_element) << name;
  }
  for (std::string_view name :
       {"STYLE", "TextArea", "title", "xmp", "iframe", "noembed", "noframes", "NOSCRIPT"}) {
    EXPECT_EQ(classify_element(name), ElementClass::raw_text) << name;
    const std::u32string wide(name.begin(), name.end());
    EXPECT_EQ(classify_element(std::u32string_view(wide)), ElementClass::raw_text) << name;
  }
  EXPECT_EQ(classify_element(std::string_view("Script")), ElementClass::script);
  EXPECT_EQ(classify_element(std::u16string_view(u"plaintext")), ElementClass::plaintext);
}

TEST(ElementNames, EverythingElseIsOrdinary) {
  using namespace std::literals;
  // The substr views stop one byte short of "br" and "script" in memory, so a read past the view's
  // length would show up as a match. The sv suffix keeps NUL bytes: "br\0"sv has length 3.
  for (std::string_view name : {""sv, "b"sv, "div"sv, "brr"sv, "b\x72"sv.substr(0, 1), "textareas"sv, "textare"sv,
                                "textare\x07"sv, "scrip\xC3\xA9"sv, "plaintexts"sv, "noscrip"sv, "xm"sv,
                                "scr\x69pt"sv.substr(0, 5), "ifr@me"sv, "br\0"sv, "\0br"sv, "BR/"sv, "templates"sv}) {
    EXPECT_EQ(classify_element(name), ElementClass::ordinary) << name;
  }
  EXPECT_EQ(classify_element(std::u16string_view(u"b\u0152")), ElementClass::ordinary);  // 'r' + 0x100 * 0x52
  // Cut to 16 or 8 bits, 0x10062 becomes 0x62, which is 'b', so narrowing the units before
  // comparing would read "br" here.
  EXPECT_EQ(classify_element(std::u32string_view(U"\U00010062r")), ElementClass::ordinary);
}

}  // namespace
