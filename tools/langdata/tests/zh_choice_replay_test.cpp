// Receipts of candidate pages replayed, whole words chosen by text and
// reading, joined selections and their observations, on the Chinese folder
// built from real data.

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "engine/choice_joined/edited_input.h"
#include "engine/realtime_product/analysis_page.h"
#include "engine/realtime_product/training_analysis.h"
#include "learning/choice_observation/observed_choice.h"

namespace tolv::langdata {
namespace {

using ime::choice_joined::EditedInput;
using ime::choice_joined::Selection;
using ime::choice_receipt::ChoiceOrigin;
using ime::choice_receipt::NativeChoicePath;
using ime::realtime_product::ZhAnalysisPage;
using ime::realtime_product::ZhAnalysisRequest;

// Compares as an integer, so two scores count as equal only when all 64 bits agree. A plain
// comparison of doubles would let 0.0 pass for -0.0.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

ZhAnalysisRequest request(std::string_view pinyin, std::uint32_t layout = ime::pinyin::kLayoutFull,
                          std::vector<std::string> context = {}) {
  ZhAnalysisRequest made;
  made.keys = ime::pinyin::keys_of(pinyin, layout);
  made.layout = layout;
  made.context = std::move(context);
  made.desired_count = 9;
  return made;
}

// Throws instead of asserting, because gtest's ASSERT macros work only in functions that return
// void. The exception fails the calling test and names the keys that were being typed.
ZhAnalysisPage page(const ZhAnalysisRequest& request) {
  auto analysed = chinese().zh_analyze_realtime_controlled(request, nullptr);
  if (!analysed) throw std::runtime_error(request.keys + ": " + analysed.error().message);
  return std::move(*analysed);
}

// Puts each arc's JSON on a line of its own, so one string comparison covers the number of arcs,
// their order and their contents, and a failure shows which line differs.
std::string arc_payloads(const NativeChoicePath& path) {
  std::string out;
  for (const auto& arc : path.arcs) out += arc.payload_json() + '\n';
  return out;
}

std::vector<ZhAnalysisRequest> everyday_requests() {
  ZhAnalysisRequest traditional = request("nihaoshijie");
  traditional.traditional = true;
  ZhAnalysisRequest initials_traditional = request("zgr");
  initials_traditional.traditional = true;
  // The one request in the list with characters_only set. The replay test treats its rows
  // differently when it compares observed totals.
  ZhAnalysisRequest characters = request("zhong");
  characters.characters_only = 1;
  return {
      request("nihaoshijie"),
      request("zhongguoren", ime::pinyin::kLayoutFull, {"我们", "是"}),
      request("woxihuanni"),
      request("zhonggouren"),
      request("shiyan"),
      request("zgr"),
      request("zhongguoren", ime::pinyin::kLayoutT9),
      request("nihao", ime::pinyin::kLayoutT9),
      traditional,
      initials_traditional,
      characters,
  };
}

// Every decoded row of a page comes back from its replay exactly as the page
// showed it: the same words over the same keys, the same identity, both
// scores to the bit; and the observation learning makes of it gives those
// scores back. A word from the first key that ends early is refused.
TEST(ZhChoiceReplayRealData, EveryRowReplaysAsThePageShowedIt) {
  for (const ZhAnalysisRequest& typed : everyday_requests()) {
    SCOPED_TRACE(typed.keys + (typed.layout == 1 ? " on the keypad" : "") +
                 (typed.traditional ? " traditional" : "") + (typed.characters_only ? " characters" : ""));
    const ZhAnalysisPage shown = page(typed);
    // The replay below takes the request as typed, while the observation takes this copy with
    // characters_only cleared. For requests that never set the flag the two are alike.
    ZhAnalysisRequest ordinary = typed;
    ordinary.characters_only = 0;
    std::size_t replayed_rows = 0;
    for (std::size_t i = 0; i < shown.paths.size(); ++i) {
      // paths runs parallel to candidates, and a row without a receipt has an empty slot. There is
      // nothing to replay for it.
      if (!shown.paths[i]) continue;
      const NativeChoicePath& path = *shown.paths[i];
      SCOPED_TRACE(shown.candidates[i].w);
      auto replayed = chinese().zh_choice_replay_path(typed, path, nullptr);
      // A partial row must fail, and with this very message. It then skips the checks below and is
      // not counted as replayed.
      if (path.origin == ChoiceOrigin::kPartial) {
        ASSERT_FALSE(replayed.ok());
        EXPECT_EQ(replayed.error().message, "choice replay requires a frozen full-consumption path");
        continue;
      }
      ASSERT_TRUE(replayed.ok()) << replayed.error().message;
      ++replayed_rows;
      EXPECT_EQ(replayed->identity(), path.identity());
      EXPECT_EQ(arc_payloads(*replayed), arc_payloads(path));
      EXPECT_EQ(bits(replayed->raw_score), bits(path.raw_score));
      EXPECT_EQ(bits(replayed->rank_score), bits(path.rank_score));

      auto observed = chinese().zh_choice_observe_fixed(ordinary, path, nullptr);
      ASSERT_TRUE(observed.ok()) << observed.error().message;
      EXPECT_FALSE(observed->comparable);
      // The program is evaluated afresh here. Its path must give the observed raw score and its
      // total the observed rank score, so a program that lost or reordered a term shows up as a
      // difference in bits.
      auto native = observed->program.native(chinese());
      ASSERT_TRUE(native.ok()) << native.error().message;
      EXPECT_EQ(bits(native->path), bits(observed->path.raw_score));
      EXPECT_EQ(bits(native->total), bits(observed->path.rank_score));
      // A characters-only receipt is observed under a request without that flag, so its total is
      // held only to the observation's own path above and not to the score on the page.
      if (!path.characters_only) {
        EXPECT_EQ(bits(native->total), bits(path.rank_score));
      }
    }
    // Without this a page holding only empty slots and partial rows would pass with nothing
    // replayed.
    EXPECT_GE(replayed_rows, 1u);
  }
}

// A whole word the page did not put first, chosen by its text and reading
// alone, gets the receipt of that very row.
TEST(ZhChoiceReplayRealData, AWholeWordNotRankedFirstReplaysAsThatWord) {
  std::size_t checked = 0;
  for (const ZhAnalysisRequest& typed : everyday_requests()) {
    SCOPED_TRACE(typed.keys);
    const ZhAnalysisPage shown = page(typed);
    // Starts at the second row, since the test is about words the page did not put first. Rows
    // that are sentences or partial words are passed over.
    for (std::size_t i = 1; i < shown.paths.size(); ++i) {
      if (!shown.paths[i] || shown.paths[i]->origin != ChoiceOrigin::kWhole) continue;
      const NativeChoicePath& row = *shown.paths[i];
      SCOPED_TRACE(shown.candidates[i].w);
      // Only the text and reading of the row's first arc go in along with the request. The row's
      // place and scores are not handed over, so the identity and rank score compared below have
      // to be worked out again from the query.
      auto whole = chinese().zh_choice_registered_whole(typed, row.arcs.front().text,
                                                        row.arcs.front().reading, nullptr);
      ASSERT_TRUE(whole.ok()) << whole.error().message;
      ++checked;
      EXPECT_EQ(whole->semantic_identity(), row.semantic_identity());
      EXPECT_EQ(bits(whole->rank_score), bits(row.rank_score));
      auto replayed = chinese().zh_choice_replay_path(typed, *whole, nullptr);
      ASSERT_TRUE(replayed.ok()) << replayed.error().message;
      EXPECT_EQ(replayed->action.w, shown.candidates[i].w);
    }
  }
  // Counted over all the requests together, because a single page may have no whole word below its
  // first row.
  EXPECT_GE(checked, 3u);
}

// Takes the first row that has both the text and a receipt; a row with the right text but an empty
// slot is passed over. The selection keeps the receipt with the leading keys the row covers: a row
// of nihaoshijie whose n is 5 is stored with nihao.
Selection select(const ZhAnalysisRequest& typed, std::string_view text) {
  const ZhAnalysisPage shown = page(typed);
  for (std::size_t i = 0; i < shown.candidates.size(); ++i) {
    if (shown.candidates[i].w == text && shown.paths[i])
      return {*shown.paths[i], typed.keys.substr(0, shown.candidates[i].n)};
  }
  throw std::runtime_error("no row " + std::string(text) + " for " + typed.keys);
}

// 你好 chosen from the page of all the keys, then 世界 from the page of what
// was left: one sentence over the final keys, which replays.
TEST(ZhChoiceReplayRealData, TwoConsecutiveChoicesJoin) {
  struct Case {
    std::uint32_t layout;
    const char* first;
    const char* second;
  };
  for (const Case& c :
       {Case{ime::pinyin::kLayoutFull, "你好", "世界"}, Case{ime::pinyin::kLayoutT9, "你好", "世界"}}) {
    SCOPED_TRACE(c.layout);
    const ZhAnalysisRequest all = request("nihaoshijie", c.layout);
    const Selection first = select(all, c.first);
    // This receipt comes from a page that saw only shijie, so it was made for another query than
    // the first. Joining has to fit both to the full keys: 5 letters of nihao and then 6 of shijie
    // make the 11 of nihaoshijie.
    const Selection second = select(request("shijie", c.layout), c.second);
    const EditedInput input{all.keys, all.keys, {}};
    auto joined = chinese().zh_choice_joined_path(all, std::vector<Selection>{first, second}, input, nullptr);
    ASSERT_TRUE(joined.ok()) << joined.error().message;
    // Stops the test here if the count is wrong, since the next lines index both arcs.
    ASSERT_EQ(joined->arcs.size(), 2u);
    EXPECT_EQ(joined->arcs[0].text, "你好");
    EXPECT_EQ(joined->arcs[1].text, "世界");
    // Each selection was a single word, but the joined path counts as a sentence. Its reading is
    // spelled out in letters on both layouts, also on the keypad, where a key stands for several
    // letters.
    EXPECT_EQ(joined->origin, ChoiceOrigin::kSentence);
    EXPECT_EQ(joined->action.w, "你好世界");
    EXPECT_EQ(joined->action.p, "ni'hao'shi'jie");
    auto replayed = chinese().zh_choice_replay_path(all, *joined, nullptr);
    ASSERT_TRUE(replayed.ok()) << replayed.error().message;
    EXPECT_EQ(bits(replayed->rank_score), bits(joined->rank_score));
    auto observed = chinese().zh_choice_observe_fixed(all, *joined, nullptr);
    ASSERT_TRUE(observed.ok()) << observed.error().message;

    // The same choices in the wrong order are refused with the reason.
    auto swapped =
        chinese().zh_choice_joined_path(all, std::vector<Selection>{second, first}, input, nullptr);
    ASSERT_FALSE(swapped.ok());
    EXPECT_EQ(swapped.error().message, "joined selection is not bound to its consumed final-input prefix");
  }
}

// A receipt offered for another query or a later state of the input is
// refused before anything is learned from it.
TEST(ZhChoiceReplayRealData, AForeignReceiptIsRefused) {
  const ZhAnalysisRequest typed = request("nihaoshijie");
  // Copies the receipt, because the page is a temporary that is gone at the end of this statement;
  // a reference into it would dangle.
  const NativeChoicePath lead = *page(typed).paths.front();
  // Each request differs from the original in one respect: one more key, an added context word, or
  // fewer keys. Any one of these is enough to make it another query.
  for (const ZhAnalysisRequest& other :
       {request("nihaoshijiea"), request("nihaoshijie", ime::pinyin::kLayoutFull, {"我"}),
        request("nihao")}) {
    auto refused = chinese().zh_choice_replay_path(other, lead, nullptr);
    ASSERT_FALSE(refused.ok()) << other.keys;
    EXPECT_EQ(refused.error().message, "frozen choice path belongs to a different query");
    // Observing has its own entry point, so it must refuse by itself and not count on a replay
    // having been tried first.
    auto unobserved = chinese().zh_choice_observe_fixed(other, lead, nullptr);
    ASSERT_FALSE(unobserved.ok());
    EXPECT_EQ(unobserved.error().message, "frozen choice path belongs to a different query");
  }
}

TEST(ZhChoiceReplayRealData, ATrainingRequestObservesEveryRetainedReading) {
  auto observed = chinese().zh_choice_observe(request("nihaoshijie"), nullptr);
  ASSERT_TRUE(observed.ok()) << observed.error().message;
  ASSERT_TRUE(observed->observation);
  EXPECT_EQ(observed->page.candidates.front().w, "你好世界");
  // All the keys are covered: nihaoshijie has 11 letters.
  EXPECT_EQ(observed->observation->consumed, 11u);
  ASSERT_FALSE(observed->observation->candidates.empty());
  for (const auto& candidate : observed->observation->candidates) {
    auto native = candidate.program.native(chinese());
    ASSERT_TRUE(native.ok());
    EXPECT_EQ(bits(native->path), bits(candidate.path.raw_score)) << candidate.path.action.w;
    EXPECT_EQ(bits(native->total), bits(candidate.path.rank_score)) << candidate.path.action.w;
  }
}

}  // namespace
}  // namespace tolv::langdata
