// The pair table of a probability lexicon: what the writer puts in comes
// back through the lexicon within its quantisation, contexts with equal rows
// share a block, and a damaged table is refused before anything reads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "data/format/lexicon.h"
#include "data/format/lexicon_layout.h"
#include "lexicon_writer.h"
#include "pair_table_writer.h"
#include "temp_dir.h"

namespace ime::format {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tolv::tools::LexiconSource;

constexpr std::uint32_t kWords = 60;

std::string word_text(std::uint32_t i) { return "词" + std::to_string(100 + i); }

// Words in id order (their texts sort as their numbers do), each context
// with `rows` pairs over every third word, coefficients drawn so that a
// context's rows sum to at most the scale.
LexiconSource paired_source(std::uint32_t distinct_values, std::uint32_t seed) {
  LexiconSource s;
  s.version = 5;
  s.lang = "zh";
  s.source_identity.fill(0x33);
  s.pair_table = true;
  for (std::uint32_t i = 0; i < kWords; ++i) s.words.push_back({word_text(i), 10 + i});
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::uint32_t> pick(1, distinct_values);
  for (const std::uint32_t context : {0u, 1u, 7u, 30u}) {
    // 20 rows: more than one group of 16.
    for (std::uint32_t w = 0; w < kWords; w += 3) {
      const std::uint32_t value = pick(rng) * (kProbabilityScale / 20 / distinct_values);
      s.bigrams.push_back({word_text(context), word_text(w), value});
    }
  }
  s.bigrams.push_back({std::nullopt, word_text(5), 250'000'000});
  // 8 has the rows of 1; 9 has rows equal to 0's after quantisation.
  s.bigram_aliases = {{word_text(8), word_text(1)}};
  for (const auto& row : std::vector(s.bigrams)) {
    if (row.context == word_text(0)) s.bigrams.push_back({word_text(9), row.word, row.value});
  }
  return s;
}

Lexicon opened(const testing::TempDir& dir, const Bytes& bytes) {
  testing::write_bytes(dir / "x.imlx", bytes);
  auto lexicon = Lexicon::open(dir / "x.imlx");
  if (!lexicon) throw std::runtime_error(lexicon.error().message());
  return std::move(lexicon).value();
}

Bytes written(const LexiconSource& source) {
  auto bytes = tolv::tools::write_lexicon(source);
  if (!bytes) throw std::runtime_error(bytes.error().message);
  return std::move(bytes).value();
}

// The exact rows of the source by context id (the sentence start as kNoWord).
std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> source_rows(const LexiconSource& s,
                                                                            const Lexicon& lexicon) {
  std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> rows;
  for (const auto& row : s.bigrams) {
    const std::uint32_t context = row.context ? *lexicon.word_id(*row.context) : kNoWord;
    rows[context][*lexicon.word_id(row.word)] = row.value;
  }
  for (const auto& [alias, context] : s.bigram_aliases)
    rows[*lexicon.word_id(*alias)] = rows[*lexicon.word_id(*context)];
  return rows;
}

std::vector<std::uint32_t> levels_of(const Bytes& bytes, const Sections& s) {
  const std::uint32_t count = load_le<std::uint32_t>(bytes.data() + s.pair_table);
  std::vector<std::uint32_t> levels;
  for (std::uint32_t i = 0; i < count; ++i)
    levels.push_back(load_le<std::uint32_t>(bytes.data() + s.pair_table + 12 + 4 * i));
  return levels;
}

// Every row of the source comes back, by walking the context's rows and by
// looking each word up, within one level of its coefficient; words without
// a row are not found.
void expect_rows_read_back(const LexiconSource& source, bool exact) {
  const testing::TempDir dir;
  const Bytes bytes = written(source);
  const Lexicon lexicon = opened(dir, bytes);
  ASSERT_TRUE(lexicon.has_pair_table());
  const auto sections = segments(bytes, kV5HeaderSize, false, true);
  ASSERT_TRUE(sections.ok());
  const std::vector<std::uint32_t> levels = levels_of(bytes, *sections);
  const auto expected = source_rows(source, lexicon);
  ASSERT_EQ(lexicon.bi_ctx_count(), expected.size());
  for (const auto& [context, rows] : expected) {
    SCOPED_TRACE(context);
    const Position at = lexicon.bigram_idx(context);
    ASSERT_TRUE(at.found);
    const RowList list = *lexicon.observed_bigram_rows_at(at.index);
    ASSERT_EQ(list.size(), rows.size());
    std::uint64_t sum = 0;
    auto read = list.begin();
    for (const auto& [word, value] : rows) {
      const Row row = *read++;
      EXPECT_EQ(row.word_id, word);
      EXPECT_EQ(list.find(word), row.value);
      sum += row.value;
      if (exact) {
        EXPECT_EQ(row.value, value);
        continue;
      }
      // The level at or below the coefficient, or the one after it.
      const auto above = std::lower_bound(levels.begin(), levels.end(), value);
      const std::uint32_t high = above == levels.end() ? levels.back() : *above;
      const std::uint32_t low = above == levels.begin() ? levels.front() : *std::prev(above);
      EXPECT_TRUE(row.value == low || row.value == high) << value << " read as " << row.value;
    }
    EXPECT_TRUE(read == list.end());
    EXPECT_LE(sum, kProbabilityScale);
    for (std::uint32_t word = 0; word < kWords; ++word)
      if (!rows.contains(word)) {
        EXPECT_FALSE(list.find(word)) << word;
      }
  }
}

TEST(PairTable, RowsReadBackAsWritten) {
  // Few distinct coefficients: each is a level of its own.
  expect_rows_read_back(paired_source(10, 1), true);
}

TEST(PairTable, RowsReadBackWithinTheirQuantisation) {
  for (const std::uint32_t seed : {2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    expect_rows_read_back(paired_source(5000, seed), false);
  }
}

TEST(PairTable, ContextsWithEqualRowsShareABlock) {
  const LexiconSource source = paired_source(10, 1);
  const Bytes bytes = written(source);
  const auto sections = segments(bytes, kV5HeaderSize, false, true);
  ASSERT_TRUE(sections.ok());
  EXPECT_EQ(load_le<std::uint32_t>(bytes.data() + kBiCtxCountAt), 7u);
  // 0 and 9 share one block, 1 and its alias 8 another.
  EXPECT_EQ(load_le<std::uint32_t>(bytes.data() + sections->pair_table + 4), 5u);
  EXPECT_EQ(load_le<std::uint32_t>(bytes.data() + kBiRowCountAt), 4 * 20 + 1u);
}

// A block of many groups gives its words alike to its walk, to its word
// walk and to a seeker asked in ascending order, densely or far apart.
TEST(PairTable, ASeekerFindsTheRowsOfWordsAskedInOrder) {
  constexpr std::uint32_t kMany = 3000;
  const auto text = [](std::uint32_t i) { return "词" + std::to_string(10'000 + i); };
  LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.source_identity.fill(0x34);
  source.pair_table = true;
  for (std::uint32_t i = 0; i < kMany; ++i) source.words.push_back({text(i), 10 + i});
  std::mt19937 rng(7);
  std::bernoulli_distribution listed(0.4);
  for (std::uint32_t w = 0; w < kMany; ++w)
    if (listed(rng)) source.bigrams.push_back({text(0), text(w), kProbabilityScale / kMany});
  // Rows at the very first and last words, and a run without gaps.
  for (const std::uint32_t w : {0u, 1u, 2u, 3u, kMany - 1})
    if (!listed(rng)) source.bigrams.push_back({text(1), text(w), kProbabilityScale / kMany});
  const testing::TempDir dir;
  const Lexicon lexicon = opened(dir, written(source));
  for (const auto& [context, rows] : source_rows(source, lexicon)) {
    SCOPED_TRACE(context);
    const RowList list = *lexicon.observed_bigram_rows_at(lexicon.bigram_idx(context).index);
    const PairBlock block = *list.compact();
    std::vector<std::uint32_t> walked;
    block.for_each_word([&](std::uint32_t word) { walked.push_back(word); });
    std::vector<std::uint32_t> expected;
    for (const auto& [word, value] : rows) expected.push_back(word);
    EXPECT_EQ(walked, expected);
    for (const std::uint32_t step : {1u, 2u, 15u, 16u, 17u, 97u, 1000u}) {
      for (const std::uint32_t from : {0u, 5u}) {
        PairBlock::Seeker seeker(block);
        for (std::uint32_t word = from; word < kMany + 2; word += step)
          ASSERT_EQ(seeker.holds(word), rows.contains(word)) << "step " << step << ", word " << word;
      }
    }
    // Words drawn at random, in order, twice the same word among them.
    std::vector<std::uint32_t> drawn;
    std::uniform_int_distribution<std::uint32_t> pick(0, kMany + 1);
    for (int i = 0; i < 300; ++i) drawn.push_back(pick(rng));
    std::sort(drawn.begin(), drawn.end());
    PairBlock::Seeker seeker(block);
    for (const std::uint32_t word : drawn) ASSERT_EQ(seeker.holds(word), rows.contains(word)) << word;
  }
}

TEST(PairTable, QuantisationKeepsAContextsSumNearItsRows) {
  const std::vector<std::uint32_t> levels = {10, 20, 40};
  // Each value alone would round down to 10; together they keep the sum.
  const std::vector<tolv::tools::PairRow> rows = {{1, 14}, {2, 14}, {3, 14}, {4, 14}, {5, 14}};
  const auto codes = tolv::tools::quantised_codes(rows, levels, kProbabilityScale);
  ASSERT_TRUE(codes.ok());
  std::uint32_t sum = 0;
  for (const std::uint8_t code : *codes) sum += levels[code];
  EXPECT_EQ(sum, 70u);
  // A sum above the scale steps down until it fits.
  const auto fitted = tolv::tools::quantised_codes(rows, levels, 55);
  ASSERT_TRUE(fitted.ok());
  sum = 0;
  for (const std::uint8_t code : *fitted) sum += levels[code];
  EXPECT_LE(sum, 55u);
  EXPECT_FALSE(tolv::tools::quantised_codes(rows, levels, 45).ok());
}

TEST(PairTable, LevelsAreTheValuesOrTheirLogarithmicCentres) {
  EXPECT_EQ(tolv::tools::pair_levels(std::vector<std::uint32_t>{5, 1, 5, 9}, kProbabilityScale),
            (std::vector<std::uint32_t>{1, 5, 9}));
  std::vector<std::uint32_t> many;
  for (std::uint32_t v = 1; v <= 100'000; v += 7) many.push_back(v);
  const auto levels = tolv::tools::pair_levels(many, kProbabilityScale);
  EXPECT_LE(levels.size(), kMaxPairLevels);
  EXPECT_GT(levels.size(), 200u);
  EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
  EXPECT_GE(levels.front(), 1u);
  EXPECT_LE(levels.back(), 100'000u);
}

// One damage to a written table and the detail the open refuses it with.
struct Damage {
  const char* name;
  std::function<void(Bytes&, const Sections&)> patch;
  const char* detail;
};

template <class T>
void put(Bytes& bytes, std::uint64_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(PairTable, DamagedTablesAreRefused) {
  // A table of one context with 20 rows, so its block has two groups.
  LexiconSource source = paired_source(10, 1);
  source.bigrams.erase(std::remove_if(source.bigrams.begin(), source.bigrams.end(),
                                      [](const auto& row) { return row.context != word_text(0); }),
                       source.bigrams.end());
  source.bigram_aliases.clear();
  const Bytes valid = written(source);
  const auto sections = segments(valid, kV5HeaderSize, false, true);
  ASSERT_TRUE(sections.ok());
  const std::uint64_t table = sections->pair_table;
  const std::uint32_t levels = load_le<std::uint32_t>(valid.data() + table);
  const std::uint64_t ids = table + 12 + 4ULL * levels;  // one context
  const std::uint64_t block = ids + 4 + 4 + 8;           // its block index, two block starts
  const std::uint64_t codes = block + 1;                 // after the varint 20
  const std::uint64_t group_start = codes + 20;
  const std::uint64_t id_stream = group_start + 4;
  const std::vector<Damage> damages = {
      {"no levels", [&](Bytes& b, const Sections&) { put<std::uint32_t>(b, table, 0); },
       "pair table: level count"},
      {"levels out of order", [&](Bytes& b, const Sections&) { put<std::uint32_t>(b, table + 16, 1); },
       "pair table: levels"},
      {"a level above the scale",
       [&](Bytes& b, const Sections&) {
         put<std::uint32_t>(b, table + 8 + 4 * levels, kProbabilityScale + 1);
       },
       "pair table: levels"},
      {"a context beyond the words", [&](Bytes& b, const Sections&) { put<std::uint32_t>(b, ids, kWords); },
       "pair table: context ids out of order or range"},
      {"a block that is not there", [&](Bytes& b, const Sections&) { put<std::uint32_t>(b, ids + 4, 1); },
       "pair table: context block"},
      {"a block start", [&](Bytes& b, const Sections&) { put<std::uint32_t>(b, ids + 8, 1); },
       "pair table: block start endpoints"},
      {"no rows", [&](Bytes& b, const Sections&) { b[block] = 0; }, "pair table: block row count"},
      {"a level that is not there",
       [&](Bytes& b, const Sections&) { b[codes + 3] = static_cast<std::uint8_t>(levels); },
       "pair table: row level"},
      {"rows above the scale",
       [&](Bytes& b, const Sections&) {
         put<std::uint32_t>(b, table + 8 + 4 * levels, kProbabilityScale);
         for (std::uint64_t r = 0; r < 20; ++r) b[codes + r] = static_cast<std::uint8_t>(levels - 1);
       },
       "pair table: rows of a block sum above the scale"},
      {"a group start", [&](Bytes& b, const Sections&) { put<std::uint32_t>(b, group_start, 1); },
       "pair table: group start"},
      {"a varint spelt long",
       [&](Bytes& b, const Sections&) {
         // 0x80 0x00 reads 0 in a byte too many.
         b[id_stream] = 0x80;
         b[id_stream + 1] = 0x00;
       },
       "pair table: word id varint"},
      {"an id beyond the words", [&](Bytes& b, const Sections&) { b[id_stream] = kWords; },
       "pair table: word ids out of order or range"},
  };
  const testing::TempDir dir;
  ASSERT_NO_THROW(opened(dir, valid));
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    Bytes bytes = valid;
    damage.patch(bytes, *sections);
    tolv::tools::seal_checksum(bytes);
    testing::write_bytes(dir / "d.imlx", bytes);
    const auto lexicon = Lexicon::open(dir / "d.imlx");
    ASSERT_FALSE(lexicon.ok());
    EXPECT_EQ(lexicon.error().message(), std::string("词库模型无效: ") + damage.detail);
  }
  Bytes miscounted = valid;
  put<std::uint32_t>(miscounted, kBiRowCountAt, 19);
  tolv::tools::seal_checksum(miscounted);
  testing::write_bytes(dir / "m.imlx", miscounted);
  EXPECT_EQ(Lexicon::open(dir / "m.imlx").error().message(), "词库模型无效: pair table: row count");
  Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(id_stream));
  tolv::tools::seal_checksum(cut);
  testing::write_bytes(dir / "c.imlx", cut);
  EXPECT_FALSE(Lexicon::open(dir / "c.imlx").ok()) << "a table cut short";
}

}  // namespace
}  // namespace ime::format
