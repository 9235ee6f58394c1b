// "zh" from the compiled Luna Pinyin table (words, readings, weights from its
// essay), the OpenCC conversion dictionaries, libime's language model (word
// pairs, and the weights the essay's are drawn towards) and sunpinyin-data's
// open-gram model (which of the words sharing a keypad key the essay and it
// both favour). The table is written in traditional
// characters; the lexicon is simplified, as typed text is. The lexicon is a probability lexicon, whose source
// identity names the tables it was made with, so that next-word prediction and the input asset file of the
// preedit work on it.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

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
#include "open_gram_model.h"
#include "opencc_tables.h"
#include "rime_table.h"
#include "text/chinese_char.h"
#include "text/utf8.h"
#include "zh_keypad_words.h"
#include "zh_word_pairs.h"

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

// How far the words' weights move towards the model's: all the way, so that
// a model word scores as the model scores it and its pair rows keep the
// model's decisions.
constexpr double kModelPull = 1.0;
// How much more than the words above it on its digit key both the essay and
// the second model must weigh a word to lift it there: chosen on the dev
// half of the quality set (bench/data/zh_quality), where 1.5 keeps full
// pinyin's top-1 and gives the keypad's everyday words first.
constexpr double kKeypadRatio = 1.5;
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
                                      ZhWordPairs pairs, const ime::Sha256Digest& identity) {
  tools::LexiconSource source;
  source.version = 5;
  source.lang = "zh";
  source.words = std::move(words);
  source.pair_table = !pairs.rows.empty();
  source.bigrams = std::move(pairs.rows);
  for (auto& [alias, context] : pairs.aliases)
    source.bigram_aliases.emplace(std::move(alias), std::move(context));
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

// Adds the model's words of two or more Chinese characters that the table
// lacks, each read as the table reads its parts: the fewest table words
// that write it, each with its likeliest reading, weighed 0 (the model
// weighs the word). Gives how many it added.
std::size_t add_model_readings(const BackoffModel& model,
                               std::map<std::pair<std::string, std::string>, double>& reading_weight) {
  // Each table word's likeliest reading.
  std::map<std::string, std::pair<std::string, double>, std::less<>> likeliest;
  for (const auto& [key, weight] : reading_weight) {
    auto [at, fresh] = likeliest.try_emplace(key.first, key.second, weight);
    if (!fresh && weight > at->second.second) at->second = {key.second, weight};
  }
  constexpr std::size_t kLongestPart = 8;
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::size_t added = 0;
  for (std::size_t id = 1; id < model.words.size(); ++id) {
    const std::string_view text = model.words[id].text;
    if (model.words[id].probability <= 0 || likeliest.contains(text)) continue;
    std::vector<std::size_t> ends;  // character boundaries, in bytes
    bool chinese = true;
    for (std::size_t at = 0; at < text.size();) {
      ends.push_back(at);
      chinese = chinese && ime::is_chinese_char(ime::utf8::next(text, at));
    }
    ends.push_back(text.size());
    const std::size_t characters = ends.size() - 1;
    if (!chinese || characters < 2) continue;
    const auto part = [&](std::size_t from, std::size_t to) {
      return text.substr(ends[from], ends[to] - ends[from]);
    };
    // fewest[j]: the fewest table words that write the first j characters,
    // the last of them starting at start[j].
    std::vector<std::size_t> fewest(characters + 1, kNone);
    std::vector<std::size_t> start(characters + 1, 0);
    fewest[0] = 0;
    for (std::size_t i = 0; i < characters; ++i) {
      if (fewest[i] == kNone) continue;
      for (std::size_t j = i + 1; j <= std::min(characters, i + kLongestPart); ++j) {
        if (fewest[i] + 1 < fewest[j] && likeliest.contains(part(i, j))) {
          fewest[j] = fewest[i] + 1;
          start[j] = i;
        }
      }
    }
    if (fewest[characters] == kNone) continue;
    std::vector<std::string_view> readings;
    for (std::size_t j = characters; j > 0; j = start[j])
      readings.push_back(likeliest.find(part(start[j], j))->second.first);
    std::string reading;
    for (auto at = readings.rbegin(); at != readings.rend(); ++at) {
      if (!reading.empty()) reading += '\'';
      reading += *at;
    }
    reading_weight[{std::string(text), std::move(reading)}] = 0;
    ++added;
  }
  return added;
}

std::string pairs_note(const ZhWordPairs& pairs, std::size_t rows) {
  return "Word pairs: the bigrams of libime's language model (zh_CN.lm, a back-off trigram model in KenLM's "
         "binary trie, its bigram probabilities read from their quantisation bins) whose two words the "
         "lexicon holds: " +
         std::to_string(pairs.mapped_words) + " of the model's words are lexicon words, and of its " +
         std::to_string(pairs.model_pairs) + " pairs of two known words " +
         std::to_string(pairs.mapped_pairs) +
         " join two lexicon words and lift the second over the model's back-off; " + std::to_string(rows) +
         " of them are rows. A row gives the word the model's own probability after its context, P(w | c), "
         "and the context's back-off weight is what makes its probabilities sum to one (a pair the model "
         "gives no more than that weight times the word's share needs no row). The rows are a pair table "
         "(8-bit levels of their coefficients, word ids by their gaps, one block per context); " +
         std::to_string(pairs.aliases.size()) +
         " lexicon words the model lacks take, as a context, the rows of the last of the model words they "
         "are likeliest written with, and a word written with none backs off as the model's unknown word "
         "does (by 1). The model's trigrams are not used (typed text came out less often with them); it has "
         "no sentence start, so the first word of a text scores by its share alone.";
}

std::string weights_note() {
  return "Weights from the model: a word's unigram value is its share of the model's probabilities, where a "
         "word the model lacks counts as the likeliest way the model writes it with two or more of its "
         "words, one after the other, so that a compound the model lacks scores as its parts do; the total "
         "stays that of the table's weights, and no word the table weighs falls to 0.";
}

// Each word's likeliest reading, its essay weight and its probability in the
// second model.
std::vector<KeypadEvidence> keypad_evidence(std::span<const tools::WordValue> words,
                                            const std::map<std::pair<std::string, std::string>, double>& readings,
                                            const std::map<std::string, double>& essay,
                                            const BackoffModel& second) {
  std::map<std::string_view, double> probability;
  for (const BackoffModel::Word& word : second.words)
    if (!word.text.empty()) probability[word.text] = std::max(probability[word.text], word.probability);
  std::vector<KeypadEvidence> out(words.size());
  std::vector<double> likeliest(words.size(), -1);
  std::size_t at = 0;
  // Both are in the order of the words' bytes, the readings a word at a time.
  for (const auto& [key, weight] : readings) {
    while (at < words.size() && words[at].text < key.first) ++at;
    if (at == words.size() || words[at].text != key.first || !(weight > likeliest[at])) continue;
    out[at].reading = key.second;
    likeliest[at] = weight;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (const auto found = essay.find(words[i].text); found != essay.end()) out[i].essay = found->second;
    if (const auto found = probability.find(words[i].text); found != probability.end())
      out[i].second_model = found->second;
  }
  return out;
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
  const bool paired = sources[2] != kNoSource;
  std::optional<BackoffModel> model;
  std::size_t model_readings = 0;
  if (paired) {
    IME_TRY_ASSIGN(read, read_kenlm_model(sources[2]));
    model = std::move(read);
    model_readings = add_model_readings(*model, reading_weight);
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
  ZhWordPairs pairs;
  std::size_t keypad_lifted = 0;
  if (paired) {
    const ZhModelWeights weights = zh_model_weights(*model, words, kModelPull);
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
    if (sources[3] != kNoSource) {
      IME_TRY_ASSIGN(second, read_open_gram_model(sources[3], sources[4]));
      keypad_lifted =
          lift_keypad_words(words, keypad_evidence(words, reading_weight, word_weight, second), kKeypadRatio);
    }
    pairs = zh_word_pairs(*model, words);
  }
  std::string pairs_text;
  for (const tools::BigramRow& row : pairs.rows)
    pairs_text += *row.context + '\t' + row.word + '\t' + std::to_string(row.value) + '\n';
  for (const auto& [alias, context] : pairs.aliases) pairs_text += alias + '\t' + context + '\n';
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
  const std::size_t contexts = pairs.contexts;
  const std::size_t aliases = pairs.aliases.size();
  const std::string pair_notes = paired ? pairs_note(pairs, pair_count) : std::string();
  IME_TRY(write_probability_lexicon(folder, std::move(words), std::move(pairs), identity));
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
      {content_line("zh.imlx",
                    std::to_string(word_count) + " words, version 5 (probabilities), " +
                        (paired ? std::to_string(pair_count) + " word pairs in " + std::to_string(contexts) +
                                      " contexts (and " + std::to_string(aliases) + " that share another's)"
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
       paired ? pair_notes
              : std::string("Word pairs: none; this folder is built without them, and "
                            "next-word prediction falls back to the unigram values."),
       "Input assets: zh_input_preview.bin holds one prior per pinyin syllable, the share of the lexicon's "
       "weight whose readings use it, derived from the lexicon and zh_reading.tsv."}};
  if (paired && sources[3] != kNoSource) {
    record.packages.push_back({"sunpinyin-data", "CC-BY-SA-3.0", {sources[3].string(), sources[4].string()}});
    record.notes.push_back(
        "Keypad words: words of two or more characters whose likeliest readings share one keypad key are "
        "ordered by the unigram values above alone, though full pinyin never has to choose between them. " +
        std::to_string(keypad_lifted) +
        " words are lifted just above their key's likeliest word, each weighed more than " + decimal(kKeypadRatio) +
        " times every word valued above it on the key both by the table's essay and by sunpinyin-data's "
        "open-gram model (lm_sc.t3g, its unigram probabilities as tslminfo -v -p prints them, its words "
        "named by the word table of pydict_sc.bin); of several, the one the essay weighs most.");
  }
  if (paired) {
    record.packages.push_back({"libime-data-language-model", "LGPL-2.1+", {sources[2].string()}});
    record.notes.insert(
        record.notes.begin() + 2,
        "Model words: " + std::to_string(model_readings) +
            " words of two or more Chinese characters that the model holds and the table lacks "
            "are words too, each read as the table reads its parts (the fewest table words "
            "that write it, each with its likeliest reading) and weighed 0 in zh_reading.tsv "
            "(written " +
            std::string(kZeroWeight) + "); the model weighs them.");
    record.notes.insert(record.notes.begin() + 4,
                        {weights_note(),
                         "Segmentation: zh_segmentation.tsv lists the lexicon words the model holds and the "
                         "single characters, with their values, so that a text splits into the words the "
                         "pairs are of."});
  }
  for (const fs::path& file : dictionaries) record.packages[2].files.push_back(file.string());
  return write_source_record(folder, record);
}

}  // namespace tolv::langdata
