/*
 * Runs Chinese next-word prediction through the engine's controlled entry and checks the finished
 * page: its order, its probability bounds, its conversion to traditional words and its errors. The
 * fixture adds a segmentation table to what FactorTest sets up, and the tests send text through
 * predict and mostly compare pages by their words. Expected probabilities and gains are exact
 * fractions that a candidate's bounds must enclose.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/query_token.h"
#include "certified/zh_prediction/kernel/host.h"
#include "engine/zh_prediction/source/factor_fixture.h"

namespace ime::zh_prediction::source::testing {
namespace {

class PredictionEntryTest : public FactorTest {
 protected:
  void SetUp() override {
    FactorTest::SetUp();
    // Comes after the base set-up, whose engine it completes. Without this table a query with
    // context fails with kInternal, as the last test shows.
    ASSERT_TRUE(engine.load_zh_segmentation(folder.write("zh_segmentation.tsv", kSegmentation)).ok());
  }

  Result<PredictionPage, PredictionError> predict(const std::string& text, bool bos, std::uint64_t desired,
                                                  bool traditional = false, const ImeQueryToken* token = nullptr) {
    return engine.zh_predict_with_traditional_controlled(kernel::Host::from_text(text, bos).value(), desired,
                                                         traditional, token);
  }

  static std::vector<std::string> words(const PredictionPage& page) {
    std::vector<std::string> out;
    for (const PredictionCandidate& candidate : page.candidates) out.push_back(candidate.word);
    return out;
  }

  static constexpr const char* kSegmentation = "中国\t5\n你好\t7\n你\t6\n中\t3\n";
};

// Probability alone would put 你 first, with 11/15 against 11/25 for 你你. Places go by gain, 22/75
// against 22/25, so 你 comes second.
TEST_F(PredictionEntryTest, SentenceStartRanksSurfacesByMarginalGain) {
  const auto page = predict("", true, 3);
  ASSERT_TRUE(page.ok()) << page.error().text;
  EXPECT_EQ(words(*page), (std::vector<std::string>{"你你", "你", "你你好"}));
  EXPECT_TRUE(page->has_more);

  // 你 starts a sentence with 1/2 + 1/2 × 6/30 = 3/5; after it the row and
  // its back-off give 1/4 + 1/4 + 1/2 × 14/30 = 11/15 to another 你.
  const PredictionCandidate& first = page->candidates[0];
  EXPECT_TRUE(encloses(first.probability, fraction(11, 25)));
  // Utility is twice the probability for this word of two characters, 2 × 11/25 = 22/25. The first
  // pick gains all of it, since nothing is covered yet.
  EXPECT_TRUE(encloses(first.utility, fraction(22, 25)));
  EXPECT_TRUE(encloses(first.marginal_gain, fraction(22, 25)));
  // The score may fall short of 11/25 by a rounding error but must not exceed it.
  EXPECT_LE(first.score, 0.44);
  EXPECT_NEAR(first.score, 0.44, 1e-12);
  EXPECT_EQ(first.tokens, (std::vector<std::string>{"你", "你"}));
  // 你 alone gains only what 你你 does not already cover.
  const PredictionCandidate& second = page->candidates[1];
  EXPECT_TRUE(encloses(second.probability, fraction(11, 15)));
  // 11/15 − 11/25 = 55/75 − 33/75 = 22/75.
  EXPECT_TRUE(encloses(second.marginal_gain, fraction(22, 75)));
}

TEST_F(PredictionEntryTest, ALongerPageBeginsWithTheShorterOne) {
  const auto short_page = predict("你", false, 2);
  const auto long_page = predict("你", false, 5);
  ASSERT_TRUE(short_page.ok() && long_page.ok());
  EXPECT_EQ(words(*short_page), (std::vector<std::string>{"好", "你好"}));
  std::vector<std::string> longer = words(*long_page);
  // Checked before the resize, which must cut the list here and not pad it with empty strings.
  ASSERT_EQ(longer.size(), 5u);
  longer.resize(2);
  EXPECT_EQ(longer, words(*short_page));
}

TEST_F(PredictionEntryTest, TraditionalWordsThatMeetKeepTheBetterPlace) {
  const auto simplified = predict("", true, 9);
  ASSERT_TRUE(simplified.ok());
  const auto untouched = predict("", true, 9, true);
  ASSERT_TRUE(untouched.ok());
  EXPECT_EQ(words(*untouched), words(*simplified)) << "no conversion table";

  // 你好 now reads 你你, which the best candidate already is.
  ASSERT_TRUE(engine.load_zh_s2t(folder.write("zh_s2t.tsv", "你好\t你你\n中\t中\n")).ok());
  const auto converted = predict("", true, 9, true);
  ASSERT_TRUE(converted.ok()) << converted.error().text;
  ASSERT_EQ(words(*simplified), (std::vector<std::string>{"你你", "你", "你你好", "人中国", "中", "你你们", "你好",
                                                         "你人中国", "你你好你好"}));
  // 你好 in seventh place merges into 你你 in first, so nine words become eight and the page is not
  // refilled. Conversion also reaches inside longer words: 你你好 becomes 你你你.
  EXPECT_EQ(words(*converted), (std::vector<std::string>{"你你", "你", "你你你", "人中国", "中", "你你们",
                                                         "你人中国", "你你你你你"}));
  EXPECT_EQ(converted->has_more, simplified->has_more);
}

TEST_F(PredictionEntryTest, FailuresKeepTheirKinds) {
  ImeQueryToken token;
  // Cancelled before the call, so the result does not depend on timing.
  token.cancel();
  const auto cancelled = predict("你", false, 3, false, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error(), (PredictionError{PredictionError::Kind::kCancelled, {}}));

  // A source model cannot cut its context without its segmentation table;
  // that is the engine's fault, not a cancelled query.
  ::ime::testing::LanguageFolder bare_folder;
  const engine::Engine bare = engine::Engine::create(bare_folder.lexicon(factor_lexicon()));
  // The predict helper would ask the fixture's engine, which has the table, so the bare engine is
  // called directly.
  const auto unsegmented =
      bare.zh_predict_with_traditional_controlled(kernel::Host::from_text("你", false).value(), 3, false, nullptr);
  ASSERT_FALSE(unsegmented.ok());
  EXPECT_EQ(unsegmented.error(), (PredictionError{PredictionError::Kind::kInternal,
                                                  "source model requires its training segmentation asset"}));
}

}  // namespace
}  // namespace ime::zh_prediction::source::testing
