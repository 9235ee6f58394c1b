#include "owner/writer_ownership/ownership_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/fatal.h"
#include "base/random_bytes.h"

namespace ime::writer_ownership {

namespace fs = std::filesystem;
using model_storage::invalid_data;
using model_storage::invalid_input;
using model_storage::os_error;

IoResult<Bytes32> random_tag() {
  Bytes32 bytes{};
  if (auto filled = fill_random(bytes); !filled) return model_storage::other_error(filled.error().message);
  return bytes;
}

IoResult<fs::path> canonical_destination(const fs::path& path) {
  if (path.empty()) return invalid_input("cannot make an empty path absolute");
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  if (error) return os_error(error);
  if (!absolute.has_filename()) return invalid_data("destination must name a file");
  if (!absolute.has_parent_path()) return invalid_data("destination requires a parent");
  IME_TRY_ASSIGN(examined, model_storage::examine_destination(absolute));
  if (examined.type != fs::file_type::not_found && examined.type != fs::file_type::regular)
    return invalid_data("writer destination is not a regular file");
  return std::move(examined.path);
}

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
  if (!S_ISREG(status.st_mode)) return invalid_data("writer data is not a regular file");
  while (::flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return os_error(errno);
  }
  return OwnershipLock(std::move(file));
}

IoStatus write_durable(const fs::path& destination, std::string_view bytes) {
  IME_TRY_ASSIGN(prepared, model_storage::PreparedModelWrite::prepare(destination, bytes));
  IME_TRY_ASSIGN(committed, std::move(prepared).commit());
  return std::move(committed).finish_durability();
}

}  // namespace ime::writer_ownership
