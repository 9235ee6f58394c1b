// The end of a work's passage through the writer cycle: refusing prepared
// work, and finishing what publication left behind.

#include <utility>

#include "owner/engine_owner/owner_work.h"

namespace ime::engine_owner {
namespace {

// What ending the retirement did to the disk.
struct Ended {
  std::optional<writer_ownership::IoError> abort_error;
  std::optional<model_publication::PublicationOutcome> durability;
  bool keeps_stamp = true;  // the finalization's disk stamp still holds
};

std::optional<writer_ownership::IoError> error_of(writer_ownership::IoStatus status) {
  if (status) return std::nullopt;
  return status.take_error();
}

// Consumes the retirement by its kind: committed work has its durability finished, while rejected
// and staged work is aborted. The result says which happened, and finish() picks the disk stamp
// from it.
Ended end(Retirement retirement) {
  Ended ended;
  std::visit(
      [&](auto&& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Retirement::CommittedChoice>) {
          ended.durability = std::move(kind.choice).finish_durability();
        } else if constexpr (std::is_same_v<Kind, Retirement::CommittedPublication>) {
          ended.durability = std::move(kind.publication).finish_durability();
        } else if constexpr (std::is_same_v<Kind, Retirement::RejectedChoice> ||
                             std::is_same_v<Kind, Retirement::RejectedPublication>) {
          // The two rejected kinds name their member differently, so this lambda gives both the
          // same handling. Their abort() also returns the reason for the rejection, but only the
          // status of the undoing is kept here.
          auto aborted = [&] {
            if constexpr (std::is_same_v<Kind, Retirement::RejectedChoice>)
              return std::move(kind.choice).abort();
            else
              return std::move(kind.publication).abort();
          }();
          ended.abort_error = error_of(std::move(aborted.abort));
          // An abort acts on staged files, so the earlier stamp is given up even when the abort
          // succeeds.
          ended.keeps_stamp = false;
        } else if constexpr (std::is_same_v<Kind, Retirement::StagedChoice>) {
          ended.abort_error = error_of(std::move(kind.choice).abort().error);
          ended.keeps_stamp = false;
        } else if constexpr (std::is_same_v<Kind, Retirement::StagedPublication>) {
          ended.abort_error = error_of(std::move(kind.publication).abort().error);
          ended.keeps_stamp = false;
        }
        // A replaced view, a lock file, a retired engine: dropping them here
        // releases what they hold.
      },
      std::move(retirement.value));
  return ended;
}

// What undoes a prepared value that will not be published.
Retirement undoing(Prepared prepared) {
  // Only chooses what has to be undone and moves it into the matching retirement; nothing is
  // aborted until end() runs.
  return std::visit(
      [](auto&& kind) -> Retirement {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, Prepared::AcceptedChoice>) {
          return {Retirement::StagedChoice{std::move(kind.choice)}};
        } else if constexpr (std::is_same_v<Kind, Prepared::ModelPublication> ||
                             std::is_same_v<Kind, Prepared::WordImport>) {
          return {Retirement::StagedPublication{std::move(kind.publication)}};
        } else if constexpr (std::is_same_v<Kind, Prepared::NewView>) {
          return {Retirement::ReplacedView{std::move(kind.engine), std::move(kind.transaction)}};
        } else if constexpr (std::is_same_v<Kind, Prepared::Unchanged>) {
          return {Retirement::LockFile{std::move(kind.lock)}};
        } else {
          // Values such as Done and Rejected staged nothing, so an empty retirement is enough.
          return {};
        }
      },
      std::move(prepared.value));
}

}  // namespace

// Starts the refusal without undoing anything yet: the staged work travels in the returned
// finalization, and finish() must be called on it for the abort to run and its error to be
// reported.
OwnerFinalization PreparedOwnerWork::reject(OwnerError error) && {
  Retirement retirement = undoing(std::move(prepared));
  return OwnerFinalization(std::nullopt, std::move(work), std::move(retirement), std::move(error));
}

FinishedOwnerWork OwnerFinalization::finish() && {
  // Ending comes first because its outcome decides which stamp is reported.
  Ended ended = end(std::move(retirement_));
  FinishedOwnerWork finished;
  finished.abort_error = std::move(ended.abort_error);
  // A finished commit's own stamp replaces the earlier one. With no commit, the earlier stamp is
  // passed on unless an abort ran, in which case none is reported.
  if (ended.durability) {
    finished.disk_stamp = ended.durability->stamp;
  } else if (ended.keeps_stamp) {
    finished.disk_stamp = std::move(disk_stamp_);
  }
  // Moved only after its stamp has been copied above.
  finished.durability = std::move(ended.durability);
  finished.result = std::move(result_);
  finished.ticket = work_.ticket;
  return finished;
}

}  // namespace ime::engine_owner
