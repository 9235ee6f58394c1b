#include "Platform/Files/file_writing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tolv::platform {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

namespace {

// Hidden, and with a suffix no reader of the folder takes for a finished file.
std::string temporaryPrefix(const std::filesystem::path& file) {
  return "." + file.filename().string() + ".";
}
constexpr std::string_view kTemporarySuffix = "XXXXXX";

bool isTemporaryCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The name of the file a temporary called `name` was made for; empty when
// `name` is not one.
std::string_view temporaryTarget(std::string_view name) {
  const std::size_t suffix = kTemporarySuffix.size();
  if (name.size() < suffix + 3 || name.front() != '.' || name[name.size() - suffix - 1] != '.') return {};
  const auto random = name.substr(name.size() - suffix);
  if (!std::all_of(random.begin(), random.end(), isTemporaryCharacter)) return {};
  return name.substr(1, name.size() - suffix - 2);
}

void reach(FileWriteStep step) {
  if (fileWriteStepHook == nullptr) return;
  const int saved = errno;
  fileWriteStepHook(step);
  errno = saved;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::error_code* error) {
  const auto fail = [error](int code) {
    // A short write to a full disk leaves errno unset.
    if (error != nullptr) *error = std::error_code(code != 0 ? code : EIO, std::generic_category());
    return false;
  };
  auto temporary = (file.parent_path() / (temporaryPrefix(file) + std::string(kTemporarySuffix))).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail(errno);
  reach(FileWriteStep::kCreated);
  errno = 0;
  bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes);
  if (written) {
    reach(FileWriteStep::kWritten);
    written = ::fsync(fd) == 0;
  }
  const int writeError = errno;
  if (written) reach(FileWriteStep::kSynced);
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int reason = !written ? writeError : !closed ? closeError : errno;
    ::unlink(temporary.c_str());
    return fail(reason);
  }
  reach(FileWriteStep::kRenamed);
  return true;
}

namespace {

// Renames `from` to `to` unless `to` exists; errno says why not.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string_view suffix) {
  // Enough for any folder a person keeps; past it the file stays in place.
  constexpr int kMostCopies = 1000;
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    auto aside = file;
    aside += "." + std::string(suffix);
    if (copy > 1) aside += "." + std::to_string(copy);
    if (renameWithoutReplacing(file, aside)) return aside;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void removeLeftoverTemporaries(const std::filesystem::path& file) {
  const auto name = file.filename().string();
  removeLeftoverTemporaries(file.parent_path(), [&name](std::string_view target) { return target == name; });
}

void removeLeftoverTemporaries(const std::filesystem::path& folder,
                               const std::function<bool(std::string_view fileName)>& isOurs) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().string();
    const auto target = temporaryTarget(name);
    if (!target.empty() && isOurs(target)) {
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

}  // namespace tolv::platform
