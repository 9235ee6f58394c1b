/*
 * Exercises a pair count table that offers two views of the same data: a flat map that takes any
 * key with any count, and rows by first word that hold just the usable entries. Writes go in
 * through the flat side, and the rows are checked to follow after setting, incrementing, decaying
 * and clearing. Lookup by longest suffix then works on the rows.
 */
#include "user/user_model/personal_pairs.h"

#include <cmath>

#include <gtest/gtest.h>

namespace ime::user_model {
namespace {

TEST(PersonalPairs, SetFlatKeepsRowsToPositiveFiniteCountsOfWellFormedKeys) {
  PersonalPairs pairs;
  pairs.set_flat(pair_key("a", "b"), 2.0);
  pairs.set_flat(pair_key("a", "c"), 1.0);
  EXPECT_EQ(pairs.exact_row("a")->size(), 2u);
  // A zero stays in the flat view but takes "b" out of the row.
  pairs.set_flat(pair_key("a", "b"), 0.0);
  EXPECT_EQ(pairs.flat().at(pair_key("a", "b")), 0.0);
  EXPECT_FALSE(pairs.exact_row("a")->contains("b"));
  // NaN removes the last usable entry, and the row goes with it: exact_row gives null, not an
  // empty row.
  pairs.set_flat(pair_key("a", "c"), NAN);
  EXPECT_EQ(pairs.exact_row("a"), nullptr);
  for (const std::string& key : {std::string("nosep"), pair_key("", "b"), pair_key("a", "")}) {
    pairs.set_flat(key, 3.0);
    EXPECT_EQ(pairs.flat().at(key), 3.0);
  }
  EXPECT_TRUE(pairs.rows().empty());
  // The key is split at its first separator, so a second one belongs to the following word.
  pairs.set_flat(pair_key("x", "y\x1fz"), 1.0);
  EXPECT_EQ(pairs.exact_row("x")->at("y\x1fz"), 1.0);
  EXPECT_EQ(PersonalPairs::from_flat(pairs.flat()).rows(), pairs.rows());
}

TEST(PersonalPairs, IncrementsUpToTheCap) {
  PersonalPairs pairs;
  pairs.increment("a", "b", 1000.0);
  pairs.increment("a", "b", 1000.0);
  EXPECT_EQ(pairs.flat().at(pair_key("a", "b")), 2.0);
  pairs.set_flat(pair_key("a", "b"), 1000.0);
  // At the cap the count stays put: 1000, not 1001. Without a cap, as below, it goes on to 1001.
  pairs.increment("a", "b", 1000.0);
  EXPECT_EQ(pairs.flat().at(pair_key("a", "b")), 1000.0);
  pairs.increment("a", "b", std::nullopt);
  EXPECT_EQ(pairs.flat().at(pair_key("a", "b")), 1001.0);
  pairs.set_flat(pair_key("n", "n"), NAN);
  // Adding to NaN would give NaN again; the count ends at the cap of 7 instead.
  pairs.increment("n", "n", 7.0);
  EXPECT_EQ(pairs.flat().at(pair_key("n", "n")), 7.0);
}

TEST(PersonalPairs, DecayDropsCountsBelowTheThreshold) {
  auto pairs = PersonalPairs::from_flat(
      {{pair_key("a", "b"), 0.18}, {pair_key("a", "c"), 0.2}, {pair_key("a", "d"), NAN}});
  // 0.18 halves to 0.09 and is dropped, 0.2 halves to exactly 0.1 and is kept, and the NaN entry
  // goes as well.
  pairs.decay(0.5, 0.1);
  EXPECT_EQ(pairs.flat().size(), 1u);
  EXPECT_EQ(pairs.exact_row("a")->at("c"), 0.1);
  // Without a threshold nothing is too small: 0.1 becomes 0.05 and stays.
  pairs.decay(0.5, std::nullopt);
  EXPECT_EQ(pairs.flat().at(pair_key("a", "c")), 0.05);
  pairs.clear();
  EXPECT_TRUE(pairs.flat().empty());
  EXPECT_TRUE(pairs.rows().empty());
}

TEST(PersonalPairs, LongestSuffixRowNeedsChineseCharactersOnly) {
  // 我爱你 ("I love you"), with rows for 爱你 and 你 and for a Latin suffix.
  auto pairs = PersonalPairs::from_flat({{pair_key("\xe7\x88\xb1\xe4\xbd\xa0", "x"), 1.0},
                                         {pair_key("\xe4\xbd\xa0", "y"), 1.0},
                                         {pair_key("a\xe4\xbd\xa0", "z"), 1.0}});
  // The whole text has no row, so the search shortens it from the front; 爱你 is found before the
  // shorter 你.
  const auto found = pairs.longest_suffix_row("\xe6\x88\x91\xe7\x88\xb1\xe4\xbd\xa0");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->first, "\xe7\x88\xb1\xe4\xbd\xa0");
  EXPECT_TRUE(found->second->contains("x"));
  // The row for "a你" is a longer match but is passed over because of its Latin letter, which
  // leaves 你.
  const auto latin = pairs.longest_suffix_row("ba\xe4\xbd\xa0");
  ASSERT_TRUE(latin.has_value());
  EXPECT_EQ(latin->first, "\xe4\xbd\xa0");
  EXPECT_FALSE(pairs.longest_suffix_row("").has_value());
  EXPECT_FALSE(pairs.longest_suffix_row("abc").has_value());
}

}  // namespace
}  // namespace ime::user_model
