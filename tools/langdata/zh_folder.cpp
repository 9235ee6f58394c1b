// "zh" from the compiled Luna Pinyin table (words, readings, weights from its
// essay), the OpenCC conversion dictionaries and libime's language model
// (word pairs, and the weights the essay's are drawn towards). The table is written in traditional
// characters; the lexicon is simplified, as typed text is. The lexicon is a probability lexicon, whose source
// identity names the tables it was made with, so that next-word prediction and the input asset file of the
// preedit work on it.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "base/hash_le.h"
#include "base/sha256.h"
#include "chinese/pinyin/syllable_table.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "chinese/zh_lattice/text_table_load.h"
#include "chinese/zh_lattice/zh_s2t.h"
#include "engine/engine/open_engine.h"
#include "kenlm_model.h"
#include "language_builders.h"
#include "language_output.h"
#include "opencc_tables.h"
#include "rime_table.h"
#include "text/utf8.h"
#include "zh_word_pairs.h"

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

// The word pairs kept of the model's: enough to decide the homophones and
// word boundaries of everyday text, few enough to keep the lexicon small.
constexpr std::size_t kWordPairs = 1'000'000;
// How far the words' weights move towards the model's.
constexpr double kModelPull = 0.5;
// Names a source the folder is built without.
constexpr std::string_view kNoSource = "-";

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

// A table file of the folder, named as it is written.
struct TableFile {
  std::string_view name;
  const std::string* text;
};

// SHA-256 of the tables the lexicon and every Chinese table of the folder
// come from: each one's name and text, with their lengths, after a label.
ime::Sha256Digest source_identity(std::span<const TableFile> tables) {
  static constexpr std::string_view kLabel{"Tolv/ZhFolderSources/1\0", 23};
  ime::Sha256 hash;
  hash.update(kLabel);
  for (const TableFile& table : tables) {
    ime::hash_le(hash, static_cast<std::uint64_t>(table.name.size()));
    hash.update(table.name);
    ime::hash_le(hash, static_cast<std::uint64_t>(table.text->size()));
    hash.update(*table.text);
  }
  return hash.finalize();
}

// The probability lexicon of the words, their weights as unigram counts,
// and the word pairs.
ime::Status write_probability_lexicon(const StagedFolder& folder, std::vector<tools::WordValue> words,
                                      std::vector<tools::BigramRow> pairs,
                                      const ime::Sha256Digest& identity) {
  tools::LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.words = std::move(words);
  source.bigrams = std::move(pairs);
  std::copy(identity.begin(), identity.end(), source.source_identity.begin());
  return tools::write_lexicon_file(folder.file("zh.imlx"), source);
}

// "zh_input_preview.bin", the input assets the host composes preedit with
// before the engine is open, derived from the folder's engine; its SHA-256.
ime::Result<std::string> write_input_preview(const StagedFolder& folder) {
  auto opened = ime::engine::open_engine(folder.file("zh.imlx"), 0);
  if (!opened) return ime::fail("the folder does not open: " + opened.error().message);
  IME_TRY_ASSIGN(assets, opened->engine.prepare_chinese_input_controlled(nullptr));
  IME_TRY_ASSIGN(bytes, assets->encode());
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  IME_TRY(folder.write_text("zh_input_preview.bin", text));
  return ime::to_hex(ime::sha256(bytes));
}

std::string pairs_note(const ZhWordPairs& pairs, std::size_t rows) {
  return "Word pairs: the bigrams of libime's language model (zh_CN.lm, a back-off trigram model in KenLM's "
         "binary trie, its bigram probabilities read from their quantisation bins) whose two words the "
         "lexicon holds: " +
         std::to_string(pairs.mapped_words) + " of the model's words are lexicon words, and of its " +
         std::to_string(pairs.model_pairs) + " pairs of two known words " +
         std::to_string(pairs.mapped_pairs) +
         " join two lexicon words and lift the second over the back-off. The " + std::to_string(kWordPairs) +
         " that carry most of the model's information (P(c) P(w | c) ln of the lift over the back-off) are "
         "kept, " +
         std::to_string(rows) +
         " of them as rows: a row keeps the model's lift P(w | c) / P(w) on the lexicon's own unigram share, "
         "and the context's back-off weight is what makes its probabilities sum to one (a pair lifted no "
         "more than that weight needs no row). The model's trigrams are not used (typed text came out "
         "less often with them); it has no sentence start, so the first word of a text scores by its share "
         "alone.";
}

