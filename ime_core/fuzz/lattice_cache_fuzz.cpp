// Fuzz target of the Chinese tables cache reader: any file is refused or
// opened against a small Chinese lexicon; an opened one answers every lookup
// of its four tables in place, and written again it reads back to the same
// tables, block for block.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/aux_cache/lattice_aux.h"
#include "data/format/lexicon.h"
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
                                  tables->s2t ? &*tables->s2t : nullptr, tables->segmentation));
  const auto read = aux_cache::open_lattice(again, fingerprint, words);
  require(read.ok());
  require(same(read->table->block(), tables->table->block()));
  require(same(read->readings.block(), tables->readings.block()));
  require(read->s2t.has_value() == tables->s2t.has_value());
  if (read->s2t) require(same(read->s2t->block(), tables->s2t->block()));
  require(same(read->segmentation.block(), tables->segmentation.block()));
  return 0;
}
