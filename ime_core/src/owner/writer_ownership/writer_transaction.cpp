/*
 * Runs the lease under which a user-model file is replaced. Beginning takes the lock, reads the
 * model and its record, and settles on a checkpoint: a writer name paired with the image of the
 * file content it goes with. Preparing checks a candidate against that state, then writes a
 * pending record of the old and new checkpoints before the model file is replaced. Finishing or
 * aborting writes a clean record, but only once the file is seen to hold the matching image. A run
 * cut short in between leaves a record that the next begin settles by comparing images.
 */
#include "owner/writer_ownership/writer_transaction.h"

#include <array>
#include <utility>

#include "owner/writer_ownership/actor_rows.h"
#include "owner/writer_ownership/owned_user_model.h"
#include "text/utf8.h"

namespace ime::writer_ownership {
namespace {

namespace fs = std::filesystem;
using model_storage::invalid_data;
using model_storage::read_published_bytes;
using user_model::UserModel;

constexpr std::string_view kChangedOutsideLease = "model changed outside its held writer lease";

// The model the lease starts from: the caller's own when its stamp still
// describes this file, else what the file holds.
IoResult<UserModel> disk_snapshot(const UserModel& model, const fs::path& destination,
                                  const std::optional<std::string>& bytes,
                                  const std::optional<Bytes32>& image,
                                  const std::optional<CleanDiskStamp>& stamp) {
  const auto* writer_stamp = stamp ? std::get_if<WriterDiskStamp>(&*stamp) : nullptr;
  // An equal image is not enough, since another path can hold the same bytes. On a full match the
  // caller's model is copied and nothing is decoded.
  if (writer_stamp != nullptr && writer_stamp->model_path == destination &&
      writer_stamp->checkpoint.image == image)
    return model;
  // No file yields an empty model made from the caller's; a file of zero bytes goes on to the
  // decoder instead.
  if (!bytes) {
    auto empty = model.empty_disk_model();
    if (!empty) return model_storage::other_error(empty.error().message);
    return std::move(empty).value();
  }
  if (!utf8::is_valid(*bytes)) return invalid_data(user_model::kNotUtf8);
  auto decoded = model.decode_snapshot(*bytes);
  if (!decoded) return invalid_data(decoded.error().message);
  return std::move(decoded).value();
}

// The checkpoint a record lets this lease continue from, if any, and whether
// the record already says exactly that.
struct Settled {
  // When empty, the lease gets a newly minted writer.
  std::optional<Checkpoint> continued;
  bool record_current = false;
};

// Compares images only. With a pending record going from image A to image B, a file at B continues
// the announced writer, a file at A continues the earlier one, and a file at C continues neither.
Settled settle(const std::optional<std::string>& record_bytes, const Bytes32& installation,
               const Bytes32& scope, const std::optional<Bytes32>& image) {
  if (!record_bytes) return {};
  const std::optional<Binding> record = Binding::parse(*record_bytes);
  // An unreadable record, or one of another installation or scope, counts as no record and not as
  // an error, so begin replaces it.
  if (!record || record->installation != installation || record->scope != scope) return {};
  if (const auto* clean = std::get_if<Binding::Clean>(&record->phase)) {
    if (clean->checkpoint.image == image) return {clean->checkpoint, true};
    return {};
  }
  // A pending write whose new image is in place happened: its writer goes on.
  const auto& pending = std::get<Binding::Pending>(record->phase);
  // Tested before the old image: if the announced write left the bytes as they were, both images
  // match and the announced writer is the one that continues.
  if (pending.after.image == image) return {pending.after, false};
  // One that never happened (its writer died before the rename) left the
  // file as it was: the writer before it goes on, as if the write had been
  // aborted, so that the owners that hold that writer keep learning.
  if (pending.before.image == image) return {pending.before, false};
  return {};
}

}  // namespace

WriterTransaction::WriterTransaction(LocalInstallationId installation, fs::path destination,
                                     fs::path binding_path, Checkpoint checkpoint, UserModel snapshot,
                                     const Bytes32& scope, OwnershipLock lock, WriterPurpose purpose)
    : installation_(std::move(installation)),
      destination_(std::move(destination)),
      binding_path_(std::move(binding_path)),
      checkpoint_(std::move(checkpoint)),
      snapshot_(std::move(snapshot)),
      scope_(scope),
      lock_(std::move(lock)),
      purpose_(purpose) {}

IoResult<WriterTransaction> WriterTransaction::begin(const LocalInstallationId& installation,
                                                     const UserModel& model, WriterPurpose purpose) {
  return begin_impl_with_stamp(installation, model, purpose, std::nullopt);
}

IoResult<WriterTransaction> WriterTransaction::begin_reusing(const LocalInstallationId& installation,
                                                             const UserModel& model, WriterPurpose purpose,
                                                             const std::optional<CleanDiskStamp>& stamp) {
  return begin_impl_with_stamp(installation, model, purpose, stamp);
}

IoResult<WriterTransaction> WriterTransaction::begin_impl_with_stamp(
    const LocalInstallationId& installation, const UserModel& model, WriterPurpose purpose,
    const std::optional<CleanDiskStamp>& stamp) {
  const user_model::PublishedModel& published = model.model();
  // The refusals up to the lock touch no file.
  if (purpose == WriterPurpose::kAutomaticLearning && published.incognito)
    return invalid_data("incognito models cannot acquire automatic learning authority");
  if (!published.attachment) return invalid_data("writer ownership requires a model attachment");
  IME_TRY_ASSIGN(destination, canonical_destination(*published.attachment));
  const fs::path lock_path = sibling(destination, ".ownership.lock");
  // From here on every failure drops `lock`, which releases it.
  IME_TRY_ASSIGN(lock, acquire_lock(lock_path));
  fs::path binding_path = sibling(destination, ".ownership.json");
  // Every writer of the model file and of its record holds the lock, so a
  // staged file of either found now is one that a killed writer left.
  model_storage::remove_staged_leftovers(destination);
  model_storage::remove_staged_leftovers(binding_path);
  const Bytes32 scope = model_scope(destination, published.lang);

  // The image is computed from the same bytes that are decoded, so the snapshot and the checkpoint
  // describe one state of the file.
  IME_TRY_ASSIGN(bytes, read_published_bytes(destination));
  const std::optional<Bytes32> image = image_of(bytes);
  IME_TRY_ASSIGN(snapshot, disk_snapshot(model, destination, bytes, image, stamp));

  IME_TRY_ASSIGN(record_bytes, read_published_bytes(binding_path));
  Settled settled = settle(record_bytes, installation.id, scope, image);
  Checkpoint checkpoint;
  if (settled.continued) {
    checkpoint = std::move(*settled.continued);
  } else {
    IME_TRY_ASSIGN(writer, mint_writer(installation, snapshot));
    checkpoint = Checkpoint{std::move(writer), image};
  }
  // A settled pending record is rewritten as clean here, as is a fresh writer's. Only a clean
  // record that already matches saves the durable write.
  if (!settled.record_current) {
    IME_TRY(
        write_durable(binding_path, Binding{Binding::Clean{checkpoint}, installation.id, scope}.encode()));
  }

  // This clean-up belongs to begin, so what it removes stays removed even if the reset is later
  // aborted.
  if (purpose == WriterPurpose::kReset) {
    IME_TRY(model_storage::remove_model_artifacts(
        destination, {installation.path, sibling(installation.path, ".lock"), binding_path, lock_path}));
  }
  return WriterTransaction(installation, std::move(destination), std::move(binding_path),
                           std::move(checkpoint), std::move(snapshot), scope, std::move(lock), purpose);
}

// Compares file stamps without reading contents. An empty result means the state could not be
// confirmed, which covers a wrong writer, a missing attachment and a failed path lookup; only a
// failure to take the lock is returned as an error.
IoResult<std::optional<OwnershipLock>> WriterTransaction::try_verify_unchanged(const UserModel& model,
                                                                               const CleanDiskStamp& stamp,
                                                                               std::string_view writer) {
  const auto* writer_stamp = std::get_if<WriterDiskStamp>(&stamp);
  const auto& attachment = model.model().attachment;
  if (writer_stamp == nullptr || writer_stamp->checkpoint.writer != writer || !attachment)
    return std::optional<OwnershipLock>();
  const auto destination = canonical_destination(*attachment);
  if (!destination || *destination != writer_stamp->model_path) return std::optional<OwnershipLock>();
  // The lock comes before the two stamps are taken, so no other lock holder can change a file
  // between the comparison and the caller's use of the returned lock.
  IME_TRY_ASSIGN(lock, acquire_lock(sibling(*destination, ".ownership.lock")));
  const auto model_now = stat_regular_stamp(writer_stamp->model_path);
  const auto record_now = stat_regular_stamp(writer_stamp->record_path);
  // A stamp that cannot be taken counts as a change. Returning empty drops the lock.
  if (!model_now || !record_now || *model_now != writer_stamp->model || *record_now != writer_stamp->record)
    return std::optional<OwnershipLock>();
  return std::optional<OwnershipLock>(std::move(lock));
}

// Takes no lock itself, so the answer holds only as long as the caller keeps other writers out.
IoStatus WriterTransaction::require_image(const fs::path& path, const std::optional<Bytes32>& image) {
  IME_TRY_ASSIGN(bytes, read_published_bytes(path));
  if (image_of(bytes) != image) return invalid_data(std::string(kChangedOutsideLease));
  return {};
}

// Pairs fresh stamps with the checkpoint the lease holds, without comparing the content to its
// image.
IoResult<CleanDiskStamp> WriterTransaction::clean_stamp() const {
  IME_TRY_ASSIGN(model, stat_regular_stamp(destination_));
  IME_TRY_ASSIGN(record, stat_regular_stamp(binding_path_));
  return CleanDiskStamp(WriterDiskStamp{model, record, destination_, binding_path_, checkpoint_});
}

IoResult<std::optional<std::string>> WriterTransaction::read_snapshot() const {
  IME_TRY_ASSIGN(bytes, read_published_bytes(destination_));
  // Checked before the encoding, so a change made outside the lease is reported as such even when
  // the new bytes are not valid UTF-8.
  if (image_of(bytes) != checkpoint_.image) return invalid_data(std::string(kChangedOutsideLease));
  if (bytes && !utf8::is_valid(*bytes)) return invalid_data(user_model::kNotUtf8);
  return bytes;
}

IoResult<PreparedOwnedUserModel> WriterTransaction::prepare(user_model::PreparedCandidate prepared,
                                                            WriterPurpose purpose) && {
  // Consumed whatever happens: a failure releases the lock and removes the
  // staged file.
  WriterTransaction transaction = std::move(*this);
  // The purpose must repeat the one given to begin, and a lease begun for reading can never
  // publish.
  if (purpose == WriterPurpose::kRead || purpose != transaction.purpose_)
    return invalid_data("model publication differs from its acquired transaction purpose");
  if (!prepared.write) return invalid_data("memory-only preparation cannot acquire a writer permit");
  IME_TRY_ASSIGN(staged_destination, canonical_destination(prepared.write->destination()));
  if (staged_destination != transaction.destination_)
    return invalid_data("prepared model destination differs from writer lease");
  const user_model::PublishedModel& candidate = prepared.model.model();
  const user_model::PublishedModel& disk = transaction.snapshot_.model();
  if (candidate.lang != disk.lang || candidate.incognito != disk.incognito ||
      candidate.fold_case != disk.fold_case)
    return invalid_data("prepared model changed its attachment policy");
  // Catches a change made since begin before any record announces the new write.
  IME_TRY(require_image(transaction.destination_, transaction.checkpoint_.image));

  // The rows on disk and in the candidate are compared under the rules of each purpose; the switch
  // also decides whether the lease's writer keeps its name.
  const ActorRows before = actor_rows(transaction.snapshot_);
  const ActorRows after = actor_rows(prepared.model);
  const std::string& own = transaction.checkpoint_.writer;
  std::string writer = own;
  switch (purpose) {
    case WriterPurpose::kAutomaticLearning:
      IME_TRY(validate_local_update(before, after, own));
      break;
    case WriterPurpose::kExplicitFeedback:
      if (before != after) return invalid_data("explicit feedback must preserve every signed actor row");
      break;
    case WriterPurpose::kImport: {
      if (auto forks = transaction.snapshot_.check_actor_forks(prepared.model); !forks)
        return invalid_data(forks.error().message);
      const auto old_row = before.find(own);
      const auto new_row = after.find(own);
      // Untouched means that the row is missing from both sides or present in both with equal
      // content. A row that appears, disappears or differs counts as touched.
      const bool untouched = old_row == before.end()
                                 ? new_row == after.end()
                                 : new_row != after.end() && new_row->second == old_row->second;
      // An import that brings this writer's row at another state would fork
      // the writer's history: the new state gets a writer of its own.
      if (!untouched) {
        IME_TRY_ASSIGN(minted, mint_writer(transaction.installation_, prepared.model));
        writer = std::move(minted);
      }
      break;
    }
    case WriterPurpose::kReset: {
      if (!after.empty()) return invalid_data("reset must clear signed actor state");
      // A reset takes a new writer, so the old name does not start again from an empty history.
      IME_TRY_ASSIGN(minted, mint_writer(transaction.installation_, prepared.model));
      writer = std::move(minted);
      break;
    }
    case WriterPurpose::kRead:
      break;  // refused above
  }

  // The digest of the staged bytes becomes the image that later checks expect of the model file.
  Checkpoint announced{std::move(writer), prepared.write->digest()};
  // This record must be durable before the model file is replaced. Otherwise an interruption after
  // the replacement would leave an image that no record names, and the next begin would mint a
  // fresh writer.
  IME_TRY(
      write_durable(transaction.binding_path_, Binding{Binding::Pending{transaction.checkpoint_, announced},
                                                       transaction.installation_.id, transaction.scope_}
                                                   .encode()));
  // The transaction moves into the result and keeps the lock held. Its own checkpoint is still the
  // old one, which abort_pending relies on.
  return PreparedOwnedUserModel{std::move(transaction), std::move(announced), std::move(*prepared.write),
                                std::move(prepared.model)};
}

// The order matters: the file is verified, the record written, and only then the checkpoint in
// memory moved on. A failure at either earlier step leaves that checkpoint unchanged.
IoStatus WriterTransaction::finish_checkpoint(const Checkpoint& checkpoint) {
  IME_TRY(require_image(destination_, checkpoint.image));
  IME_TRY(
      write_durable(binding_path_, Binding{Binding::Clean{checkpoint}, installation_.id, scope_}.encode()));
  checkpoint_ = checkpoint;
  return {};
}

IoStatus WriterTransaction::abort_pending() && {
  WriterTransaction transaction = std::move(*this);
  // A copy, because finish_checkpoint assigns to the member it would otherwise be reading from. If
  // the file already holds the new image, the call fails before writing, and the pending record
  // stays for the next begin to settle.
  const Checkpoint old_state = transaction.checkpoint_;
  return transaction.finish_checkpoint(old_state);
}

}  // namespace ime::writer_ownership
