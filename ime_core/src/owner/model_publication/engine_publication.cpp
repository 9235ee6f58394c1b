#include "owner/model_publication/engine_publication.h"

#include <utility>

#include "base/fatal.h"

namespace ime::model_publication {

using writer_ownership::PreparedOwnedUserModel;
using writer_ownership::PublishedOwnedUserModel;
using writer_ownership::RejectedOwnedUserModel;

std::string PublicationError::debug_text() const {
  if (kind == Kind::kStaleView) return "StaleView";
  return "Storage(" + storage->debug_text() + ")";
}

AbortOutcome abort_prepared(PreparedPublicationModel model) {
  auto* owned = std::get_if<PreparedOwnedUserModel>(&model);
  if (owned == nullptr) return {};
  return {true, std::move(*owned).abort()};
}

bool PreparedEnginePublication::changes_query_view() const {
  return !engine::Engine::same_query_view(query, candidate);
}

std::variant<CommittedEnginePublication, RejectedEnginePublication> PreparedEnginePublication::publish(
    engine::Engine& live) && {
  PreparedEnginePublication prepared = std::move(*this);
  if (!engine::Engine::same_query_view(live, prepared.query)) {
    return RejectedEnginePublication{std::move(prepared.model), std::move(prepared.query),
                                     std::move(prepared.candidate), PublicationError::stale_view()};
  }
  std::optional<PublishedOwnedUserModel> published;
  if (auto* owned = std::get_if<PreparedOwnedUserModel>(&prepared.model)) {
    user_model::UserModel* slot = prepared.candidate.user_mut();
    if (slot == nullptr) fatal("owned attachment");
    auto committed = std::move(*owned).commit_into(*slot);
    if (auto* rejected = std::get_if<RejectedOwnedUserModel>(&committed)) {
      IoError error = rejected->error;
      return RejectedEnginePublication{std::move(*rejected), std::move(prepared.query),
                                       std::move(prepared.candidate),
                                       PublicationError::storage_error(std::move(error))};
    }
    published.emplace(std::get<PublishedOwnedUserModel>(std::move(committed)));
  } else if (std::get<std::optional<user_model::UserModel>>(prepared.model) &&
             prepared.candidate.user() == nullptr) {
    fatal("volatile attachment");
  }
  engine::Engine previous = std::exchange(live, std::move(prepared.candidate));
  return CommittedEnginePublication{std::move(published), std::move(prepared.query), std::move(previous)};
}

AbortOutcome PreparedEnginePublication::abort() && {
  PreparedEnginePublication prepared = std::move(*this);
  return abort_prepared(std::move(prepared.model));
}

PublicationOutcome CommittedEnginePublication::finish_durability() && {
  CommittedEnginePublication committed = std::move(*this);
  PublicationOutcome outcome;
  if (committed.owned) {
    writer_ownership::FinishOutcome finished = std::move(*committed.owned).finish_durability();
    outcome.ownership = OwnershipFinalization{};
    if (!finished.ownership) outcome.ownership->error = finished.ownership.take_error();
    outcome.durability = std::move(finished.durability);
    outcome.stamp = std::move(finished.stamp);
  }
  return outcome;
}

RejectedEnginePublication::Aborted RejectedEnginePublication::abort() && {
  RejectedEnginePublication rejected = std::move(*this);
  Aborted aborted{false, {}, std::move(rejected.error)};
  if (auto* unpublished = std::get_if<PreparedPublicationModel>(&rejected.model)) {
    AbortOutcome outcome = abort_prepared(std::move(*unpublished));
    aborted.owned = outcome.owned;
    aborted.abort = std::move(outcome.error);
  } else {
    aborted.owned = true;
    aborted.abort = std::get<RejectedOwnedUserModel>(std::move(rejected.model)).abort().abort;
  }
  return aborted;
}

}  // namespace ime::model_publication
