// The word pairs of the Chinese lexicon: the reader of the language model,
// the pairs mapped onto the lexicon's words as interpolated rows, the
// weights drawn towards the model's, and
// on the folder built from real data, the rows it holds, the arcs a decoder
// needs with them and the words predicted after a committed word.

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/little_endian.h"
#include "certified/zh_prediction/kernel/host.h"
#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "data/format/lexicon_layout.h"
#include "engine/realtime_product/decoder.h"
#include "kenlm_model.h"
#include "kenlm_writer.h"
#include "learning/choice_receipt/choice_query.h"
#include "zh_bench_inputs.h"
#include "zh_word_pairs.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;

// A small model: the unknown word and 中国 人 的 好.
BackoffModel small_model() {
  BackoffModel model;
  model.words = {
      {"<unk>", 0.001, 1.0}, {"中国", 0.01, 0.4}, {"人", 0.02, 1.0}, {"的", 0.05, 0.9}, {"好", 0.03, 1.0}};
  model.pairs = {{1, 2, 0.10}, {1, 3, 0.15}, {1, 4, 0.30}, {2, 3, 0.01}, {3, 1, 0.008}};
  return model;
}

TEST(KenlmModel, ReadsTheWordsAndPairsAsWritten) {
  const BackoffModel model = small_model();
  const auto read = parse_kenlm_model(write_kenlm_model(model));
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_EQ(read->words.size(), model.words.size());
  for (std::size_t i = 0; i < model.words.size(); ++i) {
    SCOPED_TRACE(model.words[i].text);
    EXPECT_EQ(read->words[i].text, model.words[i].text);
    EXPECT_NEAR(read->words[i].probability, model.words[i].probability, 1e-7);
    EXPECT_NEAR(read->words[i].backoff, model.words[i].backoff, 1e-6);
  }
  ASSERT_EQ(read->pairs.size(), model.pairs.size());
  for (std::size_t i = 0; i < model.pairs.size(); ++i) {
    EXPECT_EQ(read->pairs[i].context, model.pairs[i].context);
    EXPECT_EQ(read->pairs[i].word, model.pairs[i].word);
    EXPECT_NEAR(read->pairs[i].probability, model.pairs[i].probability, 1e-7);
  }
}

TEST(KenlmModel, RefusesWhatIsNotAModel) {
  const std::vector<std::uint8_t> good = write_kenlm_model(small_model());
  const auto with = [&](std::size_t at, std::uint8_t value) {
    auto bytes = good;
    bytes[at] = value;
    return bytes;
  };
  // The unigram records: after the header, the vocabulary and the bins.
  const std::size_t unigrams = 0x88 + 8 + 8 * 5 + 8 + 4 * 3 * 256;
  std::vector<std::uint8_t> longer = good;
  longer.push_back('x');
  std::vector<std::uint8_t> not_text = good;
  not_text[not_text.size() - 2] = 0xFF;  // inside 好
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"another format", with(50, '4'), "no KenLM binary header"},
      {"another order", with(0x58, 4), "order 4"},
      {"a probing model", with(0x60, 0), "model type 0"},
      {"no vocabulary", with(0x64, 0), "no vocabulary"},
      {"counts past the file", with(0x74 + 3, 1), "past the end"},
      {"no quantisation", with(0x88 + 8 + 8 * 5, 1), "no quantisation header"},
      {"zero-bit bins", with(0x88 + 8 + 8 * 5 + 1, 0), "widths out of range"},
      {"pointers that do not span", with(unigrams + 16 * 5 + 8, 9), "do not span"},
      {"a unigram above one", with(unigrams + 16 * 2 + 3, 0x40), "no probability"},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3), "fewer words than unigrams"},
      {"bytes after the words", longer, "bytes after the last word"},
      {"a word that is not text", not_text, "not UTF-8"},
      {"empty", {}, "no KenLM binary header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = parse_kenlm_model(c.bytes);
    ASSERT_FALSE(model.ok());
    EXPECT_NE(model.error().message.find(c.error), std::string::npos) << model.error().message;
  }
}

