// "zh" from the compiled Luna Pinyin table (words, readings, weights from its
// essay) and the OpenCC conversion dictionaries. The table is written in
// traditional characters; the lexicon is simplified, as typed text is.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_lattice/text_table_load.h"
#include "chinese/zh_lattice/zh_s2t.h"
#include "language_builders.h"
#include "language_output.h"
#include "opencc_tables.h"
#include "rime_table.h"

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

// A reading weighted 0 is still a reading: it is written with half the
// smallest weight the table gives, so it stays the least likely one.
constexpr std::string_view kZeroWeight = "0.5";

// The reading in the engine's canonical spelling, syllables joined by
// apostrophes; none when a syllable is not exactly one pinyin syllable.
std::optional<std::string> canonical_reading(const std::vector<std::string>& syllables,
                                             const ime::pinyin::SyllableTable& table) {
  std::string reading;
  for (const std::string& syllable : syllables) {
    const auto sids = table.ids_by_keys(syllable, ime::pinyin::kLayoutFull);
    if (sids.size() != 1) return std::nullopt;
    if (!reading.empty()) reading += '\'';
    reading += table.syllable(sids[0]);
  }
  return reading;
}

// Shortest text that reads back as the same double.
std::string decimal(double value) {
  std::array<char, 32> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), written.ptr);
}

// A word's lexicon count: its weight rounded, within 32 bits.
std::uint32_t count_of(double weight) {
  constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(std::min(std::round(weight), kMax));
}

}  // namespace

ime::Status build_zh(std::span<const fs::path> sources, const StagedFolder& folder) {
  const fs::path& table_path = sources[0];
  const fs::path& config_folder = sources[1];
  IME_TRY_ASSIGN(table_text, ime::zh_lattice::read_table_text(table_path));
  auto table = parse_rime_table(table_text);
  if (!table) return ime::fail(table_path.string() + ": " + table.error().message);
  table_text.clear();

  std::vector<fs::path> dictionaries;
  IME_TRY_ASSIGN(t2s_text, conversion_table_text(config_folder / "t2s.json", dictionaries));
  const auto to_simplified = ime::zh_lattice::ZhS2T::parse(t2s_text).table;
  IME_TRY_ASSIGN(s2t_text, conversion_table_text(config_folder / "s2t.json", dictionaries));

  // Traditional spellings that simplify alike merge: their weights add up.
  const ime::pinyin::SyllableTable syllables;
  std::map<std::pair<std::string, std::string>, double> reading_weight;
  std::size_t odd_readings = 0;
  for (const RimeRow& row : table->rows) {
    auto reading = canonical_reading(row.syllables, syllables);
    if (!reading) {
      ++odd_readings;
      continue;
    }
    reading_weight[{to_simplified.convert(row.text), std::move(*reading)}] += row.weight;
  }
  std::map<std::string, double> word_weight;
  std::string translit_tsv;
  std::string reading_tsv;
  for (const auto& [key, weight] : reading_weight) {
    const auto& [word, reading] = key;
    word_weight[word] += weight;
    translit_tsv += word + '\t' + reading + '\n';
    reading_tsv +=
        word + '\t' + reading + '\t' + (weight == 0 ? std::string(kZeroWeight) : decimal(weight)) + '\n';
  }
  std::vector<tools::WordValue> words;
  words.reserve(word_weight.size());
  for (const auto& [word, weight] : word_weight) words.push_back({word, count_of(weight)});
  const std::size_t word_count = words.size();
  IME_TRY(write_word_lexicon(folder, "zh", std::move(words)));
  for (const auto& [name, text] :
       {std::pair{"zh_translit.tsv", &translit_tsv}, std::pair{"zh_reading.tsv", &reading_tsv},
        std::pair{"zh_s2t.tsv", &s2t_text}})
    IME_TRY(folder.write_text(name, *text));

  SourceRecord record{
      "zh",
      {{"rime-data-luna-pinyin", "LGPL-3", {table_path.string()}},
       {"libopencc-data",
        "Apache-2.0",
        {(config_folder / "t2s.json").string(), (config_folder / "s2t.json").string()}},
       {"libopencc1.1", "Apache-2.0 (the compiled conversion dictionaries)", {}}},
      {content_line("zh.imlx", std::to_string(word_count) + " words, no n-grams"),
       content_line("zh_translit.tsv", std::to_string(reading_weight.size()) + " (word, reading) pairs"),
       content_line("zh_reading.tsv", std::to_string(reading_weight.size()) + " readings with weights"),
       content_line("zh_s2t.tsv", "simplified to traditional, phrases then characters")},
      {"Words: every row of the compiled Luna Pinyin table (its own characters and words with the essay "
       "vocabulary merged in), converted from traditional to simplified characters with OpenCC's t2s "
       "dictionaries (longest match, first value); spellings that simplify alike are one word.",
       "Readings: the table's syllables in the engine's canonical pinyin, joined by apostrophes; " +
           std::to_string(odd_readings) + " of " + std::to_string(table->rows.size()) +
           " rows whose reading has a syllable outside the engine's pinyin table (such as ê or hm) are left "
           "out; " +
           std::to_string(table->skipped) + " table lines were not rows.",
       "Weights: the table's own weights (from its essay): a reading's weight is the sum of the rows that "
       "give "
       "it, a word's count the sum over its readings rounded (capped at 2^32 - 1); a reading the table "
       "weighs 0 is "
       "written as " +
           std::string(kZeroWeight) + ", below every weight the table gives.",
       "Conversion tables: libopencc-data holds the configurations (s2t.json, t2s.json); the compiled "
       "dictionaries they name ship in libopencc1.1, which libopencc-dev installs."}};
  for (const fs::path& file : dictionaries) record.packages[2].files.push_back(file.string());
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
