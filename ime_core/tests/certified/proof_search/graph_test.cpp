/*
 * Checks Graph on lattices small enough to work out by hand: which inputs it refuses, which arcs
 * and positions it keeps, and which bounds it gives. Most tests build a graph through GraphFixture
 * and compare its bounds with the same sums made by arc_suffix or extend_group. Bounds are looked
 * up by position and previous word, and a pair that no path produces has no state. The default
 * layer covers all complete paths, the literal layer those without a swap arc and the need-swap
 * layer those that still have one ahead. The last test pins the statistics.
 */
#include "certified/proof_search/graph.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "certified/proof_search/suffix_bounds.h"
#include "graph_fixture.h"
#include "statistics_check.h"

namespace ime::proof_search {
namespace {

using testing::arc;
using testing::GraphFixture;
using testing::numbered;

constexpr std::uint8_t kSwap = Arc::kSwapFlag;

// Lengths 0 and 65536 lie just outside the accepted range, whose upper end 65535 is built in the
// next test. Mode mask 4 is one above the fixture's default of 3.
TEST(Graph, RefusesBadHeaders) {
  const GraphFixture fixture;
  EXPECT_EQ(fixture.build(0, {}).error().message, "domain_error: graph header");
  EXPECT_EQ(fixture.build(65536, {}).error().message, "domain_error: graph header");
  EXPECT_EQ(fixture.build(2, {}, {}, 4).error().message, "domain_error: graph header");
}

TEST(Graph, TheLongestLatticeWithoutArcsReachesOnlyItsEnd) {
  const GraphFixture fixture;
  auto graph = fixture.build(65535, {});
  ASSERT_TRUE(graph.ok()) << graph.error().message;
  EXPECT_EQ(graph->positions(), 65535u);
  EXPECT_EQ(graph->carry(), 77u);
  EXPECT_EQ(graph->live_arcs(), 0u);
  // The end reaches itself with no arcs, while position 0 has no way forward and so gets neither a
  // state nor a choice.
  EXPECT_TRUE(graph->reachable()[65535]);
  EXPECT_FALSE(graph->reachable()[0]);
  EXPECT_EQ(graph->layer(LayerKind::kDefault).state_count(), 0u);
  EXPECT_FALSE(graph->qualified_choice(LayerKind::kDefault, 0));
  // Bit 0 stands for the empty path: no flags and no arcs.
  EXPECT_EQ(graph->complete_support()[65535], 1u);
}

TEST(Graph, RefusesBadArcs) {
  struct Case {
    const char* name;
    std::vector<Arc> arcs;
    const char* message;
  };
  std::vector<Arc> shifted = numbered({arc(0, 1, 0), arc(1, 2, 0), arc(0, 2, 1)});
  // Ordinals must start at 0 because they index the arc list; here they run 1, 2, 3.
  for (Arc& a : shifted) ++a.ordinal;
  // Spoils the second arc of a lattice that is otherwise valid for n = 2, so a refusal can be put
  // down to that one change.
  auto broken = [](auto change) {
    std::vector<Arc> arcs = numbered({arc(0, 1, 0), arc(1, 2, 1)});
    change(arcs[1]);
    return arcs;
  };
  const Case cases[] = {
      {"ordinals from 1", shifted, "domain_error: graph arc"},
      {"end beyond n", broken([](Arc& a) { a.end = 3; }), "domain_error: graph arc"},
      {"start at end", broken([](Arc& a) { a.start = 2; }), "domain_error: graph arc"},
      {"empty text", broken([](Arc& a) { a.text.clear(); }), "domain_error: graph arc"},
      {"mode 4", broken([](Arc& a) { a.mode = 4; }), "domain_error: graph arc"},
      {"flags 16", broken([](Arc& a) { a.flags = 16; }), "domain_error: graph arc"},
      {"nan bonus", broken([](Arc& a) { a.bonus = NAN; }), "domain_error: nonfinite operation/certificate"},
      {"word without interval", broken([](Arc& a) { a.word = 4; }),
       "domain_error: missing complete word interval"},
  };
  // The fixture has intervals for words 0 to 3, which makes word 4 the first one without an
  // interval.
  const GraphFixture fixture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto graph = fixture.build(2, c.arcs);
    ASSERT_FALSE(graph.ok());
    EXPECT_EQ(graph.error().message, c.message);
  }
}

TEST(Graph, SortsArcsByOrdinal) {
  std::vector<Arc> arcs = numbered({arc(0, 1, 0), arc(1, 2, 1)});
  // The ordinals travel with the arcs, so the list now reads 1, 0 and the graph has to restore the
  // order before it can index by ordinal.
  std::swap(arcs[0], arcs[1]);
  auto graph = GraphFixture().build(2, arcs);
  ASSERT_TRUE(graph.ok()) << graph.error().message;
  EXPECT_EQ(graph->arcs()[0].word, 0u);
  EXPECT_EQ(graph->live_arcs(), 2u);
}

TEST(Graph, KeepsArcsOfRefusedModesUnused) {
  auto graph = GraphFixture().build(1, numbered({arc(0, 1, 0), arc(0, 1, 1, 0, 0, 2)}), {}, 1);
  ASSERT_TRUE(graph.ok());
  // A refused arc stays in the list so that ordinals keep matching places. It is left out of
  // outgoing and has no pending bound, so asking for one is an error.
  EXPECT_EQ(graph->arcs().size(), 2u);
  EXPECT_EQ(graph->outgoing()[0], std::vector<std::uint64_t>{0});
  EXPECT_TRUE(graph->qualified_arc_supported(LayerKind::kDefault, 0));
  EXPECT_FALSE(graph->qualified_arc_supported(LayerKind::kDefault, 1));
  EXPECT_EQ(graph->recent_pending(std::nullopt, 1).error().message, "missing default arc suffix");
}

TEST(Graph, GivesNoStartStateWhenTheStartCannotReachTheEnd) {
  // 1 -> 2 only: position 0 is a dead end.
  auto graph = GraphFixture().build(2, numbered({arc(1, 2, 0), arc(0, 1, 1, 0, 0, 3)}), {}, 0);
  ASSERT_TRUE(graph.ok());
  EXPECT_FALSE(graph->reachable()[0]);
  EXPECT_TRUE(graph->layer(LayerKind::kDefault).recent_states[0].empty());
  // The two lookups report a missing state differently: state_suffix fails, while qualified_suffix
  // succeeds with an empty optional. The outer dereference below opens the Result, and the check
  // is on the optional inside.
  EXPECT_EQ(graph->state_suffix(0, std::nullopt).error().message, "missing admitted recent-word state");
  EXPECT_FALSE(*graph->qualified_suffix(LayerKind::kDefault, 0, std::nullopt));
}

// Each position holds a bit set of the ways to complete a path from it. The bit is 3 * q + r,
// where q is the union of the arc flags and r the number of arcs, capped at 2. One arc with flags
// 1 gives 3 * 1 + 1 = 4; two such arcs give 3 * 1 + 2 = 5, since 1 | 1 is still 1. Flags stay
// below 16, so the highest bit is 3 * 15 + 2 = 47 and fits in 64.
TEST(Graph, RecordsTheFlagsAndLengthsOfCompletingPaths) {
  auto one = GraphFixture().build(2, numbered({arc(0, 2, 0, 0, 1)}));
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one->complete_support()[0], std::uint64_t{1} << 4);
  auto two = GraphFixture().build(2, numbered({arc(0, 1, 0, 0, 1), arc(1, 2, 0, 0, 1)}));
  ASSERT_TRUE(two.ok());
  EXPECT_EQ(two->complete_support()[0], std::uint64_t{1} << 5);
  EXPECT_EQ(two->complete_support()[1], std::uint64_t{1} << 4);
  // Flags 8 on one arc and 1 on the next: q = 9, two or more arcs.
  auto mixed = GraphFixture().build(3, numbered({arc(0, 1, 0, 0, 8), arc(1, 2, 0, 0, 1), arc(2, 3, 0)}));
  ASSERT_TRUE(mixed.ok());
  EXPECT_EQ(mixed->complete_support()[0], std::uint64_t{1} << (3 * 9 + 2));
}

