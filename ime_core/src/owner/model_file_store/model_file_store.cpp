/*
 * Reads or replaces a stored model in one writer transaction per call. open() builds a template
 * model that holds the language, policy and path but no file contents, and each operation begins
 * its transaction from it. Operations that write derive a candidate from the transaction's
 * snapshot and pass both to replace(), which stages and commits it. committed() then sorts the
 * finish into success, success with a warning, or an error, and errors are returned with the
 * operation's name in front.
 */
#include "owner/model_file_store/model_file_store.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <variant>

#include "owner/writer_ownership/owned_user_model.h"
#include "owner/writer_ownership/writer_transaction.h"
#include "user/user_model/block_list.h"

namespace ime::model_file_store {
namespace {

using model_storage::invalid_data;
using user_model::UserModel;
using user_model::WriterPurpose;
using writer_ownership::Durability;
using writer_ownership::WriterTransaction;

// "model file store <operation>: <text>", of the error's kind.
IoError store_error(std::string_view operation, const IoError& error) {
  return {error.kind, "model file store " + std::string(operation) + ": " + error.message()};
}

// A model error is passed on by its message alone, so each one is reported as invalid data.
IoError model_error(std::string_view operation, const Error& error) {
  return store_error(operation, invalid_data(error.message));
}

// A committed replacement by its finish: a file that was never written is a
// failure; a durable file with a clean record is the plain success.
IoResult<StoreCommit> committed(const writer_ownership::FinishOutcome& finish) {
  if (finish.durability.kind == Durability::Kind::kNotWritten)
    return store_error("commit", invalid_data("persistent store produced a memory-only outcome"));
  std::string warning;
  // By now the file is in place, so a failed durability step is a warning, not an error that would
  // suggest the old model is still there. If the ownership record failed too, both texts are
  // joined with "; ".
  if (finish.durability.kind == Durability::Kind::kFailed)
    warning = "durability unconfirmed: " + finish.durability.error->message();
  if (!finish.ownership) {
    if (!warning.empty()) warning += "; ";
    warning += "ownership recovery required: " + finish.ownership.error().message();
  }
  if (warning.empty()) return StoreCommit{};
  return StoreCommit{"model file store committed; " + warning};
}

// Stages `candidate`, announces it under the transaction and renames it over
// the model file. `stored` receives the staged snapshot text.
IoResult<StoreCommit> replace(std::string_view operation, WriterTransaction transaction,
                              WriterPurpose purpose, Result<UserModel> candidate, std::string* stored) {
  // The candidate's error is handled here so that callers can pass their result straight on;
  // nothing has been staged at this point.
  if (!candidate) return model_error(operation, candidate.error());
  auto prepared = UserModel::prepare_for_mutation_with_snapshot(std::move(candidate).value(), purpose);
  if (!prepared) return model_error(operation, prepared.error());
  // The text is checked and copied out before the commit. If a later step fails, `stored` holds a
  // snapshot that was never committed, so a caller must ignore it on error.
  if (stored != nullptr) {
    if (prepared->text.find('\0') != std::string::npos)
      return store_error(operation, invalid_data("model snapshot contains NUL"));
    *stored = prepared->text;
  }
  auto owned = std::move(transaction).prepare(std::move(prepared).value(), purpose);
  if (!owned) return store_error(operation, owned.error());
  // commit_into needs a model to publish into. There is no engine here, so a local copy serves and
  // is dropped on return.
  UserModel slot = owned->model;
  auto outcome = std::move(owned).value().commit_into(slot);
  if (auto* rejected = std::get_if<writer_ownership::RejectedOwnedUserModel>(&outcome)) {
    auto aborted = std::move(*rejected).abort();
    // The abort returns two things: why the commit was refused and whether undoing it worked. A
    // clean undo reports the first alone; a failed one reports both, under the kind of the first.
    if (aborted.abort) return store_error(operation, aborted.error);
    return store_error(
        operation,
        IoError{aborted.error.kind, "model was not committed: " + aborted.error.message() +
                                        "; ownership recovery required: " + aborted.abort.error().message()});
  }
  return committed(
      std::get<writer_ownership::PublishedOwnedUserModel>(std::move(outcome)).finish_durability());
}

// A block list that is there but cannot be read: the model would be stored
// for good without it, letting blocked words in.
bool unreadable(const std::filesystem::path& path) {
  std::error_code error;
  // A list that is definitely absent is not an error. If the existence check itself fails, the
  // code goes on and lets the attempt to open the file decide.
  if (!std::filesystem::exists(path, error) && !error) return false;
  std::ifstream in(path, std::ios::binary);
  // Directories are tested separately because opening one as a stream succeeds on some platforms.
  return !in || std::filesystem::is_directory(path, error);
}

}  // namespace

IoResult<ModelFileStore> ModelFileStore::open(std::string lang, std::string_view model_path,
                                              std::string_view installation_path,
                                              const std::optional<std::filesystem::path>& block_list_path,
                                              bool incognito, bool fold_case) {
  if (block_list_path && unreadable(*block_list_path)) {
    return store_error("open", invalid_data("cannot read block list " + block_list_path->string()));
  }
  auto model = UserModel::create(std::move(lang), std::nullopt, block_list_path, incognito, fold_case);
  if (!model) return model_error("open", model.error());
  std::error_code error;
  // Fixed once here, so that a later change of the current directory does not send the store to
  // another file.
  std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(model_path), error);
  if (error) return store_error("open", model_storage::os_error(error));
  user_model::PublishedModel& published = model->model_mut();
  // Set on the template after its creation; the transactions begun from that template find the
  // model file through it.
  published.attachment = std::move(absolute);
  auto installation =
      writer_ownership::LocalInstallationId::load_or_create(std::filesystem::path(installation_path));
  if (!installation) return store_error("open", installation.error());
  return ModelFileStore(std::move(installation).value(), std::move(model).value());
}

