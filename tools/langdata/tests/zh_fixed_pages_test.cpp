// The Chinese word search and the first pages on the Chinese folder built
// from real data, held to what data/ recorded: a change that only makes the
// search or the decoder cheaper must leave every arc and every first page as
// they were. With TOLV_ZH_RECORD=1 the tests write those tables afresh
// instead, for a change that means to alter them.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "base/sha256.h"
#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "zh_bench_inputs.h"
#include "zh_page_json.h"

namespace tolv::langdata {
namespace {

using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;
using ime::zh_lattice::WordArc;

// Everyday input beyond the benchmark's own: short words, a name, numbers
// of syllables from one to ten.
const char* const kEverydayInputs[] = {
    "wohenhao",     "nizaiganshenme", "xianzai",      "shijian",       "zenmeyang",   "haode",
    "meiwenti",     "xiexienibangmang", "wozaijia",   "chifanle",      "shuijiao",    "gongsi",
    "kaihui",       "dianhua",        "weixin",       "zhoumokuaile",  "xiabanhuijia", "laoshihao",
    "xuesheng",     "yiyuan",         "huochezhan",   "feijipiao",     "kandianying", "heikafei",
    "maishuiguo",  "tianqiyubao",    "womendoushi",  "zhendebucuo",   "bangwoyixia", "shengrikuaile"};

// Keypad keys that mix digits with typed letters and apostrophes: the
// syllable row's focus after typed letters, a letter after the first
// digits, separated and unseparated digits.
const char* const kMixedKeypadKeys[] = {"zh466",  "ni4426", "w9364", "zhong4664", "46zh",
                                        "64'426", "641426", "9'4",   "x94264",    "shi9",
                                        "a4",     "wo64",   "9466a", "94z6",      "94664'86"};

std::string layout_name(std::uint32_t layout) { return layout == kLayoutT9 ? "t9" : "full"; }

std::string digest(std::string_view text) {
  const auto sum = ime::sha256(text);
  return ime::to_hex(sum);
}

// A table of recorded figures: one line per (layout, keys), the figures
// after a tab.
class Recorded {
 public:
  explicit Recorded(std::string name) : path_(std::string(LANGDATA_TEST_DATA) + "/" + std::move(name)) {
    recording_ = std::getenv("TOLV_ZH_RECORD") != nullptr;
    if (recording_) return;
    std::ifstream in(path_);
    if (!in) throw std::runtime_error(path_ + ": missing");
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t keys_end = line.find('\t', line.find('\t') + 1);
      if (line.empty() || line.front() == '#' || keys_end == std::string::npos) continue;
      rows_[line.substr(0, keys_end)] = line.substr(keys_end + 1);
    }
  }

  ~Recorded() {
    if (!recording_) return;
    std::ofstream out(path_);
    out << "# layout\tkeys\tfigures; written by zh_fixed_pages_test with TOLV_ZH_RECORD=1\n";
    for (const auto& [key, figures] : rows_) out << key << '\t' << figures << '\n';
  }

  // Records the figures, or checks them against the recorded ones; `shown`
  // is what a failure prints.
  void check(std::uint32_t layout, const std::string& keys, const std::string& figures,
             const std::string& shown) {
    const std::string key = layout_name(layout) + '\t' + keys;
    if (recording_) {
      rows_[key] = figures;
      return;
    }
    const auto found = rows_.find(key);
    ASSERT_NE(found, rows_.end()) << key << " is not recorded in " << path_;
    EXPECT_EQ(found->second, figures) << key << " now gives " << shown;
  }

 private:
  std::string path_;
  bool recording_ = false;
  std::map<std::string, std::string> rows_;
};

std::string page_json(std::string_view keys, std::uint32_t layout, std::vector<std::string> context = {}) {
  ime::realtime_product::ZhAnalysisRequest request;
  request.keys = keys;
  request.layout = layout;
  request.context = std::move(context);
  request.desired_count = 9;
  request.syllable_top_k = layout == kLayoutT9 ? 6 : 0;
  auto page = tools::zh_page_json(chinese(), request);
  if (!page) throw std::runtime_error(std::string(keys) + ": " + page.error().message);
  return std::move(*page);
}

// Every prefix of the benchmark's inputs, as they are typed, and the whole of
// the everyday ones.
std::vector<std::string> typed(std::uint32_t layout) {
  std::vector<std::string> keys;
  for (const std::string& input : tools::zh_bench_typed_inputs(layout))
    for (std::size_t n = 1; n <= input.size(); ++n) keys.push_back(input.substr(0, n));
  for (const char* pinyin : kEverydayInputs) {
    keys.push_back(ime::pinyin::keys_of(pinyin, layout));
  }
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

TEST(ZhFixedPagesRealData, FirstPagesStayAsRecorded) {
  Recorded recorded("zh_first_pages.tsv");
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    std::vector<std::string> all = typed(layout);
    if (layout == kLayoutT9) all.insert(all.end(), std::begin(kMixedKeypadKeys), std::end(kMixedKeypadKeys));
    for (const std::string& keys : all) {
      const std::string json = page_json(keys, layout);
      recorded.check(layout, keys, digest(json), json);
    }
  }
}

// A context word changes every first word's score: every fourth of the
// typed keys after two of them.
TEST(ZhFixedPagesRealData, FirstPagesAfterAContextWordStayAsRecorded) {
  Recorded recorded("zh_first_pages_after_context.tsv");
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    const std::vector<std::string> keys = typed(layout);
    for (const char* word : {"的", "我们"}) {
      for (std::size_t i = 0; i < keys.size(); i += 4) {
        const std::string json = page_json(keys[i], layout, {word});
        recorded.check(layout, std::string(word) + ' ' + keys[i], digest(json), json);
      }
    }
  }
}

