/*
 * Runs Chinese next-word prediction through the C functions, against small data files that the
 * fixture writes to a folder before it creates the engine. The returned prediction goes straight
 * into take, which turns its two JSON texts into parsed values and releases them, so the
 * assertions work on plain data. Status 0 marks a delivered page; a call with a cancelled token
 * reports 1.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine/engine_fixture.h"
#include "engine/zh_prediction/source/factor_fixture.h"
#include "ime_core.h"

namespace ime::capi {
namespace {

struct EngineFree {
  void operator()(ImeEngine* engine) const { ime_engine_free(engine); }
};
using EnginePtr = std::unique_ptr<ImeEngine, EngineFree>;

// Takes both texts of a prediction, freeing them.
struct Taken {
  nlohmann::json rows;
  nlohmann::json metadata;
  std::uint32_t status;
  std::uint32_t has_more;
};

// Parsing copies the text, so the strings can be released before the result is returned. A null
// pointer leaves the JSON value null, which is how a test tells a missing page from an empty list.
Taken take(ImeZhPrediction prediction) {
  Taken taken{nullptr, nullptr, prediction.status, prediction.has_more};
  if (prediction.prediction_json != nullptr) taken.rows = nlohmann::json::parse(prediction.prediction_json);
  if (prediction.prediction_metadata_json != nullptr) {
    taken.metadata = nlohmann::json::parse(prediction.prediction_metadata_json);
  }
  ime_free_string(prediction.prediction_json);
  ime_free_string(prediction.prediction_metadata_json);
  return taken;
}

std::vector<std::string> words(const nlohmann::json& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.at("w").get<std::string>());
  return out;
}

class ZhPredictionFromC : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.lexicon(zh_prediction::source::testing::factor_lexicon());
    folder.write("zh_segmentation.tsv", "中国\t5\n你好\t7\n你\t6\n中\t3\n");
    folder.write("zh_s2t.tsv", "们\t們\n");
    folder.write("zh_translit.tsv", "中\tzhong\n中国\tzhong'guo\n你\tni\n你好\tni'hao\n你们\tni'men\n好\thao\n");
    engine.reset(ime_engine_new(folder.lexicon_path("zh").c_str()));
    // A fatal failure here makes the test framework skip the test body, so no test goes on with a
    // null engine.
    ASSERT_NE(engine, nullptr) << ime_last_error();
  }

  // Declared before the engine, so it is destroyed after it and the data folder outlives the
  // engine.
  testing::LanguageFolder folder;
  EnginePtr engine;
  const std::uint16_t ni[1] = {0x4F60};  // 你
};

TEST_F(ZhPredictionFromC, APageOfWordsWithTheirCertifiedNumbers) {
  // The 2 limits the page: two rows come back and has_more is 1, while the next test passes 4 and
  // gets four words.
  const Taken page = take(ime_zh_predict(engine.get(), ni, 1, 0, 2, nullptr));
  ASSERT_EQ(page.status, 0u) << ime_last_error();
  EXPECT_EQ(words(page.rows), (std::vector<std::string>{"好", "你好"}));
  EXPECT_EQ(page.rows[1].at("t"), "你好") << "one token";
  EXPECT_GT(page.rows[0].at("s").get<double>(), page.rows[1].at("s").get<double>());
  EXPECT_EQ(page.has_more, 1u);
  ASSERT_EQ(page.metadata.size(), 2u) << page.metadata.dump();
}

TEST_F(ZhPredictionFromC, TraditionalOutputConvertsTheWords) {
  const Taken simplified = take(ime_zh_predict(engine.get(), ni, 1, 0, 4, nullptr));
  const Taken traditional = take(ime_zh_predict_with_flags(engine.get(), ni, 1, 0, 1, 4, nullptr));
  ASSERT_EQ(simplified.status, 0u);
  ASSERT_EQ(traditional.status, 0u) << ime_last_error();
  EXPECT_EQ(words(simplified.rows), (std::vector<std::string>{"好", "你好", "好你好", "你们"}));
  EXPECT_EQ(words(traditional.rows), (std::vector<std::string>{"好", "你好", "好你好", "你們"}));
}

TEST_F(ZhPredictionFromC, ACancelledTokenGivesNoPage) {
  ::ImeQueryToken* token = ime_query_token_new();
  ime_query_token_cancel(token);
  // The token is cancelled before the call and released after it, because the call still receives
  // the pointer.
  const Taken page = take(ime_zh_predict(engine.get(), ni, 1, 0, 2, token));
  ime_query_token_free(token);
  EXPECT_EQ(page.status, 1u);
  EXPECT_TRUE(page.rows.is_null());
  EXPECT_EQ(page.has_more, 0u);
}

}  // namespace
}  // namespace ime::capi
