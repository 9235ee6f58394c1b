#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace ime::input_channel {

// A run of the expression that must be read as one unit with fixed values.
struct LockedSpan {
  std::vector<std::uint16_t> values;  // strictly increasing
  std::size_t start = 0;
  std::size_t end = 0;  // exclusive
};

// What the observer fixed about an expression: positions no span may cross,
// spans typed literally and atomic locks inside them. Positions index the
// expression's bytes; every list is sorted, so each lookup is a binary search.
struct Constraints {
  std::vector<std::size_t> boundaries;                        // strictly increasing
  std::vector<std::pair<std::size_t, std::size_t>> literals;  // [start, end), disjoint, ascending
  std::vector<LockedSpan> locks;                              // disjoint, ascending

  // Whether the byte at `position` lies in a literal span.
  bool literal(std::size_t position) const;
  // The lock whose span holds `position`, if any.
  const LockedSpan* lock_at(std::size_t position) const;
  // Whether an ordinary reading may cover [start, end): it crosses no hard
  // boundary, meets no lock, and lies wholly inside literal spans or wholly
  // outside them.
  bool ordinary_span_allowed(std::size_t start, std::size_t end) const;
};

// One entry of an incremental parse; a parse starts with one entry of zeros.
struct ParseCell {
  std::uint64_t consumed = 0;
  double log_weight = 0;
};

class Query;

// The state of an incremental parse over a query.
struct ParseState {
  const Query* query = nullptr;
  std::map<std::uint64_t, ParseCell> cells;
};

// An observed key expression under a Beta(alpha, beta) prior.
class Query {
 public:
  static Result<Query> create(std::string_view expression, double alpha, double beta);
  static Result<Query> constrained(std::string_view expression, Constraints constraints, double alpha,
                                   double beta);

  const std::optional<Constraints>& constraints() const { return constraints_; }
  const std::string& expression() const { return expression_; }
  double alpha() const { return alpha_; }
  double beta() const { return beta_; }

  // The parse before any key: one cell at key 0.
  ParseState start() const;

 private:
  Query(std::string expression, double alpha, double beta)
      : expression_(std::move(expression)), alpha_(alpha), beta_(beta) {}

  std::optional<Constraints> constraints_;
  std::string expression_;
  double alpha_ = 0;
  double beta_ = 0;
};

// The Beta prior of a query.
struct Prior {
  // Finite positive parameters with a finite sum.
  static Status validate(double alpha, double beta);
};

}  // namespace ime::input_channel
