// Engine::load_translit: the transliteration table and what derives from it.

#include <algorithm>

#include "base/scoped_worker.h"
#include "data/translit/translit_table.h"
#include "engine/engine/abbrev_merge.h"
#include "engine/engine/engine.h"
#include "engine/engine/translit_builds.h"

namespace ime::engine {

Result<LoadCount> Engine::load_translit(const std::filesystem::path& path,
                                        const translit::BuildWorkers& workers) {
  IME_TRY_ASSIGN(assets, assets_mut());
  const std::optional<std::string> text = read_tsv_text(path);
  if (!text) return LoadCount{};
  const format::Lexicon& lexicon = assets->lexicon;

  const translit::WordLookup word_id = [&lexicon](std::string_view word) { return lexicon.word_id(word); };
  translit::ParsedTable parsed = translit::parse_translit_table(*text, word_id, workers);
  std::vector<translit::CodePair>& pairs = parsed.pairs;
  translit::sort_code_pairs(pairs, workers);

  // The prefix map on a worker while this thread makes the abbreviations.
  ScopedWorker<FlatStrIdMap> prefix_build(
      [&lexicon, &pairs, &workers] { return build_translit_prefix(lexicon, pairs, workers); });
  std::vector<FlatAbbrev::Entry> abbreviations =
      build_translit_abbrev(lexicon, assets->word_separator, pairs, workers);
  FlatStrIdMap prefix_map = prefix_build.join_or_fatal("translit 前缀桶线程 panic");

  assets->translit = translit::index_sorted_pairs(pairs, assets->zh ? assets->zh->table.get() : nullptr);
  if (assets->zh) assets->zh->translit_index_replaced();
  assets->translit_prefix = std::move(prefix_map);
  std::sort(abbreviations.begin(), abbreviations.end(),
            [](const FlatAbbrev::Entry& a, const FlatAbbrev::Entry& b) { return a.first < b.first; });
  // A key the table gives again takes its new values only.
  assets->indexes.abbrev_map = merge_abbrev(assets->indexes.abbrev_map, std::move(abbreviations),
                                            [](AbbrevValues, AbbrevValues fresh) { return fresh; });
  return LoadCount{true, pairs.size(), parsed.lines - pairs.size()};
}

}  // namespace ime::engine
