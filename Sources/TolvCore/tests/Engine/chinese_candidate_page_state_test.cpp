/*
 * Checks how a growing candidate list takes in a further page of the same query. The state keeps
 * the last accepted native page beside the merged rows that were offered. An append first compares
 * the new page with that native page, then adds the rows the merged list lacks. A page that fails
 * the comparison must leave both parts as they were.
 */
#include "TolvCore/Engine/chinese_candidate_page_state.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/Engine/fake_owner_handles.h"

namespace tolv::core {
namespace {

namespace Fake = testing::FakeOwnerHandles;
using Kind = ChineseComposition::Span::Kind;

const ChineseModelIdentity kModel{QUuid::createUuid(), 7};
// The two spans cover the five key bytes without a gap: 0 to 2 for ni and 2 to 5 for hao.
const ChineseComposition kKeys{"nihao", {{0, 2, Kind::syllable, "ni"}, {2, 5, Kind::syllable, "hao"}}};
constexpr int kQuery = 1;

// An analysis page of `query` whose rows are the words, each row published
// under its own word, so that equal words of one query are the same row.
ChineseQueryPage page(std::vector<std::string> words, int query = kQuery, ChineseModelIdentity model = kModel,
                      ChineseComposition composition = kKeys) {
  const NativeChoicePage native(Fake::newPage(query, words), Fake::pageFunctions);
  std::vector<Candidate> candidates;
  for (std::size_t index = 0; index < words.size(); ++index) {
    // The consumed length of 5 is the whole of "nihao".
    Candidate candidate(words[index], 1, 5, std::nullopt, std::nullopt, CandidateOrigin::engine(), std::nullopt,
                        ChineseRowSource::native);
    candidate.nativeChoiceRow = NativeChoiceRow{native, static_cast<std::int64_t>(index)};
    candidates.push_back(std::move(candidate));
  }
  ChineseQueryPage made(std::move(candidates), {}, {}, composition, true, model);
  // The rows already hold this native page; the page itself is given it separately, since the
  // constructor has no parameter for it.
  made.nativePage = native;
  return made;
}

// A row made by the session has no native row, no source and a consumed length of -1.
Candidate own(std::string word, CandidateOrigin origin) {
  return Candidate(std::move(word), 0, -1, std::nullopt, std::nullopt, origin, std::nullopt, std::nullopt);
}

std::vector<std::string> words(const std::vector<Candidate>& candidates) {
  std::vector<std::string> result;
  for (const Candidate& candidate : candidates) result.push_back(candidate.word);
  return result;
}

// The state after the session took its first page: its own leading rows,
// then the page's rows.
ChineseCandidatePageState started(const ChineseQueryPage& first, std::vector<Candidate> leading = {}) {
  // The merged list begins with the leading rows, so these stay ahead of the page's rows.
  ChineseCandidatePageState state{first, std::move(leading)};
  for (const Candidate& candidate : first.candidates) state.merged.push_back(candidate);
  return state;
}

TEST(ChineseCandidatePageState, TheSamePageAgainAddsOnlyWhatMergedLacks) {
  ChineseCandidatePageState state = started(page({"你好", "拟好", "你"}));
  ASSERT_TRUE(state.append(page({"你好", "拟好", "你"})).ok());
  EXPECT_EQ(words(state.merged), (std::vector<std::string>{"你好", "拟好", "你"}));

  // The inline-mix plan took 拟好 out of the offered rows: it comes back last.
  state.merged.erase(state.merged.begin() + 1);
  ASSERT_TRUE(state.append(page({"你好", "拟好", "你"})).ok());
  EXPECT_EQ(words(state.merged), (std::vector<std::string>{"你好", "你", "拟好"}));
}

TEST(ChineseCandidatePageState, FurtherRowsSkipWordsOfferedExceptByACalculation) {
  ChineseCandidatePageState state =
      started(page({"你好"}), {own("您好", CandidateOrigin::phrase()), own("2", CandidateOrigin::calculation())});
  // 你好 and 您好 are already offered and are skipped. "2" is added because the one offering it is a
  // calculation, the second 你好 is skipped again, and 拟好 is new.
  ASSERT_TRUE(state.append(page({"你好", "您好", "2", "你好", "拟好"})).ok());
  EXPECT_EQ(words(state.merged), (std::vector<std::string>{"您好", "2", "你好", "2", "拟好"}));
  // The native page keeps its five rows, duplicates included, since the next append is compared
  // with it.
  EXPECT_EQ(state.native.candidates.size(), 5u);
}

TEST(ChineseCandidatePageState, ARefusedPageChangesNothing) {
  const ChineseModelIdentity republished{kModel.owner, kModel.epoch + 1};
  const ChineseComposition otherKeys{"nihai", {{0, 2, Kind::syllable, "ni"}, {2, 5, Kind::syllable, "hai"}}};
  struct Case {
    const char* name;
    ChineseQueryPage page;
    ChineseQueryFailure failure;
  };
  // Each page breaks one condition. The page of another query has matching words, so it shows that
  // row identity counts and not just text. The last page has equal rows and differs by epoch
  // alone, which gives `staleModel` instead of `changedPrefix`.
  const Case cases[] = {
      {"the third row differs", page({"你好", "拟好", "妮", "泥"}), ChineseQueryFailure::changedPrefix},
      {"fewer rows", page({"你好", "拟好"}), ChineseQueryFailure::changedPrefix},
      {"the same words of another query", page({"你好", "拟好", "你", "泥"}, kQuery + 1),
       ChineseQueryFailure::changedPrefix},
      {"another composition", page({"你好", "拟好", "你", "泥"}, kQuery, kModel, otherKeys),
       ChineseQueryFailure::changedPrefix},
      {"equal rows of another model", page({"你好", "拟好", "你"}, kQuery, republished),
       ChineseQueryFailure::staleModel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChineseQueryPage first = page({"你好", "拟好", "你"});
    ChineseCandidatePageState state = started(first, {own("您好", CandidateOrigin::phrase())});
    const auto appended = state.append(c.page);
    ASSERT_FALSE(appended.ok());
    EXPECT_EQ(appended.error(), c.failure);
    EXPECT_EQ(words(state.merged), (std::vector<std::string>{"您好", "你好", "拟好", "你"}));
    // The pointer shows that the refused page did not replace the native page, which the merged
    // words alone could not tell.
    EXPECT_EQ(state.native.nativePage->pointer(), first.nativePage->pointer());
  }
}

TEST(ChineseCandidatePageState, PredictionPagesMustRepeatTheirMetadata) {
  const auto predicted = [](std::vector<std::string> words, double firstLo) {
    std::vector<Candidate> candidates;
    std::vector<ChinesePredictionMetadata> metadata;
    for (const std::string& word : words) {
      candidates.emplace_back(word, 0.5, -1, std::nullopt, std::vector<std::string>{word},
                              CandidateOrigin::engine(), std::nullopt, std::nullopt);
      metadata.push_back({word, {{firstLo, -2}, {1, 0}}, {}, {}});
      // The given bound applies to the first word only; later words get 1. Passing 1.5 therefore
      // changes nothing but the record of 们.
      firstLo = 1;
    }
    return ChineseQueryPage(std::move(candidates), {}, std::move(metadata), std::nullopt, true, kModel);
  };
  ChineseCandidatePageState state = started(predicted({"们", "好"}, 1));
  // The words still extend the old ones, so the refusal comes from the metadata of the first row.
  const auto changed = state.append(predicted({"们", "好", "的"}, 1.5));
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error(), ChineseQueryFailure::changedPrefix);
  EXPECT_EQ(state.native.metadata.size(), 2u);

  // The same state accepts a matching page afterwards, so a refusal does not spoil it.
  ASSERT_TRUE(state.append(predicted({"们", "好", "的"}, 1)).ok());
  EXPECT_EQ(words(state.merged), (std::vector<std::string>{"们", "好", "的"}));
  EXPECT_EQ(state.native.metadata.size(), 3u);
}

}  // namespace
}  // namespace tolv::core
