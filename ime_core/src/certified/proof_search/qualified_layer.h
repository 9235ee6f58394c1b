#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_search/arc.h"
#include "certified/proof_search/bound_layer.h"
#include "certified/proof_search/state_rows.h"

namespace ime::proof_search {

// The layers of a graph: any allowed path, paths that use no swap arc, and
// paths that still have to use one.
enum class LayerKind : std::uint8_t { kDefault = 0, kLiteral = 1, kNeedSwap = 2 };

// What a graph hands its qualified layers.
struct LayerInputs {
  std::uint64_t positions = 0;  // n, the end of the lattice
  std::span<const Arc> arcs;
  // Per position the allowed arcs leaving it, increasing by ordinal.
  std::span<const std::vector<std::uint64_t>> outgoing;
  // The default layer's states; a qualified layer has states for the same
  // (position, previous word) pairs where it has usable arcs.
  std::span<const StateMap> default_states;
  const Intervals* complete = nullptr;
  const OverrideIntervals* overrides = nullptr;
};

// A bound layer restricted to one kind of path.
struct QualifiedLayer {
  LayerKind kind = LayerKind::kLiteral;
  BoundLayer layer;

  // Builds a layer of kind kLiteral or kNeedSwap, position by position from
  // the end.
  static Result<QualifiedLayer> create(LayerKind kind, const LayerInputs& inputs, const ImeQueryToken* token);

  // The bound to continue with after an arc in a layer of `kind` whose states
  // are `layer_states` (for the default kind, the default states): the empty
  // bound at the end, else the state at the arc's end under the arc's word
  // in the layer the kind's rule names; none where the arc cannot continue
  // or that state does not exist.
  static std::optional<proof_numeric::Suffix> child(std::span<const StateMap> layer_states, LayerKind kind,
                                                    std::uint64_t positions, std::span<const Arc> arcs,
                                                    std::span<const StateMap> default_states,
                                                    std::uint64_t ordinal);

  // Sizes of the layer as one JSON object without white space.
  std::string statistics() const;
};

}  // namespace ime::proof_search
