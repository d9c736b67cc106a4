/*
 * Checks the fixed sequence that a locale-dependent operation runs through: find the profile, run
 * the operation's own check, read the locale, do the work. The first failure ends the run and is
 * returned, and the callbacks log their names so a test can see how far it got. Other tests cover
 * the reading of locales, which keeps parsed locales per text and refuses to enter ICU when the
 * stack has too little room. Since kept locales last from one call to the next, the stack test
 * depends on which texts were read before.
 */
#include "locale_value_frame/locale_value_frame.h"

#include <gtest/gtest.h>

#include <alloca.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "icu_locale/data_load_room.h"
#include "stack_guard/thread_with_stack.h"

namespace {

using locale_value_frame::I18nDiagnostic;

format_registry::ProfileMap<format_registry::ListProfile> list_profiles() { return {{"names", {}}}; }

// Runs `body` on a thread of its own with `left` bytes of its stack free below the caller of `body`.
void run_with_room_left(std::size_t left, const std::function<void()>& body) {
  // The 64 KiB on top of `left` cover the frames between the start of the thread and this lambda.
  // They also keep `room` above `left`; the subtraction below is unsigned and would wrap
  // otherwise.
  stack_guard_testing::run_on_stack_of(left + 64 * 1024, [&] {
    const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const std::size_t room = stack_guard::detail::room_below(frame);
    // Uses up all but `left` bytes. The memory is held until this lambda returns, so `body` has to
    // be called from inside it.
    void* taken = alloca(room - left);
    // The empty asm counts as a use of the pointer, which keeps the compiler from dropping the
    // allocation.
    asm volatile("" : : "r"(taken) : "memory");
    body();
  });
}

// Runs the frame recording which steps ran, in order.
std::expected<std::string, I18nDiagnostic> run(std::string_view profile, std::string_view locale,
                                               std::vector<std::string>& steps, bool check_passes = true) {
  // `steps` is only appended to, so a test that reuses it must clear it between runs.
  const auto profiles = list_profiles();
  return locale_value_frame::run_locale_value(
      "list", profiles, profile, locale,
      [&](const format_registry::ListProfile&) -> std::expected<void, I18nDiagnostic> {
        steps.push_back("check");
        if (check_passes) return {};
        return std::unexpected(i18n_common::make_diagnostic("I18N_UNIT_ID", "own check"));
      },
      [&](const format_registry::ListProfile&, const icu::Locale& parsed) -> std::expected<std::string, I18nDiagnostic> {
        steps.push_back("work");
        // Returns ICU's own name for the locale, which shows that the work received the parsed
        // form of the text.
        return std::string(parsed.getName());
      });
}

TEST(LocaleValueFrame, ProfileThenOwnCheckThenLocaleThenWork) {
  std::vector<std::string> steps;
  const auto missing = run("Names", "not a locale!", steps);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "I18N_FORMAT_PROFILE_UNKNOWN");
  EXPECT_EQ(missing.error().message, "unknown list format profile \"Names\"");
  EXPECT_TRUE(steps.empty());

  // The locale is bad here as well, yet the check's error is returned: the locale is not looked at
  // until the check has passed.
  const auto refused = run("names", "not a locale!", steps, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "I18N_UNIT_ID");
  EXPECT_EQ(steps, std::vector<std::string>{"check"});

  steps.clear();
  const auto bad_locale = run("names", "en_US!", steps);
  ASSERT_FALSE(bad_locale);
  EXPECT_EQ(bad_locale.error().code, "I18N_FORMAT_LOCALE");
  EXPECT_TRUE(bad_locale.error().message.starts_with("invalid format locale \"en_US!\": ")) << bad_locale.error().message;
  EXPECT_EQ(steps, std::vector<std::string>{"check"});

  steps.clear();
  const auto done = run("names", "th-TH-u-ca-buddhist", steps);
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, "th_TH@calendar=buddhist");
  EXPECT_EQ(steps, (std::vector<std::string>{"check", "work"}));
}

TEST(LocaleValueFrame, ReadsALocaleWithICUOnlyWhereTheStackHasRoomForItsTables) {
  // A thread whose whole stack is the room that reading a locale with ICU needs: a text read
  // before reaches the work, a text refused before ICU is refused as invalid, and a text ICU has
  // to read is refused for the stack.
  ASSERT_TRUE(locale_value_frame::read_format_locale("sr-Latn-RS-u-nu-latn"));
  const auto on_small_stack = [](std::string_view locale, std::vector<std::string>& steps) {
    // Filled on the other thread and read after the helper returns, so the helper must not return
    // before the body has finished.
    std::optional<std::expected<std::string, I18nDiagnostic>> found;
    // 1024 bytes less than reading a locale needs, so the refusal comes from the room check and
    // not from a real overflow.
    run_with_room_left(icu_locale::kLocaleTextRoom - 1024, [&] { found = run("names", locale, steps); });
    return *found;
  };
  std::vector<std::string> steps;
  const auto cached = on_small_stack("sr-Latn-RS-u-nu-latn", steps);
  ASSERT_TRUE(cached) << cached.error().message;
  EXPECT_EQ(*cached, "sr_Latn_RS@numbers=latn");
  EXPECT_EQ(steps, (std::vector<std::string>{"check", "work"}));

  steps.clear();
  const auto invalid = on_small_stack("en_US!", steps);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().code, "I18N_FORMAT_LOCALE");

  steps.clear();
  // This text must not have been read earlier in the process. A kept locale would be returned
  // without ICU, as for the first text, and nothing would be refused.
  const auto refused = on_small_stack("ka-GE-u-ca-gregory", steps);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "I18N_FORMAT_DATA");
  EXPECT_EQ(refused.error().message, "could not read format locale \"ka-GE-u-ca-gregory\": loading locale data is "
                                     "too deep for this thread's stack");
  EXPECT_EQ(steps, std::vector<std::string>{"check"});
}

TEST(LocaleValueFrame, ParsedLocalesAreKeptPerText) {
  const auto first = locale_value_frame::read_format_locale("de-CH-u-nu-latn");
  const auto again = locale_value_frame::read_format_locale("de-CH-u-nu-latn");
  ASSERT_TRUE(first && again);
  // Compares addresses: the second call must return the very same object, not an equal copy.
  EXPECT_EQ(first->get(), again->get());
  EXPECT_STREQ((*first)->getName(), "de_CH@numbers=latn");
  const auto failed = locale_value_frame::read_format_locale("");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, "I18N_FORMAT_LOCALE");
  EXPECT_EQ(failed.error().path, std::nullopt);
}

}  // namespace
