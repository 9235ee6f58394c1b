/*
 * Checks how text is cut into runs of Chinese and other characters, and how the runs of several
 * context texts are put together, where only Chinese runs join across a boundary.
 */
#include "data/zh_segmentation/context_runs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ime::zh_segmentation {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(ClassRuns, CutATextWhereverTheCharacterClassChanges) {
  const auto runs = class_runs_controlled("abc中国，12人〇", nullptr);
  ASSERT_TRUE(runs.ok());
  // The full-width comma counts as not Chinese and shares a run with the digits after it, while 〇
  // counts as Chinese.
  EXPECT_THAT(*runs, ElementsAre(ClassRun{"abc", false}, ClassRun{"中国", true}, ClassRun{"，12", false},
                                 ClassRun{"人〇", true}));
  EXPECT_THAT(*class_runs_controlled("", nullptr), IsEmpty());
  // Bytes that do not decode belong to no Chinese run.
  EXPECT_THAT(*class_runs_controlled("中\xFF国", nullptr),
              ElementsAre(ClassRun{"中", true}, ClassRun{"\xFF", false}, ClassRun{"国", true}));
}

TEST(ContextRuns, JoinChineseRunsAcrossTheEndsOfContextTexts) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::string> runs;
  };
  // In the mixed case 中 ends one text and 国人 starts the next, giving 中国人. An empty text does not
  // part its neighbours, but a Latin letter does, and "ab" and "cd" stay two runs although they
  // touch.
  const Case cases[] = {
      {"two Chinese texts", {"我们", "是"}, {"我们是"}},
      {"a Latin letter between them", {"我们", "a", "是"}, {"我们", "a", "是"}},
      {"empty texts between them", {"我们", "", "", "是"}, {"我们是"}},
      {"Latin runs stay apart", {"ab", "cd"}, {"ab", "cd"}},
      {"mixed texts", {"说hello中", "国人。"}, {"说", "hello", "中国人", "。"}},
      {"no texts", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto runs = context_runs_controlled(c.texts, nullptr);
    ASSERT_TRUE(runs.ok());
    EXPECT_THAT(*runs, ElementsAreArray(c.runs));
  }
}

TEST(ContextRuns, StopWhenTheQueryIsCancelled) {
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(class_runs_controlled("中国", &token).ok());
  const std::vector<std::string> texts = {"中国"};
  EXPECT_FALSE(context_runs_controlled(texts, &token).ok());
}

}  // namespace
}  // namespace ime::zh_segmentation
