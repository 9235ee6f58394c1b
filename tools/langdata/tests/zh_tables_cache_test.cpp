// The Chinese tables the built folder maps from "zh_lattice.aux" against the
// same tables read from the folder's own text files, value by value, the
// mapped rank order against one computed again, and the prediction the
// folder's probability lexicon makes possible.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <string>
#include <vector>

#include "certified/zh_prediction/kernel/host.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_lattice/text_table_load.h"
#include "chinese/zh_lattice/zh_readings.h"
#include "chinese/zh_lattice/zh_s2t.h"
#include "chinese_engine.h"
#include "data/translit/zh_rank_order.h"
#include "data/zh_segmentation/segmentation.h"
#include "engine/engine/open_engine.h"

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

// The folder of the engine the tests open, which its cache came from.
fs::path folder() { return fs::path(TOLV_ZH_UNIGRAM_LEXICON).parent_path(); }

// Throws instead of returning the error, so that callers can use the text directly; the test
// framework reports the exception as a failure.
std::string table_text(const std::string& name) {
  auto text = ime::zh_lattice::read_table_text(folder() / name);
  if (!text) throw std::runtime_error(text.error().message);
  return std::move(text).value();
}

// The fields of a table line, split at tabs.
std::vector<std::string_view> fields(std::string_view line) {
  // The parts are views into the line, so the table's text must outlive them. A line without a tab
  // gives one part, and a trailing tab gives an empty last part.
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    // At the last field tab is npos, and substr cuts the oversized length at the end of the line.
    // For "a<tab>b" the second round starts at 2 and yields "b".
    out.push_back(line.substr(start, tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

// Opens the folder itself instead of using the shared engine, because the list of loaded files
// comes with the opening result. Either text file in that list would mean its table was read from
// text and not taken from the cache.
TEST(ZhTablesCache, TheBuiltFolderMapsItsChineseTables) {
  const auto opened = ime::engine::open_engine(folder() / "zh.imlx", 0);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_TRUE(opened->lattice_cache.installed);
  for (const auto& load : opened->loads) {
    EXPECT_NE(load.file, "zh_reading.tsv");
    EXPECT_NE(load.file, "zh_s2t.tsv");
  }
}

TEST(ZhTablesCache, EveryReadingOfEveryWordHasTheValueAParseGives) {
  const ime::engine::Engine& mapped = chinese();
  const ime::format::Lexicon& lexicon = mapped.assets().lexicon;
  const ime::pinyin::SyllableTable table;
  const std::string text = table_text("zh_reading.tsv");
  // Words are resolved through the mapped engine's own lexicon, so both tables speak of the same
  // word ids and can be compared directly.
  const auto live = ime::zh_lattice::ZhReadings::parse(
      text, [&](std::string_view word) { return lexicon.word_id(word); }, table);
  // Without a floor, a nearly empty text file would let the loops below pass while comparing
  // almost nothing.
  ASSERT_GT(live.accepted, 300000u);
  EXPECT_EQ(live.skipped, 0u);
  EXPECT_EQ(mapped.assets().zh->readings.word_count(), live.readings.word_count());
  std::size_t pairs = 0;
  for (const std::string_view line : ime::zh_lattice::table_lines(text)) {
    const auto parts = fields(line);
    const std::uint32_t word = lexicon.word_id(parts[0]).value();
    const double value = mapped.zh_reading_ln(word, parts[1]);
    // The bit patterns are compared, not the numbers within a tolerance: the cache has to
    // reproduce the parsed double exactly.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value),
              std::bit_cast<std::uint64_t>(live.readings.reading_ln(word, parts[1])))
        << parts[0] << ' ' << parts[1];
    // A share is at most 1, so its logarithm is at most 0: a word's only reading can have ln 1 =
    // 0, and a half share has about -0.69.
    ASSERT_LE(value, 0.0) << "a share's logarithm";
    ++pairs;
  }
  EXPECT_EQ(pairs, live.accepted);
  // The loop above goes from words to readings. This one compares the lists kept by syllable,
  // which could be wrong even where every word's value is right.
  for (const std::string_view syllable : table.syllables()) {
    EXPECT_EQ(mapped.assets().zh->readings.syllable_entries(syllable),
              live.readings.syllable_entries(syllable))
        << syllable;
  }
}

// Size and longest entry are compared first, since looking up the file's rows alone would not
// reveal extra rows in the mapped table. Each row is then tried in both directions, the first
// column towards traditional and the second back to simplified.
TEST(ZhTablesCache, EveryConversionRowConvertsAsAParseGives) {
  const auto& mapped = *chinese().assets().zh->s2t;
  const std::string text = table_text("zh_s2t.tsv");
  const auto live = ime::zh_lattice::ZhS2T::parse(text);
  EXPECT_EQ(mapped.size(), live.table.size());
  EXPECT_EQ(mapped.longest(), live.table.longest());
  std::size_t rows = 0;
  for (const std::string_view line : ime::zh_lattice::table_lines(text)) {
    const auto parts = fields(line);
    ASSERT_EQ(mapped.find(parts[0]), live.table.find(parts[0])) << parts[0];
    ASSERT_EQ(mapped.convert(parts[0]), live.table.convert(parts[0])) << parts[0];
    ASSERT_EQ(mapped.to_simplified(parts[1]), live.table.to_simplified(parts[1])) << parts[1];
    ++rows;
  }
  // Skipped rows count here, unlike in the readings test, where none may be skipped. They went
  // through the comparisons above too, so both tables must answer alike for them.
  EXPECT_EQ(rows, live.accepted + live.skipped);
}

TEST(ZhTablesCache, TheSyllableTableIsTheOneBuiltFromTheConstants) {
  const ime::pinyin::SyllableTable& mapped = *chinese().assets().zh->table;
  const ime::pinyin::SyllableTable built;
  // The form of std::equal with both ends also fails when the blocks differ in length.
  EXPECT_TRUE(
      std::equal(mapped.block().begin(), mapped.block().end(), built.block().begin(), built.block().end()));
  EXPECT_EQ(mapped.lexical_mapping_identity(), built.lexical_mapping_identity());
  EXPECT_EQ(mapped.input_events().support_identity(), built.input_events().support_identity());
}

// The total and the longest word length are compared apart from the counts, because they belong to
// the whole table and no single row would show them wrong. Both counts are asked through the same
// lexicon.
TEST(ZhTablesCache, EveryWordOfTheSegmentationTableHasTheCountAParseGives) {
  const ime::engine::EngineAssets& assets = chinese().assets();
  const std::string text = table_text("zh_segmentation.tsv");
  const auto live = ime::zh_segmentation::Segmentation::parse(assets.lexicon, text);
  ASSERT_TRUE(live) << live.error().message;
  const ime::zh_segmentation::Segmentation& mapped = *assets.segmentation;
  EXPECT_EQ(std::bit_cast<std::uint64_t>(mapped.log_total()),
            std::bit_cast<std::uint64_t>(live->log_total()));
  EXPECT_EQ(mapped.max_chars(), live->max_chars());
  for (const std::string_view line : ime::zh_lattice::table_lines(text)) {
    const auto parts = fields(line);
    ASSERT_EQ(mapped.count(assets.lexicon, parts[0]), live->count(assets.lexicon, parts[0])) << parts[0];
  }
}

// Three sources must agree for each row: the mapped order, an order computed afresh, and the value
// worked out directly for the entry. The last keeps two orders that share a mistake from passing.
// Rows are places in the ranking, while positions name entries of the index.
TEST(ZhTablesCache, EachTrieNodesWordsComeBestFirstAsTheReadingsAndTheIndexRankThem) {
  const ime::engine::EngineAssets& assets = chinese().assets();
  const ime::lexical_prefix_index::Index& index = *assets.translit.prefix_index();
  const ime::zh_lattice::ZhReadings& readings = assets.zh->readings;
  const ime::zh_lattice::RankOrder live =
      ime::translit::compute_rank_order(index, assets.translit, assets.lexicon, readings);
  const std::uint32_t n = index.entry_count();
  ASSERT_EQ(live.size(), n);
  std::vector<bool> covered(n, false);
  std::size_t ranges = 0;
  std::size_t tied = 0;
  for (std::uint32_t node = 0; node < index.node_count(); ++node) {
    const ime::lexical_prefix_index::Node at = index.node(node);
    // A node with an empty exact range has no words of its own, only longer ones below it, so
    // there is nothing to rank.
    if (at.exact_start == at.exact_end) continue;
    ++ranges;
    const auto mapped = chinese().zh_rank_order({at.exact_start, at.exact_end});
    ASSERT_EQ(mapped.size(), at.exact_end - at.exact_start);
    for (std::size_t i = 0; i < mapped.size(); ++i) {
      const ime::zh_lattice::RankedEntry entry = mapped[i];
      // The mapped span starts at the node, but the live order covers the whole index, so the
      // offset is added: with exact_start 10, i = 2 is row 12.
      const std::size_t row = at.exact_start + i;
      ASSERT_EQ(entry.position, live.position(row)) << "node " << node << " row " << i;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(entry.value), std::bit_cast<std::uint64_t>(live.value(row)));
      ASSERT_EQ(std::bit_cast<std::uint64_t>(entry.value),
                std::bit_cast<std::uint64_t>(
                    ime::translit::rank_value(assets.translit, assets.lexicon, readings, entry.position)));
      // Ranking may only reorder entries inside their node. Range 10 to 13 may come as 12, 10, 11;
      // the matching size, these bounds and the check for repeats together make it a permutation.
      ASSERT_GE(entry.position, at.exact_start);
      ASSERT_LT(entry.position, at.exact_end);
      ASSERT_FALSE(covered[entry.position]) << "listed once, in one node only";
      covered[entry.position] = true;
      if (i == 0) continue;
      const ime::zh_lattice::RankedEntry before = mapped[i - 1];
      ASSERT_GE(before.value, entry.value) << "node " << node << " row " << i;
      // Only equal values need the tie rule; a strictly larger value before a smaller one is
      // already in order.
      if (before.value != entry.value) continue;
      ++tied;
      const std::uint32_t word_before = assets.translit.word_at(before.position);
      const std::uint32_t word = assets.translit.word_at(entry.position);
      // Ties go to the lower word id, then to the lower position when one word has several entries
      // in the node. Equal values for words 5 and 9 must come in that order, which keeps the
      // ranking the same on every run.
      ASSERT_TRUE(word_before < word || (word_before == word && before.position < entry.position))
          << "node " << node << " row " << i;
    }
  }
  // The exact ranges partition the entries: every one is some node's.
  EXPECT_EQ(std::count(covered.begin(), covered.end(), true), n);
  // Guards against an index so small that the checks above would prove little.
  EXPECT_GT(ranges, 100000u);
  EXPECT_GT(tied, 0u) << "ties occur on the folder and are broken by word id";
}

TEST(ZhPrediction, TheWordsAfterACommittedWordComeFromTheFolder) {
  const ime::engine::Engine& zh = chinese();
  const auto host = ime::zh_prediction::kernel::Host::from_text("你好", true);
  ASSERT_TRUE(host);
  const auto page = zh.zh_predict_with_traditional_controlled(*host, 5, false, nullptr);
  ASSERT_TRUE(page) << page.error().text;
  // Exactly the five asked for, with has_more set to tell that the list was cut there.
  ASSERT_EQ(page->candidates.size(), 5u);
  EXPECT_TRUE(page->has_more);
  // Starting at 1 makes the first comparison an upper bound on the best score; after that each
  // score is held against the one before, and equal scores are allowed.
  double previous = 1.0;
  for (const auto& candidate : page->candidates) {
    SCOPED_TRACE(candidate.word);
    EXPECT_TRUE(zh.assets().lexicon.word_id(candidate.word)) << "a word of the lexicon";
    EXPECT_GT(candidate.score, 0.0);
    EXPECT_LE(candidate.score, previous) << "best first";
    previous = candidate.score;
  }
  // In traditional characters the same words, converted.
  const auto traditional = zh.zh_predict_with_traditional_controlled(*host, 5, true, nullptr);
  ASSERT_TRUE(traditional) << traditional.error().text;
  ASSERT_FALSE(traditional->candidates.empty());
  // The same request with only the traditional flag changed must keep its best word, so converting
  // the simplified one has to give it. The conversion uses the engine's own table.
  EXPECT_EQ(traditional->candidates[0].word, zh.assets().zh->s2t->convert(page->candidates[0].word));
}

}  // namespace
}  // namespace tolv::langdata
