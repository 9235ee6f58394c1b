/*
 * Runs a Bundle through create, pop and refresh on small hand-built roots and checks which
 * children come out, in what order and with what mass. Children come from two streams, the
 * observed weights and the static counts, and the bundle merges them from the largest bound down.
 * make_root builds a root whose support counts match its streams, make_bundle opens a bundle on
 * it, and drain empties that bundle. A pop can leave the bundle stale, and it must then be
 * refreshed with the root before the next pop. Most weights are exact binary fractions, so
 * expected intervals can be compared for equality.
 */
#include "certified/zh_prediction/search/bundle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "certified/zh_prediction/kernel/prepare.h"
#include "certified/zh_prediction/search/search_counters.h"

namespace ime::zh_prediction::search {
namespace {

using kernel::FirstCharacter;
using kernel::Root;
using scaled::Interval;

// The whole message is compared, so the numeric layer's wording has to reach the caller of create
// unchanged.
constexpr const char* kUnproven = "numerically_unproven: denominator lower bound is zero";

Interval point(double x) { return *Interval::from_f64_exact(x); }
// Takes the lower end of one point and the upper end of the other, so span(0.0, 1.0) covers both
// ends. Nothing here checks that lo is not above hi.
Interval span(double lo, double hi) { return {point(lo).lo, point(hi).hi}; }

// A prepared root with the support counts the kernel gives it: every
// observed child with weight, and every static character of positive count
// that is not observed, as long as the static weight is not zero.
Root make_root(std::map<char32_t, Interval> observed, std::vector<FirstCharacter> statics = {},
               std::uint64_t static_total = 1, Interval static_weight = Interval::zero(),
               Interval normaliser = Interval::one()) {
  Root root;
  root.explicit_masses = std::move(observed);
  root.unigram_total = static_total;
  root.unigram_scale = static_weight;
  root.total = normaliser;
  for (const auto& [character, weight] : root.explicit_masses) {
    // The conditional picks one of the two counters and the increment applies to that one. The
    // split at 0x10000 is where a character starts to need two UTF-16 units, which lets a bundle
    // with one unit left leave out the whole astral count.
    if (!Interval::is_zero(weight)) ++(character < 0x10000 ? root.bmp_support : root.astral_support);
  }
  if (!Interval::is_zero(static_weight)) {
    for (const auto& [character, count] : statics) {
      // The lookup ignores the weight, so an observed character of weight zero still hides its
      // static entry and is counted in neither loop.
      if (count > 0 && !root.explicit_masses.contains(character))
        ++(character < 0x10000 ? root.bmp_support : root.astral_support);
    }
  }
  // The list is moved away only here because the loop above still reads it. Its order is kept, and
  // the tests write their static characters by descending count.
  root.first_characters = std::make_shared<const std::vector<FirstCharacter>>(std::move(statics));
  return root;
}

// The node number 7, the node mass of one and the sequence 3 are fixed here. The root and budget
// must leave at least one child, because the result is unwrapped twice, first the Result and then
// the optional inside it. A test that expects an error or no bundle calls Bundle::create itself.
Bundle make_bundle(const Root& root, SearchCounters& counters, std::uint64_t budget = 64) {
  auto created = Bundle::create(7, root, Interval::one(), budget, 3, nullptr, counters);
  EXPECT_TRUE(created) << created.error().message;
  EXPECT_TRUE(created && created->has_value());
  return std::move(**created);
}

// Pops every child, refreshing a stale bundle first, and ends with the
// final refresh that must find no child left. The first error ends it.
struct Drained {
  std::vector<BundleChild> children;
  std::vector<std::size_t> stale_after;  // pop counts after which the bundle was stale
  std::optional<std::string> error;
};

// Works on the caller's bundle, so a test can go on to probe the emptied or failed bundle.
// Children popped before an error stay in the result, which lets a test check how far the bundle
// got.
Drained drain(Bundle& bundle, const Root& root, SearchCounters& counters) {
  Drained out;
  while (bundle.support() > 0) {
    if (!bundle.fresh()) {
      if (auto refreshed = bundle.refresh(root, nullptr, counters); !refreshed) {
        out.error = refreshed.error().message;
        return out;
      }
    }
    auto popped = bundle.pop(nullptr, counters);
    if (!popped) {
      out.error = popped.error().message;
      return out;
    }
    out.children.push_back(*popped);
    // Freshness is read right after the pop, before the next turn of the loop repairs it. The
    // recorded number is the count of children so far, so 16 means that the sixteenth pop left the
    // bundle stale.
    if (!bundle.fresh()) out.stale_after.push_back(out.children.size());
  }
  // Support has reached zero here, but a static pop does not reveal whether another static child
  // follows. This refresh is what would expose one left over.
  if (auto refreshed = bundle.refresh(root, nullptr, counters); !refreshed)
    out.error = refreshed.error().message;
  return out;
}

std::u32string characters(const std::vector<BundleChild>& children) {
  std::u32string out;
  for (const auto& child : children) out.push_back(child.character);
  return out;
}

TEST(Bundle, ObservedChildrenPassThroughWindowsOfSixteen) {
  struct Case {
    std::uint32_t children;
    std::vector<std::size_t> stale_after;  // only a window that could not hold every child left runs dry
    std::uint64_t window_probes;           // the children left at each fill
  };
  const Case cases[] = {
      {40, {16, 32}, 40 + 24 + 8},
      {32, {16}, 32 + 16},
      {17, {16}, 17 + 1},
      {16, {}, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    // Weights 1/1024 .. n/1024, shuffled over the characters.
    std::map<char32_t, Interval> observed;
    std::vector<std::pair<double, char32_t>> by_weight;
    for (std::uint32_t i = 0; i < c.children; ++i) {
      // The factor 7 shares no divisor with 40, 32, 17 or 16, so each weight from 1 to n occurs
      // once. With 16 children the numerators start 1, 8, 15, 6. A case whose count is a multiple
      // of 7 would repeat weights, and the expected order below would then break ties by
      // descending character, the opposite of the bundle's rule.
      const double weight = ((i * 7) % c.children + 1) / 1024.0;
      observed.emplace(0x4E00 + i, point(weight));
      by_weight.emplace_back(weight, 0x4E00 + i);
    }
    // Sorting through reverse iterators leaves the vector in descending order, heaviest child
    // first.
    std::sort(by_weight.rbegin(), by_weight.rend());
    std::u32string expected;
    for (const auto& [weight, character] : by_weight) expected.push_back(character);

    const Root root = make_root(observed);
    SearchCounters counters;
    Bundle bundle = make_bundle(root, counters);
    EXPECT_EQ(bundle.support(), c.children);
    EXPECT_EQ(bundle.node(), 7u);
    EXPECT_EQ(bundle.sequence(), 3u);
    const Drained drained = drain(bundle, root, counters);
    ASSERT_FALSE(drained.error) << *drained.error;

    EXPECT_EQ(characters(drained.children), expected);
    for (std::size_t i = 0; i < drained.children.size(); ++i) {
      EXPECT_EQ(drained.children[i].mass, point(by_weight[i].first));
      // With a normaliser and a node mass of one, the mass is the weight itself and the bound is
      // 64 times it. For 40 children the first bound is 40/1024 × 64 = 2.5.
      EXPECT_EQ(drained.children[i].bound, point(by_weight[i].first * 64).hi);
    }
    EXPECT_EQ(drained.stale_after, c.stale_after);
    // With 17 children the first fill looks at 17 and the second at the single one left, 18 in
    // all.
    EXPECT_EQ(counters.window_probes, c.window_probes);
    EXPECT_EQ(counters.children_at_creation, c.children);
    EXPECT_EQ(counters.observed_pops, c.children);
    EXPECT_EQ(counters.static_pops, 0u);

    // Popping the last child leaves no head and no support.
    EXPECT_FALSE(bundle.head().has_value());
    EXPECT_EQ(bundle.pop(nullptr, counters).error().message, kBundleSupportUnderflow);
  }
}

TEST(Bundle, EqualBoundsComeOutByAscendingCharacterAcrossStreams) {
  // Every child has mass exactly 1/4, whichever stream holds it.
  const Root root =
      make_root({{U'七', point(0.25)}, {U'乙', point(0.25)}}, {{U'丁', 1}, {U'乃', 1}}, 4, Interval::one());
  SearchCounters counters;
  Bundle bundle = make_bundle(root, counters);
  const Drained drained = drain(bundle, root, counters);
  ASSERT_FALSE(drained.error) << *drained.error;
  // By code point the order is 丁 4E01, 七 4E03, 乃 4E43, 乙 4E59, so the output has to alternate
  // between the static and the observed stream. Draining one stream before the other would give a
  // different string.
  EXPECT_EQ(characters(drained.children), U"丁七乃乙");
  for (const auto& child : drained.children) EXPECT_EQ(child.mass, point(0.25));
  EXPECT_EQ(counters.observed_pops, 2u);
  EXPECT_EQ(counters.static_pops, 2u);
}

TEST(Bundle, StaticCharacterAlsoObservedComesOutOnlyWithItsObservedWeight) {
  struct Case {
    const char* name;
    Interval observed_weight;
    std::u32string expected;
  };
  const Case cases[] = {
      {"observed weight", point(0.125), U"山火"},
      {"zero observed weight", Interval::zero(), U"山"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The static share of 火 would be 50/100, ahead of 山 at 30/100. Its observed weight of 1/8 puts
    // it behind 山 instead, so the order alone shows which weight was used.
    const Root root =
        make_root({{U'火', c.observed_weight}}, {{U'火', 50}, {U'山', 30}}, 100, Interval::one());
    SearchCounters counters;
    Bundle bundle = make_bundle(root, counters);
    EXPECT_EQ(bundle.support(), c.expected.size());
    const Drained drained = drain(bundle, root, counters);
    ASSERT_FALSE(drained.error) << *drained.error;
    EXPECT_EQ(characters(drained.children), c.expected);
    // 30/100 has no exact binary form, so the expected interval is built from the same ratio
    // instead of from a double.
    EXPECT_EQ(drained.children[0].mass, *Interval::ratio_u64(30, 100));
    if (c.expected.size() > 1) {
      EXPECT_EQ(drained.children[1].mass, point(0.125));
    }
    // The hidden 火 entry is still read before it is skipped, so it counts as scanned in both
    // cases.
    EXPECT_EQ(counters.static_entries_scanned, 2u);
  }
}

TEST(Bundle, CharactersAboveFfffNeedTwoUnitsLeft) {
  // The masses are 1/2, 1/4, 20/100 and 10/100, with one astral character in each stream. A budget
  // of 1 must therefore drop a child from both streams, and support falls from 4 to 2.
  const Root root = make_root({{U'𠀀', point(0.5)}, {U'日', point(0.25)}}, {{U'𠀁', 20}, {U'山', 10}}, 100,
                              Interval::one());
  struct Case {
    std::uint64_t budget;
    std::u32string expected;
  };
  const Case cases[] = {{64, U"𠀀日𠀁山"}, {2, U"𠀀日𠀁山"}, {1, U"日山"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    SearchCounters counters;
    Bundle bundle = make_bundle(root, counters, c.budget);
    EXPECT_EQ(bundle.support(), c.expected.size());
    const Drained drained = drain(bundle, root, counters);
    ASSERT_FALSE(drained.error) << *drained.error;
    EXPECT_EQ(characters(drained.children), c.expected);
    // This counter covers observed children only. A budget of 1 leaves 日, while the static 山 is
    // not included.
    EXPECT_EQ(counters.children_at_creation, c.budget >= 2 ? 2u : 1u);
  }
}

TEST(Bundle, NoUnitLeftGivesNoBundle) {
  const Root root = make_root({{U'日', point(0.25)}}, {{U'山', 10}}, 100, Interval::one());
  SearchCounters counters;
  // Running out of units is a normal end of a branch, so the call succeeds and the optional inside
  // it is empty.
  const auto created = Bundle::create(0, root, Interval::one(), 0, 1, nullptr, counters);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_FALSE(created->has_value());
}

TEST(Bundle, ZeroWeightsHandOutNothing) {
  // A zero static weight empties the static stream; a zero observed weight
  // or a zero count drops that child.
  struct Case {
    const char* name;
    Interval static_weight;
    std::u32string expected;
    std::uint64_t static_entries_scanned;
  };
  const Case cases[] = {
      {"zero static weight", Interval::zero(), U"日", 0},
      {"static weight", point(1.5), U"山日", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the static weight at 1.5, 山 comes to 10/15 × 1.5 = 1 and goes ahead of 日 at 1/2. The
    // entry for 木 is read and dropped for its zero count, which makes two scanned entries.
    const Root root = make_root({{U'日', point(0.5)}, {U'月', Interval::zero()}}, {{U'山', 10}, {U'木', 0}},
                                15, c.static_weight);
    SearchCounters counters;
    Bundle bundle = make_bundle(root, counters);
    EXPECT_EQ(bundle.support(), c.expected.size());
    const Drained drained = drain(bundle, root, counters);
    ASSERT_FALSE(drained.error) << *drained.error;
    EXPECT_EQ(characters(drained.children), c.expected);
    EXPECT_EQ(counters.static_entries_scanned, c.static_entries_scanned);
    EXPECT_EQ(counters.children_at_creation, 1u);
  }

  // Here the one observed child has weight zero and there are no static characters. Support is
  // zero and both streams are empty, so they agree and the result is no bundle, not an error.
  SearchCounters none;
  const auto empty =
      Bundle::create(0, make_root({{U'月', Interval::zero()}}), Interval::one(), 64, 1, nullptr, none);
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_FALSE(empty->has_value());
}

TEST(Bundle, ChildMassesScaleTheNodeMassAndBoundSixtyFourTimesIt) {
  const Root root = make_root({{U'日', point(0.75)}}, {{U'山', 3}}, 8, point(0.5), point(2.0));
  SearchCounters counters;
  // The node mass differs from one here, so make_bundle cannot be used.
  auto created = Bundle::create(0, root, point(0.5), 64, 1, nullptr, counters);
  ASSERT_TRUE(created && created->has_value());
  const Drained drained = drain(**created, root, counters);
  ASSERT_FALSE(drained.error) << *drained.error;
  ASSERT_EQ(drained.children.size(), 2u);
  // 0.75 / 2 × 0.5, and 3/8 × 0.5 / 2 × 0.5.
  EXPECT_EQ(drained.children[0].mass, point(0.1875));
  // 0.1875 × 64 = 12, and for the static child below 0.046875 × 64 = 3.
  EXPECT_EQ(drained.children[0].bound, point(12.0).hi);
  EXPECT_EQ(drained.children[1].mass, point(0.046875));
  EXPECT_EQ(drained.children[1].bound, point(3.0).hi);
}

TEST(Bundle, StaticPopsLeaveTheBundleStaleUntilRefreshed) {
  const Root root = make_root({}, {{U'山', 30}, {U'木', 10}}, 40, Interval::one());
  SearchCounters counters;
  Bundle bundle = make_bundle(root, counters);
  ASSERT_TRUE(bundle.head().has_value());
  EXPECT_EQ(bundle.head()->character, U'山');

  EXPECT_EQ(bundle.pop(nullptr, counters)->character, U'山');
  // The next static child is not known without the root; the popped head
  // stays as the bound of what is left.
  EXPECT_FALSE(bundle.fresh());
  EXPECT_EQ(bundle.head()->character, U'山');
  EXPECT_EQ(bundle.support(), 1u);
  EXPECT_EQ(bundle.pop(nullptr, counters).error().message, kUnresolvedFanoutHead);
  // The refused pop took nothing from the support, so the caller can refresh and try again.
  EXPECT_EQ(bundle.support(), 1u);

  ASSERT_TRUE(bundle.refresh(root, nullptr, counters));
  EXPECT_TRUE(bundle.fresh());
  EXPECT_EQ(bundle.head()->character, U'木');
  EXPECT_EQ(bundle.pop(nullptr, counters)->character, U'木');
  EXPECT_EQ(bundle.support(), 0u);
  // Even with no support left the bundle is stale after a static pop. The refresh below finds the
  // stream finished and clears the old head.
  EXPECT_FALSE(bundle.fresh());
  ASSERT_TRUE(bundle.refresh(root, nullptr, counters));
  EXPECT_FALSE(bundle.head().has_value());
  EXPECT_EQ(bundle.pop(nullptr, counters).error().message, kBundleSupportUnderflow);
  EXPECT_EQ(counters.static_pops, 2u);
  // Two entries over the creation and both refreshes: the scan goes on from where it stopped and
  // does not start again.
  EXPECT_EQ(counters.static_entries_scanned, 2u);
}

TEST(Bundle, SupportCountsThatDisagreeWithTheStreamsFail) {
  struct Case {
    const char* name;
    int bmp_change;
    std::size_t popped;  // children handed out before the failure
  };
  const Case cases[] = {
      {"one support too many", +1, 3},
      {"one support too few", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Root root = make_root({{U'日', point(0.5)}, {U'月', point(0.25)}}, {{U'山', 10}}, 100, Interval::one());
    // The true support is 3. At 4, all three children come out and the next refresh finds no child
    // for the one still counted. At 2, handing out 月 would bring the support to zero while 山 is
    // still waiting, so that pop fails and 日 is the only child out.
    root.bmp_support += c.bmp_change;
    SearchCounters counters;
    Bundle bundle = make_bundle(root, counters);
    const Drained drained = drain(bundle, root, counters);
    ASSERT_TRUE(drained.error);
    EXPECT_EQ(*drained.error, kBundleSupportDisagrees);
    EXPECT_EQ(drained.children.size(), c.popped);
    // A bundle that failed its check hands out nothing more.
    EXPECT_EQ(bundle.pop(nullptr, counters).error().message, kUnresolvedFanoutHead);
  }

  // The same kind of root gives no bundle when its support is zero. Claiming one child that the
  // streams do not have turns that into an error at creation.
  Root empty = make_root({{U'日', Interval::zero()}});
  empty.bmp_support = 1;
  SearchCounters counters;
  EXPECT_EQ(Bundle::create(0, empty, Interval::one(), 64, 1, nullptr, counters).error().message,
            kBundleSupportDisagrees);
}

TEST(Bundle, NumericFailuresPassThrough) {
  SearchCounters counters;
  // A normaliser that may be zero cannot divide a weight. The second root reaches the same message
  // through a static total of zero.
  const Root unbounded = make_root({{U'日', point(0.5)}}, {}, 1, Interval::zero(), span(0.0, 1.0));
  EXPECT_EQ(Bundle::create(0, unbounded, Interval::one(), 64, 1, nullptr, counters).error().message,
            kUnproven);
  const Root no_total = make_root({}, {{U'山', 10}}, 0, Interval::one());
  EXPECT_EQ(Bundle::create(0, no_total, Interval::one(), 64, 1, nullptr, counters).error().message,
            kUnproven);
}

TEST(Bundle, InvertedWeightStopsTheProcess) {
  Root root = make_root({{U'日', point(0.5)}});
  // The weight is replaced after make_root has counted it, so the support still says one child.
  // The lower end is 1/2 and the upper end 1/4.
  root.explicit_masses[U'日'] = Interval{point(0.5).lo, point(0.25).hi};
  SearchCounters counters;
  // The statement runs in a child process that must die with this text on its error output. An
  // inverted interval is a broken invariant, so no error is returned for it.
  EXPECT_DEATH((void)Bundle::create(0, root, Interval::one(), 64, 1, nullptr, counters),
               "scaled interval endpoints are inverted");
}

TEST(Bundle, FiredTokenCancelsEveryOperation) {
  const Root root = make_root({{U'日', point(0.5)}}, {{U'山', 10}, {U'木', 5}}, 15, Interval::one());
  ImeQueryToken token;
  SearchCounters counters;
  auto created = Bundle::create(0, root, Interval::one(), 64, 1, &token, counters);
  ASSERT_TRUE(created && created->has_value());
  Bundle& bundle = **created;
  // 山 has 10/15, more than the 1/2 of 日, so this pop is a static one and leaves the bundle stale.
  ASSERT_TRUE(bundle.pop(&token, counters));
  token.cancel();
  // The stale bundle would otherwise answer with the unresolved head error, so the token has to be
  // checked before the freshness.
  EXPECT_EQ(bundle.pop(&token, counters).error().message, "cancelled");
  EXPECT_EQ(bundle.refresh(root, &token, counters).error().message, "cancelled");
  // Three children less the one popped before the token fired: the cancelled calls changed
  // nothing.
  EXPECT_EQ(bundle.support(), 2u);
  EXPECT_EQ(Bundle::create(0, root, Interval::one(), 64, 1, &token, counters).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::zh_prediction::search
