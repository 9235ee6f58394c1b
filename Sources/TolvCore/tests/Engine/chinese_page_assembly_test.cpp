/*
 * Checks how raw answers of the engine become query pages. Analyses start from a view of C records
 * and a native page, predictions from a status and two JSON texts. Both paths refuse answers that
 * break the contract and drop the page when the token is cancelled. Further tests cover the model
 * comparison and the second check a receiver makes against its own demand. Most cases begin with
 * one valid answer and change a single thing in it.
 */
#include "TolvCore/Engine/chinese_page_assembly.h"

#include <cmath>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/Engine/fake_owner_handles.h"

namespace tolv::core {
namespace {

namespace Fake = testing::FakeOwnerHandles;
using Reason = ChineseQueryError::Reason;

// The epoch of 3 is what the stale model case below departs from.
const ChineseModelIdentity kModel{QUuid::createUuid(), 3};
// The read of a native page, with records and texts that outlive the
// assembly.
struct Read {
  // A row gives text, reading, tokens, score, consumed bytes and source, where source 1 becomes
  // `raw`. The second row repeats the typed keys and has no reading.
  std::vector<ImeOwnerPageRow> rows = {{"你好", "ni'hao", nullptr, 2, 5, 0}, {"nihao", nullptr, nullptr, 0, 5, 1}};
  // Text, score, and the start and end of the stretch of keys it covers.
  std::vector<ImeOwnerPageSyllable> syllables = {{"ni", 1.5, 0, 2}, {"n", 0.5, 0, 1}};
  std::string keys = "nihao";
  // Kind code 0 becomes a syllable span, and the two spans together cover the five keys.
  std::vector<ImeOwnerPageSpan> spans = {{0, 2, 0, "ni"}, {2, 5, 0, "hao"}};
  std::uint32_t hasMore = 0;
  // Switching one of these off nulls the pointer but leaves the count, so the view claims records
  // it does not supply.
  bool withRows = true;
  bool withSyllables = true;
  bool withKeys = true;

