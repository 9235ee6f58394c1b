#pragma once

// A stored user model read and replaced without an engine: each operation
// runs one writer transaction on the model file, under the same ownership
// lock, checks and records as an owner's writes, so it never overwrites a
// change another writer made unnoticed.

#include <optional>
#include <string>
#include <string_view>

#include "data/model_storage/model_storage.h"
#include "owner/writer_ownership/installation_id.h"
#include "user/user_model/user_model.h"

namespace ime::model_file_store {

using model_storage::IoError;
template <class T>
using IoResult = model_storage::IoResult<T>;

// How a committed replacement ended: durable with a clean record, or in
// place with `warning` saying what is not confirmed.
struct StoreCommit {
  std::optional<std::string> warning;
};

// What a conditional import did: nothing when a model file already exists,
// else the committed import with the snapshot text as stored.
struct ConditionalImport {
  std::optional<StoreCommit> commit;
  std::string stored;
};

class ModelFileStore {
 public:
  // `model_path` is made absolute against the current directory, links left
  // as they are; `block_list_path` is the list's file.
  static IoResult<ModelFileStore> open(std::string lang, std::string_view model_path,
                                       std::string_view installation_path,
                                       const std::optional<std::filesystem::path>& block_list_path,
                                       bool incognito, bool fold_case);

  // The model file's text; absent when there is no file.
  IoResult<std::optional<std::string>> snapshot() const;
  IoResult<StoreCommit> import(std::string_view snapshot, bool merge) const;
  IoResult<StoreCommit> reset() const;
  // Imports `snapshot` (without merging) only when no model file exists;
  // when one does, only checks that the snapshot decodes.
  IoResult<ConditionalImport> import_if_missing(std::string_view snapshot) const;

 private:
  ModelFileStore(writer_ownership::LocalInstallationId installation, user_model::UserModel model)
      : installation_(std::move(installation)), model_(std::move(model)) {}

  writer_ownership::LocalInstallationId installation_;
  user_model::UserModel model_;  // the template of every transaction; never read from disk
};

}  // namespace ime::model_file_store
