/*
 * Checks how a source adds the weighted unigram share of a filtered prefix to a projection, which
 * holds a mass per next character. The same cases run with exact rationals, which must match
 * exactly, and with intervals, which must enclose the exact result. Without update_existing,
 * characters that still have unigram mass are added or raised; with it, only held characters are
 * raised, and filtered ones appear with no added mass. A projection may also be limited to one
 * requested character.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gmpxx.h>

#include "base/query_token.h"
#include "certified/zh_prediction/numeric/projection.h"
#include "engine/zh_prediction/source/factor_fixture.h"

namespace ime::zh_prediction::source::testing {
namespace {

using numeric::Projection;

struct Share {
  char32_t character;
  // mpq_class does not reduce a numerator and denominator given as a pair, so write these
  // fractions in lowest terms.
  mpq_class mass;
};

// The extensions of 中 with 中国 (国 5) filtered out, so only 文 2 remains.
FilteredPrefix zhong_without_zhongguo() {
  FilteredPrefix prefix;
  prefix.index = std::make_shared<const PrefixIndex>(PrefixIndex{{{U'国', 5}, {U'文', 2}}, 5, 1, 3});
  prefix.removed = {{U'国', 5}};
  // Must agree with the groups and the removed mass: 5 + 2 - 5 = 2.
  prefix.remaining = 2;
  prefix.rejected = {1};
  return prefix;
}

class UnigramAdditionTest : public FactorTest {
 protected:
  template <class N>
  Projection<N> projection(std::optional<char32_t> requested, const std::vector<Share>& held) {
    Projection<N> made(requested);
    for (const Share& share : held) {
      N mass;
      if constexpr (std::is_same_v<N, Rational>) {
        mass = fraction(share.mass);
      } else {
        // Both parts are read as unsigned longs, so a share must not be negative and its parts
        // must fit.
        mass = Interval::ratio_u64(share.mass.get_num().get_ui(), share.mass.get_den().get_ui()).value();
      }
      // gtest's ASSERT macros work only in functions returning void, hence EXPECT in this helper.
      EXPECT_TRUE(made.add(share.character, std::move(mass), arithmetic).ok());
    }
    return made;
  }
};

TEST_F(UnigramAdditionTest, AddsTheRemainingUnigramShareOfEachCharacter) {
  const FilteredPrefix prefix = zhong_without_zhongguo();
  struct Case {
    const char* name;
    std::optional<char32_t> requested;
    std::vector<Share> before;
    bool update_existing;
    std::vector<Share> after;
  };
  // The weight is 1/2 and the stored total 30: 文 gains 1/2 × 2/30.
  const std::vector<Case> cases = {
      {"new characters only with remaining mass", std::nullopt, {}, false, {{U'文', {1, 30}}}},
      {"held characters keep their mass",
       std::nullopt,
       {{U'国', {1, 7}}, {U'文', {1, 3}}},
       false,
       {{U'国', {1, 7}}, {U'文', {11, 30}}}},
      {"a character without unigram mass is untouched",
       std::nullopt,
       {{U'人', {1, 7}}},
       false,
       {{U'人', {1, 7}}, {U'文', {1, 30}}}},
      // The filtered character is now held, at its n-gram mass; 文 has no
      // entry and stays implicit.
      {"update: the filtered character appears", std::nullopt, {}, true, {{U'国', 0}}},
      {"update: held characters gain",
       std::nullopt,
       {{U'文', {1, 3}}, {U'人', {1, 7}}},
       true,
       {{U'人', {1, 7}}, {U'国', 0}, {U'文', {11, 30}}}},
      {"single without remaining mass", U'国', {{U'国', {1, 7}}}, false, {{U'国', {1, 7}}}},
      {"single with remaining mass", U'文', {}, false, {{U'文', {1, 30}}}},
      {"update: single without remaining mass", U'国', {}, true, {{U'国', 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Projection<Rational> exact = projection<Rational>(c.requested, c.before);
    ASSERT_TRUE(source->add_unigram(exact, prefix, fraction(1, 2), c.update_existing, arithmetic).ok());
    // Fatal on a mismatch, because the loop indexes the entries by the expected size.
    ASSERT_EQ(exact.entries().size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(exact.entries()[i].character, c.after[i].character);
      EXPECT_EQ(exact.entries()[i].mass, fraction(c.after[i].mass));
    }

    Projection<Interval> enclosing = projection<Interval>(c.requested, c.before);
    ASSERT_TRUE(
        source
            ->add_unigram(enclosing, prefix, Interval::ratio_u64(1, 2).value(), c.update_existing, arithmetic)
            .ok());
    ASSERT_EQ(enclosing.entries().size(), c.after.size());
    for (std::size_t i = 0; i < c.after.size(); ++i) {
      EXPECT_EQ(enclosing.entries()[i].character, c.after[i].character);
      // An interval has rounded bounds, so only containment of the exact mass can be required.
      EXPECT_TRUE(encloses(enclosing.entries()[i].mass, fraction(c.after[i].mass)));
    }
  }
}

TEST_F(UnigramAdditionTest, StopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  // Only add_unigram gets this arithmetic. The projections are filled through the fixture's own,
  // so the setup itself is not cancelled.
  numeric::Arithmetic cancelled(exact_stats, &token);
  const FilteredPrefix prefix = zhong_without_zhongguo();
  for (const bool update_existing : {false, true}) {
    Projection<Rational> all = projection<Rational>(std::nullopt, {{U'文', {1, 3}}});
    const Status added = source->add_unigram(all, prefix, fraction(1, 2), update_existing, cancelled);
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().message, "cancelled");
    // 国 has no remaining mass to add, yet the call must still report the cancellation instead of
    // succeeding early.
    Projection<Rational> single = projection<Rational>(U'国', {});
    const Status single_added =
        source->add_unigram(single, prefix, fraction(1, 2), update_existing, cancelled);
    ASSERT_FALSE(single_added.ok());
    EXPECT_EQ(single_added.error().message, "cancelled");
  }
}

}  // namespace
}  // namespace ime::zh_prediction::source::testing
