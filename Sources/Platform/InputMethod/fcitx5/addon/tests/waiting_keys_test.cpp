/*
 * Checks the keys held back for a late service: which of them show their text meanwhile, and how
 * KeyClock relates key times to the monotonic clock, by which the engine tells the keys typed
 * after a wait began.
 */
#include "Platform/InputMethod/fcitx5/addon/waiting_keys.h"

#include <gtest/gtest.h>

namespace tolv::fcitx5addon {
namespace {

WaitingKey waiting(const char* name, bool release = false, std::string shown = {}) {
  // Serial 0 marks a key that has not been sent to the service yet.
  return {fcitx::Key(name), release, 0, std::move(shown)};
}

TEST(WaitingKeys, APrintableKeyShowsWhatItTypesAndNoOtherDoes) {
  const struct {
    const char* key;
    bool release;
    std::string shown;
  } cases[] = {
      {"a", false, "a"},
      {"Shift+A", false, "A"},
      {"space", false, " "},
      {"parenleft", false, "("},
      {"KP_1", false, "1"},
      {"udiaeresis", false, "ü"},
      {"a", true, ""},
      {"Control+a", false, ""},
      {"Alt+a", false, ""},
      {"Super+a", false, ""},
      {"Return", false, ""},
      {"BackSpace", false, ""},
      {"Tab", false, ""},
      {"Delete", false, ""},
      {"Escape", false, ""},
      {"Left", false, ""},
      {"Shift_L", false, ""},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(textShownBy({}, fcitx::Key(row.key), row.release), row.shown) << row.key << " release " << row.release;
  }
}

TEST(WaitingKeys, AKeyShowsOnlyBehindKeysThatShowedOrChangeNoText) {
  // Releases and Shift change no text, so they do not keep later keys from showing.
  const std::deque<WaitingKey> shownAndReleases{waiting("h", false, "h"), waiting("h", true), waiting("Shift_L"),
                                                waiting("Shift+A", false, "A"), waiting("Shift_L", true)};
  EXPECT_EQ(textShownBy(shownAndReleases, fcitx::Key("o"), false), "o");
  EXPECT_EQ(textShown(shownAndReleases), "hA");
  // Its text would land before the effect of the key that could not show.
  const std::deque<WaitingKey> behindBackSpace{waiting("h", false, "h"), waiting("BackSpace")};
  // When waiting keys are given back to the client, the shown text is committed first and the
  // other keys are forwarded after it. Showing "o" here would put it in before the BackSpace.
  EXPECT_EQ(textShownBy(behindBackSpace, fcitx::Key("o"), false), "");
  EXPECT_EQ(textShown(behindBackSpace), "h");
}

TEST(WaitingKeys, TheClockMapsAMomentOntoKeyTimesByTheLeastDelaySeen) {
  // Key times run 1000 s behind the monotonic clock, plus each key's delay.
  KeyClock clock;
  // Without a key seen there is nothing to map by.
  EXPECT_EQ(clock.keyTimeAt(5'000'000), std::nullopt);
  clock.keyArrived(4'000'000, 5'000'009);
  clock.keyArrived(4'000'100, 5'000'102);
  clock.keyArrived(4'000'200, 5'000'260);
  // The three keys lie 1'000'009, 1'000'002 and 1'000'060 ms behind; the least gives 5'001'502 -
  // 1'000'002 = 4'001'500.
  EXPECT_EQ(clock.keyTimeAt(5'001'502), 4'001'500u) << "the 2 ms delay, not the later 60 ms";
  EXPECT_TRUE(KeyClock::typedAfter(4'001'501, 4'001'500));
  EXPECT_FALSE(KeyClock::typedAfter(4'001'500, 4'001'500));
}

TEST(WaitingKeys, TheClockHoldsAcrossTheWrapOfKeyTimes) {
  KeyClock clock;
  // 16 ms before the 32-bit key time starts again at 0.
  const std::uint32_t beforeWrap = 0xffff'fff0u;
  clock.keyArrived(beforeWrap, 7'000'005);
  clock.keyArrived(beforeWrap + 0x20u, 7'000'037);  // 32 ms later, past the wrap
  // 100 ms after the first key, which as a 32-bit time is 84.
  EXPECT_EQ(clock.keyTimeAt(7'000'105), beforeWrap + 100u);
  // The later key has the smaller number, 16, and still counts as typed after.
  EXPECT_TRUE(KeyClock::typedAfter(beforeWrap + 0x20u, beforeWrap));
}

}  // namespace
}  // namespace tolv::fcitx5addon
