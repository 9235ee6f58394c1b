#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_numeric/suffix.h"

namespace ime::proof_search {

// A reference into a bundle tree: one arc, by ordinal, or one bundle node,
// by its index in the layer's bundle list.
struct Choice {
  enum class Kind : std::uint8_t { kArc, kBundle };

  Kind kind = Kind::kArc;
  std::uint64_t index = 0;

  static Choice arc(std::uint64_t ordinal) { return {Kind::kArc, ordinal}; }
  static Choice bundle(std::uint64_t node) { return {Kind::kBundle, node}; }
  bool is_arc() const { return kind == Kind::kArc; }

  friend bool operator==(const Choice&, const Choice&) = default;
};

// One node of a bundle tree over the arcs leaving a position: its suffix is
// the component-wise maximum of its children's, and [first, last] are the
// ordinals of its leftmost and rightmost arcs.
struct Bundle {
  Choice left;
  Choice right;
  proof_numeric::Suffix suffix;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
};

// Builds a balanced tree over `ordinals` (non-empty, increasing, each with a
// present entry in `arc_suffixes`), appending its nodes to `bundles` with
// children before their parent. One arc is its own tree and appends nothing;
// k arcs append k - 1 nodes, the left half never larger than the right. On a
// failure nodes appended so far stay in the list.
Result<Choice> build_bundle(std::span<const std::uint64_t> ordinals,
                            std::span<const std::optional<proof_numeric::Suffix>> arc_suffixes,
                            std::vector<Bundle>& bundles, const ImeQueryToken* token);

}  // namespace ime::proof_search
