// Fuzz target of the transliteration table reader: any text parses, sorts and
// indexes without fault; one and four workers give the same entries; the
// index's codes ascend and its lexical prefix index agrees with the readings
// and is accepted when written to and mapped from a cache.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/aux_cache/translit_aux.h"
#include "data/translit/translit_table.h"
#include "fuzz_file.h"
#include "text/utf8.h"

namespace {

using namespace ime;
using ime::fuzz::require;

// A lexicon of a few words in byte order, Latin, Chinese and Mongolian.
const std::vector<std::string> kWords = {"a", "ab", "b", "xian", "中", "中国", "国", "西安", "\xE1\xA0\xA0"};

std::optional<std::uint32_t> word_id(std::string_view word) {
  const auto at = std::lower_bound(kWords.begin(), kWords.end(), word);
  if (at == kWords.end() || *at != word) return std::nullopt;
  return static_cast<std::uint32_t>(at - kWords.begin());
}

const pinyin::SyllableTable& table() {
  static const pinyin::SyllableTable instance;
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The loader reads only UTF-8 files.
  if (!utf8::is_valid(text)) return 0;
  translit::ParsedTable one = translit::parse_translit_table(text, word_id, {1});
  translit::ParsedTable four = translit::parse_translit_table(text, word_id, {4, 2, 2, 2});
  require(one.pairs == four.pairs && one.lines == four.lines && one.pairs.size() <= one.lines);
  translit::sort_code_pairs(one.pairs, {1});
  translit::sort_code_pairs(four.pairs, {4, 2, 2, 2});
  require(one.pairs == four.pairs);

  const translit::TranslitIndex index = translit::index_sorted_pairs(one.pairs, &table());
  require(index.size() == one.pairs.size());
  for (std::size_t i = 0; i < index.size(); ++i) {
    require(index.code_at(i) == one.pairs[i].code && index.word_at(i) == one.pairs[i].word);
    require(i == 0 || index.code_at(i - 1) <= index.code_at(i));
  }
  const lexical_prefix_index::Index& built = *index.prefix_index();
  require(built.entry_count() == index.size());

  // The index of any table is a valid cache.
  std::vector<aux_cache::Pair> entries(index.owned_entries().begin(), index.owned_entries().end());
  const auto blocks = built.sections();
  require(blocks.has_value());
  aux_cache::TranslitAuxContent content;
  content.codes = index.codes();
  content.code_entries = entries;
  for (std::size_t i = 0; i < blocks->size(); ++i) content.prefix_index_blocks[i] = (*blocks)[i];
  require(aux_cache::save(fuzz::input_file(), 7, content));
  const auto map = aux_cache::open(fuzz::input_file(), 7, static_cast<std::uint32_t>(kWords.size()));
  require(map.ok());
  const auto mapped = translit::TranslitIndex::mapped(*map, &table());
  require(mapped.ok());
  const lexical_prefix_index::Index& read = *mapped->prefix_index();
  for (pinyin::Sid sid = 0; sid < table().syllables().size(); ++sid) {
    require(read.step_sid({}, sid, nullptr).value() == built.step_sid({}, sid, nullptr).value());
  }
  return 0;
}
