/*
 * Exercises a grouping of records by context word, stored as one list of record numbers cut into
 * ranges by an offsets array. Records without a word go into an extra group after the vocabulary,
 * so V words give V + 1 groups and V + 2 offsets. Several tests feed a small table through a
 * callback, and one writes a lexicon file and compares its groups with a plain scan. The last test
 * covers the JSON of the source bounds.
 */
#include "certified/proof_source_bounds/recent_groups.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

#include "certified/proof_source_bounds/source_bounds.h"
#include "data/format/lexicon.h"
#include "lexicon_writer.h"
#include "temp_dir.h"

namespace ime::proof_source_bounds {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

Result<RecentGroups> group(std::uint64_t vocabulary, const std::vector<std::uint32_t>& context_words,
                           const ImeQueryToken* token = nullptr) {
  return RecentGroups::from_records(
      vocabulary, context_words.size(), [&](std::uint64_t i) { return context_words[i]; }, token);
}

template <class T>
std::vector<T> list(std::span<const T> values) {
  return {values.begin(), values.end()};
}

TEST(RecentGroups, GroupsRecordsByContextWordWithTheWordlessLast) {
  auto groups = group(2, {1, kNoContextWord, 1, 0});
  ASSERT_TRUE(groups.ok()) << groups.error().message;
  // Vocabulary 2 gives groups 0, 1 and the wordless 2. Record 3 has word 0, records 0 and 2 have
  // word 1 and record 1 has none, so the ranges are [0, 1), [1, 3) and [3, 4). Within a group the
  // records stay in ascending order.
  EXPECT_EQ(list(groups->offsets()), (std::vector<std::uint64_t>{0, 1, 3, 4}));
  EXPECT_EQ(list(groups->contexts()), (std::vector<std::uint32_t>{3, 0, 2, 1}));
  // 16 bytes for four 32-bit contexts, 32 for four 64-bit offsets and 24 more, eight for each of
  // the three groups: 72 in total.
  EXPECT_EQ(groups->bytes(), 4 * 4 + 8 * 4 + 8 * 3u);
}

TEST(RecentGroups, NoRecordsGiveEmptyGroups) {
  auto groups = group(3, {});
  ASSERT_TRUE(groups.ok());
  EXPECT_EQ(list(groups->offsets()), (std::vector<std::uint64_t>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(groups->contexts().empty());
}

TEST(RecentGroups, BucketsWordsAndTheWordlessGroup) {
  EXPECT_EQ(*RecentGroups::bucket(kNoContextWord, 7), 7u);
  EXPECT_EQ(*RecentGroups::bucket(6, 7), 6u);
  EXPECT_EQ(RecentGroups::bucket(7, 7).error().message, "domain_error: source recent outside vocabulary");
}

TEST(RecentGroups, RefusesWhatTheCountsCannotHold) {
  EXPECT_EQ(group(2, {1, 2}).error().message, "domain_error: source recent outside vocabulary");
  const auto none = [](std::uint64_t) { return 0u; };
  // With kMax words the group count V + 1 already overflows. With kMax - 1 that count just fits,
  // and the offsets, one longer, overflow instead.
  EXPECT_EQ(RecentGroups::from_records(kMax, 0, none, nullptr).error().message,
            "source group count overflow");
  EXPECT_EQ(RecentGroups::from_records(kMax - 1, 0, none, nullptr).error().message,
            "source group offsets overflow");
  EXPECT_EQ(RecentGroups::from_records(3, std::uint64_t{1} << 32, none, nullptr).error().message,
            "source context index overflow");
  // A table that reads differently on its second pass breaks a group.
  int reads = 0;
  // The first pass reads 0 and 0, so group 0 gets two places and group 1 none. The next read gives
  // 1, whose range is empty, and the write must be refused rather than land outside it.
  const auto shifting = [&](std::uint64_t) { return reads++ < 2 ? 0u : 1u; };
  EXPECT_EQ(RecentGroups::from_records(2, 2, shifting, nullptr).error().message,
            "source group scatter outside row");
}

TEST(RecentGroups, StopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(group(2, {0, 1}, &token).error().message, "cancelled");
}

TEST(RecentGroups, GroupsTheTrigramContextsOfALexicon) {
  tolv::tools::LexiconSource source;
  source.version = 3;
  source.lang = "zh";
  for (const char* word : {"a", "b", "c"}) source.words.push_back({word, 3});
  source.trigrams = {{"a", "b", "c", 1},
                     {"c", "a", "b", 1},
                     {std::nullopt, "b", "a", 2},
                     {"b", std::nullopt, "a", 1},
                     {"c", "b", "b", 1}};
  testing::TempDir dir;
  ASSERT_TRUE(tolv::tools::write_lexicon_file(dir / "g.imlx", source).ok());
  auto lexicon = format::Lexicon::open(dir / "g.imlx");
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message();
  auto groups = RecentGroups::create(*lexicon, nullptr);
  ASSERT_TRUE(groups.ok()) << groups.error().message;
  const std::uint32_t words = lexicon->word_count();
  ASSERT_EQ(groups->offsets().size(), words + 2u);
  EXPECT_EQ(groups->offsets().back(), lexicon->tri_ctx_count());
  for (std::uint32_t b = 0; b <= words; ++b) {
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 0; i < lexicon->tri_ctx_count(); ++i) {
      const std::uint32_t second = lexicon->tri_ctx_at(i).second;
      // The scan collects indices in ascending order, so the comparison also fixes the order
      // within a group. The last round, b == words, collects the wordless contexts.
      if ((second == kNoContextWord ? words : second) == b) expected.push_back(i);
    }
    const auto members =
        groups->contexts().subspan(groups->offsets()[b], groups->offsets()[b + 1] - groups->offsets()[b]);
    EXPECT_EQ(list(members), expected) << "group " << b;
  }
}

TEST(SourceBounds, JsonEmbedsTheRecentSource) {
  auto recent = proof_recent::RecentSource::create({0.5, 0.25, 0.25}, 0xFFFFFFFF, {{0, 1, 0.5}}, nullptr);
  ASSERT_TRUE(recent.ok());
  // The 3 expected for source_unigrams is not among these arguments; it matches the three
  // probabilities given to the recent source.
  const SourceBounds bounds{std::move(*recent), 1234, 5, 6, 7};
  const std::string text = bounds.json();
  EXPECT_EQ(
      text.rfind(
          "{\"source_prepare_ns\":1234,\"source_unigrams\":3,\"source_bi_rows\":5,\"source_tri_rows\":6,"
          "\"source_coefficients\":7,\"recent\":{\"recent_source_rows\":1,",
          0),
      0u);
  const auto json = nlohmann::json::parse(text);
  EXPECT_EQ(json["recent"]["recent_source_entries"], 1);
  const SourceBounds wide{*proof_recent::RecentSource::create({}, 0, {}, nullptr),
                          static_cast<Nanoseconds>(kMax) * 10, 0, 0, 0};
  EXPECT_EQ(wide.json().rfind("{\"source_prepare_ns\":184467440737095516150,", 0), 0u);
}

}  // namespace
}  // namespace ime::proof_source_bounds
