/*
 * Pins the internal IDs of messages and terms against SHA-256 input that the test builds itself.
 * The first test spells out the exact hash text for a message, an attribute and a term. The second
 * fixes length and alphabet, then changes one input at a time to see whether the ID moves.
 */
#include <gtest/gtest.h>

#include <string>

#include "catalog_lowering/internal_ids.h"
#include "i18n_common/sha256.h"

namespace {

using namespace std::string_literals;
using catalog_lowering::message_internal_id;
using catalog_lowering::term_internal_id;
using catalog_records::CatalogInput;

CatalogInput input(std::string path, std::string package = "app", std::string layer = "base") {
  CatalogInput catalog;
  catalog.path = std::move(path);
  catalog.package = std::move(package);
  catalog.layer = std::move(layer);
  // Differs from the "en" passed as bundle locale, so an ID that hashed the catalog's own locale
  // would not match.
  catalog.locale = "fr";
  catalog.precedence = 7;
  return catalog;
}

TEST(InternalIds, HashTheVersionLocaleKeyAndCatalogJoinedByNul) {
  const CatalogInput catalog = input("app/en.ftl");
  // The s suffix keeps the embedded NULs: a plain literal would end at the first one and hash only
  // "v1".
  EXPECT_EQ(message_internal_id("en", {"greeting", std::nullopt}, catalog),
            "nelvo-" + i18n_common::sha256_hex("v1\0en\0greeting\0app\0base\0app/en.ftl"s).substr(0, 20));
  EXPECT_EQ(message_internal_id("en", {"menu", "title"}, catalog),
            "nelvo-" + i18n_common::sha256_hex("v1\0en\0menu.title\0app\0base\0app/en.ftl"s).substr(0, 20));
  EXPECT_EQ(term_internal_id("en", "brand", catalog),
            "nelvo-term-" + i18n_common::sha256_hex("v1-term\0en\0brand\0app\0base\0app/en.ftl"s).substr(0, 20));
}

TEST(InternalIds, FormAndWhatEntersTheHash) {
  const CatalogInput catalog = input("p");
  const std::string id = message_internal_id("en", {"m", std::nullopt}, catalog);
  // The 6 characters of "nelvo-" plus 20 hex digits; a term has the 11 of "nelvo-term-" and so 31.
  ASSERT_EQ(id.size(), 26u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 6), std::string::npos);
  EXPECT_EQ(term_internal_id("en", "m", catalog).size(), 31u);

  // Bundle locale, key, package, layer and path count; precedence, locale and source do not.
  CatalogInput other = catalog;
  other.precedence = -1;
  other.locale = "de";
  other.source = std::make_shared<const std::string>("m = x");
  EXPECT_EQ(message_internal_id("en", {"m", std::nullopt}, other), id);
  EXPECT_NE(message_internal_id("de", {"m", std::nullopt}, catalog), id);
  EXPECT_NE(message_internal_id("en", {"m", "a"}, catalog), id);
  EXPECT_NE(message_internal_id("en", {"m", std::nullopt}, input("p", "lib")), id);
  EXPECT_NE(message_internal_id("en", {"m", std::nullopt}, input("p", "app", "top")), id);
  EXPECT_NE(message_internal_id("en", {"m", std::nullopt}, input("q")), id);
}

}  // namespace