TEST(Graph, GroupsArcsOfOneWordAtAPosition) {
  const GraphFixture fixture;
  auto same = fixture.build(1, numbered({arc(0, 1, 2, -0.5), arc(0, 1, 2, 0.25)}));
  auto different = fixture.build(1, numbered({arc(0, 1, 2), arc(0, 1, 3)}));
  ASSERT_TRUE(same.ok() && different.ok());
  EXPECT_EQ(nlohmann::json::parse(same->statistics())["recent_word_groups"], 1);
  EXPECT_EQ(nlohmann::json::parse(different->statistics())["recent_word_groups"], 2);
  // The group of word 2 takes the larger bonus of its arcs.
  const auto interval = GraphFixture::complete(2);
  // Word 2 has the upper end -1.2, so the group's value is about 0.25 - 1.2 = -0.95. The bonus is
  // added before the interval, as the graph does for groups; another order could round
  // differently.
  auto expected = extend_group(*with_bonus(empty_suffix(), 0.25), interval.lo, interval.hi);
  EXPECT_EQ(same->state_suffix(0, std::nullopt)->value, expected->value);
}

TEST(Graph, StatesWithoutOverridesHaveEmptyRows) {
  // The override applies to word 1 after word 3, but the state at position 1 follows word 0. It
  // therefore counts as an interval, yet no row entry is visited for it.
  auto graph = GraphFixture().build(2, numbered({arc(0, 1, 0), arc(1, 2, 1)}), {{{3, 1}, {-2, 0}}});
  ASSERT_TRUE(graph.ok());
  const BoundLayer& layer = graph->layer(LayerKind::kDefault);
  const RecentState* state = layer.state(1, 0);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->sparse_len, 0u);
  const auto stats = nlohmann::json::parse(graph->statistics());
  EXPECT_EQ(stats["sparse_nonempty_rows"], 0);
  EXPECT_EQ(stats["recent_override_intervals"], 1);
  EXPECT_EQ(stats["exception_row_entries_visited"], 0);
}

