// The realtime Chinese decoder on the Chinese folder built from real data.

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "zh_decode_run.h"

namespace tolv::langdata {
namespace {

using ime::realtime_product::Explanation;

// The result has two layers: the outer one holds an error, the inner one is empty when the keys
// give no graph. Both become exceptions, so a test that gets a run can use it without further
// checks.
tools::ZhDecodeRun decode(std::string_view keys, std::uint32_t layout = ime::pinyin::kLayoutFull,
                          std::size_t syllables = 0, unsigned workers = 1) {
  auto run = tools::run_zh_decode(chinese(), keys, layout, syllables, workers);
  if (!run) throw std::runtime_error(run.error().message);
  if (!*run) throw std::runtime_error("no graph");
  return std::move(**run);
}

// A failed call throws, so an empty list here means that no readings were found and not that
// something went wrong.
std::vector<std::string> words(tools::ZhDecodeRun& run, std::size_t count) {
  auto readings = run.readings(count, nullptr);
  if (!readings) throw std::runtime_error(readings.error().message);
  std::vector<std::string> out;
  for (const Explanation& reading : *readings) out.push_back(reading.candidate.w);
  return out;
}

TEST(ZhDecodeRealData, LeadsWithTheEverydayReading) {
  struct Case {
    const char* keys;
    std::uint32_t layout;
    const char* lead;
  };
  const Case cases[] = {
      {"nihaoshijie", ime::pinyin::kLayoutFull, "你好世界"},
      {"zhongguoren", ime::pinyin::kLayoutFull, "中国人"},
      {"zhongguoren", ime::pinyin::kLayoutT9, "中国人"},
      // ni typed in full comes before nin.
      {"gaosuni", ime::pinyin::kLayoutFull, "告诉你"},
      {"gaosuni", ime::pinyin::kLayoutT9, "告诉你"},
      // The keypad's everyday words, where other readings share their keys.
      {"nihao", ime::pinyin::kLayoutT9, "你好"},
      {"meishi", ime::pinyin::kLayoutT9, "没事"},
      {"haode", ime::pinyin::kLayoutT9, "好的"},
      {"zaijian", ime::pinyin::kLayoutT9, "再见"},
      // Typed as initials: the last initial may begin a short syllable or a
      // long one alike (氧化膜 weighs half of 用户名).
      {"yhm", ime::pinyin::kLayoutFull, "用户名"},
      {"pz", ime::pinyin::kLayoutFull, "配置"},
      {"bdh", ime::pinyin::kLayoutFull, "本地化"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The cases are written in letters for both layouts and turned into the layout's keys here, so
    // zhongguoren can be tried on the keyboard and the keypad alike.
    const std::string keys = ime::pinyin::keys_of(c.keys, c.layout);
    tools::ZhDecodeRun run = decode(keys, c.layout);
    // The lead is checked in two places that must agree: the first anchor of the selection and the
    // first reading asked for. The assertion guards the call to front, which is undefined on an
    // empty list.
    ASSERT_FALSE(run.selection.anchors.empty());
    EXPECT_EQ(run.selection.anchors.front().candidate.w, c.lead);
    const std::vector<std::string> found = words(run, 1);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front(), c.lead);
  }
}

TEST(ZhDecodeRealData, OffersBothReadingsOfXian) {
  tools::ZhDecodeRun run = decode("xian");
  // The letters are either one syllable, xian, or two, xi and an. Both must be among the first 40
  // readings; which comes first is left open.
  const std::vector<std::string> found = words(run, 40);
  EXPECT_NE(std::find(found.begin(), found.end(), "先"), found.end());
  EXPECT_NE(std::find(found.begin(), found.end(), "西安"), found.end());
}

// The completions of a code over the whole index come from a table of the
// best few; a scan of the same entries must find the same words, scores
// and codes under both charges.
TEST(ZhDecodeRealData, TabledCompletionsAreThoseOfAScan) {
  const ime::engine::Engine& engine = chinese();
  const std::uint64_t size = engine.assets().translit.size();
  for (const char* code : {"n", "ni", "z", "zh", "sh", "xian", "y", "w", "gao'su'n"}) {
    for (const double penalty : {-2.0, -0.7}) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(penalty));
      // The scan below starts at entry 1 and so never sees entry 0. That leaves out no completion
      // only while entry 0 does not begin with the code; otherwise the two results could differ
      // for that reason alone.
      ASSERT_FALSE(engine.assets().translit.code_at(0).starts_with(code));
      ime::zh_lattice::SpanTable tables[2];
      // lo is also the index of the table filled. Table 0 gets the range from 0 to size, which is
      // the whole index; table 1 gets the range from 1 to size, which is not the whole index and
      // is therefore scanned.
      for (const std::uint64_t lo : {std::uint64_t{0}, std::uint64_t{1}}) {
        ime::engine::ZhPrefixQuery query;
        query.code = code;
        query.end = 4;
        query.lo = lo;
        query.hi = size;
        query.base_score = penalty;
        query.per_byte_penalty = penalty;
        query.match_class = ime::zh_lattice::kMatchAmbiguous;
        ASSERT_TRUE(engine.zh_collect_prefix_words_controlled(query, tables[lo], nullptr).ok());
      }
      const auto& tabled = tables[0].at({0, 4});
      const auto& scanned = tables[1].at({0, 4});
      EXPECT_LE(tabled.size(), 32u);
      // Equal sizes, together with every tabled key being found in the scan, prove that the two
      // sets of words are the same. Either check alone would let an extra or a missing word
      // through.
      ASSERT_EQ(tabled.size(), scanned.size());
      for (const auto& [key, entry] : tabled) {
        const auto other = scanned.find(key);
        ASSERT_NE(other, scanned.end()) << engine.zh_word(key.first);
        // The codes are held through pointers, so they are dereferenced to compare the text and
        // not the addresses.
        EXPECT_EQ(*entry.code, *other->second.code);
        EXPECT_EQ(entry.score, other->second.score);
      }
    }
  }
}

