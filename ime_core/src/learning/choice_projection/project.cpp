/*
 * Starts at the origin and repeatedly takes the first violated cut, moving the point until that
 * cut is tight or a contradiction appears. Between rounds the point equals the sum of the active
 * rows times their multipliers, and the inverse Gram matrix of those rows is updated as cuts enter
 * and leave. The active list, the multipliers and the matrix share one order and must change
 * together. Both kinds of answer go through a verifier before they leave.
 */
#include "learning/choice_projection/project.h"

#include <cstdint>
#include <optional>

namespace ime::choice_projection {
namespace {

// Exact dot product of two sparse rows in 64-bit integers.
Result<std::int64_t> row_dot(const SparseEntries& a, const SparseEntries& b) {
  std::int64_t sum = 0;
  std::size_t i = 0;
  std::size_t j = 0;
  // Both rows are sorted by variable index, so one merge pass meets each shared index once; an
  // index found in one row alone adds nothing.
  while (i < a.size() && j < b.size()) {
    if (a[i].first < b[j].first) {
      ++i;
    } else if (b[j].first < a[i].first) {
      ++j;
    } else {
      std::int64_t product = 0;
      if (__builtin_mul_overflow(a[i].second, b[j].second, &product)) return fail("normal product overflow");
      if (__builtin_add_overflow(sum, product, &sum)) return fail("normal sum overflow");
      ++i;
      ++j;
    }
  }
  return sum;
}

// The working state of one call.
class Projector {
 public:
  // The cuts and the budget are held by reference and must outlive this object. rows_[k] is the
  // sparse form of cuts[k].
  Projector(const std::vector<Cut>& cuts, std::size_t n, Budget& budget)
      : cuts_(cuts), n_(n), budget_(budget), x_(n), direction_(n), marks_(n, 0) {
    rows_.reserve(cuts.size());
    for (const auto& cut : cuts) rows_.push_back(sparse_entries(cut.coefficients));
    touched_.reserve(64);
  }

  Result<ProjectionOutcome> run();

 private:
  // One inner loop for the violated cut q; nullopt when q became active.
  Result<std::optional<ProjectionOutcome>> bring_in(std::size_t q);
  Status add_active(std::size_t q, const std::vector<Rat>& r, const Rat& schur, const Rat& u);
  void build_direction(std::size_t q, const std::vector<Rat>& r);
  Result<ProjectionOutcome> certify();