std::string weights_note() {
  return "Weights drawn towards the model: a word's unigram value is half its share of the table's weights "
         "and half its share of the model's probabilities, where a word the model lacks counts as the "
         "likeliest way the model writes it with two or more of its words, one after the other (0 when it "
         "cannot); the total stays that of the table's weights, and no word the table weighs falls to 0.";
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
  std::string segmentation_tsv;
  std::size_t segmentation_rows = 0;
  for (const auto& [word, weight] : word_weight) {
    words.push_back({word, count_of(weight)});
    if (words.back().value == 0) continue;
    segmentation_tsv += word + '\t' + std::to_string(words.back().value) + '\n';
    ++segmentation_rows;
  }
  const std::size_t word_count = words.size();
  const bool paired = sources[2] != kNoSource;
  ZhWordPairs pairs;
  if (paired) {
    IME_TRY_ASSIGN(model, read_kenlm_model(sources[2]));
    const ZhModelWeights weights = zh_model_weights(model, words, kModelPull);
    // The segmentation of a text is into the words the pairs are of: the
    // model's words and single characters.
    segmentation_tsv.clear();
    segmentation_rows = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      words[i].value = weights.values[i];
      if (words[i].value == 0 || !(weights.model_words[i] || ime::utf8::count(words[i].text) == 1)) continue;
      segmentation_tsv += words[i].text + '\t' + std::to_string(words[i].value) + '\n';
      ++segmentation_rows;
    }
    pairs = zh_word_pairs(model, words, kWordPairs);
  }
  std::string pairs_text;
  for (const tools::BigramRow& row : pairs.rows)
    pairs_text += *row.context + '\t' + row.word + '\t' + std::to_string(row.value) + '\n';
  const std::size_t pair_count = pairs.rows.size();
  const TableFile tables[] = {{"zh_translit.tsv", &translit_tsv},
                              {"zh_reading.tsv", &reading_tsv},
                              {"zh_s2t.tsv", &s2t_text},
                              {"zh_segmentation.tsv", &segmentation_tsv},
                              {"zh.imlx word pairs", &pairs_text}};
  // A folder without word pairs names the four tables alone, as before it
  // had any.
  const ime::Sha256Digest identity = source_identity(std::span(tables).first(pairs.rows.empty() ? 4 : 5));
  pairs_text.clear();
  IME_TRY(write_probability_lexicon(folder, std::move(words), std::move(pairs.rows), identity));
  for (const TableFile& table : std::span(tables).first(4))
    IME_TRY(folder.write_text(table.name, *table.text));
  IME_TRY_ASSIGN(preview_digest, write_input_preview(folder));

  SourceRecord record{
      "zh",
      {{"rime-data-luna-pinyin", "LGPL-3", {table_path.string()}},
       {"libopencc-data",
        "Apache-2.0",
        {(config_folder / "t2s.json").string(), (config_folder / "s2t.json").string()}},
       {"libopencc1.1", "Apache-2.0 (the compiled conversion dictionaries)", {}}},
      {content_line("zh.imlx", std::to_string(word_count) + " words, version 5 (probabilities), " +
                                   (paired ? std::to_string(pair_count) + " word pairs in " +
                                                 std::to_string(pairs.contexts) + " contexts"
                                           : std::string("no word pairs")) +
                                   "; source identity " + ime::to_hex(identity)),
       content_line("zh_translit.tsv", std::to_string(reading_weight.size()) + " (word, reading) pairs"),
       content_line("zh_reading.tsv", std::to_string(reading_weight.size()) + " readings with weights"),
       content_line("zh_s2t.tsv", "simplified to traditional, phrases then characters"),
       content_line("zh_segmentation.tsv", std::to_string(segmentation_rows) + " words with their counts"),
       content_line("zh_input_preview.bin",
                    "the syllable priors of the preedit before the engine opens, SHA-256 " + preview_digest)},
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
       "dictionaries they name ship in libopencc1.1, which libopencc-dev installs.",
       "Lexicon: a probability lexicon (version 5) whose unigram values are the word counts above; its "
       "source "
       "identity is the SHA-256 of the four tables (zh_translit.tsv, zh_reading.tsv, zh_s2t.tsv, "
       "zh_segmentation.tsv) and of its word pairs, names and texts, so every cache and input asset file "
       "made from them names them.",
       paired ? pairs_note(pairs, pair_count)
              : std::string("Word pairs: none; this folder is built without them, and "
                            "next-word prediction falls back to the unigram values."),
       "Input assets: zh_input_preview.bin holds one prior per pinyin syllable, the share of the lexicon's "
       "weight whose readings use it, derived from the lexicon and zh_reading.tsv."}};
  if (paired) {
    record.packages.push_back({"libime-data-language-model", "LGPL-2.1+", {sources[2].string()}});
    record.notes.insert(record.notes.begin() + 3,
                        {weights_note(),
                         "Segmentation: zh_segmentation.tsv lists the lexicon words the model holds and the "
                         "single characters, with their values, so that a text splits into the words the "
                         "pairs are of."});
  }
  for (const fs::path& file : dictionaries) record.packages[2].files.push_back(file.string());
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
