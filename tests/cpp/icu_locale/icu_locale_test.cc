/*
 * Exercises the locale text pipeline from the syntax check through canonical and format locales,
 * and then the text direction and UTF-8 offset helpers. Expected values are written out as
 * literals or computed by ICU in the same process, so part of what passes depends on the ICU data
 * linked in. Parsing calls return either a value or an error, and the tests assert which one they
 * got before reading it wherever a wrong guess would leave nothing to read. The capacity tests
 * build identifiers right at and just past a length limit, so their numbers are exact and move
 * together with ICU's name format.
 */
#include <gtest/gtest.h>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "icu_locale/canonical_locale.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_direction.h"
#include "icu_locale/locale_syntax.h"

namespace {

using icu_locale::LocaleSyntaxError;

// The shapes sit at the edges of the grammar: an eight-letter language, a four-character variant
// that must start with a digit ("0abc"), a key without a value ("en-u-ca"), an attribute without a
// key ("en-u-attr"), and single characters after "x", where they no longer open an extension.
TEST(LocaleSyntax, AcceptsWellFormedIdentifiersInAnyCase) {
  for (const char* text :
       {"en", "EN-us", "und", "abcdefgh", "zh-Hant-TW", "de-419", "sl-rozaj-biske-1994", "en-u-ca-gregory",
        "en-u-attr-ca-gregory-nu-latn", "en-u-ca", "en-u-attr", "en-t-de-h0-hybrid", "en-t-h0-hybrid", "en-t-de",
        "en-a-bbb-x-y", "en-x-a-bcdefgh", "en-US-u-va-posix", "en-0abc", "en-a-bb-b-cc", "ja-u-ca-japanese-hc-h12",
        "en-u-1a-abc", "en-t-de-latn-de-1996-m0-ungegn"}) {
    EXPECT_TRUE(icu_locale::check_locale_syntax(text)) << text;
  }
}

// Each reason depends on where the check stops. An underscore is no separator, so "en_US" fails as
// one bad language, while "en-_" has a good language and fails at a one-character subtag, which
// counts as an extension. Repeated singletons are compared without case ("u" and "U"), but a
// repeated variant is an invalid subtag, not a duplicated extension.
TEST(LocaleSyntax, RefusesIllFormedIdentifiersWithTheirReason) {
  const std::vector<std::pair<const char*, LocaleSyntaxError>> cases = {
      {"", LocaleSyntaxError::invalid_language},
      {"root", LocaleSyntaxError::invalid_language},
      {"e", LocaleSyntaxError::invalid_language},
      {"en_US", LocaleSyntaxError::invalid_language},
      {"i-klingon", LocaleSyntaxError::invalid_language},
      {"x-private", LocaleSyntaxError::invalid_language},
      {"abcdefghi", LocaleSyntaxError::invalid_language},
      {"-en", LocaleSyntaxError::invalid_language},
      {"en-", LocaleSyntaxError::invalid_subtag},
      {"en--US", LocaleSyntaxError::invalid_subtag},
      {"zh-min-nan", LocaleSyntaxError::invalid_subtag},
      {"en-US-Latn", LocaleSyntaxError::invalid_subtag},
      {"en-rozaj-ROZAJ", LocaleSyntaxError::invalid_subtag},
      {"en-abcdefghi", LocaleSyntaxError::invalid_subtag},
      {"en-u", LocaleSyntaxError::invalid_extension},
      {"en-u-", LocaleSyntaxError::invalid_extension},
      {"en-u-a1-abc", LocaleSyntaxError::invalid_extension},
      {"en-u-ca-gregory-toolongvalue", LocaleSyntaxError::invalid_extension},
      {"en-t-h0", LocaleSyntaxError::invalid_extension},
      {"en-t", LocaleSyntaxError::invalid_extension},
      {"en-a-b", LocaleSyntaxError::invalid_extension},
      {"en-x", LocaleSyntaxError::invalid_extension},
      {"en-x-abcdefghi", LocaleSyntaxError::invalid_extension},
      {"en-_", LocaleSyntaxError::invalid_extension},
      {"en-u-ca-gregory-U-nu-latn", LocaleSyntaxError::duplicated_extension},
      {"en-a-bb-a-cc", LocaleSyntaxError::duplicated_extension},
      {"en-t-de-t-fr", LocaleSyntaxError::duplicated_extension},
  };
  for (const auto& [text, reason] : cases) {
    auto result = icu_locale::check_locale_syntax(text);
    // Stops the test on an unexpected success, since the next line reads an error that exists only
    // on refusal.
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error(), reason) << text;
  }
  // These texts are compared literally because they reach callers: canonicalize returns them as
  // its whole error, and longer messages embed them.
  EXPECT_EQ(icu_locale::reason_text(LocaleSyntaxError::invalid_language), "The given language subtag is invalid");
  EXPECT_EQ(icu_locale::reason_text(LocaleSyntaxError::duplicated_extension), "Duplicated extension");
}

