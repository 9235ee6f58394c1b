#pragma once

namespace ime {

// A visitor of a variant made of one lambda per alternative.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

}  // namespace ime
