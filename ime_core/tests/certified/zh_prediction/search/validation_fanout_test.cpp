/*
 * Checks the rows that validation_fanout hands out for a root: which children appear, in what
 * order, and with what mass, bound and remaining count. One hand-built root is compared with
 * constants worked out separately; random roots and roots from kernel::prepare go through a shared
 * helper that compares them with the root's own full_characters list. Both comparisons are exact,
 * so the order of the interval operations matters as well as their values. Both expect a node mass
 * of 1/3 and a bound equal to the upper end of 64 times the child's mass.
 */
#include "certified/zh_prediction/search/validation_fanout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/query_token.h"
#include "certified/zh_prediction/kernel/fake_source.h"
#include "certified/zh_prediction/kernel/prepare.h"

namespace ime::zh_prediction::search {
namespace {

using kernel::FirstCharacter;
using kernel::Root;
using scaled::Interval;

Interval point(double x) { return *Interval::from_f64_exact(x); }
// Takes the outer ends of the two points, so the interval covers everything from lo to hi. Callers
// must pass lo <= hi, since nothing here orders them.
Interval span(double lo, double hi) { return {point(lo).lo, point(hi).hi}; }

// Explicit children with a zero weight, an inexact one and one above U+FFFF;
// static children that tie, one that is also explicit (火) and one above
// U+FFFF; an inexact normaliser and static weight.
Root small_root() {
  Root root;
  root.explicit_masses = {{U'日', point(0.5)},
                          {U'月', span(0.25, 0.3)},
                          {U'𠀀', point(0.125)},
                          {U'水', Interval::zero()},
                          {U'火', point(0.0625)}};
  // Listed by falling frequency, equal counts by ascending character (山 U+5C71 before 木 U+6728). 火
  // has the highest count, but its explicit weight 0.0625 takes precedence: the static route would
  // give at least 50 / 200 × 2.5 = 0.625 and move it from last place to first.
  root.first_characters = std::make_shared<const std::vector<FirstCharacter>>(
      std::vector<FirstCharacter>{{U'火', 50}, {U'山', 30}, {U'木', 30}, {U'土', 10}, {U'𠀁', 5}});
  root.unigram_total = 200;
  root.unigram_scale = span(2.5, 2.75);
  root.total = span(7.0, 7.000001);
  // Must agree with the children of nonzero weight: 日, 月, 火, 山, 木 and 土 make six, 𠀀 and 𠀁 two. 水
  // is not counted.
  root.bmp_support = 6;
  root.astral_support = 2;
  return root;
}

// The endpoints are hexadecimal floating-point text, which shows all 53 bits, so a rounding change
// in the last bit fails the comparison.
struct Expected {
  char32_t character;
  const char* mass_lo;
  const char* mass_hi;
  const char* bound;
};

// Worked out independently with exact fractions rounded to 53 bits at every
// step: node mass 1/3 rounded outward, child mass = (weight / normaliser) ×
// node mass, or ((count / 200) × static weight / normaliser) × node mass.
const Expected kSmallRootChildren[] = {
    {U'日', "0x1.86185ddf22f1ep-6", "0x1.861861861861bp-6", "0x1.861861861861bp0"},
    {U'山', "0x1.249246675a355p-6", "0x1.41d41d41d41d6p-6", "0x1.41d41d41d41d6p0"},
    {U'木', "0x1.249246675a355p-6", "0x1.41d41d41d41d6p-6", "0x1.41d41d41d41d6p0"},
    {U'月', "0x1.86185ddf22f1ep-7", "0x1.d41d41d41d41fp-7", "0x1.d41d41d41d41fp-1"},
    {U'土', "0x1.86185ddf22f1cp-8", "0x1.ad1ad1ad1ad1dp-8", "0x1.ad1ad1ad1ad1dp-2"},
    {U'𠀀', "0x1.86185ddf22f1ep-8", "0x1.861861861861bp-8", "0x1.861861861861bp-2"},
    {U'𠀁', "0x1.86185ddf22f1cp-9", "0x1.ad1ad1ad1ad1dp-9", "0x1.ad1ad1ad1ad1dp-3"},
    {U'火', "0x1.86185ddf22f1ep-9", "0x1.861861861861bp-9", "0x1.861861861861bp-3"},
};

TEST(ValidationFanout, HandsOutEveryChildOnceWithIndependentlyComputedMasses) {
  // At budget 1 the characters above U+FFFF drop out, because they cost two, as in UTF-16. Six
  // rows remain instead of eight, with unchanged masses and bounds.
  for (const std::uint64_t budget : {64u, 2u, 1u}) {
    SCOPED_TRACE(budget);
    const auto rows = validation_fanout(small_root(), budget, nullptr);
    ASSERT_TRUE(rows) << rows.error().message;
    std::vector<Expected> expected;
    for (const Expected& e : kSmallRootChildren) {
      if (budget >= 2 || e.character < 0x10000) expected.push_back(e);
    }
    ASSERT_EQ(rows->size(), expected.size());
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const FanoutRow& row = (*rows)[i];
      SCOPED_TRACE(i);
      EXPECT_EQ(row.child.character, expected[i].character);
      EXPECT_EQ(row.child.mass.lo.display(), expected[i].mass_lo);
      EXPECT_EQ(row.child.mass.hi.display(), expected[i].mass_hi);
      // Multiplying by 64 only raises the exponent by six, so p-6 becomes p0. Rows are sorted by
      // this upper value: 土 precedes 𠀀 although its lower end is slightly smaller.
      EXPECT_EQ(row.child.bound.display(), expected[i].bound);
      // Counts the rows from this one to the end: 8 down to 1 for the full list, 6 down to 1 at
      // budget 1.
      EXPECT_EQ(row.support, expected.size() - i);
    }
  }
}

TEST(ValidationFanout, FiredTokenCancels) {
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(validation_fanout(small_root(), 64, &token).error().message, "cancelled");
}

// The fan-out against the root's own list of every character's probability:
// the same children, each once, in non-increasing bound order, equal bounds
// by ascending character.
void expect_matches_full_characters(const Root& root, std::uint64_t budget) {
  const auto rows = validation_fanout(root, budget, nullptr);
  // A failed ASSERT leaves only this helper, so the caller still goes on to its next budget or
  // trial.
  ASSERT_TRUE(rows) << rows.error().message;
  const auto probabilities = root.full_characters(nullptr);
  ASSERT_TRUE(probabilities) << probabilities.error().message;
  // Multiplied in last, after full_characters has divided by the normaliser. Another order could
  // round differently and break the exact comparison below.
  const Interval third = *Interval::div(Interval::one(), Interval::from_u64(3));

  std::map<char32_t, Interval> expected;
  for (const auto& [character, probability] : *probabilities) {
    if (budget >= (character < 0x10000 ? 1u : 2u))
      expected.emplace(character, Interval::mul(probability, third));
  }
  std::map<char32_t, Interval> handed_out;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const FanoutRow& row = (*rows)[i];
    // A map drops a repeated key silently, so duplicates have to be caught at insertion; the final
    // map comparison could not see them.
    EXPECT_TRUE(handed_out.emplace(row.child.character, row.child.mass).second) << "handed out twice";
    EXPECT_EQ(row.support, rows->size() - i);
    EXPECT_EQ(row.child.bound, Interval::scale_u64(row.child.mass, 64).hi);
    if (i == 0) continue;
    const FanoutRow& before = (*rows)[i - 1];
    EXPECT_TRUE(before.child.bound > row.child.bound ||
                (before.child.bound == row.child.bound && before.child.character < row.child.character))
        << "row " << i;
  }
  EXPECT_EQ(handed_out, expected);
}