// Every field of an arc, the score by its bits.
std::string arc_line(const WordArc& arc) {
  std::ostringstream line;
  line << arc.start << ' ' << arc.end << ' ' << arc.id << ' ' << std::hex
       << std::bit_cast<std::uint64_t>(arc.score) << std::dec << ' ' << *arc.code;
  for (std::size_t i = 0; i < arc.pieces->size(); ++i) {
    const auto& piece = (*arc.pieces)[i];
    line << " [" << *piece.text << ' ' << piece.raw_start << ' ' << piece.raw_end << ' ' << piece.layout << ' '
         << static_cast<int>(piece.kind) << ' ' << static_cast<int>(piece.role) << ' ' << piece.cross << ' '
         << arc.bounds[i] << ']';
  }
  line << ' ' << arc.flags.swapped << arc.flags.cross_left << arc.flags.inexact << arc.flags.corrected << ' '
       << static_cast<int>(arc.match_class) << ' ' << arc.secondary << arc.clean << '\n';
  return line.str();
}

// The search's arcs in its order, and its start-0 arcs group by group (the
// order of the groups is not defined), each group in its rank order.
std::string arc_figures(const ime::engine::ZhWordSearch& found) {
  std::string all;
  for (const WordArc& arc : found.all) all += arc_line(arc);
  std::vector<WordArc> firsts = found.first_arcs();
  std::stable_sort(firsts.begin(), firsts.end(), [](const WordArc& a, const WordArc& b) {
    return std::tie(a.end, a.flags.swapped) < std::tie(b.end, b.flags.swapped);
  });
  std::string first_text;
  for (const WordArc& arc : firsts) first_text += arc_line(arc);
  return std::to_string(found.all.size()) + '\t' + digest(all) + '\t' + std::to_string(firsts.size()) + '\t' +
         digest(first_text);
}

ime::engine::ZhWordSearch search(std::string_view keys, std::uint32_t layout) {
  auto built = chinese().zh_input_graph_controlled(keys, layout, 0, nullptr);
  if (!built || !*built) throw std::runtime_error(std::string(keys) + ": no graph");
  auto found = chinese().zh_search_words_controlled(**built, layout, nullptr);
  if (!found) throw std::runtime_error("cancelled");
  return std::move(*found);
}

// The complete arc lists of a sample of queries: single keys (the largest
// span groups), words, and sentences with abbreviations.
TEST(ZhFixedPagesRealData, WordArcsStayAsRecorded) {
  Recorded recorded("zh_word_arcs.tsv");
  const char* const sample[] = {"z",       "lm",         "zg",          "zhongguoren", "nihaoshijie",
                                "wxqbjkk", "woxiangqubeijingkankan", "jintiantianqihenhao"};
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const char* pinyin : sample) {
      const std::string keys = ime::pinyin::keys_of(pinyin, layout);
      recorded.check(layout, keys, arc_figures(search(keys, layout)), "other arcs");
    }
  }
}

double rank_key(const WordArc& arc) {
  const auto& lexicon = chinese().assets().lexicon;
  const double share = static_cast<double>(lexicon.unigram(arc.id)) /
                       static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
  return std::log(std::max(share, 1e-12)) + arc.score;
}

// The start-0 arcs come span group by span group, each best first by
// unigram share and arc score: the order a lazy merge of the readings must
// give. (The search sums the key in another order, so near ties are left to
// the recorded arcs, which hold the order within each group.)
TEST(ZhFixedPagesRealData, SpanGroupsComeBestFirst) {
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    for (const char* pinyin : {"z", "zg", "zhongguoren", "wxqbjkk"}) {
      const std::string keys = ime::pinyin::keys_of(pinyin, layout);
      SCOPED_TRACE(keys);
      const ime::engine::ZhWordSearch found = search(keys, layout);
      const std::vector<WordArc> firsts = found.first_arcs();
      for (std::size_t i = 1; i < firsts.size(); ++i) {
        const WordArc& before = firsts[i - 1];
        const WordArc& arc = firsts[i];
        if (before.end != arc.end || before.flags.swapped != arc.flags.swapped) continue;
        EXPECT_GT(rank_key(before) - rank_key(arc), -1e-12)
            << chinese().zh_word(before.id) << " before " << chinese().zh_word(arc.id);
      }
    }
  }
}

// 了 reads le and liao: under one abbreviated key (abbreviations need two
// keys) both paths cost the same,
// so the word comes once among the abbreviated matches, under its likelier
// reading.
TEST(ZhFixedPagesRealData, AWordUnderTwoCodesComesUnderItsLikelierOne) {
  const ime::engine::Engine& engine = chinese();
  for (const std::uint32_t layout : {kLayoutFull, kLayoutT9}) {
    const std::string keys = ime::pinyin::keys_of("lm", layout);
    SCOPED_TRACE(keys);
    std::size_t found = 0;
    for (const WordArc& arc : search(keys, layout).first_arcs()) {
      if (engine.zh_word(arc.id) != "了" || arc.end != 1 || arc.match_class != ime::zh_lattice::kMatchAbbreviated)
        continue;
      ++found;
      const std::string likelier =
          engine.zh_reading_ln(arc.id, "le") >= engine.zh_reading_ln(arc.id, "liao") ? "le" : "liao";
      EXPECT_EQ(*arc.code, likelier);
      EXPECT_EQ(arc.score, -3.5 + engine.zh_reading_ln(arc.id, likelier));
    }
    EXPECT_EQ(found, 1u);
  }
}

}  // namespace
}  // namespace tolv::langdata
