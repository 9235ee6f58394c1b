#pragma once

// How preparing a detached work builds its result: the prepared value, and
// the authority, incognito switch and disk stamp the owner takes with it.

#include <optional>
#include <string>
#include <utility>

#include "learning/choice_projection/budget.h"
#include "owner/engine_owner/owner_work.h"
#include "owner/model_publication/engine_model_writer.h"

namespace ime::engine_owner {

struct WorkOutcome {
  Prepared prepared;
  std::string authority;
  bool incognito = false;
  std::optional<writer_ownership::CleanDiskStamp> disk_stamp;

  static WorkOutcome rejected(const DetachedOwnerWork& work, OwnerError error) {
    return {{Prepared::Rejected{std::move(error)}}, work.authority, work.incognito, std::nullopt};
  }
  // Nothing to publish; `keep_stamp` carries the work's disk stamp on.
  static WorkOutcome done(const DetachedOwnerWork& work, OwnerEffect effect, bool keep_stamp = false) {
    // Made in place: from a moved temporary, GCC 12 takes a snapshot's text
    // for maybe uninitialized.
    return {{decltype(Prepared::value)(std::in_place_type<Prepared::Done>, std::move(effect))},
            work.authority,
            work.incognito,
            keep_stamp ? work.disk_stamp : std::nullopt};
  }
};

// The learning and model-changing commands, prepared on the writer's
// candidate engine. `authority` is the one the work goes on with: the
// writer's identity, or the work's for a volatile writer.
WorkOutcome prepare_learning(const DetachedOwnerWork& work, model_publication::EngineModelWriter writer,
                             choice_projection::Budget& budget, double decay, std::string authority);

}  // namespace ime::engine_owner
