#include "icu_locale/data_fallback.h"

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/udata.h>
#include <unicode/ures.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "icu_locale/icu_setup.h"

namespace icu_locale {
namespace {

// What ICU's fallback reads, from ICU's own data: sorted, made once and never destroyed.
struct FallbackTables {
  std::vector<std::string> bundles;                          // every tree's bundles and aliases
  std::vector<std::pair<std::string, std::string>> parents;  // child, parent
  std::vector<std::string> plural_names;                     // the keys of the cardinal rules
};

void sort_unique(std::vector<std::string>& names) {
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

// The keys of the table `key` of `bundle`.
void add_keys(UResourceBundle* bundle, const char* key, std::vector<std::string>& out) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* table = ures_getByKey(bundle, key, nullptr, &status);
  while (!failed(status) && ures_hasNext(table)) {
    UResourceBundle* entry = ures_getNextResource(table, nullptr, &status);
    if (!failed(status)) out.emplace_back(ures_getKey(entry));
    ures_close(entry);
  }
  ures_close(table);
}

// The bundles of each tree a formatter reads: those it lists as installed, and the legacy names
// it keeps as aliases of others ("iw", "mo", "zh_TW"), which ICU opens as their targets.
void add_bundles(std::vector<std::string>& out) {
  const std::string package = U_ICUDATA_NAME U_TREE_SEPARATOR_STRING;
  const std::string trees[] = {"", package + "curr", package + "unit", package + "zone", package + "rbnf"};
  for (const std::string& tree : trees) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* index = ures_openDirect(tree.empty() ? nullptr : tree.c_str(), "res_index", &status);
    if (!failed(status)) {
      add_keys(index, "InstalledLocales", out);
      add_keys(index, "AliasLocales", out);
    }
    ures_close(index);
  }
}

// CLDR's parent locales, which ICU's fallback takes before its script rule: in the supplemental
// data each parent lists its children.
void add_parents(std::vector<std::pair<std::string, std::string>>& out) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* supplemental = ures_openDirect(nullptr, "supplementalData", &status);
  UResourceBundle* table = ures_getByKey(supplemental, "parentLocales", nullptr, &status);
  while (!failed(status) && ures_hasNext(table)) {
    UResourceBundle* children = ures_getNextResource(table, nullptr, &status);
    const char* parent = failed(status) ? "" : ures_getKey(children);
    while (!failed(status) && ures_hasNext(children)) {
      std::string child;
      int32_t length = 0;
      const UChar* name = ures_getNextString(children, &length, nullptr, &status);
      if (!failed(status)) icu::UnicodeString(name, length).toUTF8String(child);
      if (!child.empty()) out.emplace_back(std::move(child), parent);
    }
    ures_close(children);
  }
  ures_close(table);
  ures_close(supplemental);
  std::ranges::sort(out);
}

void add_plural_names(std::vector<std::string>& out) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> names(icu::PluralRules::getAvailableLocales(status));
  while (const char* name = failed(status) || names == nullptr ? nullptr : names->next(nullptr, status)) {
    out.emplace_back(name);
  }
  sort_unique(out);
}

const FallbackTables& tables() {
  static const auto& made = *new FallbackTables([] {
    FallbackTables built;
    add_bundles(built.bundles);
    sort_unique(built.bundles);
    add_parents(built.parents);
    add_plural_names(built.plural_names);
    return built;
  }());
  return made;
}

bool listed(const std::vector<std::string>& names, std::string_view name) {
  return std::ranges::binary_search(names, name);
}

// The script ICU takes as the default of `language` in `region` (or alone): the one its likely
// subtags give, else Latin, as ICU's own table says for every language that has bundles.
std::string default_script(const std::string& language, const std::string& region) {
  icu::Locale likely = icu::Locale::createFromName((region.empty() ? language : language + "_" + region).c_str());
  UErrorCode status = U_ZERO_ERROR;
  likely.addLikelySubtags(status);
  if (failed(status) || *likely.getScript() == '\0') return "Latn";
  return likely.getScript();
}

bool chop(std::string& name) {
  const std::size_t last = name.rfind('_');
  if (last == std::string::npos) return false;
  name.resize(last);
  return true;
}

// The next name ICU's fallback tries after `name`, a name with no bundle; false where the search
// ends (ICU then takes the default locale, then root). A region without a script gives way to the
// language's default script there, whatever script the name looked up had (ICU 72 reads that
// script from the start of the name, where it never finds one).
bool parent_name(std::string& name) {
  const icu::Locale parsed = icu::Locale::createFromName(name.c_str());
  if (name.ends_with('_') || *parsed.getVariant() != '\0') return chop(name);
  const auto& parents = tables().parents;
  const auto parent = std::ranges::lower_bound(parents, name, {}, &std::pair<std::string, std::string>::first);
  if (parent != parents.end() && parent->first == name) {
    name = parent->second;
    return true;
  }
  const std::string language = parsed.getLanguage();
  const std::string script = parsed.getScript();
  const std::string region = parsed.getCountry();
  if (!region.empty()) {
    const std::string fallback = default_script(language, region);
    name = language + "_" + (script.empty() ? fallback : fallback == script ? region : script);
    return true;
  }
  if (script.empty() || default_script(language, "") != script) return false;
  name = language;
  return !name.empty();
}

// ICU's fallback from any name ends within a few steps (one per variant, the parent table's
// short chains, two of the script rule); the bound only guards the loop.
constexpr int kMaxFallbackSteps = 16;

}  // namespace

std::string nearest_bundle(std::string_view base_name) {
  std::string name(base_name);
  for (int step = 0; step < kMaxFallbackSteps && !name.empty() && name != "root"; ++step) {
    if (listed(tables().bundles, name)) return name;
    if (!parent_name(name)) break;
    if (name.empty()) name = "und";
  }
  return "";
}

std::string plural_rules_name(std::string_view base_name) {
  std::string name(base_name);
  do {
    if (listed(tables().plural_names, name)) return name;
  } while (chop(name));
  return "root";
}

}  // namespace icu_locale
