/*
 * Checks how StaticIndexBuilder turns a sorted word list with counts into prefix sums and
 * first-character groups, and which input it refuses. The order of calls is start, which checks
 * the lexicon's properties and size, then add for each word in byte order, then finish, which
 * compares the summed counts with the stored total. The build helper runs this sequence and stops
 * at the first error.
 */
#include "certified/zh_prediction/source/static_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/query_token.h"

namespace ime::zh_prediction::source {
namespace {

using Group = PrefixIndex::Group;
using Words = std::vector<std::pair<std::string, std::uint32_t>>;

constexpr std::uint32_t kScale = 1'000'000'000;

// Supplies lexicon properties that pass the checks, so that only the number of words can make it
// fail.
Result<StaticIndexBuilder> start(std::uint64_t words) {
  return StaticIndexBuilder::start("zh", 5, kScale, words);
}

// Adds the words in order; the index of the word that failed, if one did,
// goes to `failed_at`.
Result<StaticIndex> build(const Words& words, std::uint64_t stored_total, std::size_t* failed_at = nullptr,
                          const ImeQueryToken* token = nullptr) {
  // If start or finish fails, failed_at keeps the caller's value; only a refused word writes to
  // it.
  IME_TRY_ASSIGN(builder, start(words.size()));
  for (std::size_t i = 0; i < words.size(); ++i) {
    Status added = builder.add(words[i].first, words[i].second, token);
    if (!added.ok()) {
      if (failed_at) *failed_at = i;
      return added.take_error();
    }
  }
  return builder.finish(stored_total);
}

// Two first characters of equal mass (你, 好), one of zero mass (人) and an
// astral one (U+20000), in byte order.
const Words kWords = {{"中", 3},   {"中国", 5}, {"人", 0}, {"人们", 0}, {"你", 4},
                      {"你好", 2}, {"好", 6},   {"𠀀", 1}, {"𠀀人", 2}};

TEST(StaticIndex, SumsCountsAndGroupsWordsByFirstCharacter) {
  const Result<StaticIndex> index = build(kWords, 23);
  ASSERT_TRUE(index.ok()) << index.error().message;
  // Entry i is the sum of the counts before word i, so nine words need ten entries. A group's mass
  // is a difference of two entries: 你 covers words 4 and 5, giving 14 - 8 = 6.
  EXPECT_EQ(*index->prefix_sums, (std::vector<std::uint64_t>{0, 3, 8, 8, 8, 12, 14, 20, 21, 23}));
  EXPECT_EQ(*index->first_chars, (std::vector<char32_t>{U'中', U'中', U'人', U'人', U'你', U'你', U'好',
                                                        U'\U00020000', U'\U00020000'}));
  // The zero-mass group stays in the root but leaves the descending list and
  // the group counts; equal masses order by character.
  EXPECT_EQ(index->root->groups,
            (std::vector<Group>{{U'中', 8}, {U'人', 0}, {U'你', 6}, {U'好', 6}, {U'\U00020000', 3}}));
  EXPECT_EQ(index->root->max_group_mass, 8u);
  // The root covers the whole vocabulary as a half-open range of word positions.
  EXPECT_EQ(index->root->lo, 0u);
  EXPECT_EQ(index->root->hi, 9u);
  EXPECT_EQ(*index->first_descending,
            (std::vector<Group>{{U'中', 8}, {U'你', 6}, {U'好', 6}, {U'\U00020000', 3}}));
  EXPECT_EQ(index->bmp_groups, 3u);
  EXPECT_EQ(index->astral_groups, 1u);
  EXPECT_EQ(index->words, 9u);
  EXPECT_EQ(index->scale, kScale);
  // 16 per root group, 8 per prefix sum, 4 per first character, 16 per
  // descending entry.
  EXPECT_EQ(index->index_bytes, 16u * 5 + 8u * 10 + 4u * 9 + 16u * 4);
}

// In UTF-8, 中 begins with 0xE4. Read as a signed char that is negative and would sort before 'a'
// (0x61), so the third word would be refused as out of order.
TEST(StaticIndex, OrdersBytesAsUnsigned) {
  // An ASCII word sorts before every multi-byte one.
  const Result<StaticIndex> index = build({{"a", 1}, {"ab", 1}, {"中", 1}}, 3);
  ASSERT_TRUE(index.ok()) << index.error().message;
  EXPECT_EQ(*index->first_chars, (std::vector<char32_t>{U'a', U'a', U'中'}));
}

TEST(StaticIndex, RejectsVocabulariesThatBreakTheWordSearch) {
  struct Case {
    const char* name;
    Words words;
    std::uint64_t stored_total;
    std::string error;
    std::optional<std::size_t> failed_at;  // none: the check after the walk
  };
  // Each case isolates one check. The duplicate list has a correct total, so only the order can
  // fail. The empty word is also out of order, yet it must be reported as empty. With every count
  // zero the totals agree at 0, and finish must still refuse.
  const Case cases[] = {
      {"duplicate", {{"中", 1}, {"人", 1}, {"人", 1}, {"你", 1}}, 4, kUnorderedWords, 2},
      {"descending", {{"人", 1}, {"中", 1}}, 2, kUnorderedWords, 1},
      {"longer word first", {{"中国", 1}, {"中", 1}}, 2, kUnorderedWords, 1},
      {"empty word", {{"中", 1}, {"", 1}}, 2, kEmptyWord, 1},
      {"unit separator", {{"中", 1}, {"中\x1F国", 1}}, 2, kInvalidStaticWordTarget, 1},
      {"total above the counts", {{"中", 1}, {"人", 2}}, 4, kStoredTotalMismatch, std::nullopt},
      {"total below the counts", {{"中", 1}, {"人", 2}}, 2, kStoredTotalMismatch, std::nullopt},
      {"every count zero", {{"中", 0}, {"人", 0}}, 0, kStoredTotalMismatch, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t at = 0;
    const Result<StaticIndex> index = build(c.words, c.stored_total, &at);
    ASSERT_FALSE(index.ok());
    EXPECT_EQ(index.error().message, c.error);
    if (c.failed_at) {
      EXPECT_EQ(at, *c.failed_at);
    }
  }
}

TEST(StaticIndex, ChecksTheLexiconBeforeReserving) {
  struct Case {
    const char* name;
    std::string lang;
    std::uint32_t version;
    std::optional<std::uint32_t> scale;
    std::uint64_t words;
    std::string error;
  };
  // The first case also lacks a scale but must report the wrong lexicon, which fixes the order of
  // the checks. The last count would become 0 if cut to 32 bits, so the error must come from the
  // full 64-bit value.
  const Case cases[] = {
      {"count lexicon", "zh", 3, std::nullopt, 5, kNotChineseSourceLexicon},
      {"other language", "bo", 5, kScale, 5, kNotChineseSourceLexicon},
      {"no scale", "zh", 5, std::nullopt, 5, kMissingProbabilityScale},
      {"zero scale", "zh", 5, 0, 5, kMissingProbabilityScale},
      {"no words", "zh", 5, kScale, 0, kInvalidVocabularySize},
      {"outside-word id", "zh", 5, kScale, 0xFFFFFFFE, kInvalidVocabularySize},
      {"sentence-start id", "zh", 5, kScale, 0xFFFFFFFF, kInvalidVocabularySize},
      {"past 32 bits", "zh", 5, kScale, std::uint64_t{1} << 40, kInvalidVocabularySize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<StaticIndexBuilder> builder = StaticIndexBuilder::start(c.lang, c.version, c.scale, c.words);
    ASSERT_FALSE(builder.ok());
    EXPECT_EQ(builder.error().message, c.error);
  }
  // One word is the smallest vocabulary accepted.
  EXPECT_TRUE(start(1).ok());
}

TEST(StaticIndex, StopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  // Starts at a value that no word index can reach, so the 0 below proves that the very first add
  // saw the cancelled token.
  std::size_t at = 99;
  const Result<StaticIndex> index = build(kWords, 23, &at, &token);
  ASSERT_FALSE(index.ok());
  EXPECT_EQ(index.error().message, "cancelled");
  EXPECT_EQ(at, 0u);
}

}  // namespace
}  // namespace ime::zh_prediction::source
