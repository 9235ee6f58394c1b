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
  auto lexicon = format::Lexicon::open_with(lexicon_path, (flags & kOpenSkipChecksum) == 0);
  if (!lexicon.ok()) return fail(lexicon.error().display());
  const std::string lang = lexicon->lang();
  if (lang == "zh")
    return fail("Chinese engines need the lexical prefix index, which this build cannot make yet");

  OpenedEngine opened{Engine::shell(std::move(lexicon).value(), true), {}};
  Engine& engine = opened.engine;
  if (auto built = engine.build_main_indexes(); !built.ok()) return built.take_error();
  if (lang.empty()) return opened;

  const std::filesystem::path dir = lexicon_path.parent_path();
  const auto run = [&](const TableFile& table) -> Status {
    const std::string file = lang + table.suffix;
    auto count = (engine.*table.load)(dir / file);
    if (!count.ok()) return count.take_error();
    opened.loads.push_back({file, *count});
    return {};
  };
  for (const TableFile& table : kBeforeChinese)
    if (auto done = run(table); !done.ok()) return done.take_error();
  engine.load_gb2010(dir / (lang + "_gb2010.tsv"));
  for (const auto& [suffix, load] :
       {std::pair{"_s2t.tsv", &Engine::load_zh_s2t}, std::pair{"_reading.tsv", &Engine::load_zh_readings}}) {
    auto count = (engine.*load)(dir / (lang + suffix));
    if (!count.ok()) return count.take_error();
    opened.loads.push_back({lang + suffix, count_of(*count)});
  }
  for (const TableFile& table : kAfterChinese)
    if (auto done = run(table); !done.ok()) return done.take_error();
  return opened;
}

}  // namespace ime::engine
