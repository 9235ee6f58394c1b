#pragma once

#include <optional>
#include <variant>

#include "data/model_storage/model_storage.h"
#include "owner/writer_ownership/writer_transaction.h"
#include "user/user_model/user_model.h"

namespace ime::writer_ownership {

struct PublishedOwnedUserModel;
struct RejectedOwnedUserModel;

// How far a model file's new content got: never written, made durable, or
// renamed into place with its directory flush failed (`error`).
struct Durability {
  enum class Kind : std::uint8_t { kNotWritten, kDurable, kFailed };
  Kind kind = Kind::kNotWritten;
  std::optional<IoError> error;
};

// The end of a published write: the model file's durability, the result of
// writing the clean record, and the stamp of the new clean state (only when
// that record was written).
struct FinishOutcome {
  Durability durability;
  IoStatus ownership;
  std::optional<CleanDiskStamp> stamp;
};

// A staged model file announced in a pending record: `after` names the
// writer of the new state and the staged bytes' image; `model` is the
// candidate decoded from those bytes.
struct PreparedOwnedUserModel {
  WriterTransaction transaction;
  Checkpoint after;
  model_storage::PreparedModelWrite write;
  user_model::UserModel model;

  // Renames the staged file over the model file and puts the candidate into
  // `slot`. A failed rename leaves the slot and the file untouched and the
  // record pending until the rejection is aborted.
  std::variant<PublishedOwnedUserModel, RejectedOwnedUserModel> commit_into(user_model::UserModel& slot) &&;
  // Gives up before the commit: the clean record of the old state comes back
  // and the staged file goes.
  IoStatus abort() &&;
};

// A model file replaced under the lease; its directory flush and the clean
// record are still to come.
struct PublishedOwnedUserModel {
  WriterTransaction transaction;
  Checkpoint after;
  model_storage::CommittedModelWrite committed;
  user_model::UserModel previous;  // what the slot held before

  // Flushes the directory, then writes the clean record of `after` even when
  // that flush failed; ends the lease.
  FinishOutcome finish_durability() &&;
};

// A commit whose rename failed. Aborting gives the commit's error and the
// abort's own result.
struct RejectedOwnedUserModel {
  WriterTransaction transaction;
  IoError error;
  user_model::UserModel model;

  struct Aborted {
    IoError error;
    IoStatus abort;
  };
  Aborted abort() &&;
};

}  // namespace ime::writer_ownership
