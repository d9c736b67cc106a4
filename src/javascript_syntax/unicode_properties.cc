/*
 * Decides whether a name, or a name with a value, may stand inside `\p{...}`. General categories,
 * binary properties and properties of strings are looked up in fixed sorted tables, while script
 * names are put to ICU after a small table of scripts it may lack. Matching is exact in case and
 * underscores on each path, and no state is kept between calls.
 */
#include "javascript_syntax/unicode_properties.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <string>

namespace javascript_syntax {
namespace {

// General_Category values with every alias. Sorted, for a binary search.
constexpr std::string_view kGeneralCategories[] = {
    "C",  "Cased_Letter", "Cc", "Cf", "Close_Punctuation", "Cn", "Co", "Combining_Mark", "Connector_Punctuation",
    "Control", "Cs", "Currency_Symbol", "Dash_Punctuation", "Decimal_Number", "Enclosing_Mark",
    "Final_Punctuation", "Format", "Initial_Punctuation", "L", "LC", "Letter", "Letter_Number", "Line_Separator",
    "Ll", "Lm", "Lo", "Lowercase_Letter", "Lt", "Lu", "M", "Mark", "Math_Symbol", "Mc", "Me", "Mn",
    "Modifier_Letter", "Modifier_Symbol", "N", "Nd", "Nl", "No", "Nonspacing_Mark", "Number", "Open_Punctuation",
    "Other", "Other_Letter", "Other_Number", "Other_Punctuation", "Other_Symbol", "P", "Paragraph_Separator", "Pc",
    "Pd", "Pe", "Pf", "Pi", "Po", "Private_Use", "Ps", "Punctuation", "S", "Sc", "Separator", "Sk", "Sm", "So",
    "Space_Separator", "Spacing_Mark", "Surrogate", "Symbol", "Titlecase_Letter", "Unassigned", "Uppercase_Letter",
    "Z", "Zl", "Zp", "Zs", "cntrl", "digit", "punct",
};

// Binary properties with their short aliases. Sorted.
constexpr std::string_view kBinaryProperties[] = {
    "AHex", "ASCII", "ASCII_Hex_Digit", "Alpha", "Alphabetic", "Any", "Assigned", "Bidi_C", "Bidi_Control",
    "Bidi_M", "Bidi_Mirrored", "CI", "CWCF", "CWCM", "CWKCF", "CWL", "CWT", "CWU", "Case_Ignorable", "Cased",
    "Changes_When_Casefolded", "Changes_When_Casemapped", "Changes_When_Lowercased", "Changes_When_NFKC_Casefolded",
    "Changes_When_Titlecased", "Changes_When_Uppercased", "DI", "Dash", "Default_Ignorable_Code_Point", "Dep",
    "Deprecated", "Dia", "Diacritic", "EBase", "EComp", "EMod", "EPres", "Emoji", "Emoji_Component",
    "Emoji_Modifier", "Emoji_Modifier_Base", "Emoji_Presentation", "Ext", "ExtPict", "Extended_Pictographic",
    "Extender", "Gr_Base", "Gr_Ext", "Grapheme_Base", "Grapheme_Extend", "Hex", "Hex_Digit", "IDC", "IDS", "IDSB",
    "IDST", "IDS_Binary_Operator", "IDS_Trinary_Operator", "ID_Continue", "ID_Start", "Ideo", "Ideographic",
    "Join_C", "Join_Control", "LOE", "Logical_Order_Exception", "Lower", "Lowercase", "Math", "NChar",
    "Noncharacter_Code_Point", "Pat_Syn", "Pat_WS", "Pattern_Syntax", "Pattern_White_Space", "QMark",
    "Quotation_Mark", "RI", "Radical", "Regional_Indicator", "SD", "STerm", "Sentence_Terminal", "Soft_Dotted",
    "Term", "Terminal_Punctuation", "UIdeo", "Unified_Ideograph", "Upper", "Uppercase", "VS", "Variation_Selector",
    "White_Space", "XIDC", "XIDS", "XID_Continue", "XID_Start", "space",
};

// Sorted like the tables above, and sharing no name with them, so a name found here is never also
// a lone property.
constexpr std::string_view kPropertiesOfStrings[] = {
    "Basic_Emoji", "Emoji_Keycap_Sequence", "RGI_Emoji", "RGI_Emoji_Flag_Sequence", "RGI_Emoji_Modifier_Sequence",
    "RGI_Emoji_Tag_Sequence", "RGI_Emoji_ZWJ_Sequence",
};

template <std::size_t N>
bool contains(const std::string_view (&sorted)[N], std::string_view name) {
  // The search compares bytes, so capitals sort before the underscore and small letters: "LC"
  // stands before "Letter". An entry added out of that order can make itself or its neighbours
  // impossible to find.
  return std::binary_search(std::begin(sorted), std::end(sorted), name);
}

// The scripts of Unicode 16 and 17, long and short names, which the ICU of the build may not know
// yet (regular expressions follow the Unicode version of the identifier tables). Sorted.
constexpr std::string_view kNewerScripts[] = {
    "Berf", "Beria_Erfe", "Gara", "Garay", "Gukh", "Gurung_Khema", "Kirat_Rai", "Krai", "Ol_Onal", "Onao", "Sidetic",
    "Sidt", "Sunu", "Sunuwar", "Tai_Yo", "Tayo", "Todhri", "Todr", "Tolong_Siki", "Tols", "Tulu_Tigalari", "Tutg",
};

// A script's short or long name (or a listed alias) as the Unicode data spells it. The character
// database names the scripts; Katakana_Or_Hiragana has no characters and is not a value here.
bool is_script(std::string_view value) {
  // Asked first, so that the answer for these scripts does not depend on the ICU version in use.
  if (contains(kNewerScripts, value)) return true;
  // ICU takes a C string and a view need not end in a null byte, hence the copy.
  std::string name(value);
  // This lookup is loose: ICU ignores case, spaces, hyphens and underscores, so "latin" finds the
  // script too. It only narrows the search to one script; the loop below settles the spelling.
  int32_t script = u_getPropertyValueEnum(UCHAR_SCRIPT, name.c_str());
  if (script == UCHAR_INVALID_CODE || script == USCRIPT_KATAKANA_OR_HIRAGANA) return false;
  // Choice 0 is the short name, 1 the long name, and further aliases follow. For the Latin script
  // "Latn" and "Latin" match exactly, while "latin" matches neither and is refused. A null alias
  // only means that this choice has no name, so the loop goes on to the next.
  for (int choice = U_SHORT_PROPERTY_NAME; choice < 8; ++choice) {
    const char* alias = u_getPropertyValueName(UCHAR_SCRIPT, script, static_cast<UPropertyNameChoice>(choice));
    if (alias != nullptr && name == alias) return true;
  }
  return false;
}

}  // namespace

// `Script` and `Script_Extensions` share one set of values. Any other name is refused, so a binary
// property cannot be given a value here.
bool is_valid_property_value(std::string_view name, std::string_view value) {
  if (name == "General_Category" || name == "gc") return contains(kGeneralCategories, value);
  if (name == "Script" || name == "sc" || name == "Script_Extensions" || name == "scx") return is_script(value);
  return false;
}

// A script needs its `Script=` or `scx=` prefix: "Lu" and "Alphabetic" pass here, but "Latin" does
// not.
bool is_lone_property(std::string_view name) {
  return contains(kGeneralCategories, name) || contains(kBinaryProperties, name);
}

bool is_property_of_strings(std::string_view name) { return contains(kPropertiesOfStrings, name); }

}  // namespace javascript_syntax
