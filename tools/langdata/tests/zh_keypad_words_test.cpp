// The keypad's everyday words: which word of a digit key is lifted above the
// key's likeliest word.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zh_keypad_words.h"

namespace tolv::langdata {
namespace {

// One word of a digit key. lifted() splits it in two: text and value go into the word list the
// rule changes, reading, essay and second_model into the evidence it judges by.
struct Row {
  const char* text;
  std::uint32_t value;
  const char* reading;
  double essay;
  double second_model;
};

// The values after the rule, in the rows' order.
std::vector<std::uint32_t> lifted(const std::vector<Row>& rows, std::size_t* count = nullptr) {
  // Parallel lists: evidence[i] speaks for words[i], so both are filled from the same row in the
  // same pass.
  std::vector<tools::WordValue> words;
  std::vector<KeypadEvidence> evidence;
  for (const Row& row : rows) {
    words.push_back({row.text, row.value});
    evidence.push_back({row.reading, row.essay, row.second_model});
  }
  // 1.5 is the ratio the "not by the ratio" case turns on: 3000 against 2340 is about 1.28 and
  // 3e-5 against 2.5e-5 is 1.2, so 再见 keeps 3126.
  const std::size_t n = lift_keypad_words(words, evidence, 1.5);
  if (count) *count = n;
  std::vector<std::uint32_t> values;
  for (const tools::WordValue& word : words) values.push_back(word.value);
  return values;
}

// A lifted word gets one more than the highest value among the words above it, and the other words
// keep theirs. 没事 has 8194 and 9000 above it and becomes 9001, not 8195. One word that holds out
// is enough to stop a lift: 好的 outweighs 高的 in both sources, but 好得 has 3e-4 in the second model
// against its 2.1e-4, so 190 stays.
TEST(ZhKeypadWords, LiftAWordBothSourcesWeighAboveTheWordsAboveIt) {
  const struct {
    const char* name;
    std::vector<Row> rows;
    std::vector<std::uint32_t> values;
  } cases[] = {
      {"both weigh it above; the second model lacks the other",
       {{"你好", 281, "ni'hao", 21493, 6e-5}, {"米糕", 448, "mi'gao", 516, 0}},
       {449, 448}},
      {"the essay alone weighs it above",
       {{"谢谢", 10461, "xie'xie", 48389, 5.3e-4}, {"这些", 71078, "zhe'xie", 63850, 5.0e-4}},
       {10461, 71078}},
      {"the second model alone weighs it above",
       {{"一度", 15562, "yi'du", 3214, 1.3e-5}, {"字符", 4189, "zi'fu", 2768, 6.8e-6}},
       {15562, 4189}},
      {"above, but not by the ratio",
       {{"再见", 3126, "zai'jian", 3000, 3e-5}, {"外交", 8349, "wai'jiao", 2340, 2.5e-5}},
       {3126, 8349}},
      {"a homophone above it as well",
       {{"没事", 498, "mei'shi", 21136, 6.6e-5}, {"美食", 8194, "mei'shi", 3325, 2.1e-5},
        {"内饰", 9000, "nei'shi", 100, 1e-6}},
       {9001, 8194, 9000}},
      {"every word above it must be outweighed",
       {{"好的", 190, "hao'de", 37004, 2.1e-4}, {"好得", 198, "hao'de", 909, 3e-4},
        {"高的", 2357, "gao'de", 2259, 3.7e-5}},
       {190, 198, 2357}},
      {"of several, the one the essay weighs most",
       {{"甲乙", 20, "jia'yi", 500, 1e-4}, {"加一", 20, "jia'yi", 900, 1e-5},
        {"嘉义", 30, "jia'yi", 100, 1e-6}},
       {20, 31, 30}},
      {"a word below it does not count",
       {{"你好", 281, "ni'hao", 21493, 6e-5}, {"米糕", 448, "mi'gao", 516, 0},
        {"密告", 100, "mi'gao", 90000, 1e-7}},
       {449, 448, 100}},
      {"single characters are left alone",
       {{"好", 90, "hao", 900, 1e-3}, {"高", 100, "gao", 100, 1e-4}},
       {90, 100}},
      {"a word without a reading is left alone",
       {{"你好", 281, "", 21493, 6e-5}, {"米糕", 448, "mi'gao", 516, 0}},
       {281, 448}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lifted(c.rows), c.values);
  }
}

// The list holds two digit keys, 64426 for ni'hao and mi'gao and 42633 for hao'de and gao'de. Each
// has its own likeliest word and gives one lift, so the count is 2 although four words went in.
TEST(ZhKeypadWords, CountTheWordsLifted) {
  std::size_t count = 0;
  lifted({{"你好", 281, "ni'hao", 21493, 6e-5}, {"米糕", 448, "mi'gao", 516, 0},
          {"好的", 190, "hao'de", 37004, 2.1e-4}, {"高的", 2357, "gao'de", 2259, 3.7e-5}},
         &count);
  EXPECT_EQ(count, 2u);
}

}  // namespace
}  // namespace tolv::langdata