TEST(ZhDecodeRealData, KeypadSyllableRowSumsToOne) {
  // On a keypad 9 carries w, x, y, z and 4 carries g, h, i, so xi, yi and zi all fit. The limit of
  // 1000 is far above what two keys can spell, so the row is not cut short and its scores can add
  // up to one.
  tools::ZhDecodeRun run = decode("94", ime::pinyin::kLayoutT9, 1000);
  ASSERT_GE(run.syllables.size(), 3u);
  double sum = 0;
  for (const auto& syllable : run.syllables) {
    EXPECT_GT(syllable.score, 0.0);
    EXPECT_EQ(syllable.start, 0u);
    sum += syllable.score;
  }
  // Adding doubles rounds at each step, so the sum is held to a small tolerance and not to exactly
  // 1.
  EXPECT_NEAR(sum, 1.0, 1e-12);
  // Scores must never rise along the row; equal neighbours are allowed.
  for (std::size_t i = 1; i < run.syllables.size(); ++i)
    EXPECT_GE(run.syllables[i - 1].score, run.syllables[i].score);
}

TEST(ZhDecodeRealData, ScoresAlikeOnOneAndFourWorkers) {
  struct Case {
    const char* pinyin;
    std::uint32_t layout;
  };
  // The long keypad input splits the word search over workers and scores in
  // rectangles.
  const Case cases[] = {
      {"nihaoshijie", 0},        {"zhongguoren", 0}, {"xian", 0}, {"94", 1}, {"nihaoshijiezhongguoren", 1},
      {"jintiantianqihenhao", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pinyin);
    // 94 is already written as keypad digits and goes through unchanged, while the other keypad
    // inputs are converted from letters. The string_view makes this a comparison of contents;
    // comparing the two char pointers would not.
    const std::string keys = c.layout == 1 && std::string_view(c.pinyin) != "94"
                                 ? ime::pinyin::keys_of(c.pinyin, c.layout)
                                 : std::string(c.pinyin);
    // The sum of doubles depends on the order of the additions, so equal bits on one and four
    // workers show that splitting the work does not change the order in which a score is added up.
    tools::ZhDecodeRun serial = decode(keys, c.layout, 8, 1);
    tools::ZhDecodeRun parallel = decode(keys, c.layout, 8, 4);
    const auto one = *serial.readings(30, nullptr);
    const auto four = *parallel.readings(30, nullptr);
    ASSERT_EQ(one.size(), four.size());
    // Two empty lists would agree on everything, so at least one reading is required.
    ASSERT_FALSE(one.empty());
    for (std::size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(one[i].candidate.w, four[i].candidate.w);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(one[i].rank_score),
                std::bit_cast<std::uint64_t>(four[i].rank_score));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(one[i].raw_score),
                std::bit_cast<std::uint64_t>(four[i].raw_score));
    }
    ASSERT_EQ(serial.syllables.size(), parallel.syllables.size());
    for (std::size_t i = 0; i < serial.syllables.size(); ++i) {
      EXPECT_EQ(serial.syllables[i].text, parallel.syllables[i].text);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(serial.syllables[i].score),
                std::bit_cast<std::uint64_t>(parallel.syllables[i].score));
    }
  }
}