TEST(ValidationFanout, AgreesWithTheFullCharacterListOfRandomRoots) {
  // The fixed seed makes each trial repeatable. Adding, removing or reordering a draw changes all
  // the roots that follow.
  std::mt19937_64 rng(104);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    Root root;
    // Up to 60 explicit characters (a quarter above U+FFFF, some with zero
    // weight) and up to 60 static ones, many shared, with frequent ties.
    const auto pick = [&] {
      // Only 90 offsets are possible, so explicit and static picks often collide. Offset 5, for
      // example, gives U+4E05 or, one time in four, U+20005.
      const char32_t c = 0x4E00 + static_cast<char32_t>(rng() % 90);
      return rng() % 4 == 0 ? c - 0x4E00 + 0x20000 : c;
    };
    const std::size_t explicit_count = rng() % 61;
    for (std::size_t i = 0; i < explicit_count; ++i) {
      const double weight = rng() % 5 == 0 ? 0.0 : static_cast<double>(rng() % 64 + 1) / 32.0;
      // A repeated pick overwrites the earlier weight, so the map may hold fewer than
      // explicit_count entries. Weight 2.0 with factor 1.25 gives [2, 2.5]; a zero weight stays
      // exactly zero.
      root.explicit_masses[pick()] = span(weight, weight * (1.0 + static_cast<double>(rng() % 3) / 8.0));
    }
    std::map<char32_t, std::uint64_t> counts;
    const std::size_t static_count = rng() % 61;
    for (std::size_t i = 0; i < static_count; ++i) counts[pick()] = rng() % 12 + 1;
    std::vector<FirstCharacter> statics;
    std::uint64_t static_total = 0;
    for (const auto& [character, count] : counts) {
      statics.push_back({character, count});
      static_total += count;
    }
    // The map iterates by ascending character and the stable sort keeps that order among equal
    // counts, as in small_root.
    std::stable_sort(statics.begin(), statics.end(), [](const FirstCharacter& a, const FirstCharacter& b) {
      return a.frequency > b.frequency;
    });
    root.first_characters = std::make_shared<const std::vector<FirstCharacter>>(statics);
    root.unigram_total = static_total + rng() % 5;
    root.unigram_scale = rng() % 6 == 0 ? Interval::zero() : span(0.75, 0.875);
    // The normaliser is not the sum of the weights. That does no harm here, because both lists
    // under comparison divide by the same one.
    root.total = span(3.0, 3.0 + static_cast<double>(rng() % 3) / 1024.0);
    for (const auto& [character, weight] : root.explicit_masses) {
      if (!Interval::is_zero(weight)) ++(character < 0x10000 ? root.bmp_support : root.astral_support);
    }
    if (!Interval::is_zero(root.unigram_scale)) {
      for (const auto& [character, count] : counts) {
        // An explicit entry hides the static one even when its weight is zero, so such a character
        // is counted in neither loop.
        if (!root.explicit_masses.contains(character))
          ++(character < 0x10000 ? root.bmp_support : root.astral_support);
      }
    }
    for (const std::uint64_t budget : {1u, 2u}) {
      SCOPED_TRACE(budget);
      expect_matches_full_characters(root, budget);
    }
  }
}

