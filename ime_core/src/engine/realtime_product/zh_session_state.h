#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/zh_session.h"
#include "engine/zh_decoder/lanes.h"
#include "engine/zh_decoder/lattice.h"
#include "engine/zh_query/search_state.h"
#include "engine/zh_realtime/kept_decode.h"
#include "engine/zh_realtime/kept_graph.h"

namespace ime::realtime_product {

// A session's state is that of one engine and the options its graphs were
// built with; its arcs and model refer to that engine.
struct ZhSession::State {
  const engine::Engine* engine = nullptr;
  std::uint32_t layout = 0;
  std::uint32_t fuzzy_mask = 0;
  engine::ZhSearchState search;
  // The word graph of the search's arcs, as the search's walk left it.
  zh_realtime::KeptGraph graph;
  // What the lattice's path keeps in place of the search and its graph.
  zh_decoder::Lattice lattice;
  // And in place of the kept decode.
  zh_decoder::Lanes lanes;
  // The decode over all keys, kept under one context, display and focus.
  zh_realtime::KeptDecode decode;
  // What the first words of the context's start left out of its bound.
  FirstExceptions firsts;
  std::optional<QueryDomain> domain;  // the context's model, with what it prepared for the decode
  std::vector<std::string> context;
  bool traditional = false;
  std::optional<std::size_t> focus;

  bool same_as(const State& other) const {
    return engine == other.engine && layout == other.layout && fuzzy_mask == other.fuzzy_mask &&
           search.same_walk(other.search) && lattice.same_as(other.lattice) && lanes.same_as(other.lanes) &&
           same_decode(other);
  }

 private:
  bool same_decode(const State& other) const;
};

}  // namespace ime::realtime_product
