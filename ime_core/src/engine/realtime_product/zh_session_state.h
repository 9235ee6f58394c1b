#pragma once

#include <cstdint>

#include "engine/realtime_product/zh_session.h"
#include "engine/zh_query/search_state.h"

namespace ime::realtime_product {

// A session's state is that of one engine and the options its graphs were
// built with.
struct ZhSession::State {
  const engine::Engine* engine = nullptr;
  std::uint32_t layout = 0;
  std::uint32_t fuzzy_mask = 0;
  engine::ZhSearchState search;

  bool same_as(const State& other) const {
    return engine == other.engine && layout == other.layout && fuzzy_mask == other.fuzzy_mask &&
           search.same_walk(other.search);
  }
};

}  // namespace ime::realtime_product
