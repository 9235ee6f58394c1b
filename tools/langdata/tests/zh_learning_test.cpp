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

}  // namespace
}  // namespace tolv::langdata
