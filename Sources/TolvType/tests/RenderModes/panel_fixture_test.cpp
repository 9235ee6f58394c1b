/*
 * Decodes candidate fixtures from JSON text and checks that the result is either the full list or
 * one exact error message.
 */
#include "TolvType/RenderModes/panel_fixture.h"

#include <gtest/gtest.h>

namespace tolv::app::PanelRenderer {
namespace {

TEST(PanelFixture, DecodesInputsAndWordsIgnoringOtherKeys) {
  // Unknown keys such as "note" and "score" are skipped. A number written as 5.0 counts as the
  // integer 5, whereas 1.5 is refused in the test below. An empty input with no candidates is
  // valid.
  const auto fixtures = decodeFixtures(R"([
    {"input": "nihao", "note": "x", "candidates": [
      {"word": "你好", "consumed": 5, "score": 0.3}, {"word": "拟好", "consumed": 5.0}]},
    {"input": "", "candidates": []}
  ])");
  ASSERT_TRUE(fixtures) << fixtures.error();
  const std::vector<Fixture> expected{{"nihao", {{"你好", 5}, {"拟好", 5}}}, {"", {}}};
  EXPECT_EQ(*fixtures, expected);
}

// One bad element refuses everything, even after good ones. Messages count from 1: in an array of
// an object and then 3, the fault is item 2. For a bad candidate both its item and its own place
// are named.
TEST(PanelFixture, RefusesTheWholeFileNamingTheFaultyElement) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"[", "夹具不是可读的 JSON"},
      {R"({"input": "a", "candidates": []})", "夹具的顶层不是数组"},
      {R"([{"input": "a", "candidates": []}, 3])", "夹具第 2 项不是对象"},
      {R"([{"candidates": []}])", "夹具第 1 项缺少字符串 \"input\""},
      {R"([{"input": "a"}])", "夹具第 1 项缺少数组 \"candidates\""},
      {R"([{"input": "a", "candidates": [{"word": "啊", "consumed": 1}, {"word": "阿"}]}])",
       "夹具第 1 项的第 2 个候选缺少整数 \"consumed\""},
      {R"([{"input": "a", "candidates": [{"word": "啊", "consumed": 1.5}]}])",
       "夹具第 1 项的第 1 个候选缺少整数 \"consumed\""},
      {R"([{"input": "a", "candidates": [{"word": 1, "consumed": 1}]}])",
       "夹具第 1 项的第 1 个候选缺少字符串 \"word\""},
      // The input names files in the output folder: no way out of it.
      {R"([{"input": "../../x", "candidates": []}])", "夹具第 1 项的 \"input\" 含有 / 或空字符"},
      {R"([{"input": "a\u0000b", "candidates": []}])", "夹具第 1 项的 \"input\" 含有 / 或空字符"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto fixtures = decodeFixtures(c.json);
    ASSERT_FALSE(fixtures);
    EXPECT_EQ(fixtures.error(), c.error);
  }
}

}  // namespace
}  // namespace tolv::app::PanelRenderer