TEST(ZhDecodeRealData, ObservesEveryRetainedReadingWithAProgramThatGivesItsScoresBack) {
  struct Case {
    const char* pinyin;
    std::uint32_t layout;
  };
  // Swapped pairs of letters (biaen keeps 别按 as the gate's alternate), and
  // a keypad input long enough to be scored in rectangles.
  const Case cases[] = {{"nihaoshijie", 0},           {"zhongguoren", 0}, {"zhongguoren", 1},
                        {"nihaoshijei", 0},           {"xian", 0},        {"biaen", 0},
                        {"nihaoshijiezhongguoren", 1}};
  // Totals over all the cases, since a single input may have no whole word or no alternate. The
  // checks after the loop make sure that both kinds were met at least once.
  std::size_t wholes = 0;
  std::size_t alternates = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pinyin) + (c.layout == 1 ? " on the keypad" : ""));
    ime::realtime_product::ZhAnalysisRequest request;
    // The request must name the same keys and layout as the run it is passed along with below,
    // which is why the run is decoded from request.keys.
    request.keys = c.layout == 1 ? ime::pinyin::keys_of(c.pinyin, c.layout) : std::string(c.pinyin);
    request.layout = c.layout;
    tools::ZhDecodeRun run = decode(request.keys, c.layout, 0, 1);
    const ime::realtime_product::Decoder& decoder = run.decoder;
    auto observation = decoder.training_observation(request, run.selection, nullptr);
    ASSERT_TRUE(observation.ok()) << observation.error().message;

    // The observation checks each program itself; the scores are checked
    // here once more against the explanations they came from.
    std::vector<const Explanation*> pool;
    // Sentences go in first and whole words after them. The observation lists its candidates in
    // the same order, and the loop below pairs the two by index alone.
    for (const Explanation& e : decoder.sentences()) pool.push_back(&e);
    for (const Explanation& e : decoder.wholes()) pool.push_back(&e);
    ASSERT_FALSE(decoder.sentences().empty());
    wholes += decoder.wholes().size();
    // One candidate for each explanation, with none dropped or merged. It also keeps the indexing
    // below within bounds.
    ASSERT_EQ(observation->candidates.size(), pool.size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
      const auto& observed = observation->candidates[i];
      EXPECT_EQ(observed.path.action.w, pool[i]->candidate.w);
      auto native = observed.program.native(chinese());
      ASSERT_TRUE(native.ok()) << native.error().message;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(native->path), std::bit_cast<std::uint64_t>(pool[i]->raw_score));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(native->total),
                std::bit_cast<std::uint64_t>(pool[i]->rank_score));
    }
    EXPECT_EQ(observation->consumed, decoder.raw_end());

    ASSERT_TRUE(observation->gate);
    const auto& gate = *observation->gate;
    EXPECT_EQ(gate.admission, run.selection.admission);
    EXPECT_EQ(gate.exclude_edited, run.selection.exclude_edited);
    // The index and the identity are present exactly when the selection has an alternate. The
    // branch below tests only the index, and relies on these two assertions when it dereferences
    // the identity and the selection's alternate.
    ASSERT_EQ(gate.alternate_index.has_value(), run.selection.alternate.has_value());
    ASSERT_EQ(gate.alternate_identity.has_value(), run.selection.alternate.has_value());
    if (gate.alternate_index) {
      // The index counts within the observation's own candidates. at throws on a bad index, so a
      // wrong one fails the test instead of reading past the end.
      const auto& alternate = observation->candidates.at(*gate.alternate_index);
      EXPECT_EQ(alternate.semantic, *gate.alternate_identity);
      EXPECT_EQ(alternate.path.action.w, run.selection.alternate->candidate.w);
      EXPECT_TRUE(alternate.comparable);
      ++alternates;
    }
  }
  EXPECT_GT(wholes, 0u);
  EXPECT_GT(alternates, 0u);
}

}  // namespace
}  // namespace tolv::langdata
