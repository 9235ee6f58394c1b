#pragma once

#include <cstdint>

#include "engine/realtime_product/zh_session.h"
#include "engine/zh_query/search_state.h"

namespace ime::engine {
struct EngineAssets;
}

namespace ime::realtime_product {

// A session's state is that of one engine's assets and the options its
// graphs were built with.
struct ZhSession::State {
  const engine::EngineAssets* assets = nullptr;
  std::uint32_t layout = 0;
  std::uint32_t fuzzy_mask = 0;
  engine::ZhSearchState search;

  bool same_as(const State& other) const {
    return assets == other.assets && layout == other.layout && fuzzy_mask == other.fuzzy_mask &&
           search.same_walk(other.search);
  }
};

}  // namespace ime::realtime_product
