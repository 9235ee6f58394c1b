/*
 * Replaces a model file by way of a staged copy, reads published files back and removes leftover
 * artifacts. A write runs in three stages: `prepare` creates, fills and flushes a temporary file
 * in the destination's directory, `commit` renames it over the destination, and
 * `finish_durability` flushes the directory. Until the rename succeeds the PreparedModelWrite owns
 * the staged file and deletes it when dropped. Staged names carry a digest of the canonical
 * destination, which is how cleanup tells one model's files from another's. Hooks can observe the
 * steps or inject a failure before them.
 */
#include "data/model_storage/model_storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/unique_fd.h"
#include "data/model_storage/write_fault.h"

namespace ime::model_storage {
namespace {

namespace fs = std::filesystem;

// Together with the process id this tells apart the staged names of concurrent writes in one
// process.
std::atomic<std::uint64_t> temp_sequence{0};

// The strongest flush of data and metadata this system offers.
int full_flush(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The size test keeps head and tail from overlapping, and `between` relies on it: its length
// subtraction would wrap for a shorter name.
bool starts_and_ends(std::string_view name, std::string_view head, std::string_view tail) {
  return name.size() >= head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

std::string_view between(std::string_view name, std::string_view head, std::string_view tail) {
  return name.substr(head.size(), name.size() - head.size() - tail.size());
}

void reach(WriteStep step) {
  if (write_step_hook != nullptr) write_step_hook(step);
}

// The injected failure of the work that reaches `step`, or 0.
int injected_fault(WriteStep step) { return write_fault_hook != nullptr ? write_fault_hook(step) : 0; }

}  // namespace

std::string IoError::debug_text() const {
  // Indexed by the numeric value of `kind`, so the order must follow the enum.
  const char* names[] = {"InvalidInput", "InvalidData", "Os", "Other", "PermissionDenied"};
  return std::string(names[static_cast<int>(kind)]) + ": " + detail;
}

IoError os_error(int error) { return IoError{IoError::Kind::kOs, std::strerror(error)}; }
IoError os_error(const std::error_code& error) { return IoError{IoError::Kind::kOs, error.message()}; }

// A missing file gives an empty optional, not an error; a final symbolic link is refused by the
// open.
IoResult<std::optional<std::string>> read_published_bytes(const fs::path& path) {
  // Non-blocking so that a FIFO in the model's place is refused below instead
  // of waiting for a writer; reads of a regular file ignore the flag.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return os_error(errno);
  }
  UniqueFd file(fd);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return os_error(errno);
  if (!S_ISREG(status.st_mode)) return invalid_data("model data is not a regular file");
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return std::optional<std::string>(std::move(bytes));
}

// Hashes the examined path, so different spellings of one destination share a prefix.
IoResult<std::string> staging_prefix(const fs::path& destination) {
  if (!destination.has_filename()) return invalid_input("model destination must name a file");
  if (!destination.has_parent_path()) return invalid_input("missing model directory");
  IME_TRY_ASSIGN(identity, examine_destination(destination));
  return ".ime-model-v2-" + to_hex(sha256(std::string_view(identity.path.native()))) + "-";
}

// Resolves links in the parent but looks at the last component without following it, so a link
// there is reported as a link. A missing file is a normal result with type not_found; a missing
// parent is an error.
IoResult<ExaminedDestination> examine_destination(const fs::path& destination) {
  std::error_code error;
  const fs::path parent = fs::canonical(destination.parent_path(), error);
  if (error) return os_error(error);
  ExaminedDestination examined{parent / destination.filename()};
  const fs::file_status status = fs::symlink_status(examined.path, error);
  if (error && status.type() != fs::file_type::not_found) return os_error(error);
  examined.type = status.type();
  if (examined.type == fs::file_type::regular) {
    examined.path = fs::canonical(examined.path, error);
    if (error) return os_error(error);
  }
  return examined;
}

// Takes exactly two runs of digits around one dot: 12.3 passes, while .3 and 1.2.3 fail, the
// latter because the rest after the first dot still holds a dot.
bool numeric_pair(std::string_view text) {
  const std::size_t dot = text.find('.');
  return dot != std::string_view::npos && all_digits(text.substr(0, dot)) && all_digits(text.substr(dot + 1));
}

// The middle must be the process id and sequence number that `prepare` writes, for example 1234-0.
bool is_staged_name(std::string_view name, std::string_view prefix) {
  if (!starts_and_ends(name, prefix, ".tmp")) return false;
  const std::string_view middle = between(name, prefix, ".tmp");
  const std::size_t dash = middle.find('-');
  return dash != std::string_view::npos && all_digits(middle.substr(0, dash)) &&
         all_digits(middle.substr(dash + 1));
}

// A moved-from optional stays engaged, so the exchange is needed; otherwise the old object's
// destructor would unlink the file that the new one owns.
PreparedModelWrite::PreparedModelWrite(PreparedModelWrite&& other) noexcept
    : destination_(std::move(other.destination_)),
      directory_(std::move(other.directory_)),
      staging_(std::exchange(other.staging_, std::nullopt)),
      digest_(other.digest_) {}

PreparedModelWrite::~PreparedModelWrite() {
  if (staging_) ::unlink(staging_->c_str());
}

// On success the bytes are flushed under the staged name and the destination is still untouched.
IoResult<PreparedModelWrite> PreparedModelWrite::prepare(const fs::path& destination,
                                                         std::string_view bytes) {
  if (destination.empty()) return invalid_input("cannot make an empty path absolute");
  std::error_code error;
  const fs::path absolute = fs::absolute(destination, error);
  if (error) return os_error(error);
  if (!absolute.has_filename()) return invalid_input("model destination must name a file");
  if (!absolute.has_parent_path()) return invalid_input("missing model directory");
  IME_TRY_ASSIGN(prefix, staging_prefix(absolute));

  PreparedModelWrite write(absolute, absolute.parent_path());
  if (const int fault = injected_fault(WriteStep::kCreated)) return os_error(fault);
  int fd = -1;
  while (true) {
    const std::uint64_t sequence = temp_sequence.fetch_add(1);
    const fs::path candidate =
        write.directory_ / (prefix + std::to_string(::getpid()) + "-" + std::to_string(sequence) + ".tmp");
    if (candidate == write.destination_) continue;
    // O_EXCL makes creation fail on an existing name, so a file left by an earlier process with
    // the same id is not overwritten; the loop then tries the next number.
    fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Recorded as soon as the file exists, so that the error returns below remove it.
      write.staging_ = candidate;
      break;
    }
    if (errno != EEXIST) return os_error(errno);
  }
  UniqueFd file(fd);
  reach(WriteStep::kCreated);
  write.digest_ = sha256(bytes);
  if (const int fault = injected_fault(WriteStep::kWritten)) return os_error(fault);
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (written < bytes.size()) {
    const ssize_t count = ::write(file.get(), bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);  // dropping `write` removes the staged file
    }
    written += static_cast<std::size_t>(count);
  }
  reach(WriteStep::kWritten);
  if (const int fault = injected_fault(WriteStep::kFlushed)) return os_error(fault);
  // Must come before the rename in `commit`; otherwise a crash could leave the destination's name
  // on a file with missing content.
  if (full_flush(file.get()) != 0) return os_error(errno);
  if (file.close() != 0) return os_error(errno);
  reach(WriteStep::kFlushed);
  return write;
}

