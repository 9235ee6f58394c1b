/*
 * Checks exact certificates against hand-built cuts, where a cut is a bound and integer
 * coefficients meaning dot(coefficients, x) ≥ bound. Each verifier runs over a table of cases
 * whose expected text is the first condition that fails, so the tables also fix the order of the
 * checks. Sparse products are tested on their own first. Rationals keep every comparison exact,
 * with no tolerance.
 */
#include "learning/choice_projection/cut.h"

#include <gtest/gtest.h>

#include "rat_printer.h"

namespace ime::choice_projection {
namespace {

Rat q(long n, long d = 1) { return Rat::make(n, d); }
Status always() { return {}; }

// Zeros are dropped and the index is kept: 3·(1/2) + (−2)·(1/4) = 1. No entries give zero whatever
// the length of the point.
TEST(Cut, SparseEntriesAndDot) {
  const SparseEntries entries = sparse_entries({0, 3, 0, -2});
  EXPECT_EQ(entries, (SparseEntries{{1, 3}, {3, -2}}));
  EXPECT_EQ(sparse_dot(entries, {q(5), q(1, 2), q(7), q(1, 4)}), q(1));
  EXPECT_EQ(sparse_dot({}, {q(5)}), Rat::zero());
}

TEST(VerifyKkt, AcceptsProofsAndNamesTheFirstBrokenCondition) {
  // x0 ≥ 1 and x0 + x1 ≥ 0: the point (1, 0) with cut 0 active.
  const std::vector<Cut> cuts = {{q(1), {1, 0}}, {q(0), {1, 1}}};
  struct Case {
    const char* name;
    std::vector<Cut> cuts;
    Certificate certificate;
    std::string failure;  // empty when the proof holds
  };
  // A proof needs x = Σ multiplier·normal over the active cuts, tight active cuts, nonnegative
  // multipliers and a feasible x. With multiplier 2 on normal (1, 0) the sum is (2, 0), not (1,
  // 0), so stationarity fails. With bound −1 and x = 0 the slack is 1, so the cut may not be
  // listed as active even at multiplier 0.
  const Case cases[] = {
      {"no cuts, zero point", {}, {{q(0), q(0)}, {}, {}, 0}, ""},
      {"valid proof", cuts, {{q(1), q(0)}, {0}, {q(1)}, 0}, ""},
      {"tight active cut with zero multiplier", {{q(0), {1}}}, {{q(0)}, {0}, {q(0)}, 0}, ""},
      {"active cut not tight", {{q(-1), {1}}}, {{q(0)}, {0}, {q(0)}, 0}, "complementarity failure"},
      {"more multipliers than active",
       cuts,
       {{q(1), q(0)}, {0}, {q(1), q(0)}, 0},
       "invalid dual multipliers"},
      {"multipliers checked before dimensions",
       cuts,
       {{q(1)}, {0}, {q(1), q(0)}, 0},
       "invalid dual multipliers"},
      {"negative multiplier", cuts, {{q(1), q(0)}, {0}, {q(-1)}, 0}, "invalid dual multipliers"},
      {"duplicate active",
       cuts,
       {{q(1), q(0)}, {0, 0}, {q(1), q(0)}, 0},
       "invalid KKT dimensions or duplicate active IDs"},
      {"wrong dimension", cuts, {{q(1)}, {0}, {q(1)}, 0}, "invalid KKT dimensions or duplicate active IDs"},
      {"unknown active cut", cuts, {{q(1), q(0)}, {2}, {q(1)}, 0}, "invalid active constraint"},
      {"not stationary", cuts, {{q(1), q(0)}, {0}, {q(2)}, 0}, "KKT stationarity failure"},
      {"infeasible point",
       {{q(1), {1, 0}}, {q(1), {0, 1}}},
       {{q(1), q(0)}, {0}, {q(1)}, 0},
       "KKT primal feasibility failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto status = verify_kkt(c.cuts, c.certificate, always);
    if (c.failure.empty()) {
      EXPECT_TRUE(status.ok()) << status.error().message;
    } else {
      // ASSERT leaves the whole test here, so error() is not read from a status that succeeded.
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, c.failure);
    }
  }
  // The certificate is the valid one from the table, so the failure can come only from the
  // callback, whose message must pass through unchanged.
  const auto timed_out = verify_kkt(cuts, {{q(1), q(0)}, {0}, {q(1)}, 0},
                                    [] { return Status(fail("projection resource budget exhausted")); });
  ASSERT_FALSE(timed_out.ok());
  EXPECT_EQ(timed_out.error().message, "projection resource budget exhausted");
}

TEST(VerifyRay, AcceptsFarkasRaysOnly) {
  // x ≥ 1 and −x ≥ 0. Adding them with multipliers 1 and 1 gives 0 ≥ 1, the contradiction a valid
  // ray has to show.
  const std::vector<Cut> cuts = {{q(1), {1}}, {q(0), {-1}}};
  struct Case {
    const char* name;
    FarkasRay ray;
    std::size_t n;
    std::string failure;
  };
  // A ray lists pairs of cut index and multiplier. Index 0 given twice with 1/2 counts as 1, so
  // the normals still cancel, while zero multipliers cancel them but leave a bound sum of 0, which
  // proves nothing.
  const Case cases[] = {
      {"valid ray", {{0, q(1)}, {1, q(1)}}, 1, ""},
      {"repeated index adds up", {{0, q(1, 2)}, {1, q(1)}, {0, q(1, 2)}}, 1, ""},
      {"normals do not cancel", {{0, q(1)}}, 1, "invalid Farkas ray"},
      {"bounds not positive", {{0, q(0)}, {1, q(0)}}, 1, "invalid Farkas ray"},
      {"empty ray", {}, 1, "invalid Farkas ray"},
      {"negative multiplier", {{0, q(-1)}}, 1, "invalid negative Farkas multiplier"},
      {"unknown cut", {{2, q(1)}}, 1, "invalid Farkas constraint"},
      {"wrong dimension", {{0, q(1)}, {1, q(1)}}, 2, "invalid Farkas dimensions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto status = verify_ray(cuts, c.ray, c.n);
    if (c.failure.empty()) {
      EXPECT_TRUE(status.ok()) << status.error().message;
    } else {
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.error().message, c.failure);
    }
  }
}

}  // namespace
}  // namespace ime::choice_projection
