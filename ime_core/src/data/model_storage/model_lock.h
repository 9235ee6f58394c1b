#pragma once

#include <filesystem>
#include <string_view>

#include "base/unique_fd.h"
#include "data/model_storage/model_storage.h"

namespace ime::model_storage {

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

// The ownership lock of the model file `destination`: ".F.ownership.lock"
// beside its canonical path. Every writer of the file holds it while it
// stages and replaces the file, so whoever holds it knows that a staged file
// of that destination is a dead writer's.
IoResult<OwnershipLock> lock_model_file(const std::filesystem::path& destination);

// Removes the staged files of `destination` that interrupted writes left
// (the staged artifacts of `remove_model_artifacts`, nothing legacy). Only
// for a holder of the file's ownership lock. Best effort: an entry that
// cannot be examined or removed stays for a later writer.
void remove_staged_leftovers(const std::filesystem::path& destination);

}  // namespace ime::model_storage
