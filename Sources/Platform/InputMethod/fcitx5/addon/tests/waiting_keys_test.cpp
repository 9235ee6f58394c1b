#include "Platform/InputMethod/fcitx5/addon/waiting_keys.h"

#include <gtest/gtest.h>

namespace tolv::fcitx5addon {
namespace {

WaitingKey waiting(const char* name, bool release = false, std::string shown = {}) {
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
  const std::deque<WaitingKey> shownAndReleases{waiting("h", false, "h"), waiting("h", true), waiting("Shift_L"),
                                                waiting("Shift+A", false, "A"), waiting("Shift_L", true)};
  EXPECT_EQ(textShownBy(shownAndReleases, fcitx::Key("o"), false), "o");
  EXPECT_EQ(textShown(shownAndReleases), "hA");
  // Its text would land before the effect of the key that could not show.
  const std::deque<WaitingKey> behindBackSpace{waiting("h", false, "h"), waiting("BackSpace")};
  EXPECT_EQ(textShownBy(behindBackSpace, fcitx::Key("o"), false), "");
  EXPECT_EQ(textShown(behindBackSpace), "h");
}

}  // namespace
}  // namespace tolv::fcitx5addon
