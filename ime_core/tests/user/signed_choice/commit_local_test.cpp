/*
 * Exercises commits by one writer on top of the records of others. A request names the totals the
 * writer wants to see, and the state stores the exact difference to the other writers' sum in that
 * writer's record under its next revision. The caller passes the frontier it last saw, so a commit
 * based on old data is refused. Totals, words, pairs and targets are derived from the records, and
 * the tests compare them with a full rebuild to catch any slip in the incremental update.
 */
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "signed_choice_test_support.h"
#include "user/signed_choice/signed_choice_state.h"

namespace ime::signed_choice {
namespace {

using testing::kA;
using testing::kB;
using testing::record;
using testing::state_of;

TEST(CommitLocal, FirstCommitCreatesARecordOfTheDifferences) {
  auto state = state_of({record("other", 4, {{kA, 1.0}})});
  // The other writer already gives 1.0, so a wish for 3.0 is stored as 2.0. The pair has no
  // earlier weight and is stored as asked.
  const auto changed =
      state.commit_local("me", state.frontier(), {{kA, 3.0}, {Feature::pair("x", "b"), 0.5}});
  ASSERT_TRUE(changed.ok()) << changed.error().message();
  EXPECT_TRUE(*changed);
  const ActorRecord& mine = state.actors().at("me");
  EXPECT_EQ(mine.revision, 1u);
  EXPECT_EQ(mine.parameters.at(kA), Dyadic::from_f64(2.0));
  EXPECT_EQ(mine.parameters.at(Feature::pair("x", "b")), Dyadic::from_f64(0.5));
  EXPECT_EQ(state.get(kA), 3.0);
  EXPECT_EQ(state.get(Feature::pair("x", "b")), 0.5);
  EXPECT_EQ(state, *SignedChoiceState::rebuild(state.actors()));
}

// A request that matches the present totals uses up no revision. An absent weight counts as zero,
// so asking for 0.0 or -0.0 changes nothing, and a new writer gets no empty record.
TEST(CommitLocal, UnchangedRequestsChangeNothing) {
  auto state = state_of({record("me", 2, {{kA, 1.0}})});
  const auto before = state;
  EXPECT_FALSE(*state.commit_local("me", state.frontier(), {}));
  EXPECT_FALSE(*state.commit_local("me", state.frontier(), {{kA, 1.0}, {kB, -0.0}}));
  EXPECT_FALSE(*state.commit_local("new", state.frontier(), {{kB, 0.0}}));
  EXPECT_EQ(state, before);
}

TEST(CommitLocal, ZeroCancelsAnotherWritersWeight) {
  auto state = state_of({record("other", 1, {{kA, 0.75}, {Feature::pair("p", "q"), 2.0}})});
  // The other record cannot be edited, so zero is reached by storing -0.75 against its 0.75.
  // Totals that cancel disappear from the derived tables instead of staying as zeros.
  ASSERT_TRUE(*state.commit_local("me", state.frontier(), {{kA, 0.0}, {Feature::pair("p", "q"), 0.0}}));
  EXPECT_EQ(state.actors().at("me").parameters.at(kA), Dyadic::from_f64(-0.75));
  EXPECT_TRUE(state.totals().empty());
  EXPECT_TRUE(state.words().empty());
  EXPECT_TRUE(state.pairs().empty());
  EXPECT_TRUE(state.targets().empty());
  EXPECT_EQ(state, *SignedChoiceState::rebuild(state.actors()));

  // Restoring the weights empties the local record but keeps it.
  ASSERT_TRUE(*state.commit_local("me", state.frontier(), {{kA, 0.75}, {Feature::pair("p", "q"), 2.0}}));
  EXPECT_TRUE(state.actors().at("me").parameters.empty());
  // The empty record has to stay for its revision. Without it the next commit would start again at
  // 1, and other devices could hold a different record under that number.
  EXPECT_EQ(state.actors().at("me").revision, 2u);
}

TEST(CommitLocal, DroppingAPairKeepsItsTargetOnlyWhileSomethingElseNamesIt) {
  auto state = state_of({record("me", 1,
                                {{Feature::pair("a", "b"), 1.0},
                                 {Feature::pair("c", "b"), 1.0},
                                 {Feature::pair("a", "d"), 1.0},
                                 {Feature::word("e"), 1.0},
                                 {Feature::pair("f", "e"), 1.0}})});
  // Target b is named by rows a and c, and e is both a word and the target of f. Removing one of
  // two sources must not drop the target, while row f loses its only entry and goes.
  ASSERT_TRUE(*state.commit_local("me", state.frontier(),
                                  {{Feature::pair("a", "b"), 0.0}, {Feature::pair("f", "e"), 0.0}}));
  EXPECT_TRUE(state.contains_target("b"));  // still in row c
  EXPECT_TRUE(state.contains_target("e"));  // still a word
  EXPECT_EQ(state.pair_row("f"), nullptr);
  ASSERT_TRUE(*state.commit_local("me", state.frontier(), {{Feature::pair("c", "b"), 0.0}}));
  EXPECT_FALSE(state.contains_target("b"));
  EXPECT_EQ(state.pair_row("c"), nullptr);
  EXPECT_EQ(state, *SignedChoiceState::rebuild(state.actors()));
}

TEST(CommitLocal, RefusesWithoutChangingAnything) {
  const double big = std::numeric_limits<double>::max();
  auto state = state_of({record("me", 3, {{Feature::pair("p", "a"), big}}),
                         record("full", std::numeric_limits<std::uint64_t>::max(), {{kB, 1.0}})});
  const auto before = state;
  // The record for me is at revision 3, so a frontier that says 2 describes a state before its
  // latest commit.
  auto stale = state.frontier();
  stale.at("me").revision = 2;
  struct Case {
    const char* name;
    std::string writer;
    WriterTable expected;
    std::map<Feature, double> requested;
    std::string message;
  };
  // In the two overflow cases each requested value is finite by itself. They are refused because a
  // word's weight and that of a pair leading to it must also stay finite together, whether the
  // pair is already stored or comes in the same request.
  const Case cases[] = {
      {"stale frontier", "me", stale, {{kA, 1.0}}, "signed writer frontier changed before local commit"},
      {"empty writer",
       "",
       state.frontier(),
       {{kA, 1.0}},
       "signed writer identity must be nonempty and contain no NUL"},
      {"empty feature",
       "me",
       state.frontier(),
       {{Feature::word(""), 1.0}},
       "signed feature must contain nonempty text without NUL"},
      {"infinite value", "me", state.frontier(), {{kA, INFINITY}}, "signed parameter is not finite binary64"},
      {"NaN value", "me", state.frontier(), {{kA, NAN}}, "signed parameter is not finite binary64"},
      {"word overflows an existing pair",
       "me",
       state.frontier(),
       {{kA, big}},
       "signed parameter is not finite binary64"},
      {"pair overflows its word",
       "me",
       state.frontier(),
       {{kB, big}, {Feature::pair("q", "b"), big}},
       "signed parameter is not finite binary64"},
      {"exhausted revision", "full", state.frontier(), {{kB, 2.0}}, "signed writer revision is exhausted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = state.commit_local(c.writer, c.expected, c.requested);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), c.message);
    // The same state serves all cases, so a partial change by one refusal would also show up in
    // those after it.
    EXPECT_EQ(state, before);
  }
  // The writer at the last revision may still ask for what it already has, because no new revision
  // is needed.
  EXPECT_FALSE(*state.commit_local("full", state.frontier(), {{kB, 1.0}}));
}

TEST(CommitLocal, RandomCommitsAndMergesKeepTheDerivedTablesExact) {
  std::mt19937_64 random(42);
  const std::vector<std::string> texts = {"a", "b", "c", "ab", "B"};
  const std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 1e-300, 5e-324, -2.5, 1e300, 3.0};
  auto pick = [&](const auto& list) { return list[random() % list.size()]; };
  SignedChoiceState device_a;
  SignedChoiceState device_b;
  for (int round = 0; round < 1500; ++round) {
    // Each device commits only under its own name, so the two never produce different records for
    // one writer and revision.
    auto& state = random() % 2 ? device_a : device_b;
    const std::string writer = &state == &device_a ? "device-a" : "device-b";
    std::map<Feature, double> requested;
    const int count = static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
      const Feature feature =
          random() % 2 ? Feature::word(pick(texts)) : Feature::pair(pick(texts), pick(texts));
      // A feature drawn twice keeps the later value, so the check below compares with what was
      // really requested.
      requested[feature] = pick(values);
    }
    const auto before = state;
    const auto result = state.commit_local(writer, state.frontier(), requested);
    if (!result) {
      // The only refusal allowed here is a non-finite result, and it must leave the state as it
      // was.
      ASSERT_EQ(result.error().kind, Error::Kind::kNonFinite) << result.error().message();
      ASSERT_EQ(state, before);
    } else {
      // Equality is exact, which works only with exact differences. If a total of 1e300 is changed
      // to 0.1, a difference rounded to double would bring the sum back as 0. Both zeros compare
      // equal, so a request for -0.0 passes too.
      for (const auto& [feature, value] : requested) ASSERT_EQ(state.get(feature), value);
      if (!*result) {
        ASSERT_EQ(state, before);
      }
    }
    ASSERT_EQ(state, *SignedChoiceState::rebuild(state.actors()));
    // Merging now and then, in one direction, lets the devices drift apart between merges, so
    // later commits must cancel weights that arrived in the meantime.
    if (round % 10 == 0) {
      auto& other = &state == &device_a ? device_b : device_a;
      auto merged = state.merge_records(other);
      if (merged) {
        ASSERT_EQ(state, *SignedChoiceState::rebuild(state.actors()));
      }
    }
  }
}

}  // namespace
}  // namespace ime::signed_choice