// libime's own model, as its API scores it: log10 P(的 | 中国) -1.677941,
// P(来说 | 你) -4.056184, P(吗) -3.380376.
TEST(KenlmModelRealData, ReadsLibimesModel) {
  const auto model = read_kenlm_model(TOLV_ZH_LANGUAGE_MODEL);
  ASSERT_TRUE(model.ok()) << model.error().message;
  EXPECT_EQ(model->words.size(), 164'887u);
  EXPECT_EQ(model->pairs.size(), 1'983'152u);
  EXPECT_EQ(model->words[0].text, "<unk>");
  std::map<std::string, std::uint32_t> ids;
  for (std::uint32_t id = 0; id < model->words.size(); ++id) ids.emplace(model->words[id].text, id);
  const auto pair = [&](const char* context, const char* word) {
    const BackoffModel::Pair key{ids.at(context), ids.at(word), 0};
    const auto found = std::lower_bound(model->pairs.begin(), model->pairs.end(), key, [](auto& a, auto& b) {
      return a.context != b.context ? a.context < b.context : a.word < b.word;
    });
    return found != model->pairs.end() && found->context == key.context && found->word == key.word
               ? std::log10(found->probability)
               : 0.0;
  };
  EXPECT_NEAR(pair("中国", "的"), -1.677941, 1e-6);
  EXPECT_NEAR(pair("你", "来说"), -4.056184, 1e-6);
  EXPECT_NEAR(std::log10(model->words[ids.at("吗")].probability), -3.380376, 1e-6);
}

// The interpolated probability a row gives a word after its context.
double row_probability(const ZhWordPairs& pairs, std::span<const tools::WordValue> lexicon,
                       std::string_view context, std::string_view word) {
  double total = 0;
  for (const auto& w : lexicon) total += w.value;
  double mass = 0;
  double own = 0;
  for (const auto& row : pairs.rows) {
    if (*row.context != context) continue;
    mass += row.value / 1e9;
    if (row.word == word) own = row.value / 1e9;
  }
  for (const auto& w : lexicon)
    if (w.text == word) return (1 - mass) * (w.value / total) + own;
  return 0;
}

TEST(ZhWordPairs, GiveTheModelsOwnProbabilitiesAfterAContext) {
  // The lexicon lacks 好 and has 一, which the model lacks.
  BackoffModel model = small_model();
  model.pairs.insert(model.pairs.begin(), {0, 1, 0.2});
  model.pairs.push_back({4, 0, 0.3});
  // Sorted by bytes, as the lexicon's ids are.
  const std::vector<tools::WordValue> lexicon = {
      {"一", 1'000'000}, {"中国", 1000}, {"人", 3000}, {"的", 6000}};
  const ZhWordPairs pairs = zh_word_pairs(model, lexicon);
  EXPECT_EQ(pairs.mapped_words, 3u);
  EXPECT_EQ(pairs.model_pairs, 5u) << "the unknown word has no pairs";
  // 的 after 人 is lifted no more than 人's back-off, 好 is no lexicon word
  // and 中国 after 的 is no lift either.
  ASSERT_EQ(pairs.mapped_pairs, 2u);
  ASSERT_EQ(pairs.rows.size(), 2u);
  EXPECT_EQ(pairs.contexts, 1u);
  for (const auto& row : pairs.rows) EXPECT_EQ(*row.context, "中国");
  // The rows' words take the model's probabilities whatever their shares.
  EXPECT_NEAR(row_probability(pairs, lexicon, "中国", "人"), 0.10, 1e-6);
  EXPECT_NEAR(row_probability(pairs, lexicon, "中国", "的"), 0.15, 1e-6);
  // The context's probabilities sum to one over the lexicon.
  double sum = 0;
  for (const auto& w : lexicon) sum += row_probability(pairs, lexicon, "中国", w.text);
  EXPECT_NEAR(sum, 1.0, 1e-6);
}

TEST(ZhWordPairs, AWordTheModelLacksHasTheRowsOfItsLastModelWord) {
  const BackoffModel model = small_model();
  // 中国中国 is written 中国 中国 and ends in 中国, which has rows; 的人 ends
  // in 人, which has none; 一 is not written at all.
  const std::vector<tools::WordValue> lexicon = {{"一", 1'000'000}, {"中国", 1000}, {"中国中国", 5},
                                                 {"人", 3000},      {"的", 6000},   {"的人", 7}};
  const ZhWordPairs pairs = zh_word_pairs(model, lexicon);
  EXPECT_EQ(pairs.aliases, (std::vector<std::pair<std::string, std::string>>{{"中国中国", "中国"}}));
}

TEST(ZhModelWeights, DrawTheLexiconsSharesHalfwayToTheModels) {
  const BackoffModel model = small_model();
  // 中国人 is written 中国 人 (P(中国) P(人 | 中国) = 0.001), 的人 as 的 then 人
  // backed off (0.05 * 0.9 * 0.02 = 0.0009), 一 not at all; 中国 alone is a
  // model word, not a way of writing itself.
  const std::vector<tools::WordValue> lexicon = {
      {"一", 4000}, {"中国", 1000}, {"中国人", 3000}, {"的", 2000}, {"的人", 0}};
  const ZhModelWeights weights = zh_model_weights(model, lexicon, 0.5);
  EXPECT_EQ(weights.model_words, (std::vector<bool>{false, true, false, true, false}));
  const double own_total = 10'000;
  const double theirs[] = {0, 0.01, 0.001, 0.05, 0.0009};
  const double their_total = 0.0619;
  for (std::size_t i = 0; i < lexicon.size(); ++i) {
    SCOPED_TRACE(lexicon[i].text);
    const double share = 0.5 * lexicon[i].value / own_total + 0.5 * theirs[i] / their_total;
    EXPECT_NEAR(weights.values[i], share * own_total, 0.5);
  }
  EXPECT_GT(weights.values[4], 0u) << "the model may weigh a word the table does not";
  // A word the table weighs keeps a value even when the model pulls it to 0.
  const ZhModelWeights all_model = zh_model_weights(model, lexicon, 1.0);
  EXPECT_EQ(all_model.values[0], 1u);
}

// On the folder as it ships.

TEST(ZhWordPairsRealData, TheFolderHoldsBigramRowsOfItsOwnWords) {
  const auto& lexicon = chinese_with_pairs().assets().lexicon;
  EXPECT_GT(lexicon.bigram_table().row_count, 1'800'000u);
  EXPECT_EQ(lexicon.trigram_table().row_count, 0u);
  EXPECT_EQ(chinese().assets().lexicon.bigram_table().row_count, 0u) << "the folder without them";
  const auto lift = [&](std::string_view context, std::string_view word) {
    const auto c = lexicon.word_id(context);
    const auto w = lexicon.word_id(word);
    if (!c || !w) return 0.0;
    const auto at = lexicon.bigram_idx(*c);
    if (!at.found) return 0.0;
    const auto rows = *lexicon.observed_bigram_rows_at(at.index);
    double mass = 0;
    double own = 0;
    for (const auto& row : rows) {
      mass += row.value / 1e9;
      if (row.word_id == *w) own = row.value / 1e9;
    }
    const double share = static_cast<double>(lexicon.unigram(*w)) / static_cast<double>(lexicon.uni_total());
    return ((1 - mass) * share + own) / share;
  };
  // Words the context makes likelier, many times over.
  EXPECT_GT(lift("制定", "计划"), 50);
  EXPECT_GT(lift("今天", "晚上"), 50);
  EXPECT_GT(lift("保存", "完好"), 100);
  EXPECT_LT(lift("这个", "保存"), 1) << "a word without a row keeps the context's back-off";
}

// The folder's rows are the pairs made again from the model and the
// lexicon's words, each within one level of the pair table, and its words
// the model lacks share the rows it names for them.
TEST(ZhWordPairsRealData, EveryPairReadsBackWithinItsLevel) {
  const ime::format::Lexicon& lexicon = chinese_with_pairs().assets().lexicon;
  ASSERT_TRUE(lexicon.has_pair_table());
  const auto model = read_kenlm_model(TOLV_ZH_LANGUAGE_MODEL);
  ASSERT_TRUE(model.ok()) << model.error().message;
  std::vector<tools::WordValue> words;
  for (std::uint32_t id = 0; id < lexicon.word_count(); ++id)
    words.push_back({std::string(lexicon.word(id)), lexicon.unigram(id)});
  const ZhWordPairs pairs = zh_word_pairs(*model, words);
  // Contexts whose rows come out the same share one block.
  ASSERT_LE(lexicon.bi_row_count(), pairs.rows.size());

  const auto bytes = lexicon.file_bytes();
  const auto sections = ime::format::segments(bytes, ime::format::kV5HeaderSize, false, true);
  ASSERT_TRUE(sections.ok());
  std::vector<std::uint32_t> levels(ime::load_le<std::uint32_t>(bytes.data() + sections->pair_table));
  for (std::size_t i = 0; i < levels.size(); ++i)
    levels[i] = ime::load_le<std::uint32_t>(bytes.data() + sections->pair_table + 12 + 4 * i);
  const auto rows_of = [&](std::string_view context) {
    const auto at = lexicon.bigram_idx(*lexicon.word_id(context));
    if (!at.found) throw std::runtime_error("no rows for " + std::string(context));
    return *lexicon.observed_bigram_rows_at(at.index);
  };
  std::size_t outside = 0;
  for (const tools::BigramRow& row : pairs.rows) {
    const auto value = rows_of(*row.context).find(*lexicon.word_id(row.word));
    ASSERT_TRUE(value) << *row.context << " " << row.word;
    const auto above = std::lower_bound(levels.begin(), levels.end(), row.value);
    const std::uint32_t high = above == levels.end() ? levels.back() : *above;
    const std::uint32_t low = above == levels.begin() ? levels.front() : *std::prev(above);
    outside += *value == low || *value == high ? 0 : 1;
  }
  EXPECT_EQ(outside, 0u);
  ASSERT_GT(pairs.aliases.size(), 10'000u);
  for (std::size_t i = 0; i < pairs.aliases.size(); i += 97) {
    const auto& [alias, context] = pairs.aliases[i];
    const auto a = rows_of(alias);
    const auto c = rows_of(context);
    ASSERT_EQ(a.size(), c.size()) << alias;
    EXPECT_TRUE(std::equal(a.begin(), a.end(), c.begin(), [](auto x, auto y) {
      return x.word_id == y.word_id && x.value == y.value;
    })) << alias;
  }
}

std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The sentences a decoder gives over the arcs the search makes for it and
// over every arc of the search: with word pairs, the bounded arcs and the
// words pair rows lift after the words that end where they start.
TEST(ZhWordPairsRealData, TheArcsMadeForADecoderDecodeAsEveryArc) {
  const ime::engine::Engine& engine = chinese_with_pairs();
  ASSERT_TRUE(engine.zh_only_word_pairs_lift_unkept_words());
  std::size_t made = 0;
  std::size_t complete = 0;
  std::size_t lifted = 0;
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const std::string& keys : tools::zh_bench_typed_inputs(layout)) {
      for (const std::vector<std::string>& context :
           {std::vector<std::string>{}, std::vector<std::string>{"我"}, std::vector<std::string>{"保存"}}) {
        SCOPED_TRACE((layout == kLayoutT9 ? "t9 " : "full ") + keys +
                     (context.empty() ? "" : " after " + context[0]));
        auto built = engine.zh_input_graph_controlled(keys, layout, 0, nullptr);
        ASSERT_TRUE(built && *built);
        const ime::pinyin::SylDag& graph = **built;
        const auto decode = [&](bool every_word) {
          auto lm = ime::zh_joint_lm::ProofLm::create(engine, context, nullptr);
          if (!lm.ok()) throw std::runtime_error(lm.error().message);
          auto domain = ime::realtime_product::query_domain(std::move(*lm), 1);
          auto found = engine.zh_search_words_controlled(
              graph, layout, nullptr, {every_word, std::nullopt, domain.lm.initial_context().previous});
          if (!found) throw std::runtime_error("cancelled");
          (every_word ? complete : made) += found->all.size();
          if (!every_word) lifted += found->counters.lifted;
          auto decoder = ime::realtime_product::Decoder::create(engine, graph, keys, keys.size(), layout,
                                                                false, found->all, found->from_start,
                                                                std::move(domain), std::nullopt, nullptr);
          if (!decoder.ok()) throw std::runtime_error(decoder.error().message);
          if (!decoder->prepare_firsts(graph.keys.size(), nullptr).ok() ||
              !decoder->ensure_decoded(nullptr).ok())
            throw std::runtime_error("decode failed");
          return *decoder->decoded();
        };
        const ime::zh_realtime::Decoded bounded = decode(false);
        const ime::zh_realtime::Decoded every = decode(true);
        ASSERT_EQ(bounded.sentences.size(), every.sentences.size());
        for (std::size_t i = 0; i < every.sentences.size(); ++i) {
          SCOPED_TRACE("sentence " + std::to_string(i));
          const auto& a = *bounded.sentences[i];
          const auto& b = *every.sentences[i];
          EXPECT_EQ(a.text, b.text);
          EXPECT_EQ(bits(a.lm_score), bits(b.lm_score));
          EXPECT_EQ(bits(a.rank_score), bits(b.rank_score));
          EXPECT_EQ(a.context, b.context);
          EXPECT_EQ(a.mode, b.mode);
          EXPECT_EQ(a.flags, b.flags);
        }
      }
    }
  }
  EXPECT_GT(lifted, 0u);
  EXPECT_LT(made * 3, complete) << "the bound still holds with word pairs";
}

