#include "TolvCore/Account/account_session_change_coordinator.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "Platform/Files/file_writing.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Foundation/sha256_hasher.h"

namespace tolv::core {
namespace {

constexpr std::size_t kDigestLength = 64;

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

AiError fileError(const std::error_code& error) { return accountSessionFailure(error.message()); }

std::error_code lastError() { return {errno, std::generic_category()}; }

// The file's bytes; nothing when it does not exist.
Result<std::optional<std::string>, std::error_code> readFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return lastError();
  }
  std::string bytes;
  std::array<char, 4096> buffer{};
  for (;;) {
    const auto count = ::read(fd, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const auto error = lastError();
      ::close(fd);
      return error;
    }
    if (count == 0) break;
    bytes.append(buffer.data(), static_cast<std::size_t>(count));
  }
  ::close(fd);
  return std::optional(std::move(bytes));
}

// The text split at every "\n", empty pieces kept.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const auto end = text.find('\n');
    pieces.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return pieces;
    text.remove_prefix(end + 1);
  }
}

bool isDigest(std::string_view text) {
  if (text.size() != kDigestLength) return false;
  for (const char c : text) {
    if (!isHexDigit(c)) return false;
  }
  return true;
}

}  // namespace

AccountSessionChangeCoordinator::AccountSessionChangeCoordinator(
    std::optional<std::filesystem::path> directory, BeforeMarkerWrite beforeMarkerWrite)
    : directory_(std::move(directory)), beforeMarkerWrite_(std::move(beforeMarkerWrite)) {}

Result<AccountSessionChangeCoordinator::Entry, AiError> AccountSessionChangeCoordinator::enter(
    bool exclusive) {
  if (!directory_) return Entry(std::unique_lock(memoryLock_));
  if (const auto error = platform::createDirectories(*directory_, 0700)) return fileError(error);
  std::error_code error;
  auto file = platform::LockFile::open(*directory_ / "mutation.lock", 0, error);
  if (!file) return fileError(error);
  if (const auto lockError =
          file->lock(exclusive ? platform::LockFile::Mode::kExclusive : platform::LockFile::Mode::kShared)) {
    return fileError(lockError);
  }
  return Entry(std::move(*file));
}

Result<std::string, AiError> AccountSessionChangeCoordinator::marker() {
  return withGate(false, [this] { return markerInsideGate(); });
}

Result<std::optional<std::string>, AiError> AccountSessionChangeCoordinator::revisionText() const {
  auto bytes = readFile(*directory_ / "revision");
  if (!bytes) return fileError(bytes.error());
  if (*bytes && !isValidUtf8(**bytes)) {
    return accountSessionFailure("the revision file is not UTF-8 text");
  }
  return std::move(*bytes);
}

Result<std::string, AiError> AccountSessionChangeCoordinator::markerInsideGate() const {
  if (!directory_) return memoryMarker_;
  TOLV_TRY_ASSIGN(text, revisionText());
  if (!text) return std::string(kInitialMarker);
  const auto pieces = lines(*text);
  const bool wellFormed = pieces.size() <= 2 && (pieces[0] == kInitialMarker || isUuid(pieces[0])) &&
                          (pieces.size() == 1 || isDigest(pieces[1]));
  if (!wellFormed) return AiError::parse();
  return std::string(pieces[0]);
}

Result<bool, AiError> AccountSessionChangeCoordinator::cloudCredentialInvalidatedInsideGate(
    std::string_view token) const {
  const auto digest = tokenDigest(token);
  if (!directory_) return memoryInvalidatedDigest_ == digest;
  TOLV_TRY_ASSIGN(text, revisionText());
  if (!text) return false;
  const auto pieces = lines(*text);
  return pieces.size() == 2 && pieces[1] == digest;
}

Result<void, AiError> AccountSessionChangeCoordinator::writeMarkerInsideGate(
    const std::string& marker, const std::optional<std::string>& invalidatedToken) {
  if (beforeMarkerWrite_) TOLV_TRY(beforeMarkerWrite_(marker));
  std::optional<std::string> digest;
  if (invalidatedToken) digest = tokenDigest(*invalidatedToken);
  if (!directory_) {
    memoryMarker_ = marker;
    memoryInvalidatedDigest_ = digest;
    return {};
  }
  const std::string text = digest ? marker + "\n" + *digest : marker;
  std::error_code error;
  if (!platform::writeFileAtomically(*directory_ / "revision", text, &error)) return fileError(error);
  return {};
}

std::string AccountSessionChangeCoordinator::tokenDigest(std::string_view token) {
  Sha256Hasher hasher;
  hasher.update(token);
  return hasher.finishHex();
}

bool AccountSessionChangeCoordinator::isUuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !isHexDigit(text[i])) return false;
  }
  return true;
}

}  // namespace tolv::core
