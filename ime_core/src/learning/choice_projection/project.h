#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "base/result.h"
#include "learning/choice_projection/budget.h"
#include "learning/choice_projection/cut.h"
#include "learning/choice_projection/rat.h"

namespace ime::choice_projection {

struct Projected {
  Certificate certificate;  // has passed verify_kkt
};

struct Infeasible {
  FarkasRay ray;  // has passed verify_ray
};

using ProjectionOutcome = std::variant<Projected, Infeasible>;

// The point of smallest Euclidean norm satisfying every cut over n
// variables, computed exactly by the dual active-set method for the identity
// Hessian, or a Farkas ray when the cuts have no common point. Every answer
// is proved before it is returned. Steps and time are charged to `budget`.
Result<ProjectionOutcome> project(const std::vector<Cut>& cuts, std::size_t n, Budget& budget);

// Square matrix of exact rationals, row by row.
using RatMatrix = std::vector<std::vector<Rat>>;

// Drops position p from the active set and downdates the inverse Gram matrix
// by its Schur complement. The three sequences have equal length above p.
void remove_active(std::vector<std::size_t>& active, std::vector<Rat>& multipliers, RatMatrix& inverse,
                   std::size_t p);

}  // namespace ime::choice_projection
