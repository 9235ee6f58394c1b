/*
 * Checks a container that keeps one mass per character in ascending order, with Rational and, for
 * zero removal, Interval masses. A default-built Projection takes in new characters as they come,
 * while one built with a character keeps that single entry and ignores the rest. Masses enter
 * through add, add_sorted or merge, and each step reports through a status that the tests check
 * before they read the entries. The fixture supplies one unlimited, tokenless Arithmetic for
 * building values; tests of failure pass a second one that is limited or cancelled. The last test
 * covers add_entry, which does the same summing in a std::map.
 */
#include "certified/zh_prediction/numeric/projection.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "certified/zh_prediction/numeric/rational.h"
#include "certified/zh_prediction/scaled/interval.h"
#include "certified/zh_prediction/source/word_id.h"

namespace ime::zh_prediction::numeric {
namespace {

using scaled::Interval;
using Entries = std::vector<std::pair<char32_t, Rational>>;

class ProjectionTest : public ::testing::Test {
 protected:
  // Dereferences the result unchecked, so d must not be zero.
  Rational r(long n, long d = 1) { return *Rational::make(n, d, arithmetic_); }

  // Copies the entries in stored order and does not sort them, so comparing with a literal list
  // also checks the projection's own ordering.
  Entries entries(const Projection<Rational>& p) {
    Entries out;
    for (const auto& entry : p.entries()) out.emplace_back(entry.character, entry.mass);
    return out;
  }
  // Keeps the order of the pairs, so the caller must list the characters in ascending order for
  // add_sorted.
  std::vector<Projection<Rational>::Entry> batch(const Entries& pairs) {
    std::vector<Projection<Rational>::Entry> out;
    for (const auto& [c, mass] : pairs) out.push_back({c, mass});
    return out;
  }