// The first row of the page of keys typed whole on the full keyboard.
std::string first_row(const ime::engine::Engine& engine, const std::string& keys) {
  ime::choice_receipt::ChoiceQuery query;
  query.keys = keys;
  query.desired_count = 9;
  const auto page = engine.zh_analyze_realtime_controlled(query, nullptr);
  if (!page) throw std::runtime_error(page.error().message);
  return page->candidates.empty() ? std::string() : page->candidates.front().w;
}

// Keys and the sentence a typist means by them, which the pairs should put
// first; the sentences without a note come from the dev half of the quality
// set (bench/data/zh_quality).
TEST(ZhWordPairsRealData, TypedSentencesComeFirst) {
  struct Probe {
    const char* keys;
    const char* first;
  };
  const Probe probes[] = {
      // The pairs support 每|个, a split finer than the words alone choose.
      {"meigezifu", "每个字符"},
      {"bunengbacaidanxiang", "不能把菜单项"},
      // The model's P(时 | 查询) 0.0083 over P(是 | 查询) 0.0069.
      {"chaxunshi", "查询时"},
      {"jiushigehaolizi", "就是个好例子"},
      {"xitongjiulianshanglehulianwang", "系统就连上了互联网"},
      // Words of the model that the table lacks.
      {"tiaoshiqi", "调试器"},
      {"zuoweihuanhangfubianma", "作为换行符编码"},
      {"jianrongdejieshiqibixushikeyongde", "兼容的解释器必须是可用的"},
  };
  for (const Probe& probe : probes) EXPECT_EQ(first_row(chinese_with_pairs(), probe.keys), probe.first) << probe.keys;
}

