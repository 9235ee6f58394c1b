/*
 * Keeps a query engine beside a candidate copy that callers may change, and turns the candidate
 * into a publication. persistent() ties the pair to a writer transaction, volatile_writer() to a
 * bare identity, and storage_ remembers which. Callers change the candidate first and then call
 * prepare(), which consumes the writer, checks that only the model's contents differ and takes the
 * path that fits storage_.
 */
#include "owner/model_publication/engine_model_writer.h"

#include <utility>

#include "base/fatal.h"

namespace ime::model_publication {
namespace {

using model_storage::invalid_input;
using user_model::UserModel;

}  // namespace

// Compares where the model lives and the policy it follows, not what it has learned, so a
// candidate with new counts still matches its query.
bool same_attachment(const UserModel& a, const UserModel& b) {
  const user_model::PublishedModel& x = a.model();
  const user_model::PublishedModel& y = b.model();
  return x.attachment == y.attachment && x.lang == y.lang && x.incognito == y.incognito &&
         x.fold_case == y.fold_case && x.block_list == y.block_list;
}

IoResult<EngineModelWriter> EngineModelWriter::persistent(const engine::Engine& query,
                                                          writer_ownership::WriterTransaction transaction) {
  const UserModel* model = query.user();
  if (model == nullptr) return invalid_input("persistent writer needs an attachment");
  // Incognito rules out automatic learning only; a transaction begun for another purpose can still
  // go on.
  const bool learning_while_incognito =
      model->model().incognito && transaction.purpose() == WriterPurpose::kAutomaticLearning;
  if (!same_attachment(*model, transaction.snapshot()) || !model->model().attachment ||
      learning_while_incognito)
    return invalid_input("writer transaction differs from the query attachment");
  engine::Engine candidate = query;
  // The candidate starts from the transaction's model rather than the query's, which may be behind
  // the file; learning on the older one would drop what was written since.
  candidate.set_user(transaction.snapshot());
  return EngineModelWriter(std::move(transaction), query, std::move(candidate));
}

IoResult<EngineModelWriter> EngineModelWriter::volatile_writer(const engine::Engine& query,
                                                               std::string identity) {
  const UserModel* model = query.user();
  // A volatile writer suits an engine with no model, a model without a file, or an incognito
  // model; a model that has a file and is not incognito has to go through persistent().
  if (model != nullptr && model->model().attachment && !model->model().incognito)
    return invalid_input("persistent models require a locked writer transaction");
  if (identity.empty() || identity.find('\0') != std::string::npos)
    return invalid_input("invalid volatile writer identity");
  return EngineModelWriter(std::move(identity), query, query);
}

const std::string& EngineModelWriter::writer_identity() const {
  if (const auto* transaction = std::get_if<writer_ownership::WriterTransaction>(&storage_))
    return transaction->checkpoint().writer;
  return std::get<std::string>(storage_);
}

IoResult<PreparedEnginePublication> EngineModelWriter::prepare(WriterPurpose purpose) && {
  // Consumed whatever happens: a failure ends a persistent writer's lease.
  EngineModelWriter writer = std::move(*this);
  engine::Engine& candidate = writer.candidate_;
  // Callers can reach the whole candidate engine, so its configuration is compared with the
  // query's again before anything is staged.
  if (!engine::Engine::same_query_configuration(writer.query_, candidate))
    return invalid_input("model candidate changed query configuration");
  const UserModel* query_model = writer.query_.user();
  const UserModel* candidate_model = candidate.user();
  // Either both engines have no model or both have one with the same attachment and policy;
  // gaining or losing a model counts as a change.
  const bool same_model_policy =
      query_model == nullptr ? candidate_model == nullptr
                             : candidate_model != nullptr && same_attachment(*query_model, *candidate_model);
  if (!same_model_policy) return invalid_input("model candidate changed its attachment or policy");

  if (auto* transaction = std::get_if<writer_ownership::WriterTransaction>(&writer.storage_)) {
    if (candidate_model == nullptr) fatal("persistent attachment");
    auto prepared = UserModel::prepare_for_mutation_with_snapshot(*candidate_model, purpose);
    if (!prepared) return model_storage::other_error(prepared.error().message);
    // Copied before the next line moves the preparation away. The candidate receives it only once
    // the transaction has accepted, so the engine ends up with the model as prepared, not as it
    // was edited.
    UserModel decoded = prepared->model;
    IME_TRY_ASSIGN(owned, std::move(*transaction).prepare(std::move(prepared).value(), purpose));
    candidate.set_user(std::move(decoded));
    return PreparedEnginePublication{std::move(owned), std::move(writer.query_), std::move(candidate)};
  }

  // Having no model is valid for a volatile writer: the publication carries an empty optional and
  // the candidate engine alone holds the change.
  if (candidate_model == nullptr) {
    return PreparedEnginePublication{std::optional<UserModel>(), std::move(writer.query_),
                                     std::move(candidate)};
  }
  // The caller's purpose is not used on this path; volatile models are prepared as automatic
  // learning whatever it was.
  auto prepared =
      UserModel::prepare_for_mutation_with_snapshot(*candidate_model, WriterPurpose::kAutomaticLearning);
  if (!prepared) return model_storage::other_error(prepared.error().message);
  // Dropping the preparation removes a staged file before the refusal.
  if (prepared->write) return invalid_input("volatile writer cannot prepare a persistent model");
  // Copied into the engine before the next statement moves it out, so engine and publication hold
  // the same model.
  candidate.set_user(prepared->model);
  return PreparedEnginePublication{std::optional<UserModel>(std::move(prepared->model)),
                                   std::move(writer.query_), std::move(candidate)};
}

}  // namespace ime::model_publication
