#include "user/user_model/model_write.h"

#include "text/utf8.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

// Renames a staged write into place and moves it on to durability; once
// renamed, the file is in place whether or not durability is confirmed.
ModelSaveOutcome commit(model_storage::PreparedModelWrite write) {
  auto committed = std::move(write).commit();
  if (!committed) return ModelSaveOutcome::failure(io_failure(committed.error()));
  auto durable = std::move(committed).value().finish_durability();
  if (!durable) return {ModelSaveOutcome::Kind::committed_unconfirmed, io_failure(durable.error())};
  return {ModelSaveOutcome::Kind::durable, std::nullopt};
}

}  // namespace

ModelSaveOutcome UserModel::save() const {
  const std::string text = snapshot_json();
  auto decoded = decode_snapshot(text);
  if (!decoded) return ModelSaveOutcome::failure(decoded.take_error());
  if (!model_->attachment || model_->incognito) return {};
  auto write = model_storage::PreparedModelWrite::prepare(*model_->attachment, text);
  if (!write) return ModelSaveOutcome::failure(io_failure(write.error()));
  return commit(std::move(write).value());
}

Result<PreparedCandidate> UserModel::prepare_for_mutation_with_snapshot(UserModel candidate,
                                                                        ModelWriteIntent intent) {
  if (intent == ModelWriteIntent::read_only)
    return fail("read-only transactions cannot prepare a model write");
  std::string text = candidate.snapshot_json();
  auto decoded = candidate.decode_snapshot(text);
  if (!decoded) return decoded.take_error();
  const PublishedModel& model = decoded->model();
  if (!model.attachment || (model.incognito && intent == ModelWriteIntent::learning))
    return PreparedCandidate{std::nullopt, std::move(decoded).value(), std::move(text)};
  auto write = model_storage::PreparedModelWrite::prepare(*model.attachment, text);
  if (!write) return io_failure(write.error());
  return PreparedCandidate{std::move(write).value(), std::move(decoded).value(), std::move(text)};
}

ModelSaveOutcome UserModel::publish_candidate(UserModel candidate, ModelWriteIntent intent) {
  auto prepared = prepare_for_mutation_with_snapshot(std::move(candidate), intent);
  if (!prepared) return ModelSaveOutcome::failure(prepared.take_error());
  if (!prepared->write) {
    *this = std::move(prepared->model);
    return {};
  }
  ModelSaveOutcome outcome = commit(std::move(*prepared->write));
  if (outcome.kind != ModelSaveOutcome::Kind::failed) *this = std::move(prepared->model);
  return outcome;
}

Result<PublishedSnapshot> UserModel::read_published_snapshot() const {
  if (!model_->attachment) return fail("read-only model needs an attachment");
  auto bytes = model_storage::read_published_bytes(*model_->attachment);
  if (!bytes) return io_failure(bytes.error());
  if (!*bytes) {
    auto empty = create(model_->lang, std::nullopt, std::nullopt, model_->incognito, model_->fold_case);
    if (!empty) return empty.take_error();
    PublishedModel& model = empty->model_mut();
    model.attachment = model_->attachment;
    model.block_list = model_->block_list;
    return PublishedSnapshot{std::move(empty).value(), std::nullopt};
  }
  if (!utf8::is_valid(**bytes)) return fail(kNotUtf8);
  auto decoded = decode_snapshot(**bytes);
  if (!decoded) return decoded.take_error();
  return PublishedSnapshot{std::move(decoded).value(), std::move(*bytes)};
}

}  // namespace ime::user_model
