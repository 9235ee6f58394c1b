#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/result.h"
#include "base/sha256.h"

namespace ime::model_storage {

// An input/output failure: operating-system errors keep their own text.
// `kOther` carries failures of other services (the entropy source, the user
// model) whose text is passed on unchanged; `kPermissionDenied` a write the
// model's own settings forbid.
struct IoError {
  enum class Kind { kInvalidInput, kInvalidData, kOs, kOther, kPermissionDenied };

  std::string message() const { return detail; }
  // The kind and the message, as owner messages show a storage failure:
  // "InvalidData: model changed outside its held writer lease".
  std::string debug_text() const;

  Kind kind = Kind::kOs;
  std::string detail;
};

IoError os_error(int error);
IoError os_error(const std::error_code& error);
inline IoError invalid_input(std::string message) {
  return {IoError::Kind::kInvalidInput, std::move(message)};
}
inline IoError invalid_data(std::string message) { return {IoError::Kind::kInvalidData, std::move(message)}; }
inline IoError other_error(std::string message) { return {IoError::Kind::kOther, std::move(message)}; }
inline IoError permission_denied(std::string message) {
  return {IoError::Kind::kPermissionDenied, std::move(message)};
}

template <class T>
using IoResult = Result<T, IoError>;
using IoStatus = Result<void, IoError>;

// The points a staged write passes, in order. `write_step_hook`, when set,
// is called at each; crash tests use it to stop a child process there.
enum class WriteStep { kCreated, kWritten, kFlushed, kRenamed, kDurable };
inline void (*write_step_hook)(WriteStep) = nullptr;

// The bytes of a published model-side file; absent when there is no such
// file. A final symbolic link is refused and only a regular file is read.
IoResult<std::optional<std::string>> read_published_bytes(const std::filesystem::path& path);

// A destination as one file-system entry: its parent canonicalised with the
// final name appended, then the whole path canonicalised when it names a
// regular file (so two paths to one file agree, and a final symbolic link
// stays itself). `destination` must have a parent and a final name.
struct ExaminedDestination {
  std::filesystem::path path;
  std::filesystem::file_type type = std::filesystem::file_type::not_found;
};
IoResult<ExaminedDestination> examine_destination(const std::filesystem::path& destination);

// ".ime-model-v2-" + SHA-256 hex of the destination's identity path + "-":
// the start of every staged file name of that destination.
IoResult<std::string> staging_prefix(const std::filesystem::path& destination);

// True for D1 "." D2 with both non-empty runs of ASCII digits.
bool numeric_pair(std::string_view text);

// True for the name of a staged file of the destination whose staging prefix
// is `prefix`: the prefix, D1 "-" D2 (non-empty runs of ASCII digits), ".tmp".
bool is_staged_name(std::string_view name, std::string_view prefix);

// A replaced directory entry whose directory still has to be flushed.
class CommittedModelWrite {
 public:
  explicit CommittedModelWrite(std::filesystem::path directory) : directory_(std::move(directory)) {}
  // A failure means durability is unconfirmed; the content is already in place.
  IoStatus finish_durability() &&;

 private:
  std::filesystem::path directory_;
};

// One staged, flushed replacement of a file that has not yet replaced its
// destination. Dropping it removes the staged file.
class PreparedModelWrite {
 public:
  static IoResult<PreparedModelWrite> prepare(const std::filesystem::path& destination,
                                              std::string_view bytes);

  PreparedModelWrite(PreparedModelWrite&& other) noexcept;
  PreparedModelWrite& operator=(PreparedModelWrite&&) = delete;
  PreparedModelWrite(const PreparedModelWrite&) = delete;
  PreparedModelWrite& operator=(const PreparedModelWrite&) = delete;
  ~PreparedModelWrite();

  // Renames the staged file over the destination; on failure the staged file
  // is removed and the destination is untouched.
  IoResult<CommittedModelWrite> commit() &&;

  const std::filesystem::path& destination() const { return destination_; }
  const std::optional<std::filesystem::path>& staging() const { return staging_; }
  const Sha256Digest& digest() const { return digest_; }

 private:
  PreparedModelWrite(std::filesystem::path destination, std::filesystem::path directory)
      : destination_(std::move(destination)), directory_(std::move(directory)) {}

  std::filesystem::path destination_;
  std::filesystem::path directory_;
  std::optional<std::filesystem::path> staging_;
  Sha256Digest digest_{};
};

// Removes the staged files of `destination` and its legacy temporary files
// (T.tmp, T.corrupt, T.D1.D2.tmp) left by interrupted writes; never touches
// the destination or the four protected paths.
IoStatus remove_model_artifacts(const std::filesystem::path& destination,
                                const std::array<std::filesystem::path, 4>& protected_paths);

}  // namespace ime::model_storage
