#include "engine/engine/folded_prefix_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/core_aux_cache.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/open_engine.h"
#include "text/lower_case.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using tolv::tools::WordValue;

// Seventy words under "ab" and "абв" in lower case, six capitalised ones, a
// few in capitals and a sparse prefix: the crowded prefixes are listed,
// the sparse ones are not.
std::vector<WordValue> crowded_words() {
  std::vector<WordValue> words;
  for (int i = 0; i < 70; ++i) {
    words.push_back({"ab" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i),
                     static_cast<std::uint32_t>(i % 7 + 1)});
    words.push_back({"абв" + std::to_string(i), static_cast<std::uint32_t>(70 - i)});
  }
  for (int i = 0; i < 6; ++i) words.push_back({"Ab" + std::to_string(i), static_cast<std::uint32_t>(30 + i)});
  words.push_back({"ABC", 99});
  words.push_back({"zq", 5});
  words.push_back({"zqa", 6});
  return words;
}

std::vector<std::uint32_t> ids_of(const FoldedPrefixIndex::Ids& ids) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < ids.size(); ++i) out.push_back(ids[i]);
  return out;
}

// The first ids of the bucket, as the unbounded completion reads it.
std::vector<std::uint32_t> bucket_head(const Engine& engine, std::string_view prefix) {
  std::vector<std::uint32_t> ids = engine.prefix_bucket(prefix);
  if (ids.size() > FoldedPrefixIndex::kListed) ids.resize(FoldedPrefixIndex::kListed);
  return ids;
}

// Every stored key answers with the first words of the lower-case and the
// capitalised bucket; every prefix whose buckets are crowded is stored.
void expect_lists_of_every_prefix(const Engine& engine) {
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const FoldedPrefixIndex& index = engine.assets().indexes.folded_prefixes;
  for (std::uint32_t id = 0; id < lexicon.word_count(); ++id) {
    const std::string_view word = lexicon.word(id);
    for (std::size_t end = 0; end < word.size();) {
      utf8::next(word, end);
      const std::string key = lower_case(word.substr(0, end));
      SCOPED_TRACE(key);
      const std::string capital = upper_first(key);
      const auto tops = index.find(key);
      const auto words = [&](std::string_view prefix) {
        const format::IdRange range = lexicon.prefix_range(prefix);
        return std::size_t{range.end - range.start};
      };
      const std::size_t crowd = words(key) + words(capital);
      EXPECT_EQ(tops.has_value(), crowd > FoldedPrefixIndex::kCrowd);
      if (!tops) continue;
      EXPECT_EQ(ids_of(tops->lower), bucket_head(engine, key));
      EXPECT_EQ(ids_of(tops->capital), bucket_head(engine, capital));
    }
  }
}

TEST(FoldedPrefixIndex, ListsTheBestWordsOfCrowdedPrefixesInBothCases) {
  LanguageFolder folder;
  const Engine engine = Engine::with_flags(folder.lexicon("latin", crowded_words()), true);
  const FoldedPrefixIndex& index = engine.assets().indexes.folded_prefixes;
  const auto ab = index.find("ab");
  ASSERT_TRUE(ab);
  EXPECT_EQ(ab->lower.size(), FoldedPrefixIndex::kListed);
  EXPECT_EQ(ab->capital.size(), 6u) << "Ab0 to Ab5, not ABC";
  EXPECT_EQ(engine.assets().lexicon.word(ab->capital[0]), "Ab5");
  EXPECT_TRUE(index.find("абв"));
  EXPECT_FALSE(index.find("Ab")) << "keys are in lower case";
  EXPECT_FALSE(index.find("zq"));
  EXPECT_EQ(index.top_unigram(), 99u);
  expect_lists_of_every_prefix(engine);
}

// Mapped from the core cache, the index answers as the one built; a list
// naming a word the lexicon lacks is not used, and the lookups still find
// the bucket's words.
TEST(FoldedPrefixIndex, MappedFromTheCoreCacheAndRefusedWhereItNamesNoWord) {
  LanguageFolder folder;
  folder.lexicon("latin", crowded_words());
  ASSERT_TRUE(open_engine(folder.lexicon_path("latin"), kOpenWriteCaches).ok());
  auto warm = open_engine(folder.lexicon_path("latin"), 0);
  ASSERT_TRUE(warm.ok());
  ASSERT_TRUE(warm->core_cache.installed);
  ASSERT_TRUE(warm->engine.assets().indexes.folded_prefixes.is_mapped());
  expect_lists_of_every_prefix(warm->engine);

  // The first id of the first key's list ("a") made one past the last word.
  std::vector<std::uint8_t> file = testing::read_bytes(folder.path("latin_core.aux"));
  std::size_t at = aux_cache::kHeaderSize + 8 * core_aux::kSectionCount;
  for (std::size_t s = 0; s < core_aux::kFoldedPrefixes + 2; ++s) {
    std::uint64_t length = 0;
    for (int i = 0; i < 8; ++i) length |= std::uint64_t{file[aux_cache::kHeaderSize + 8 * s + i]} << (8 * i);
    at += (length + 7) / 8 * 8;
  }
  const std::uint32_t words = warm->engine.assets().lexicon.word_count();
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(words >> (8 * i));
  testing::write_bytes(folder.path("latin_core.aux"), file);
  auto damaged = open_engine(folder.lexicon_path("latin"), 0);
  ASSERT_TRUE(damaged.ok());
  ASSERT_TRUE(damaged->core_cache.installed) << "word ids are checked where they are read";
  const FoldedPrefixIndex& index = damaged->engine.assets().indexes.folded_prefixes;
  EXPECT_FALSE(index.find("a"));
  EXPECT_TRUE(index.find("ab"));
  for (const char* typed : {"a", "A", "ab"})
    EXPECT_EQ(damaged->engine.complete(typed, {}, 4), warm->engine.complete(typed, {}, 4)) << typed;
}

}  // namespace
}  // namespace ime::engine
