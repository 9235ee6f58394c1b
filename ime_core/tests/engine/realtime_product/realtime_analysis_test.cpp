// The realtime analysis of Chinese keys over a small Chinese folder: which
// keys give no rows at all, the page's limits, characters-only pages, keys
// whose tail no word covers and the training observation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chinese/zh_composition/composition_json.h"
#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/analysis_page.h"
#include "learning/choice_observation/observed_choice.h"
#include "text/utf8.h"

namespace ime::realtime_product {
namespace {

using engine::Engine;
using testing::LanguageFolder;
using zh_lattice::ZhRowSource;

// Each test gets its own instance, and so its own folder and engine. The usual path is request(),
// then page(), then expect_consistent() before looking at particular rows. The tests of errors and
// observations call engine_ directly, because page() records any error as a failure.
class RealtimeAnalysis : public ::testing::Test {
 protected:
  RealtimeAnalysis() : engine_(make_engine()) {}

  // The word list is small enough to trace by hand. 中 (20) and 种 (8) share the reading zhong and
  // differ in weight, while 中国人 has two rows: its full reading and one of its three initials. No
  // word has the syllable ta, which the tests of uncovered keys rely on.
  Engine make_engine() {
    Engine engine = Engine::create(folder_.lexicon("zh", {{"我", 50},
                                                          {"们", 10},
                                                          {"我们", 40},
                                                          {"是", 60},
                                                          {"中", 20},
                                                          {"种", 8},
                                                          {"国", 15},
                                                          {"中国", 30},
                                                          {"人", 25},
                                                          {"中国人", 12}}));
    // EXPECT rather than ASSERT: gtest's fatal assertions return without a value, so they do not
    // compile in a function that returns an Engine. A failed load is recorded and the engine is
    // still handed back.
    EXPECT_TRUE(engine
                    .load_translit(folder_.write("zh_translit.tsv",
                                                 "我\two\n们\tmen\n我们\two'men\n是\tshi\n中\tzhong\n"
                                                 "种\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n"
                                                 "中国人\tzhong'guo'ren\n中国人\t;zgr\n"))
                    .ok());
    return engine;
  }

  static ZhAnalysisRequest request(std::string keys, std::uint64_t count = 9,
                                   std::uint32_t layout = pinyin::kLayoutFull) {
    ZhAnalysisRequest request;
    request.keys = std::move(keys);
    request.desired_count = count;
    request.layout = layout;
    return request;
  }

  ZhAnalysisPage page(const ZhAnalysisRequest& request, bool full_spelling = false) {
    // The message after << is built only when the check fails, so error() is not called on a
    // result that succeeded. A failed analysis comes back as an empty page, on which front() and
    // back() are undefined.
    auto analysed = engine_.zh_analyze_realtime_observed(request, nullptr, nullptr, full_spelling);
    EXPECT_TRUE(analysed.ok()) << request.keys << ": " << analysed.error().message;
    return analysed.ok() ? std::move(analysed).value() : ZhAnalysisPage{};
  }

  // Keeps page order, so comparing the whole vector checks the ranking and rules out extra rows as
  // well.
  static std::vector<std::string> words(const ZhAnalysisPage& page) {
    std::vector<std::string> out;
    for (const auto& row : page.candidates) out.push_back(row.w);
    return out;
  }

  // Checks what every page holds: three lists of one length, a path exactly
  // for the decoded rows that have one, at most the rows asked for.
  static void expect_consistent(const ZhAnalysisPage& page, const ZhAnalysisRequest& request) {
    // Fatal, because the loop below indexes all three lists with one counter. A failure leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(page.sources.size(), page.candidates.size());
    ASSERT_EQ(page.paths.size(), page.candidates.size());
    EXPECT_LE(page.candidates.size(), request.desired_count);
    // More rows to come implies a full page. The reverse is not required, since a page can be
    // exactly full with nothing after it.
    if (page.has_more) {
      EXPECT_EQ(page.candidates.size(), request.desired_count);
    }
    for (std::size_t i = 0; i < page.candidates.size(); ++i) {
      if (page.sources[i] != ZhRowSource::kNative) {
        EXPECT_FALSE(page.paths[i].has_value()) << i;
      }
      if (page.paths[i]) {
        EXPECT_TRUE(page.paths[i]->query_matches(request)) << i;
      }
    }
  }

