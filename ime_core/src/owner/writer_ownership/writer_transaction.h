#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "owner/writer_ownership/binding.h"
#include "owner/writer_ownership/file_stamp.h"
#include "owner/writer_ownership/installation_id.h"
#include "owner/writer_ownership/ownership_files.h"
#include "user/user_model/model_write.h"
#include "user/user_model/user_model.h"

namespace ime::writer_ownership {

using user_model::WriterPurpose;

struct PreparedOwnedUserModel;

// The lease under which one caller may replace one user-model file. It holds
// the file's ownership lock from `begin` until it is dropped, so no other
// transaction on that file begins meanwhile, in this process or another.
// Every step checks that the file still has the content the lease expects:
// a change made outside the lease is refused, never overwritten.
//
// Order: begin → [read_snapshot | clean_stamp] → prepare, then
// commit_into → finish_durability, or abort (owned_user_model.h). Dropping
// a transaction releases the lock and leaves the record as it was.
class WriterTransaction {
 public:
  // Takes the ownership lock (waiting for any holder), reads the model file
  // and settles the ownership record: a clean record of this installation
  // and model whose image matches is adopted; a pending one is rolled
  // forward when its announced write happened and back when it did not;
  // anything else starts a fresh writer.
  // Removes the staged files that killed writers left of the model file and
  // of its record; a reset also removes the model file's legacy leftovers.
  static IoResult<WriterTransaction> begin(const LocalInstallationId& installation,
                                           const user_model::UserModel& model, WriterPurpose purpose);
  // `begin`, taking `model` itself as the snapshot, without decoding the
  // file, when `stamp` is this file's writer stamp and its image still holds.
  static IoResult<WriterTransaction> begin_reusing(const LocalInstallationId& installation,
                                                   const user_model::UserModel& model, WriterPurpose purpose,
                                                   const std::optional<CleanDiskStamp>& stamp);

  // The held ownership lock when the model file and its record are still
  // exactly as `stamp` recorded them for `writer`; nothing otherwise.
  static IoResult<std::optional<OwnershipLock>> try_verify_unchanged(const user_model::UserModel& model,
                                                                     const CleanDiskStamp& stamp,
                                                                     std::string_view writer);

  // Fails unless the file at `path` has exactly `image` (absent: no file).
  static IoStatus require_image(const std::filesystem::path& path, const std::optional<Bytes32>& image);

  IoResult<CleanDiskStamp> clean_stamp() const;
  // The model file's text under the lease; absent when there is no file.
  IoResult<std::optional<std::string>> read_snapshot() const;

  // Announces the staged write of `prepared` in a pending record, after
  // checking it against the lease and the signed-row rules of `purpose`. On
  // failure the lease ends and the staged file is removed.
  IoResult<PreparedOwnedUserModel> prepare(user_model::PreparedCandidate prepared, WriterPurpose purpose) &&;

  // Writes the clean record of `checkpoint` once the model file holds its
  // image; the lease then continues from it.
  IoStatus finish_checkpoint(const Checkpoint& checkpoint);
  // Restores the clean record of the state the lease began from, provided
  // the file still holds it, and ends the lease.
  IoStatus abort_pending() &&;

  const LocalInstallationId& installation() const { return installation_; }
  const std::filesystem::path& destination() const { return destination_; }
  const std::filesystem::path& binding_path() const { return binding_path_; }
  // The state the lease stands on; its writer is this lease's identity.
  const Checkpoint& checkpoint() const { return checkpoint_; }
  // The model as found on disk under the lease.
  const user_model::UserModel& snapshot() const { return snapshot_; }
  const Bytes32& scope() const { return scope_; }
  WriterPurpose purpose() const { return purpose_; }

 private:
  WriterTransaction(LocalInstallationId installation, std::filesystem::path destination,
                    std::filesystem::path binding_path, Checkpoint checkpoint, user_model::UserModel snapshot,
                    const Bytes32& scope, OwnershipLock lock, WriterPurpose purpose);

  static IoResult<WriterTransaction> begin_impl_with_stamp(const LocalInstallationId& installation,
                                                           const user_model::UserModel& model,
                                                           WriterPurpose purpose,
                                                           const std::optional<CleanDiskStamp>& stamp);

  LocalInstallationId installation_;
  std::filesystem::path destination_;
  std::filesystem::path binding_path_;
  Checkpoint checkpoint_;
  user_model::UserModel snapshot_;
  Bytes32 scope_;
  OwnershipLock lock_;
  WriterPurpose purpose_;
};

}  // namespace ime::writer_ownership
