// Learning from a picked row on the Chinese folder as it ships, through an
// engine owner as the application runs one: the pick comes first when its
// keys are typed again, and the continuations of its words that the user
// never chose keep their places.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language_path.h"
#include "temp_dir.h"
#include "zh_learning_round.h"

namespace tolv::langdata {
namespace {

std::string first_of(const std::vector<std::string>& page) {
  return page.empty() ? std::string() : page.front();
}

TEST(ZhLearningRealData, APickComesFirstAndLeavesWhatItDidNotTouch) {
  const auto lexicon = lexicon_argument("zh");
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message;
  const ime::testing::TempDir dir;
  bench::LearningOwner owner(*lexicon, dir / "user");
  struct Typed {
    const char* keys;
    const char* first;
  };
  // 图标和 must stay ahead of 图表和, the homophone of the word just chosen.
  const Typed untouched[] = {{"tubiaohe", "图标和"}, {"tubiaoshi", "图标是"}};
  for (const Typed& typed : untouched)
    ASSERT_EQ(first_of(owner.page(typed.keys, 9)), typed.first) << typed.keys;

  ASSERT_EQ(owner.pick("tubiaoshi", "图标时", 9), std::nullopt);
  EXPECT_EQ(first_of(owner.page("tubiaoshi", 9)), "图标时") << "the pick comes first next time";
  EXPECT_EQ(first_of(owner.page("tubiaohe", 9)), "图标和");
}

// A pick teaches its words and the pairs between them: not a character that
// ends it as the continuation of every word that begins with its syllable,
// nor its words in place of a longer word the user never picked.
TEST(ZhLearningRealData, APickTakesOverNoWordItDidNotTeach) {
  const auto lexicon = lexicon_argument("zh");
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message;
  struct Case {
    const char* keys;
    const char* pick;
    std::vector<std::pair<const char*, const char*>> untouched;  // keys, first row
  };
  const Case cases[] = {
      {"depei", "的配", {{"butongdepeizhi", "不同的配置"}, {"morendepeizhi", "默认的配置"}}},
      {"heqita", "和其它", {{"qitaren", "其他人"}, {"qitarende", "其他人的"}}},
      {"jinzhi", "进制", {{"jinzhiling", "禁止令"}, {"erjinzhi", "二进制"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pick);
    const ime::testing::TempDir dir;
    bench::LearningOwner owner(*lexicon, dir / "user");
    for (const auto& [keys, first] : c.untouched) ASSERT_EQ(first_of(owner.page(keys, 9)), first) << keys;
    ASSERT_EQ(owner.pick(c.keys, c.pick, 9), std::nullopt);
    EXPECT_EQ(first_of(owner.page(c.keys, 9)), c.pick) << "the pick comes first next time";
    for (const auto& [keys, first] : c.untouched) EXPECT_EQ(first_of(owner.page(keys, 9)), first) << keys;
  }
}

// A character picked from the second page of its syllable comes first when
// the syllable is typed again.
TEST(ZhLearningRealData, ACharacterPickedFromTheSecondPageComesFirstNextTime) {
  const auto lexicon = lexicon_argument("zh");
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message;
  constexpr std::uint32_t kPage = 9;
  for (const char* keys : {"yi", "ji", "shi"}) {
    SCOPED_TRACE(keys);
    const ime::testing::TempDir dir;
    bench::LearningOwner owner(*lexicon, dir / "user");
    const std::vector<std::string> shown = owner.page(keys, 2 * kPage);
    ASSERT_EQ(shown.size(), 2 * kPage);
    for (std::size_t row = kPage; row < shown.size(); ++row) {
      SCOPED_TRACE(shown[row]);
      ASSERT_EQ(owner.pick(keys, shown[row], 2 * kPage), std::nullopt);
      EXPECT_EQ(first_of(owner.page(keys, kPage)), shown[row]);
      EXPECT_EQ(first_of(owner.page(keys, kPage, shown[row])), shown[row]) << "typed again right after itself";
    }
  }
}

}  // namespace
}  // namespace tolv::langdata
