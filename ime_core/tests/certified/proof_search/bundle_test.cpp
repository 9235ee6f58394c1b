/*
 * Checks the arithmetic that combines suffix bounds and the trees build_bundle makes from them.
 * The SuffixBounds tests repeat the expected sums with up after each addition and compare for
 * equality, so they pin the order of the additions as well as the result. The BuildBundle tests
 * share twelve arc suffixes and a node vector that build_bundle fills. The Choice it returns is
 * the root of the tree: an arc ordinal or an index into that vector.
 */
#include "certified/proof_search/bundle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/suffix_bounds.h"

namespace ime::proof_search {
namespace {

using proof_numeric::Suffix;
using proof_numeric::up;

Suffix suffix(std::uint64_t count, double value, double magnitude) {
  return *Suffix::create(count, value, magnitude);
}

TEST(SuffixBounds, ExtendGroupAddsTheUpperEndAndOneAddition) {
  // The interval (-4, -1.5) adds its upper end to the value but its larger absolute end, 4, to the
  // magnitude. Gamma depends on the count alone, so a suffix of 6 with zero parts has the same
  // one.
  const Suffix group = suffix(5, -2.0, 3.0);
  auto extended = extend_group(group, -4.0, -1.5);
  ASSERT_TRUE(extended.ok());
  EXPECT_EQ(extended->count, 6u);
  EXPECT_EQ(extended->value, *up(-2.0 + -1.5));
  EXPECT_EQ(extended->magnitude, *up(4.0 + 3.0));
  EXPECT_EQ(extended->gamma, suffix(6, 0, 0).gamma);
}

TEST(SuffixBounds, ArcSuffixAddsTwoSteps) {
  auto bound = arc_suffix(empty_suffix(), -3.0, -1.0, 0.25);
  ASSERT_TRUE(bound.ok());
  EXPECT_EQ(bound->count, 2u);
  EXPECT_EQ(bound->value, *up(*up(-1.0 + 0.25) + 0.0));
  EXPECT_EQ(bound->magnitude, *up(*up(0.25 + 3.0) + 0.0));
  // 1e308 + 1e308 is beyond the largest double, so the sum must come back as an error and not as
  // an infinite bound.
  EXPECT_EQ(arc_suffix(suffix(1, 1e308, 0), 0, 1e308, 0).error().message,
            "domain_error: nonfinite operation/certificate");
}

TEST(SuffixBounds, JoinTakesEachLargerPartAndIgnoresNan) {
  // The parts come from different sides: count 4 from the second, value -1 from the first, and
  // magnitude 5 because the other one is NaN.
  auto joined = join(suffix(2, -1.0, 5.0), suffix(4, -3.0, NAN));
  ASSERT_TRUE(joined.ok());
  EXPECT_EQ(joined->count, 4u);
  EXPECT_EQ(joined->value, -1.0);
  EXPECT_EQ(joined->magnitude, 5.0);
  EXPECT_EQ(joined->gamma, suffix(4, 0, 0).gamma);
}

class BuildBundle : public ::testing::Test {
 protected:
  // Values fall and magnitudes rise with the ordinal while counts cycle through 2, 3, 4, so the
  // parts of a joined bound can come from different arcs.
  void SetUp() override {
    for (std::uint64_t i = 0; i < 12; ++i)
      suffixes_.push_back(suffix(2 + i % 3, -static_cast<double>(i), i * 0.5));
  }
  std::vector<std::optional<Suffix>> suffixes_;
  std::vector<Bundle> bundles_;
};

TEST_F(BuildBundle, OneArcIsItsOwnTree) {
  const std::vector<std::uint64_t> one{4};
  auto root = build_bundle(one, suffixes_, bundles_, nullptr);
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(*root, Choice::arc(4));
  EXPECT_TRUE(bundles_.empty());
}

TEST_F(BuildBundle, ThreeArcsPutTheLargerHalfRight) {
  const std::vector<std::uint64_t> three{1, 5, 7};
  auto root = build_bundle(three, suffixes_, bundles_, nullptr);
  ASSERT_TRUE(root.ok());
  // The arcs split into {1} and {5, 7}. The pair is stored first as node 0, which makes the root
  // node 1.
  ASSERT_EQ(bundles_.size(), 2u);
  EXPECT_EQ(*root, Choice::bundle(1));
  EXPECT_EQ(bundles_[0].left, Choice::arc(5));
  EXPECT_EQ(bundles_[0].right, Choice::arc(7));
  EXPECT_EQ(bundles_[1].left, Choice::arc(1));
  EXPECT_EQ(bundles_[1].right, Choice::bundle(0));
  EXPECT_EQ(bundles_[1].first, 1u);
  EXPECT_EQ(bundles_[1].last, 7u);
  // Arc 1 gives the value -1, arc 7 the magnitude 7 * 0.5 = 3.5, and arc 5 the count 2 + 5 % 3 =
  // 4.
  EXPECT_EQ(bundles_[1].suffix.value, -1.0);
  EXPECT_EQ(bundles_[1].suffix.magnitude, 3.5);
  EXPECT_EQ(bundles_[1].suffix.count, 4u);
}

// For any number of arcs: k - 1 nodes, children before parents, ranges that
// delimit the leaves, and each node bounding both children.
TEST_F(BuildBundle, TreesOfAnySizeAreBalancedAndBoundTheirLeaves) {
  for (std::size_t k = 1; k <= suffixes_.size(); ++k) {
    SCOPED_TRACE(k);
    // Child indices count from the start of the vector, so nodes left from the previous k would
    // break both the size and the index checks.
    bundles_.clear();
    std::vector<std::uint64_t> ordinals(k);
    std::iota(ordinals.begin(), ordinals.end(), 0);
    auto root = build_bundle(ordinals, suffixes_, bundles_, nullptr);
    ASSERT_TRUE(root.ok());
    EXPECT_EQ(bundles_.size(), k - 1);
    for (std::size_t i = 0; i < bundles_.size(); ++i) {
      const Bundle& node = bundles_[i];
      auto range = [&](const Choice& c) {
        return c.is_arc() ? std::pair{c.index, c.index}
                          : std::pair{bundles_[c.index].first, bundles_[c.index].last};
      };
      auto bound = [&](const Choice& c) {
        return c.is_arc() ? *suffixes_[c.index] : bundles_[c.index].suffix;
      };
      for (const Choice& child : {node.left, node.right}) {
        if (!child.is_arc()) {
          EXPECT_LT(child.index, i);
        }
        EXPECT_GE(node.suffix.value, bound(child).value);
        EXPECT_GE(node.suffix.count, bound(child).count);
      }
      const auto [left_first, left_last] = range(node.left);
      const auto [right_first, right_last] = range(node.right);
      EXPECT_EQ(node.first, left_first);
      EXPECT_EQ(node.last, right_last);
      // Holds because the ordinals are consecutive here; with gaps, as in {1, 5, 7}, neighbouring
      // ranges need not touch.
      EXPECT_EQ(left_last + 1, right_first);
      EXPECT_LE(left_last - left_first, right_last - right_first);
    }
  }
}

TEST_F(BuildBundle, StopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  // A single arc needs no node, yet the token must still be honoured.
  const std::vector<std::uint64_t> one{0};
  EXPECT_EQ(build_bundle(one, suffixes_, bundles_, &token).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::proof_search
