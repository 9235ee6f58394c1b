// The engine's cache files: which file fits, installing one, writing both.

#include <array>
#include <string>
#include <unordered_map>

#include "data/aux_cache/fingerprint.h"
#include "data/aux_cache/lattice_aux.h"
#include "data/aux_cache/translit_aux.h"
#include "data/core_aux_cache.h"
#include "engine/engine/engine.h"
#include "engine/engine/open_engine.h"

namespace ime::engine {
namespace {

// None when the language code cannot name a file in `dir`.
std::optional<std::filesystem::path> cache_path(const std::filesystem::path& dir, const std::string& lang,
                                                const char* suffix) {
  if (!names_files_in_folder(lang)) return std::nullopt;
  // For language "zh" and suffix "_core.aux" this is zh_core.aux inside the folder.
  return dir / (lang + suffix);
}

// The abbreviation values as the caches store them: each distinct text once,
// in order of first use, and (offset, length, value) per value.
struct PooledValues {
  std::vector<aux_cache::Triple> triples;
  std::string texts;
};

PooledValues pool_values(const FlatAbbrev& map) {
  PooledValues out;
  // The keys are views of the map's own strings, which the map keeps alive while this runs; views
  // into `texts` would break when it grows.
  std::unordered_map<std::string_view, aux_cache::Triple> written;
  for (const FlatAbbrev::Value& value : map.owned_values()) {
    const std::string& text = *value.first;
    auto [it, inserted] = written.try_emplace(text);
    if (inserted) {
      // The offset is read before the text is appended. Values with texts "ab", "c", "ab" give the
      // pool "abc" and the ranges (0,2), (2,1), (0,2).
      it->second = {static_cast<std::uint32_t>(out.texts.size()), static_cast<std::uint32_t>(text.size()), 0};
      out.texts += text;
    }
    // The number comes from the value itself and not from the remembered entry, because equal
    // texts may carry different numbers.
    out.triples.push_back({it->second.offset, it->second.length, value.second});
  }
  return out;
}

// The suffix tables in a core cache stand for the text tables they were read
// from while those have the sizes they had (none: not there).
bool suffix_sources_unchanged(const aux_cache::AuxMap& map, const std::filesystem::path& dir,
                              const std::string& lang) {
  // The order is part of the stored form: file i is compared with slot i of the sources section.
  const char* const files[] = {"_suffix_table.tsv", "_suffix_chain.tsv"};
  for (std::size_t i = 0; i < 2; ++i) {
    // With an error code, file_size reports a missing file through it instead of throwing.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(dir / (lang + files[i]), error);
    // One is added so that 0 can mean "not there": a missing file gives 0, an empty one 1 and one
    // of 100 bytes 101.
    const std::uint64_t now = error ? 0 : static_cast<std::uint64_t>(size) + 1;
    if (map.u64_at(core_aux::kSuffixSources, i) != now) return false;
  }
  return true;
}

std::optional<Sha256Digest> syllable_mapping_identity(const EngineAssets& assets) {
  if (!assets.zh) return std::nullopt;
  return assets.zh->table->lexical_mapping_identity();
}

}  // namespace

std::uint64_t EngineAssets::core_aux_fingerprint() const { return aux_cache::core_fingerprint(lexicon); }

std::uint64_t EngineAssets::translit_aux_fingerprint() const {
  // Besides the lexicon, this fingerprint takes in the identity of the syllable table, which the
  // other two leave out; without Chinese assets the identity is none.
  return aux_cache::translit_fingerprint(lexicon, syllable_mapping_identity(*this));
}

std::uint64_t EngineAssets::lattice_aux_fingerprint() const { return aux_cache::lattice_fingerprint(lexicon); }

// A cache that does not fit is not an error: the attempt comes back as false with the reason, and
// the caller can go on with what it has. Each of these checks runs before the first index is
// assigned, so a refusal leaves the assets as they were.
Result<CacheAttempt> Engine::try_load_core_aux(const std::filesystem::path& dir) {
  IME_TRY_ASSIGN(assets, assets_mut());
  const format::Lexicon& lexicon = assets->lexicon;
  const auto path = cache_path(dir, lexicon.lang(), "_core.aux");
  if (!path) return CacheAttempt{false, aux_cache::Refusal::kMissing};
  auto opened = core_aux::open(*path, assets->core_aux_fingerprint(),
                               lexicon.word_count(), lexicon.phrase_count(), lexicon.bi_ctx_count(),
                               lexicon.tri_ctx_count());
  if (!opened) return CacheAttempt{false, opened.error()};
  const auto& map = *opened;
  // The suffix tables are separate text files that the lexicon's fingerprint does not cover, so
  // they are checked here, and a change is reported as a fingerprint mismatch.
  if (!suffix_sources_unchanged(*map, dir, lexicon.lang()))
    return CacheAttempt{false, aux_cache::Refusal::kFingerprint};
  MainIndexes& ix = assets->indexes;
  ix.prefix_idx = FlatStrIdMap::mapped(map, core_aux::kPrefixIdx);
  ix.fvs_pairs = FvsView::mapped(map);
  ix.fvs_idx = FlatStrIdMap::mapped(map, core_aux::kFvsIdx);
  ix.phrase_head_idx = FlatStrIdMap::mapped(map, core_aux::kPhraseHeadIdx);
  ix.phrase_idx = FlatStrIdMap::mapped(map, core_aux::kPhraseIdx);
  ix.bigram_sums = U64View(map, core_aux::kBigramSums);
  ix.trigram_sums = U64View(map, core_aux::kTrigramSums);
  ix.predict_fb = PairView(map, core_aux::kPredictFb);
  ix.mvf_suffix_ids = U32View(map, core_aux::kMvfSuffixIds);
  assets->side.stem_bigram = FlatStrPairsMap::mapped(map, core_aux::kStemBigram);
  // try_load_translit_aux sets this same map, so the later load decides its content. A core cache
  // may have been saved without abbreviations, and then the transliteration cache has to be loaded
  // after it to supply them.
  ix.abbrev_map = FlatAbbrev::mapped(map, core_aux::kAbbrevMap);
  ix.folded_prefixes = FoldedPrefixIndex::mapped(map, core_aux::kFoldedPrefixes, lexicon.word_count());
  // The fallback table is small and not cached: rebuilt from the suffix words.
  std::vector<std::uint32_t> suffix_ids(ix.mvf_suffix_ids.size());
  for (std::size_t i = 0; i < suffix_ids.size(); ++i) suffix_ids[i] = ix.mvf_suffix_ids.at(i);
  ix.suffix_fallback = build_suffix_fallback(lexicon, suffix_ids);
  assets->suffixes.install(map);
  return CacheAttempt{true, std::nullopt};
}

// Writes only indexes that are held in memory. If one of the required groups is mapped from a
// cache file, or the suffix or folded-prefix data has no owned form, it returns false before
// touching the disk. False therefore means either "nothing to save from here" or a failed write.
bool Engine::save_core_aux(const std::filesystem::path& dir) const {
  const EngineAssets& a = *assets_;
  const MainIndexes& ix = a.indexes;
  const auto prefix_idx = ix.prefix_idx.owned_group();
  const auto fvs_idx = ix.fvs_idx.owned_group();
  const auto phrase_head_idx = ix.phrase_head_idx.owned_group();
  const auto phrase_idx = ix.phrase_idx.owned_group();
  if (!prefix_idx || !fvs_idx || !phrase_head_idx || !phrase_idx || ix.fvs_pairs.is_mapped() ||
      ix.bigram_sums.is_mapped() || ix.trigram_sums.is_mapped() || ix.predict_fb.is_mapped() ||
      ix.mvf_suffix_ids.is_mapped() || a.side.stem_bigram.is_mapped()) {
    return false;
  }
  const std::optional<SuffixRecords> suffixes = a.suffixes.records();
  const auto chains = a.suffixes.suffix_chains.heads().owned_group();
  const auto folded = ix.folded_prefixes.owned();
  if (!suffixes || !chains || !folded) return false;
  // A mapped abbreviation map came from the transliteration cache, which
  // stores it; the core cache then carries none.
  const FlatAbbrev& abbrev = ix.abbrev_map;
  // Stays in a named local until the save has run, so the content below remains valid whether it
  // copies the pool or only refers to it. The same goes for the small arrays further down.
  const PooledValues pooled = abbrev.is_mapped() ? PooledValues{} : pool_values(abbrev);
  core_aux::CoreAuxContent c;
  c.prefix_idx = *prefix_idx;
  c.fvs_texts = ix.fvs_pairs.owned_texts();
  c.fvs_pairs = ix.fvs_pairs.owned_pairs();
  c.fvs_idx = *fvs_idx;
  c.phrase_head_idx = *phrase_head_idx;
  c.phrase_idx = *phrase_idx;
  c.bigram_sums = ix.bigram_sums.owned();
  c.trigram_sums = ix.trigram_sums.owned();
  c.predict_fb = ix.predict_fb.owned();
  c.mvf_suffix_ids = ix.mvf_suffix_ids.owned();
  c.stem_keys = a.side.stem_bigram.owned_keys();
  c.stem_pairs = a.side.stem_bigram.owned_pairs();
  c.stem_texts = a.side.stem_bigram.owned_value_texts();
  c.stem_values = a.side.stem_bigram.owned_values();
  // Keys, pairs and values have to come from the same map, since the pairs lead from a key to its
  // run of values; pool_values keeps the map's value order for this reason.
  c.abbrev_keys = abbrev.owned_keys();
  c.abbrev_pairs = abbrev.owned_pairs();
  c.abbrev_values = pooled.triples;
  c.abbrev_texts = pooled.texts;
  c.suffix_texts = suffixes->texts;
  c.suffix_entries = suffixes->entries;
  c.suffix_details = suffixes->details;
  c.suffix_by_text = a.suffixes.entries_by_text;
  c.suffix_completions = suffixes->completions;
  c.suffix_chains = *chains;
  const std::array<std::uint64_t, 2> sources = a.suffixes.sources();
  c.suffix_sources = sources;
  c.folded_prefixes = folded->lists;
  c.folded_capital_starts = folded->capital_starts;
  // A single number, wrapped in an array of one so that it can be stored like the other sections.
  const std::array<std::uint64_t, 1> top_unigram = {folded->top_unigram};
  c.folded_top_unigram = top_unigram;
  const auto path = cache_path(dir, a.lexicon.lang(), "_core.aux");
  // With no usable path the save is not attempted and the result is false.
  return path && core_aux::save(*path, a.core_aux_fingerprint(), c);
}

Result<CacheAttempt> Engine::try_load_translit_aux(const std::filesystem::path& dir) {
  IME_TRY_ASSIGN(assets, assets_mut());
  const format::Lexicon& lexicon = assets->lexicon;
  // Other languages have no such cache, so nothing is opened and no refusal is named.
  if (lexicon.lang() != "zh" && lexicon.lang() != "mvf") return CacheAttempt{};
  const auto path = cache_path(dir, lexicon.lang(), "_translit.aux");
  if (!path) return CacheAttempt{false, aux_cache::Refusal::kMissing};
  auto opened = aux_cache::open(*path, assets->translit_aux_fingerprint(), lexicon.word_count());
  if (!opened) return CacheAttempt{false, opened.error()};
  const auto& map = *opened;
  // Built aside and checked first: if the sections do not make a valid index, the engine keeps its
  // present one. The syllable table is null for a lexicon without Chinese assets.
  auto index = translit::TranslitIndex::mapped(map, assets->zh ? assets->zh->table.get() : nullptr);
  if (!index) return CacheAttempt{false, index.error()};
  map->drop_resident_pages();
  assets->translit = std::move(index).value();
  // Has to follow the assignment above, so that the Chinese assets are told only once the new
  // index is in place.
  if (assets->zh) assets->zh->translit_index_replaced();
  assets->translit_prefix = FlatStrIdMap::mapped(map, aux_cache::kPrefixKeys);
  // Replaces whatever abbreviations were there, including those from a core cache. From then on
  // the map is mapped, which makes save_core_aux write none and save_translit_aux refuse.
  assets->indexes.abbrev_map = FlatAbbrev::mapped(map, aux_cache::kAbbrevKeys);
  return CacheAttempt{true, std::nullopt};
}

bool Engine::save_translit_aux(const std::filesystem::path& dir) const {
  const EngineAssets& a = *assets_;
  const auto prefix_map = a.translit_prefix.owned_group();
  const FlatAbbrev& abbrev = a.indexes.abbrev_map;
  // All three parts must be owned; an abbreviation map taken from either cache is enough to stop
  // the save.
  if (a.translit.is_mapped() || !prefix_map || abbrev.is_mapped()) return false;
  const lexical_prefix_index::Index* prefix_index = a.translit.prefix_index();
  const std::optional<lexical_prefix_index::Blocks> blocks =
      prefix_index
          ? prefix_index->sections()
          : lexical_prefix_index::Index::non_chinese_sections(static_cast<std::uint32_t>(a.translit.size()));
  if (!blocks) return false;
  const PooledValues pooled = pool_values(abbrev);
  aux_cache::TranslitAuxContent c;
  c.codes = a.translit.codes();
  c.code_entries = a.translit.owned_entries();
  c.prefix_map = *prefix_map;
  c.abbrev_keys = abbrev.owned_keys();
  c.abbrev_pairs = abbrev.owned_pairs();
  c.abbrev_values = pooled.triples;
  c.abbrev_texts = pooled.texts;
  for (std::size_t i = 0; i < blocks->size(); ++i) c.prefix_index_blocks[i] = (*blocks)[i];
  const auto path = cache_path(dir, a.lexicon.lang(), "_translit.aux");
  return path && aux_cache::save(*path, a.translit_aux_fingerprint(), c);
}

bool Engine::save_lattice_aux(const std::filesystem::path& dir) const {
  const EngineAssets& a = *assets_;
  // Needs Chinese assets, a lexicon that knows its source identity, and segmentation data; with
  // one of them absent there is nothing to save.
  if (!a.zh || !a.lexicon.source_identity() || !a.segmentation) return false;
  const auto rank_order = a.zh->rank_order.get();
  // The rank order may be unavailable, and the cache is not written without it.
  if (!rank_order) return false;
  const auto path = cache_path(dir, a.lexicon.lang(), "_lattice.aux");
  // The `s2t` data is optional: when absent a null pointer is passed and the save still goes
  // ahead.
  return path && aux_cache::save_lattice(*path, a.lattice_aux_fingerprint(), *a.zh->table, a.zh->readings,
                                         a.zh->s2t ? &*a.zh->s2t : nullptr, *a.segmentation, *rank_order,
                                         a.zh_rare_words());
}

}  // namespace ime::engine
