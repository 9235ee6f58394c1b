#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <ime_core.h>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/user_model_restore_outcome.h"

namespace tolv::core {

// The engine's model file store, or a stand-in in tests: the calls of the C
// interface the store makes, with the engine's statuses.
struct ModelFileStoreFunctions {
  ImeModelFileStore* (*open)(const char* lang, const char* modelPath, const char* installationPath,
                             const char* blockList, std::uint32_t incognito, std::uint32_t foldCase);
  std::int32_t (*snapshot)(const ImeModelFileStore* store, char** out);
  std::int32_t (*importSnapshot)(const ImeModelFileStore* store, const char* snapshot, std::uint32_t merge);
  std::int32_t (*reset)(const ImeModelFileStore* store);
  std::int32_t (*importIfMissing)(const ImeModelFileStore* store, const char* snapshot, char** out);
  void (*release)(ImeModelFileStore* store);

  // The engine's own `ime_model_file_store_*` functions.
  static const ModelFileStoreFunctions& engine();
};

// A language's stored user model, read and replaced without loading its
// engine (what backup uploads and restores). Every operation is one
// synchronous engine call under the engine's writer ownership of the model
// file, so it excludes a loaded engine of the same language; the store holds
// no lock of its own and logs nothing.
class NativeModelFileStore {
 public:
  struct Failure {
    std::string detail;  // Chinese; also the user-facing description

    const std::string& description() const { return detail; }
    friend bool operator==(const Failure&, const Failure&) = default;
  };
  // Opening may also fail in making the user folder or the installation
  // anchor's folder; the file system's own error is passed on.
  using OpenError = std::variant<Failure, std::filesystem::filesystem_error>;

  struct ConditionalImport {
    std::string snapshot;  // the model as stored after the import
    ModelCommitDurability durability;

    friend bool operator==(const ConditionalImport&, const ConditionalImport&) = default;
  };

  // Opens the model `modelFile` of the language `languageCode` in the user
  // folder `modelRoot` (made when missing), with the block list in the file
  // `blockList` when given. `functions` must outlive the store.
  static Result<std::shared_ptr<NativeModelFileStore>, OpenError> open(
      std::string_view languageCode, const std::filesystem::path& modelFile,
      const std::filesystem::path& modelRoot, const std::optional<std::filesystem::path>& blockList,
      bool incognito, bool keyCasefold, const ModelFileStoreFunctions& functions = ModelFileStoreFunctions::engine());

  ~NativeModelFileStore();
  NativeModelFileStore(const NativeModelFileStore&) = delete;
  NativeModelFileStore& operator=(const NativeModelFileStore&) = delete;

  // The stored model's snapshot text; none when no model is stored.
  Result<std::optional<std::string>, Failure> snapshot() const;
  // Merges the snapshot into the stored model, or replaces it. A snapshot the
  // engine refuses changes nothing.
  Result<ModelCommitDurability, Failure> importSnapshot(std::string_view snapshot, bool merge) const;
  Result<ModelCommitDurability, Failure> reset() const;
  // Imports only when no model is stored yet; none, with nothing changed,
  // when one is.
  Result<std::optional<ConditionalImport>, Failure> importIfMissing(std::string_view snapshot) const;

  // The installation identity file of the user folder `modelRoot`:
  // "installation-id" in the folder "local-state" beside it, which is made
  // when missing and left out of backups (the identity belongs to this
  // computer; a restored copy would make two installations one writer).
  static Result<std::filesystem::path, std::filesystem::filesystem_error> installationAnchor(
      const std::filesystem::path& modelRoot);

 private:
  NativeModelFileStore(ImeModelFileStore* handle, const ModelFileStoreFunctions& functions)
      : handle_(handle), functions_(functions) {}

  Result<ModelCommitDurability, Failure> commitResult(std::int32_t status) const;

  ImeModelFileStore* handle_;  // never null
  const ModelFileStoreFunctions& functions_;
};

}  // namespace tolv::core
