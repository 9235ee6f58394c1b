// imetool open [--no-checksum] LANG|DIR/CODE.imlx: opens a language folder
// (a built one by its code) as the engine does and prints what was loaded: every table file with its taken
// and skipped lines, the table sizes and the derived index sizes.

#include <iostream>

#include "command.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"

namespace imetool {
namespace {

using ime::engine::EngineAssets;

void print_loads(const std::vector<ime::engine::TableLoad>& loads) {
  for (const auto& [file, count] : loads) {
    std::cout << "file " << file << ": ";
    if (!count.read)
      std::cout << "not read\n";
    else
      std::cout << count.taken << " lines taken, " << count.skipped << " skipped\n";
  }
}

void print_tables(const EngineAssets& a) {
  std::size_t chain_entries = 0;
  for (const auto& [suffix, list] : a.suffixes.suffix_chains) chain_entries += list.size();
  std::cout << "suffix_raw: " << a.suffixes.suffix_raw.size() << '\n'
            << "suffix_entries: " << a.suffixes.suffix_entries.size() << " (total " << a.suffixes.suffix_total
            << ")\n"
            << "suffix_map: " << a.suffixes.suffix_map.size() << '\n'
            << "suffix_completions: " << a.suffixes.suffix_completions.size() << '\n'
            << "suffix_codes: " << a.suffixes.suffix_codes.size() << '\n'
            << "suffix_chains: " << a.suffixes.suffix_chains.size() << " suffixes, " << chain_entries
            << " entries\n"
            << "phrase_wl: " << a.phrases.phrase_wl_keys.size() << " keys, "
            << a.phrases.phrase_wl_forms.size() << " forms, " << a.phrases.phrase_wl_heads.size()
            << " heads\n"
            << "block: " << a.side.block_words.size() << " words, " << a.side.block_entries.size()
            << " entries, " << a.side.block_pairs.size() << " pair heads\n"
            << "keymap: " << a.side.keymap.size() << " keys\n"
            << "merge_map: " << a.side.merge_map.size() << '\n'
            << "stem_bigram: " << a.side.stem_bigram.size() << " stems, " << a.side.stem_bigram.value_count()
            << " pairs\n"
            << "num_bigram: " << a.side.num_bigram.size() << " (total " << a.side.num_bigram_total << ")\n";
}

void print_indexes(const EngineAssets& a) {
  std::cout << "prefix_idx: " << a.indexes.prefix_idx.size() << " keys\n"
            << "bigram_sums: " << a.indexes.bigram_sums.size() << '\n'
            << "trigram_sums: " << a.indexes.trigram_sums.size() << '\n'
            << "predict_fb: " << a.indexes.predict_fb.size() << '\n'
            << "mvf_suffix_ids: " << a.indexes.mvf_suffix_ids.size() << '\n'
            << "suffix_fallback: " << a.indexes.suffix_fallback.size() << " keys\n"
            << "fvs_pairs: " << a.indexes.fvs_pairs.size() << '\n'
            << "fvs_idx: " << a.indexes.fvs_idx.size() << " keys\n"
            << "phrase_head_idx: " << a.indexes.phrase_head_idx.size() << " keys\n"
            << "phrase_idx: " << a.indexes.phrase_idx.size() << " keys\n"
            << "abbrev_map: " << a.indexes.abbrev_map.size() << " keys, "
            << a.indexes.abbrev_map.value_count() << " values\n";
}

int run_open(const std::vector<std::string>& args) {
  std::uint32_t flags = 0;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "--no-checksum")
      flags |= ime::engine::kOpenSkipChecksum;
    else
      paths.push_back(arg);
  }
  if (paths.size() != 1) return fail("usage: imetool open [--no-checksum] LANG|DIR/CODE.imlx");
  auto lexicon = tolv::langdata::lexicon_argument(paths[0]);
  if (!lexicon) return fail(lexicon.error().message);
  auto opened = ime::engine::open_engine(*lexicon, flags);
  if (!opened) return fail(opened.error().message);
  const EngineAssets& a = opened->engine.assets();
  std::cout << "language: " << (a.lexicon.lang().empty() ? "(none)" : a.lexicon.lang()) << '\n'
            << "words: " << a.lexicon.word_count() << '\n'
            << "phrases: " << a.lexicon.phrase_count() << '\n'
            << "word separator: \"" << a.word_separator << "\"\n";
  print_loads(opened->loads);
  print_tables(a);
  print_indexes(a);
  return 0;
}

const Registration kRegistration{
    {"open",
     "open [--no-checksum] LANG|DIR/CODE.imlx   open a language folder and show its tables and indexes",
     run_open}};

}  // namespace
}  // namespace imetool