IoResult<std::optional<std::string>> ModelFileStore::snapshot() const {
  auto transaction = WriterTransaction::begin(installation_, model_, WriterPurpose::kRead);
  if (!transaction) return store_error("snapshot", transaction.error());
  auto text = transaction->read_snapshot();
  if (!text) return store_error("snapshot", text.error());
  // A NUL is refused as in replace(), so returned text never contains one. A missing file is no
  // error and comes back as an empty optional.
  if (*text && (*text)->find('\0') != std::string::npos)
    return store_error("snapshot", invalid_data("model snapshot contains NUL"));
  return std::move(text).value();
}

IoResult<StoreCommit> ModelFileStore::import(std::string_view snapshot, bool merge) const {
  auto transaction = WriterTransaction::begin(installation_, model_, WriterPurpose::kImport);
  if (!transaction) return store_error("import", transaction.error());
  // The candidate starts from the transaction's snapshot, not from model_, so a merge builds on
  // what the transaction found and not on the empty template.
  auto candidate = transaction->snapshot().import_candidate(snapshot, merge);
  return replace("import", std::move(transaction).value(), WriterPurpose::kImport, std::move(candidate),
                 nullptr);
}

IoResult<StoreCommit> ModelFileStore::reset() const {
  auto transaction = WriterTransaction::begin(installation_, model_, WriterPurpose::kReset);
  if (!transaction) return store_error("reset", transaction.error());
  // Derived from the transaction's snapshot as well; an error in making it is reported by
  // replace().
  auto candidate = transaction->snapshot().reset_candidate();
  return replace("reset", std::move(transaction).value(), WriterPurpose::kReset, std::move(candidate),
                 nullptr);
}

IoResult<ConditionalImport> ModelFileStore::import_if_missing(std::string_view snapshot) const {
  constexpr std::string_view kOperation = "conditional import";
  auto transaction = WriterTransaction::begin(installation_, model_, WriterPurpose::kImport);
  if (!transaction) return store_error(kOperation, transaction.error());
  // Existence is judged by the checkpoint of the same transaction that would do the import, which
  // leaves no gap between the check and the write. If a file is there, the decoded snapshot is
  // thrown away and the result has neither a commit nor stored text.
  if (transaction->checkpoint().image) {
    auto decoded = model_.decode_snapshot(snapshot);
    if (!decoded) return model_error(kOperation, decoded.error());
    return ConditionalImport{};
  }
  auto candidate = transaction->snapshot().import_candidate(snapshot, false);
  ConditionalImport result;
  // replace() fills result.stored before it commits; on failure the whole result is dropped with
  // it.
  auto commit = replace(kOperation, std::move(transaction).value(), WriterPurpose::kImport,
                        std::move(candidate), &result.stored);
  if (!commit) return commit.take_error();
  result.commit = std::move(commit).value();
  return result;
}

}  // namespace ime::model_file_store
