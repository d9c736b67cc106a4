/*
 * Finds the writing direction of a script, or of a locale by way of its script. A locale's script
 * comes from its own subtag or from ICU's likely-subtags table, and is then looked up in two fixed
 * lists, one for each direction. The table is opened on first need and kept for the rest of the
 * process; if it cannot be opened, only a locale with a script subtag can get a direction.
 */
#include "icu_locale/locale_direction.h"

#include <unicode/uloc.h>
#include <unicode/ures.h>

#include <algorithm>
#include <array>
#include <string>

#include "icu_locale/icu_setup.h"

namespace icu_locale {
namespace {

// Both lists sorted by byte order, searched by bisection.
constexpr std::array<std::string_view, 140> kLeftToRightScripts = {
    "Aghb", "Ahom", "Armn", "Bali", "Bamu", "Bass", "Batk", "Beng", "Berf", "Bhks", "Bopo", "Brah", "Bugi",
    "Buhd", "Cakm", "Cans", "Cari", "Cham", "Cher", "Copt", "Cpmn", "Cyrl", "Deva", "Diak", "Dogr", "Dsrt",
    "Dupl", "Egyp", "Elba", "Ethi", "Geor", "Glag", "Gong", "Gonm", "Goth", "Gran", "Grek", "Gujr", "Gukh",
    "Guru", "Hanb", "Hang", "Hani", "Hano", "Hans", "Hant", "Hira", "Hluw", "Hmng", "Hmnp", "Ital", "Jamo",
    "Java", "Jpan", "Kali", "Kana", "Kawi", "Khmr", "Khoj", "Kits", "Knda", "Kore", "Krai", "Kthi", "Lana",
    "Laoo", "Latn", "Lepc", "Limb", "Lina", "Linb", "Lisu", "Lyci", "Mahj", "Maka", "Marc", "Medf", "Mlym",
    "Modi", "Mong", "Mroo", "Mtei", "Mult", "Mymr", "Nagm", "Nand", "Newa", "Nshu", "Ogam", "Olck", "Onao",
    "Orya", "Osge", "Osma", "Pauc", "Perm", "Phag", "Plrd", "Rjng", "Runr", "Saur", "Sgnw", "Shaw", "Shrd",
    "Sidd", "Sind", "Sinh", "Sora", "Soyo", "Sund", "Sunu", "Sylo", "Tagb", "Takr", "Tale", "Talu", "Taml",
    "Tang", "Tavt", "Tayo", "Telu", "Tfng", "Tglg", "Thai", "Tibt", "Tirh", "Tnsa", "Todr", "Tols", "Toto",
    "Tutg", "Ugar", "Vaii", "Vith", "Wara", "Wcho", "Xpeo", "Xsux", "Yiii", "Zanb"};

constexpr std::array<std::string_view, 37> kRightToLeftScripts = {
    "Adlm", "Arab", "Armi", "Avst", "Chrs", "Cprt", "Elym", "Gara", "Hatr", "Hebr", "Hung", "Khar", "Lydi",
    "Mand", "Mani", "Mend", "Merc", "Mero", "Narb", "Nbat", "Nkoo", "Orkh", "Ougr", "Palm", "Phli", "Phlp",
    "Phnx", "Prti", "Rohg", "Samr", "Sarb", "Sidt", "Sogd", "Sogo", "Syrc", "Thaa", "Yezi"};

// Bisection could miss entries in an unsorted list, so a misplaced code stops the build. So does
// an array size larger than the number of codes, since the empty views that fill the end sort
// before the rest.
static_assert(std::is_sorted(kLeftToRightScripts.begin(), kLeftToRightScripts.end()));
static_assert(std::is_sorted(kRightToLeftScripts.begin(), kRightToLeftScripts.end()));

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view script) {
  return std::binary_search(list.begin(), list.end(), script);
}

// ICU's likely-subtags table, keyed "az", "az_IQ", "und_EG"; opened once under the compiler's
// one-time guard and then only read, by any thread.
const UResourceBundle* likely_subtags() {
  static const UResourceBundle* const table = [] {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* bundle = ures_openDirect(nullptr, "likelySubtags", &status);
    // A failure is remembered as null: the table is not tried again, and likely_script then finds
    // nothing for every key.
    if (failed(status)) {
      ures_close(bundle);
      return static_cast<UResourceBundle*>(nullptr);
    }
    return bundle;
  }();
  return table;
}

// The script of the likely subtags stored under `key`, or "" when the table has no entry.
std::string likely_script(const std::string& key) {
  const UResourceBundle* table = likely_subtags();
  if (table == nullptr) return {};
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const UChar* value = ures_getStringByKey(table, key.c_str(), &length, &status);
  if (failed(status) || value == nullptr) return {};
  std::string id;
  // Locale identifiers are plain ASCII, so each UTF-16 unit narrows to one char unchanged. An
  // entry such as "ar_Arab_EG" then yields "Arab".
  for (int32_t i = 0; i < length; ++i) id.push_back(static_cast<char>(value[i]));
  char script[ULOC_SCRIPT_CAPACITY] = {};
  status = U_ZERO_ERROR;
  uloc_getScript(id.c_str(), script, ULOC_SCRIPT_CAPACITY, &status);
  if (failed(status)) return {};
  return script;
}

std::string script_of(const icu::Locale& locale) {
  // A script subtag ends the search even if it has no direction: "ar-Zyyy" gets none, though "ar"
  // alone is right to left.
  if (const char* own = locale.getScript(); own[0] != '\0') return own;
  const std::string language = locale.getLanguage();
  const std::string region = locale.getCountry();
  const bool has_language = !language.empty() && language != "und";
  if (has_language && !region.empty()) {
    // The pair goes first because a region can change the script: "az" is Latin, but "az_IQ" is
    // Arabic.
    if (std::string script = likely_script(language + "_" + region); !script.empty()) return script;
  }
  if (has_language) {
    if (std::string script = likely_script(language); !script.empty()) return script;
  }
  // Reached for a locale without a usable language, such as "und-EG", or one whose language gave
  // no script above.
  if (!region.empty()) return likely_script("und_" + region);
  return {};
}

}  // namespace

std::string_view direction_name(TextDirection direction) {
  return direction == TextDirection::ltr ? "ltr" : "rtl";
}

std::optional<TextDirection> script_direction(std::string_view script) {
  // The comparison is by exact bytes, so "arab" is in neither list and has no direction.
  if (contains(kLeftToRightScripts, script)) return TextDirection::ltr;
  if (contains(kRightToLeftScripts, script)) return TextDirection::rtl;
  return std::nullopt;
}

std::optional<TextDirection> locale_direction(const icu::Locale& canonical) {
  const std::string script = script_of(canonical);
  if (script.empty()) return std::nullopt;
  return script_direction(script);
}

}  // namespace icu_locale
