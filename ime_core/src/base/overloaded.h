#pragma once

namespace ime {

// A visitor of a variant made of one lambda per alternative.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

// Deduction from the lambdas, which clang 16 does not derive for aggregates.
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

}  // namespace ime
