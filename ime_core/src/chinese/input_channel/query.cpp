/*
 * Checks an expression, its Beta prior and its constraints on construction, then answers position
 * lookups on the constraints by binary search. Query::constrained goes through Query::create and
 * then check_constraints, whose ordering rules the lookups depend on. Failures come back as a
 * Status or Result, and the first failed test decides the message.
 */
#include "chinese/input_channel/query.h"

#include <algorithm>
#include <cmath>

namespace ime::input_channel {
namespace {

bool overlaps(std::size_t start, std::size_t end, std::size_t other_start, std::size_t other_end) {
  return other_start < end && start < other_end;
}

bool strictly_increasing(const std::vector<std::uint16_t>& values) {
  return std::adjacent_find(values.begin(), values.end(), [](auto a, auto b) { return a >= b; }) ==
         values.end();
}

Status check_constraints(const Constraints& constraints, std::size_t length) {
  const auto& boundaries = constraints.boundaries;
  const bool boundaries_ok =
      std::all_of(boundaries.begin(), boundaries.end(), [&](std::size_t b) { return b <= length; }) &&
      std::adjacent_find(boundaries.begin(), boundaries.end(), [](auto a, auto b) { return a >= b; }) ==
          boundaries.end();
  if (!boundaries_ok) return fail("hard boundaries must be ordered unique positions");

  std::size_t previous_end = 0;
  for (const auto& [start, end] : constraints.literals) {
    // Spans may touch but not overlap: after [0, 2), a span [2, 4) passes because 2 equals
    // previous_end, while [1, 4) fails.
    if (start >= end || end > length || start < previous_end)
      return fail("literal spans must be ordered disjoint nonempty ranges");
    previous_end = end;
  }

  previous_end = 0;
  for (const LockedSpan& lock : constraints.locks) {
    // A lock must fit inside a single literal span; two touching spans that cover it only together
    // do not count. A hard boundary may sit at either edge of the lock but not strictly inside it.
    const auto literal =
        std::find_if(constraints.literals.begin(), constraints.literals.end(),
                     [&](const auto& span) { return span.first <= lock.start && lock.end <= span.second; });
    const bool crosses_boundary = std::any_of(boundaries.begin(), boundaries.end(),
                                              [&](std::size_t b) { return lock.start < b && b < lock.end; });
    if (lock.start < previous_end || lock.start >= lock.end || lock.end > length ||
        !strictly_increasing(lock.values) || literal == constraints.literals.end() || crosses_boundary)
      return fail("invalid atomic literal lock");
    previous_end = lock.end;
  }
  return {};
}

}  // namespace

bool Constraints::literal(std::size_t position) const {
  // The last span starting at or before the position is the only candidate.
  const auto after = std::upper_bound(literals.begin(), literals.end(), position,
                                      [](std::size_t p, const auto& span) { return p < span.first; });
  return after != literals.begin() && position < std::prev(after)->second;
}

const LockedSpan* Constraints::lock_at(std::size_t position) const {
  const auto after = std::upper_bound(locks.begin(), locks.end(), position,
                                      [](std::size_t p, const LockedSpan& lock) { return p < lock.start; });
  if (after == locks.begin() || position >= std::prev(after)->end) return nullptr;
  return &*std::prev(after);
}

bool Constraints::ordinary_span_allowed(std::size_t start, std::size_t end) const {
  // upper_bound skips a boundary equal to start, and one equal to end passes the test below. With
  // a boundary at 3, [1, 3) and [3, 5) are allowed and [2, 4) is not.
  const auto boundary = std::upper_bound(boundaries.begin(), boundaries.end(), start);
  if (boundary != boundaries.end() && *boundary < end) return false;
  // Locks and literal spans are disjoint and ascending: only the last one
  // starting before `end` can reach back into the span.
  const auto lock = std::lower_bound(locks.begin(), locks.end(), end,
                                     [](const LockedSpan& l, std::size_t e) { return l.start < e; });
  if (lock != locks.begin() && overlaps(start, end, std::prev(lock)->start, std::prev(lock)->end))
    return false;

  if (literal(start)) {
    // Walks byte by byte because the range may run on from one literal span into another that
    // touches it.
    for (std::size_t p = start; p < end; ++p) {
      if (!literal(p)) return false;
    }
    return true;
  }
  const auto span = std::lower_bound(literals.begin(), literals.end(), end,
                                     [](const auto& s, std::size_t e) { return s.first < e; });
  return span == literals.begin() || !overlaps(start, end, std::prev(span)->first, std::prev(span)->second);
}

Result<Query> Query::create(std::string_view expression, double alpha, double beta) {
  IME_TRY(Prior::validate(alpha, beta));
  if (!std::all_of(expression.begin(), expression.end(),
                   [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return fail("observed expression must be ASCII");
  return Query(std::string(expression), alpha, beta);
}

Result<Query> Query::constrained(std::string_view expression, Constraints constraints, double alpha,
                                 double beta) {
  // Prior and ASCII errors are reported ahead of constraint errors. Even empty constraints are
  // stored, so constraints() holds a value here, unlike after a plain create.
  IME_TRY_ASSIGN(query, create(expression, alpha, beta));
  IME_TRY(check_constraints(constraints, expression.size()));
  query.constraints_ = std::move(constraints);
  return query;
}

// The state keeps a raw pointer to this query, so the query must stay alive and in place while the
// state is used.
ParseState Query::start() const { return ParseState{this, {{0, ParseCell{}}}}; }

Status Prior::validate(double alpha, double beta) {
  // The sum is tested as well: 1e308 is finite, but two of them add up to infinity. NaN fails
  // isfinite.
  const bool ok =
      std::isfinite(alpha) && std::isfinite(beta) && alpha > 0 && beta > 0 && std::isfinite(alpha + beta);
  if (!ok) return fail("positive finite Beta parameters required");
  return {};
}

}  // namespace ime::input_channel
