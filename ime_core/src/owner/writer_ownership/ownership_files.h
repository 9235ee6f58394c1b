#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/sha256.h"
#include "base/unique_fd.h"
#include "data/model_storage/model_storage.h"

namespace ime::writer_ownership {

using model_storage::IoError;
using model_storage::IoResult;
using model_storage::IoStatus;

// Installation identities, writer tags, scopes and images: 32 bytes each,
// written as 64 lower-case hexadecimal digits (`to_hex`) and read back with
// `digest_from_hex`, which refuses upper case.
using Bytes32 = Sha256Digest;

// 32 bytes from the operating system's entropy source.
IoResult<Bytes32> random_tag();

// The path every writer file is known by: absolute, its parent with every
// link resolved, the whole path resolved when it names a regular file.
// Anything else than a regular file or nothing at that place is refused.
IoResult<std::filesystem::path> canonical_destination(const std::filesystem::path& path);

// The hidden sibling "." F `suffix` of a file named F.
std::filesystem::path sibling(const std::filesystem::path& path, std::string_view suffix);

// An exclusive advisory lock on a whole lock file, held while this lives.
// The lock belongs to the open file, so two holders in one process exclude
// each other as well.
class OwnershipLock {
 public:
  explicit OwnershipLock(UniqueFd file) : file_(std::move(file)) {}

 private:
  UniqueFd file_;
};

// Opens (creating it 0600 when missing, never through a final link) and
// locks the lock file, waiting as long as another holder keeps it.
IoResult<OwnershipLock> acquire_lock(const std::filesystem::path& lock_path);

// Replaces a writer file durably: staged, flushed, renamed, directory flushed.
IoStatus write_durable(const std::filesystem::path& destination, std::string_view bytes);

}  // namespace ime::writer_ownership
