#include "engine/engine/open_engine.h"

#include "data/aux_cache/fingerprint.h"
#include "data/aux_cache/lattice_aux.h"

namespace ime::engine {
namespace {

using Loader = Result<LoadCount> (Engine::*)(const std::filesystem::path&);

struct TableFile {
  const char* suffix;
  Loader load;
  // Held by the core cache: read only when that was not installed.
  bool in_core_cache = false;
};

// Order matters: suffix codes need the transliteration index, suffix codes
// and chains need the suffix table, and the phrase tables merge into the
// abbreviation index after the transliteration table did.
constexpr TableFile kBeforeTranslit[] = {
    {"_suffix_raw.tsv", &Engine::load_suffix_raw},
    {"_block.tsv", &Engine::load_blocklist},
    {"_keymap.tsv", &Engine::load_keymap},
    {"_suffix_table.tsv", &Engine::load_suffix_table, true},
};
constexpr TableFile kAfterTranslit[] = {
    {"_suffix_code.tsv", &Engine::load_suffix_translit},
    {"_suffix_chain.tsv", &Engine::load_suffix_chain, true},
    {"_phrase_wl.tsv", &Engine::load_phrase_wl},
    {"_merge.tsv", &Engine::load_merge},
};
constexpr TableFile kStemBigram = {"_stem_bigram.tsv", &Engine::load_stem_bigram, true};
constexpr TableFile kNumBigram = {"_num_bigram.tsv", &Engine::load_num_bigram};

LoadCount count_of(const zh_lattice::TextTableLoad& load) { return {load.read, load.accepted, load.skipped}; }

bool needs_translit(const std::string& lang) { return lang == "zh" || lang == "mvf"; }

}  // namespace

bool names_files_in_folder(std::string_view lang) {
  return lang.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

Result<OpenedEngine> open_engine(const std::filesystem::path& lexicon_path, std::uint32_t flags,
                                 const translit::BuildWorkers& workers) {
  IME_TRY_ASSIGN(lexicon, format::Lexicon::open_with(lexicon_path, (flags & kOpenSkipChecksum) == 0));
  const std::string lang = lexicon.lang();
  if (!names_files_in_folder(lang)) return fail("lexicon language code is not a file name: " + lang);
  const std::filesystem::path dir = lexicon_path.parent_path();
  // The Chinese tables come before the shell, which takes the syllable table.
  const bool lattice_cached = lang == "zh" && lexicon.source_identity().has_value();
  std::optional<aux_cache::LatticeTables> lattice;
  CacheReport lattice_cache{.file = lang + "_lattice.aux", .refusal = std::nullopt};
  if (lattice_cached) {
    auto tables =
        aux_cache::open_lattice(dir / lattice_cache.file, aux_cache::lattice_fingerprint(lexicon), lexicon);
    if (tables) {
      lattice = std::move(tables).value();
      lattice_cache.installed = true;
    } else {
      lattice_cache.refusal = tables.error();
    }
  }
  OpenedEngine opened{Engine::shell(std::move(lexicon), true, lattice ? lattice->table : nullptr), {}, {}, {},
                      std::move(lattice_cache)};
  opened.core_cache.file = lang + "_core.aux";
  opened.translit_cache.file = lang + "_translit.aux";
  Engine& engine = opened.engine;

  if (!lang.empty()) {
    IME_TRY_ASSIGN(core, engine.try_load_core_aux(dir));
    opened.core_cache.installed = core.installed;
    opened.core_cache.refusal = core.refusal;
  }
  if (!opened.core_cache.installed) IME_TRY(engine.build_main_indexes());
  if (lang.empty()) return opened;

  const auto run = [&](const TableFile& table) -> Status {
    if (table.in_core_cache && opened.core_cache.installed) return {};
    const std::string file = lang + table.suffix;
    IME_TRY_ASSIGN(count, (engine.*table.load)(dir / file));
    opened.loads.push_back({file, count});
    return {};
  };
  for (const TableFile& table : kBeforeTranslit) IME_TRY(run(table));

  IME_TRY_ASSIGN(translit_cache, engine.try_load_translit_aux(dir));
  opened.translit_cache.installed = translit_cache.installed;
  opened.translit_cache.refusal = translit_cache.refusal;
  if (!translit_cache.installed) {
    const std::string file = lang + "_translit.tsv";
    IME_TRY_ASSIGN(count, engine.load_translit(dir / file, workers));
    opened.loads.push_back({file, count});
    if (needs_translit(lang) && !count.read) {
      // A cache that was there but refused is named first: it was the
      // source this folder meant to be opened from.
      if (translit_cache.refusal && *translit_cache.refusal != aux_cache::Refusal::kMissing) {
        return fail("required transliteration aux is missing, invalid or has an unsupported format: " +
                    (dir / opened.translit_cache.file).string());
      }
      return fail("explicit transliteration source is missing or unreadable: " + (dir / file).string());
    }
    IME_TRY(run({"_phrase_code.tsv", &Engine::load_phrase_code}));
  }
  for (const TableFile& table : kAfterTranslit) IME_TRY(run(table));
  engine.load_gb2010(dir / (lang + "_gb2010.tsv"));
  // The rank order can be checked only against the index just opened; a
  // table that does not fit it refuses the whole cache (its syllable table,
  // already in use, passed its own checks and is the program's own).
  const bool fits = !lattice || engine.zh_rank_order_fits(lattice->rank_order);
  // The check read the trie nodes and the order again after both caches
  // gave their pages back; what the typing needs comes back on demand.
  engine.assets().translit.drop_resident_pages();
  if (lattice) lattice->map->drop_resident_pages();
  if (!fits) {
    lattice.reset();
    opened.lattice_cache.installed = false;
    opened.lattice_cache.refusal = aux_cache::Refusal::kStructure;
  }
  if (lattice) {
    IME_TRY(engine.install_zh_tables(std::move(lattice->readings), std::move(lattice->s2t),
                                     std::move(lattice->segmentation), std::move(lattice->rank_order),
                                     std::move(lattice->rare_words)));
  } else {
    for (const auto& [suffix, load] :
         {std::pair{"_s2t.tsv", &Engine::load_zh_s2t}, std::pair{"_reading.tsv", &Engine::load_zh_readings}}) {
      IME_TRY_ASSIGN(count, (engine.*load)(dir / (lang + suffix)));
      opened.loads.push_back({lang + suffix, count_of(count)});
    }
    IME_TRY(engine.load_zh_segmentation(dir / (lang + "_segmentation.tsv")));
  }
  IME_TRY(engine.prepare_zh_rank_order());
  IME_TRY(run(kStemBigram));
  IME_TRY(run(kNumBigram));

  if (flags & kOpenWriteCaches) {
    if (!opened.translit_cache.installed) opened.translit_cache.written = engine.save_translit_aux(dir);
    if (!opened.core_cache.installed) opened.core_cache.written = engine.save_core_aux(dir);
    if (lattice_cached && !opened.lattice_cache.installed)
      opened.lattice_cache.written = engine.save_lattice_aux(dir);
  }
  IME_TRY(engine.finish_chinese_input_pack_load());
  return opened;
}

}  // namespace ime::engine
