/*
 * Writes a user model to its attached file and reads the published one back. A write stages the
 * snapshot text under the ownership lock, renames it into place and then confirms durability, and
 * the text must decode again before it is staged. save does this for the current model,
 * publish_candidate for a changed one that the handle then adopts.
 */
#include "user/user_model/model_write.h"

#include <optional>

#include "data/model_storage/model_lock.h"
#include "text/utf8.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

// Renames a staged write into place and moves it on to durability; once
// renamed, the file is in place whether or not durability is confirmed.
ModelSaveOutcome commit(model_storage::PreparedModelWrite write) {
  auto committed = std::move(write).commit();
  if (!committed) return ModelSaveOutcome::failure(committed.error());
  auto durable = std::move(committed).value().finish_durability();
  if (!durable) return {ModelSaveOutcome::Kind::kCommittedUnconfirmed, durable.error()};
  return {ModelSaveOutcome::Kind::kDurable, std::nullopt};
}

// The model file's ownership lock, held like a writer lease holds it, so that
// a lease beginning meanwhile neither takes this save's staged file for a
// dead writer's nor misses the change; staged files of dead writers go.
model_storage::IoResult<model_storage::OwnershipLock> lock_for_writing(const std::filesystem::path& file) {
  IME_TRY_ASSIGN(lock, model_storage::lock_model_file(file));
  // Done only under the lock: without it a staged file could belong to a writer still at work.
  model_storage::remove_staged_leftovers(file);
  return lock;
}

}  // namespace

ModelSaveOutcome UserModel::save() const {
  const std::string text = snapshot_json();
  // Text that cannot be read back is refused before the file is touched; the check also runs for
  // models that are then not written.
  auto decoded = decode_snapshot(text);
  if (!decoded) return ModelSaveOutcome::failure(decoded.take_error());
  if (!model_->attachment || model_->incognito) return {};
  // Held by name until the function returns, so it covers both staging and renaming.
  const auto lock = lock_for_writing(*model_->attachment);
  if (!lock) return ModelSaveOutcome::failure(lock.error());
  auto write = model_storage::PreparedModelWrite::prepare(*model_->attachment, text);
  if (!write) return ModelSaveOutcome::failure(write.error());
  return commit(std::move(write).value());
}

Result<PreparedCandidate> UserModel::prepare_for_mutation_with_snapshot(UserModel candidate,
                                                                        WriterPurpose purpose) {
  if (purpose == WriterPurpose::kRead) return fail("read-only transactions cannot prepare a model write");
  std::string text = candidate.snapshot_json();
  IME_TRY_ASSIGN(decoded, candidate.decode_snapshot(text));
  const PublishedModel& model = decoded.model();
  // Incognito holds back automatic learning only; explicit feedback, import and reset still get a
  // write. Without an attachment the candidate comes back with no write and lives in memory.
  if (!model.attachment || (model.incognito && purpose == WriterPurpose::kAutomaticLearning))
    return PreparedCandidate{std::nullopt, std::move(decoded), std::move(text)};
  IME_TRY_ASSIGN(write, model_storage::PreparedModelWrite::prepare(*model.attachment, text));
  return PreparedCandidate{std::move(write), std::move(decoded), std::move(text)};
}

ModelSaveOutcome UserModel::publish_candidate(UserModel candidate, WriterPurpose purpose) {
  // Declared outside the block below so that the lock lasts through the commit.
  std::optional<model_storage::OwnershipLock> lock;
  if (const auto& attachment = candidate.model().attachment; attachment && purpose != WriterPurpose::kRead) {
    auto locked = lock_for_writing(*attachment);
    if (!locked) return ModelSaveOutcome::failure(locked.error());
    lock.emplace(std::move(locked).value());
  }
  auto prepared = prepare_for_mutation_with_snapshot(std::move(candidate), purpose);
  if (!prepared) return ModelSaveOutcome::failure(prepared.take_error());
  if (!prepared->write) {
    *this = std::move(prepared->model);
    return {};
  }
  ModelSaveOutcome outcome = commit(std::move(*prepared->write));
  // The handle adopts the decoded model, which is what the written text yields, even when
  // durability is unconfirmed, since the rename has happened by then. After a failure it keeps its
  // old model.
  if (outcome.kind != ModelSaveOutcome::Kind::kFailed) *this = std::move(prepared->model);
  return outcome;
}

Result<UserModel> UserModel::empty_disk_model() const {
  IME_TRY_ASSIGN(empty,
                 create(model_->lang, std::nullopt, std::nullopt, model_->incognito, model_->fold_case));
  PublishedModel& model = empty.model_mut();
  model.attachment = model_->attachment;
  model.block_list = model_->block_list;
  return empty;
}

Result<PublishedSnapshot> UserModel::read_published_snapshot() const {
  if (!model_->attachment) return fail("read-only model needs an attachment");
  IME_TRY_ASSIGN(bytes, model_storage::read_published_bytes(*model_->attachment));
  // Without published bytes the model starts empty; the absent bytes in the result let a caller
  // tell this from a file that was read.
  if (!bytes) {
    IME_TRY_ASSIGN(empty, empty_disk_model());
    return PublishedSnapshot{std::move(empty), std::nullopt};
  }
  if (!utf8::is_valid(*bytes)) return fail(kNotUtf8);
  IME_TRY_ASSIGN(decoded, decode_snapshot(*bytes));
  return PublishedSnapshot{std::move(decoded), std::move(bytes)};
}

}  // namespace ime::user_model