// Three positions filled from 17 pieces give 4,913 texts, many of them ill-formed. Those are
// skipped, so the property is tested one way only: what the check accepts must canonicalize, and
// canonicalizing the result again must change nothing.
TEST(LocaleSyntax, EveryWellFormedIdentifierIsAcceptedByIcuAndCanonicalOnce) {
  // Subtags of every shape, joined in every pair: whatever passes our check, ICU must take.
  const std::vector<std::string> pieces = {"en", "Latn", "US", "419", "rozaj", "1994", "u", "ca", "gregory",
                                           "t", "h0", "x", "a", "bb", "abcdefgh", "de", "x-y"};
  std::size_t checked = 0;
  for (const auto& a : pieces) {
    for (const auto& b : pieces) {
      for (const auto& c : pieces) {
        const std::string text = "en-" + a + "-" + b + "-" + c;
        if (!icu_locale::check_locale_syntax(text)) continue;
        ++checked;
        auto canonical = icu_locale::canonicalize(text);
        ASSERT_TRUE(canonical) << text;
        // An "@" in ICU's name means the locale carries keywords. Only names without one have
        // their tag compared with the tag ICU writes.
        if (std::string_view(canonical->locale.getName()).find('@') == std::string_view::npos) {
          UErrorCode status = U_ZERO_ERROR;
          EXPECT_EQ(canonical->tag, canonical->locale.toLanguageTag<std::string>(status)) << text;
        }
        auto again = icu_locale::canonicalize(canonical->tag);  // and the canonical form is a fixed point
        ASSERT_TRUE(again) << text << " -> " << canonical->tag;
        EXPECT_EQ(again->tag, canonical->tag) << text;
      }
    }
  }
  // Without this floor, a check that refused everything would skip each text and the test would
  // pass having compared nothing.
  EXPECT_GT(checked, 100u);
}

TEST(CanonicalLocale, AppliesAliasesAndKeepsMessages) {
  EXPECT_EQ(icu_locale::canonicalize("EN-us")->tag, "en-US");
  EXPECT_EQ(icu_locale::canonicalize("iw")->tag, "he");
  EXPECT_EQ(icu_locale::canonicalize("und-SU")->tag, "und-RU");
  EXPECT_EQ(icu_locale::canonicalize("").error(), "The given language subtag is invalid");
  // The two entry points word their errors differently: canonicalize gives the bare reason, while
  // parse_canonical_locale has its own message for empty text and otherwise quotes the input,
  // escaping a double quote inside it.
  EXPECT_EQ(icu_locale::parse_canonical_locale("").error(), "locale must not be empty");
  EXPECT_EQ(icu_locale::parse_canonical_locale("a\"b").error(),
            "invalid Unicode locale identifier \"a\\\"b\": The given language subtag is invalid");
}

