/*
 * Checks two rules of Explanation: the order that compare puts two explanations in, and the test
 * that matches applies to a single one. Two small builders make sentence and whole explanations
 * that differ in score and origin. The order cases run compare both ways round, so an order that
 * is not symmetric shows up. The filter cases share one reading, 西安 read as xi'an at score -5, and
 * copies of it that are swapped, corrected or without a reading.
 */
#include "engine/realtime_product/explanation.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "chinese/pinyin/keys.h"
#include "engine/zh_realtime/word_arc.h"

namespace ime::realtime_product {
namespace {

using zh_realtime::CompleteFilter;

Explanation sentence(double rank, std::vector<std::size_t> path, std::uint8_t mode_class = 0) {
  Explanation e;
  e.candidate.w = "句";
  e.origin = SentenceOrigin{mode_class, std::move(path)};
  e.rank_score = rank;
  return e;
}

Explanation whole(double rank, std::size_t first_index) {
  Explanation e;
  e.candidate.w = "词";
  e.origin = WholeOrigin{first_index};
  e.rank_score = rank;
  return e;
}

// The result less means that the first explanation sorts ahead, so the better one is the smaller.
// At equal scores a sentence beats a whole, and the class decides before the path: {7, 8} in class
// 1 precedes {1, 2} in class 3. The zeros need an order that tells 0.0 from -0.0; under plain ==
// they would tie and index 1 would win over index 5.
TEST(ExplanationOrder, FollowsRankThenOriginThenPath) {
  struct Case {
    const char* name;
    Explanation first;
    Explanation second;
  };
  const Case cases[] = {
      {"higher rank", whole(-1.0, 9), sentence(-2.0, {0, 1})},
      {"a sentence before a whole of equal rank", sentence(-1.0, {5, 6}), whole(-1.0, 0)},
      {"a shorter path that the longer extends", sentence(-1.0, {1, 2}), sentence(-1.0, {1, 2, 3})},
      {"the smaller class", sentence(-1.0, {7, 8}, 1), sentence(-1.0, {1, 2}, 3)},
      {"the smaller first index", whole(-1.0, 0), whole(-1.0, 3)},
      {"positive zero above negative zero", whole(0.0, 5), whole(-0.0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Explanation::compare(c.first, c.second), std::strong_ordering::less);
    EXPECT_EQ(Explanation::compare(c.second, c.first), std::strong_ordering::greater);
  }
  EXPECT_EQ(Explanation::compare(whole(-1.0, 2), whole(-1.0, 2)), std::strong_ordering::equal);
}

TEST(ExplanationFilter, AppliesEachTestInTurn) {
  Explanation reading = whole(-5.0, 0);
  reading.candidate.w = "西安";
  reading.candidate.p = "xi'an";
  Explanation swapped = reading;
  swapped.flags = zh_realtime::kSwappedFlag;
  Explanation corrected = reading;
  corrected.flags = zh_realtime::kCorrectedFlag;
  Explanation unread = reading;
  // With no reading there is nothing to hold typed keys against, so a filter with keys must refuse
  // this copy.
  unread.candidate.p.reset();

  // Starts from a default filter, so a case tests just the condition it sets.
  const auto filter = [](auto&& set) {
    CompleteFilter f;
    set(f);
    return f;
  };
  // The returned lambda outlives both parameters and so holds copies. At floor -4 the reading's -5
  // fails with an empty set and passes when the set holds 西安; with no set at all the floor does
  // not apply.
  const auto floor = [](double value, std::optional<CompleteFilter::WordSet> admitted) {
    return [=](CompleteFilter& f) { f.floor = CompleteFilter::Floor{value, admitted}; };
  };
  struct Case {
    const char* name;
    CompleteFilter filter;
    const Explanation* explanation;
    // Decides how the keys are compared: on the keypad 9426 stands for x, i, a, n, and the
    // apostrophe in xi'an is ignored.
    std::uint32_t layout;
    bool matches;
  };
  const Case cases[] = {
      {"anything", {}, &swapped, 0, true},
      {"unswapped only", filter([](auto& f) { f.admission = zh_realtime::kAdmitUnswapped; }), &swapped, 0,
       false},
      {"swapped only", filter([](auto& f) { f.admission = zh_realtime::kAdmitSwapped; }), &reading, 0, false},
      {"swapped only, swapped", filter([](auto& f) { f.admission = zh_realtime::kAdmitSwapped; }), &swapped,
       0, true},
      {"edited", filter([](auto& f) { f.exclude_edited = true; }), &corrected, 0, false},
      {"unedited", filter([](auto& f) { f.exclude_edited = true; }), &reading, 0, true},
      {"another word", filter([](auto& f) { f.word = "先"; }), &reading, 0, false},
      {"the word", filter([](auto& f) { f.word = "西安"; }), &reading, 0, true},
      {"excluded", filter([](auto& f) { f.excluded = {"西安"}; }), &reading, 0, false},
      {"below the floor", filter(floor(-4.0, CompleteFilter::WordSet{})), &reading, 0, false},
      {"below the floor but admitted", filter(floor(-4.0, CompleteFilter::WordSet{"西安"})), &reading, 0,
       true},
      {"a floor without a set", filter(floor(-4.0, std::nullopt)), &reading, 0, true},
      {"at the floor", filter(floor(-5.0, CompleteFilter::WordSet{})), &reading, 0, true},
      {"keys", filter([](auto& f) { f.keys = "xian"; }), &reading, 0, true},
      {"keypad keys", filter([](auto& f) { f.keys = "9426"; }), &reading, pinyin::kLayoutT9, true},
      {"other keys", filter([](auto& f) { f.keys = "xi"; }), &reading, 0, false},
      {"keys without a reading", filter([](auto& f) { f.keys = "xian"; }), &unread, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.explanation->matches(c.filter, c.layout), c.matches);
  }
}

}  // namespace
}  // namespace ime::realtime_product
