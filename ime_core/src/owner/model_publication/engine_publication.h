#pragma once

#include <optional>
#include <string>
#include <variant>

#include "engine/engine/engine.h"
#include "owner/writer_ownership/owned_user_model.h"
#include "user/user_model/user_model.h"

namespace ime::model_publication {

using writer_ownership::IoError;
using writer_ownership::IoResult;
using writer_ownership::IoStatus;

struct CommittedEnginePublication;
struct RejectedEnginePublication;

// Why a prepared publication did not become the live engine.
struct PublicationError {
  enum class Kind : std::uint8_t { kStaleView, kStorage };
  Kind kind = Kind::kStaleView;
  std::optional<IoError> storage;  // the failed commit's error, for kStorage

  static PublicationError stale_view() { return {}; }
  static PublicationError storage_error(IoError error) { return {Kind::kStorage, std::move(error)}; }
  // "StaleView", or "Storage(" + the error's debug text + ")".
  std::string debug_text() const;
};

// A persistent writer's staged and announced model, or the model a volatile
// writer prepared (absent when the engine has no user model; never staged).
using PreparedPublicationModel =
    std::variant<writer_ownership::PreparedOwnedUserModel, std::optional<user_model::UserModel>>;

// What ending a preparation did: whether it held a writer lease, and the
// result of restoring that lease's clean record.
struct AbortOutcome {
  bool owned = false;
  IoStatus error;
};

// Ends a prepared model that will not be published: an owned one restores
// its clean record (while the file still holds the old image) and removes
// its staged file.
AbortOutcome abort_prepared(PreparedPublicationModel model);

// A candidate engine whose model is staged, waiting to replace the live
// engine.
struct PreparedEnginePublication {
  PreparedPublicationModel model;
  engine::Engine query;
  engine::Engine candidate;

  // Whether queries would answer differently after publishing: another
  // configuration, runtime or user model object than the query engine's.
  bool changes_query_view() const;
  // Commits the staged file and makes the candidate the live engine, unless
  // the live engine is no longer the one the writer was taken from
  // (StaleView: nothing changes, the staged file and pending record stay
  // until the rejection is aborted) or the commit fails (Storage).
  std::variant<CommittedEnginePublication, RejectedEnginePublication> publish(engine::Engine& live) &&;
  AbortOutcome abort() &&;
};

// The outcome of writing the clean ownership record after a publication.
struct OwnershipFinalization {
  std::optional<IoError> error;
};

// How a publication ended: for an owned one, the clean record's result and
// the new stamp; the model file's durability in either case.
struct PublicationOutcome {
  std::optional<OwnershipFinalization> ownership;
  writer_ownership::Durability durability;
  std::optional<writer_ownership::CleanDiskStamp> stamp;
};

// A live engine swapped in; the owned model file still awaits its
// directory flush and clean record.
struct CommittedEnginePublication {
  std::optional<writer_ownership::PublishedOwnedUserModel> owned;
  engine::Engine query;
  engine::Engine previous;  // the engine that was live before

  PublicationOutcome finish_durability() &&;
};

// A publication that was refused. `model` is the untouched preparation when
// the view was stale, or the owned rejection when the commit failed.
struct RejectedEnginePublication {
  using RejectedModel = std::variant<PreparedPublicationModel, writer_ownership::RejectedOwnedUserModel>;

  RejectedModel model;
  engine::Engine query;
  engine::Engine candidate;
  PublicationError error;

  struct Aborted {
    bool owned = false;
    IoStatus abort;
    PublicationError error;
  };
  Aborted abort() &&;
};

}  // namespace ime::model_publication
