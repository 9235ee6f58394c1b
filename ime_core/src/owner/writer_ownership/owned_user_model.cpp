#include "owner/writer_ownership/owned_user_model.h"

#include <utility>

namespace ime::writer_ownership {

std::variant<PublishedOwnedUserModel, RejectedOwnedUserModel> PreparedOwnedUserModel::commit_into(
    user_model::UserModel& slot) && {
  PreparedOwnedUserModel prepared = std::move(*this);
  auto committed = std::move(prepared.write).commit();
  if (!committed) {
    return RejectedOwnedUserModel{std::move(prepared.transaction), committed.take_error(),
                                  std::move(prepared.model)};
  }
  user_model::UserModel previous = std::exchange(slot, std::move(prepared.model));
  return PublishedOwnedUserModel{std::move(prepared.transaction), std::move(prepared.after),
                                 std::move(committed).value(), std::move(previous)};
}

IoStatus PreparedOwnedUserModel::abort() && {
  PreparedOwnedUserModel prepared = std::move(*this);
  return std::move(prepared.transaction).abort_pending();
}

FinishOutcome PublishedOwnedUserModel::finish_durability() && {
  PublishedOwnedUserModel published = std::move(*this);
  FinishOutcome outcome;
  if (auto durable = std::move(published.committed).finish_durability(); durable) {
    outcome.durability.kind = Durability::Kind::kDurable;
  } else {
    outcome.durability = {Durability::Kind::kFailed, durable.take_error()};
  }
  // The clean record is written even when the directory flush failed: the
  // new content is in place either way.
  outcome.ownership = published.transaction.finish_checkpoint(published.after);
  if (outcome.ownership) {
    if (auto stamp = published.transaction.clean_stamp(); stamp) outcome.stamp = std::move(stamp).value();
  }
  return outcome;
}

RejectedOwnedUserModel::Aborted RejectedOwnedUserModel::abort() && {
  RejectedOwnedUserModel rejected = std::move(*this);
  IoStatus aborted = std::move(rejected.transaction).abort_pending();
  return {std::move(rejected.error), std::move(aborted)};
}

}  // namespace ime::writer_ownership
