#pragma once

// The records one command passes through on the writer cycle: detached from
// the owner, prepared on a private engine copy, published into the owner
// (which leaves a finalization) and finished.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "engine/engine/engine.h"
#include "learning/choice_event/engine_stamp.h"
#include "learning/choice_projection/budget.h"
#include "owner/choice_commit/commit_outcome.h"
#include "owner/engine_owner/command.h"
#include "owner/engine_owner/owner_effect.h"
#include "owner/engine_owner/owner_token.h"
#include "owner/model_publication/engine_publication.h"
#include "owner/writer_ownership/file_stamp.h"
#include "owner/writer_ownership/ownership_files.h"
#include "owner/writer_ownership/writer_transaction.h"

namespace ime::engine_owner {

class OwnerFinalization;
struct PreparedOwnerWork;

// Everything one command needs, copied from the owner when it began, so that
// preparing it touches nothing of the owner.
struct DetachedOwnerWork {
  std::optional<writer_ownership::CleanDiskStamp> disk_stamp;
  std::string authority;
  choice_event::EngineStamp stamp;  // with the owner's applied generation
  OwnerWriter writer;
  engine::Engine engine;
  SharedFlightTicket ticket;
  std::shared_ptr<const Command> command;
  std::uint64_t view_revision = 0;
  bool incognito = false;

  // Carries the command out on the work's engine copy: takes the writer lock
  // and reads the model file when needed, learns, and stages the new model.
  // Never fails as a call: a failure is a rejected result. The budget's time
  // counts from the moment the model writer is ready; `decay` is the
  // learning decay, accepted only within [0, 1].
  PreparedOwnerWork prepare(choice_projection::Budget& budget, double decay) &&;
  // Refuses the command without doing it, for a model store that was
  // replaced underneath the owner: a close still closes.
  PreparedOwnerWork reject_invalidated_store() &&;
};

// What preparing a command made, waiting for publication.
struct Prepared {
  struct AcceptedChoice {
    choice_commit::PreparedAcceptedChoice choice;
  };
  struct ModelPublication {
    model_publication::PreparedEnginePublication publication;
  };
  struct WordImport {
    model_publication::PreparedEnginePublication publication;
    std::uint64_t count = 0;
  };
  // An engine that replaces the owner's as it is, with the transaction it
  // was read under and the result to report.
  struct NewView {
    engine::Engine engine;
    std::optional<writer_ownership::WriterTransaction> transaction;
    CommandResult result;
  };
  // Nothing changed; the lock a quick check took is held until the finish.
  struct Unchanged {
    std::optional<writer_ownership::OwnershipLock> lock;
  };
  struct Done {
    OwnerEffect effect;
  };
  struct Rejected {
    OwnerError error;
  };

  std::variant<AcceptedChoice, ModelPublication, WordImport, NewView, Unchanged, Done, Rejected> value;
};

// A command carried out on a private copy, and what the owner takes from it
// when it is published.
struct PreparedOwnerWork {
  std::optional<std::uint64_t> next_view_revision;  // none when it would pass the largest u64
  DetachedOwnerWork work;
  std::optional<writer_ownership::CleanDiskStamp> disk_stamp;
  std::string authority;
  Prepared prepared;
  bool incognito = false;

  // A finalization that reports `error` and undoes what was staged.
  OwnerFinalization reject(OwnerError error) &&;
};

// What publication leaves for the finish step to end.
struct Retirement {
  struct CommittedChoice {
    choice_commit::CommittedAcceptedChoice choice;
  };
  struct CommittedPublication {
    model_publication::CommittedEnginePublication publication;
  };
  struct RejectedChoice {
    choice_commit::RejectedAcceptedChoice choice;
  };
  struct RejectedPublication {
    model_publication::RejectedEnginePublication publication;
  };
  struct StagedChoice {
    choice_commit::PreparedAcceptedChoice choice;
  };
  struct StagedPublication {
    model_publication::PreparedEnginePublication publication;
  };
  struct ReplacedView {
    std::optional<engine::Engine> engine;
    std::optional<writer_ownership::WriterTransaction> transaction;
  };
  struct LockFile {
    std::optional<writer_ownership::OwnershipLock> lock;
  };
  struct RetiredEngine {
    engine::Engine engine;
  };
  struct Nothing {};

  std::variant<Nothing, CommittedChoice, CommittedPublication, RejectedChoice, RejectedPublication,
               StagedChoice, StagedPublication, ReplacedView, LockFile, RetiredEngine>
      value;
};

// The work after the owner took it in: what finishing must make durable or
// release, and the command's result.
struct FinishedOwnerWork;
class OwnerFinalization {
 public:
  OwnerFinalization(std::optional<writer_ownership::CleanDiskStamp> disk_stamp, DetachedOwnerWork work,
                    Retirement retirement, CommandResult result)
      : disk_stamp_(std::move(disk_stamp)),
        work_(std::move(work)),
        retirement_(std::move(retirement)),
        result_(std::move(result)) {}

  const CommandResult& result() const { return result_; }
  const SharedFlightTicket& ticket() const { return work_.ticket; }

  // Makes a committed model durable or aborts what was staged, releases the
  // rest, and passes the result on. Never fails as a call; may run on any
  // thread.
  FinishedOwnerWork finish() &&;

 private:
  std::optional<writer_ownership::CleanDiskStamp> disk_stamp_;
  DetachedOwnerWork work_;
  Retirement retirement_;
  CommandResult result_;
};

// A finished work, to be acknowledged by its owner.
struct FinishedOwnerWork {
  std::optional<writer_ownership::IoError> abort_error;
  std::optional<model_publication::PublicationOutcome> durability;
  std::optional<writer_ownership::CleanDiskStamp> disk_stamp;
  CommandResult result;
  SharedFlightTicket ticket;
};

}  // namespace ime::engine_owner
