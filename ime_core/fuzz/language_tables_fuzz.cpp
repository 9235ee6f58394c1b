// Fuzz target of the per-language table loaders: the first byte picks a
// language, the rest is loaded as every table file of an engine opened on a
// small lexicon of that language, in the order of an open. Besides not
// crashing, no loader may count more lines than the text has, the suffix
// table's text order must hold every entry once in byte order (completion,
// which reads the stem conditions, then answers every word of the lexicon),
// and the stem bigram and suffix tables must come back equal from the core
// cache written after them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/engine.h"
#include "fuzz_support.h"
#include "index_contents.h"
#include "lexicon_writer.h"

namespace {

using namespace ime;
using tolv::fuzz::scratch;

struct Language {
  const char* code;
  std::vector<tolv::tools::WordValue> words;
  std::vector<tolv::tools::WordValue> phrases;
};

const std::vector<Language>& languages() {
  static const std::vector<Language> all = {
      {"mn_cyrl", {{"сар", 5}, {"сайн", 3}, {"байна", 2}}, {{"сайн сар", 2}}},
      {"mvf",
       {{"\u182A\u1820\u1873", 4}, {"\u202F\u1824\u1828", 2}, {"\u1833\u1826\u1837", 1}},
       {{"\u182A\u1820\u1873 \u1833\u1826\u1837", 1}}},
      {"zh", {{"中", 3}, {"中国", 2}, {"国", 1}}, {}},
      {"bo", {{"བཀྲ", 2}, {"ཤིས", 1}}, {{"བཀྲ ཤིས", 1}}},
      {"latin", {{"good", 3}, {"goods", 1}}, {{"good goods", 1}}},
  };
  return all;
}

std::size_t line_count(std::string_view text) {
  const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return breaks + (text.empty() || text.back() == '\n' ? 0 : 1);
}

engine::Engine shell_of(const Language& language) {
  const auto path = scratch().path() / (std::string(language.code) + ".imlx");
  tolv::tools::LexiconSource source;
  source.lang = language.code;
  source.words = language.words;
  source.phrases = language.phrases;
  FUZZ_REQUIRE(tolv::tools::write_lexicon_file(path, source).ok());
  auto lexicon = format::Lexicon::open(path);
  FUZZ_REQUIRE(lexicon.ok());
  engine::Engine engine = engine::Engine::shell(std::move(lexicon).value(), true);
  FUZZ_REQUIRE(engine.build_main_indexes().ok());
  return engine;
}

using Loader = Result<engine::LoadCount> (engine::Engine::*)(const std::filesystem::path&);

// In the order of an open; the transliteration table sits between the two
// groups, the phrase codes need it.
constexpr Loader kLoaders[] = {
    &engine::Engine::load_suffix_raw,   &engine::Engine::load_blocklist,
    &engine::Engine::load_keymap,       &engine::Engine::load_suffix_table,
    &engine::Engine::load_phrase_code,  &engine::Engine::load_suffix_translit,
    &engine::Engine::load_suffix_chain, &engine::Engine::load_phrase_wl,
    &engine::Engine::load_merge,        &engine::Engine::load_stem_bigram,
    &engine::Engine::load_num_bigram,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  scratch().clear();
  const Language& language = languages()[data[0] % languages().size()];
  const std::string_view text = tolv::fuzz::text_of(data + 1, size - 1);
  const std::size_t lines = line_count(text);
  const auto table = scratch().write("table.tsv", text);
  engine::Engine engine = shell_of(language);

  const auto check = [&](const engine::LoadCount& count) {
    if (count.read) FUZZ_REQUIRE(count.taken + count.skipped <= lines);
    if (!count.read) FUZZ_REQUIRE(count.taken == 0);
  };
  const auto translit = engine.load_translit(table);
  FUZZ_REQUIRE(translit.ok());
  check(*translit);
  for (const Loader load : kLoaders) {
    const auto count = (engine.*load)(table);
    FUZZ_REQUIRE(count.ok());
    check(*count);
  }
  const engine::SuffixTables& suffixes = engine.assets().suffixes;
  FUZZ_REQUIRE(suffixes.entries_by_text.size() == suffixes.suffix_entries.size());
  for (std::size_t i = 0; i < suffixes.entries_by_text.size(); ++i) {
    FUZZ_REQUIRE(suffixes.entries_by_text[i] < suffixes.suffix_entries.size());
    if (i > 0)
      FUZZ_REQUIRE(suffixes.suffix_entries[suffixes.entries_by_text[i - 1]].text <=
                   suffixes.suffix_entries[suffixes.entries_by_text[i]].text);
  }
  for (const tolv::tools::WordValue& word : language.words) {
    for (const engine::SuffixEntry& suffix : suffixes.suffix_entries)
      engine::stem_meets(suffix.condition, word.text);
    engine.complete(word.text + std::string(suffixes.suffix_entries.empty() ? "" : suffixes.suffix_entries[0].text),
                    {}, 9);
  }
  engine.load_gb2010(table);
  for (const auto load : {&engine::Engine::load_zh_s2t, &engine::Engine::load_zh_readings}) {
    const auto count = (engine.*load)(table);
    if (!count.ok()) continue;
    if (count->read) FUZZ_REQUIRE(count->accepted + count->skipped <= lines);
  }

  if (!engine.save_core_aux(scratch().path())) return 0;
  // The cache stands for the folder's suffix text tables of the sizes they
  // were read with: the table read is given their names.
  const char* const suffix_files[] = {"_suffix_table.tsv", "_suffix_chain.tsv"};
  for (std::size_t i = 0; i < 2; ++i) {
    if (suffixes.sources()[i] != 0) scratch().write(std::string(language.code) + suffix_files[i], text);
  }
  auto lexicon = format::Lexicon::open(scratch().path() / (std::string(language.code) + ".imlx"));
  FUZZ_REQUIRE(lexicon.ok());
  engine::Engine mapped = engine::Engine::shell(std::move(lexicon).value(), true);
  const auto attempt = mapped.try_load_core_aux(scratch().path());
  FUZZ_REQUIRE(attempt.ok() && attempt->installed);
  FUZZ_REQUIRE(fuzz::value_lists(mapped.assets().side.stem_bigram) ==
               fuzz::value_lists(engine.assets().side.stem_bigram));
  const engine::SuffixTables& back = mapped.assets().suffixes;
  FUZZ_REQUIRE(back.suffix_entries == suffixes.suffix_entries && back.entries_by_text == suffixes.entries_by_text &&
               back.suffix_completions == suffixes.suffix_completions && back.suffix_total == suffixes.suffix_total);
  const engine::FlatStrIdMap& heads = suffixes.suffix_chains.heads();
  FUZZ_REQUIRE(back.suffix_chains.size() == heads.size());
  for (std::size_t i = 0; i < heads.size(); ++i)
    FUZZ_REQUIRE(back.suffix_chains.heads().get(heads.key_at(i)) == heads.get(heads.key_at(i)));
  return 0;
}