  // The view borrows its pointers from this object, which must stay alive and unchanged while the
  // view is in use.
  ImeOwnerPageView view() const {
    return {"[]",
            "[]",
            "{}",
            rows.size(),
            syllables.size(),
            hasMore,
            withRows ? rows.data() : nullptr,
            withSyllables ? syllables.data() : nullptr,
            withKeys ? keys.c_str() : nullptr,
            spans.data(),
            spans.size()};
  }
};

// The defaults ask for 9 rows and 2 syllables, which the default read satisfies with two of each.
Result<ChineseQueryPage, ChineseQueryError> assemble(const Read& read, std::int64_t desiredCount = 9,
                                                     std::uint32_t syllableTopK = 2,
                                                     const EngineQueryToken& token = EngineQueryToken()) {
  const NativeChoicePage native(Fake::newPage(1, {"你好", "nihao"}), Fake::pageFunctions);
  return ChinesePageAssembly::analysisPage(read.view(), native, {"nihao", desiredCount, syllableTopK}, kModel,
                                           QUuid(), token);
}

TEST(ChinesePageAssembly, AnAnalysisBecomesAPageWhoseRowsPointIntoTheNativePage) {
  const QUuid generation = QUuid::createUuid();
  // The native page lists the same words in the same order as the records, because rows are tied
  // to it by index.
  const NativeChoicePage native(Fake::newPage(1, {"你好", "nihao"}), Fake::pageFunctions);
  const Read read;
  const auto page = ChinesePageAssembly::analysisPage(read.view(), native, {"nihao", 9, 2}, kModel, generation,
                                                      EngineQueryToken());
  ASSERT_TRUE(page.ok()) << page.error().description();
  ASSERT_EQ(page->candidates.size(), 2u);
  EXPECT_EQ(page->candidates[0].word, "你好");
  EXPECT_EQ(page->candidates[1].chineseSource, ChineseRowSource::raw);
  for (std::int64_t index = 0; index < 2; ++index) {
    const auto& row = page->candidates[static_cast<std::size_t>(index)].nativeChoiceRow;
    ASSERT_TRUE(row);
    // Both rows must refer to the very page passed in, not to another page with equal words.
    EXPECT_EQ(row->page.pointer(), native.pointer());
    EXPECT_EQ(row->index, index);
  }
  EXPECT_EQ(page->syllables,
            (std::vector<ChineseSyllable>{{"ni", 1.5, 0, 2}, {"n", 0.5, 0, 1}}));
  ASSERT_TRUE(page->composition);
  // The typed keys have no separator; the apostrophe comes from joining the two syllable spans.
  EXPECT_EQ(page->composition->displayText(), "ni'hao");
  EXPECT_TRUE(page->metadata.empty());
  EXPECT_FALSE(page->hasMore);
  EXPECT_EQ(page->model, kModel);
  EXPECT_EQ(page->nativePage->pointer(), native.pointer());
  EXPECT_EQ(page->inputGeneration, generation);
}

TEST(ChinesePageAssembly, AnalysesBreakingTheContractAreInvalidNativeResults) {
  struct Case {
    const char* name;
    Read read;
    std::int64_t desiredCount = 9;
    std::uint32_t syllableTopK = 2;
  };
  // Starts from a valid read and applies one change, so a refusal can be put down to that change.
  const auto with = [](auto change) {
    Read read;
    change(read);
    return read;
  };
  // Replaces both default syllables by the given one, which keeps the number within the limit of
  // 2.
  const auto syllable = [&](ImeOwnerPageSyllable entry) {
    return with([&](Read& r) { r.syllables = {entry}; });
  };
  // The value `~0ull` does not fit a signed 64-bit offset and must be refused, not wrapped to -1.
  // Two syllables break a limit of 1, and two rows break a desired count of 1. With has-more set,
  // two rows out of 9 desired contradict each other: a page may announce more only when it is
  // full.
  const Case cases[] = {
      {"has-more flag 2", with([](Read& r) { r.hasMore = 2; })},
      {"no row records", with([](Read& r) { r.withRows = false; })},
      {"no syllable records", with([](Read& r) { r.withSyllables = false; })},
      {"no composition keys", with([](Read& r) { r.withKeys = false; })},
      {"a row without text", with([](Read& r) { r.rows[0].text = nullptr; })},
      {"a row text not UTF-8", with([](Read& r) { r.rows[0].text = "\xFF"; })},
      {"a reading not UTF-8", with([](Read& r) { r.rows[0].reading = "ni\xFF"; })},
      {"tokens not UTF-8", with([](Read& r) { r.rows[0].tokens = "\xFF"; })},
      {"a row of an unknown source", with([](Read& r) { r.rows[1].source = 3; })},
      {"a row score that is not finite", with([](Read& r) { r.rows[0].score = std::nan(""); })},
      {"a row consuming beyond any offset", with([](Read& r) { r.rows[0].consumed = ~0ull; })},
      {"a span of an unknown kind", with([](Read& r) { r.spans[0].kind = 6; })},
      {"a span text not UTF-8", with([](Read& r) { r.spans[0].text = "n\xFF"; })},
      {"a span past the keys", with([](Read& r) { r.spans[1].end = 6; })},
      {"composition of other keys", with([](Read& r) { r.keys = "nihai"; })},
      {"more syllables than asked for", Read{}, 9, 1},
      {"a syllable without text", syllable({"", 1, 0, 2})},
      {"a syllable past the keys", syllable({"ni", 1, 0, 6})},
      {"an empty syllable stretch", syllable({"ni", 1, 2, 2})},
      {"a syllable start beyond any offset", syllable({"ni", 1, ~0ull, 2})},
      {"more rows than desired", Read{}, 1},
      {"a short page that says more follow", with([](Read& r) { r.hasMore = 1; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto page = assemble(c.read, c.desiredCount, c.syllableTopK);
    ASSERT_FALSE(page.ok());
    EXPECT_EQ(page.error().failure(), ChineseQueryFailure::invalidNativeResult) << page.error().description();
  }
  // An end of 5 equals the key length and is allowed, while the end of 6 in the table is one too
  // far.
  EXPECT_TRUE(assemble(syllable({"nihao", 1, 0, 5})).ok()) << "a syllable up to the last key";
  // Two rows for a desired count of 2 fill the page, so the flag refused above is accepted here.
  EXPECT_TRUE(assemble(with([](Read& r) { r.hasMore = 1; }), 2).ok()) << "a full page may say more follow";
}

TEST(ChinesePageAssembly, RowsKeepTheirReadingTokensAndEmptyLists) {
  Read read;
  // Tokens arrive as one text divided by the character U+001F, here giving 你 and 好.
  read.rows[0].tokens = "你\x1F好";
  read.syllables.clear();
  // With a count of zero the null pointer is accepted, whereas the table above refuses it with a
  // count of two.
  read.withSyllables = false;
  const auto page = assemble(read);
  ASSERT_TRUE(page.ok()) << page.error().description();
  EXPECT_EQ(page->candidates[0].pinyin, "ni'hao");
  EXPECT_EQ(page->candidates[0].tokens, (std::vector<std::string>{"你", "好"}));
  EXPECT_EQ(page->candidates[0].score, 2);
  EXPECT_EQ(page->candidates[0].consumed, 5);
  // A null reading or token text becomes an absent value, not an empty one.
  EXPECT_EQ(page->candidates[1].pinyin, std::nullopt);
  EXPECT_EQ(page->candidates[1].tokens, std::nullopt);
  EXPECT_TRUE(page->syllables.empty()) << "no syllable records are needed for none";
  ASSERT_TRUE(page->composition);
  EXPECT_EQ(page->composition->spans[1], (ChineseComposition::Span{2, 5, ChineseComposition::Span::Kind::syllable, "hao"}));
}

TEST(ChinesePageAssembly, ACancelledTokenDropsThePage) {
  EngineQueryToken token;
  token.cancel();
  const auto page = assemble(Read{}, 9, 2, token);
  ASSERT_FALSE(page.ok());
  EXPECT_TRUE(page.error().isCancellation());
  // A cancellation carries no failure code, so callers have to ask for it separately.
  EXPECT_FALSE(page.error().failure());
}

TEST(EngineQueryToken, CancelsOnceAndThenReportsIt) {
  EngineQueryToken token;
  EXPECT_FALSE(token.isCancelled());
  EXPECT_TRUE(token.checkCancellation().ok());
  EXPECT_NE(token.handle(), nullptr);
  token.cancel();
  // Cancelling again is harmless and leaves the token cancelled.
  token.cancel();
  EXPECT_TRUE(token.isCancelled());
  EXPECT_FALSE(token.checkCancellation().ok());
}

// A prediction answer built by hand, its texts allocated by the engine as
// the assembly releases them (text without Mongolian comes back from the
// conversion unchanged).
ImeZhPrediction answer(std::uint32_t status, const char* rows, const char* metadata, std::uint32_t hasMore = 0) {
  // Null stays null, so a case can leave out the rows or the metadata.
  const auto copy = [](const char* text) { return text != nullptr ? ime_mvf_to_unicode(text) : nullptr; };
  return ImeZhPrediction{copy(rows), copy(metadata), status, hasMore};
}

TEST(ChinesePageAssembly, APredictionBecomesAPageOfRowsAndTheirNumbers) {
  const char* rows = R"([{"w":"们","s":0.75,"t":"们"},{"w":"好","s":0.25,"t":"好"}])";
  // The records follow the order of the rows and repeat their words. The second one has an
  // additional "rank" field, which does not prevent it from being read.
  const char* metadata =
      R"([{"w":"们","probability":{"lo":{"mantissa":1.5,"exponent2":-1},"hi":{"mantissa":1,"exponent2":0}},)"
      R"("utility":{"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":1,"exponent2":0}},)"
      R"("marginal_gain":{"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":1,"exponent2":0}}},)"
      R"({"w":"好","probability":{"lo":{"mantissa":1,"exponent2":-3},"hi":{"mantissa":1,"exponent2":-2}},)"
      R"("utility":{"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":1,"exponent2":-1}},)"
      R"("marginal_gain":{"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":1,"exponent2":-1}},"rank":2}])";
  // Two rows for a desired count of 2 make a full page, so the has-more flag of 1 is accepted.
  const auto page = ChinesePageAssembly::predictionPage(answer(0, rows, metadata, 1), 2, false, kModel,
                                                        EngineQueryToken());
  ASSERT_TRUE(page.ok()) << page.error().description();
  ASSERT_EQ(page->candidates.size(), 2u);
  EXPECT_EQ(page->candidates[0].tokens, (std::vector<std::string>{"们"}));
  ASSERT_EQ(page->metadata.size(), 2u);
  EXPECT_EQ(page->metadata[0].probability, (ChinesePredictionInterval{{1.5, -1}, {1, 0}}));
  EXPECT_EQ(page->metadata[1].word, "好");
  EXPECT_TRUE(page->hasMore);
  // Predictions have no typed keys and no native page behind them, so both parts stay absent.
  EXPECT_FALSE(page->nativePage);
  EXPECT_FALSE(page->composition);
  EXPECT_EQ(page->model, kModel);

  const auto shortPage =
      ChinesePageAssembly::predictionPage(answer(0, rows, metadata, 1), 3, false, kModel, EngineQueryToken());
  ASSERT_FALSE(shortPage.ok()) << "a short page that says more follow";
  EXPECT_EQ(shortPage.error().failure(), ChineseQueryFailure::invalidNativeResult);
}

TEST(ChinesePageAssembly, PredictionsBreakingTheContractFail) {
  const char* rows = R"([{"w":"们","s":0.75,"t":"们"}])";
  const char* metadata =
      R"([{"w":"们","probability":{"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":1,"exponent2":0}},)"
      R"("utility":{"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":1,"exponent2":0}},)"
      R"("marginal_gain":{"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":1,"exponent2":0}}}])";
  struct Case {
    const char* name;
    ImeZhPrediction answer;
    std::optional<ChineseQueryFailure> failure;  // none: the cancellation
  };
  const ChineseQueryFailure invalid = ChineseQueryFailure::invalidNativeResult;
  // Status 0 is success, 1 a cancellation and 2 a refusal. The unknown status comes with usable
  // texts, so the status alone must be enough to refuse it. The last case has one row and no
  // record, which breaks the pairing of rows and metadata.
  const Case cases[] = {
      {"the engine saw the cancellation", answer(1, nullptr, nullptr), std::nullopt},
      {"refused", answer(2, nullptr, nullptr), invalid},
      {"an unknown status", answer(7, rows, metadata), invalid},
      {"has-more flag 2", answer(0, rows, metadata, 2), invalid},
      {"no metadata", answer(0, rows, nullptr), invalid},
      {"no rows", answer(0, nullptr, metadata), invalid},
      {"empty rows text", answer(0, "", metadata), invalid},
      {"a row without its record", answer(0, rows, "[]"), invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The assembly releases the texts of the answer, so an entry of the table can be used for one
    // call only.
    const auto page = ChinesePageAssembly::predictionPage(c.answer, 1, false, kModel, EngineQueryToken());
    ASSERT_FALSE(page.ok());
    if (c.failure) {
      EXPECT_EQ(page.error().failure(), c.failure);
    } else {
      EXPECT_TRUE(page.error().isCancellation());
    }
  }

  // The text is valid JSON but its record lacks the probability. The message names the item,
  // counted from 0, and the missing field.
  const auto undecodable = ChinesePageAssembly::predictionPage(answer(0, rows, R"([{"w":"们"}])"), 1, false,
                                                               kModel, EngineQueryToken());
  ASSERT_FALSE(undecodable.ok());
  EXPECT_EQ(undecodable.error().description(), "预测元数据 JSON 第 0 项: probability 缺失");

  EngineQueryToken cancelled;
  cancelled.cancel();
  // The answer itself is valid here, so the cancelled token alone causes the page to be dropped.
  const auto dropped = ChinesePageAssembly::predictionPage(answer(0, rows, metadata), 1, false, kModel, cancelled);
  ASSERT_FALSE(dropped.ok());
  EXPECT_TRUE(dropped.error().isCancellation());
}

TEST(ChinesePageAssembly, APredictionTheEngineRefusedCarriesTheEnginesReason) {
  // A null engine makes the library refuse, which gives a real status 2 with a reason set by the
  // library instead of a hand-built answer.
  const ImeZhPrediction refused = ime_zh_predict_with_flags(nullptr, nullptr, 0, 0, 0, 1, nullptr);
  ASSERT_EQ(refused.status, 2u);
  const auto page = ChinesePageAssembly::predictionPage(refused, 1, false, kModel, EngineQueryToken());
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().failure(), ChineseQueryFailure::invalidNativeResult);
  // The description joins the failure name with the library's own message.
  EXPECT_EQ(page.error().description(), "invalidNativeResult: null Engine");
}

TEST(ChinesePageAssembly, TheExpectedModelMustBeTheOneRead) {
  // Without an expected model there is nothing to compare, and the model read is accepted.
  EXPECT_TRUE(ChinesePageAssembly::checkModel(std::nullopt, kModel).ok());
  EXPECT_TRUE(ChinesePageAssembly::checkModel(kModel, kModel).ok());
  // The owner is the same but the epoch is 2 instead of 3, so the model counts as stale.
  const auto republished = ChinesePageAssembly::checkModel(ChineseModelIdentity{kModel.owner, 2}, kModel);
  ASSERT_FALSE(republished.ok());
  EXPECT_EQ(republished.error(), ChineseQueryFailure::staleModel);
  // The epoch matches here and the owner differs, which is refused as well: both parts must agree.
  EXPECT_FALSE(ChinesePageAssembly::checkModel(ChineseModelIdentity{QUuid::createUuid(), 3}, kModel).ok());
}

TEST(ChinesePageAssembly, TheReceiverChecksThePageAgainstItsOwnDemand) {
  // The page was assembled for "nihao" with 9 rows desired, and the checks below hold this one
  // page against different demands.
  const auto page = assemble(Read{});
  ASSERT_TRUE(page.ok());
  EXPECT_TRUE(ChinesePageAssembly::checkReceivedAnalysis(*page, "nihao", 9, EngineQueryToken()).ok());
  const auto otherKeys = ChinesePageAssembly::checkReceivedAnalysis(*page, "nihai", 9, EngineQueryToken());
  ASSERT_FALSE(otherKeys.ok());
  EXPECT_EQ(otherKeys.error().failure(), ChineseQueryFailure::invalidNativeResult);
  // The page has two rows, more than the one this receiver wants, although it was valid for the
  // demand it was assembled for.
  EXPECT_FALSE(ChinesePageAssembly::checkReceivedAnalysis(*page, "nihao", 1, EngineQueryToken()).ok());
  EngineQueryToken cancelled;
  cancelled.cancel();
  // Keys and count fit here, so the refusal comes from the token.
  const auto dropped = ChinesePageAssembly::checkReceivedAnalysis(*page, "nihao", 9, cancelled);
  ASSERT_FALSE(dropped.ok());
  EXPECT_TRUE(dropped.error().isCancellation());
}

}  // namespace
}  // namespace tolv::core
