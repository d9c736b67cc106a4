/*
 * Checks that the locales named by a compile request are canonical and that its fallback graph
 * stays within them, and flattens fallback chains into an ordered list. check_compile_locales
 * gathers the declared locales from the active locales, the package sources and the catalogs, then
 * holds the fallback keys and targets against that set; the first failure ends the check.
 * expand_fallback_locales needs only the fallback map, and ends even on a cyclic one because a
 * target is entered at most once.
 */
#include <fmt/format.h>

#include <algorithm>

#include "i18n_common/canonical_locale_check.h"
#include "translation_graph/catalog_lookup.h"

namespace translation_graph {
namespace {

using i18n_common::check_canonical_locale;
using i18n_common::make_diagnostic;

I18nDiagnostic undeclared_locale(std::string_view locale) {
  return make_diagnostic("I18N_FALLBACK_UNKNOWN_LOCALE",
                         fmt::format("fallback graph names undeclared locale {}", locale));
}

std::expected<void, I18nDiagnostic> check_fallback_locales(const FallbackMap& fallbacks,
                                                           const std::set<std::string, std::less<>>& declared) {
  for (const auto& [key, targets] : fallbacks) {
    // The form is checked before the lookup, so a badly written locale is reported as such and not
    // as undeclared.
    if (auto checked = check_canonical_locale(key, "fallback locale"); !checked) return checked;
    if (!declared.contains(key)) return std::unexpected(undeclared_locale(key));
    const std::string place = fmt::format("fallbacks[{}]", key);
    for (std::size_t index = 0; index < targets.size(); ++index) {
      const std::string& target = targets[index];
      if (auto checked = check_canonical_locale(target, place); !checked) return checked;
      if (!declared.contains(target)) return std::unexpected(undeclared_locale(target));
      // Looks only at the targets before this one: for [de, fr, de], index 2 finds de at index 0
      // and is reported.
      if (std::find(targets.begin(), targets.begin() + index, target) != targets.begin() + index) {
        return std::unexpected(
            make_diagnostic("I18N_FALLBACK_DUPLICATE", fmt::format("fallback {} is repeated for {}", target, key)));
      }
    }
  }
  return {};
}

}  // namespace

std::expected<void, I18nDiagnostic> check_compile_locales(const CompileRequest& request,
                                                          std::span<const CatalogInput> inputs) {
  std::set<std::string, std::less<>> declared;
  for (const std::string& locale : request.active_locales) {
    if (auto checked = check_canonical_locale(locale, "active_locales"); !checked) return checked;
    // Only the active locales must be unique; the inserts below ignore repeats, as packages and
    // catalogs can share a locale.
    if (!declared.insert(locale).second) {
      return std::unexpected(make_diagnostic("I18N_ACTIVE_LOCALE_DUPLICATE",
                                             fmt::format("active locale {} is declared more than once", locale)));
    }
  }
  for (const catalog_records::PackageSpec& package : request.packages) {
    auto checked = check_canonical_locale(package.source_locale, fmt::format("package {} source_locale", package.name));
    if (!checked) return checked;
    declared.insert(package.source_locale);
  }
  auto check_catalog_locale = [&](std::string_view path, const std::string& locale) {
    auto checked = check_canonical_locale(locale, fmt::format("catalog {} locale", quoted(path)));
    if (checked) declared.insert(locale);
    return checked;
  };
  for (const catalog_records::CatalogSpec& catalog : request.catalogs) {
    if (auto checked = check_catalog_locale(catalog.path, catalog.locale); !checked) return checked;
  }
  for (const CatalogInput& catalog : inputs) {
    // An unlinked input is not checked and does not declare its locale for the fallbacks.
    if (!catalog.linked) continue;
    if (auto checked = check_catalog_locale(catalog.path, catalog.locale); !checked) return checked;
  }
  // Comes last, since a fallback may name a locale declared by any of the sources above.
  return check_fallback_locales(request.fallbacks, declared);
}

// An explicit stack instead of recursion: a request may chain any number of fallbacks.
void expand_fallback_locales(const FallbackMap& fallbacks, std::string_view locale, std::vector<std::string>& list) {
  // Locales the caller has already listed are neither added again nor followed.
  std::set<std::string, std::less<>> listed(list.begin(), list.end());
  struct Frame {
    const std::vector<std::string>* targets;
    std::size_t next = 0;
  };
  std::vector<Frame> frames;
  auto enter = [&](std::string_view entered) {
    auto targets = fallbacks.find(std::string(entered));
    if (targets != fallbacks.end()) frames.push_back({&targets->second});
  };
  enter(locale);
  // A target's own fallbacks come before its next sibling: a -> [b, c] with b -> [d] appends b, d,
  // c.
  while (!frames.empty()) {
    Frame& top = frames.back();
    if (top.next == top.targets->size()) {
      frames.pop_back();
      continue;
    }
    const std::string& target = (*top.targets)[top.next++];
    if (!listed.insert(target).second) continue;
    list.push_back(target);
    enter(target);
  }
}

}  // namespace translation_graph