TEST(Graph, OverridesGiveStatesSparseRows) {
  // After word 0, word 1 may score up to 0 instead of its complete -1.1.
  auto graph = GraphFixture().build(2, numbered({arc(0, 1, 0), arc(1, 2, 1, 0.5), arc(1, 2, 2)}),
                                    {{{0, 1}, {-2, 0}}, {{0, 3}, {-2, 0}}});
  ASSERT_TRUE(graph.ok()) << graph.error().message;
  const BoundLayer& layer = graph->layer(LayerKind::kDefault);
  const RecentState* state = layer.state(1, 0);
  ASSERT_NE(state, nullptr);
  // Word 0 has two overrides, for words 1 and 3, but no arc of word 3 starts at position 1. The
  // row keeps the one entry that matches.
  EXPECT_EQ(state->sparse_len, 1u);
  EXPECT_EQ(layer.sparse_index[state->sparse_start], 1u);
  const auto overridden = arc_suffix(empty_suffix(), -2, 0, 0.5);
  // A row of one entry takes two tree slots: the leaf sits in the second, and the first holds
  // minus infinity, which cannot raise a maximum.
  EXPECT_EQ(layer.sparse_tree[state->tree_start + 1].value, overridden->value);
  EXPECT_EQ(layer.sparse_tree[state->tree_start].value, -INFINITY);
  // The state takes the best of its groups: word 1 with 0 + 0.5 beats word 2 with -1.2.
  EXPECT_EQ(state->suffix.value, extend_group(*with_bonus(empty_suffix(), 0.5), -2, 0)->value);

  auto pending = graph->recent_pending(0, 1);
  ASSERT_TRUE(pending.ok());
  EXPECT_EQ(pending->value, overridden->value);
  // Without a context the pending bound falls back to the complete interval, about -1.1 + 0.5 =
  // -0.6, against 0.5 after word 0. No state needs to exist for this lookup.
  EXPECT_LT(graph->recent_pending(std::nullopt, 1)->value, pending->value);

  const auto stats = nlohmann::json::parse(graph->statistics());
  // Two entries are visited for word 0, and one of them matches a group, which holds a single arc.
  EXPECT_EQ(stats["exception_row_entries_visited"], 2);
  EXPECT_EQ(stats["exception_group_matches"], 1);
  EXPECT_EQ(stats["exception_arc_supports"], 1);
  EXPECT_EQ(stats["sparse_nonempty_rows"], 1);
  EXPECT_EQ(stats["sparse_index_entries"], 1);
  EXPECT_EQ(stats["sparse_tree_entries"], 2);

  const std::uint64_t root = graph->qualified_choice(LayerKind::kDefault, 1)->index;
  // No path reaches position 1 after word 5. Unlike a pending bound, a contextual bundle bound
  // requires an admitted state, so this fails instead of falling back.
  auto plain = graph->context_bundle(1, 5, root);
  EXPECT_FALSE(plain.ok());
  auto under_zero = graph->context_bundle(1, 0, root);
  ASSERT_TRUE(under_zero.ok());
  // The shared bundle alone would give about -0.6; the sparse row raises it to the overridden
  // arc's bound.
  EXPECT_EQ(under_zero->first.value, overridden->value);
  EXPECT_EQ(under_zero->second, (RangeStatistics{1, 2, 1, 3}));
}

