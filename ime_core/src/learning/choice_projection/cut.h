#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "base/result.h"
#include "learning/choice_projection/rat.h"

namespace ime::choice_projection {

// One linear inequality Σ coefficients[j] · x_j ≥ bound.
struct Cut {
  Rat bound;
  std::vector<std::int64_t> coefficients;
};

// A proved projected point: x = Σ multipliers[i] · a_active[i], every
// multiplier ≥ 0, active cuts tight, all cuts hold.
struct Certificate {
  std::vector<Rat> x;
  std::vector<std::size_t> active;
  std::vector<Rat> multipliers;
  std::uint64_t steps = 0;  // budget steps used when the point was reached

  bool operator==(const Certificate&) const = default;
};

// Farkas multipliers per cut index: y ≥ 0, Σ y_k a_k = 0, Σ y_k b_k > 0.
using FarkasRay = std::vector<std::pair<std::size_t, Rat>>;

// Nonzero coefficients as (variable index, value) in index order.
using SparseEntries = std::vector<std::pair<std::size_t, std::int64_t>>;

// A time check that succeeds or fails with a message.
using TimePoll = std::function<Status()>;

SparseEntries sparse_entries(const std::vector<std::int64_t>& coefficients);
// Σ x[index] · value; every index must be below x.size().
Rat sparse_dot(const SparseEntries& entries, const std::vector<Rat>& x);

// Proves that the certificate's point is the minimum-norm point of the cuts.
Status verify_kkt(const std::vector<Cut>& cuts, const Certificate& certificate, const TimePoll& poll);
// Proves that no point satisfies all cuts.
Status verify_ray(const std::vector<Cut>& cuts, const FarkasRay& ray, std::size_t n);

}  // namespace ime::choice_projection