  // Must stay declared before engine_: members are initialised in declaration order, and
  // make_engine() writes its files through folder_ while engine_ is being built. Destruction runs
  // the other way, so the folder outlives the engine.
  LanguageFolder folder_;
  Engine engine_;
};

TEST_F(RealtimeAnalysis, RefusesTheLargestDemand) {
  // With an ordinary count, empty keys give a valid page without rows. The error here shows that
  // the count is checked before that shortcut is taken.
  for (const char* keys : {"", "zhongguo"}) {
    ZhAnalysisRequest asked = request(keys, std::numeric_limits<std::size_t>::max());
    auto analysed = engine_.zh_analyze_realtime_controlled(asked, nullptr);
    ASSERT_FALSE(analysed.ok()) << keys;
    EXPECT_EQ(analysed.error().message, "invalid request: candidate demand overflow");
  }
}

TEST_F(RealtimeAnalysis, FiredTokenCancelsBeforeAnything) {
  ImeQueryToken token;
  token.cancel();
  // Empty keys need no decoding, yet they must report the cancellation too, so the token has to be
  // looked at before the early return for them.
  for (const char* keys : {"", "zhongguo"}) {
    auto analysed = engine_.zh_analyze_realtime_controlled(request(keys), &token);
    ASSERT_FALSE(analysed.ok());
    EXPECT_EQ(analysed.error().message, "cancelled");
  }
}

// Keys that give no graph, or none the mode accepts, give the composition
// of the keys as typed and nothing else.
TEST_F(RealtimeAnalysis, CompositionOnlyPages) {
  struct Case {
    const char* keys;
    bool full_spelling;
    const char* why;
  };
  // The last two cases depend on full_spelling. In zhongi the final i completes no syllable;
  // zhongta splits into zhong and ta, but no word covers ta. Without the flag an uncovered tail
  // still gives rows for its prefix, as UncoveredTailGivesThePrefixRows shows.
  const Case cases[] = {
      {"", false, "no keys"},
      {"'''", false, "only apostrophes"},
      {"zhong1", false, "a key the full keyboard does not take"},
      {"zhongi", true, "no complete syllable path"},
      {"zhongta", true, "a full-spelling path the words do not cover"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const ZhAnalysisRequest asked = request(c.keys);
    const ZhAnalysisPage got = page(asked, c.full_spelling);
    EXPECT_TRUE(got.candidates.empty());
    EXPECT_TRUE(got.sources.empty());
    EXPECT_TRUE(got.paths.empty());
    EXPECT_TRUE(got.syllables.empty());
    EXPECT_FALSE(got.has_more);
    // The expected composition is built from the keys with an empty trace. Comparing the JSON of
    // both checks everything that is serialised in one step.
    const auto typed = zh_composition::ZhComposition::from_trace(c.keys, {}, nullptr);
    EXPECT_EQ(*zh_composition::zh_composition_json_controlled(got.composition, nullptr),
              *zh_composition::zh_composition_json_controlled(*typed, nullptr));
  }
}

TEST_F(RealtimeAnalysis, FullSpellingDecodesCompleteSyllables) {
  const ZhAnalysisRequest asked = request("zhongguoren");
  const ZhAnalysisPage got = page(asked, true);
  expect_consistent(got, asked);
  ASSERT_FALSE(got.candidates.empty());
  EXPECT_EQ(got.candidates.front().w, "中国人");
}

TEST_F(RealtimeAnalysis, OneRowAskedSaysMoreExist) {
  const ZhAnalysisRequest asked = request("zhongguoren", 1);
  const ZhAnalysisPage got = page(asked);
  expect_consistent(got, asked);
  // 中国人 covers all 11 keys and takes the only place. Shorter words such as 中国 are left over, hence
  // has_more.
  EXPECT_EQ(words(got), std::vector<std::string>{"中国人"});
  EXPECT_TRUE(got.has_more);
}

// The page of 9 is the start of the page of 20: a longer page continues
// where the shorter one ended.
TEST_F(RealtimeAnalysis, LongerPagesBeginWithShorterOnes) {
  // The short page asks for 3 rows, few enough that has_more must be set and the longer page has
  // something to add.
  const ZhAnalysisPage nine = page(request("zhongguoren", 3));
  const ZhAnalysisPage twenty = page(request("zhongguoren", 20));
  ASSERT_TRUE(nine.has_more);
  // Fatal, since the loop uses indexes of the shorter page on the longer one.
  ASSERT_LT(nine.candidates.size(), twenty.candidates.size());
  for (std::size_t i = 0; i < nine.candidates.size(); ++i) {
    EXPECT_EQ(nine.candidates[i].w, twenty.candidates[i].w) << i;
    // Scores are compared exactly: asking for more rows must not rescale those already given.
    EXPECT_EQ(nine.candidates[i].s, twenty.candidates[i].s) << i;
  }
}

// A tail that no word covers: the rows come from the longest covered
// prefix, while the composition still spans every key.
TEST_F(RealtimeAnalysis, UncoveredTailGivesThePrefixRows) {
  const ZhAnalysisRequest asked = request("zhongguota", 20);
  const ZhAnalysisPage got = page(asked);
  expect_consistent(got, asked);
  ASSERT_FALSE(got.candidates.empty());
  EXPECT_EQ(got.candidates.front().w, "中国");
  for (std::size_t i = 0; i < got.candidates.size(); ++i) {
    // zhongguota has 10 keys, of which zhongguo covers 8. The raw row repeats the typed keys and
    // so consumes all 10, while a decoded row can reach no further than 8.
    if (got.sources[i] == ZhRowSource::kRaw) {
      EXPECT_EQ(got.candidates[i].w, "zhongguota");
      EXPECT_EQ(got.candidates[i].n, 10u);
    } else {
      EXPECT_LE(got.candidates[i].n, 8u) << got.candidates[i].w;
    }
  }
  ASSERT_FALSE(got.composition.spans.empty());
  EXPECT_EQ(got.composition.spans.back().end, 10u);
}

TEST_F(RealtimeAnalysis, CharactersOnlyPagesHoldSingleCharacters) {
  ZhAnalysisRequest asked = request("zhong", 20);
  asked.characters_only = 1;
  const ZhAnalysisPage got = page(asked);
  expect_consistent(got, asked);
  // Twenty rows are asked for and exactly two come back, so this mode adds neither a raw row nor a
  // longer word such as 中国 to fill the page.
  EXPECT_EQ(words(got), (std::vector<std::string>{"中", "种"}));
  EXPECT_EQ(got.candidates.front().s, 1.0);
  EXPECT_LT(got.candidates.back().s, 1.0);
  for (std::size_t i = 0; i < got.candidates.size(); ++i) {
    EXPECT_EQ(got.sources[i], ZhRowSource::kNative);
    // Stricter than expect_consistent(), which lets a native row go without a path. Here each row
    // needs one, and the path must carry the mode it was made in.
    ASSERT_TRUE(got.paths[i].has_value());
    EXPECT_TRUE(got.paths[i]->characters_only);
  }
}

// Keypad keys never show themselves as a raw row, nor rows found by the
// initials of the keys.
TEST_F(RealtimeAnalysis, KeypadPagesHaveNoRawOrInitialsRows) {
  // The letters zgr are the control: on the full keyboard the page does end with a raw row, so its
  // absence below is due to the keypad layout.
  const ZhAnalysisRequest letters = request("zgr", 20);
  const ZhAnalysisPage typed = page(letters);
  expect_consistent(typed, letters);
  EXPECT_EQ(typed.sources.back(), ZhRowSource::kRaw);

  // On a keypad 947 stands for the initials z, g, r and 94664486 spells zhongguo, one digit per
  // letter. The single 9 is the shortest input.
  for (const char* keys : {"947", "94664486", "9"}) {
    const ZhAnalysisRequest asked = request(keys, 20, pinyin::kLayoutT9);
    const ZhAnalysisPage got = page(asked);
    expect_consistent(got, asked);
    for (const ZhRowSource source : got.sources) EXPECT_EQ(source, ZhRowSource::kNative) << keys;
    for (const auto& row : got.candidates) EXPECT_LE(row.n, std::string(keys).size());
  }
}

TEST_F(RealtimeAnalysis, ObservationSlotTakesTheRetainedReadings) {
  choice_observation::TrainingObservation observation;
  const ZhAnalysisRequest asked = request("zhongguoren");
  auto analysed = engine_.zh_analyze_realtime_observed(asked, nullptr, &observation, false);
  ASSERT_TRUE(analysed.ok()) << analysed.error().message;
  EXPECT_FALSE(observation.candidates.empty());
  // All keys are consumed: zhong, guo and ren make 5 + 3 + 3 = 11.
  EXPECT_EQ(observation.consumed, 11u);

  // Keys no word starts: no selection, and the slot stays as it was.
  choice_observation::TrainingObservation untouched;
  // A value that the two keys of ta could not produce, so that even a reset to zero would be
  // noticed. The call itself still succeeds.
  untouched.consumed = 77;
  ASSERT_TRUE(engine_.zh_analyze_realtime_observed(request("ta"), nullptr, &untouched, false).ok());
  EXPECT_TRUE(untouched.candidates.empty());
  EXPECT_EQ(untouched.consumed, 77u);
}

}  // namespace
}  // namespace ime::realtime_product