TEST(Graph, CertifiesBundlesFromTheRootDown) {
  auto graph = GraphFixture().build(1, numbered({arc(0, 1, 0), arc(0, 1, 1), arc(0, 1, 2)}));
  ASSERT_TRUE(graph.ok());
  auto certificates = graph->bundle_certificates(0, std::nullopt, 2, -1.0);
  ASSERT_TRUE(certificates.ok()) << certificates.error().message;
  // The smaller half goes left, so arc 2 lies under the root 0..2 and then under the node 1..2.
  // The leaf itself gets no certificate.
  ASSERT_EQ(certificates->size(), 2u);
  EXPECT_EQ((*certificates)[0].first, 0u);
  EXPECT_EQ((*certificates)[0].last, 2u);
  EXPECT_EQ((*certificates)[1].first, 1u);
  EXPECT_EQ((*certificates)[1].last, 2u);
  // With x = -1 the root allows about -2.0, through word 0, and the inner node about -2.1, through
  // word 1. Going down can tighten a bound but must not raise it.
  EXPECT_GE((*certificates)[0].upper, (*certificates)[1].upper);

  const std::uint64_t root = graph->qualified_choice(LayerKind::kDefault, 0)->index;
  auto plain = graph->context_bundle(0, std::nullopt, root);
  ASSERT_TRUE(plain.ok());
  // With no sparse row to search, the other three counts stay at zero and the shared bundle's
  // suffix is the answer.
  EXPECT_EQ(plain->second, (RangeStatistics{1, 0, 0, 0}));
  EXPECT_EQ(plain->first.value, graph->layer(LayerKind::kDefault).bundle[root].suffix.value);
  // Position 1 is the end, so it has no arcs to choose from; in the next call, word 3 is not a
  // context of position 0.
  EXPECT_EQ(graph->bundle_certificates(1, std::nullopt, 2, 0).error().message, "missing position choice");
  EXPECT_EQ(graph->bundle_certificates(0, 3, 2, 0).error().message, "missing contextual bundle state");
}

TEST(Graph, ALoneArcNeedsNoCertificate) {
  // The mode mask 0 refuses the second arc, so the choice at position 0 is arc 0 itself and there
  // is no node to certify. Asking for arc 1 ends at the wrong leaf.
  auto graph = GraphFixture().build(1, numbered({arc(0, 1, 0), arc(0, 1, 1, 0, 0, 3)}), {}, 0);
  ASSERT_TRUE(graph.ok());
  auto certificates = graph->bundle_certificates(0, std::nullopt, 0, 0);
  ASSERT_TRUE(certificates.ok());
  EXPECT_TRUE(certificates->empty());
  EXPECT_EQ(graph->bundle_certificates(0, std::nullopt, 1, 0).error().message, "wrong bundle leaf");
}

TEST(Graph, QualifiedSuffixesAtTheEnd) {
  auto graph = GraphFixture().build(1, numbered({arc(0, 1, 0)}));
  ASSERT_TRUE(graph.ok());
  // At the end no arc is left to supply a swap, so the need-swap layer has no bound there. The
  // other two layers give the empty suffix, even after word 3, which no arc here carries.
  EXPECT_FALSE(*graph->qualified_suffix(LayerKind::kNeedSwap, 1, 3));
  EXPECT_EQ((*graph->qualified_suffix(LayerKind::kLiteral, 1, 3))->count, 0u);
  EXPECT_EQ((*graph->qualified_suffix(LayerKind::kDefault, 1, 3))->count, 0u);
  EXPECT_FALSE(*graph->qualified_suffix(LayerKind::kLiteral, 0, 3));
}