// In the first case "digit" sorts before "name", but "name" then becomes "charname", which belongs
// before "digit". One pass therefore leaves "d0-digit-d0-charname", which is the second case's
// input, and only a further pass gives the expected order.
TEST(CanonicalLocale, TransformedFieldsSettleOnAFixedPoint) {
  // ICU sorts the fields before it replaces a value's alias, so one pass may leave them unsorted.
  const std::pair<const char*, const char*> cases[] = {
      {"en-t-d0-name-d0-digit", "en-t-d0-charname-d0-digit"},
      {"en-t-d0-digit-d0-charname", "en-t-d0-charname-d0-digit"},
      {"en-t-m0-names-m0-ooooo", "en-t-m0-ooooo-m0-prprname"},
      {"EN-T-DE-M0-NAMES-M0-OOOOO-H0-HYBRID", "en-t-de-h0-hybrid-m0-ooooo-m0-prprname"},
      {"en-t-h0-hybrid-d0-name", "en-t-d0-charname-h0-hybrid"},
  };
  for (const auto& [text, expected] : cases) {
    auto canonical = icu_locale::canonicalize(text);
    ASSERT_TRUE(canonical) << text << ": " << canonical.error();
    EXPECT_EQ(canonical->tag, expected) << text;
    // The expected text goes back in as input, so a wrong literal in the table that is not itself
    // canonical fails here too.
    auto again = icu_locale::canonicalize(expected);
    ASSERT_TRUE(again) << expected;
    EXPECT_EQ(again->tag, expected);
  }
}

TEST(CanonicalLocale, RefusalsNameTheTransformedSubtagIcuCannotKeep) {
  const std::pair<const char*, const char*> cases[] = {
      {"en-t-ru-petr1708", "petr1708"},             // ICU writes "ru-petr"
      {"en-t-ru-petr1708-h0-hybrid", "petr1708"},
      {"en-t-it-fonipa-abcd0e", "abcd0e"},          // ICU writes "it-abcd", losing fonipa with it
      {"ro-t-va-posix", "posix"},                   // ICU makes it "-u-va-posix", then drops the extension
      {"en-t-rt-lojban-undh0d", "undh0d"},          // "rt-undh0d" after one pass, "rt-undh" after two
      {"en-t-en-us-posix", "posix"},                // ICU writes "en-us-u-va-posix", then drops "va"
      {"en-t-sh-posix", "posix"},                   // "sr-latn-u-va-posix"
  };
  // The refusal names the subtag as the input had it, not what ICU turned it into, and the wording
  // is "Invalid extension" even when the lost subtag is a variant inside the transformed language.
  for (const auto& [text, subtag] : cases) {
    auto canonical = icu_locale::canonicalize(text);
    ASSERT_FALSE(canonical) << text << " -> " << canonical->tag;
    EXPECT_EQ(canonical.error(), std::string("Invalid extension: ICU cannot keep its subtag \"") + subtag + "\"")
        << text;
  }
}

TEST(CanonicalLocale, IcuAvailableLocalesHaveFixedCanonicalForms) {
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  // Guards against ICU running with little or no locale data, where the loop would have almost
  // nothing to check.
  ASSERT_GT(count, 500);
  for (int32_t i = 0; i < count; ++i) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locales[i].toLanguageTag<std::string>(status);
    auto once = icu_locale::canonicalize(tag);
    ASSERT_TRUE(once) << tag;
    auto twice = icu_locale::canonicalize(once->tag);
    ASSERT_TRUE(twice) << tag;
    EXPECT_EQ(twice->tag, once->tag) << tag;
    // the tag written directly for plain locales is ICU's own
    status = U_ZERO_ERROR;
    EXPECT_EQ(once->tag, once->locale.toLanguageTag<std::string>(status)) << tag;
  }
}

