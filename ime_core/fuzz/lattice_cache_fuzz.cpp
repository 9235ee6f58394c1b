// Fuzz target of the Chinese tables cache reader: any file is refused or
// opened against a small Chinese lexicon; an opened one answers every lookup
// of its six tables in place, its rank order either fits the lexicon's
// transliteration index (then every exact range reads as a permutation of
// itself) or is found not to, its rare words fit the lexicon and the rank
// order, and written again it reads back to the same tables, block for
// block.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/aux_cache/lattice_aux.h"
#include "data/format/lexicon.h"
#include "data/translit/translit_table.h"
#include "data/translit/zh_rank_order.h"
#include "fuzz_file.h"
#include "lexicon_writer.h"

namespace {

using namespace ime;
using ime::fuzz::require;

// The lexicon the seeds were written for: their segmentation tables hold one
// count per word of it.
const format::Lexicon& lexicon() {
  static const format::Lexicon opened = [] {
    tolv::tools::LexiconSource source;
    source.version = 5;
    source.lang = "zh";
    source.words = {{"中", 9}, {"中国", 8}, {"种", 3}, {"国", 5}, {"西安", 2}, {"先", 4}};
    source.source_identity.fill(0x3c);
    const auto path = std::filesystem::path(fuzz::input_file()).replace_extension(".imlx");
    require(tolv::tools::write_lexicon_file(path, source).ok());
    auto made = format::Lexicon::open(path);
    require(made.ok());
    return std::move(made).value();
  }();
  return opened;
}

// The readings of the lexicon's words, indexed with the cache's syllable
// table as the engine would.
translit::TranslitIndex translit_index(const pinyin::SyllableTable& table) {
  static const std::string text =
      "中\tzhong\n中国\tzhong'guo\n种\tzhong\n种\tchong\n国\tguo\n西安\txi'an\n先\txian\n";
  auto parsed = translit::parse_translit_table(
      text, [](std::string_view word) { return lexicon().word_id(word); }, {});
  translit::sort_code_pairs(parsed.pairs, {});
  return translit::index_sorted_pairs(parsed.pairs, &table);
}

// A fitting rank order lists each exact range's positions once, in range,
// with finite values.
void read_rank_order(const zh_lattice::RankOrder& rank_order, const pinyin::SyllableTable& table) {
  for (std::size_t i = 0; i < rank_order.size(); ++i) require(std::isfinite(rank_order.value(i)));
  const translit::TranslitIndex index = translit_index(table);
  const lexical_prefix_index::Index& prefix_index = *index.prefix_index();
  if (!translit::rank_order_fits(rank_order, prefix_index)) return;
  for (std::uint32_t n = 0; n < prefix_index.node_count(); ++n) {
    const lexical_prefix_index::Node node = prefix_index.node(n);
    const zh_lattice::RankedRange range = rank_order.range(node.exact_start, node.exact_end);
    std::vector<std::uint32_t> positions;
    for (std::size_t i = 0; i < range.size(); ++i) positions.push_back(range[i].position);
    std::sort(positions.begin(), positions.end());
    for (std::size_t i = 0; i < positions.size(); ++i) require(positions[i] == node.exact_start + i);
  }
}

bool same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

void read_tables(const aux_cache::LatticeTables& tables) {
  const pinyin::SyllableTable& table = *tables.table;
  for (std::uint32_t layout = 0; layout < pinyin::kLayoutCount; ++layout) {
    for (const std::string_view syllable : table.syllables()) {
      const std::string keys = pinyin::keys_of(syllable, layout);
      for (std::size_t n = 1; n <= keys.size(); ++n) {
        const std::string_view prefix = std::string_view(keys).substr(0, n);
        for (const pinyin::Sid sid : table.ids_by_keys(prefix, layout)) require(sid < table.syllables().size());
        for (const pinyin::Sid sid : table.ids_by_initial_keys(prefix, layout))
          require(sid < table.syllables().size());
        for (const std::string_view expansion : table.prefix_expansions(prefix, layout))
          (void)table.prefix_spelling(prefix, expansion, layout);
        for (const pinyin::TypoId id : table.typo_ids(prefix, layout)) (void)table.typo_spelling(prefix, id, layout);
        for (const pinyin::Sid sid : table.legal_swaps(prefix, layout)) (void)table.swap_spelling(prefix, sid, layout);
      }
    }
  }
  for (std::size_t sid = 0; sid < table.syllables().size(); ++sid) {
    for (const pinyin::FuzzyAlternative alternative : table.fuzzy(static_cast<pinyin::Sid>(sid)))
      require(alternative.sid < table.syllables().size());
  }
  for (std::uint32_t word = 0; word <= lexicon().word_count(); ++word) {
    for (const std::string_view syllable : table.syllables()) {
      const double value = tables.readings.reading_ln(word, syllable);
      require(value <= 0);
    }
  }
  if (tables.s2t) {
    for (const char* text : {"中国种国", "國種", ""}) {
      (void)tables.s2t->convert(text);
      (void)tables.s2t->to_simplified(text);
    }
  }
  for (std::uint32_t word = 0; word < lexicon().word_count(); ++word)
    (void)tables.segmentation.count(lexicon(), lexicon().word(word));
  read_rank_order(tables.rank_order, table);
  // A range holds no more rare entries than entries.
  const zh_lattice::RareWords& rare = tables.rare_words;
  require(rare.fits(lexicon().word_count(), tables.rank_order.size()));
  for (std::uint32_t word = 0; word <= lexicon().word_count(); ++word) (void)rare.word(word);
  for (std::size_t start = 0; start <= tables.rank_order.size(); ++start)
    for (std::size_t end = start; end <= tables.rank_order.size(); ++end)
      require(rare.entries_in(start, end) <= end - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const format::Lexicon& words = lexicon();
  const auto& path = fuzz::write_input(data, size);
  const std::uint64_t fingerprint = fuzz::header_fingerprint(data, size);
  const auto tables = aux_cache::open_lattice(path, fingerprint, words);
  if (!tables) return 0;
  read_tables(*tables);

  const auto again = std::filesystem::path(path).replace_extension(".again");
  require(aux_cache::save_lattice(again, fingerprint, *tables->table, tables->readings,
                                  tables->s2t ? &*tables->s2t : nullptr, tables->segmentation,
                                  tables->rank_order, tables->rare_words));
  const auto read = aux_cache::open_lattice(again, fingerprint, words);
  require(read.ok());
  require(same(read->table->block(), tables->table->block()));
  require(same(read->readings.block(), tables->readings.block()));
  require(read->s2t.has_value() == tables->s2t.has_value());
  if (read->s2t) require(same(read->s2t->block(), tables->s2t->block()));
  require(same(read->segmentation.block(), tables->segmentation.block()));
  require(same(read->rank_order.block(), tables->rank_order.block()));
  require(same(read->rare_words.block(), tables->rare_words.block()));
  return 0;
}