TEST(Graph, WithOnlySwapArcsNothingIsLiteral) {
  auto graph = GraphFixture().build(
      2, numbered({arc(0, 1, 0, 0, kSwap), arc(1, 2, 1, -1, kSwap), arc(0, 2, 2, 0, kSwap)}));
  ASSERT_TRUE(graph.ok());
  const BoundLayer& literal = graph->layer(LayerKind::kLiteral);
  EXPECT_EQ(literal.state_count(), 0u);
  EXPECT_TRUE(literal.bundle.empty());
  for (std::uint64_t p = 0; p <= 2; ++p) EXPECT_FALSE(graph->qualified_choice(LayerKind::kLiteral, p));
  for (std::uint64_t a = 0; a < 3; ++a) {
    EXPECT_FALSE(graph->qualified_arc_supported(LayerKind::kLiteral, a));
    const auto& need_swap = graph->layer(LayerKind::kNeedSwap).pending[a];
    const auto& any = graph->layer(LayerKind::kDefault).pending[a];
    ASSERT_TRUE(need_swap && any);
    // Once a swap arc is taken, the rest of the path may be anything, so the need-swap bound of
    // such an arc equals its default bound.
    EXPECT_EQ(need_swap->value, any->value);
    EXPECT_EQ(need_swap->count, any->count);
    EXPECT_EQ(need_swap->magnitude, any->magnitude);
  }
  EXPECT_EQ(graph->qualified_pending(LayerKind::kLiteral, std::nullopt, 0).error().message,
            "missing conditional arc suffix");
}

TEST(Graph, APathNeedingASwapCannotEndWithoutOne) {
  auto graph =
      GraphFixture().build(1, numbered({arc(0, 1, 0, 0.5), arc(0, 1, 1, 0.25, kSwap), arc(0, 1, 2)}));
  ASSERT_TRUE(graph.ok());
  // Arc 0 ends the path without a swap, so it cannot belong to this layer.
  EXPECT_FALSE(graph->qualified_arc_supported(LayerKind::kNeedSwap, 0));
  const auto& pending = graph->layer(LayerKind::kNeedSwap).pending[1];
  ASSERT_TRUE(pending);
  const auto expected =
      arc_suffix(empty_suffix(), GraphFixture::complete(1).lo, GraphFixture::complete(1).hi, 0.25);
  // Arc 1 supplies the swap and reaches the end, where the need-swap layer has nothing. Its rest
  // is therefore the empty default suffix, and the count is just the arc's own two additions. The
  // value is about -1.1 + 0.25 = -0.85.
  EXPECT_EQ(pending->count, 2u);
  EXPECT_EQ(pending->value, expected->value);
  EXPECT_EQ(graph->qualified_choice(LayerKind::kNeedSwap, 0), Choice::arc(1));
  EXPECT_EQ(graph->qualified_choice(LayerKind::kLiteral, 0), Choice::bundle(0));
  // The literal tree holds arcs 0 and 2. A node's range gives its outermost leaves, so arc 1 lies
  // inside it without being a leaf.
  EXPECT_EQ(graph->qualified_bundle(LayerKind::kLiteral, 0).last, 2u);
  EXPECT_TRUE(graph->qualified_context_bundle(LayerKind::kLiteral, 0, std::nullopt, 0).ok());
  EXPECT_EQ(graph->qualified_context_bundle(LayerKind::kLiteral, 0, 2, 0).error().message,
            "missing conditional contextual bundle state");
}

TEST(Graph, StopsWhenCancelled) {
  ImeQueryToken token;
  token.cancel();
  // The fixture passes the token to Graph::create alone, so the error comes from the graph.
  EXPECT_EQ(GraphFixture().build(1, numbered({arc(0, 1, 0)}), {}, 3, std::nullopt, &token).error().message,
            "cancelled");
}