std::vector<std::string> predicted(std::string_view text, std::size_t count) {
  const auto host = ime::zh_prediction::kernel::Host::from_text(text, true);
  if (!host) throw std::runtime_error("no host");
  const auto page = chinese_with_pairs().zh_predict_with_traditional_controlled(*host, count, false, nullptr);
  if (!page) throw std::runtime_error(page.error().text);
  std::vector<std::string> words;
  for (const auto& candidate : page->candidates) words.push_back(candidate.word);
  return words;
}

TEST(ZhWordPairsRealData, PredictionAfterACommittedWordFollowsThePairs) {
  const auto has = [](const std::vector<std::string>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
  };
  const auto after_china = predicted("中国", 3);
  EXPECT_TRUE(has(after_china, "人")) << ::testing::PrintToString(after_china);
  // Without the pairs 今天 is followed by the commonest words alone.
  const auto after_today = predicted("今天", 6);
  EXPECT_TRUE(has(after_today, "早上")) << ::testing::PrintToString(after_today);
  // The model's P(大家 | 谢谢) 0.060 over P(你 | 谢谢) 0.034.
  const auto after_thanks = predicted("谢谢", 3);
  ASSERT_FALSE(after_thanks.empty());
  EXPECT_EQ(after_thanks.front(), "大家") << ::testing::PrintToString(after_thanks);
  EXPECT_TRUE(has(after_thanks, "你")) << ::testing::PrintToString(after_thanks);
}

}  // namespace
}  // namespace tolv::langdata
