#include "engine/engine/open_engine.h"

namespace ime::engine {
namespace {

using Loader = Result<LoadCount> (Engine::*)(const std::filesystem::path&);

struct TableFile {
  const char* suffix;
  Loader load;
};

// Order matters: suffix codes and chains need the suffix table, and the
// phrase tables merge into the abbreviation index.
constexpr TableFile kBeforeChinese[] = {
    {"_suffix_raw.tsv", &Engine::load_suffix_raw},
    {"_block.tsv", &Engine::load_blocklist},
    {"_keymap.tsv", &Engine::load_keymap},
    {"_suffix_table.tsv", &Engine::load_suffix_table},
    {"_phrase_code.tsv", &Engine::load_phrase_code},
    {"_suffix_code.tsv", &Engine::load_suffix_translit},
    {"_suffix_chain.tsv", &Engine::load_suffix_chain},
    {"_phrase_wl.tsv", &Engine::load_phrase_wl},
    {"_merge.tsv", &Engine::load_merge},
};
constexpr TableFile kAfterChinese[] = {
    {"_stem_bigram.tsv", &Engine::load_stem_bigram},
    {"_num_bigram.tsv", &Engine::load_num_bigram},
};

LoadCount count_of(const zh_lattice::TextTableLoad& load) { return {load.read, load.accepted, load.skipped}; }

}  // namespace

Result<OpenedEngine> open_engine(const std::filesystem::path& lexicon_path, std::uint32_t flags) {
  IME_TRY_ASSIGN(lexicon, format::Lexicon::open_with(lexicon_path, (flags & kOpenSkipChecksum) == 0));
  const std::string lang = lexicon.lang();
  if (lang == "zh")
    return fail("Chinese engines need the lexical prefix index, which this build cannot make yet");

  OpenedEngine opened{Engine::shell(std::move(lexicon), true), {}};
  Engine& engine = opened.engine;
  IME_TRY(engine.build_main_indexes());
  if (lang.empty()) return opened;

  const std::filesystem::path dir = lexicon_path.parent_path();
  const auto run = [&](const TableFile& table) -> Status {
    const std::string file = lang + table.suffix;
    IME_TRY_ASSIGN(count, (engine.*table.load)(dir / file));
    opened.loads.push_back({file, count});
    return {};
  };
  for (const TableFile& table : kBeforeChinese) IME_TRY(run(table));
  engine.load_gb2010(dir / (lang + "_gb2010.tsv"));
  for (const auto& [suffix, load] :
       {std::pair{"_s2t.tsv", &Engine::load_zh_s2t}, std::pair{"_reading.tsv", &Engine::load_zh_readings}}) {
    IME_TRY_ASSIGN(count, (engine.*load)(dir / (lang + suffix)));
    opened.loads.push_back({lang + suffix, count_of(count)});
  }
  for (const TableFile& table : kAfterChinese) IME_TRY(run(table));
  return opened;
}

}  // namespace ime::engine