  const std::vector<Cut>& cuts_;
  std::size_t n_;
  Budget& budget_;
  std::vector<SparseEntries> rows_;
  std::vector<Rat> x_;
  std::vector<std::size_t> active_;
  std::vector<Rat> multipliers_;
  // Inverse of the matrix of dot products between active rows; row and column i belong to
  // active_[i].
  RatMatrix inverse_;
  // An entry is current only where marks_ holds the present stamp_; other entries are left over
  // from earlier directions.
  std::vector<Rat> direction_;
  std::vector<std::uint32_t> marks_;
  std::uint32_t stamp_ = 0;
  std::vector<std::size_t> touched_;
};

Result<ProjectionOutcome> Projector::run() {
  if (cuts_.empty()) {
    IME_TRY(budget_.check());
    return certify();
  }
  while (true) {
    IME_TRY(budget_.check());
    std::optional<std::size_t> violated;
    for (std::size_t k = 0; k < cuts_.size(); ++k) {
      IME_TRY(budget_.poll());
      if (sparse_dot(rows_[k], x_) < cuts_[k].bound) {
        violated = k;
        break;
      }
    }
    if (!violated) return certify();
    IME_TRY_ASSIGN(outcome, bring_in(*violated));
    if (outcome) return std::move(*outcome);
  }
}

// While q is being brought in, x_ equals the active rows times their multipliers plus u times row
// q. Take x ≥ 1, then x ≥ 2: the first gives x = 1. For the second, schur is 0, so a partial step
// of 1 drops the first cut with u = 1, and a full step of 1 then reaches x = 2 with u = 2.
Result<std::optional<ProjectionOutcome>> Projector::bring_in(std::size_t q) {
  Rat u;
  while (true) {
    IME_TRY(budget_.check());
    const std::size_t m = active_.size();
    std::vector<std::pair<std::size_t, std::int64_t>> normals;
    for (std::size_t i = 0; i < m; ++i) {
      IME_TRY_ASSIGN(product, row_dot(rows_[active_[i]], rows_[q]));
      if (product != 0) normals.emplace_back(i, product);
    }
    // r holds the coefficients that project row q onto the span of the active rows; it is also the
    // rate at which their multipliers fall.
    std::vector<Rat> r(m);
    for (std::size_t row = 0; row < m; ++row) {
      for (const auto& [i, value] : normals) {
        if (!inverse_[row][i].is_zero()) r[row] = add(r[row], mul_i64(inverse_[row][i], value));
      }
    }
    Rat projected_norm;
    for (const auto& [i, value] : normals) {
      if (!r[i].is_zero()) projected_norm = add(projected_norm, mul_i64(r[i], value));
    }
    IME_TRY_ASSIGN(own_norm, row_dot(rows_[q], rows_[q]));
    // Squared length of the part of row q orthogonal to the active rows. It is zero exactly when
    // row q depends on them, and then no step can reduce the violation while they all stay.
    const Rat schur = sub(Rat::from_int(own_norm), projected_norm);
    if (schur.sign() < 0) return fail("negative exact Schur complement");
    const Rat violation = sub(cuts_[q].bound, sparse_dot(rows_[q], x_));
    if (violation.sign() <= 0) return fail("active-set candidate lost strict violation");

    std::optional<Rat> full;
    // A step of t raises row q's value by t · schur, so this length makes the cut exactly tight.
    if (schur.sign() > 0) full = div(violation, schur);
    std::optional<Rat> partial;
    std::size_t leaving = 0;
    for (std::size_t i = 0; i < m; ++i) {
      if (r[i].sign() <= 0) continue;
      Rat ratio = div(multipliers_[i], r[i]);
      // The longest step that keeps multipliers nonnegative is the smallest ratio; equal ratios go
      // to the lowest cut index, which keeps the choice deterministic.
      if (!partial || ratio < *partial || (ratio == *partial && active_[i] < active_[leaving])) {
        partial = std::move(ratio);
        leaving = i;
      }
    }

    // Row q is a combination of active rows with no positive coefficient, so negating r gives
    // valid Farkas multipliers. For x ≥ 1 and then -x ≥ 0, r is -1 and the ray is 1 and 1.
    if (!full && !partial) {
      FarkasRay ray;
      for (std::size_t i = 0; i < m; ++i) {
        if (!r[i].is_zero()) ray.emplace_back(active_[i], neg(r[i]));
      }
      ray.emplace_back(q, Rat::from_int(1));
      IME_TRY(verify_ray(cuts_, ray, n_));
      IME_TRY(budget_.poll());
      return std::optional<ProjectionOutcome>(Infeasible{std::move(ray)});
    }
    // With both lengths absent already handled, a missing partial implies a full one, so the
    // dereference below is valid. A tie counts as full.
    const bool full_step = !partial || (full && !(*full > *partial));
    const Rat& t = full_step ? *full : *partial;

    build_direction(q, r);
    for (const std::size_t j : touched_) {
      if (!direction_[j].is_zero()) x_[j] = add(x_[j], mul(t, direction_[j]));
    }
    for (std::size_t i = 0; i < m; ++i) {
      if (!r[i].is_zero()) multipliers_[i] = sub(multipliers_[i], mul(t, r[i]));
    }
    u = add(u, t);

    if (!full_step) {
      remove_active(active_, multipliers_, inverse_, leaving);
      continue;
    }
    IME_TRY(add_active(q, r, schur, u));
    return std::optional<ProjectionOutcome>();
  }
}

void Projector::build_direction(std::size_t q, const std::vector<Rat>& r) {
  // Raising the stamp invalidates all marks without a pass over them. When the counter wraps to 0
  // the marks are cleared, since old ones could otherwise match again.
  if (++stamp_ == 0) {
    stamp_ = 1;
    std::fill(marks_.begin(), marks_.end(), 0);
  }
  touched_.clear();
  for (const auto& [j, c] : rows_[q]) {
    marks_[j] = stamp_;
    touched_.push_back(j);
    direction_[j] = Rat::from_int(c);
  }
  for (std::size_t i = 0; i < r.size() && i < active_.size(); ++i) {
    if (r[i].is_zero()) continue;
    for (const auto& [j, c] : rows_[active_[i]]) {
      Rat p = mul_i64(r[i], c);
      if (marks_[j] != stamp_) {
        marks_[j] = stamp_;
        touched_.push_back(j);
        direction_[j] = neg(p);
      } else {
        direction_[j] = sub(direction_[j], p);
      }
    }
  }
}

// Grows the inverse by one border using r and schur, with no new inversion; schur must be
// positive. With active row (1, 0) and new row (1, 1), r = 1 and schur = 1 turn [1] into [[2, -1],
// [-1, 1]].
Status Projector::add_active(std::size_t q, const std::vector<Rat>& r, const Rat& schur, const Rat& u) {
  const std::size_t m = active_.size();
  const Rat inverse_schur = div(Rat::from_int(1), schur);
  std::vector<Rat> w(m);
  for (std::size_t i = 0; i < m; ++i) w[i] = mul(r[i], inverse_schur);
  RatMatrix grown(m + 1, std::vector<Rat>(m + 1));
  for (std::size_t i = 0; i < m; ++i) {
    IME_TRY(budget_.poll());
    for (std::size_t j = i; j < m; ++j) {
      Rat entry = w[i].is_zero() || r[j].is_zero() ? inverse_[i][j] : add(inverse_[i][j], mul(w[i], r[j]));
      grown[j][i] = entry;
      grown[i][j] = std::move(entry);
    }
    grown[i][m] = neg(w[i]);
    grown[m][i] = neg(w[i]);
  }
  grown[m][m] = inverse_schur;
  inverse_ = std::move(grown);
  active_.push_back(q);
  multipliers_.push_back(u);
  // A full step that ties with the partial one leaves a multiplier at zero. Such cuts are dropped
  // here, and the scan restarts because positions shift.
  while (true) {
    std::size_t p = 0;
    while (p < multipliers_.size() && !multipliers_[p].is_zero()) ++p;
    if (p == multipliers_.size()) break;
    remove_active(active_, multipliers_, inverse_, p);
  }
  return {};
}

Result<ProjectionOutcome> Projector::certify() {
  Certificate certificate{x_, active_, multipliers_, budget_.steps()};
  IME_TRY(verify_kkt(cuts_, certificate, [this] { return budget_.poll(); }));
  IME_TRY(budget_.poll());
  return ProjectionOutcome(Projected{std::move(certificate)});
}

}  // namespace

void remove_active(std::vector<std::size_t>& active, std::vector<Rat>& multipliers, RatMatrix& inverse,
                   std::size_t p) {
  const std::size_t m = active.size();
  std::vector<std::size_t> keep;
  keep.reserve(m - 1);
  for (std::size_t i = 0; i < m; ++i) {
    if (i != p) keep.push_back(i);
  }
  std::vector<Rat> f(keep.size());
  // Requires p below the size and a nonzero diagonal entry there. Dropping position 1 from [[2,
  // -1], [-1, 1]] gives 2 - (-1)(-1) = 1, the inverse for the remaining row. The matrix is
  // symmetric, so one triangle is computed and mirrored.
  for (std::size_t beta = 0; beta < keep.size(); ++beta) f[beta] = div(inverse[p][keep[beta]], inverse[p][p]);
  RatMatrix shrunk(keep.size(), std::vector<Rat>(keep.size()));
  for (std::size_t alpha = 0; alpha < keep.size(); ++alpha) {
    const Rat& pivot_column = inverse[keep[alpha]][p];
    for (std::size_t beta = alpha; beta < keep.size(); ++beta) {
      const Rat& kept = inverse[keep[alpha]][keep[beta]];
      Rat entry = pivot_column.is_zero() || f[beta].is_zero() ? kept : sub(kept, mul(pivot_column, f[beta]));
      shrunk[beta][alpha] = entry;
      shrunk[alpha][beta] = std::move(entry);
    }
  }
  active.erase(active.begin() + static_cast<std::ptrdiff_t>(p));
  multipliers.erase(multipliers.begin() + static_cast<std::ptrdiff_t>(p));
  inverse = std::move(shrunk);
}

Result<ProjectionOutcome> project(const std::vector<Cut>& cuts, std::size_t n, Budget& budget) {
  for (const auto& cut : cuts) {
    if (cut.coefficients.size() != n) return fail("constraint dimensions differ");
  }
  // An exhausted budget is refused before the sparse rows are built, and no step is charged.
  IME_TRY(budget.precheck());
  return Projector(cuts, n, budget).run();
}

}  // namespace ime::choice_projection
