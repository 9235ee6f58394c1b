// The word pairs of the Chinese lexicon: the reader of the printed open-gram
// model, the pairs mapped onto the lexicon's words as interpolated rows, and
// on the folder built from real data, the rows it holds, the arcs a decoder
// needs with them and the words predicted after a committed word.

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "certified/zh_prediction/kernel/host.h"
#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "engine/realtime_product/decoder.h"
#include "open_gram_model.h"
#include "zh_bench_inputs.h"
#include "zh_word_pairs.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;

ime::Result<OpenGramModel> parse(std::string_view text) {
  OpenGramParser parser;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    IME_TRY(parser.line(text.substr(from, end - from)));
    from = end + 1;
  }
  return std::move(parser).finish();
}

// What tslminfo -v -p prints, in small: two levels below the trigrams.
constexpr std::string_view kModel =
    "\\0-gram\\1\n"
    "  0.000005000001   0.000000119583 (0,0)\n"
    "\\1-gram\\4\n"
    "        0   0.124542720616   1.484544157982 (0,0)\n"
    "       70   0.400000000000   0.500000000000 (0,0)\n"
    "       71   0.300000000000   0.800000000000 (0,0)\n"
    "       72   0.200000000000   1.000000000000 (0,0)\n"
    "\\2-gram\\3\n"
    "       70        71   0.600000000000   1.000000000000 (1,1)\n"
    "       70        72   0.050000000000   1.000000000000 (1,2)\n"
    "       71         0   0.217004433274   1.000000000000 (1,0)\n"
    "\\3-gram\\1\n"
    "       70        71        72   0.451391488314 (1,0)\n";

TEST(OpenGramParser, ReadsTheWordsAndPairsOfThePrintedModel) {
  const auto model = parse(kModel);
  ASSERT_TRUE(model.ok()) << model.error().message;
  ASSERT_EQ(model->words.size(), 73u);
  EXPECT_EQ(model->words[71].probability, 0.3);
  EXPECT_EQ(model->words[70].backoff, 0.5);
  EXPECT_EQ(model->words[5].probability, 0.0) << "an id the model does not list";
  ASSERT_EQ(model->pairs.size(), 3u);
  EXPECT_EQ(model->pairs[0].context, 70u);
  EXPECT_EQ(model->pairs[0].word, 71u);
  EXPECT_EQ(model->pairs[0].probability, 0.6);
  EXPECT_EQ(model->pairs[2].word, 0u);
}

TEST(OpenGramParser, RefusesWhatIsNotAModel) {
  const auto with = [](std::string_view from, std::string_view to) {
    std::string text(kModel);
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"a line before a level", "  70 0.1 1.0 (0,0)\n" + std::string(kModel), "before the first level"},
      {"levels skipped", with("\\1-gram\\4", "\\2-gram\\4"), "levels out of order"},
      {"a count that does not match", with("\\2-gram\\3", "\\2-gram\\4"), "announces 4 lines and has 3"},
      {"too many lines", with("\\1-gram\\4", "\\1-gram\\3"), "more lines than the level announces"},
      {"a probability above one", with("0.600000000000", "1.600000000000"), "not a probability"},
      {"a probability of zero", with("0.050000000000", "0"), "not a probability"},
      {"a negative weight", with("0.800000000000", "-0.8"), "not a probability"},
      {"a missing link", with(" 1.000000000000 (1,1)", " 1.000000000000"), "not a line of the model"},
      {"an id that is not a number", with("       70        72", "       70        7x"), "not a word id"},
      {"pairs out of order", with("       70        72", "       70        70"), "word pairs out of order"},
      {"words out of order", with("       72   0.2", "       69   0.2"), "word ids out of order"},
      {"no pairs", std::string(kModel.substr(0, kModel.find("\\2-gram"))), "no word pairs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto model = parse(c.text);
    ASSERT_FALSE(model.ok());
    EXPECT_NE(model.error().message.find(c.error), std::string::npos) << model.error().message;
  }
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

TEST(ZhWordPairs, KeepTheModelsLiftOnTheLexiconsOwnShares) {
  // Model words 70..73: 中国 人 的 好; the lexicon lacks 好 and has 一,
  // which the model lacks.
  OpenGramModel model;
  model.words.resize(74);
  model.words[70] = {0.01, 0.4};
  model.words[71] = {0.02, 1.0};
  model.words[72] = {0.05, 1.0};
  model.words[73] = {0.03, 1.0};
  model.pairs = {{0, 70, 0.2}, {70, 71, 0.10}, {70, 72, 0.15}, {70, 73, 0.30}, {71, 72, 0.01}, {72, 0, 0.3}};
  std::vector<std::string> model_words(70);
  for (const char* word : {"中国", "人", "的", "好"}) model_words.emplace_back(word);
  // Sorted by bytes, as the lexicon's ids are.
  const std::vector<tools::WordValue> lexicon = {
      {"一", 1'000'000}, {"中国", 1000}, {"人", 3000}, {"的", 6000}};
  const ZhWordPairs pairs = zh_word_pairs(model, model_words, lexicon, 10);
  EXPECT_EQ(pairs.mapped_words, 3u);
  EXPECT_EQ(pairs.model_pairs, 4u) << "the sentence's start and end left out";
  // 的 after 人 is lifted no more than 人's back-off, 好 is no lexicon word.
  ASSERT_EQ(pairs.mapped_pairs, 2u);
  ASSERT_EQ(pairs.rows.size(), 2u);
  EXPECT_EQ(pairs.contexts, 1u);
  for (const auto& row : pairs.rows) EXPECT_EQ(*row.context, "中国");
  const double total = 1'010'000;
  // The lift of each row's word holds on the lexicon's shares.
  const struct {
    const char* word;
    double model_lift;
  } lifted[] = {{"人", 0.10 / 0.02}, {"的", 0.15 / 0.05}};
  for (const auto& c : lifted) {
    SCOPED_TRACE(c.word);
    const double share =
        std::find_if(lexicon.begin(), lexicon.end(), [&](const auto& w) { return w.text == c.word; })->value /
        total;
    EXPECT_NEAR(row_probability(pairs, lexicon, "中国", c.word) / share, c.model_lift, 1e-6);
  }
  // The context's probabilities sum to one over the lexicon.
  double sum = 0;
  for (const auto& w : lexicon) sum += row_probability(pairs, lexicon, "中国", w.text);
  EXPECT_NEAR(sum, 1.0, 1e-6);

  // A budget of one keeps the pair that tells most.
  const ZhWordPairs one = zh_word_pairs(model, model_words, lexicon, 1);
  ASSERT_EQ(one.rows.size(), 1u);
  EXPECT_EQ(one.rows[0].word, "的");
}

// On the folder as it ships.

TEST(ZhWordPairsRealData, TheFolderHoldsBigramRowsOfItsOwnWords) {
  const auto& lexicon = chinese_with_pairs().assets().lexicon;
  EXPECT_GT(lexicon.bigram_table().row_count, 900'000u);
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
  EXPECT_GT(lift("制定", "实施办法"), 100);
  EXPECT_GT(lift("今天", "晚上"), 5);
  EXPECT_GT(lift("保存", "完好"), 10);
  EXPECT_LT(lift("这个", "保存"), 1) << "a word without a row keeps the context's back-off";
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
  const auto after_today = predicted("今天", 5);
  EXPECT_TRUE(has(after_today, "晚上")) << ::testing::PrintToString(after_today);
  const auto after_hello = predicted("你好", 3);
  EXPECT_TRUE(has(after_hello, "吗")) << ::testing::PrintToString(after_hello);
}

}  // namespace
}  // namespace tolv::langdata