  // stats_ has to come before arithmetic_: members are initialised in declaration order, and
  // arithmetic_ is built from it.
  ExactStats stats_;
  Arithmetic arithmetic_{stats_, nullptr};
};

TEST_F(ProjectionTest, AddKeepsCharactersSortedAndSumsRepeats) {
  Projection<Rational> p;
  ASSERT_TRUE(p.add(U'b', r(1), arithmetic_));
  ASSERT_TRUE(p.add(U'a', r(2), arithmetic_));
  ASSERT_TRUE(p.add(U'b', r(3), arithmetic_));
  EXPECT_EQ(entries(p), (Entries{{U'a', r(2)}, {U'b', r(4)}}));
}

TEST_F(ProjectionTest, ASingleProjectionHoldsOnlyItsCharacter) {
  Projection<Rational> p(U'x');
  // Adding a foreign character succeeds and changes nothing. The entry for x is there from the
  // start with mass 0, but held_count leaves it out until it gets a mass.
  ASSERT_TRUE(p.add(U'y', r(5), arithmetic_));
  EXPECT_EQ(entries(p), (Entries{{U'x', r(0)}}));
  EXPECT_EQ(p.held_count(), 0u);
  ASSERT_TRUE(p.add_sorted(batch({{U'w', r(1)}, {U'x', r(2)}, {U'z', r(3)}}), arithmetic_));
  EXPECT_EQ(entries(p), (Entries{{U'x', r(2)}}));
  EXPECT_EQ(p.held_count(), 1u);
}

TEST_F(ProjectionTest, AddSortedMergesInOnePass) {
  Projection<Rational> p;
  ASSERT_TRUE(p.add_sorted(batch({{U'b', r(1)}, {U'c', r(2)}}), arithmetic_));
  ASSERT_TRUE(p.add_sorted(batch({{U'a', r(1)}, {U'c', r(1)}}), arithmetic_));
  EXPECT_EQ(entries(p), (Entries{{U'a', r(1)}, {U'b', r(1)}, {U'c', r(3)}}));
  // An empty batch is a successful no-op for both kinds of projection.
  ASSERT_TRUE(p.add_sorted({}, arithmetic_));
  EXPECT_EQ(entries(p).size(), 3u);
  Projection<Rational> single(U'q');
  EXPECT_TRUE(single.add_sorted({}, arithmetic_));
}

TEST_F(ProjectionTest, AFailedMergeLeavesAnEmptyProjection) {
  Projection<Rational> p;
  ASSERT_TRUE(p.add_sorted(batch({{U'a', r(1, 3)}, {U'b', r(1, 5)}}), arithmetic_));
  ExactStats tight;
  // 1/5 + 1/7 = 12/35 cannot be formed in 2 bits, as 5 alone needs three. The merge fails at b,
  // when a has already been passed, so p must end up empty and not half merged; its old masses are
  // gone and a caller cannot retry on it.
  tight.max_bits_limit = 2;
  Arithmetic limited(tight, nullptr);
  const Status merged = p.add_sorted(batch({{U'b', r(1, 7)}}), limited);
  ASSERT_FALSE(merged);
  EXPECT_EQ(merged.error().message, "budget_exceeded_exact_bits");
  EXPECT_TRUE(p.entries().empty());
}

TEST_F(ProjectionTest, MergeAddsTheScaledMassesOfAnother) {
  Projection<Rational> into_x(U'x');
  ASSERT_TRUE(into_x.add(U'x', r(1), arithmetic_));
  Projection<Rational> other(U'x');
  ASSERT_TRUE(other.add(U'x', r(2), arithmetic_));
  // The factor applies to the other side only: 1 + 2 · 1/2 = 2.
  ASSERT_TRUE(into_x.merge(other, r(1, 2), arithmetic_));
  EXPECT_EQ(entries(into_x), (Entries{{U'x', r(2)}}));

  Projection<Rational> into_y(U'y');
  ASSERT_TRUE(into_y.add(U'y', r(1), arithmetic_));
  // The other projection holds only x, so nothing reaches y and its mass stays 1.
  ASSERT_TRUE(into_y.merge(other, r(1, 2), arithmetic_));
  EXPECT_EQ(entries(into_y), (Entries{{U'y', r(1)}}));

  Projection<Rational> sparse;
  ASSERT_TRUE(sparse.add_sorted(batch({{U'a', r(1)}, {U'c', r(1)}}), arithmetic_));
  Projection<Rational> more;
  ASSERT_TRUE(more.add_sorted(batch({{U'b', r(2)}, {U'c', r(4)}}), arithmetic_));
  // Each incoming mass is scaled before it is added: b gets 2/4 = 1/2 and c becomes 1 + 4/4 = 2.
  // The argument is moved from, so it is not used again.
  ASSERT_TRUE(sparse.merge(std::move(more), r(1, 4), arithmetic_));
  EXPECT_EQ(entries(sparse), (Entries{{U'a', r(1)}, {U'b', r(1, 2)}, {U'c', r(2)}}));
  ASSERT_TRUE(sparse.scale(r(2), arithmetic_));
  EXPECT_EQ(entries(sparse), (Entries{{U'a', r(2)}, {U'b', r(1)}, {U'c', r(4)}}));
}

TEST_F(ProjectionTest, RemoveZerosDropsOnlyZeroMassesOfASparseProjection) {
  Projection<Rational> p;
  ASSERT_TRUE(p.add_sorted(batch({{U'a', r(0)}, {U'b', r(1)}, {U'c', r(0)}}), arithmetic_));
  ASSERT_TRUE(p.remove_zeros(arithmetic_));
  EXPECT_EQ(entries(p), (Entries{{U'b', r(1)}}));
  // A single-character projection keeps its entry even at mass 0, so its one entry can be relied
  // on after the call.
  Projection<Rational> single(U'z');
  ASSERT_TRUE(single.remove_zeros(arithmetic_));
  EXPECT_EQ(entries(single), (Entries{{U'z', r(0)}}));

  Projection<Interval> intervals;
  ASSERT_TRUE(intervals.add(U'a', Interval::zero(), arithmetic_));
  ASSERT_TRUE(intervals.add(U'b', *Interval::ratio_u64(1, 3), arithmetic_));
  ASSERT_TRUE(intervals.remove_zeros(arithmetic_));
  ASSERT_EQ(intervals.entries().size(), 1u);
  EXPECT_EQ(intervals.entries().front().character, U'b');
}

TEST_F(ProjectionTest, ASetTokenStopsBeforeAnyScalarOperation) {
  Projection<Rational> p;
  ASSERT_TRUE(p.add_sorted(batch({{U'a', r(1)}, {U'b', r(2)}}), arithmetic_));
  ImeQueryToken token;
  token.cancel();
  ExactStats stats;
  Arithmetic cancelled(stats, &token);
  EXPECT_EQ(p.add(U'a', r(1), cancelled).error().message, "cancelled");
  EXPECT_EQ(p.add_sorted(batch({{U'a', r(1)}}), cancelled).error().message, "cancelled");
  Projection<Rational> q;
  // q is filled through arithmetic_, because the cancelled one could add nothing. Unlike the
  // failed merge above, a remove_zeros stopped by the token leaves both entries in place, the zero
  // one included.
  ASSERT_TRUE(q.add_sorted(batch({{U'a', r(0)}, {U'b', r(2)}}), arithmetic_));
  EXPECT_EQ(q.remove_zeros(cancelled).error().message, "cancelled");
  EXPECT_EQ(q.entries().size(), 2u);
  EXPECT_EQ(stats.arithmetic_ops, 0u);
}

TEST_F(ProjectionTest, RandomAddsAgreeWithAnOrderedMap) {
  std::mt19937 rng(8202);
  for (int round = 0; round < 50; ++round) {
    Projection<Rational> p;
    std::map<char32_t, Rational> reference;
    for (int i = 0; i < 60; ++i) {
      // Sixty rounds over 40 characters make repeats certain, so both the insert and the sum paths
      // run. A mass can be 0, and such an entry must stay in the projection just as it stays in
      // the map.
      const char32_t c = 0x4E00 + rng() % 40;
      const Rational mass = r(static_cast<long>(rng() % 9), static_cast<long>(1 + rng() % 7));
      if (rng() % 3 == 0) {
        // A sorted batch of two characters.
        const char32_t d = c + 1 + rng() % 5;
        ASSERT_TRUE(p.add_sorted(batch({{c, mass}, {d, mass}}), arithmetic_));
        for (const char32_t key : {c, d}) {
          // emplace leaves an existing value untouched and reports fresh as false; only then is
          // the mass added, otherwise a first mass would count twice.
          auto [at, fresh] = reference.emplace(key, mass);
          if (!fresh) at->second = *Rational::plus(at->second, mass, arithmetic_);
        }
      } else {
        ASSERT_TRUE(p.add(c, mass, arithmetic_));
        auto [at, fresh] = reference.emplace(c, mass);
        if (!fresh) at->second = *Rational::plus(at->second, mass, arithmetic_);
      }
    }
    // The map iterates in key order, so this compares the order of the characters as well as their
    // masses.
    EXPECT_EQ(entries(p), Entries(reference.begin(), reference.end()));
  }
}

TEST_F(ProjectionTest, AddEntrySumsMassesByState) {
  using source::Context;
  using source::WordId;
  std::map<Context, Rational> masses;
  // An empty optional orders before a filled one, which puts first ahead even though its last word
  // has the larger number, 3 against 1.
  const Context first{std::nullopt, WordId::lexicon(3)};
  const Context second{WordId::lexicon(3), WordId::lexicon(1)};
  ASSERT_TRUE(add_entry(masses, first, r(1, 2), arithmetic_));
  ASSERT_TRUE(add_entry(masses, first, r(1, 3), arithmetic_));
  ASSERT_TRUE(add_entry(masses, second, r(1), arithmetic_));
  ASSERT_EQ(masses.size(), 2u);
  EXPECT_EQ(masses.at(first), r(5, 6));
  EXPECT_EQ(masses.at(second), r(1));
  // States without a previous word come first.
  EXPECT_EQ(masses.begin()->first, first);
}

}  // namespace
}  // namespace ime::zh_prediction::numeric
