/*
 * Guards the writers of a model file with a flock on a hidden file beside it, and clears staged
 * files that dead writers left. Locking first canonicalises the destination, then opens and locks
 * the sibling. Cleanup takes no lock itself and reports no failure.
 */
#include "data/model_storage/model_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/fatal.h"

namespace ime::model_storage {

namespace fs = std::filesystem;

IoResult<fs::path> canonical_destination(const fs::path& path) {
  if (path.empty()) return invalid_input("cannot make an empty path absolute");
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return os_error(error);
  if (!absolute.has_filename()) return invalid_data("destination must name a file");
  if (!absolute.has_parent_path()) return invalid_data("destination requires a parent");
  IME_TRY_ASSIGN(examined, examine_destination(absolute));
  if (examined.type != fs::file_type::not_found && examined.type != fs::file_type::regular)
    return invalid_data("writer destination is not a regular file");
  return std::move(examined.path);
}

// For model.bin and .ownership.lock the name is .model.bin.ownership.lock.
fs::path sibling(const fs::path& path, std::string_view suffix) {
  if (!path.has_filename()) fatal("validated file destination");
  std::string name = "." + path.filename().native();
  name += suffix;
  return path.parent_path() / name;
}

IoResult<OwnershipLock> acquire_lock(const fs::path& lock_path) {
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return os_error(errno);
  UniqueFd file(fd);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return os_error(errno);
  // Checked on the open descriptor, so the file examined is the one that gets locked.
  if (!S_ISREG(status.st_mode)) return invalid_data("writer data is not a regular file");
  while (::flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return os_error(errno);
  }
  return OwnershipLock(std::move(file));
}

IoResult<OwnershipLock> lock_model_file(const fs::path& destination) {
  // Two spellings of one path, say through a linked directory, must reach the same lock file.
  IME_TRY_ASSIGN(canonical, canonical_destination(destination));
  return acquire_lock(sibling(canonical, ".ownership.lock"));
}

void remove_staged_leftovers(const fs::path& destination) {
  std::error_code error;
  const fs::path absolute = fs::absolute(destination, error);
  if (error) return;
  // The prefix holds a digest of the canonical destination, so staged files of other models in the
  // directory do not match.
  const auto prefix = staging_prefix(absolute);
  if (!prefix) return;
  for (fs::directory_iterator listing(absolute.parent_path(), error), end; !error && listing != end;
       listing.increment(error)) {
    if (!is_staged_name(listing->path().filename().native(), *prefix)) continue;
    std::error_code ignored;
    if (listing->symlink_status(ignored).type() == fs::file_type::regular) ::unlink(listing->path().c_str());
  }
}

}  // namespace ime::model_storage