// The staged file lies in the destination's directory, so the rename stays on one file system and
// readers see either the old or the new file.
IoResult<CommittedModelWrite> PreparedModelWrite::commit() && {
  if (!staging_) fatal("uncommitted staging path");
  const int fault = injected_fault(WriteStep::kRenamed);
  if (fault != 0 || ::rename(staging_->c_str(), destination_.c_str()) != 0) {
    // Saved before the unlink, which may overwrite errno.
    const int error = fault != 0 ? fault : errno;
    ::unlink(staging_->c_str());
    staging_.reset();
    return os_error(error);
  }
  // The staged name is gone after the rename, so the destructor must not unlink it.
  staging_.reset();
  reach(WriteStep::kRenamed);
  return CommittedModelWrite(directory_);
}

// Flushing the file does not cover its directory entry, so the rename needs this second flush. If
// it fails, the new file is already in place.
IoStatus CommittedModelWrite::finish_durability() && {
  if (const int fault = injected_fault(WriteStep::kDurable)) return os_error(fault);
  const int fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  UniqueFd directory(fd);
  if (full_flush(directory.get()) != 0) return os_error(errno);
  if (directory.close() != 0) return os_error(errno);
  reach(WriteStep::kDurable);
  return {};
}

// Collects and checks first and unlinks only after the whole listing has passed, so a refused
// entry leaves the directory unchanged. An unlink that fails midway does not bring back the files
// already removed.
IoStatus remove_model_artifacts(const fs::path& destination, const std::array<fs::path, 4>& protected_paths) {
  if (!destination.has_parent_path()) return invalid_input("missing model directory");
  const fs::path parent = destination.parent_path();
  IME_TRY_ASSIGN(prefix, staging_prefix(destination));
  const std::string stem = destination.stem().native();
  if (stem.empty()) return invalid_input("missing model filename");
  const std::string stem_dot = stem + ".";
  // For model.bin the legacy names are model.tmp, model.corrupt and names such as model.12.3.tmp.
  const fs::path tmp_path = fs::path(destination).replace_extension("tmp");
  const fs::path corrupt_path = fs::path(destination).replace_extension("corrupt");

  std::vector<fs::path> removals;
  bool legacy_found = false;
  bool ambiguous = false;
  std::error_code error;
  fs::directory_iterator listing(parent, error);
  if (error) return os_error(error);
  for (; listing != fs::directory_iterator(); listing.increment(error)) {
    const fs::path& path = listing->path();
    if (path == destination) continue;
    bool is_protected = false;
    // Paths compare as written, so a protected path matches only if it spells the parent as
    // `destination` does. A match is neither removed nor counted as ambiguous.
    for (const auto& kept : protected_paths) is_protected = is_protected || path == kept;
    if (is_protected) continue;

    const std::string name = path.filename().native();
    const bool staged = is_staged_name(name, prefix);
    const bool legacy =
        path == tmp_path || path == corrupt_path ||
        (starts_and_ends(name, stem_dot, ".tmp") && numeric_pair(between(name, stem_dot, ".tmp")));
    if (staged || legacy) {
      const fs::file_status status = listing->symlink_status(error);
      if (error) return os_error(error);
      if (status.type() != fs::file_type::regular)
        return invalid_data("model artifact is not a regular file");
      // An artifact-like name may itself be a model: for model.tmp, a file
      // .model.tmp.ownership.lock or its .json twin stops the removal.
      for (const char* suffix : {".ownership.lock", ".ownership.json"}) {
        const fs::file_status owned = fs::symlink_status(parent / ("." + name + suffix), error);
        if (error && owned.type() != fs::file_type::not_found) return os_error(error);
        if (fs::exists(owned)) return invalid_data("model artifact name is owned by another model");
      }
      removals.push_back(path);
      legacy_found = legacy_found || legacy;
      continue;
    }
    // Legacy names keep only the stem, so beside model.bin a file model.dat could equally be the
    // origin of model.tmp.
    if (path.stem().native() == stem) ambiguous = true;
    if (name.size() >= 16 && name.front() == '.' &&
        (name.ends_with(".ownership.lock") || name.ends_with(".ownership.json"))) {
      // Both suffixes are 15 bytes long, which with the leading dot makes 16:
      // .model.dat.ownership.lock leaves model.dat.
      const std::string_view middle = std::string_view(name).substr(1, name.size() - 16);
      if (middle == stem || (middle.size() > stem_dot.size() && middle.starts_with(stem_dot) &&
                             middle.substr(stem_dot.size()).find('.') == std::string_view::npos)) {
        ambiguous = true;
      }
    }
  }
  // A failed step ends the listing like its end does; only the code tells.
  if (error) return os_error(error);
  // Ambiguity blocks only legacy files, because staged names identify their destination by digest.
  if (legacy_found && ambiguous) {
    return invalid_data("legacy model artifacts have an ambiguous destination stem");
  }
  for (const auto& path : removals) {
    if (::unlink(path.c_str()) != 0) return os_error(errno);
  }
  return {};
}

}  // namespace ime::model_storage