TEST(Graph, KeepsTheIntervalWordsAndTheirPriors) {
  auto graph = GraphFixture(3).build(1, numbered({arc(0, 1, 0)}));
  ASSERT_TRUE(graph.ok());
  // Words 1 and 2 are on no arc but are kept, because the list follows the intervals and not the
  // lattice.
  EXPECT_EQ(std::vector<std::uint32_t>(graph->interval_words().begin(), graph->interval_words().end()),
            (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(graph->word_defaults().at(2), 0.1 + 2 / 100.0);
}

// The statistics list their keys in a fixed order, and every count and
// size agrees with what the graph holds.
TEST(Graph, StatisticsAgreeWithTheGraph) {
  auto graph =
      GraphFixture().build(3,
                           numbered({arc(0, 1, 0), arc(0, 2, 1, 0.5, kSwap), arc(1, 2, 2), arc(1, 3, 3),
                                     arc(2, 3, 1, -0.25), arc(2, 3, 0, 0, kSwap)}),
                           {{{0, 2}, {-2, 0}}, {{1, 1}, {-2, 0}}, {{std::nullopt, 1}, {-2, -0.5}}}, 3, 2);
  ASSERT_TRUE(graph.ok()) << graph.error().message;
  // A plain nlohmann::json object sorts its keys, which would hide the order compared below.
  const auto stats = nlohmann::ordered_json::parse(graph->statistics());
  std::vector<std::string> keys;
  for (const auto& item : stats.items()) keys.push_back(item.key());
  const std::vector<std::string> expected_keys{"recent_suffix_ns",
                                               "recent_states",
                                               "recent_word_groups",
                                               "exception_row_entries_visited",
                                               "exception_group_matches",
                                               "exception_arc_supports",
                                               "recent_default_intervals",
                                               "recent_override_intervals",
                                               "recent_endpoint_log_calls",
                                               "recent_state_value_bytes_lower_bound",
                                               "recent_interval_value_bytes_lower_bound",
                                               "sparse_range_build_ns",
                                               "sparse_nonempty_rows",
                                               "sparse_index_entries",
                                               "sparse_index_capacity_bytes",
                                               "sparse_tree_entries",
                                               "sparse_tree_capacity_bytes",
                                               "sparse_range_metadata_bytes_lower_bound",
                                               "temporary_row_capacity_peak_bytes",
                                               "temporary_group_arc_vec_capacity_peak_bytes",
                                               "temporary_live_arc_vec_capacity_peak_bytes",
                                               "shared_default_bundle_build_ns",
                                               "shared_bundle_capacity_bytes",
                                               "choice_capacity_bytes",
                                               "pending_capacity_bytes",
                                               "reachable_capacity_bytes",
                                               "complete_support_capacity_bytes",
                                               "outgoing_outer_capacity_bytes",
                                               "outgoing_inner_capacity_bytes",
                                               "recent_states_outer_capacity_bytes",
                                               "wanted_outer_capacity_bytes",
                                               "conditional_bound_build_ns",
                                               "literal_bounds",
                                               "need_swap_bounds"};
  EXPECT_EQ(keys, expected_keys);

  testing::expect_statistics_agree(*graph);
  // The start context 2 gives the state at position 0, word 0 the one at position 1, and words 1
  // and 2 the two at position 2. The end adds none.
  EXPECT_EQ(stats["recent_states"], 4);
  EXPECT_EQ(stats["recent_default_intervals"], 4);
  EXPECT_EQ(stats["recent_override_intervals"], 3);
  EXPECT_EQ(stats["recent_interval_value_bytes_lower_bound"], 3 * 32 + 4 * 24);
  // Two evaluations for each of 4 complete and 3 override intervals: 2 * 7 = 14.
  EXPECT_EQ(stats["recent_endpoint_log_calls"], 14);
  // The override after word 0 matches the arc of word 2 at position 1, and the one after word 1
  // matches the arc of word 1 at position 2. The third is for a missing context and finds no
  // state, since the start has context 2.
  EXPECT_EQ(stats["sparse_nonempty_rows"], 2);
  // One byte for each of the positions 0 to 3.
  EXPECT_EQ(stats["reachable_capacity_bytes"], 4);
}

}  // namespace
}  // namespace ime::proof_search