TEST(CanonicalLocale, LongIdentifiersParseOrFailCleanly) {
  std::string text = "en";
  // The remainder yields only ten different variants, "x0abc" to "x9abc", so the eleventh already
  // repeats the first and the text must be refused.
  for (int i = 0; i < 5000; ++i) text += "-x" + std::to_string(i % 10) + "abc";
  auto syntax = icu_locale::check_locale_syntax(text);
  EXPECT_FALSE(syntax);  // the variants repeat
  std::string attributes = "en-u";
  // The attributes run from "abc0" to "abc4999", four to seven characters and all different, so
  // neither subtag length nor repetition is a reason to refuse them.
  for (int i = 0; i < 5000; ++i) attributes += "-abc" + std::to_string(i);
  (void)icu_locale::canonicalize(attributes);  // either result, no fault
}

// Distinct variants of five to eight letters, `length` characters joined by "-".
std::string variant_run(std::size_t length) {
  // The fewest variants that can fill the length: each takes at most 8 characters plus a hyphen,
  // with one hyphen less at the end. 152 gives 161 / 9 = 17 variants, and 17 * 8 + 16 = 152.
  const std::size_t count = (length + 9) / 9;
  std::string run;
  // What remains after the hyphens and five letters per variant, to be handed out as padding. For
  // 152 it is 152 - 16 - 85 = 51, three for each variant; for 153 it is 153 - 17 - 90 = 46. The
  // length must be 5 to 8 or at least 11, since no such run has another length and the unsigned
  // subtraction would wrap.
  std::size_t extra = length - (count - 1) - 5 * count;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) run += '-';
    // Two letters count in base 26, which keeps up to 676 variants distinct; a repeated variant
    // would be refused for its syntax before its length mattered.
    run += "v" + std::string(1, static_cast<char>('a' + i / 26)) + std::string(1, static_cast<char>('a' + i % 26)) + "aa";
    // Padding goes to the front variants first, three letters at most to stay within eight. That
    // is why the first one is "vaaaaxxx", the subtag the refusals below name.
    const std::size_t more = std::min<std::size_t>(extra, 3);
    run += std::string(more, 'x');
    extra -= more;
  }
  return run;
}

TEST(NameCapacity, IcuNamesOfUpTo156CharactersAreKept) {
  // ICU's name of "en-" + 152 characters of variants is "en__" + 152 = 156 characters.
  // Without a region ICU writes an empty one: "en_Latn__" + variants.
  for (const auto& [prefix, longest] : {std::pair<std::string, std::size_t>{"en-", 152}, {"kum-EU-", 149},
                                        {"zh-Hant-TW-", 145}, {"en-Latn-", 147}, {"es-419-", 149}}) {
    // Each longest run brings ICU's name to exactly 156: "kum_EU_" is 7 characters and 7 + 149 =
    // 156, "zh_Hant_TW_" is 11 and 11 + 145 = 156.
    const std::string kept = prefix + variant_run(longest);
    ASSERT_EQ(kept.size(), prefix.size() + longest);
    EXPECT_TRUE(icu_locale::parse_locale(kept)) << kept;
    EXPECT_TRUE(icu_locale::canonicalize(kept)) << kept;
    EXPECT_TRUE(icu_locale::parse_format_locale(kept)) << kept;
    // One more character makes the name 157 for each prefix, so a single expected message serves
    // them all.
    const std::string lost = prefix + variant_run(longest + 1);
    const auto refused = icu_locale::parse_locale(lost);
    ASSERT_FALSE(refused) << lost;
    EXPECT_EQ(refused.error(), "Invalid subtag: ICU cannot keep its subtag \"vaaaaxxx\": its language, script, region "
                               "and variants come to 157 characters in ICU's name, ICU keeps 156");
    EXPECT_EQ(icu_locale::parse_format_locale(lost).error(), refused.error());
  }
  // Keywords count, as ICU writes them: "@numbers=latn" is 13 characters.
  EXPECT_TRUE(icu_locale::canonicalize("en-" + variant_run(139) + "-u-nu-latn"));
  // "en__" is 4 characters, so 4 + 140 + 13 = 157. The base name alone would fit, so the refusal
  // blames the extension "u" rather than a variant.
  EXPECT_EQ(icu_locale::canonicalize("en-" + variant_run(140) + "-u-nu-latn").error(),
            "Invalid extension: ICU cannot keep its subtag \"u\": with its extensions ICU's name comes to 157 "
            "characters, ICU keeps 156");
  // Aliases lengthen the name: "sh" is "sr_Latn"; the refusal names what was written.
  EXPECT_TRUE(icu_locale::canonicalize("sh-" + variant_run(147)));
  // "sr_Latn__" is 9 characters: 9 + 147 = 156 still fits, and 148 is one too many, although the
  // text as written with "sh" is shorter.
  EXPECT_FALSE(icu_locale::canonicalize("sh-" + variant_run(148)));
  // As written the name would be "en__heploc_" plus 145, which is 156 and would fit. The reported
  // 157 is the length after the alias is replaced, yet the message still says "heploc".
  EXPECT_EQ(icu_locale::canonicalize("en-heploc-" + variant_run(145)).error(),
            "Invalid subtag: ICU cannot keep its subtag \"heploc\": its language, script, region and variants come "
            "to 157 characters in ICU's name, ICU keeps 156");
}