// Roots prepared by the kernel from a small word model.
TEST(ValidationFanout, AgreesWithRootsPreparedByTheKernel) {
  kernel::testing::FakeSource source({{"我", 5},
                                      {"我们", 8},
                                      {"你", 6},
                                      {"你好", 10},
                                      {"好", 4},
                                      {"是", 9},
                                      {"中国", 7},
                                      {"中国人", 5},
                                      {"人", 6},
                                      {"的", 12},
                                      {"𠅤", 2}});
  // Successors are given by their index in the source, so each must be one of the words listed
  // above.
  source.set_bigram(source.id("我们"), {1, 4, {{*source.index_of("是"), 2}, {*source.index_of("的"), 1}}});
  source.set_bigram(source.id("你好"), {2, 5, {{*source.index_of("中国"), 1}}});
  // Covers no context, words with and without a bigram row, 中, which only begins longer words, and
  // a longer sentence.
  for (const char* text : {"", "我们", "你好", "中", "中国", "我们是中国人"}) {
    SCOPED_TRACE(text);
    kernel::KernelStats stats;
    const auto root = kernel::prepare(source, *kernel::Host::from_text(text, true), stats, nullptr);
    ASSERT_TRUE(root) << root.error().message;
    for (const std::uint64_t budget : {1u, 64u}) {
      SCOPED_TRACE(budget);
      expect_matches_full_characters(*root, budget);
    }
  }
}

}  // namespace
}  // namespace ime::zh_prediction::search
