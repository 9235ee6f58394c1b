#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/engine/engine.h"
#include "engine/realtime_product/zh_session.h"
#include "learning/choice_event/engine_stamp.h"

namespace ime::engine_owner {

// The Chinese composition an owner's queries type into, shared by the
// queries it hands out: a query that finds it in use by another analyses
// without it, and one made under another stamp or view starts it afresh
// on its own copy of the query's engine, which lives as long as what the
// composition keeps refers to it.
struct OwnerZhSession {
  std::mutex mutex;
  std::optional<engine::Engine> engine;
  realtime_product::ZhSession session;
  choice_event::EngineStamp stamp;
  std::uint64_t view_revision = 0;
};

}  // namespace ime::engine_owner