// Reports whether ICU can build a generator for the locale. The caller owns what createInstance
// returns, so the unique_ptr frees it on return, and both the status and the pointer must be good.
bool builds_pattern_generator(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  return U_SUCCESS(status) && generator != nullptr;
}

TEST(NameCapacity, HourCycleAndRegionValuesFitThePatternGeneratorsBuffers) {
  // Values of one subtag, of 8 characters at most, and of two: "h23-abc" to "h23-abcdefgh".
  for (const std::string key : {"hc", "rg"}) {
    for (const std::string start : {"h23", "abc"}) {
      for (std::size_t length = 3; length <= 12; ++length) {
        if (length > 3 && length < 7) continue;  // "h23-a" would end in a singleton, "h23-ab" in a key
        // The hyphen counts towards the length: start (3) + hyphen (1) + length - 4 letters.
        // Length 8 gives "h23-abcd", the longest kept, and 9 gives "h23-abcde", the first refused.
        const std::string value = length == 3 ? start : start + "-" + std::string("abcdefgh").substr(0, length - 4);
        const std::string text = "en-u-" + key + "-" + value;
        const auto format_locale = icu_locale::parse_format_locale(text);
        if (length <= 8) {
          ASSERT_TRUE(icu_locale::canonicalize(text)) << text;
          ASSERT_TRUE(format_locale) << text;
          EXPECT_TRUE(builds_pattern_generator(*format_locale)) << text;
          continue;
        }
        // The bare ICU locale shows why: its generator fails.
        UErrorCode status = U_ZERO_ERROR;
        EXPECT_FALSE(builds_pattern_generator(icu::Locale::forLanguageTag(text, status))) << text;
        // Skipping four characters drops the start and its hyphen, leaving the second subtag, the
        // one that runs past the limit.
        const std::string reason = "Invalid extension: ICU cannot keep its subtag \"" + value.substr(4) +
                                   "\": its -u-" + key + "- value runs to " + std::to_string(length) +
                                   " characters, ICU keeps 8";
        EXPECT_EQ(icu_locale::parse_locale(text).error(), reason);
        EXPECT_EQ(icu_locale::canonicalize(text).error(), reason);
        EXPECT_EQ(format_locale.error(), reason);
      }
    }
  }
  for (const char* text : {"en-u-hc-abcdefgh", "en-u-rg-abcdefgh"}) {
    ASSERT_TRUE(icu_locale::parse_format_locale(text)) << text;
    EXPECT_TRUE(builds_pattern_generator(*icu_locale::parse_format_locale(text))) << text;
  }
  // The subtag is named as written, of the value ICU keeps.
  EXPECT_EQ(icu_locale::canonicalize("EN-U-CA-GREGORY-RG-USZZZZ-ABC-X-ABC").error(),
            "Invalid extension: ICU cannot keep its subtag \"ABC\": its -u-rg- value runs to 10 characters, ICU "
            "keeps 8");
  // The first "hc" wins and the repeated key is dropped, so the 12 characters of "h23-abcdefgh"
  // are no reason to refuse the text.
  EXPECT_EQ(icu_locale::canonicalize("en-u-hc-h12-hc-h23-abcdefgh")->tag, "en-u-hc-h12");
}

