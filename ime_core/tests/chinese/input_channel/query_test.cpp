/*
 * Checks the input side of the channel model: which priors, expressions and constraints a Query
 * accepts, how Constraints answers questions about positions and spans, and the state a parse
 * starts from. The last tests cover the log-space arithmetic and the validity check of a Form.
 * Positions are offsets into the expression, and spans are half-open, so touching spans do not
 * overlap.
 */
#include "chinese/input_channel/query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "chinese/input_channel/form.h"
#include "chinese/input_channel/log_space.h"

namespace ime::input_channel {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(InputChannelQuery, ChecksThePriorAndTheExpression) {
  struct Case {
    const char* name;
    std::string expression;
    double alpha;
    double beta;
    const char* error;  // null: accepted
  };
  // The two parameters must be finite together as well as singly: 1e308 + 1e308 exceeds the
  // largest double, about 1.8e308, and becomes infinite.
  const Case cases[] = {
      {"plain", "xian", 1, 1, nullptr},
      {"empty expression", "", 0.5, 2, nullptr},
      {"zero alpha", "xian", 0, 1, "positive finite Beta parameters required"},
      {"negative beta", "xian", 1, -1, "positive finite Beta parameters required"},
      {"infinite alpha", "xian", kInfinity, 1, "positive finite Beta parameters required"},
      {"not a number", "xian", std::nan(""), 1, "positive finite Beta parameters required"},
      {"sum overflows", "xian", 1e308, 1e308, "positive finite Beta parameters required"},
      {"not ASCII", "xi\xC3\xA1n", 1, 1, "observed expression must be ASCII"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto query = Query::create(c.expression, c.alpha, c.beta);
    if (c.error == nullptr) {
      ASSERT_TRUE(query.ok()) << query.error().message;
      EXPECT_EQ(query->expression(), c.expression);
      // A query made with create carries no constraints at all, not an empty set.
      EXPECT_FALSE(query->constraints().has_value());
    } else {
      ASSERT_FALSE(query.ok());
      EXPECT_EQ(query.error().message, c.error);
    }
  }
}

TEST(InputChannelQuery, RefusesConstraintsThatDoNotFitTheExpression) {
  struct Case {
    const char* name;
    Constraints constraints;
    const char* error;
  };
  // Each initialiser gives the hard boundaries, the literal spans, then the locks as values, start
  // and end. Positions run up to 6, the length of "xianzi". In the first case the boundary at 4
  // touches the end of the lock [2, 4) and is accepted, while a boundary at 1 inside the lock [0,
  // 2) is refused further down.
  const Case cases[] = {
      {"ordered boundaries and adjacent literals", {{1, 4}, {{0, 2}, {2, 4}}, {{{1, 2}, 2, 4}}}, nullptr},
      {"boundary at the end", {{6}, {}, {}}, nullptr},
      {"repeated boundary", {{2, 2}, {}, {}}, "hard boundaries must be ordered unique positions"},
      {"boundary past the end", {{7}, {}, {}}, "hard boundaries must be ordered unique positions"},
      {"descending boundaries", {{3, 1}, {}, {}}, "hard boundaries must be ordered unique positions"},
      {"overlapping literals",
       {{}, {{0, 2}, {1, 3}}, {}},
       "literal spans must be ordered disjoint nonempty ranges"},
      {"empty literal", {{}, {{2, 2}}, {}}, "literal spans must be ordered disjoint nonempty ranges"},
      {"literal past the end", {{}, {{4, 7}}, {}}, "literal spans must be ordered disjoint nonempty ranges"},
      {"lock crossing its literal", {{}, {{0, 2}}, {{{1}, 1, 3}}}, "invalid atomic literal lock"},
      {"lock outside literals", {{}, {}, {{{1}, 0, 2}}}, "invalid atomic literal lock"},
      {"lock over a boundary", {{1}, {{0, 3}}, {{{1}, 0, 2}}}, "invalid atomic literal lock"},
      {"lock values not increasing", {{}, {{0, 3}}, {{{2, 2}, 0, 2}}}, "invalid atomic literal lock"},
      {"overlapping locks", {{}, {{0, 4}}, {{{1}, 0, 2}, {{1}, 1, 3}}}, "invalid atomic literal lock"},
      {"empty lock", {{}, {{0, 4}}, {{{1}, 2, 2}}}, "invalid atomic literal lock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto query = Query::constrained("xianzi", c.constraints, 1, 1);
    if (c.error == nullptr) {
      EXPECT_TRUE(query.ok()) << query.error().message;
    } else {
      ASSERT_FALSE(query.ok());
      EXPECT_EQ(query.error().message, c.error);
    }
  }
  EXPECT_EQ(Query::constrained("x", {}, 0, 1).error().message, "positive finite Beta parameters required")
      << "the prior is checked before the constraints";
}

TEST(InputChannelQuery, AnswersConstraintLookups) {
  // "ab|cdef|gh": literal spans [2, 6) and [6, 8), a lock over [3, 5) and a
  // hard boundary at 2.
  const Constraints constraints{{2}, {{2, 6}, {6, 8}}, {{{4, 9}, 3, 5}}};
  // Only shows that these constraints are valid for an expression of eight keys; the lookups below
  // are made on the Constraints object itself.
  ASSERT_TRUE(Query::constrained("abcdefgh", constraints, 1, 1).ok());

  for (std::size_t p : {2u, 5u, 6u, 7u}) EXPECT_TRUE(constraints.literal(p)) << p;
  // Position 8 is the end of the last literal and so already outside it; 9 lies past the
  // expression and also answers false.
  for (std::size_t p : {0u, 1u, 8u, 9u}) EXPECT_FALSE(constraints.literal(p)) << p;
  EXPECT_EQ(constraints.lock_at(2), nullptr);
  ASSERT_NE(constraints.lock_at(3), nullptr);
  EXPECT_EQ(constraints.lock_at(4)->values, (std::vector<std::uint16_t>{4, 9}));
  // The lock's end is exclusive: 3 and 4 are locked, 5 is an ordinary literal position again.
  EXPECT_EQ(constraints.lock_at(5), nullptr);

  struct Span {
    std::size_t start;
    std::size_t end;
    bool allowed;
  };
  const Span spans[] = {
      {0, 2, true},                 // plain keys up to the boundary
      {1, 3, false},                // crosses the boundary at 2
      {0, 3, false}, {2, 3, true},  // literal, before the lock
      {2, 4, false},                // reaches into the lock
      {4, 6, false},                // starts inside the lock
      {5, 8, true},                 // literal across two adjacent literal spans
      {5, 9, false},                // runs out of the literals
      {8, 9, true},                 // plain keys after the literals
  };
  for (const Span& span : spans) {
    // An ordinary span must stay wholly plain or wholly literal, must not touch a locked position
    // and must not have a hard boundary strictly inside it. [5, 8) passes because it starts
    // exactly where the lock ends and the two literals meet at 6.
    EXPECT_EQ(constraints.ordinary_span_allowed(span.start, span.end), span.allowed)
        << span.start << ".." << span.end;
  }
  // There is no boundary or lock here, so the refusal can only come from mixing plain and literal
  // positions.
  EXPECT_FALSE((Constraints{{}, {{3, 5}}, {}}.ordinary_span_allowed(1, 4))) << "plain start, literal overlap";
}

TEST(InputChannelQuery, StartsWithOneZeroCell) {
  const auto query = Query::create("ni", 1, 1);
  ASSERT_TRUE(query.ok());
  const ParseState state = query->start();
  // The state points back to the query it came from, so the query has to outlive it.
  EXPECT_EQ(state.query, &*query);
  ASSERT_EQ(state.cells.size(), 1u);
  EXPECT_EQ(state.cells.begin()->first, 0u);
  EXPECT_EQ(state.cells.begin()->second.consumed, 0u);
  // Zero is ln 1, the neutral starting weight when log weights are added.
  EXPECT_EQ(state.cells.begin()->second.log_weight, 0.0);
}

TEST(InputChannelLogSpace, AddsAndDividesInLogSpace) {
  EXPECT_EQ(log_add(-kInfinity, 0), 0);
  EXPECT_EQ(log_add(-2.5, -kInfinity), -2.5);
  // Negative infinity stands for ln 0. Subtracting one from the other would give NaN, so the case
  // of two empty terms needs its own answer.
  EXPECT_EQ(log_add(-kInfinity, -kInfinity), -kInfinity);
  EXPECT_DOUBLE_EQ(log_add(std::log(0.25), std::log(0.5)), std::log(0.75));
  // exp(1000) is beyond the range of a double, so the sum must be formed from the difference of
  // the arguments.
  EXPECT_DOUBLE_EQ(log_add(1000, 1000), 1000 + std::log(2.0)) << "no overflow through exp";

  // The result is ln(a / (a + b)): 3 and 1 give ln(3 / 4).
  EXPECT_DOUBLE_EQ(log_pattern::log_fraction(1, 1), std::log(0.5));
  EXPECT_DOUBLE_EQ(log_pattern::log_fraction(3, 1), std::log(0.75));
  // b / a overflows: the second form still gives ln(a / (a + b)).
  EXPECT_NEAR(log_pattern::log_fraction(1e-300, 1e300), std::log(1e-300) - std::log(1e300), 1e-9);
}

TEST(InputChannelForm, ValidEncodingsAreAsciiWithOneValuePerKey) {
  EXPECT_TRUE((Form{"zh", {0, 1}, 0.5, 1}.valid_encodings()));
  EXPECT_FALSE((Form{"zh", {1}, 0.5, 1}.valid_encodings()));
  // This text is two bytes long and has two values, so the count matches and only the non-ASCII
  // bytes can make it invalid.
  EXPECT_FALSE((Form{"\xC3\xBC", {0, 1}, 1, 0}.valid_encodings()));
}

}  // namespace
}  // namespace ime::input_channel