TEST(LocaleDirection, ScriptListsAndLikelyScripts) {
  EXPECT_EQ(icu_locale::script_direction("Arab"), icu_locale::TextDirection::rtl);
  EXPECT_EQ(icu_locale::script_direction("Latn"), icu_locale::TextDirection::ltr);
  EXPECT_EQ(icu_locale::script_direction("Zyyy"), std::nullopt);
  // Script codes are matched with their case, so callers must pass the "Arab" form.
  EXPECT_EQ(icu_locale::script_direction("arab"), std::nullopt);
  // Dereferences the result unchecked, so it may be given only texts that canonicalize.
  auto direction = [](const char* text) { return icu_locale::locale_direction(icu_locale::canonicalize(text)->locale); };
  EXPECT_EQ(direction("az-IQ"), icu_locale::TextDirection::rtl);  // (language, region) before language
  EXPECT_EQ(direction("az"), icu_locale::TextDirection::ltr);
  EXPECT_EQ(direction("und-EG"), icu_locale::TextDirection::rtl);
  // No value means the direction is unknown, which callers must keep apart from left-to-right.
  EXPECT_EQ(direction("und"), std::nullopt);
  EXPECT_EQ(direction("qaa"), std::nullopt);
}

TEST(FormatLocale, KeepsPreferencesAndDropsUnknownNumberingSystems) {
  auto keep = icu_locale::parse_format_locale("ar-EG-u-nu-latn-ca-islamic-hc-h23");
  ASSERT_TRUE(keep);
  // Keywords come out in ICU's order, sorted by their long names, not in the order nu, ca, hc of
  // the text.
  EXPECT_STREQ(keep->getName(), "ar_EG@calendar=islamic;hours=h23;numbers=latn");
  // "roman" is a numbering system CLDR defines by rules rather than by ten digits, and it is
  // dropped just like the made-up "foo". The locale itself is still accepted.
  for (const char* dropped : {"en-u-nu-foo", "en-u-nu-roman"}) {
    auto locale = icu_locale::parse_format_locale(dropped);
    ASSERT_TRUE(locale) << dropped;
    EXPECT_STREQ(locale->getName(), "en") << dropped;
  }
  EXPECT_STREQ(icu_locale::parse_format_locale("iw")->getName(), "iw");  // no alias applied
  EXPECT_EQ(icu_locale::parse_format_locale("en_US").error(), "The given language subtag is invalid");
}

TEST(IcuSetup, OffsetsCountUtf8) {
  // Characters of 1, 2, 3, 4 and 1 bytes, 11 in all. In UTF-16 the fourth takes two units, so "z"
  // is at index 5 and at byte 1 + 2 + 3 + 4 = 10.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
  EXPECT_EQ(icu_locale::utf8_offset(text, 0), 0u);
  EXPECT_EQ(icu_locale::utf8_offset(text, 2), 3u);
  EXPECT_EQ(icu_locale::utf8_offset(text, 3), 6u);
  EXPECT_EQ(icu_locale::utf8_offset(text, 4), 6u);  // inside the surrogate pair
  EXPECT_EQ(icu_locale::utf8_offset(text, 5), 10u);
  // An index past the end is clamped to the full length of 11 bytes.
  EXPECT_EQ(icu_locale::utf8_offset(text, 99), 11u);
  EXPECT_EQ(icu_locale::to_utf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
}

}  // namespace
